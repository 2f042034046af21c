// SPDX-License-Identifier: GPL-3.0-or-later
#include "float_exp.h"

#include <flint/fmpz.h>

#include <stdexcept>

namespace mandel::deep {
namespace {

// The exponents of deep views stay far inside int64: 10^-20000 is about 2^-66439.
std::int64_t SmallExponent(const fmpz_t e) {
  if (!fmpz_fits_si(e)) throw std::overflow_error("an exponent beyond the int64 range");
  return fmpz_get_si(e);
}

}  // namespace

namespace {

// m * 2^e with m a finite double, its mantissa brought to [1, 2).
FloatExp Normalized(double m, std::int64_t e) {
  if (m == 0) return {};
  int k = 0;
  const double fraction = std::frexp(m, &k);  // in [1/2, 1): exact
  return {fraction * 2, e + k - 1};
}

}  // namespace

FloatExp Exactly(double x) { return Normalized(x, 0); }

FloatExp operator*(const FloatExp& a, const FloatExp& b) {
  if (a.IsZero() || b.IsZero()) return {};
  return Normalized(a.mantissa * b.mantissa, a.exponent + b.exponent);
}

FloatExp operator+(const FloatExp& a, const FloatExp& b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  const FloatExp& large = a.exponent >= b.exponent ? a : b;
  const FloatExp& small = a.exponent >= b.exponent ? b : a;
  const std::int64_t apart = large.exponent - small.exponent;
  const double aligned = apart > 1100 ? 0.0 : std::ldexp(small.mantissa, -static_cast<int>(apart));
  return Normalized(large.mantissa + aligned, large.exponent);
}

FloatExp UpperMagnitude(const FloatExp& re, const FloatExp& im) {
  const FloatExp square = re * re + im * im;  // within 3 roundings of 2^-53
  if (square.IsZero()) return {};
  // sqrt(m 2^e) with e made even: the root of a mantissa from 1 to below 4, one rounding.
  const bool odd = (square.exponent % 2) != 0;
  const double m = odd ? square.mantissa * 2 : square.mantissa;
  const std::int64_t e = odd ? square.exponent - 1 : square.exponent;
  FloatExp root = Normalized(std::sqrt(m), e / 2);
  root.mantissa *= 1 + 0x1p-50;  // covers the four roundings, each halved or whole
  if (root.mantissa >= 2) {
    root.mantissa /= 2;
    ++root.exponent;
  }
  return root;
}

FloatExp ToFloatExp(const arf_t x) { return RoundedFloatExp(x, ARF_RND_NEAR); }

FloatExp RoundedFloatExp(const arf_t x, arf_rnd_t direction) {
  FloatExp result;
  if (arf_is_zero(x)) return result;
  if (!arf_is_finite(x)) throw std::domain_error("a midpoint that is not finite");
  // x = man * 2^exp with 1/2 <= |man| < 1; man rounded to 53 bits stays in that range
  // or reaches 1, which the doubling below turns into 2 and then renormalises.
  arf_t man;
  arf_init(man);
  fmpz_t exp;
  fmpz_init(exp);
  arf_frexp(man, exp, x);
  double m = arf_get_d(man, direction) * 2;
  std::int64_t e = SmallExponent(exp) - 1;
  if (std::fabs(m) >= 2) {
    m /= 2;
    ++e;
  }
  result.mantissa = m;
  result.exponent = e;
  arf_clear(man);
  fmpz_clear(exp);
  return result;
}

namespace {

// Beyond the normal doubles: toward 0 a bound is 0 or the least normal double of the sign
// the bound moves to; away from 0 the largest double or an infinity.
double ScaledBound(const FloatExp& value, std::int64_t shift, bool upper) {
  if (value.IsZero()) return 0;
  const std::int64_t e = value.exponent + shift;
  const bool positive = value.mantissa > 0;
  if (e > 1000) return positive == upper ? std::copysign(INFINITY, value.mantissa) : std::copysign(0x1p1000, value.mantissa);
  if (e < -1000) return positive == upper ? std::copysign(0x1p-1000, value.mantissa) : 0.0;
  return std::ldexp(value.mantissa, static_cast<int>(e));  // exact
}

}  // namespace

double LowerScaled(const FloatExp& value, std::int64_t shift) { return ScaledBound(value, shift, false); }
double UpperScaled(const FloatExp& value, std::int64_t shift) { return ScaledBound(value, shift, true); }

FloatExp UpperFloatExp(const mag_t x) {
  arf_t a;
  arf_init(a);
  arf_set_mag(a, x);  // exact
  const FloatExp result = RoundedFloatExp(a, ARF_RND_CEIL);
  arf_clear(a);
  return result;
}

}  // namespace mandel::deep
