// SPDX-License-Identifier: GPL-3.0-or-later
// FormatReal over every 10-byte extended encoding. A NaN, and each encoding the x87
// refuses as an operand (a non-zero exponent without the integer bit: unnormals,
// pseudo-infinities and pseudo-NaNs), is an invalid operation; the infinities are "+Inf"
// and "-Inf"; every other encoding, pseudo-denormals included, is a number whose text is
// that of its canonical encoding and reads back to the precision it shows.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fault.h"
#include "fuzz_check.h"
#include "number_text_properties.h"
#include "numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mandel;
  if (size != 10) return 0;
  long double value = 0.0L;
  std::memcpy(&value, data, 10);
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  std::memcpy(&significand, data, 8);
  std::memcpy(&sign_exponent, data + 8, 2);
  const int exponent = sign_exponent & 0x7FFF;
  const bool negative = (sign_exponent >> 15) != 0;
  const bool integer_bit = (significand >> 63) != 0;
  const std::string what = "FormatReal of " + ShowExtended(value) + " (exponent " +
                           std::to_string(exponent) + ", significand " +
                           std::to_string(significand) + ")";

  std::string text;
  bool faulted = false;
  try {
    text = FormatReal(value);
  } catch (const ArithmeticFault& e) {
    Require(e.kind() == FaultKind::InvalidOperation, what + ": " + e.what());
    faulted = true;
  }

  const bool infinite = exponent == 0x7FFF && significand == (std::uint64_t{1} << 63);
  const bool refused = (exponent == 0x7FFF && !infinite) || (exponent != 0 && !integer_bit);
  if (refused) {
    Require(faulted, what + " is no number but gives \"" + text + '"');
    return 0;
  }
  Require(!faulted, what + " faults");
  if (infinite) {
    Require(text == (negative ? "-Inf" : "+Inf"), what + " gives \"" + text + '"');
    return 0;
  }
  // The value of the encoding: exponent 0 stands for the same power as exponent 1.
  const long double magnitude =
      std::ldexp(static_cast<long double>(significand), std::max(exponent, 1) - 16383 - 63);
  const long double canonical = negative ? -magnitude : magnitude;
  Require(text == FormatReal(canonical),
          what + " gives \"" + text + "\", its canonical form \"" + FormatReal(canonical) + '"');
  const std::string fault = ReadBackFault(canonical);
  Require(fault.empty(), fault);
  return 0;
}
