// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include <gtest/gtest.h>

#include "fault.h"
#include "fractal.h"

namespace mandel {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

TEST(SixByteReal, StoresAndRoundsOnTheFortyFirstBitOnly) {
  struct Case { long double v; Bytes want; };
  const Case kCases[] = {
      {1.0L, {129, 0, 0, 0, 0, 0}},
      {-1.0L, {129, 0, 0, 0, 0, 128}},
      {0.5L, {128, 0, 0, 0, 0, 0}},
      {0.0L, {0, 0, 0, 0, 0, 0}},
      {-0.0L, {0, 0, 0, 0, 0, 0}},
      {-3.0L, {130, 0, 0, 0, 0, 0xC0}},
      // fraction bit 0 is the low bit of byte 1, bit 38 bit 6 of byte 5
      {1.0L + std::ldexp(1.0L, -39), {129, 1, 0, 0, 0, 0}},
      {1.0L + std::ldexp(1.0L, -1), {129, 0, 0, 0, 0, 0x40}},
      {2.0L - std::ldexp(1.0L, -39), {129, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      // half a unit rounds away from zero; just under half rounds down
      {1.0L + std::ldexp(1.0L, -40), {129, 1, 0, 0, 0, 0}},
      {-(1.0L + std::ldexp(1.0L, -40)), {129, 1, 0, 0, 0, 0x80}},
      {1.0L + std::ldexp(1.0L, -40) - std::ldexp(1.0L, -63), {129, 0, 0, 0, 0, 0}},
      // the carry out of the significand raises the exponent
      {2.0L - std::ldexp(1.0L, -40), {130, 0, 0, 0, 0, 0}},
      // the bottom of the range: 2^-128 is E = 1; below it is zero without a fault
      {std::ldexp(1.0L, -128), {1, 0, 0, 0, 0, 0}},
      {std::ldexp(1.0L, -129), {0, 0, 0, 0, 0, 0}},
      {-std::ldexp(1.0L, -129), {0, 0, 0, 0, 0, 0}},
      {std::ldexp(2.0L - std::ldexp(1.0L, -40), -129), {1, 0, 0, 0, 0, 0}},
      {0x1p-16440L, {0, 0, 0, 0, 0, 0}},  // an extended subnormal
      // the top of the range: (2 - 2^-39) * 2^126
      {std::ldexp(2.0L - std::ldexp(1.0L, -39), 126), {255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ToSixByte(c.v).bytes, c.want) << static_cast<double>(c.v);
  }
}

TEST(SixByteReal, OverflowsFromTwoToThe127) {
  const long double kCases[] = {
      std::ldexp(1.0L, 127),
      std::ldexp(2.0L - std::ldexp(1.0L, -40), 126),  // rounds up to 2^127
      -std::ldexp(1.0L, 200),
      1e39L,
      HUGE_VALL,
  };
  for (const long double v : kCases) {
    try {
      ToSixByte(v);
      ADD_FAILURE() << static_cast<double>(v) << ": no fault";
    } catch (const ArithmeticFault& e) {
      EXPECT_EQ(e.kind(), FaultKind::Overflow) << static_cast<double>(v);
    }
  }
}

TEST(SixByteReal, WidensExactly) {
  struct Case { Bytes bytes; long double want; };
  const Case kCases[] = {
      {{129, 0, 0, 0, 0, 0}, 1.0L},
      {{129, 0, 0, 0, 0, 128}, -1.0L},
      {{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0.0L},  // E = 0 is zero whatever the rest holds
      {{0, 1, 2, 3, 4, 0x80}, 0.0L},
      {{1, 0, 0, 0, 0, 0}, std::ldexp(1.0L, -128)},
      {{255, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, std::ldexp(2.0L - std::ldexp(1.0L, -39), 126)},
      {{129, 1, 0, 0, 0, 0}, 1.0L + std::ldexp(1.0L, -39)},
      {{130, 0, 0, 0, 0, 0x40}, 3.0L},
      {{134, 0, 0, 0, 0, 0xC8}, -50.0L},  // -1.5625 * 2^5
  };
  for (const auto& c : kCases) {
    const long double got = FromSixByte(SixByteReal{c.bytes});
    EXPECT_EQ(got, c.want) << int{c.bytes[0]};
    EXPECT_FALSE(std::signbit(got) && got == 0) << "zero is +0";
  }
  // Every value survives the round trip, so widening loses nothing.
  for (const auto& c : kCases) {
    if (c.bytes[0] != 0) {
      EXPECT_EQ(ToSixByte(FromSixByte(SixByteReal{c.bytes})).bytes, c.bytes);
    }
  }
}

}  // namespace
}  // namespace mandel
