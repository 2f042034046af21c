// SPDX-License-Identifier: GPL-3.0-or-later
// Properties that every number text must have, whatever the value or text: checked by
// the tests over many values and by the fuzzers over arbitrary input. Each returns ""
// when the property holds and a description of the failure otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "checked_arith.h"
#include "numtext.h"
#include "show_extended.h"

namespace mandel {

// The unit of the last significant digit that a display text shows. In the fixed form
// only the first 18 (19) digits are significant; the places after them are zeros.
inline long double LastDigitUnit(const std::string& text) {
  const std::size_t comma = text.find(',');
  const std::size_t e = text.find('E');
  if (e != std::string::npos) {
    const int exponent = std::stoi(text.substr(e + 1));
    const auto mantissa_digits = static_cast<int>(e - comma);
    return std::pow(10.0L, exponent - mantissa_digits + 1);
  }
  const auto integer_digits = static_cast<int>(comma - (text[0] == '-' ? 1 : 0));
  return std::pow(10.0L, std::max(-16, integer_digits - 18));
}

// FormatReal's text of a finite value has the shape of its form and reads back with
// ParseReal, sign included, to the precision that the text shows.
inline std::string ReadBackFault(long double v) {
  const std::string text = FormatReal(v);
  const auto fault = [&](const std::string& what) {
    return what + ": " + ShowExtended(v) + " -> \"" + text + '"';
  };
  const long double magnitude = std::fabs(v);
  if (std::count(text.begin(), text.end(), ',') != 1) return fault("not one comma");
  if (magnitude <= 1e-6L) {
    if (text.size() != 20) return fault("scientific text not 20 long");
    if (text[0] != (std::signbit(v) ? '-' : ' ')) return fault("wrong sign character");
  } else if (magnitude < 0x1p120L) {
    if (text[0] == ' ') return fault("fixed text begins with a blank");
    if (text.size() - text.find(',') - 1 != 16) return fault("not 16 decimals");
  } else if (text.size() != 10) {
    return fault("short scientific text not 10 long");
  }

  std::string read = text;
  const long double back = ParseReal(read);
  if (read != " ") return fault("remainder \"" + read + "\"");
  if (std::signbit(back) != std::signbit(v)) return fault("sign lost");
  // The fixed form rounds to its last digit, after a first rounding one place further
  // (at most 0.55 units off); the scientific form may cut its last digit. The scaling in
  // extended precision and the reading add a few units of the last bit.
  const long double unit = LastDigitUnit(text);
  const bool fixed = text.find('E') == std::string::npos;
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  const long double tolerance = (fixed ? 0.55L * unit + 4e-18L * magnitude : unit) +
                                4 * (std::nextafter(magnitude, kInf) - magnitude);
  if (!(std::fabs(back - v) <= tolerance)) return fault("reads back as " + ShowExtended(back));

  // From 1 on, the fixed form shows at least 17 significant digits: enough to give back
  // every double exactly.
  if (fixed && magnitude >= 1 && static_cast<long double>(static_cast<double>(v)) == v &&
      ToDouble(back) != static_cast<double>(v)) {
    return fault("a double does not read back exactly");
  }
  return "";
}

// What ParseReal left of `original`: a blank, nothing, or a tail of the original text in
// which commas may have become points, and never a sexagesimal tail that was not read.
inline std::string RemainderFault(const std::string& original, const std::string& remainder) {
  const auto fault = [&](const char* what) {
    return std::string(what) + ": \"" + original + "\" left \"" + remainder + '"';
  };
  if (remainder == " " || remainder.empty()) return "";
  if (remainder.size() > original.size()) return fault("remainder longer than the text");
  const std::size_t from = original.size() - remainder.size();
  for (std::size_t i = 0; i < remainder.size(); ++i) {
    const char was = original[from + i];
    if (remainder[i] != was && !(was == ',' && remainder[i] == '.')) {
      return fault("remainder is no tail of the text");
    }
  }
  if (remainder.size() > 1 && remainder[0] == ':' &&
      remainder[1] >= '0' && remainder[1] <= '9') {
    return fault("a sexagesimal tail was left unread");
  }
  return "";
}

}  // namespace mandel
