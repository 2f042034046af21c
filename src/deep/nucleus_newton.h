// SPDX-License-Identifier: GPL-3.0-or-later
// Newton's method for a root of F_p (F_1(c) = c, F_(k+1)(c) = F_k(c)^2 + c) in multiple
// precision: c <- c - F_p(c) / F_p'(c), F_p and its derivative by the recurrence
// dF_(k+1) = 2 F_k dF_k + 1, each operation rounded to nearest. Nothing here is proved:
// the point it ends at is where a proof (nucleus_proof.h) is tried.
#pragma once

#include <cstdint>

#include "dyadic_point.h"

namespace mandel::deep {

enum class NewtonOutcome {
  Converged,  // a step below 2^stopExponent was taken
  Floor,      // the steps reached the rounding noise of the precision (below
              // 2^(NewtonNoiseExponent)) before 2^stopExponent: more bits are needed
  Wandered,   // maxSteps steps, and still above both
  Escaped,    // the point's orbit passed |z| = 2^kEscapeExponent, or |c| passed 4:
              // the point left the neighbourhood of the set
  FlatDerivative,  // F_p'(c) was 0 at the point: no step
};

struct NewtonRun {
  NewtonOutcome outcome;
  DyadicPoint point;   // after the last step taken
  std::int64_t steps;  // taken
  std::int64_t lastStepExponent;  // |last step| < 2^this
};

// Beyond this |z| the orbit has escaped for good, and the squarings that follow would
// only lengthen the exponents.
inline constexpr std::int64_t kEscapeExponent = 1024;

// The exponent below which a step at `precision` bits for `period` is rounding noise,
// not progress: the roundings of the p rounds sum up in F_p, weighed as its derivative
// weighs them.
std::int64_t NewtonNoiseExponent(std::int64_t period, std::int64_t precision);

// Newton's method from `start` for a root of F_`period` (period >= 1), at `precision`
// bits, for at most `maxSteps` steps.
NewtonRun RunNewton(const DyadicPoint& start, std::int64_t period, std::int64_t precision,
                    std::int64_t stopExponent, std::int64_t maxSteps);

}  // namespace mandel::deep
