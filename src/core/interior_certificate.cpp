// SPDX-License-Identifier: GPL-3.0-or-later
// Interior certificates: the proof.
//
// Notation. u = 2^-64 and t = 2^-16446 (half the spacing of the subnormal extended
// numbers). Every operation here and in the kernels is one x87 operation rounded to nearest
// with a 64-bit significand, exceptions masked (nothing traps). So a product is
// fl(p) = p (1 + d) + e with |d| <= u, |e| <= t; a sum or difference is fl(s) = s (1 + d)
// (a sum below the smallest normal number is exact: both operands are multiples of the
// smallest subnormal); and |fl(x) - x| <= u |fl(x)| (+ t for a product). A square root
// is correctly rounded: sqrt(x) (1 + d).
//
// (1) eta, one round of the kernel. From z = x + iy the kernel forms a = fl(x * x),
//     b = fl(y * y), d = fl(a - b), x' = fl(d + cr), v = fl((x + x) * y) (x + x is exact)
//     and y' = fl(v + ci). For |z|^2 <= Z and |cr|, |ci| <= C the error
//     e = (x' + iy') - (z^2 + c) is, with |a - b| <= max(a, b) <= (1 + u) Z + t and
//     |2xy| <= Z,
//       |Re e| <= u (|d| + C) + u |a - b| + u (x^2 + y^2) + 2t <= u (3Z + C) + 4u^2 Z + 3t,
//       |Im e| <= u (|v| + C) + u |2xy| + t                  <= u (2Z + C) + u^2 Z + 2t,
//     so |e| <= |Re e| + |Im e| <= u (5Z + 2C) + 5u^2 Z + 5t. For Z = 4 and C = 2 that is
//     below 25u, and eta = 2^-59 = 32u.
//
// (2) The main cardioid. Let a be any centre (a pair of doubles; nothing needs to be known
//     of its error) and rho = a^2 + c - a the residual it leaves in the fixed-point
//     equation. For every z, z^2 + c - a = (z - a)(z + a) + rho, so if |z - a| <= R the
//     kernel's next point lies within
//       h(R) = R^2 + 2|a| R + |rho| + eta
//     of a. If h(R) <= R, no orbit point in the disc of radius R around a ever leaves it.
//     h(R) <= R also gives R + 2|a| <= 1, so every point in the disc has |z| <= |a| + R <= 1:
//     eta applies, and the computed squared magnitude stays below 1.01, far from the escape
//     test's 4. With Lambda = 2|a| (the multiplier's magnitude at the centre) and
//     eta' = eta + |rho| (the centre's own error carried by its residual) the condition is
//     R (R + Lambda) + eta' <= R; R = (1 - Lambda) / 2 leaves the widest margin, and the
//     condition becomes eta' <= R^2. The centre is (1 - sqrt(1 - 4c)) / 2 (the principal
//     root, by the real formula with sqrtl) rounded to double, so |rho| is about 2^-54 and
//     only points with 1 - |multiplier| below about 1e-8 fail, whose orbits do not come
//     that close to the fixed point within 65535 rounds anyway.
//
// (3) The period-2 bulb. One round is not enough: the points of the 2-cycle p, q are
//     not fixed points, and a disc around one of them is not mapped into itself (c = -1,
//     z = 0.99i, R = 0.99 meets R (R + |mu|) + eta <= R, yet the orbit 0.99i, -1.98, 2.92
//     escapes). Over two rounds, with centres P, Q (doubles) and residuals
//     rho1 = P^2 + c - Q, rho2 = Q^2 + c - P: if |z - P| <= R, the next point lies within
//       D(R) = R^2 + 2|P| R + |rho1| + eta
//     of Q (as in (2)), and the one after within
//       h(R) = D^2 + 2|Q| D + |rho2| + eta
//     of P. If h(R) <= R, |P| + R <= 1.99 and |Q| + D <= 1.99, every second point from
//     then on lies within R of P and every other within D of Q, all with |z| <= 1.99: eta
//     applies (|z|^2 <= 3.9601) and the computed squared magnitude stays below 3.97. With
//     rho = eta = 0, h(R) <= R reads R (4|P||Q| + (2|Q| + 4|P|^2) R + 4|P| R^2 + R^3) <= R:
//     the expansion f(f(p + d)) = p + mu d + (6p^2 + 2c) d^2 + 4p d^3 + d^4 with
//     mu = 4pq = 4 (c + 1) and 6p^2 + 2c = 2q + 4p^2, each term by its magnitude. The
//     radius R = (1 - m) / (2B) with m = 4|P||Q| and B = 2|Q| + 4|P|^2 + 4|P| + 1: for
//     R <= 1 the terms past m add at most (1 - m) / 2, which leaves (1 - m) / 2 for the
//     rounding. The disc around Q is the same with P and Q exchanged; the kernels test
//     both, as the end of a window may fall on either point's turn.
//
// (4) The residual, computed. The real and imaginary parts of a^2 + c - b (b the other
//     centre, or a itself) are formed in extended from exact inputs, a chain of rounded
//     operations whose computed intermediates v_k each err by at most u |v_k| (+ t for the
//     three products), so |rho| <= |rho_r~| + |rho_i~| + u (|v_1| + ... + |v_8|) + 3t.
//
// (5) The bounds, computed. |a|, |P|, |Q|, the residual bounds, D and h are sums, products
//     and square roots of non-negative numbers, evaluated in extended: no cancellation, so
//     each computed value is the exact one times at most 60 factors in [1 - u, 1 + u], plus
//     underflow terms below 2^-8000, and the exact value is at most
//     computed * (1 + 2^-57) + 2^-8000. A bound passes only if fl(computed * (1 + 2^-48))
//     <= limit, a product of at least computed * (1 + 2^-49); every bound tested contains
//     eta (or R, which is then at least h >= eta), so computed >= 2^-60 and the exact value
//     is within the limit.
//
// (6) The distance, computed. The kernels form w, the orbit's next point exactly as their
//     next round will, and D~ = fl(fl((wi - ai)~^2) + fl((wr - ar)~^2)) with each
//     difference rounded once. Then |w - a|^2 <= D~ / (1 - u)^4 + 3t <= D~ (1 + 5u) + 3t.
//     The threshold T, fl(fl(R * R) (1 - 2^-50)) rounded to double, is at most
//     R^2 (1 + u)^2 (1 - 2^-50)(1 + 2^-53) < R^2 (1 - 2^-51), so D~ <= T gives
//     |w - a|^2 <= R^2 (1 - 2^-51)(1 + 5u) + 3t < R^2 (as R^2 >= eta^2 = 2^-118). The test
//     runs after the current point passed the escape test below the depth, so the orbit
//     never escapes and its count is the depth.
//
// NaN and infinity: every test is a comparison that a NaN fails, and a point outside the
// box of CandidateShape (so every huge or non-finite c) never reaches the proof.
#include "interior_certificate.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace mandel {
namespace {

constexpr long double kU = kUnitRoundoff;
constexpr long double kEta = kRoundErrorBound;
// (5): a computed bound times this, rounded, is at least the exact bound.
constexpr long double kBoundSlack = 1 + 0x1p-48L;
// CandidateShape's box reaches this far from the real axis.
constexpr long double kMaxInteriorCi = 0.66L;
// (3): the points of a 2-cycle's discs stay this close to 0.
constexpr long double kCycleMaxMagnitude = 1.99L;

// Whether the exact value of a bound that came out as `bound` is at most `limit` (5).
bool BoundAtMost(long double bound, long double limit) { return bound * kBoundSlack <= limit; }

struct Complex {
  long double Re, Im;
};

long double Magnitude(double re, double im) {
  const long double r = re;
  const long double i = im;
  return std::sqrt(r * r + i * i);
}

// The principal square root of vr + vi*i (real part >= 0), by the real formula: the part
// that the formula gets without cancellation first, the other one from vi = 2 sr si.
Complex PrincipalSqrt(long double vr, long double vi) {
  const long double m = std::sqrt(vr * vr + vi * vi);
  if (vr >= 0) {
    const long double sr = std::sqrt((m + vr) / 2);
    return {sr, sr > 0 ? vi / (2 * sr) : 0};
  }
  const long double si = std::copysign(std::sqrt((m - vr) / 2), vi);
  return {vi / (2 * si), si};
}

// An upper bound of |a^2 + c - b| (4), up to the rounding of the bound itself (5).
long double ResidualBound(double ar, double ai, long double cr, long double ci, double br,
                          double bi) {
  const long double arL = ar;
  const long double aiL = ai;
  const long double rr2 = arL * arL;
  const long double ri2 = aiL * aiL;
  const long double rDiff = rr2 - ri2;
  const long double rSum = rDiff + cr;
  const long double re = rSum - br;
  const long double iProduct = (arL + arL) * aiL;
  const long double iSum = iProduct + ci;
  const long double im = iSum - bi;
  const long double roundings = std::fabs(rr2) + std::fabs(ri2) + std::fabs(rDiff) +
                                std::fabs(rSum) + std::fabs(re) + std::fabs(iProduct) +
                                std::fabs(iSum) + std::fabs(im);
  return std::fabs(re) + std::fabs(im) + kU * roundings;
}

// A computed squared distance of at most this proves a distance of at most `radius` (6).
double MaxSquaredDistance(long double radius) {
  const long double product = radius * radius;
  return static_cast<double>(product * (1 - 0x1p-50L));
}

enum class Shape { None, Cardioid, Bulb };

// A cheap test of which shape c may lie in, before the costly proof: passes every point
// that the proof can certify (those lie farther inside than the test's rounding reaches).
Shape CandidateShape(long double cr, long double ci) {
  // The box around both: the cardioid spans -3/4 to 3/8 and |ci| up to 0.6495, the bulb
  // -5/4 to -3/4 and |ci| up to 1/4. A NaN fails here.
  if (!(cr >= -1.26L && cr <= 0.38L && std::fabs(ci) <= kMaxInteriorCi)) return Shape::None;
  const long double ci2 = ci * ci;
  // The cardioid: q (q + x - 1/4) <= ci^2 / 4 with q = (x - 1/4)^2 + ci^2.
  const long double x = cr - 0.25L;
  const long double q = x * x + ci2;
  if (q * (q + x) <= ci2 / 4) return Shape::Cardioid;
  // The bulb: |c + 1| <= 1/4.
  const long double x1 = cr + 1;
  return x1 * x1 + ci2 <= 0.0625L ? Shape::Bulb : Shape::None;
}

// Rows up to this long test each point rather than find RowStretches, which costs about
// 2 * 16 cheap tests.
constexpr std::size_t kShortRow = 64;

// Where on the row at height ci the cheap test may pass, so that most points of a row need
// a few comparisons rather than the test: a stretch of cr around each shape, widened far
// beyond the test's rounding and the bisection's last step. Only a filter: a point left
// outside would merely lose its certificate, never its count.
class RowStretches {
 public:
  explicit RowStretches(long double ci) {
    // The cardioid meets each row in one interval: in polar form around 1/4 it is
    // r < (1 - cos t) / 2, so the row at height y crosses it where (1 - cos t) sin t > 2|y|,
    // and that rises up to t = 2pi/3 and falls after. Its widest point, 1/4 - |y| / sqrt(3),
    // lies inside whenever any point of the row does.
    const long double widest = 0.25L - std::fabs(ci) * 0.57735026918962576451L;
    const auto inCardioid = [ci](long double x) {
      return CandidateShape(x, ci) == Shape::Cardioid;
    };
    if (inCardioid(widest)) {
      cardioidLow_ = Bisect(widest, -0.76L, inCardioid) - kWidening;
      cardioidHigh_ = Bisect(widest, 0.38L, inCardioid) + kWidening;
    }
    const long double halfChord2 = 0.0625L - ci * ci;
    if (halfChord2 >= 0) {
      const long double halfChord = std::sqrt(halfChord2) + kWidening;
      bulbLow_ = -1 - halfChord;
      bulbHigh_ = -1 + halfChord;
    }
  }
  bool Contains(long double cr) const {
    return (cr >= cardioidLow_ && cr <= cardioidHigh_) || (cr >= bulbLow_ && cr <= bulbHigh_);
  }

