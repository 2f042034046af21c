// SPDX-License-Identifier: GPL-3.0-or-later
#include "nucleus_size.h"

#include <acb.h>

#include <algorithm>

#include "nucleus_newton.h"

namespace mandel::deep {

namespace {

constexpr std::int64_t kEstimateBits = 64;

}  // namespace

Rational SizeEstimate(const DyadicPoint& c, std::int64_t period, std::int64_t precision) {
  arf_t zr, zi, tr, ti;
  for (arf_struct* x : {zr, zi, tr, ti}) arf_init(x);
  acb_t l, b, t, size;
  for (acb_struct* x : {l, b, t, size}) acb_init(x);
  arf_set(zr, c.Re());  // z_1 = c
  arf_set(zi, c.Im());
  acb_one(l);
  acb_one(b);
  bool finite = true;
  for (std::int64_t j = 1; j < period && finite; ++j) {
    arb_set_arf(acb_realref(t), zr);
    arb_set_arf(acb_imagref(t), zi);
    // Midpoints only: an estimate needs no bound, and boxes about p products would grow
    // up to 1.4 times faster than their points' spread each round.
    acb_mul(l, l, t, kEstimateBits);
    acb_mul_2exp_si(l, l, 1);  // l <- l * 2 z_j
    acb_get_mid(l, l);
    acb_inv(t, l, kEstimateBits);
    acb_add(b, b, t, kEstimateBits);  // b <- b + 1/l
    acb_get_mid(b, b);
    arf_complex_sqr(tr, ti, zr, zi, precision, ARF_RND_NEAR);
    arf_add(zr, tr, c.Re(), precision, ARF_RND_NEAR);
    arf_add(zi, ti, c.Im(), precision, ARF_RND_NEAR);
    finite = acb_is_finite(l) && acb_is_finite(b) &&
             std::max(arf_abs_bound_lt_2exp_si(zr), arf_abs_bound_lt_2exp_si(zi)) <= kEscapeExponent;
  }
  Rational magnitude;
  if (finite) {
    acb_sqr(size, l, kEstimateBits);
    acb_mul(size, size, b, kEstimateBits);
    acb_inv(size, size, kEstimateBits);  // 1 / (b l^2)
    if (acb_is_finite(size)) {
      arb_t modulus;
      arb_init(modulus);
      acb_abs(modulus, size, kEstimateBits);
      arf_get_fmpq(magnitude.get(), arb_midref(modulus));
      arb_clear(modulus);
    }
  }
  for (acb_struct* x : {l, b, t, size}) acb_clear(x);
  for (arf_struct* x : {zr, zi, tr, ti}) arf_clear(x);
  return magnitude;
}

}  // namespace mandel::deep
