// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers of a deep view as texts: read exactly, never rounded, and written in one
// canonical form, so that equal values give equal files.
//
// What is read: the reals the shallow precisions read on the command line (blanks around
// the number, one sign, digits with one decimal comma or point, an exponent such as
// "E-0005"; at least one digit before the exponent; no sexagesimal tail) of any length,
// or C's hex floats ("-0x1.8p-3", "0x.8p1", "0X1P-3": no blanks, as on the command
// line), each the exact rational its digits say. Refused, with a message naming the
// limit: a text of more than kMaxExactText characters, a value whose magnitude lies
// beyond 10^+-kMaxPowerOfTen (0 itself is fine), and whatever is not such a number.
//
// The canonical text of a rational whose denominator has no prime factors but 2 and 5
// is its decimal, with the digits of the value and no more (see CanonicalText); of any
// other rational (a side length over a width of 3, say) it is the canonical decimal of
// the value times the least whole number that makes it one, over that number: "1/3",
// "5e-301/3", "0.5/3" (1/6).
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

// The canonical texts of the values read are longer than what was read: 0x1p-60000 has
// 41939 digits, a hex float of 20000 characters up to about 126000. The values derived
// from them (a pixel size of a zoom over a picture's height, a product of two) grow more,
// so the canonical reader takes some times as much: up to 10^6 characters (read and
// checked in about a tenth of a second), the decimal within 10^+-100000.
inline constexpr std::size_t kMaxCanonicalText = 1'000'000;
inline constexpr std::int64_t kMaxCanonicalPowerOfTen = 100'000;

// A text that ReadExactReal or ReadCanonicalText refuses; what() says why in words whose
// subject is the text, so that they can follow the option's name or the quoted text ("has
// more than 20000 characters", "is not a number: its character 4, '.', does not fit",
// "has a magnitude beyond 10^20000, the largest that is read").
class ExactTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Linear in the text but for GMP's conversion of the digits, which is a little more (a
// text of 20000 digits reads in a fraction of a millisecond). The magnitude limits are
// exact: 10^20000 and 10^-20000 are read, 1.000000001e20000, 0x1p66439 (just above
// 10^20000) and 9.99e-20001 are not. 0 is read with any sign and any exponent ("-0",
// "0e999999999999999999999"); a nonzero value with an exponent beyond the limits is
// refused whatever the number of the exponent's digits.
Rational ReadExactReal(std::string_view text);

// The one text of `value`. A decimal: "0"; else an optional '-', and the digits of the
// value without leading or trailing zeros, as M x 10^N with M from 1 to below 10 -
// written plain where -6 <= N <= 20 ("-0.0001", "12500", "0.75"), else in scientific
// form with one digit before the point and a signed exponent ("-1.25e-10000", "4e+21",
// "5e-7"). Any value is written, however long its text: 2^-60000 takes 41947 characters;
// beyond kMaxCanonicalText, ReadCanonicalText refuses it.
std::string CanonicalText(const Rational& value);

// The value of a text that CanonicalText writes, and of no other (a reader of the view's
// files refuses any other form of the same value, so that a file has one text per view):
// "-0", "0.50", "1e5", "1/2", "2/6", "3/1" are refused, each with the canonical text of its
// value in the message. Refused too: more than kMaxCanonicalText characters, a decimal
// (before the '/') beyond 10^+-kMaxCanonicalPowerOfTen.
Rational ReadCanonicalText(std::string_view text);

}  // namespace mandel::deep
