// SPDX-License-Identifier: GPL-3.0-or-later
#include "ball_count.h"

#include <optional>

#include "disc.h"
#include "exact_orbit.h"
#include "reference_orbit.h"

namespace mandel::deep {
namespace {

// One attempt at `precision` bits from round `from`, whose point is `start` (c itself at
// round 0). Ends proven, or at the first round it cannot decide (its index in `open`).
struct Attempt {
  bool decided = false;
  std::uint32_t count = 0;
  std::uint32_t open = 0;
};

Attempt Iterate(Disc z, const Disc& c, std::uint32_t from, std::uint32_t depth,
                std::int64_t precision, std::uint64_t& rounds) {
  const std::uint32_t last = depth - 2;  // the last round whose test changes the count
  for (std::uint32_t k = from;; ++k) {
    const Escape escape = z.Against4();
    if (escape == Escape::AtOrAbove) return {true, k + 1, 0};
    if (escape == Escape::Unknown) return {false, 0, k};
    if (k == last) return {true, depth, 0};
    z.SquarePlus(c, precision);
    ++rounds;
  }
}

// The midpoints' count from round `from` on: what an unproven pixel is painted with.
std::uint32_t MidpointCount(Disc z, const Disc& c, std::uint32_t from, std::uint32_t depth,
                            std::int64_t precision, std::uint64_t& rounds) {
  const std::uint32_t last = depth - 2;
  for (std::uint32_t k = from;; ++k) {
    if (z.MidpointEscaped()) return k + 1;
    if (k == last) return depth;
    z.SquarePlus(c, precision);
    ++rounds;
  }
}

}  // namespace

std::int64_t BallBasePrecision(const Rational& pixelSize, std::uint32_t depth) {
  std::int64_t depthBits = 1;
  while ((std::uint64_t{1} << depthBits) < std::uint64_t{depth} + 2) ++depthBits;
  return 64 + BitsBelowOne(pixelSize) + 2 * depthBits;
}

BallCount CountInBalls(const Rational& re, const Rational& im, std::uint32_t depth,
                       std::int64_t base) {
  BallCount result;
  if (depth <= 1) return {true, 1, 0};
  std::int64_t precision = base;
  for (int attempt = 0; attempt < kBallAttempts; ++attempt, precision *= 2) {
    const Disc c = Disc::Of(re, im, precision);
    Disc z = c;
    std::uint32_t from = 0;
    for (;;) {
      const Attempt a = Iterate(z, c, from, depth, precision, result.rounds);
      if (a.decided) {
        result.proven = true;
        result.count = a.count;
        return result;
      }
      // A round no ball of this precision decides: exactly, where that is affordable.
      const std::optional<ExactPoint> exact = ExactOrbitPoint(re, im, a.open);
      if (!exact) {
        if (attempt + 1 == kBallAttempts) {
          result.count = MidpointCount(z, c, from, depth, precision, result.rounds);
        }
        break;
      }
      if (EscapedExactly(*exact)) {
        result.proven = true;
        result.count = a.open + 1;
        return result;
      }
      if (a.open == depth - 2) {
        result.proven = true;
        result.count = depth;
        return result;
      }
      // Below 4, exactly: go on from the next point, formed exactly and then rounded.
      const std::optional<ExactPoint> next = ExactOrbitPoint(re, im, a.open + 1);
      if (!next) {
        if (attempt + 1 == kBallAttempts) {
          result.count = MidpointCount(z, c, from, depth, precision, result.rounds);
        }
        break;
      }
      z = Disc::Of(next->re, next->im, precision);
      from = a.open + 1;
    }
  }
  return result;
}

}  // namespace mandel::deep
