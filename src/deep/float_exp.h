// SPDX-License-Identifier: GPL-3.0-or-later
// A real with a double's 53-bit significand and an exponent of its own, for the values of
// deep views that lie far below the smallest double (pixel sizes to 10^-10000, reference
// points that pass within 10^-5000 of 0), and the way from Arb's midpoints to it.
#pragma once

#include <arb.h>

#include <cmath>
#include <cstdint>

namespace mandel::deep {

struct FloatExp {
  double mantissa = 0;       // 0, or from 1 to below 2 in magnitude
  std::int64_t exponent = 0; // the value is mantissa * 2^exponent

  bool IsZero() const { return mantissa == 0; }
  // The value times 2^shift as a double: exact where that is a normal double, else the
  // nearest (a subnormal or 0 below the normal range, off by at most 2^-1075; infinite
  // above it).
  double Scaled(std::int64_t shift) const {
    if (mantissa == 0) return 0;
    const std::int64_t e = exponent + shift;
    if (e > 1100) return std::copysign(INFINITY, mantissa);
    if (e < -1100) return std::copysign(0.0, mantissa);
    return std::ldexp(mantissa, static_cast<int>(e));
  }
  // floor(log2 |value|); value not 0.
  std::int64_t Log2() const { return exponent; }
};

// x exactly, and times 2^k exactly.
FloatExp Exactly(double x);
inline FloatExp Times2Power(FloatExp x, std::int64_t k) {
  if (!x.IsZero()) x.exponent += k;
  return x;
}
// a <= b, for values at or above 0 (mantissas from 1 to below 2, or 0).
inline bool AtMost(const FloatExp& a, const FloatExp& b) {
  if (a.IsZero()) return true;
  if (b.IsZero()) return false;
  return a.exponent < b.exponent || (a.exponent == b.exponent && a.mantissa <= b.mantissa);
}
inline const FloatExp& Larger(const FloatExp& a, const FloatExp& b) { return AtMost(a, b) ? b : a; }
inline const FloatExp& Smaller(const FloatExp& a, const FloatExp& b) { return AtMost(a, b) ? a : b; }
inline FloatExp Abs(FloatExp x) {
  x.mantissa = std::fabs(x.mantissa);
  return x;
}
// Products and sums rounded to nearest, the mantissas' double operations with the
// exponents apart, so that nothing underflows: off by at most 2^-53 of the result, and a
// sum also by the part of its smaller operand below 2^-1074 of the larger (dropped in the
// alignment), at most 2^-1074 of the larger's magnitude.
FloatExp operator*(const FloatExp& a, const FloatExp& b);
FloatExp operator+(const FloatExp& a, const FloatExp& b);
inline FloatExp operator-(FloatExp a) {
  a.mantissa = -a.mantissa;
  return a;
}
inline FloatExp operator-(const FloatExp& a, const FloatExp& b) { return a + (-b); }
// |re + im i| rounded up: at or above the exact magnitude.
FloatExp UpperMagnitude(const FloatExp& re, const FloatExp& im);
// A bound of nonnegative terms combined by the operations above closed, as Bound closes
// its values: times 1 + 2^-45, which covers up to 200 of their roundings.
inline FloatExp Widened(FloatExp x) {
  x.mantissa *= 1 + 0x1p-45;
  if (x.mantissa >= 2) {
    x.mantissa /= 2;
    ++x.exponent;
  }
  return x;
}

// `x` rounded to nearest to 53 bits with an exponent of its own: off by at most 2^-53 of
// the result's magnitude.
FloatExp ToFloatExp(const arf_t x);
// `x` rounded down (ARF_RND_FLOOR) or up (ARF_RND_CEIL): a bound of it.
FloatExp RoundedFloatExp(const arf_t x, arf_rnd_t direction);
// value * 2^shift as a double bound of it: below it (Lower) or above it (Upper), exact where
// that is a normal double, 0 or the least normal double beyond the range below, the largest
// double or an infinity beyond the range above.
double LowerScaled(const FloatExp& value, std::int64_t shift);
double UpperScaled(const FloatExp& value, std::int64_t shift);
// An upper bound of `x` in the same form (at most 2^-52 of it above).
FloatExp UpperFloatExp(const mag_t x);

}  // namespace mandel::deep
