// SPDX-License-Identifier: GPL-3.0-or-later
// The proof that a small disc B = {c : |c - m| <= 2^e} holds exactly one nucleus of
// period p: exactly one c with F_p(c) = 0, and F_d(c) != 0 there for every proper divisor
// d of p, so that its period is p itself.
//
// One zero: the Krawczyk operator of g(c) = c - Y F_p(c), for a complex Y near
// 1 / F_p'(m). Every derivative g'(w) = 1 - Y F_p'(w), w in B, lies in the disc T that
// encloses 1 - Y F_p'(B), F_p'(B) computed as a disc with F_p(B) by the recurrence
// dF_(k+1) = 2 F_k dF_k + 1 (disc.h); T is convex, so g(c) - g(m) = (c - m) times an
// average of g' along the segment lies in T (c - m), and g(B) lies in the disc K about m
// of radius |Y F_p(m)| + |T| 2^e (upper bounds). Where that radius is below 2^e, g maps B
// into itself, so it has a fixed point there (Brouwer), a zero of F_p as Y != 0; and
// |g'| <= |T| < 1 on B makes g a contraction, so the fixed point is the only one: F_p has
// exactly one zero in B, a simple one, and it lies in K.
// Its period: F_d(B), computed as a disc, excludes 0 for each proper divisor d.
#pragma once

#include <cstdint>

#include "dyadic_point.h"
#include "rational.h"

namespace mandel::deep {

enum class ProofOutcome {
  Proved,       // exactly one nucleus of period p in B
  NotInside,    // K does not lie inside B: no proof (no zero, or B too large, or too few
                // bits for it)
  LowerPeriod,  // F_divisor(B) holds 0 for a proper divisor: the zero's period may be
                // lower than p (a root of F_p that is a nucleus of a divisor's period)
};

struct NucleusProof {
  ProofOutcome outcome;
  std::int64_t divisor = 0;  // for LowerPeriod: the least such divisor
  // For Proved: K's radius, below 2^e; the nucleus lies within it of m.
  Rational reach;
};

// The proof for the disc of radius 2^radiusExponent about m, for `period` >= 1, every
// operation at `precision` bits (midpoints rounded, the roundings in the radii).
NucleusProof ProveNucleus(const DyadicPoint& m, std::int64_t period, std::int64_t radiusExponent,
                          std::int64_t precision);

}  // namespace mandel::deep
