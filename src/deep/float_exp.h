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

// `x` rounded to nearest to 53 bits with an exponent of its own: off by at most 2^-53 of
// the result's magnitude.
FloatExp ToFloatExp(const arf_t x);
// An upper bound of `x` in the same form (at most 2^-52 of it above).
FloatExp UpperFloatExp(const mag_t x);

}  // namespace mandel::deep
