// SPDX-License-Identifier: GPL-3.0-or-later
// A minibrot's nucleus found near a view and proved: its period by the view's disc
// (period_search.h), the nucleus by Newton's method from the view's centre
// (nucleus_newton.h), raising the precision as it converges, then the proof that a small
// ball about it holds exactly one nucleus of that period (nucleus_proof.h), printed with
// as many digits as the ball needs.
//
// The ball's radius is 2^-64 of the size estimate (nucleus_size.h; of 1 where that is
// larger or has no finite value, as at a root of a lower period), so that the centre
// frames the minibrot and zooms far into it; Newton's method runs at the bits that put its
// rounding noise 2^-32 below that radius. A proof that fails is tried again with more
// bits and a smaller ball, a few times, then given up: the nucleus, if there is one, is
// not claimed.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "rational.h"

namespace mandel::deep {

// No nucleus found or none proved; what() says why in words that can follow
// "mandel-render: " ("no nucleus up to the depth 100: every point of the view escapes by
// round 37").
class NucleusNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FoundNucleus {
  std::int64_t period;
  // Decimals: the nucleus is within `radius` of centreX + centreY i, and it is the only
  // nucleus of the period there (the disc of that radius lies inside the proved ball).
  // The centre has the fewest decimal places for which that holds, each part rounded to
  // nearest at those places; `radius` has two significant digits, rounded up.
  Rational centreX, centreY, radius;
  // The estimate of the minibrot's size, |1/(b l^2)| at the nucleus: not a bound.
  Rational size;
};

// An upper bound of the half-diagonal |pixelSize| sqrt(W^2 + H^2) / 2 of a drawing area of
// width x height pixels (both >= 0): the square root rounded up to a whole number.
Rational HalfDiagonalBound(const Rational& pixelSize, std::int64_t width, std::int64_t height);

// The nucleus of the least period from 2 to `depth` (up to kMaxFindDepth) that the disc of
// `radius` about centreX + centreY i points at, proved. Throws NucleusNotFound.
FoundNucleus FindNucleus(const Rational& centreX, const Rational& centreY, const Rational& radius,
                         std::int64_t depth);

// The nucleus of `period` (>= 1) that Newton's method reaches from centreX + centreY i,
// proved, at the precision a view of `radius` starts with. Throws NucleusNotFound, also
// where the root that Newton's method reaches has a lower period dividing `period`.
FoundNucleus FindNucleusOfPeriod(const Rational& centreX, const Rational& centreY,
                                 const Rational& radius, std::int64_t period);

}  // namespace mandel::deep
