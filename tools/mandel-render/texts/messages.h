// SPDX-License-Identifier: GPL-3.0-or-later
// What mandel-render says on standard error. Every line begins with "mandel-render: ", so
// that in the log of a script or a batch job each line tells where it came from; the
// status on standard output stays bare.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes `text` on standard error, each of its lines led by "mandel-render: " (a final
// line end ends the last line; none is added after it).
void Say(std::string_view text);

// A text as a message quotes it: in single quotes, cut after kShownCharacters characters
// with the length of the whole, "'1,5x'", "'-0,700000000000000000000000000000000000...'
// (5122 characters)", so that a mistaken text of any length gives a message of a few lines.
std::string Quoted(std::string_view text);
inline constexpr std::size_t kShownCharacters = 40;
