// SPDX-License-Identifier: GPL-3.0-or-later
// Extended-precision arithmetic with the program's fault rules.
//
// Every function performs exactly one IEEE operation (or one conversion), rounded once
// to nearest with ties to even, and throws ArithmeticFault where that operation would
// trap: an invalid operation (a NaN result from non-NaN operands, or any NaN operand),
// a division of a finite non-zero value by zero, or a finite operand pair whose result
// is infinite (overflow). Operations on infinities that IEEE defines exactly (inf + 1,
// inf * 2, 1 / inf) pass, as they do on the x87 with these traps unmasked.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "fault.h"

namespace mandel {

// All of the program's arithmetic is carried in the x87 80-bit format.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format with a 64-bit significand");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
              "long double must have the 15-bit exponent of the 80-bit extended format");
static_assert(std::numeric_limits<long double>::round_style == std::round_to_nearest);

namespace detail {
[[noreturn]] inline void Raise(FaultKind kind) { throw ArithmeticFault(kind); }

inline long double CheckResult(long double r, long double a, long double b) {
  if (std::isnan(r)) Raise(FaultKind::InvalidOperation);
  if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) Raise(FaultKind::Overflow);
  return r;
}
}  // namespace detail

inline long double Add(long double a, long double b) { return detail::CheckResult(a + b, a, b); }
inline long double Sub(long double a, long double b) { return detail::CheckResult(a - b, a, b); }
inline long double Mul(long double a, long double b) { return detail::CheckResult(a * b, a, b); }

inline long double Div(long double a, long double b) {
  if (b == 0) {
    if (a == 0 || std::isnan(a)) detail::Raise(FaultKind::InvalidOperation);
    if (std::isfinite(a)) detail::Raise(FaultKind::FloatDivideByZero);
  }
  return detail::CheckResult(a / b, a, b);
}

// Rounds to double; a finite value beyond the double range overflows. Values below the
// smallest normal double become subnormal or zero silently.
inline double ToDouble(long double v) {
  if (std::isnan(v)) detail::Raise(FaultKind::InvalidOperation);
  const double d = static_cast<double>(v);
  if (std::isinf(d) && std::isfinite(v)) detail::Raise(FaultKind::Overflow);
  return d;
}

// Rounds to single, with the same rules as ToDouble. One rounding, straight from extended.
inline float ToSingle(long double v) {
  if (std::isnan(v)) detail::Raise(FaultKind::InvalidOperation);
  const float f = static_cast<float>(v);
  if (std::isinf(f) && std::isfinite(v)) detail::Raise(FaultKind::Overflow);
  return f;
}

// Rounds to the nearest integer, ties to even, as a signed 64-bit integer; a value
// outside the int64 range (infinities included) is an invalid operation, as the x87's
// integer store is.
inline std::int64_t RoundToInt64(long double v) {
  if (std::isnan(v)) detail::Raise(FaultKind::InvalidOperation);
  const long double r = std::nearbyint(v);  // the default rounding mode: nearest, ties to even
  constexpr long double kTwo63 = 9223372036854775808.0L;
  if (!(r >= -kTwo63 && r < kTwo63)) detail::Raise(FaultKind::InvalidOperation);
  return static_cast<std::int64_t>(r);
}

// Comparisons on the x87 with the invalid trap unmasked fault on a NaN operand, and on an
// encoding it does not support (a non-zero exponent with a clear integer bit: unnormals,
// pseudo-infinities, pseudo-NaNs). std::isnan reports those as NaNs too, both as the
// compiler's x87 comparison and as the C library's bit test; a pseudo-denormal (exponent
// 0, integer bit set) is a valid operand and no NaN.
inline void CheckComparable(long double v) {
  if (std::isnan(v)) detail::Raise(FaultKind::InvalidOperation);
}

}  // namespace mandel
