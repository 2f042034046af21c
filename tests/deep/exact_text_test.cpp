// SPDX-License-Identifier: GPL-3.0-or-later
// The exact texts of deep views: what is read and as what fraction, the limits at and past
// their edges, hostile texts refused with a message that says why, and the canonical form
// (its rule at the edges, its reader refusing every other text, round trips).
#include <gtest/gtest.h>

#include <flint/fmpz.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "exact_text.h"

namespace {

using mandel::deep::CanonicalText;
using mandel::deep::ExactTextError;
using mandel::deep::PowerOfTwo;
using mandel::deep::Rational;
using mandel::deep::ReadCanonicalText;
using mandel::deep::ReadExactReal;

// 10^exponent, built apart from the readers (by FLINT's power of an integer).
Rational TenTo(std::int64_t exponent) {
  Rational r(1);
  fmpz_t power;
  fmpz_init_set_ui(power, 10);
  fmpz_pow_ui(power, power, static_cast<ulong>(exponent < 0 ? -exponent : exponent));
  fmpz_set(exponent < 0 ? fmpq_denref(r.get()) : fmpq_numref(r.get()), power);
  fmpz_clear(power);
  return r;
}

std::string Repeated(char c, std::size_t n) { return std::string(n, c); }
// prefix + n times c (GCC 12 warns falsely of "literal" + std::string).
std::string Then(const char* prefix, char c, std::size_t n) { return std::string(prefix).append(n, c); }

// The message of the refusal of `read(text)`, or "" where it is read.
template <typename Read>
std::string Refusal(Read read, const std::string& text) {
  try {
    read(text);
  } catch (const ExactTextError& error) {
    return error.what();
  }
  return "";
}

std::string ExactRefusal(const std::string& text) {
  return Refusal([](const std::string& t) { return ReadExactReal(t); }, text);
}

std::string CanonicalRefusal(const std::string& text) {
  return Refusal([](const std::string& t) { return ReadCanonicalText(t); }, text);
}

TEST(ReadExactReal, ReadsTheFractionItsDigitsSay) {
  struct Case {
    std::string text;
    const char* fraction;
  };
  const Case kCases[] = {
      {"0", "0"},
      {"-0", "0"},
      {"+0,000", "0"},
      {"-0x0p+5", "0"},
      {"0e999999999999999999999", "0"},
      {"1", "1"},
      {"0.1", "1/10"},
      {"0,1", "1/10"},
      {"-0,75", "-3/4"},
      {" 1,00000000000E-0005", "1/100000"},
      {"1E-0005", "1/100000"},
      {"  -12.5e+2  ", "-1250"},
      {".5", "1/2"},
      {"5.", "5"},
      {"+7e0", "7"},
      {"0003.1400e1", "157/5"},
      {"-0,7436438870371587", "-7436438870371587/10000000000000000"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"0x.8p1", "1"},
      {"-0X1P-3", "-1/8"},
      {"0x1.8p-3", "3/16"},
      {"+0x10", "16"},
      {"0xA.Bp0", "171/16"},
      {"0xa.bP+0", "171/16"},
      {"0x1e5", "485"},
      {"0x1.", "1"},
      {"0x0.000001p0", "1/16777216"},
      {"0x1.0c268bf0eaa1cp-7", "1179338691291783/144115188075855872"},
  };
  for (const Case& c : kCases) {
    try {
      EXPECT_EQ(ReadExactReal(c.text).Fraction(), c.fraction) << '"' << c.text << '"';
    } catch (const ExactTextError& error) {
      ADD_FAILURE() << '"' << c.text << "\" refused: " << error.what();
    }
  }
}

TEST(ReadExactReal, TakesItsLimitsAndNothingPast) {
  const std::string tenTo20000InHex = [] {
    fmpz_t n;
    fmpz_init_set_ui(n, 10);
    fmpz_pow_ui(n, n, 20000);
    char* hex = fmpz_get_str(nullptr, 16, n);
    std::string text = std::string("0x") + hex;
    flint_free(hex);
    fmpz_clear(n);
    return text;
  }();
  const std::string tenTo20000PlusOneInHex = [&] {
    std::string text = tenTo20000InHex;
    text.back() = '1';  // 10^20000 is even: its last hex digit is 0
    return text;
  }();
  struct Case {
    std::string what;
    std::string text;
    Rational want;
  };
  const std::vector<Case> kRead = {
      {"20000 characters", Then("1", '0', 19999), TenTo(19999)},
      {"20000 characters with blanks", Repeated(' ', 19999) + "5", Rational(5)},
      {"20000 digits after the point", Then("0.", '3', 19998),
       (TenTo(19998) - Rational(1)) / (Rational(3) * TenTo(19998))},
      {"10^20000", "1e20000", TenTo(20000)},
      {"10^20000 by more digits", "0.0010e20003", TenTo(20000)},
      {"-10^20000", "-1e20000", -TenTo(20000)},
      {"10^-20000", "1e-20000", TenTo(-20000)},
      {"10^-20000 by more digits", "100E-20002", TenTo(-20000)},
      {"-10^-20000", "-1e-20000", -TenTo(-20000)},
      {"2^66438, below 10^20000", "0x1p66438", PowerOfTwo(66438)},
      {"2^-66438, above 10^-20000", "0x1p-66438", PowerOfTwo(-66438)},
      {"2^-60000", "0x1p-60000", PowerOfTwo(-60000)},
      {"10^20000 in hex digits", tenTo20000InHex, TenTo(20000)},
  };
  for (const Case& c : kRead) {
    try {
      EXPECT_TRUE(ReadExactReal(c.text) == c.want) << c.what;
    } catch (const ExactTextError& error) {
      ADD_FAILURE() << c.what << " refused: " << error.what();
    }
  }

  struct Refused {
    std::string what;
    std::string text;
    std::string message;
  };
  const std::string kAbove = "has a magnitude beyond 10^20000, the largest that is read";
  const std::string kBelow = "has a magnitude below 10^-20000, the smallest that is read but 0";
  const std::vector<Refused> kRefused = {
      {"20001 characters", Then("1", '0', 20000), "has more than 20000 characters"},
      {"20001 characters of a 0", Repeated(' ', 20000) + "0", "has more than 20000 characters"},
      {"10^20001", "1e20001", kAbove},
      {"just above 10^20000", "1.000000000000000000001e20000", kAbove},
      {"2 x 10^20000", "2e20000", kAbove},
      {"-9 x 10^20000", "-0.0009e20004", kAbove},
      {"10^20000 + 1 in hex digits", tenTo20000PlusOneInHex, kAbove},
      {"-10^20001", "-1e20001", kAbove},
      {"10^-20001", "1e-20001", kBelow},
      {"just below 10^-20000", "9.99999999999999999999e-20001", kBelow},
      {"-10^-20001", "-0.1e-20000", kBelow},
      {"2^66439", "0x1p66439", kAbove},
      {"2^-66439", "0x1p-66439", kBelow},
      {"an exponent of 22 digits", "1e-999999999999999999999", kBelow},
      {"an exponent of 22 digits, above", "-1e+999999999999999999999", kAbove},
      {"an exponent of 19990 digits", Then("1e", '9', 19990), kAbove},
      {"a binary exponent of 20 digits", "0x1p-99999999999999999999", kBelow},
      {"a huge exponent against many digits", Then("0.", '0', 100) + "1e99999999999999999",
       kAbove},
  };
  for (const Refused& c : kRefused) EXPECT_EQ(ExactRefusal(c.text), c.message) << c.what;
}

TEST(ReadExactReal, RefusesWhatIsNotANumberSayingWhere) {
  struct Case {
    std::string text;
    const char* message;
  };
  const std::string kEnds = "is not a number: it ends where a digit is needed";
  const Case kCases[] = {
      {"", "is not a number: it is empty"},
      {"    ", "is not a number: it holds only blanks"},
      {"1,5.3", "is not a number: its character 4, '.', does not fit"},
      {"1.5,3", "is not a number: its character 4, ',', does not fit"},
      {"+-1", "is not a number: its character 2, '-', does not fit"},
      {"--1", "is not a number: its character 2, '-', does not fit"},
      {"- 1", "is not a number: its character 2, ' ', does not fit"},
      {"1:30", "is not a number: its character 2, ':', does not fit"},
      {"1 2", "is not a number: its character 2, ' ', does not fit"},
      {"\t1", "is not a number: its character 1, byte 0x09, does not fit"},
      {std::string("1\0" "5", 3), "is not a number: its character 2, byte 0x00, does not fit"},
      {"1\xC2\xB7" "5", "is not a number: its character 2, byte 0xC2, does not fit"},
      {"0x", kEnds.c_str()},
      {"-0x", kEnds.c_str()},
      {"0xp3", "is not a number: its character 3, 'p', does not fit"},
      {"0x.p3", "is not a number: its character 4, 'p', does not fit"},
      {"0x1p", kEnds.c_str()},
      {"0x1p+", kEnds.c_str()},
      {"0x1p1.5", "is not a number: its character 6, '.', does not fit"},
      {"0x1,8", "is not a number: its character 4, ',', does not fit"},
      {"0x1.8e-3", "is not a number: its character 7, '-', does not fit"},  // 'e' a digit
      {" 0x1", "is not a number: its character 3, 'x', does not fit"},
      {"0x1 ", "is not a number: its character 4, ' ', does not fit"},
      {"0xg", "is not a number: its character 3, 'g', does not fit"},
      {"1e", kEnds.c_str()},
      {"1e+", kEnds.c_str()},
      {"1e 5", "is not a number: its character 3, ' ', does not fit"},
      {"1e5.5", "is not a number: its character 4, '.', does not fit"},
      {"1p5", "is not a number: its character 2, 'p', does not fit"},
      {"E5", "is not a number: its character 1, 'E', does not fit"},
      {".e5", "is not a number: its character 2, 'e', does not fit"},
      {".", kEnds.c_str()},
      {"-", kEnds.c_str()},
      {"inf", "is not a number: its character 1, 'i', does not fit"},
      {"nan", "is not a number: its character 1, 'n', does not fit"},
      {"1_000", "is not a number: its character 2, '_', does not fit"},
      {"1/3", "is not a number: its character 2, '/', does not fit"},
      {Repeated('7', 19999) + "x", "is not a number: its character 20000, 'x', does not fit"},
  };
  for (const Case& c : kCases) EXPECT_EQ(ExactRefusal(c.text), c.message) << '"' << c.text << '"';
}

// Random texts against their values built digit by digit in rational arithmetic, and in
// lowest terms (a value that is not would compare unequal to an equal one). Digits ending
// in many zeros, or multiples of high powers of 5 and 2, are where a fraction over a power
// of ten cancels most.
TEST(ReadExactReal, AgreesWithDigitByDigitArithmetic) {
  std::mt19937_64 random(20270104);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int i = 0; i < 3000; ++i) {
    const bool hex = pick(3) == 0;
    const int base = hex ? 16 : 10;
    std::string digits;
    switch (pick(3)) {
      case 0: digits = std::to_string(random() % 1000) + std::string(pick(30), '0'); break;
      case 1: {
        fmpz_t n;
        fmpz_init_set_ui(n, pick(2) == 0 ? 5 : 2);
        fmpz_pow_ui(n, n, static_cast<ulong>(pick(120)));
        fmpz_mul_ui(n, n, random() % 100 + 1);
        char* text = fmpz_get_str(nullptr, base, n);
        digits = text;
        flint_free(text);
        fmpz_clear(n);
        break;
      }
      default:
        for (int d = pick(60) + 1; d > 0; --d) digits += "0123456789abcdef"[pick(base)];
    }
    const std::size_t point = static_cast<std::size_t>(pick(static_cast<int>(digits.size()) + 1));
    const int exponent = pick(121) - 60;
    const bool negative = pick(2) == 0;

    std::string text = negative ? "-" : (pick(2) == 0 ? "+" : "");
    text += hex ? "0x" : "";
    text += digits.substr(0, point);
    if (point < digits.size() || pick(2) == 0) text += hex || pick(2) == 0 ? "." : ",";
    text += digits.substr(point);
    text.append(hex ? "p" : "e").append(std::to_string(exponent));

    Rational want(0);
    for (const char c : digits) {
      want = want * Rational(base) + Rational(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    for (std::size_t f = point; f < digits.size(); ++f) want = want / Rational(base);
    const Rational step(hex ? 2 : 10);
    for (int e = 0; e < (exponent < 0 ? -exponent : exponent); ++e) {
      want = exponent < 0 ? want / step : want * step;
    }
    if (negative) want = -want;

    try {
      const Rational value = ReadExactReal(text);
      EXPECT_TRUE(fmpq_is_canonical(value.get())) << text;
      EXPECT_TRUE(value == want) << text << " read as " << value.Fraction();
    } catch (const ExactTextError& error) {
      ADD_FAILURE() << text << " refused: " << error.what();
    }
  }
}

TEST(CanonicalText, WritesTheOneTextOfEachValue) {
  struct Case {
    Rational value;
    const char* text;
  };
  const Case kCases[] = {
      {Rational(0), "0"},
      {Rational(1), "1"},
      {Rational(-1), "-1"},
      {Rational(3, 4), "0.75"},
      {Rational(-5, 2), "-2.5"},
      {Rational(-1, 10000), "-0.0001"},
      {Rational(12500), "12500"},
      {Rational(1, 3), "1/3"},
      {Rational(-2, 3), "-2/3"},
      {Rational(10, 3), "10/3"},
      {Rational(1, 6), "0.5/3"},
      {Rational(1, 24), "0.125/3"},
      {Rational(1, 21), "1/21"},
      {Rational(1, 3) * TenTo(-7), "1e-7/3"},
      {Rational(5, 3) * TenTo(-301), "5e-301/3"},
      {Rational(1, 3) * TenTo(25), "1e+25/3"},
      // The leading digit's power of ten at the edges of the plain form, -6 and 20.
      {TenTo(-6), "0.000001"},
      {Rational(-15, 10) * TenTo(-6), "-0.0000015"},
      {Rational(999, 100) * TenTo(-7), "9.99e-7"},
      {TenTo(-7), "1e-7"},
      {TenTo(20), "100000000000000000000"},
      {Rational(15) * TenTo(19), "150000000000000000000"},
      {TenTo(21) - Rational(1, 2), "999999999999999999999.5"},
      {TenTo(21), "1e+21"},
      {Rational(125) * TenTo(19), "1.25e+21"},
      {Rational(123456789012) * TenTo(9) + Rational(345678901), "123456789012345678901"},
      {-Rational(1234567890123) * TenTo(9) - Rational(123456789), "-1.234567890123123456789e+21"},
      {TenTo(20000), "1e+20000"},
      {Rational(-125, 100) * TenTo(-10000), "-1.25e-10000"},
      {Rational(1, 3) * TenTo(-20000), "1e-20000/3"},
  };
  for (const Case& c : kCases) EXPECT_EQ(CanonicalText(c.value), c.text) << c.value.Fraction();
}

TEST(CanonicalText, WritesEveryDigitOfALongValue) {
  // 2^-60000 = 5^60000 / 10^60000, and 5^60000 has 41939 digits.
  const std::string text = CanonicalText(PowerOfTwo(-60000));
  EXPECT_EQ(text.size(), 41939u + 1 + 7);
  EXPECT_EQ(text.substr(0, 13), "1.58584289627");
  EXPECT_EQ(text.substr(text.size() - 7), "e-18062");
  EXPECT_TRUE(ReadCanonicalText(text) == PowerOfTwo(-60000));
}

TEST(ReadCanonicalText, RefusesEveryOtherFormNamingTheCanonicalOne) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string kOther = "is not the canonical text of its value, which is ";
  const Case kCases[] = {
      {"-0", kOther + "'0'"},
      {"0.50", kOther + "'0.5'"},
      {"00.5", kOther + "'0.5'"},
      {".5", kOther + "'0.5'"},
      {"0,5", kOther + "'0.5'"},
      {"+1", kOther + "'1'"},
      {" 1", kOther + "'1'"},
      {"1 ", kOther + "'1'"},
      {"1.", kOther + "'1'"},
      {"1e5", kOther + "'100000'"},
      {"1e0", kOther + "'1'"},
      {"1e+21", ""},  // the canonical text, read
      {"1e21", kOther + "'1e+21'"},
      {"1E+21", kOther + "'1e+21'"},
      {"1e+021", kOther + "'1e+21'"},
      {"10e+20", kOther + "'1e+21'"},
      {"1.0e+21", kOther + "'1e+21'"},
      {"0.0000001", kOther + "'1e-7'"},
      {"1e-6", kOther + "'0.000001'"},
      {"1/2", kOther + "'0.5'"},
      {"2/6", kOther + "'1/3'"},
      {"3/1", kOther + "'3'"},
      {"1/03", kOther + "'1/3'"},
      {"-1/-3", "is not a number: its character 4, '-', does not fit"},
      {"1/", "is not a number: it ends where a digit is needed"},
      {"1/x", "is not a number: its character 3, 'x', does not fit"},
      {"1e/3", "is not a number: its character 3, '/', does not fit"},
      {"1/3 3", "is not a number: its character 4, ' ', does not fit"},
      {"1/3/3", "is not a number: its character 4, '/', does not fit"},
      {"/3", "is not a number: its character 1, '/', does not fit"},
      {"1/0", "is not a number: it is divided by 0"},
      {"0x1", "is not a number: its character 2, 'x', does not fit"},
      {"", "is not a number: it is empty"},
      {"1e+100001", "has a magnitude beyond 10^100000, the largest that is read"},
      {"1e+100000", ""},
      {"2e+100000", "has a magnitude beyond 10^100000, the largest that is read"},
      {"1e-100000", ""},
      {"9e-100001", "has a magnitude below 10^-100000, the smallest that is read but 0"},
      {Then("1", '0', 1'000'000), "has more than 1000000 characters"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(CanonicalRefusal(c.text), c.message) << '"' << c.text.substr(0, 40) << '"';
  }
}

TEST(ReadCanonicalText, GivesBackWhatWasWritten) {
  // Texts as a user types them, their values written and read back, and written again.
  const char* const kTexts[] = {
      "0",          "-0,7436438870371587", "0.1318259042053988", " 1,00000000000E-0005",
      "-0x1.8p-3",  "0x1p-60000",          "1e20000",            "-1e-20000",
      "123.456e-7", "0x.8p1",              "4.7e-4",             "99999999999999999999.5",
  };
  for (const char* text : kTexts) {
    const Rational value = ReadExactReal(text);
    const std::string canonical = CanonicalText(value);
    try {
      const Rational back = ReadCanonicalText(canonical);
      EXPECT_TRUE(back == value) << text;
      EXPECT_EQ(CanonicalText(back), canonical) << text;
    } catch (const ExactTextError& error) {
      ADD_FAILURE() << text << ": '" << canonical.substr(0, 60) << "' refused: " << error.what();
    }
  }

  // Random rationals over denominators of every kind: powers of 2 and 5 (decimals), and
  // of 3, 7 and a large prime beside them (texts "D/N").
  std::mt19937_64 random(20270104);
  for (int i = 0; i < 2000; ++i) {
    const auto numerator = static_cast<std::int64_t>(random() >> 1) - INT64_MAX / 2;
    Rational value(numerator == 0 ? 1 : numerator);
    const int twos = static_cast<int>(random() % 201) - 100;
    value = value * PowerOfTwo(twos) * TenTo(static_cast<int>(random() % 81) - 40);
    if (random() % 2 == 0) value = value / Rational(static_cast<std::int64_t>(random() % 2000) + 1);
    if (random() % 4 == 0) value = value / Rational(1'000'000'007);
    const std::string canonical = CanonicalText(value);
    try {
      EXPECT_TRUE(ReadCanonicalText(canonical) == value) << value.Fraction() << " " << canonical;
    } catch (const ExactTextError& error) {
      ADD_FAILURE() << value.Fraction() << ": '" << canonical << "' refused: " << error.what();
    }
  }
}

}  // namespace
