// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts: the lenient readers of what the user types and the writer of the reals
// the program puts into its fields. Texts are 8-bit strings; nothing depends on the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mandel {

inline constexpr char DecimalComma = ',';

// The leading integer of a text (decimal with sign, or hexadecimal after '$', 'x', 'X',
// '0x', '0X'); 0 where there is none. Never throws.
std::int32_t ParseInt(const std::string& text);

// The limit of the reading of reals: a text's digits, before and after the point taken as
// one whole number, are multiplied by 10^p, p being its exponent less its number of digits
// after the point; from p = 5120 on the value is an infinity, and up to p = -5120 it is 0,
// whatever the digits ("0,7" followed by 5119 more digits reads as 0). Within the limit the
// value is the nearest extended one.
inline constexpr std::int64_t kPowerOfTenLimit = 5120;

// The leading real of a text (comma or point, exponent, sexagesimal ':' tail), carried
// in extended precision; 0 where there is none. On return `text` holds the remainder.
// The value is the nearest extended one, within kPowerOfTenLimit. Throws
// ArithmeticFault (overflow) for a finite value beyond the extended range, and (invalid
// operation) when a tail adds an infinity to one of the other sign. Linear in the text.
long double ParseReal(std::string& text);

// A text that is wholly one real in the form the window writes and reads (blanks around
// it, a sign, digits with one decimal comma or point, an exponent), with the value
// ParseReal gives it; nullopt for anything else: no digits, other characters before or
// after, a sexagesimal tail, or a second sign. For the command line, where a text that
// is not a number is a mistake to report, not a 0. Throws ArithmeticFault (overflow) like
// ParseReal for a finite value beyond the extended range.
std::optional<long double> ParseWholeReal(std::string_view text);

// The power of ten p (see kPowerOfTenLimit) of a text that ParseWholeReal takes; nullopt
// for any other text. Where |p| >= kPowerOfTenLimit the limit, not the digits, gives the
// value. An exponent of more than 15 digits counts as some value beyond 10^15 (only its
// sign matters there).
std::optional<std::int64_t> WholeRealPower(std::string_view text);

// The display text of a real: scientific form with width 20 up to 1e-6, fixed form with
// 16 decimals above, always with a decimal comma. Throws ArithmeticFault for a NaN.
std::string FormatReal(long double value);

}  // namespace mandel
