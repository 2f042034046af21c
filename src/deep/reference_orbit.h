// SPDX-License-Identifier: GPL-3.0-or-later
// The reference orbit of a deep view: Z_0 = 0, Z_(j+1) = Z_j^2 + C for one dyadic point C
// near the view's centre, computed once per picture in ball arithmetic (Disc) and kept
// as what every pixel's offset from it needs: each Z_j rounded to doubles with a bound of
// everything between that double and the exact Z_j (the disc's radius and the rounding).
// Pixel k of an orbit, z_k, is Z_(k+1) plus its offset: z_0 = c = Z_1 + (c - C).
//
// The precision is set from the pixel size and the depth and doubled, from the start,
// while a point's radius is not far below its own magnitude (near 0, where offsets are
// rebased onto the orbit's start, its relative accuracy is what counts), up to a fixed
// number of times (the progress told starts again with each); then the orbit ends before
// that point. It ends too where it escapes
// (the first point with |Z|^2 >= 4 for the whole disc, kept), where its disc straddles
// |Z| = 2, and at the depth.
#pragma once

#include <arb.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "float_exp.h"
#include "rational.h"

namespace mandel::deep {

// One point as the fast path reads it.
struct ReferencePoint {
  double re, im;  // Z_j rounded to nearest doubles (0 or subnormal for points below them)
  double error;   // at or above |Z_j - (re + im i)|, at least 2^-1000
  double high;    // at or above |Z_j|
};

// A point within 2^-100 of 0, with the exponent range that doubles lack there.
struct TinyPoint {
  std::uint32_t index;
  FloatExp re, im;  // Z_j rounded to 53 bits
  FloatExp error;   // at or above |Z_j - (re + im i)|
};

// A point within 2^-40 of |Z| = 2 (on the antenna near -2 an orbit creeps away from 2 for
// thousands of rounds), with bounds of what it lacks of escaping, beyond doubles' reach.
struct NearTwoPoint {
  std::uint32_t index;
  FloatExp marginLow, marginHigh;  // 4 - |Z_j|^2 lies between them
};

class ReferenceOrbit {
 public:
  // The orbit of C = re + im i (exact) for the points Z_0 to Z_(rounds - 1) at most,
  // for offsets down to about `scale` (a view's pixel size). `progress` is told the
  // rounds done now and then, and the rounds there are to do. `precision`, where not 0,
  // is the one precision used, whatever accuracy it gives (for tests that need a rough
  // reference).
  static ReferenceOrbit Compute(const Rational& re, const Rational& im, std::uint32_t rounds,
                                const Rational& scale,
                                const std::function<void(std::uint64_t, std::uint64_t)>& progress = {},
                                std::int64_t precision = 0);

  const Rational& Re() const { return re_; }
  const Rational& Im() const { return im_; }
  // The points Z_0 .. Z_(Size() - 1).
  std::uint32_t Size() const { return static_cast<std::uint32_t>(points_.size()); }
  const ReferencePoint* Points() const { return points_.data(); }
  // Whether Z_j is within 2^-100 of 0 (then Tiny(j) has it), or within 2^-40 of |Z| = 2
  // (then NearTwo(j) has it).
  bool NearZero(std::uint32_t j) const { return (flags_[j] & kNearZero) != 0; }
  const TinyPoint& Tiny(std::uint32_t j) const;
  bool HasMargin(std::uint32_t j) const { return (flags_[j] & kNearTwo) != 0; }
  // Where HasMargin(j): on the antenna an orbit's first thousands of points all are.
  const NearTwoPoint& NearTwo(std::uint32_t j) const { return nearTwo_[marginIndex_[j]]; }
  // A bound below |Z_(Size() - 1)|: at or above 2 where the orbit ended by escaping.
  double LastLow() const { return lastLow_; }
  // The largest error of its points.
  double MaxError() const { return maxError_; }
  std::int64_t Precision() const { return precision_; }

 private:
  Rational re_, im_;
  static constexpr std::uint8_t kNearZero = 1, kNearTwo = 2;
  std::vector<ReferencePoint> points_;
  std::vector<std::uint8_t> flags_;
  std::vector<TinyPoint> tiny_;  // in increasing index
  std::vector<NearTwoPoint> nearTwo_;  // in increasing index
  // Per point up to the last with a margin: its place in nearTwo_, where it has one.
  std::vector<std::uint32_t> marginIndex_;
  double lastLow_ = 0;
  double maxError_ = 0;
  std::int64_t precision_ = 0;
};

// The bits of 2^-n below which |x| lies: the least n >= 0 with |x| >= 2^-n, for x not 0.
std::int64_t BitsBelowOne(const Rational& x);

}  // namespace mandel::deep
