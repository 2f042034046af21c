// SPDX-License-Identifier: GPL-3.0-or-later
// Rationals rounded to decimals, exactly: the numbers a proof's result is printed with,
// whose texts then say no more digits than the value has.
#pragma once

#include <cstdint>

#include "rational.h"

namespace mandel::deep {

// `value` rounded to the nearest multiple of 10^-places (places >= 0), a half away from
// zero.
Rational RoundToPlaces(const Rational& value, std::int64_t places);

enum class Rounding { Nearest, Up };

// `value` (> 0) rounded to `digits` (>= 1) significant decimal digits: to nearest (a half
// up) or up, so that an upper bound stays one. Throws std::invalid_argument for a value
// that is not positive or digits below 1.
Rational RoundToDigits(const Rational& value, int digits, Rounding rounding);

// The e with 10^e <= value < 10^(e+1), for value > 0.
std::int64_t DecimalExponent(const Rational& value);

// 10^exponent, exactly.
Rational PowerOfTen(std::int64_t exponent);

}  // namespace mandel::deep
