// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimal_rounding.h"

#include <gtest/gtest.h>

namespace {

using mandel::deep::DecimalExponent;
using mandel::deep::PowerOfTen;
using mandel::deep::Rational;
using mandel::deep::Rounding;
using mandel::deep::RoundToDigits;
using mandel::deep::RoundToPlaces;

TEST(DecimalRounding, PlacesRoundToNearestAndHalvesAwayFromZero) {
  struct Case {
    Rational value;
    std::int64_t places;
    Rational want;
  };
  // -5/4 at one place is -12.5 tenths and must give -13; adding a half and taking the floor would
  // give -12. 1/8 at two places is 12.5 hundredths and gives 13, where rounding halves to even
  // would give 12.
  const Case cases[] = {
      {Rational(-5, 4), 1, Rational(-13, 10)},    // a half away from zero
      {Rational(5, 4), 1, Rational(13, 10)},
      {Rational(1, 8), 2, Rational(13, 100)},
      {Rational(1, 3), 3, Rational(333, 1000)},
      {Rational(2, 3), 3, Rational(667, 1000)},
      {Rational(-7), 0, Rational(-7)},
      {Rational(-1, 3), 0, Rational(0)},
      {Rational(1, 2), 0, Rational(1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToPlaces(c.value, c.places), c.want)
        << c.value.Fraction() << " at " << c.places << " places gave "
        << RoundToPlaces(c.value, c.places).Fraction();
  }
}

TEST(DecimalRounding, DigitsRoundUpOrToNearestAtEveryScale) {
  struct Case {
    Rational value;
    int digits;
    Rounding rounding;
    Rational want;
  };
  // The digits are significant ones, so the unit follows the value's size: 123456 to two digits is
  // 12.3456 units of 10^4, which gives 13 upwards and 12 to nearest. 999/1000 is 99.9 hundredths
  // and rounds up to 100 of them, which is 1. The values near 10^-4001 lie far below the range of
  // a double.
  const Case cases[] = {
      {Rational(123456), 2, Rounding::Up, Rational(130000)},
      {Rational(123456), 2, Rounding::Nearest, Rational(120000)},
      {Rational(125), 2, Rounding::Nearest, Rational(130)},
      {Rational(120000), 2, Rounding::Up, Rational(120000)},  // already two digits
      {Rational(1, 3), 2, Rounding::Up, Rational(34, 100)},
      {Rational(999, 1000), 2, Rounding::Up, Rational(1)},     // up into the next power
      {Rational(1, 7) * PowerOfTen(-4000), 3, Rounding::Nearest, Rational(143) * PowerOfTen(-4003)},
      {Rational(1, 7) * PowerOfTen(-4000), 3, Rounding::Up, Rational(143) * PowerOfTen(-4003)},
      {Rational(2, 7) * PowerOfTen(-4000), 3, Rounding::Up, Rational(286) * PowerOfTen(-4003)},
  };
  for (const Case& c : cases) {
    const Rational got = RoundToDigits(c.value, c.digits, c.rounding);
    EXPECT_EQ(got, c.want) << c.value.Fraction() << " gave " << got.Fraction();
    // Rounding to nearest may fall below the value, as 120000 does for 123456, so this holds for
    // Up alone.
    if (c.rounding == Rounding::Up) {
      EXPECT_FALSE(got < c.value) << c.value.Fraction();
    }
  }
}

TEST(DecimalRounding, ExponentIsExactAtThePowersOfTen) {
  struct Case {
    Rational value;
    std::int64_t want;
  };
  // The exponent e satisfies 10^e <= value < 10^(e+1): 99/1000 = 0.099 gives -2. 10^-10000 less
  // 10^-20000 differs from the power by one part in 10^10000, which an estimate through a
  // floating-point logarithm would miss.
  const Case cases[] = {
      {Rational(1), 0},
      {Rational(999, 100), 0},
      {Rational(10), 1},
      {Rational(1, 10), -1},
      {Rational(99, 1000), -2},
      {PowerOfTen(-10000), -10000},
      {PowerOfTen(-10000) - PowerOfTen(-20000), -10001},
      {PowerOfTen(300), 300},
  };
  // A failure prints the length of the fraction's text, as the text itself can run to thousands of
  // digits.
  for (const Case& c : cases) EXPECT_EQ(DecimalExponent(c.value), c.want) << c.value.Fraction().size();
}

}  // namespace
