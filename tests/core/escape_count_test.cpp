// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <initializer_list>
#include <random>

#include <gtest/gtest.h>

#include "fractal.h"
#include "x87_status.h"

namespace mandel {
namespace {

TEST(EscapeCount, CountsTheOrbitPointsUpToTheDepth) {
  struct Case { long double cr, ci; std::uint16_t depth, want; };
  constexpr Case kCases[] = {
      // depth 0 acts as 1
      {0.0L, 0.0L, 0, 1}, {0.5L, 0.0L, 0, 1}, {3.0L, 0.0L, 0, 1},
      {0.0L, 0.0L, 1, 1}, {0.5L, 0.0L, 1, 1},
      // depth 2: 1 for |c|^2 >= 4, else 2 whether or not z1 escapes
      {0.0L, 0.0L, 2, 2}, {1.9L, 0.0L, 2, 2}, {1.0L, 0.0L, 2, 2}, {2.0L, 0.0L, 2, 1},
      // |z|^2 = 4 counts as escaped, even for -2 which lies in the set
      {2.0L, 0.0L, 1024, 1}, {-2.0L, 0.0L, 1024, 1}, {0.0L, 2.0L, 65535, 1},
      {1.0L, 0.0L, 1024, 2},
      // 0.5, 0.75, 1.0625, 1.62890625, 3.15...: the fifth point escapes
      {0.5L, 0.0L, 4, 4}, {0.5L, 0.0L, 5, 5}, {0.5L, 0.0L, 6, 5}, {0.5L, 0.0L, 1024, 5},
      // never escape
      {0.0L, 0.0L, 1024, 1024}, {-1.0L, 0.0L, 1024, 1024}, {0.0L, 1.0L, 1024, 1024},
      {0.25L, 0.0L, 1024, 1024}, {0.0L, 0.0L, 65535, 65535}, {-1.0L, 0.0L, 65535, 65535},
      {-0.75L, 0.1L, 1024, 33},
      // huge arguments return at the first test, even where the squares are infinite
      {1e300L, -1e300L, 1024, 1}, {-1e4000L, 0.0L, 1024, 1},
      // A point near the boundary whose count depends on every rounding: a double-precision
      // kernel gives 2220, and (zr2 + cr) - zi2 in place of (zr2 - zi2) + cr gives 3978.
      {-0x1.7d8adab9f559bp-1L, 0x1.9db22d0e56042p-4L, 65535, 2281},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(EscapeCount(c.cr, c.ci, c.depth), c.want)
        << static_cast<double>(c.cr) << " + " << static_cast<double>(c.ci) << "i, depth "
        << c.depth;
    EXPECT_EQ(EscapeCountReference(c.cr, c.ci, c.depth), c.want)
        << "reference: " << static_cast<double>(c.cr) << " + " << static_cast<double>(c.ci)
        << "i, depth " << c.depth;
  }
}

// The cycle test may only stop an orbit early, never change its count: the two kernels
// must agree everywhere, above all where orbits settle slowly or never.
class KernelsAgree : public ::testing::Test {
 protected:
  void Expect(long double cr, long double ci, std::initializer_list<std::uint16_t> depths) {
    for (const std::uint16_t depth : depths) {
      ASSERT_EQ(EscapeCount(cr, ci, depth), EscapeCountReference(cr, ci, depth))
          << std::hexfloat << cr << " + " << ci << "i, depth " << std::dec << depth;
    }
  }
  // A value with all 64 significand bits in play, not only a double's 53.
  long double Uniform(long double low, long double high) {
    const long double unit = static_cast<long double>(random_()) * 0x1p-64L;
    return low + (high - low) * unit;
  }
  std::mt19937_64 random_{20240611};
};

TEST_F(KernelsAgree, OnRandomPointsOverAndAroundTheSet) {
  for (int i = 0; i < 4000; ++i) {
    Expect(Uniform(-2.6L, 1.1L), Uniform(-1.3L, 1.3L), {0, 1, 2, 3, 64, 1024});
  }
  for (int i = 0; i < 300; ++i) Expect(Uniform(-2.1L, 0.6L), Uniform(-1.2L, 1.2L), {65535});
}

TEST_F(KernelsAgree, NearTheBoundaryOfTheMainCardioidAndTheDisc) {
  // c = w/2 - w^2/4 with |w| = 1 is the cardioid's edge, c = -1 + w/4 the disc's; scaled
  // slightly in and out, orbits settle slowly inside and escape late outside.
  constexpr long double kScales[] = {1 - 0x1p-7L, 1 - 0x1p-20L, 1, 1 + 0x1p-20L, 1 + 0x1p-7L};
  for (int i = 0; i < 48; ++i) {
    const long double angle = Uniform(0, 6.283185307179586476925L);
    const long double wr = std::cos(angle);
    const long double wi = std::sin(angle);
    for (const long double k : kScales) {
      Expect(k * (wr / 2 - (wr * wr - wi * wi) / 4), k * (wi / 2 - wr * wi / 2), {1024, 65535});
      Expect(-1 + k * wr / 4, k * wi / 4, {1024, 65535});
    }
  }
  // The cusp, where orbits inside creep toward 1/2 with no geometric speed.
  for (const long double cr : {0.25L, 0.25L - 0x1p-30L, 0.25L + 0x1p-30L, 0.2499L, 0.2501L}) {
    Expect(cr, 0, {1024, 65535});
  }
}

TEST_F(KernelsAgree, AtPeriodicCentresAndSignedZeros) {
  struct Point { long double cr, ci; };
  constexpr Point kPoints[] = {
      {0, 0}, {-1, 0}, {-1.7548776662466927600L, 0},                 // periods 1, 2, 3
      {-0.12256116687665361L, 0.74486176661974423L},                  // period 3
      {-0.15652016683375508L, 1.0322471089228318L},                   // period 4
      {-1.3107026413368328L, 0}, {-1.9407998065294848L, 0},           // periods 4 and 5
      {0.37951590697769L, 0.33423985006528L},                         // period 5
      {-0.0L, 0.0L}, {0.0L, -0.0L}, {-0.0L, -0.0L}, {-1.0L, -0.0L},   // zeros of either sign
      {-2.0L, -0.0L}, {-0.75L, -0.0L}, {-0.75L, 0.0L},
  };
  for (const Point& p : kPoints) Expect(p.cr, p.ci, {0, 1, 2, 3, 17, 1024, 65535});
}

// The kernel runs on the x87 register stack by hand: every way out of its loop (escape,
// depth, cycle, interior certificate, after a save) must leave the stack as it found it. A
// pop too many or a push too few raises the x87 stack-fault flag, which nothing else here
// would notice.
TEST(EscapeCount, LeavesTheX87StackAsItFoundIt) {
  struct Case { long double cr, ci; std::uint16_t depth; };
  constexpr Case kCases[] = {
      {3, 0, 9}, {0, 0, 1}, {0.5L, 0, 1024}, {-0.75L, 0.001L, 65535},  // escapes, depth 1
      {-1.7548776662466927600L, 0, 1024},                               // cycles
      {-0.12256116687665361L, 0.74486176661974423L, 65535},
      {-0.1L, 0.1L, 1024}, {-1, 0, 65535}, {-1.1L, 0.1L, 65535},        // certified
      {0.25L, 0, 300}, {-0.1L, 0.1L, 2}, {-0.1L, 0.1L, 18},              // depth reached
  };
  const std::uint16_t status = X87StatusAfter([&] {
    for (const Case& c : kCases) {
      EXPECT_EQ(EscapeCount(c.cr, c.ci, c.depth), EscapeCountReference(c.cr, c.ci, c.depth));
    }
  });
  EXPECT_EQ(status & kX87StackFault, 0) << std::hex << "x87 status word " << status;
}

}  // namespace
}  // namespace mandel
