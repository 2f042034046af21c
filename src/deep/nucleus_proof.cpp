// SPDX-License-Identifier: GPL-3.0-or-later
#include "nucleus_proof.h"

#include <acb.h>

#include "disc.h"

namespace mandel::deep {

namespace {

// F_p and dF_p/dc over the disc c, by discs.
struct OrbitDiscs {
  Disc value, derivative;
};

// F_p(c) and F_p'(c) over the disc c; where `divisorsOf` is not 0, stops at the least
// proper divisor d of it at which F_d(c) holds 0 and reports d.
OrbitDiscs Iterate(const Disc& c, std::int64_t period, std::int64_t precision,
                   std::int64_t& lowerPeriod) {
  OrbitDiscs orbit{c, Disc()};  // F_1 = c
  arf_t one, zero;
  arf_init(one);
  arf_init(zero);
  arf_one(one);
  orbit.derivative = Disc::Exact(one, zero);  // dF_1 = 1
  lowerPeriod = 0;
  for (std::int64_t k = 1; k < period; ++k) {
    if (period % k == 0 && orbit.value.HoldsZero()) {
      lowerPeriod = k;
      break;
    }
    orbit.derivative.DerivativeStep(orbit.value, precision);
    orbit.value.SquarePlus(c, precision);
  }
  arf_clear(one);
  arf_clear(zero);
  return orbit;
}

// The box about the disc's midpoint that holds it.
void ToBall(const Disc& d, acb_t ball) {
  arb_set_arf(acb_realref(ball), d.Re());
  arb_set_arf(acb_imagref(ball), d.Im());
  acb_add_error_mag(ball, d.Radius());
}

}  // namespace

NucleusProof ProveNucleus(const DyadicPoint& m, std::int64_t period, std::int64_t radiusExponent,
                          std::int64_t precision) {
  mag_t radius;
  mag_init(radius);
  mag_set_ui_2exp_si(radius, 1, radiusExponent);
  std::int64_t lowerPeriod = 0;
  // Over the whole disc B first: the divisors' test, and F_p'(B).
  const OrbitDiscs overB =
      Iterate(Disc::About(m.Re(), m.Im(), radius), period, precision, lowerPeriod);
  if (lowerPeriod != 0) {
    mag_clear(radius);
    return {ProofOutcome::LowerPeriod, lowerPeriod, Rational()};
  }
  std::int64_t unused = 0;
  const OrbitDiscs atM = Iterate(Disc::Exact(m.Re(), m.Im()), period, precision, unused);

  acb_t fm, dfm, dfb, y, t;
  for (acb_struct* x : {fm, dfm, dfb, y, t}) acb_init(x);
  ToBall(atM.value, fm);
  ToBall(atM.derivative, dfm);
  ToBall(overB.derivative, dfb);
  // Y: any exact nonzero value is sound; near 1 / F_p'(m) it makes T small.
  acb_inv(y, dfm, precision);
  arb_get_mid_arb(acb_realref(y), acb_realref(y));
  arb_get_mid_arb(acb_imagref(y), acb_imagref(y));

  NucleusProof proof{ProofOutcome::NotInside, 0, Rational()};
  if (acb_is_finite(y) && !acb_is_zero(y)) {
    mag_t reach, spread;
    mag_init(reach);
    mag_init(spread);
    acb_mul(t, y, fm, precision);
    acb_get_mag(reach, t);            // |Y F_p(m)|
    acb_mul(t, y, dfb, precision);
    acb_neg(t, t);
    acb_add_ui(t, t, 1, precision);   // T = 1 - Y F_p'(B)
    acb_get_mag(spread, t);
    mag_addmul(reach, spread, radius);  // + |T| 2^e
    if (mag_cmp(reach, radius) < 0) {
      proof.outcome = ProofOutcome::Proved;
      mag_get_fmpq(proof.reach.get(), reach);
    }
    mag_clear(reach);
    mag_clear(spread);
  }
  for (acb_struct* x : {fm, dfm, dfb, y, t}) acb_clear(x);
  mag_clear(radius);
  return proof;
}

}  // namespace mandel::deep
