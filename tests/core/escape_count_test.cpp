#include <gtest/gtest.h>

#include "fractal.h"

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
  }
}

}  // namespace
}  // namespace mandel
