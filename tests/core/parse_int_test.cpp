// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "numtext.h"

namespace mandel {
namespace {

struct IntCase {
  std::string text;
  std::int32_t want;
};

void ExpectInts(const std::initializer_list<IntCase>& cases) {
  for (const IntCase& c : cases) {
    const std::string before = c.text;
    EXPECT_EQ(ParseInt(c.text), c.want) << '"' << c.text << '"';
    EXPECT_EQ(c.text, before) << "the caller's text must not change";
  }
}

TEST(ParseInt, LeadingNumberOfTheText) {
  ExpectInts({
      {"12abc", 12}, {" -4", -4}, {"", 0}, {"abc", 0}, {"3 5", 3}, {"12 ", 12},
      {"+7", 7}, {"$1F", 31}, {"0x1F", 31}, {"x1F", 31}, {"1,5", 1}, {"12.7", 12},
      {"-", 0}, {"- 4", 0}, {"\t5", 5}, {"007", 7}, {"-0", 0}, {"0", 0},
  });
}

TEST(ParseInt, DecimalRange) {
  ExpectInts({
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      // An overflow found after the last digit leaves nothing to cut.
      {"2147483648", 0},
      {"-2147483649", 0},
      {"2147483649", 0},
      // One found before a digit cuts there; the digits before it convert.
      {"99999999999", 999999999},
      {"21474836470", 2147483647},
      {"-21474836480", INT32_MIN},
      {"214748364999", 0},  // cut after 2147483649, which then fails at its end
      {"00000000000000000000000000042", 42},
      {"0000000000000000000000000004294967296", 429496729},
  });
}

TEST(ParseInt, HexadecimalPatterns) {
  ExpectInts({
      {"$FFFFFFFF", -1}, {"$80000000", INT32_MIN}, {"$7fffffff", 2147483647},
      {"0XaBc", 0xABC}, {"X10", 16}, {"$100000000", 268435456},
      {"$0000000000001", 1}, {"$1G", 1}, {"$fg", 15},
      // A prefix with no digit after it, or a sign before the prefix, gives 0.
      {"$", 0}, {"0x", 0}, {"x", 0}, {"$G", 0}, {"-$1F", 0}, {"+0x1F", 0},
      // '0' not followed by 'x' is a decimal digit.
      {"0", 0}, {"01F", 1},
  });
}

TEST(ParseInt, ControlCharactersAndHighBytesAtTheFront) {
  ExpectInts({
      {std::string("\0\x01\x1f 9", 5), 9},
      {"\n\r\t 17", 17},
      {"\x80" "5", 0},
      {"\xff" "5", 0},
      {"5\x80", 5},
      {"\xb9", 0},  // superscript one in Latin-1, not a digit
      {std::string("4\0" "2", 3), 4},
      {"1\t2", 1},
      {"   ", 0},
  });
}

}  // namespace
}  // namespace mandel
