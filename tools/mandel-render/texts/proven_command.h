// SPDX-License-Identifier: GPL-3.0-or-later
// A proven view as the command line that renders it, for --info: its exact numbers in
// their canonical texts, which the command line reads back as the same values.
#pragma once

#include <cstdint>
#include <string>

#include "fractal.h"
#include "rational.h"

// "mandel-render --precision proven --center-x X --center-y Y --pixel-size P --width W
// --height H --depth D --colours C" with `pixelOptions` (PixelOptions) and "--output
// PATH" (quoted for a POSIX shell where needed), on one line without its end. A pixel
// size that is no decimal is written as the fraction its canonical text is ("4e-110/20769"),
// which --pixel-size reads in proven.
std::string ProvenPosterCommand(const mandel::deep::Rational& centerX, const mandel::deep::Rational& centerY,
                                const mandel::deep::Rational& pixelSize, std::int32_t width,
                                std::int32_t height, std::uint32_t depth, const mandel::ColourParams& colours,
                                const std::string& path, const std::string& pixelOptions = "");
