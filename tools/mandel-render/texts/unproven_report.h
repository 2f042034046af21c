// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a proven pass whose counts it could not prove, in words for standard
// error: how many, and where the first of them are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pass_fault.h"

// "5 unproven pixels, whose counts are not proven: at column,row 3,4 5,6 7,8 9,10 11,12";
// with more than are `named`, "123 unproven pixels, ...: the first 10 at column,row ...";
// of a poster of `supersample` samples a side above 1, "unproven samples" of the sample
// picture. Empty for none.
std::string UnprovenReport(std::uint64_t total, const std::vector<PicturePixel>& named,
                           std::int32_t supersample = 1);