 private:
  // The bisection's last step, 2^-16 of a span of at most 1.14, lies well within the
  // widening. Few steps, as a short row pays them in full; a wide stretch costs only the
  // cheap test of the few points in its margin.
  static constexpr int kSteps = 16;
  static constexpr long double kWidening = 0x1p-13L;
  // A point inside, between `inside` and `outside`, within 2^-kSteps of their distance
  // from the edge between them.
  template <typename F>
  static long double Bisect(long double inside, long double outside, F isInside) {
    for (int i = 0; i < kSteps; ++i) {
      const long double middle = (inside + outside) / 2;
      (isInside(middle) ? inside : outside) = middle;
    }
    return inside;
  }
  // Empty until found.
  long double cardioidLow_ = 1, cardioidHigh_ = 0, bulbLow_ = 1, bulbHigh_ = 0;
};

// The disc around the cardioid's fixed point (1 - sqrt(1 - 4c)) / 2, if it can be proved (2).
bool CardioidDisc(long double cr, long double ci, CertifiedDisc& disc) {
  // 4 * cr and 4 * ci are exact.
  const Complex s = PrincipalSqrt(1 - 4 * cr, -4 * ci);
  const double ar = static_cast<double>((1 - s.Re) / 2);
  const double ai = static_cast<double>(-s.Im / 2);
  const long double lambda = 2 * Magnitude(ar, ai);
  const long double radius = (1 - lambda) / 2;
  const long double h =
      radius * radius + lambda * radius + ResidualBound(ar, ai, cr, ci, ar, ai) + kEta;
  if (!(radius > 0 && BoundAtMost(h, radius))) return false;
  disc = {ar, ai, MaxSquaredDistance(radius)};
  return true;
}

// The disc around the 2-cycle's point p (3), given |p|, |q| of the other point q and the
// bounds of the residuals p^2 + c - q and q^2 + c - p. Its MaxSquaredDistance is negative
// if it cannot be proved.
CertifiedDisc CycleDisc(double pr, double pi, long double absP, long double absQ,
                        long double residualPQ, long double residualQP) {
  const long double m = 4 * absP * absQ;
  const long double b = 2 * absQ + 4 * absP * absP + 4 * absP + 1;
  const long double radius = (1 - m) / (2 * b);
  const long double towardQ = radius * radius + 2 * absP * radius + residualPQ + kEta;
  const long double h = towardQ * towardQ + 2 * absQ * towardQ + residualQP + kEta;
  const bool proved = radius > 0 && BoundAtMost(h, radius) &&
                      BoundAtMost(absP + radius, kCycleMaxMagnitude) &&
                      BoundAtMost(absQ + towardQ, kCycleMaxMagnitude);
  return {pr, pi, proved ? MaxSquaredDistance(radius) : -1};
}

InteriorCertificate Certify(long double cr, long double ci, Shape shape) {
  InteriorCertificate certificate;
  if (shape == Shape::Cardioid) {
    if (CardioidDisc(cr, ci, certificate.Discs[0])) certificate.DiscCount = 1;
  } else if (shape == Shape::Bulb) {
    // The 2-cycle's points (-1 +- sqrt(-3 - 4c)) / 2.
    const Complex s = PrincipalSqrt(-3 - 4 * cr, -4 * ci);
    const double pr = static_cast<double>((s.Re - 1) / 2);
    const double pi = static_cast<double>(s.Im / 2);
    const double qr = static_cast<double>((-1 - s.Re) / 2);
    const double qi = static_cast<double>(-s.Im / 2);
    const long double absP = Magnitude(pr, pi);
    const long double absQ = Magnitude(qr, qi);
    const long double residualPQ = ResidualBound(pr, pi, cr, ci, qr, qi);
    const long double residualQP = ResidualBound(qr, qi, cr, ci, pr, pi);
    certificate.Discs[0] = CycleDisc(pr, pi, absP, absQ, residualPQ, residualQP);
    certificate.Discs[1] = CycleDisc(qr, qi, absQ, absP, residualQP, residualPQ);
    if (certificate.Discs[0].MaxSquaredDistance >= 0 ||
        certificate.Discs[1].MaxSquaredDistance >= 0) {
      certificate.DiscCount = 2;
    }
  }
  return certificate;
}

}  // namespace

