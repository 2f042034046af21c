// SPDX-License-Identifier: GPL-3.0-or-later
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "checked_arith.h"
#include "fault.h"
#include "number_text_properties.h"
#include "numtext.h"
#include "show_extended.h"

namespace mandel {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

struct FormatCase {
  long double value;
  const char* text;
};

void ExpectTexts(const std::initializer_list<FormatCase>& cases) {
  for (const FormatCase& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << ShowExtended(c.value);
}

// The values are doubles unless they carry an L.
TEST(FormatReal, WritesTheDisplayTexts) {
  const double five_611ths = 5.0 / 611.0;
  ExpectTexts({
      {0.0, " 0,00000000000E+0000"},
      {-0.0, "-0,00000000000E+0000"},
      {0.0000001, " 1,00000000000E-0007"},
      {-0.0000001, "-1,00000000000E-0007"},
      {0.00000075, " 7,50000000000E-0007"},
      {0.000001, " 1,00000000000E-0006"},
      {0.00000099999999999999, " 1,00000000000E-0006"},
      {0.0000010000001, "0,0000010000001000"},
      {0.5, "0,5000000000000000"},
      {-2.5, "-2,5000000000000000"},
      {5.0, "5,0000000000000000"},
      {0.008183306055646, "0,0081833060556460"},
      {five_611ths, "0,0081833060556465"},
      {12.5, "12,5000000000000000"},
      {123.456, "123,4560000000000031"},
      {1234567.891, "1234567,8910000000600000"},
      {150000000000000000000.0, "150000000000000000000,0000000000000000"},
      {1.5e40, " 1,5E+0040"},
      {kInf, "+Inf"},
      {-kInf, "-Inf"},
  });

  // 611 times the double nearest 5/611: the extended product shows its last bits, the
  // product rounded to a double does not.
  const long double product = Mul(611.0L, five_611ths);
  EXPECT_EQ(FormatReal(product), "5,0000000000000004");
  EXPECT_EQ(FormatReal(ToDouble(product)), "5,0000000000000000");
}

TEST(FormatReal, FormBoundaries) {
  const long double above_limit = std::nextafter(1e-6L, 1.0L);
  const long double two_120 = 0x1p120L;
  ExpectTexts({
      // The limit is the extended value nearest 10^-6, at and below which the
      // scientific form is written.
      {1e-6L, " 1,00000000000E-0006"},
      {above_limit, "0,0000010000000000"},
      {std::nextafter(0.000001, 1.0), "0,0000010000000000"},
      {-std::nextafter(0.000001, 1.0), "-0,0000010000000000"},
      // Just below 2^120 the fixed form has 37 integer digits; 19 are significant.
      {std::nextafter(two_120, 0.0L),
       "1329227995784915873000000000000000000,0000000000000000"},
      {two_120, " 1,3E+0036"},
      {-two_120, "-1,3E+0036"},
  });
  std::string one_millionth = "1e-6";
  EXPECT_EQ(1e-6L, ParseReal(one_millionth)) << "the compiler's 1e-6L is not the nearest";
}

TEST(FormatReal, RoundingAndCarries) {
  ExpectTexts({
      {0.1, "0,1000000000000000"},
      {1.0L / 3.0L, "0,3333333333333333"},
      {2.0L / 3.0L, "0,6666666666666667"},
      {9.99999999999999999L, "10,0000000000000000"},  // the carry makes a new digit
      {-1234567.891, "-1234567,8910000000600000"},
      {0.00000099999999999949, " 9,99999999999E-0007"},
      {0.00000099999999999951, " 1,00000000000E-0006"},
      {1.7976931348623157e308, " 1,8E+0308"},
      // With the scaled value in [10, 16) the digits start one place earlier, and the
      // twelfth shown digit is cut, not rounded: 1.23456789012|7... shows ...012.
      {1.234567890127e-8, " 1,23456789012E-0008"},
      {1.234567890123e-8, " 1,23456789012E-0008"},
  });
}

TEST(FormatReal, ExtendedExtremes) {
  ExpectTexts({
      {std::numeric_limits<long double>::max(), " 1,1E+4932"},
      {-std::numeric_limits<long double>::max(), "-1,1E+4932"},
      {std::numeric_limits<long double>::min(), " 3,36210314311E-4932"},
      {std::numeric_limits<long double>::denorm_min(), " 3,64519953188E-4951"},
      {-std::numeric_limits<long double>::denorm_min(), "-3,64519953188E-4951"},
      {std::numeric_limits<double>::denorm_min(), " 4,94065645841E-0324"},
  });
}

// An extended value from its raw significand (integer bit included) and sign-exponent.
long double FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// A NaN, and every encoding the x87 refuses as an operand, faults as the comparison of
// a NaN does on the x87.
TEST(FormatReal, NanAndUnsupportedEncodingsAreInvalidOperations) {
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  struct Case {
    const char* name;
    long double value;
  };
  const Case cases[] = {
      {"quiet NaN", std::numeric_limits<long double>::quiet_NaN()},
      {"negative quiet NaN", -std::numeric_limits<long double>::quiet_NaN()},
      {"signalling NaN", std::numeric_limits<long double>::signaling_NaN()},
      {"pseudo-infinity", FromBits(0, 0x7FFF)},
      {"negative pseudo-infinity", FromBits(0, 0xFFFF)},
      {"pseudo-NaN", FromBits(1, 0x7FFF)},
      {"unnormal one", FromBits(kIntegerBit >> 1, 16383)},
      {"unnormal zero", FromBits(0, 16383)},
      {"unnormal at the smallest exponent", FromBits(kIntegerBit - 1, 1)},
  };
  for (const Case& c : cases) {
    try {
      const std::string text = FormatReal(c.value);
      ADD_FAILURE() << c.name << ": no fault but \"" << text << '"';
    } catch (const ArithmeticFault& e) {
      EXPECT_EQ(e.kind(), FaultKind::InvalidOperation) << c.name;
    }
  }
}

// An exponent field of 0 with the integer bit set stands for the same power as the
// smallest normal exponent: the x87 reads it as that normal value.
TEST(FormatReal, PseudoDenormalIsItsNormalValue) {
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  EXPECT_EQ(FormatReal(FromBits(kIntegerBit, 0)), " 3,36210314311E-4932");
  EXPECT_EQ(FormatReal(FromBits(kIntegerBit | 0x123456789, 0x8000)),
            FormatReal(-std::ldexp(static_cast<long double>(kIntegerBit | 0x123456789), -16445)));
}

TEST(FormatReal, ReadsBackToThePrecisionItShows) {
  std::mt19937_64 random(611);
  for (int i = 0; i < 20000; ++i) {
    double d;
    do {
      const std::uint64_t bits = random();
      std::memcpy(&d, &bits, sizeof d);
    } while (!std::isfinite(d));
    EXPECT_EQ(ReadBackFault(d), "");
  }
  // Magnitudes where the fields' values live, on a logarithmic scale.
  std::uniform_real_distribution<double> decades(-9.0, 40.0);
  for (int i = 0; i < 20000; ++i) {
    const double d = std::pow(10.0, decades(random));
    EXPECT_EQ(ReadBackFault(i % 2 == 0 ? d : -d), "");
  }
  // Extended values over the whole range, subnormals included.
  std::uniform_int_distribution<int> exponent(-16445, 16383);
  for (int i = 0; i < 5000; ++i) {
    const long double significand =
        std::ldexp(static_cast<long double>(random() | (1ull << 63)), -63);
    const long double v = std::ldexp(significand, exponent(random));
    EXPECT_EQ(ReadBackFault(i % 2 == 0 ? v : -v), "");
  }
}

}  // namespace
}  // namespace mandel
