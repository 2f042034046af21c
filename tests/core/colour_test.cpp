// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>

#include <gtest/gtest.h>

#include "fault.h"
#include "fractal.h"

namespace mandel {
namespace {

// Checks how a count becomes a colour and how a number becomes padded text, by running tables of
// cases against expected values or faults. Each channel is count * step / interval + offset, cut
// to its low byte, with red in the lowest byte, then green, then blue. The parameters list the
// three steps first, then the three intervals, then the three offsets.
constexpr ColourParams kDefaultColours{-4, -4, 4, 1, 1, 1, 255, 255, 0};
constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// Only the red channel carries the parameters; green and blue are 0.
ColourParams RedOnly(std::int32_t step, std::int32_t interval, std::int32_t offset) {
  // The zero intervals of green and blue cannot fault, because a zero step skips the division.
  return ColourParams{step, 0, 0, interval, 0, 0, offset, 0, 0};
}

// Count 1 gives red and green -4 + 255 = 251 = 0xFB and blue 4. At 64 the product is 256 in size,
// a full turn of the byte, so 65 equals 1 again.
TEST(CountToColor, DefaultColoursRepeatEvery64Counts) {
  struct Case { std::uint16_t n, maxIter; std::uint32_t want; };
  constexpr Case kCases[] = {
      {1, 1024, 0x0004FBFB}, {10, 1024, 0x0028D7D7}, {63, 1024, 0x00FC0303},
      {64, 1024, 0x0000FFFF}, {65, 1024, 0x0004FBFB},
      {1024, 1024, White}, {33, 33, White}, {1, 1, White},
      {1, 0, 0x0004FBFB},  // depth 0: counts are 1, never the depth
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CountToColor(c.n, c.maxIter, kDefaultColours), c.want) << c.n << "/" << c.maxIter;
  }
}

// In the kMaxInt / 7 case the product wraps to 2147418113; divided by 7 that is 306774016, whose
// low byte is 0, leaving the offset 255.
TEST(CountToColor, ChannelWrapsAndTruncates) {
  struct Case { std::uint16_t n; std::int32_t step, interval, offset; std::uint32_t want; };
  constexpr Case kCases[] = {
      {7, -5, 3, 0, 245},  // -35 / 3 = -11, toward zero
      {7, 5, 3, 0, 11},
      {65535, -255, 128, 10, 12},  // -16711425 / 128 = -130558 (flooring would give 11)
      {0, 0, 0, 300, 44},          // step 0: the offset's low byte, no division at all
      {5, 0, 0, -1, 255},
      {3, 1, 1, -2, 1},
      {65535, kMaxInt, 7, 255, 255},  // only the low 32 bits of the product count
      {2, kMaxInt, 1, 0, 254},
      {1, kMinInt, 1, 7, 7},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CountToColor(c.n, 1024, RedOnly(c.step, c.interval, c.offset)), c.want)
        << c.n << " * " << c.step << " / " << c.interval << " + " << c.offset;
  }
}

TEST(CountToColor32, CountsAboveSixteenBitsTakeTheSameRule) {
  // The low 32 bits of n * step, divided truncating, plus the offset, mod 256.
  struct Case { std::uint32_t n, maxIter; std::int32_t step, interval, offset; std::uint32_t want; };
  constexpr Case kCases[] = {
      {65536, 100000000, 1, 1, 0, 0},           // 65536 mod 256
      {100000000, 100000000, 1, 1, 0, White},   // the depth
      {99999999, 100000000, 1, 1, 0, 255},      // 99999999 mod 256
      {99999999, 100000000, -255, 128, 10, 205},  // -25499999745: its low 32 bits 269804031
      {4294967295u, 0, 3, 1, 0, 253},            // (2^32 - 1) * 3 = 2^33 + 2^32 - 3: -3
      {70000, 100000000, kMaxInt, 7, 255, 239},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(CountToColor32(c.n, c.maxIter, RedOnly(c.step, c.interval, c.offset)), c.want)
        << c.n << " * " << c.step << " / " << c.interval << " + " << c.offset;
  }
  // Below 2^16 it is the 16-bit rule, channel for channel.
  for (std::uint32_t n = 0; n <= 65535; n += 257) {
    EXPECT_EQ(CountToColor32(n, 4096, kDefaultColours),
              CountToColor(static_cast<std::uint16_t>(n), 4096, kDefaultColours)) << n;
  }
  EXPECT_THROW(CountToColor32(70000, 100000000, RedOnly(4, 0, 0)), ArithmeticFault);
}

// Overflow means -2^31 / -1, as 2^31 does not fit; 2 * -2^30 gets there too.
TEST(CountToColor, IntegerFaults) {
  struct Case { std::uint16_t n; ColourParams colours; FaultKind want; };
  const Case kCases[] = {
      {5, RedOnly(4, 0, 0), FaultKind::IntDivideByZero},
      {5, ColourParams{0, 0, 1, 1, 1, 0, 0, 0, 0}, FaultKind::IntDivideByZero},  // blue
      {1, RedOnly(kMinInt, -1, 0), FaultKind::IntOverflow},
      {2, RedOnly(-(1 << 30), -1, 0), FaultKind::IntOverflow},
      {3, RedOnly(kMinInt, -1, 0), FaultKind::IntOverflow},  // 3 * -2^31 wraps to -2^31
  };
  for (const auto& c : kCases) {
    try {
      CountToColor(c.n, 1024, c.colours);
      ADD_FAILURE() << "count " << c.n << ": no fault";
    } catch (const ArithmeticFault& e) {
      EXPECT_EQ(e.kind(), c.want) << "count " << c.n;
    }
  }
  // The depth's own count is white before any division.
  EXPECT_EQ(CountToColor(1024, 1024, RedOnly(4, 0, 0)), White);
  // The same parameters fault above, where the count is below the depth.
  EXPECT_EQ(CountToColor(1, 1, RedOnly(kMinInt, -1, 0)), White);
}

// A width of zero or less adds no padding.
TEST(FormatCount, PadsOnTheLeftAndNeverCuts) {
  struct Case { std::int32_t value, width; const char* want; };
  constexpr Case kCases[] = {
      {1024, 5, " 1024"}, {0, 5, "    0"}, {65535, 5, "65535"}, {33, 5, "   33"},
      {123456, 5, "123456"}, {-3, 5, "   -3"}, {kMinInt, 5, "-2147483648"},
      {-12, 3, "-12"}, {7, 0, "7"}, {7, -4, "7"}, {kMinInt, kMinInt, "-2147483648"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FormatCount(c.value, c.width), c.want) << c.value << ", " << c.width;
  }
  EXPECT_EQ(FormatCount(7, 300), std::string(254, ' ') + "7");  // the width stops at 255
}

}  // namespace
}  // namespace mandel
