// SPDX-License-Identifier: GPL-3.0-or-later
#include "linear_steps.h"

#include <algorithm>
#include <cmath>

#include "bound.h"

namespace mandel::deep {
namespace {

// The remainder kept below this share of the linear part within the radius (not a matter
// of rigour: a smaller radius always holds).
constexpr double kShare = 0x1p-42;
// Steps whose factors pass this are not kept: a pixel's scaled offset (up to 2^260) times
// them stays a double.
constexpr double kLargestFactor = 0x1p300;
// Below a rounded FloatExp product or sum, by 2^-53 of it (and, for a sum, what the
// alignment drops: 2^-1074 of the larger part, far below what 1 - 2^-50 leaves).
FloatExp Down(const FloatExp& x) { return x * Exactly(1 - 0x1p-50); }
// A bound's double for a nonnegative value v times a double bound b: where the product
// lies below the doubles, the least normal double (above it).
Bound UpperProduct(double b, const FloatExp& v) { return Bound::Above(UpperScaled(Widened(Exactly(b) * v), 0)); }

// At or above |re + im i|: scaled to 1 first, so that neither square leaves the doubles.
double UpperAbs(double re, double im) {
  const double m = std::max(std::fabs(re), std::fabs(im));
  if (m == 0) return 0;
  if (!std::isfinite(m)) return INFINITY;
  const int e = std::ilogb(m);
  const double sr = std::ldexp(re, -e), si = std::ldexp(im, -e);
  // Four roundings of 2^-53 at most, the scaling back exact (or infinite).
  return std::ldexp(std::sqrt(sr * sr + si * si) * (1 + 0x1p-50), e);
}

Bound L1(double re, double im) { return Bound::Magnitude(re) + Bound::Magnitude(im); }

bool Finite(const LinearStep& s) {
  for (const double v : {s.ar, s.ai, s.br, s.bi, s.absA, s.absB, s.lx, s.ly, s.xx, s.xy, s.yy}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The radius kept: within what holds, where the remainder stays a small share of the
// linear part (not a matter of rigour), and none where the factors leave the doubles'
// safe range.
FloatExp Kept(const LinearStep& s, const FloatExp& holds, const FloatExp& dcRadius) {
  if (!Finite(s) || s.absA > kLargestFactor || s.absB > kLargestFactor) return {};
  if (!AtMost(Exactly(s.xy) * dcRadius, Exactly(kShare * s.absA)) ||
      !AtMost(Exactly(s.yy) * dcRadius, Exactly(kShare * s.absB))) {
    return {};
  }
  if (s.xx == 0) return holds;
  return Smaller(holds, Down(Exactly(kShare * s.absA / (2 * s.xx))));
}

}  // namespace

LinearStep LinearSteps::OneRound(const ReferenceOrbit& orbit, std::uint32_t j) {
  const ReferencePoint& z = orbit.Points()[j];
  LinearStep s;
  // Near 0 the fast path's own rounds are needed (exponents apart): no step spans them.
  if (orbit.NearZero(j)) return s;
  // d' = 2 Z d + d^2 + dc = 2 Z^ d + dc + 2 (Z - Z^) d + d^2, exactly.
  s.ar = 2 * z.re;
  s.ai = 2 * z.im;
  s.br = 1;
  s.absA = UpperAbs(s.ar, s.ai);
  s.absB = 1;
  s.lx = (Bound::Above(2) * Bound::Above(z.error)).Widened().Value();
  s.xx = 1;
  // |z_j| <= high + x stays below 2 (2 - high is exact for high >= 1, else off by 2^-53).
  // Within 2^-40 of |Z| = 2, where high may lie above 2: |z_j|^2 <= |Z|^2 + 2 |Z| x + x^2
  // stays below 4 while x (4.01 + x) stays within the margin 4 - |Z|^2, so for x up to
  // the margin times 0.2216796875 (below 1/4.5), the product rounded down. The margin
  // keeps its own exponent: at 1e-5000 on the antenna it lies far below the doubles.
  FloatExp holds;
  if (orbit.HasMargin(j)) {
    const FloatExp& margin = orbit.NearTwo(j).marginLow;
    if (margin.mantissa > 0) holds = Down(margin * Exactly(0x1.c6p-3));
  } else if (2 - z.high - 0x1p-40 > 0) {
    holds = Exactly(2 - z.high - 0x1p-40);
  }
  s.radius = holds.IsZero() ? FloatExp{} : Kept(s, holds, FloatExp{});
  return s;
}

LinearStep LinearSteps::Merge(const LinearStep& s1, const LinearStep& s2, const FloatExp& dcRadius) {
  LinearStep m;
  if (s1.radius.IsZero() || s2.radius.IsZero()) return m;
  m.ar = s2.ar * s1.ar - s2.ai * s1.ai;
  m.ai = s2.ar * s1.ai + s2.ai * s1.ar;
  m.br = (s2.ar * s1.br - s2.ai * s1.bi) + s2.br;
  m.bi = (s2.ar * s1.bi + s2.ai * s1.br) + s2.bi;
  m.absA = UpperAbs(m.ar, m.ai);
  m.absB = UpperAbs(m.br, m.bi);
  // Each part of a product of two complex doubles within gamma_2 of its terms' magnitudes,
  // each part of B's sum within gamma_3.
  const Bound roundA = kGamma3 * L1(s2.ar, s2.ai) * L1(s1.ar, s1.ai);
  const Bound roundB = kGamma3 * (L1(s2.ar, s2.ai) * L1(s1.br, s1.bi) + L1(s2.br, s2.bi));
  const Bound a1 = Bound::Above(s1.absA), b1 = Bound::Above(s1.absB), a2 = Bound::Above(s2.absA);
  const Bound lx1 = Bound::Above(s1.lx), ly1 = Bound::Above(s1.ly);
  const Bound xx1 = Bound::Above(s1.xx), xy1 = Bound::Above(s1.xy), yy1 = Bound::Above(s1.yy);
  const Bound lx2 = Bound::Above(s2.lx), ly2 = Bound::Above(s2.ly);
  const Bound xx2 = Bound::Above(s2.xx), xy2 = Bound::Above(s2.xy), yy2 = Bound::Above(s2.yy);
  // x' <= P x + Q y within the first step's radius.
  const Bound p =
      (a1 + lx1 + UpperProduct(s1.xx, s1.radius) + UpperProduct(s1.xy, dcRadius)).Widened();
  const Bound q = (b1 + ly1 + UpperProduct(s1.yy, dcRadius)).Widened();
  const Bound k = a2 + lx2;
  // A product that falls below the normal doubles is off by 2^-1075 at most, and a chain
  // here multiplies it by two more factors at most, each within 1 + P + Q + K: this term
  // covers sixteen such roundings (the closing's tiny part covers those of the last step).
  const Bound reach = Bound::Above(1) + p + q + k;
  const Bound underflows = Bound::Above(0x1p-1070) * reach * reach;
  m.lx = (k * lx1 + lx2 * a1 + roundA + underflows).Widened().Value();
  m.ly = (k * ly1 + lx2 * b1 + ly2 + roundB + underflows).Widened().Value();
  m.xx = (k * xx1 + xx2 * p * p + underflows).Widened().Value();
  m.xy = (k * xy1 + Bound::Above(2) * xx2 * p * q + xy2 * p + underflows).Widened().Value();
  m.yy = (k * yy1 + xx2 * q * q + xy2 * q + yy2 + underflows).Widened().Value();
  // x <= (r2 - Q yc) / P keeps x' within the second step's radius: formed rounding down
  // (Q yc rounded up, the difference and the products down, 1 / P below its reciprocal:
  // each operation off by 2^-53 at most, which 1 - 2^-50 covers with room).
  FloatExp second;
  if (p.IsFinite() && q.IsFinite()) {
    const FloatExp qy = Widened(Widened(Exactly(q.Value()) * dcRadius));
    if (AtMost(qy, s2.radius) && !AtMost(s2.radius, qy)) {
      // The difference rounded to nearest, and what the alignment may drop of qy.
      const FloatExp room = Down(s2.radius - qy - Times2Power(s2.radius, -1070));
      if (room.mantissa > 0) second = Down(Down(room * Exactly(1 / p.Value() * (1 - 0x1p-50))));
    }
  }
  m.radius = second.IsZero() ? FloatExp{} : Kept(m, Smaller(s1.radius, second), dcRadius);
  return m;
}

FloatExp DcRadiusOf(const FloatExp& largestRe, const FloatExp& largestIm) {
  return Widened(Widened((largestRe + largestIm) * Exactly(1 + 0x1p-48)));
}

LinearSteps::LinearSteps(const ReferenceOrbit& orbit, const FloatExp& dcRadius) : dcRadius_(dcRadius) {
  // Steps end at the orbit's last point at most, where the pixel rebases.
  const std::uint32_t last = orbit.Size() == 0 ? 0 : orbit.Size() - 1;
  levels_.resize(kFirstLevel);
  const std::uint32_t first = 1u << kFirstLevel;
  std::vector<LinearStep> level(last > 1 ? (last - 1) / first : 0);
  for (std::uint32_t i = 0; i < level.size(); ++i) {
    const std::uint32_t m = 1 + i * first;
    LinearStep s = OneRound(orbit, m);
    for (std::uint32_t r = 1; r < first && !s.radius.IsZero(); ++r) {
      s = Merge(s, OneRound(orbit, m + r), dcRadius_);
    }
    level[i] = s;
  }
  while (!level.empty()) {
    std::vector<LinearStep> next(level.size() / 2);
    for (std::size_t i = 0; i < next.size(); ++i) next[i] = Merge(level[2 * i], level[2 * i + 1], dcRadius_);
    levels_.push_back(std::move(level));
    level = std::move(next);
  }
}

}  // namespace mandel::deep