InteriorCertificate CertifyInterior(long double cr, long double ci) noexcept {
  return Certify(cr, ci, CandidateShape(cr, ci));
}

const InteriorCertificate* CertifyRow(std::span<const long double> cr, long double ci,
                                      std::vector<InteriorCertificate>& out) {
  // Outside CandidateShape's box: no point of such a row can be certified.
  if (!(std::fabs(ci) <= kMaxInteriorCi)) return nullptr;
  // A long row finds once where along it each shape can lie, so that most of its points
  // need a comparison or three rather than the cheap test; a short one (a narrow view, the
  // kernel's benchmarks) would pay more for that than for testing each point.
  std::optional<RowStretches> stretches;
  if (cr.size() > kShortRow) stretches.emplace(ci);
  const auto mayLieInside = [&](long double x) {
    return stretches ? stretches->Contains(x) : CandidateShape(x, ci) != Shape::None;
  };
  // Many rows that reach this far hold no point of either shape (the boundary views): they
  // write nothing.
  if (std::none_of(cr.begin(), cr.end(), mayLieInside)) return nullptr;
  if (out.size() < cr.size()) out.resize(cr.size());
  bool any = false;
  for (std::size_t k = 0; k < cr.size(); ++k) {
    const Shape shape = mayLieInside(cr[k]) ? CandidateShape(cr[k], ci) : Shape::None;
    // A point that the cheap test turns away needs only its count.
    if (shape == Shape::None) {
      out[k].DiscCount = 0;
      continue;
    }
    out[k] = Certify(cr[k], ci, shape);
    any = any || out[k].DiscCount != 0;
  }
  return any ? out.data() : nullptr;
}

}  // namespace mandel
