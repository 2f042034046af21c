// SPDX-License-Identifier: GPL-3.0-or-later
// Steps that skip rounds of a pixel's offset from the reference orbit, each with a rigorous
// remainder, so that the rounds skipped cannot change a count.
//
// While an offset stays tiny its map is nearly linear: l rounds from reference point m take
// d_m to d_(m+l) = A d_m + B dc plus terms of second order. A step holds A and B (rounded
// to doubles) and a bound of everything they leave out, for x = |d_m| and y = |dc|:
//   |d_(m+l) - (A d_m + B dc)| <= lx x + ly y + xx x^2 + xy x y + yy y^2,
// valid wherever x <= radius and y <= the table's dc radius. The linear terms carry the
// reference points' own errors and the roundings of A and B; the quadratic ones what the
// linear form leaves out. Within its radius no z_k of the step's rounds reaches |z| = 2,
// so that no escape can happen inside a step: a pixel whose offset plus its error bound
// lies within the radius may take it and add the remainder to its bound.
//
// One round from m: A = 2 Z_m, B = 1, lx = 2 R_m (R_m the point's error), xx = 1. Two steps
// merge: with x' = |d_(m+l1)| <= |A1| x + |B1| y + R1(x, y), and, for x <= r1, y <= the dc
// radius, x' <= P x + Q y where P = |A1| + lx1 + xx1 r1 + xy1 yc, Q = |B1| + ly1 + yy1 yc,
//   R <= (|A2| + lx2) R1(x, y) + lx2 (|A1| x + |B1| y) + ly2 y
//        + xx2 (P x + Q y)^2 + xy2 (P x + Q y) y + yy2 y^2 + the roundings of A and B,
// valid for x <= min(r1, (r2 - Q yc) / P). Merged pairwise in a binary tree over rounds
// 1, 2, ..., so that a pixel at an aligned reference point takes the longest step valid
// for it. A radius is also kept where the remainder stays below 2^-42 of the step's
// linear part, so that a step adds no more to a bound than a few rounds' roundings would.
// Radii and the dc radius keep exponents of their own: at 1e-5000 they lie far below the
// doubles; A, B and the coefficients stay doubles (factors above 2^300 are not kept).
#pragma once

#include <cstdint>
#include <vector>

#include "float_exp.h"
#include "reference_orbit.h"

namespace mandel::deep {

struct LinearStep {
  double ar = 0, ai = 0;  // A
  double br = 0, bi = 0;  // B
  double absA = 0, absB = 0;  // at or above |A| and |B|
  double lx = 0, ly = 0, xx = 0, xy = 0, yy = 0;  // the remainder's coefficients, upper bounds
  FloatExp radius;  // the step holds for |d_m| up to this; 0: never taken
};

// At or above |dc| for every pixel whose offsets' rounded parts (each within 2^-52 of its
// magnitude) are at most `largestRe` and `largestIm` in magnitude: the dc radius to form
// the steps of a view for.
FloatExp DcRadiusOf(const FloatExp& largestRe, const FloatExp& largestIm);

class LinearSteps {
 public:
  // Steps of 2^t rounds, t from kFirstLevel up; shorter ones are iterated.
  static constexpr int kFirstLevel = 3;

  // The steps of `orbit` for pixels whose exact |dc| is at most `dcRadius`.
  LinearSteps(const ReferenceOrbit& orbit, const FloatExp& dcRadius);

  // The bound of |dc| the steps were formed for.
  const FloatExp& DcRadius() const { return dcRadius_; }
  // The levels there are: steps of 2^t rounds for t = kFirstLevel .. Levels() - 1.
  int Levels() const { return static_cast<int>(levels_.size()); }
  // The step of 2^t rounds from reference point 1 + i 2^t (to 1 + (i + 1) 2^t, at most the
  // orbit's last point), for i below Count(t).
  std::uint32_t Count(int t) const { return static_cast<std::uint32_t>(levels_[t].size()); }
  const LinearStep& At(int t, std::uint32_t i) const { return levels_[t][i]; }

  // Two steps in a row as one (exposed for the tests of the remainder).
  static LinearStep Merge(const LinearStep& first, const LinearStep& second, const FloatExp& dcRadius);
  // The one round from point `j` of `orbit` as a step.
  static LinearStep OneRound(const ReferenceOrbit& orbit, std::uint32_t j);

 private:
  FloatExp dcRadius_;
  std::vector<std::vector<LinearStep>> levels_;  // levels_[t]; empty below kFirstLevel
};

}  // namespace mandel::deep
