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

FloatExp ToFloatExp(const arf_t x) {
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
  double m = arf_get_d(man, ARF_RND_NEAR) * 2;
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

FloatExp UpperFloatExp(const mag_t x) {
  arf_t a;
  arf_init(a);
  arf_set_mag(a, x);
  FloatExp result;
  if (!arf_is_zero(a)) {
    arf_t man;
    arf_init(man);
    fmpz_t exp;
    fmpz_init(exp);
    arf_frexp(man, exp, a);
    double m = arf_get_d(man, ARF_RND_UP) * 2;  // a radius has 30 bits: exact in fact
    std::int64_t e = SmallExponent(exp) - 1;
    if (m >= 2) {
      m /= 2;
      ++e;
    }
    result.mantissa = m;
    result.exponent = e;
    arf_clear(man);
    fmpz_clear(exp);
  }
  arf_clear(a);
  return result;
}

}  // namespace mandel::deep
