// SPDX-License-Identifier: GPL-3.0-or-later
// A number's text taken apart into its sign, digits and exponent, without its value: the
// decimal form of the command line's reals and C's hex floats. The readers of exact_text
// give the parts their values and limits.
#pragma once

#include <cstddef>
#include <string_view>

namespace mandel::deep {

struct NumberParts {
  bool negative = false;
  bool hex = false;                  // the digits are hexadecimal, the exponent a power of 2
  std::string_view integerDigits;    // before the point, maybe empty
  std::string_view fractionDigits;   // after it, maybe empty (but not both)
  bool exponentNegative = false;
  std::string_view exponentDigits;   // decimal; empty where there is no exponent
  std::string_view denominatorDigits;  // after a '/'; empty where there is none
};

// A decimal or a hex float (what users type), or a decimal or a decimal over a whole
// number ("0.5/3": what CanonicalText writes).
enum class NumberForms { DecimalOrHex, DecimalOrFraction };

// The parts of a text that is wholly one number: a decimal (blanks around it, one sign,
// digits with at most one decimal comma or point, at least one digit, an exponent 'E' or
// 'e' with an optional sign and at least one digit) or, where `forms` allows, a hex float
// (no blanks, one sign, "0x" or "0X", hex digits with at most one '.', at least one digit,
// an exponent 'p' or 'P' with an optional sign and at least one decimal digit) or, where
// `forms` allows, a decimal followed by '/' and at least one decimal digit. Throws
// ExactTextError ("is not a number: ...", naming the first character that does not fit,
// counted from 1) for anything else. Linear in the text; the views are into `text`.
NumberParts TakeApart(std::string_view text, NumberForms forms);

// Throws the ExactTextError of TakeApart for the character at `at` (from 0) of `text`, or
// for a text that ends where a digit is needed (`at` its length).
[[noreturn]] void RefuseCharacter(std::string_view text, std::size_t at);

}  // namespace mandel::deep
