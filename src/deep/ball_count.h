// SPDX-License-Identifier: GPL-3.0-or-later
// The slow path of a proven count, and the brute-force check of the whole method: the
// orbit of the exact sample point iterated in ball arithmetic (Disc), at a fixed sequence
// of rising precisions, each attempt from the start. A round whose disc straddles |z| = 2
// ends the attempt; before the next, the round is tried in exact rational arithmetic
// where the orbit's numbers are still small enough (their bits double each round), since
// an orbit point with |z|^2 = 4 exactly (c = 1.2 + 1.6i has one at round 0) is decided
// by no ball at any precision.
#pragma once

#include <cstdint>

#include "rational.h"

namespace mandel::deep {

struct BallCount {
  bool proven = false;
  std::uint32_t count = 0;  // where not proven: the count of the last attempt's midpoints
  std::uint64_t rounds = 0; // rounds iterated, over all attempts
};

// The attempts' precisions: base, 2 base, 4 base, 8 base.
inline constexpr int kBallAttempts = 4;

// The count of c = re + im i for `depth` (0 acting as 1), the first attempt at `base`
// bits.
BallCount CountInBalls(const Rational& re, const Rational& im, std::uint32_t depth,
                       std::int64_t base);

// The precision a view's ball counts start at: 64 bits below its pixel size and the
// roundings its depth can pile up.
std::int64_t BallBasePrecision(const Rational& pixelSize, std::uint32_t depth);

}  // namespace mandel::deep
