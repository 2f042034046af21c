// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fault.h"
#include "number_text_properties.h"
#include "numtext.h"
#include "show_extended.h"

namespace mandel {
namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Equal as values, with the sign of a zero counted.
::testing::AssertionResult Same(long double got, long double want) {
  if (got == want && std::signbit(got) == std::signbit(want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << ShowExtended(got) << ", want "
                                       << ShowExtended(want);
}

struct RealCase {
  std::string text;
  long double want;
  std::string remainder;
};

void ExpectReals(const std::initializer_list<RealCase>& cases) {
  for (const RealCase& c : cases) {
    std::string text = c.text;
    EXPECT_TRUE(Same(ParseReal(text), c.want)) << '"' << c.text << '"';
    EXPECT_EQ(text, c.remainder) << '"' << c.text << '"';
  }
}

TEST(ParseReal, ReadsTheLeadingNumberAndHandsBackTheRemainder) {
  ExpectReals({
      {"0,5", 0.5L, " "},
      {"-1.25", -1.25L, " "},
      {"--2", 2.0L, " "},
      {"- -5", 5.0L, " "},
      {"1:30", 1.5L, " "},
      {"-1:30", -1.5L, " "},
      {"1:30:30", 1.0L + (30.0L + 30.0L / 60.0L) / 60.0L, " "},
      {"1:x", 1.0L, ":x"},
      {"1:-30", 1.0L, ":-30"},
      {"x2", 2.0L, " "},
      {"+5", 5.0L, " "},
      {"1e3", 1000.0L, " "},
      {"2,5e-3", 0.0025L, " "},
      {"1E", 1.0L, "E"},
      {"1ex", 1.0L, "ex"},
      {"2e+", 0.0L, ""},
      {".", 0.0L, " "},
      {"-", 0.0L, " "},
      {"-x5", 0.0L, " "},
      {"", 0.0L, ""},
      {"abc", 0.0L, ""},
      {"1,5,5", 1.5L, ",5"},
      {"1.2.3", 1.2L, ".3"},
      {"12,5 Pixel", 12.5L, " Pixel"},
      {"-0,0", -0.0L, " "},
      {" 1,00000000000E-0007", 1e-7L, " "},
      {"1e6000", kInf, " "},
  });
}

TEST(ParseReal, SignsBlanksAndDanglingParts) {
  ExpectReals({
      {"- 4", -4.0L, " "},     // the blank after the sign loop is passed over
      {"--", 0.0L, " "},
      {"1.5e-", 0.0L, ""},     // the cut before the end changes nothing
      {"1e+x", 0.0L, "x"},     // '1e+' is still no number
      {"1e:30", 1.0L, "e:30"},
      {"2e+:30", 0.0L, " "},   // the tail is read, but the failed number gives 0
      {"+ + a", 0.0L, ""},
      {"-+5", 5.0L * -1.0L, " "},
      {"- -", 0.0L, ""},
      {".5", 0.5L, " "},
      {"5.", 5.0L, " "},
      {",25", 0.25L, " "},
      {".e5", 0.0L, " "},
      {"E5", 5.0L, " "},       // letters in front are dropped
      {"1 000", 1.0L, " 000"},
      {"5\t", 5.0L, "\t"},
      {"\t5", 5.0L, " "},
  });
}

TEST(ParseReal, SexagesimalTailAtAnyDepth) {
  ExpectReals({
      {"1:30,5", 1.0L + 30.5L / 60.0L, " "},       // the first comma lies in the tail
      {"1,5:30,5", 1.5L + 30.5L / 60.0L, " "},     // each level turns its own first comma
      {"0:0:36", (0.0L + 36.0L / 60.0L) / 60.0L, " "},
      {"1:30:", 1.5L, ":"},
      {"1::30", 1.0L, "::30"},
      {"1:30x", 1.5L, "x"},
      {"1:30 Grad", 1.5L, " Grad"},
      {"1:1e6000", kInf, " "},
      {"-1:30:30", -(1.0L + (30.0L + 30.0L / 60.0L) / 60.0L), " "},
  });
}

TEST(ParseReal, HighBytesAndNulsAreOrdinaryCharacters) {
  ExpectReals({
      {"\x80" "7", 7.0L, " "},
      {"7\xff", 7.0L, "\xff"},
      {"\xb2" "3", 3.0L, " "},  // superscript two in Latin-1 is no digit
      {std::string("3\0" "4", 3), 3.0L, std::string("\0" "4", 2)},
      {std::string("\0" "-8", 3), -8.0L, " "},
      {std::string("1:\0" "5", 4), 1.0L, std::string(":\0" "5", 3)},
      {"\xff\xfe\xfd", 0.0L, ""},
  });
}

TEST(ParseReal, PowersOfTenBeyondTheRange) {
  ExpectReals({
      {"1e5120", kInf, " "},
      {"-1e5120", -kInf, " "},
      {"- -1e5120", kInf, " "},
      {"1e99999999999999999999", kInf, " "},
      {"0e6000", kInf, " "},  // the power alone decides, whatever the digits
      {"1e-5120", 0.0L, " "},
      {"-1e-5120", -0.0L, " "},
      {"1e-99999999999999999999", 0.0L, " "},
      {"1e-5119", 0.0L, " "},  // far below the smallest subnormal: no fault
      {"123456789e-5000", 0.0L, " "},
      {"1.18973149535723176502e4932", std::numeric_limits<long double>::max(), " "},
      {"3.64519953188247460253e-4951", std::numeric_limits<long double>::denorm_min(), " "},
      {"3.3621031431120935063e-4932", std::numeric_limits<long double>::min(), " "},
  });
}

TEST(ParseReal, FiniteValuesBeyondTheExtendedRangeOverflow) {
  const std::string zeros(100000, '0');
  const std::string one_and_zeros = "1" + zeros;
  const std::string texts[] = {
      "1e5119", "1e4933", "1.19e4932", "-1.2e4932", "- -1e4933", "x1e4933 and more",
      one_and_zeros.substr(0, 5001),
      one_and_zeros + "e-4000",
      "1.18e4932:9e4931",  // the sixtieth of the tail carries the sum over the top
      "1:1e4933",
  };
  for (const std::string& t : texts) {
    std::string text = t;
    try {
      ParseReal(text);
      ADD_FAILURE() << '"' << t.substr(0, 40) << "\": no fault";
    } catch (const ArithmeticFault& e) {
      EXPECT_EQ(e.kind(), FaultKind::Overflow) << t.substr(0, 40);
    }
  }
  // Opposite infinities in a number and its tail make an invalid sum.
  std::string text = "- -1e5120:1e5120";
  try {
    ParseReal(text);
    ADD_FAILURE() << "-inf + inf: no fault";
  } catch (const ArithmeticFault& e) {
    EXPECT_EQ(e.kind(), FaultKind::InvalidOperation);
  }
}

TEST(ParseReal, LongTextsStayExactAndCheap) {
  const std::string zeros(5000, '0');
  const std::string more_zeros(100000, '0');
  const std::string blanks(10000, ' ');
  const std::string letters(100000, 'a');
  ExpectReals({
      {"1" + zeros + "e-5000", 1.0L, " "},
      {"0." + zeros + "25e5002", 25.0L, " "},
      {"1." + zeros, 1.0L, " "},
      {"0." + zeros + zeros + "1", 0.0L, " "},  // 10^-10001 only by the power
      {more_zeros + "7", 7.0L, " "},
      {"2" + blanks, 2.0L, blanks},
      {letters + "3", 3.0L, " "},
  });

  // A hundred thousand levels of tails: no recursion, linear time.
  std::string tails = "1";
  for (int i = 0; i < 100000; ++i) tails += ":1";
  std::string text = tails;
  EXPECT_NEAR(static_cast<double>(ParseReal(text)), 60.0 / 59.0, 1e-15);
  EXPECT_EQ(text, " ");
  // The same with a comma in every level: each level turns only its own first one.
  std::string commas = "1,5";
  for (int i = 0; i < 100000; ++i) commas += ":1,5";
  text = commas;
  EXPECT_NEAR(static_cast<double>(ParseReal(text)), 1.5 * 60.0 / 59.0, 1e-15);
  EXPECT_EQ(text, " ");
}

// Decimal texts that lie exactly halfway between two extended values go to the even one;
// a single non-zero digit far behind moves them up.
TEST(ParseReal, RoundsToNearestWithTiesToEven) {
  const long double one_up = std::nextafter(1.0L, 2.0L);
  const std::string half_ulp = "0000000000000000000542101086242752217003726400434970855712890625";
  ExpectReals({
      {"1." + half_ulp, 1.0L, " "},
      {"1." + half_ulp + std::string(3000, '0') + "1", one_up, " "},
      {"1.0000000000000000001626303258728256651011179201304912567138671875",
       std::nextafter(one_up, 2.0L), " "},
      {"18446744073709551617", 18446744073709551616.0L, " "},
      {"18446744073709551619", 18446744073709551620.0L, " "},
      {"18446744073709551617." + std::string(4000, '0') + "1", 18446744073709551618.0L, " "},
      {"18446744073709551616999e-3", 18446744073709551616.0L, " "},
  });
}

// The C library's reading in the C locale is correctly rounded to extended; every
// number text within the power limits must give the same value, bit for bit.
TEST(ParseReal, AgreesWithACorrectlyRoundedReader) {
  const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  ASSERT_NE(c_locale, static_cast<locale_t>(nullptr));
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> digit_count(1, 45);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-4990, 4960);
  std::uniform_int_distribution<int> double_exponent(-340, 320);
  int faults = 0;
  for (int round = 0; round < 10000; ++round) {
    std::string digits;
    const int count = digit_count(random);
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + digit(random));
    const int point = std::uniform_int_distribution<int>(0, count)(random);
    const std::string text = digits.substr(0, point) + '.' + digits.substr(point) + 'e' +
                             std::to_string(round % 2 == 0 ? exponent(random)
                                                           : double_exponent(random));
    errno = 0;
    const long double want = strtold_l(text.c_str(), nullptr, c_locale);
    const bool overflows = errno == ERANGE && std::isinf(want);
    std::string parsed = text;
    try {
      const long double got = ParseReal(parsed);
      EXPECT_FALSE(overflows) << text;
      EXPECT_TRUE(Same(got, want)) << text;
    } catch (const ArithmeticFault& e) {
      ++faults;
      EXPECT_TRUE(overflows) << text;
      EXPECT_EQ(e.kind(), FaultKind::Overflow);
    }
  }
  EXPECT_GT(faults, 0);  // the exponents reach past the top of the range
  freelocale(c_locale);
}

// Texts built from the characters that matter to the readers, and a few that do not:
// both readers return, ParseReal faults only for overflow or an invalid sum of
// infinities, and its remainder is a blank, empty, or a tail of the text in which
// commas may have become points.
TEST(ParseReal, AnyTextGivesAValueAndATailOfItself) {
  const std::string alphabet = std::string("0123456789.,-+eE: x$\x80\xff\t", 23) + '\0';
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::size_t> length(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 50000; ++round) {
    std::string original;
    for (std::size_t n = length(random); n > 0; --n) original += alphabet[pick(random)];
    ParseInt(original);
    std::string text = original;
    try {
      ParseReal(text);
    } catch (const ArithmeticFault& e) {
      EXPECT_TRUE(e.kind() == FaultKind::Overflow || e.kind() == FaultKind::InvalidOperation)
          << original;
      continue;
    }
    EXPECT_EQ(RemainderFault(original, text), "");
  }
}

// The command line's reader: the window's texts, pasted whole, and nothing else.
TEST(ParseWholeReal, TakesTheWindowsTextsAndRefusesAnythingElse) {
  struct Case {
    const char* text;
    std::optional<long double> want;
  };
  const Case kCases[] = {
      {"-0,1422764227642276", -0.1422764227642276L},
      {" 1,00000000000E-0007", 1e-7L},  // the scientific form begins with a blank
      {"-1,00000000000E-0007", -1e-7L},
      {"5,0000000000000000", 5.0L},
      {"0.75", 0.75L},
      {"+2", 2.0L},
      {"-0,0", -0.0L},
      {".5", 0.5L},
      {"5.", 5.0L},
      {"1e3 ", 1000.0L},
      {"1e6000", kInf},  // as the window reads it; the caller decides about infinities
      {"", std::nullopt},
      {"  ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"E5", std::nullopt},
      {"1x", std::nullopt},
      {"x2", std::nullopt},
      {"abc5", std::nullopt},
      {"--2", std::nullopt},
      {"- 4", std::nullopt},
      {"-x5", std::nullopt},
      {"1,5,5", std::nullopt},
      {"1,5.5", std::nullopt},
      {"1:30", std::nullopt},
      {"1E", std::nullopt},
      {"2e+", std::nullopt},
      {"\t1", std::nullopt},
      {"+Inf", std::nullopt},
      {"0x1p-3", std::nullopt},
  };
  for (const Case& c : kCases) {
    const std::optional<long double> got = ParseWholeReal(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << '"' << c.text << '"';
    if (got) {
      EXPECT_TRUE(Same(*got, *c.want)) << '"' << c.text << '"';
    }
  }
  EXPECT_THROW(ParseWholeReal("1e4933"), ArithmeticFault);
}

// The power of ten of a whole real's digits, and the limit beyond which it, not the
// digits, gives the value: 5119 digits after the point are read, 5120 give 0.
TEST(WholeRealPower, IsTheExponentLessTheDigitsAfterThePoint) {
  const std::string zeros5118(5118, '0');
  struct Case {
    std::string text;
    std::optional<std::int64_t> want;
  };
  const Case kCases[] = {
      {"5", 0},
      {"-0,7", -1},
      {"1,25e-3", -5},
      {" 1,00000000000E-0007", -18},
      {"12.5E+10", 9},
      {"5.", 0},
      {"-0,7" + zeros5118, -5119},
      {"-0,7" + zeros5118 + "1", -5120},
      {"1e5120", 5120},
      {"1x", std::nullopt},
      {"", std::nullopt},
      {"1:30", std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WholeRealPower(c.text), c.want) << '"' << c.text.substr(0, 30) << '"';
  }
  EXPECT_TRUE(Same(*ParseWholeReal("-0,7" + zeros5118), -0.7L));
  EXPECT_TRUE(Same(*ParseWholeReal("-0,7" + zeros5118 + "1"), -0.0L));
  // A huge exponent stops growing past 10^15, far beyond the limit, without overflowing.
  EXPECT_GT(*WholeRealPower("1e99999999999999999999"), 1'000'000'000'000'000);
  EXPECT_LT(*WholeRealPower("1e-99999999999999999999"), -1'000'000'000'000'000);
  EXPECT_THROW(ParseWholeReal("1e5119"), ArithmeticFault);  // read, and beyond the range
  EXPECT_TRUE(Same(*ParseWholeReal("1e5120"), kInf));      // the limit's infinity
}

// Whatever it takes, the window reads as the same value, to the last bit, with only
// blanks left over.
TEST(ParseWholeReal, AgreesWithTheWindowsReader) {
  const std::string alphabet = "0123456789.,-+eE :x";
  std::mt19937_64 random(11);
  std::uniform_int_distribution<std::size_t> length(1, 30);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  int taken = 0;
  for (int round = 0; round < 50000; ++round) {
    std::string original;
    for (std::size_t n = length(random); n > 0; --n) original += alphabet[pick(random)];
    std::optional<long double> whole;
    try {
      whole = ParseWholeReal(original);
    } catch (const ArithmeticFault&) {
      EXPECT_THROW({ std::string text = original; ParseReal(text); }, ArithmeticFault) << original;
      continue;
    }
    if (!whole) continue;
    ++taken;
    std::string text = original;
    EXPECT_TRUE(Same(ParseReal(text), *whole)) << '"' << original << '"';
    EXPECT_EQ(text.find_first_not_of(' '), std::string::npos) << '"' << original << '"';
  }
  EXPECT_GT(taken, 100);  // the alphabet makes numbers often enough to mean something
}

}  // namespace
}  // namespace mandel
