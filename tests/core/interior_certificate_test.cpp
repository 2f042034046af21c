// SPDX-License-Identifier: GPL-3.0-or-later
#include "interior_certificate.h"

#include <cfloat>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "escape_orbit.h"
#include "exact_dyadic.h"
#include "fractal.h"
#include "x87_status.h"

namespace mandel {
namespace {

using test::Dyadic;
using Cplx = std::complex<long double>;
constexpr long double kPi = 3.141592653589793238463L;

TEST(Dyadic, IsExactWhereLongDoublesRound) {
  const Dyadic one(1.0L);
  const Dyadic third(1.0L / 3);
  // (1 + 2^-63)^2 = 1 + 2^-62 + 2^-126: the last term is lost in extended, kept here.
  const Dyadic x(1 + 0x1p-63L);
  EXPECT_EQ(Compare(x * x, one + Dyadic(0x1p-62L) + Dyadic::PowerOfTwo(-126)), 0);
  EXPECT_EQ(Compare(x * x, Dyadic(x.Approx() * x.Approx())), 1);
  EXPECT_NE(Compare(third * Dyadic(3.0L), one), 0);
  EXPECT_EQ(Compare(Dyadic(LDBL_TRUE_MIN) * Dyadic(0x1p16383L) * Dyadic(0x1p62L), one), 0);
  EXPECT_EQ(Compare(-Dyadic(2.5L) * Dyadic(-2.0L), Dyadic(5.0L)), 0);
  EXPECT_EQ(Compare(Dyadic(0.75L) - Dyadic(0.75L), Dyadic()), 0);
  EXPECT_TRUE(Abs(Dyadic(-3.0L)) <= Dyadic(3.0L));
}

const Dyadic kEta(kRoundErrorBound);

// One round of the kernel from z = x + iy, in its order of operations.
Cplx KernelRound(long double x, long double y, long double cr, long double ci) {
  const long double zr2 = x * x;
  const long double zi2 = y * y;
  const long double diff = zr2 - zi2;
  const long double twoZr = x * 2;
  const long double twoZrZi = twoZr * y;
  return {diff + cr, twoZrZi + ci};
}

// eta bounds the distance of the kernel's rounded round from z^2 + c wherever the proof
// uses it: |z|^2 <= 4, |cr|, |ci| <= 2. Worst cases of its derivation (squares near 4,
// parts of c at +-2, so that the sums round at their largest) and seeded points with all
// 64 significand bits in play.
TEST(RoundErrorBound, CoversOneRoundOfTheKernel) {
  struct Point { long double x, y, cr, ci; };
  std::vector<Point> points = {
      {2, 0, 2, 2}, {-2, 0, -2, -2}, {0, 2, 2, -2},
      {1.4142135623730950488L, -1.4142135623730950487L, 2, -2},
      {1.9999999999999999999L, 0.0000000001L, -2, 2},
      {1.0000000000000000001L, 1.7320508075688772935L, 1.9999999999999999999L, -2},
  };
  std::mt19937_64 random(20250612);
  const auto unit = [&] { return static_cast<long double>(random()) * 0x1p-64L; };
  for (int i = 0; i < 20000; ++i) {
    // Half of the points on the rim |z| = 2, where the roundings are largest.
    const long double radius = i % 2 == 0 ? 2 - 0x1p-40L * unit() : 2 * unit();
    const long double angle = 2 * kPi * unit();
    const long double cr = i % 3 == 0 ? 2 : 4 * unit() - 2;
    points.push_back({radius * std::cos(angle), radius * std::sin(angle), cr, 4 * unit() - 2});
  }
  const Dyadic four(4.0L);
  long double worst = 0;  // in units of u, for the message
  for (const Point& p : points) {
    const Dyadic x(p.x), y(p.y), cr(p.cr), ci(p.ci);
    if (!(x * x + y * y <= four)) continue;
    const Cplx next = KernelRound(p.x, p.y, p.cr, p.ci);
    const Dyadic errorR = Dyadic(next.real()) - (x * x - y * y + cr);
    const Dyadic errorI = Dyadic(next.imag()) - (Dyadic(2.0L) * x * y + ci);
    const Dyadic squared = errorR * errorR + errorI * errorI;
    worst = std::max(worst, std::sqrt(squared.Approx()) / kUnitRoundoff);
    ASSERT_TRUE(squared <= kEta * kEta)
        << std::hexfloat << p.x << " + " << p.y << "i, c = " << p.cr << " + " << p.ci
        << "i: the round errs by " << std::sqrt(squared.Approx()) / kUnitRoundoff << " u";
  }
  RecordProperty("worst_error_in_u", (::testing::Message() << worst).GetString());
}

// The least long double whose square is at least `x`.
Dyadic UpperSqrt(const Dyadic& x) {
  long double s = std::sqrt(x.Approx());
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  while (Dyadic(s) * Dyadic(s) < x) s = std::nextafter(s, kInf);
  while (s > 0) {
    const long double below = std::nextafter(s, 0.0L);
    if (Dyadic(below) * Dyadic(below) < x) break;
    s = below;
  }
  return Dyadic(s);
}

// |re| + |im| of a^2 + c - b, exactly: at least |a^2 + c - b|.
Dyadic Residual(const CertifiedDisc& a, long double cr, long double ci, const CertifiedDisc& b) {
  const Dyadic ar(a.CentreR), ai(a.CentreI);
  return Abs(ar * ar - ai * ai + Dyadic(cr) - Dyadic(b.CentreR)) +
         Abs(Dyadic(2.0L) * ar * ai + Dyadic(ci) - Dyadic(b.CentreI));
}

// The proof's claims about the certificate of c, checked exactly: every point that the
// kernels take to be in a disc (a computed squared distance of at most T, so an exact one
// of at most T (1 + 5u) plus underflow) lies in a disc of radius R that the kernel's
// rounded rounds, eta apart from exact ones, map into itself: one round around the
// cardioid's fixed point, two around a point of the 2-cycle, with every point below
// 1.99 in magnitude. The underflow terms of the proof, below 2^-16000 in all, are covered
// by an extra 2^-1000 in every bound. Returns the number of discs checked.
int ExpectDiscsHold(long double cr, long double ci) {
  const InteriorCertificate certificate = CertifyInterior(cr, ci);
  SCOPED_TRACE(::testing::Message() << std::hexfloat << "c = " << cr << " + " << ci << "i");
  if (certificate.DiscCount == 0) return 0;
  EXPECT_LE(std::fabs(cr), 2);  // where eta holds
  EXPECT_LE(std::fabs(ci), 2);
  const Dyadic underflow = Dyadic::PowerOfTwo(-1000);
  const Dyadic two(2.0L);
  const Dyadic maxMagnitude(1.99L);
  int checked = 0;
  for (std::uint32_t k = 0; k < certificate.DiscCount; ++k) {
    const CertifiedDisc& disc = certificate.Discs[k];
    if (disc.MaxSquaredDistance < 0) continue;
    const Dyadic accepted = Dyadic(static_cast<long double>(disc.MaxSquaredDistance)) *
                                (Dyadic(1.0L) + Dyadic(5 * kUnitRoundoff)) + underflow;
    const Dyadic r = UpperSqrt(accepted);
    const Dyadic ar(disc.CentreR), ai(disc.CentreI);
    const Dyadic absA = UpperSqrt(ar * ar + ai * ai);
    SCOPED_TRACE(::testing::Message() << "disc " << k << " of " << certificate.DiscCount
                                      << ", radius " << r.Approx());
    if (certificate.DiscCount == 1) {
      const Dyadic h = r * r + two * absA * r + Residual(disc, cr, ci, disc) + kEta + underflow;
      EXPECT_TRUE(h <= r) << "one round leaves the disc: " << h.Approx();
    } else {
      const CertifiedDisc& other = certificate.Discs[1 - k];
      const Dyadic bo(other.CentreR), bi(other.CentreI);
      const Dyadic absB = UpperSqrt(bo * bo + bi * bi);
      const Dyadic towardOther =
          r * r + two * absA * r + Residual(disc, cr, ci, other) + kEta + underflow;
      const Dyadic h = towardOther * towardOther + two * absB * towardOther +
                       Residual(other, cr, ci, disc) + kEta + underflow;
      EXPECT_TRUE(h <= r) << "two rounds leave the disc: " << h.Approx();
      EXPECT_TRUE(absA + r <= maxMagnitude);
      EXPECT_TRUE(absB + towardOther <= maxMagnitude);
    }
    ++checked;
  }
  return checked;
}

// c of the main cardioid's multiplier lambda, and of the period-2 bulb's mu.
Cplx CardioidPoint(Cplx lambda) { return lambda / 2.0L - lambda * lambda / 4.0L; }
Cplx BulbPoint(Cplx mu) { return -1.0L + mu / 4.0L; }

// The angles at which the tables approach the edges: the cardioid's cusp (0) and its
// contact with the bulb (pi), the bulb's contact (0) and its tip at -5/4 (pi), and
// between.
constexpr long double kCardioidAngles[] = {0, 0.3L, kPi / 2, 2 * kPi / 3, 2.6L, kPi};
constexpr long double kBulbAngles[] = {0, kPi / 3, kPi / 2, 2.2L, kPi};

// The worst cases are the certified points closest to the edges, where the margin of the
// inequalities is least: found by bisection on the magnitude of the multiplier, at each
// angle, down to where certificates stop.
TEST(InteriorCertificate, HoldsExactlyAtItsWorstCases) {
  struct Edge { bool cardioid; long double angle; };
  std::vector<Edge> edges;
  for (const long double angle : kCardioidAngles) edges.push_back({true, angle});
  for (const long double angle : kBulbAngles) edges.push_back({false, angle});
  int discs = 0;
  for (const Edge& edge : edges) {
    const auto point = [&](long double magnitude) {
      const Cplx m = std::polar(magnitude, edge.angle);
      return edge.cardioid ? CardioidPoint(m) : BulbPoint(m);
    };
    const auto certified = [&](long double magnitude) {
      const Cplx c = point(magnitude);
      return CertifyInterior(c.real(), c.imag()).DiscCount != 0;
    };
    long double in = 0.5L;
    long double out = 1;
    ASSERT_TRUE(certified(in)) << "angle " << edge.angle;
    for (int i = 0; i < 64; ++i) {
      const long double mid = (in + out) / 2;
      (certified(mid) ? in : out) = mid;
    }
    // The last certified point, and its neighbours on either side.
    for (int step = -2; step <= 2; ++step) {
      const Cplx c = point(in + step * (out - in));
      discs += ExpectDiscsHold(c.real(), c.imag());
    }
    RecordProperty((::testing::Message() << (edge.cardioid ? "cardioid" : "bulb") << "_angle_"
                                         << edge.angle).GetString(),
                   (::testing::Message() << "certified down to 1 - |multiplier| = " << 1 - in)
                       .GetString());
  }
  // Special points: the centres, zeros, subnormal and tiny parts, the contact point's
  // neighbourhood, the cusp, and seeded points over both shapes.
  struct Point { long double cr, ci; };
  std::vector<Point> points = {
      {0, 0}, {-0.0L, -0.0L}, {-1, 0}, {-1, -0.0L},
      {LDBL_TRUE_MIN, 0}, {-LDBL_TRUE_MIN, LDBL_TRUE_MIN},
      {0x1p-16400L, -0x1p-16440L}, {-1, 0x1p-16440L}, {-1 + 0x1p-64L, -LDBL_TRUE_MIN},
      {-0.75L + 1e-6L, 0}, {-0.75L - 1e-6L, 0}, {0.25L - 1e-6L, 0}, {0.25L - 1e-12L, 1e-12L},
      {-1.25L + 1e-6L, 0}, {0.375L, 0.2165L}, {-0.1L, 0.65L},
  };
  std::mt19937_64 random(20250613);
  const auto unit = [&] { return static_cast<long double>(random()) * 0x1p-64L; };
  for (int i = 0; i < 300; ++i) {
    const Cplx m = std::polar(unit(), 2 * kPi * unit());
    const Cplx c = i % 2 == 0 ? CardioidPoint(m) : BulbPoint(m);
    points.push_back({c.real(), c.imag()});
  }
  for (const Point& p : points) discs += ExpectDiscsHold(p.cr, p.ci);
  EXPECT_GT(discs, 300);  // the checks above ran on certificates, not on nothing
}

// Points that the proof must turn away: outside both shapes, on their edges, and no
// finite number at all. None may get a disc (nor throw, nor fault).
TEST(InteriorCertificate, NoneOutsideOrForNonNumbers) {
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
  struct Point { long double cr, ci; };
  constexpr Point kPoints[] = {
      {0.25L, 0}, {0.25L + 1e-12L, 0}, {-0.75L, 0}, {-0.75L, 1e-9L}, {-1.25L, 0},
      {-2, 0}, {0.5L, 0}, {0, 1}, {-1, 0.25L}, {1e4000L, 0}, {-LDBL_MAX, LDBL_MAX},
      {kInf, 0}, {0, -kInf}, {kNaN, 0}, {-0.5L, kNaN}, {kNaN, kNaN},
  };
  for (const Point& p : kPoints) {
    EXPECT_EQ(CertifyInterior(p.cr, p.ci).DiscCount, 0u) << p.cr << " + " << p.ci << "i";
  }
}

// A row's certificates are each point's own: the row writes only the count of a point
// that the cheap test turns away, and must not lose any certificate that way (it would
// not change a count, only the time). Rows through the cusp, the contact point, the
// bulb's top, the cardioid's top and past it, with points packed at the edges.
TEST(InteriorCertificate, RowsCertifyEachPointAsAlone) {
  constexpr long double kRows[] = {0,     -0.0L,   0x1p-16440L, 1e-9L,   -0.05L,
                                   0.1318259042053988L,   0.2499L,     0.25L,   0.4L,
                                   0.6494L, -0.6495L, 0.6496L,     0.7L};
  // A short row of points packed at the edges (rows of up to 64 points are tested point
  // by point), and a long one that adds closer points and a sweep over both shapes.
  std::vector<long double> shortRow, longRow;
  for (const long double edge : {0.25L, -0.75L, -1.25L}) {
    for (int e = 1; e <= 18; ++e) {
      for (const long double d : {-std::pow(10.0L, -e), std::pow(10.0L, -e)}) {
        (e <= 10 ? shortRow : longRow).push_back(edge + d);
      }
    }
  }
  ASSERT_LE(shortRow.size(), 64u);
  longRow.insert(longRow.end(), shortRow.begin(), shortRow.end());
  for (int k = 0; k <= 3000; ++k) longRow.push_back(-1.3L + 1.7L * k / 3000);
  std::vector<InteriorCertificate> row;
  int certified = 0;
  for (const std::vector<long double>* cr : {&shortRow, &longRow}) {
    for (const long double ci : kRows) {
      const InteriorCertificate* const got = CertifyRow(*cr, ci, row);
      for (std::size_t k = 0; k < cr->size(); ++k) {
        const InteriorCertificate want = CertifyInterior((*cr)[k], ci);
        const std::uint32_t count = got != nullptr ? got[k].DiscCount : 0;
        ASSERT_EQ(count, want.DiscCount) << (*cr)[k] << " + " << ci << "i, of "
                                         << cr->size();
        for (std::uint32_t d = 0; d < count; ++d) {
          EXPECT_EQ(got[k].Discs[d].CentreR, want.Discs[d].CentreR);
          EXPECT_EQ(got[k].Discs[d].CentreI, want.Discs[d].CentreI);
          EXPECT_EQ(got[k].Discs[d].MaxSquaredDistance, want.Discs[d].MaxSquaredDistance);
        }
        certified += count != 0;
      }
    }
  }
  EXPECT_GT(certified, 5000);
}

// Points on both sides of the edges. Their distance is that of the multiplier from the
// unit circle, | |lambda| - 1 | or | |mu| - 1 |, whichever is less, from 1e-1 to 1e-8
// (closer, points outside do not escape within 65535 rounds, so they could not show a
// wrong certificate). A point counts as outside by the principal lambda =
// 1 - sqrt(1 - 4c) with |lambda| > 1 and |c + 1| > 1/4: c(lambda) = c(2 - lambda), so a
// nudged lambda can land inside.
struct EdgePoint {
  long double cr, ci;
  long double distance;
  bool outside;
};

std::vector<EdgePoint> EdgePoints() {
  std::vector<EdgePoint> points;
  const auto add = [&](Cplx c) {
    const long double lambda = std::abs(1.0L - std::sqrt(1.0L - 4.0L * c));
    const long double mu = 4 * std::abs(c + 1.0L);
    const bool outside = lambda > 1 && mu > 1;
    points.push_back({c.real(), c.imag(), std::min(std::fabs(lambda - 1), std::fabs(mu - 1)),
                      outside});
  };
  for (int e = 1; e <= 8; ++e) {
    const long double d = std::pow(10.0L, -e);
    // Radially in and out. Outside, these mostly lie in the bulbs that sit on the edge.
    for (const long double sign : {-1.0L, 1.0L}) {
      for (const long double angle : kCardioidAngles) {
        add(CardioidPoint(std::polar(1 + sign * d, angle)));
      }
      for (const long double angle : kBulbAngles) add(BulbPoint(std::polar(1 + sign * d, angle)));
    }
    // Past the cusp, on the axis and just off it.
    add({0.25L + d, 0});
    add(0.25L + std::polar(d, std::sqrt(d)));
  }
  // Along the tangent at the roots of the bulbs of periods 3, 4, 5 and 2 on the cardioid
  // (the last is the neck at -3/4) and of periods 6, 8 and 4 on the period-2 bulb: outside
  // both shapes, in the gaps between them, where orbits escape, at multiplier distances
  // of about epsilon^2.
  struct Root { bool cardioid; int p, q; };
  constexpr Root kRoots[] = {{true, 1, 3}, {true, 1, 4}, {true, 2, 5}, {true, 1, 2},
                             {false, 1, 3}, {false, 1, 4}, {false, 1, 2}};
  for (const Root& root : kRoots) {
    const Cplx m = std::polar(1.0L, 2 * kPi * root.p / root.q);
    const Cplx c0 = root.cardioid ? CardioidPoint(m) : BulbPoint(m);
    // d c / d angle, along the edge.
    const Cplx tangent = root.cardioid ? Cplx(0, 1) * m * (1.0L - m) : Cplx(0, 1) * m;
    for (int e = 1; e <= 4; ++e) {
      for (const long double sign : {-1.0L, 1.0L}) {
        add(c0 + sign * std::pow(10.0L, -e) * tangent / std::abs(tangent));
      }
    }
  }
  return points;
}

TEST(InteriorCertificate, KernelsCountAsThePlainLoopOnBothSidesOfTheEdges) {
  const std::vector<EdgePoint> points = EdgePoints();
  int escaping = 0;
  int closeEscaping = 0;
  int certified = 0;
  for (const EdgePoint& p : points) {
    SCOPED_TRACE(::testing::Message() << std::hexfloat << p.cr << " + " << p.ci << "i"
                                      << std::defaultfloat << ", distance " << p.distance
                                      << (p.outside ? ", outside" : ", inside"));
    const bool hasCertificate = CertifyInterior(p.cr, p.ci).DiscCount != 0;
    EXPECT_FALSE(p.outside && hasCertificate);
    certified += hasCertificate;
    for (const std::uint16_t depth : {1, 2, 16, 65535}) {
      const std::uint16_t want = EscapeCountReference(p.cr, p.ci, depth);
      EXPECT_EQ(EscapeCount(p.cr, p.ci, depth), want) << "depth " << depth;
      // The point in both slots of the row kernel and in the orbit it hands on.
      const std::vector<long double> row = {p.cr, std::nextafter(p.cr, 1.0L), p.cr};
      std::vector<std::uint16_t> counts(row.size());
      EscapeCountRow(row, p.ci, depth, counts);
      EXPECT_EQ(counts[0], want) << "row, depth " << depth;
      EXPECT_EQ(counts[2], want) << "row, depth " << depth;
      EXPECT_EQ(counts[1], EscapeCountReference(row[1], p.ci, depth)) << "row, depth " << depth;
      // Only an outside point that escapes can show a wrong certificate (others may lie
      // in a bulb beyond the edge, or escape later than 65535 rounds near the neck).
      if (depth == 65535 && p.outside && want < depth) {
        ++escaping;
        closeEscaping += p.distance < 1e-7L;
      }
    }
  }
  // Both sides are really there: outside points that escape, some closer than 1e-7, and
  // points inside that are stopped by their certificate, all of them up to 1e-5 from the
  // edge.
  EXPECT_GT(escaping, 40);
  EXPECT_GE(closeEscaping, 3);
  EXPECT_GT(certified, 60);
  for (const EdgePoint& p : points) {
    if (!p.outside && p.distance >= 1e-5L) {
      EXPECT_NE(CertifyInterior(p.cr, p.ci).DiscCount, 0u) << p.cr << " + " << p.ci << "i";
    }
  }
}

TEST(InteriorCertificate, KernelsCountAsThePlainLoopForSubnormalAndHugeC) {
  struct Point { long double cr, ci; };
  constexpr Point kPoints[] = {
      {LDBL_TRUE_MIN, 0}, {-LDBL_TRUE_MIN, LDBL_TRUE_MIN}, {0x1p-16400L, -0x1p-16440L},
      {-1, 0x1p-16440L}, {-0.75L, LDBL_TRUE_MIN}, {0.25L, -LDBL_TRUE_MIN},
      {1e4000L, 0}, {-1e4000L, 1e4000L}, {0, LDBL_MAX}, {-LDBL_MAX, -LDBL_MAX}, {-1, 1e300L},
  };
  for (const Point& p : kPoints) {
    for (const std::uint16_t depth : {1, 2, 16, 65535}) {
      const std::uint16_t want = EscapeCountReference(p.cr, p.ci, depth);
      EXPECT_EQ(EscapeCount(p.cr, p.ci, depth), want) << p.cr << " + " << p.ci << "i";
      const std::vector<long double> row = {p.cr, p.cr, p.cr};
      std::vector<std::uint16_t> counts(row.size());
      EscapeCountRow(row, p.ci, depth, counts);
      EXPECT_EQ(counts, std::vector<std::uint16_t>(3, want)) << p.cr << " + " << p.ci << "i";
    }
  }
}

// The kernels consult the certificates they are given, at the end of the first window
// already (round 1), in either disc, and only as many discs as DiscCount says: a false
// disc that takes in the whole plane stops an escaping orbit with the depth as its count.
TEST(InteriorCertificate, KernelsStopAnOrbitInAGivenDisc) {
  const CertifiedDisc everything{0, 0, 1e300};
  const CertifiedDisc nothing{0, 0, -1};
  struct Case {
    const char* what;
    CertifiedDisc first, second;
    std::uint32_t count;
    bool stops;
  };
  const Case kCases[] = {
      {"none", everything, everything, 0, false},
      {"first disc", everything, nothing, 1, true},
      {"second disc", nothing, everything, 2, true},
      {"second disc not counted", nothing, everything, 1, false},
      {"neither disc", nothing, nothing, 2, false},
      // A squared distance of 0 at the centre: the orbit 0.5, 0.75, ... never hits it.
      {"a point disc", CertifiedDisc{0.75, 0, 0}, nothing, 2, true},
      {"a point disc missed", CertifiedDisc{0.75, 0x1p-60, 0}, nothing, 2, false},
  };
  constexpr std::uint16_t kDepth = 1024;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    InteriorCertificate certificate;
    certificate.Discs[0] = c.first;
    certificate.Discs[1] = c.second;
    certificate.DiscCount = c.count;
    const std::uint16_t want = c.stops ? kDepth : 5;  // 0.5 escapes at its fifth point
    EXPECT_EQ(FinishOrbit(0.5L, 0, OrbitState{}, kDepth, certificate), want);
    // In the row kernel: in both slots, with pixels left and none, and in the orbit that
    // is handed on when the row runs dry (the second pixel of {3, 0.5}).
    const std::vector<long double> row = {0.5L, 3, 0.5L, 0.5L, 0.5L, 3, 0.5L, 3, 0.5L};
    std::vector<InteriorCertificate> certificates(row.size());
    for (std::size_t k = 0; k < row.size(); k += 2) certificates[k] = certificate;
    std::vector<std::uint16_t> counts(row.size());
    EscapeCountRowCertified(row, 0, kDepth, counts, certificates.data());
    for (std::size_t k = 0; k < row.size(); ++k) {
      EXPECT_EQ(counts[k], k % 2 == 0 ? want : EscapeCountReference(row[k], 0, kDepth))
          << "pixel " << k;
    }
    const std::vector<long double> handedOn = {3, 0.5L};
    const InteriorCertificate pair[] = {InteriorCertificate{}, certificate};
    EscapeCountRowCertified(handedOn, 0, kDepth, counts, pair);
    EXPECT_EQ(counts[1], want) << "handed on";
  }
}

// Every way out through a certificate (either disc, either slot, the orbit handed on)
// leaves the x87 stack as it found it.
TEST(InteriorCertificate, KernelsLeaveTheX87StackAsTheyFoundIt) {
  InteriorCertificate secondDisc;
  secondDisc.Discs[1] = CertifiedDisc{0, 0, 1e300};
  secondDisc.DiscCount = 2;
  const std::uint16_t status = X87StatusAfter([&] {
    for (const std::uint16_t depth : {2, 18, 1024}) {
      EXPECT_EQ(EscapeCount(-0.1L, 0.1L, depth), depth);
      EXPECT_EQ(EscapeCount(-1.1L, 0.1L, depth), depth);
      EXPECT_EQ(FinishOrbit(0.5L, 0, OrbitState{}, depth, secondDisc), depth);
      const std::vector<long double> row = {-0.1L, 0.5L, -1.1L, 3, -0.2L, -1.05L};
      std::vector<std::uint16_t> counts(row.size());
      EscapeCountRow(row, 0.1L, depth, counts);
      std::vector<InteriorCertificate> certificates(row.size(), secondDisc);
      EscapeCountRowCertified(row, 0.1L, depth, counts, certificates.data());
    }
  });
  EXPECT_EQ(status & kX87StackFault, 0) << std::hex << "x87 status word " << status;
}

}  // namespace
}  // namespace mandel
