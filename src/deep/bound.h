// SPDX-License-Identifier: GPL-3.0-or-later
// An upper bound carried in a double, for the hot loop of a proof. It can be added to and
// multiplied, never subtracted or divided, so that no line can make it smaller than what it
// bounds by accident.
//
// Its operations round to nearest, as the hardware does, so between two closings a value
// may lie below the exact sum or product by its roundings: at most 2^-53 of it each, or
// 2^-1075 where a result falls below the normal doubles. Widened() closes a round: it
// multiplies by 1 + 2^-45 and adds 2^-1021, which covers up to 200 roundings of the
// first kind and 2^40 of the second (each multiplied afterwards by factors of at most
// 2^10 in all), so that the closed value is at or above the exact value of the whole
// expression formed since the last closing. The added part is the least normal double
// but one, so that closed bounds never lie below the normal doubles, where arithmetic is
// slow. Every use in this library forms at most a few
// dozen operations per round, with its factors below 16 after any rounding of the second
// kind; a value is read (Value) only once closed. Infinity stays infinity, and a NaN
// (from an infinity times 0) compares as no bound at all: callers test IsFinite.
#pragma once

#include <cmath>

namespace mandel::deep {

class Bound {
 public:
  constexpr Bound() = default;
  // A double known to be at or above the quantity: the magnitude of a double, a bound
  // from Arb rounded up, a constant written above the true one.
  static constexpr Bound Above(double upper) { return Bound(upper); }
  static Bound Magnitude(double x) { return Bound(std::fabs(x)); }

  friend constexpr Bound operator+(Bound a, Bound b) { return Bound(a.v_ + b.v_); }
  friend constexpr Bound operator*(Bound a, Bound b) { return Bound(a.v_ * b.v_); }
  Bound& operator+=(Bound b) { return *this = *this + b; }

  constexpr Bound Widened() const { return Bound(v_ * kWiden + kTiny); }
  // (carried * factor + fresh).Widened(), as rigorous (the widening of the factor and of the
  // fresh part covers the two roundings after it as well), formed so that a bound carried
  // from round to round waits on one multiplication and one addition, not four.
  static constexpr Bound Carried(Bound carried, Bound factor, Bound fresh) {
    return Bound(carried.v_ * (factor.v_ * kWiden) + (fresh.v_ * kWiden + kTiny));
  }
  // The same closing spread over a sum: each product of the sum carries kWidening once and
  // kTinyPart is added once, and the sum is closed as Widened() would close it. It lets a
  // hot loop fold the widening into factors formed once (a pixel's, a round's).
  static constexpr Bound Widening() { return Bound(kWiden); }
  static constexpr Bound TinyPart() { return Bound(kTiny); }
  constexpr double Value() const { return v_; }
  constexpr bool IsFinite() const { return v_ < kInfinity; }  // false for NaN too

 private:
  static constexpr double kWiden = 1.0 + 0x1p-45;
  static constexpr double kTiny = 0x1p-1021;
  static constexpr double kInfinity = __builtin_inf();
  constexpr explicit Bound(double v) : v_(v) {}
  double v_ = 0;
};

// The relative rounding of one operation of doubles, and bounds of the relative error of
// a sum of products: gamma_n = n u / (1 - n u) with u = 2^-53 lies below these.
inline constexpr Bound kUnit = Bound::Above(0x1p-53);
inline constexpr Bound kGamma3 = Bound::Above(0x1p-51);  // 3u/(1-3u) = 2^-51.41...
inline constexpr Bound kGamma4 = Bound::Above(0x1p-50);  // 4u/(1-4u) = 2^-51.0..., with room

}  // namespace mandel::deep
