#include <cfloat>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "fault.h"
#include "fractal.h"

namespace mandel {
namespace {

using enum PrecisionMode;

const char* Name(PrecisionMode mode) {
  switch (mode) {
    case Single: return "Single";
    case Real48: return "Real48";
    case Double: return "Double";
    case Extended: return "Extended";
  }
  return "?";
}

TEST(SampleCoord, RoundsInTheModesFormat) {
  const double kTiny = std::ldexp(1.0, -53) + std::ldexp(1.0, -105);
  struct Case { double center; long double pixels; double pixelSize; PrecisionMode mode; long double want; };
  const Case kCases[] = {
      // a distance below each format's half unit at 1
      {1.0, 1, 0x1p-40, Single, 1.0L},
      {1.0, 1, 0x1p-40, Real48, 1.0L + 0x1p-39L},  // half a unit: away from zero
      {1.0, 1, 0x1p-40, Double, 1.0L + 0x1p-40L},
      {1.0, 1, 0x1p-40, Extended, 1.0L + 0x1p-40L},
      {1.0, -1, 0x1p-40, Real48, 1.0L - 0x1p-40L},  // below 1 the unit is halved
      // 1 + 2^-53 + 2^-105 rounds to 1 + 2^-53 in extended, then to even: 1. A plain
      // double addition would give 1 + 2^-52.
      {1.0, 1, kTiny, Double, 1.0L},
      {1.0, 1, kTiny, Extended, 1.0L + 0x1p-53L},
      // the centre itself is rounded to the format
      {0.1, 0, 0.5, Single, static_cast<long double>(0.1f)},
      {0.1, 0, 0.5, Double, static_cast<long double>(0.1)},
      {0.1, 0, 0.5, Real48, FromSixByte(ToSixByte(0.1L))},
      // t = pixels * pixelSize is one extended product; the half pixels are exact
      {0.0, -305.5, 0.01, Extended, -305.5L * static_cast<long double>(0.01)},
      {-2.0, 2.5, 0.5, Single, -0.75L},
      {0.0, 305.5, 0.01, Double, static_cast<double>(305.5L * static_cast<long double>(0.01))},
      // below the smallest normal number: subnormal or zero, no fault
      {1e-40, 0, 1.0, Single, static_cast<long double>(1e-40f)},
      {1e-50, 0, 1.0, Single, 0.0L},
      {1e-39, 0, 1.0, Real48, 0.0L},
      {0.0, 1, 1e-320, Double, static_cast<long double>(1e-320)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SampleCoord(c.center, c.pixels, c.pixelSize, c.mode), c.want)
        << Name(c.mode) << ": " << c.center << " + " << static_cast<double>(c.pixels) << " * "
        << c.pixelSize;
  }
  // The Double-mode case above differs from what a plain double sum gives.
  volatile double one = 1.0;
  EXPECT_NE(one + kTiny, 1.0);
}

TEST(SampleCoord, OverflowsWhereTheFormatEnds) {
  struct Case { double center; long double pixels; double pixelSize; PrecisionMode mode; };
  const Case kCases[] = {
      {1e39, 0, 1.0, Single},           // the centre
      {0.0, 2, 1e39, Single},           // the distance
      {FLT_MAX, 1, 0x1p104, Single},    // the sum: FLT_MAX plus one unit
      {1e39, 0, 1.0, Real48},
      {2e38, 0, 1.0, Real48},           // fits single, not the six-byte real
      {1e38, 1, 1e38, Real48},          // the sum
      {0.0, 4, DBL_MAX, Double},        // the distance
      {DBL_MAX, 1, DBL_MAX, Double},    // the sum
  };
  for (const auto& c : kCases) {
    try {
      SampleCoord(c.center, c.pixels, c.pixelSize, c.mode);
      ADD_FAILURE() << Name(c.mode) << " " << c.center << ": no fault";
    } catch (const ArithmeticFault& e) {
      EXPECT_EQ(e.kind(), FaultKind::Overflow) << Name(c.mode) << " " << c.center;
    }
  }
  // The same values fit a wider format.
  EXPECT_EQ(SampleCoord(2e38, 0, 1.0, Single), static_cast<long double>(2e38f));
  EXPECT_EQ(SampleCoord(DBL_MAX, 1, DBL_MAX, Extended),
            static_cast<long double>(DBL_MAX) + static_cast<long double>(DBL_MAX));
  EXPECT_EQ(SampleCoord(1e39, 305, 0.01, Double), static_cast<long double>(1e39));
}

// At pixel size 1e-9 around 0.5 a single-precision unit (2^-24) spans about 60 columns:
// neighbouring columns share one coordinate in runs. The wider modes tell them apart.
TEST(SampleCoord, SinglePrecisionRunsOfEqualCoordinates) {
  constexpr int kWidth = 610;
  for (const PrecisionMode mode : {Single, Real48, Double, Extended}) {
    std::set<long double> distinct;
    long double previous = -1;
    for (int c = 0; c <= kWidth; ++c) {
      const long double x = SampleCoord(0.5, c - kWidth / 2.0L, 1e-9, mode);
      EXPECT_GE(x, previous) << Name(mode) << " column " << c;
      if (mode == Single) {
        EXPECT_EQ(x, static_cast<float>(x)) << "column " << c;
      }
      distinct.insert(x);
      previous = x;
    }
    if (mode == Single) {
      // 0.5 -/+ 305e-9: 10 units of 2^-25 below 0.5, 5 units of 2^-24 above, and 0.5.
      EXPECT_EQ(distinct.size(), 16u);
    } else {
      EXPECT_EQ(distinct.size(), kWidth + 1u) << Name(mode);
    }
  }
  EXPECT_EQ(SampleCoord(0.5, 0, 1e-9, Extended), 0.5L);  // the middle column of an even width
}

}  // namespace
}  // namespace mandel
