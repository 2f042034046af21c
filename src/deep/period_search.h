// SPDX-License-Identifier: GPL-3.0-or-later
// The period of the nucleus a view points at: the view's disc D (its centre and a radius
// that bounds its half-diagonal) iterated as one disc, z <- z^2 + D, until the disc holds
// 0. At the least such round p, F_p(c) = 0 is not excluded for the view's points, and no
// nucleus of any lower period lies in D (the discs enclose {F_k(c): c in D} for every k).
// Whether D holds a nucleus of period p is not decided here: Newton's method and the
// proof that follow look for it near the centre (nucleus_finder.h).
#pragma once

#include <cstdint>

#include "rational.h"

namespace mandel::deep {

inline constexpr std::int64_t kMaxFindDepth = 100'000'000;

enum class PeriodOutcome {
  Found,           // the disc holds 0 at `round`: the period searched for
  Escaped,         // every point of the disc has |z| >= 2 at `round`: every c in D escapes,
                   // so no nucleus of this or any higher period lies in D
  HoldsEverything, // at `round` the disc holds 0 and every point of |z| <= 2, where every
                   // orbit that stays bounded lies: it holds 0 at every later round too,
                   // and tells no period
  DepthReached,    // no round from 2 to the depth held 0
};

struct PeriodSearch {
  PeriodOutcome outcome;
  std::int64_t round;  // where the search stopped; the depth for DepthReached
};

// The rounds 2 to `depth` (1 to kMaxFindDepth) of the disc about centreX + centreY i of
// `radius` (>= 0, exact or an upper bound). The midpoints are rounded at a precision set
// from the radius: the bits that the view's radius needs below the centre's size, and as
// the disc grows, the bits that its radius needs below its midpoint, each plus a margin;
// the roundings go into the radius, so the discs stay enclosures. Throws
// std::invalid_argument for a depth out of range or a negative radius.
PeriodSearch SearchPeriod(const Rational& centreX, const Rational& centreY, const Rational& radius,
                          std::int64_t depth);

}  // namespace mandel::deep
