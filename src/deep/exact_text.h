// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers of a deep view as texts: read exactly, never rounded, and written in one
// canonical form, so that equal values give equal files.
//
// What is read: the reals the shallow precisions read on the command line (blanks around
// the number, one sign, digits with one decimal comma or point, an exponent such as
// "E-0005") of any length, or C's hex floats ("-0x1.8p-3"), each the exact rational its
// digits say. Refused, with a message naming the limit: a text of more than
// kMaxExactText characters, a value whose magnitude lies beyond 10^+-kMaxPowerOfTen
// (0 itself is fine), and whatever is not such a number.
//
// The canonical text of a rational whose denominator has no prime factors but 2 and 5
// is its decimal, with the digits of the value and no more (see CanonicalText); of any
// other rational (a side length over a width of 3, say) it is the canonical decimal of
// the value times the least whole number that makes it one, over that number: "1/3",
// "5e-301/3".
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rational.h"

namespace mandel::deep {

inline constexpr std::size_t kMaxExactText = 20000;
inline constexpr std::int64_t kMaxPowerOfTen = 20000;

// A text that ReadExactReal or ReadCanonicalText refuses; what() says why in words that
// can follow the option's name ("has more than 20000 characters").
class ExactTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Rational ReadExactReal(std::string_view text);

// The one text of `value`. A decimal: "0"; else an optional '-', and the digits of the
// value without leading or trailing zeros, as M x 10^N with M from 1 to below 10 -
// written plain where -6 <= N <= 20 ("-0.0001", "12500", "0.75"), else in scientific
// form with one digit before the point and a signed exponent ("-1.25e-10000", "4e+21",
// "5e-7").
std::string CanonicalText(const Rational& value);

// The value of a text that CanonicalText writes, and of no other (a reader of the view's
// files refuses any other form of the same value, so that a file has one text per view).
Rational ReadCanonicalText(std::string_view text);

}  // namespace mandel::deep
