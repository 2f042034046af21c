// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a view: exact hex floats for command lines and chunks, and the window's
// decimal-comma texts with as many digits as the window's reading needs to come back to
// the same view (its own display, FormatReal, keeps fewer).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fractal.h"

// A double as C's "%a" writes it ("0x1.0c268bf0eaa1cp-7", "-0x0p+0"), whatever the locale.
std::string HexText(double value);
// The value of a text that HexText writes, and of no other text (not "0x1.0p+0", not
// "0X1p+0"); nullopt for any other text.
std::optional<double> ParseHexText(std::string_view text);

// Whether the window, reading `text` in its X or Y field (ParseReal, then rounded to a
// double), gets `centre`.
bool ReadsAsCentre(std::string_view text, double centre);
// Whether the window, reading `text` in its Seitenlänge field, derives `pixelSize` over a
// drawing area `areaWidth` pixels wide (PixelSizeForSide).
bool ReadsAsPixelSize(std::string_view text, double pixelSize, std::int32_t areaWidth);

// The shortest text with a decimal comma from which the window's X or Y field reads
// `centre` again (ParseReal, then rounded to a double): "-0,7436438870371587", "0,0",
// "1,5E-20". At most 21 significant digits, which always suffice.
std::string CentreText(double centre);

// The shortest text for the window's Seitenlänge field from which the window derives
// `pixelSize` over a drawing area `areaWidth` pixels wide (PixelSizeForSide); nullopt
// for a width of 0, over which no side length gives a pixel size.
std::optional<std::string> SideLengthText(double pixelSize, std::int32_t areaWidth);

// "single", "real48", "double", "extended": the names of the precisions on the command
// line and in the view chunk (empty for a value outside the enumeration); nullopt for any
// other text.
std::string_view PrecisionName(mandel::PrecisionMode mode);
std::optional<mandel::PrecisionMode> PrecisionOfName(std::string_view name);

// The nine colour values as --colours takes them: step, interval, offset of red, then of
// green, then of blue, separated by commas ("-4,1,255,-4,1,255,4,1,0").
std::string ColoursText(const mandel::ColourParams& colours);
// The nine values in that order, and back.
std::array<std::int32_t, 9> ColourValues(const mandel::ColourParams& colours);
mandel::ColourParams ColoursOfValues(const std::array<std::int32_t, 9>& values);
// The nine comma-separated pieces of a colours text, each still to be read as a number;
// nullopt for any other number of pieces.
std::optional<std::array<std::string_view, 9>> ColourPieces(std::string_view text);

// Whether two doubles have the same bits: 0 and -0 differ, as they do in a view's texts.
bool SameBits(double a, double b);
