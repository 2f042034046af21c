// SPDX-License-Identifier: GPL-3.0-or-later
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

// The expected values are worked out apart from the code, with exact rationals (Python's
// fractions): each step of the mode done on the exact value of the step before it, to
// nearest with ties to even on 24, 53 or 64 significant bits, and the six-byte real's
// rounding by its own rule (the upper 40 of the 64 bits, plus one unit when the 41st is
// set). The comments give the steps; "without X" is what the mode gives when step X is
// left out, so each row shows which rounding it pins. Every row but three has a pixel
// distance that is not 0; the three whose distance is 0 (below the smallest normal number)
// pin the rounding of the centre alone, which adding 0 leaves as it is.
TEST(SampleCoord, RoundsInTheModesFormat) {
  const double kTiny = std::ldexp(1.0, -53) + std::ldexp(1.0, -105);
  struct Case { double center; long double pixels; double pixelSize; PrecisionMode mode; long double want; };
  const Case kCases[] = {
      // t = -305.5 * 1e-9 = -0x1.48073358a5912cf8p-22, exact (a count of half pixels below
      // 2^11 times a double needs at most 64 bits); a = 0x1.333334p-2 (0.3 in single),
      // b = -0x1.480734p-22, a + b = 0x1.33331f7f8ccp-2, in single 0x1.33332p-2. Without the
      // centre's rounding 0x1.33331ep-2; without the sum's 0x1.33331f7f8ccp-2.
      {0.3, -305.5, 1e-9, Single, 0x1.33332p-2L},
      // t = 42.5 * 5/611 = 0x1.642331dbf79ed3p-2, b = 0x1.642332p-2; a + b = 0x1.4bab33p-1,
      // in single 0x1.4bab34p-1 (a tie, to even). Without the rounding of the centre or of
      // the distance 0x1.4bab32p-1; without the sum's 0x1.4bab33p-1.
      {0.3, 42.5, 5.0 / 611, Single, 0x1.4bab34p-1L},
      // 1 + 2^-40 is below half a unit of single at 1.
      {1.0, 1, 0x1p-40, Single, 1.0L},
      {-2.0, 2.5, 0.5, Single, -0.75L},  // exact in every step
      // t = -304.5 * 5/611 = -0x1.3ef3d9740f1564ep+1; a = 0x1.999999999ap-4 (0.1 in six
      // bytes: the 41st bit set, so up), b = -0x1.3ef3d9741p+1; a + b = -0x1.32270ca7433p+1,
      // in six bytes -0x1.32270ca744p+1 (41st bit set). Without the distance's rounding
      // -0x1.32270ca742p+1; without the sum's -0x1.32270ca7433p+1.
      {0.1, -304.5, 5.0 / 611, Real48, -0x1.32270ca744p+1L},
      // t = 123 * 5/611 = 0x1.01ad0a7981776e8p+0; a = 0x1.3333333334p-2 (0.3),
      // b = 0x1.01ad0a7982p+0; a + b = 0x1.4e79d7464fp+0, in six bytes 0x1.4e79d7465p+0 (the
      // 41st bit decides alone, away from zero). Without the rounding of the centre or of
      // the distance 0x1.4e79d7464ep+0; without the sum's 0x1.4e79d7464fp+0.
      {0.3, 123, 5.0 / 611, Real48, 0x1.4e79d7465p+0L},
      // 1 + 2^-40 is half a unit: away from zero. Below 1 the unit is halved.
      {1.0, 1, 0x1p-40, Real48, 1.0L + 0x1p-39L},
      {1.0, -1, 0x1p-40, Real48, 1.0L - 0x1p-40L},
      // t = -305.5 * 5/611 = -0x1.40000000000006ap+1, b = -0x1.4p+1 (2.5); a + b =
      // -0x1.33333333333333p+1, in double -0x1.3333333333333p+1 (a tie, to even). Without
      // the distance's rounding -0x1.3333333333334p+1; without the sum's
      // -0x1.33333333333333p+1.
      {0.1, -305.5, 5.0 / 611, Double, -0x1.3333333333333p+1L},
      // t = -55.5 * 1e-6 = -0x1.d19157abb88008cp-15, b = -0x1.d19157abb8801p-15; a + b =
      // 0x1.0ddda44524a2d7ffp-3 needs 65 bits: extended rounds it (a tie, to even) to
      // 0x1.0ddda44524a2d8p-3, a tie for double, to even: 0x1.0ddda44524a2ep-3. A plain
      // double addition rounds a + b once, down: 0x1.0ddda44524a2dp-3. Without the sum's
      // rounding 0x1.0ddda44524a2d8p-3.
      {0.1318259042053988, -55.5, 1e-6, Double, 0x1.0ddda44524a2ep-3L},
      // The same two roundings on 1 + 2^-53 + 2^-105: extended gives 1 + 2^-53, then to even
      // 1; a plain double addition gives 1 + 2^-52.
      {1.0, 1, kTiny, Double, 1.0L},
      {1.0, 1, 0x1p-40, Double, 1.0L + 0x1p-40L},
      // 0.01 = 0x1.47ae147ae147bp-7; t = 305.5 * 0.01 = 0x1.870a3d70a3d70c88p+1, in double
      // 0x1.870a3d70a3d71p+1, and adding 0 changes nothing.
      {0.0, 305.5, 0.01, Double, 0x1.870a3d70a3d71p+1L},
      // t = -0x1.40000000000006ap+1 as above; 0.3 + t = -0x1.199999999999a0ap+1, exact in
      // extended. A distance formed in double would give -0x1.1999999999999ap+1.
      {0.3, -305.5, 5.0 / 611, Extended, -0x1.199999999999a0ap+1L},
      {0.0, -305.5, 0.01, Extended, -0x1.870a3d70a3d70c88p+1L},
      {1.0, 1, 0x1p-40, Extended, 1.0L + 0x1p-40L},
      {1.0, 1, kTiny, Extended, 1.0L + 0x1p-53L},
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
