// SPDX-License-Identifier: GPL-3.0-or-later
#include "period_search.h"

#include <flint/fmpz.h>

#include <algorithm>
#include <stdexcept>

#include "disc.h"

namespace mandel::deep {

namespace {

// Bits kept below the size of a disc's radius: the roundings then add a share of about
// 2^-64 of the radius a round.
constexpr std::int64_t kMarginBits = 64;
constexpr std::int64_t kLeastPrecision = 64;

// An e with |x| < 2^e; for 0 one so low that no sum with it below can overflow.
std::int64_t ExponentBound(const arf_t x) {
  return std::max<std::int64_t>(arf_abs_bound_lt_2exp_si(x), -(std::int64_t{1} << 40));
}

std::int64_t MidpointExponent(const Disc& z) {
  return std::max(ExponentBound(z.Re()), ExponentBound(z.Im()));
}

// An e with radius < 2^e (radius not 0).
std::int64_t RadiusExponent(const mag_t radius) { return fmpz_get_si(MAG_EXPREF(radius)); }

// The precision of the view's centre: the bits of the radius below the centre's size
// plus the margin, or for a radius of 0 those of the centre's denominators.
std::int64_t CentrePrecision(const Rational& x, const Rational& y, const Rational& radius) {
  if (radius.IsZero()) {
    const auto bits = std::max(fmpz_bits(fmpq_denref(x.get())), fmpz_bits(fmpq_denref(y.get())));
    return std::max<std::int64_t>(kLeastPrecision, static_cast<std::int64_t>(bits) + kMarginBits);
  }
  arf_t r;
  arf_init(r);
  arf_set_fmpq(r, radius.get(), kLeastPrecision, ARF_RND_DOWN);
  const std::int64_t radiusExponent = ExponentBound(r) - 1;  // 2^e <= radius
  arf_clear(r);
  // The centre's parts are at most 2 or so where nuclei lie; a larger centre escapes at
  // once whatever its bits.
  return std::max(kLeastPrecision, 2 - radiusExponent + kMarginBits);
}

// Whether every point of |z| <= 2 lies in the disc: its radius >= |mid| + 2.
bool HoldsEveryOrbit(const Disc& z) {
  arf_t r, square;
  arf_init(r);
  arf_init(square);
  arf_set_mag(r, z.Radius());
  arf_sub_ui(r, r, 2, ARF_PREC_EXACT, ARF_RND_DOWN);
  bool holds = arf_sgn(r) >= 0;
  if (holds) {
    arf_mul(r, r, r, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_sosq(square, z.Re(), z.Im(), ARF_PREC_EXACT, ARF_RND_DOWN);
    holds = arf_cmp(square, r) <= 0;
  }
  arf_clear(r);
  arf_clear(square);
  return holds;
}

}  // namespace

PeriodSearch SearchPeriod(const Rational& centreX, const Rational& centreY, const Rational& radius,
                          std::int64_t depth) {
  if (depth < 1 || depth > kMaxFindDepth) throw std::invalid_argument("a depth out of range");
  if (radius.Sign() < 0) throw std::invalid_argument("a negative radius");
  const std::int64_t top = CentrePrecision(centreX, centreY, radius);
  Disc c = Disc::Of(centreX, centreY, top);
  {
    mag_t r;
    mag_init(r);
    arf_t bound;
    arf_init(bound);
    arf_set_fmpq(bound, radius.get(), kLeastPrecision, ARF_RND_UP);
    arf_get_mag(r, bound);
    mag_add(r, r, c.Radius());  // the view's radius, and the centre's rounding
    c = Disc::About(c.Re(), c.Im(), r);
    arf_clear(bound);
    mag_clear(r);
  }
  Disc z = c;  // F_1(D) = D
  for (std::int64_t round = 2; round <= depth; ++round) {
    // The midpoint needs the bits of the radius below its own size, no more: a disc that
    // has grown is iterated at fewer bits than the view's centre needs.
    std::int64_t precision = top;
    if (!mag_is_zero(z.Radius())) {
      precision = std::clamp(MidpointExponent(z) - RadiusExponent(z.Radius()) + kMarginBits,
                             kLeastPrecision, top);
    }
    z.SquarePlus(c, precision);
    const std::int64_t midpoint = MidpointExponent(z);
    // |mid| >= 2^(midpoint - 1): the disc holds 0 only if that is within its radius, and
    // every point escapes only if a part of the midpoint exceeds 1.
    const bool mayHoldZero =
        mag_is_zero(z.Radius()) || midpoint - 1 < RadiusExponent(z.Radius());
    if (mayHoldZero && z.HoldsZero()) {
      return {HoldsEveryOrbit(z) ? PeriodOutcome::HoldsEverything : PeriodOutcome::Found, round};
    }
    if (midpoint >= 1 && z.Against4() == Escape::AtOrAbove) return {PeriodOutcome::Escaped, round};
  }
  return {PeriodOutcome::DepthReached, depth};
}

}  // namespace mandel::deep
