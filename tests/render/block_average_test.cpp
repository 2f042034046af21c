// SPDX-License-Identifier: GPL-3.0-or-later
// The rounding of a block's mean where it decides the code: blocks whose decoded sum lies
// at a boundary B of the 8-bit or the 16-bit encoding (the least linear value of a code),
// so that the rounding alone makes the mean B or B - 1. The mean of N x N samples is
// rounded half up, (sum + floor(N^2 / 2)) div N^2. For an even N the sum N^2 B - N^2 / 2 is
// an exact half and comes out B, and one less comes out B - 1, one more B; for N = 3 no
// sum is a half: 9 B - 5 comes out B - 1, 9 B - 4 comes out B. A truncated mean, or a half
// rounded down or to even, gives another code in some row.
//
// The blocks are grey, of two colours where two can make the sum. For N = 3 and 4 no two
// colours make all the sums at any one boundary (a search over every pair of bytes and
// their counts finds none), so some blocks there have three.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "block_average.h"
#include "linear_light.h"

namespace {

struct SampleRun {
  std::uint8_t byte;
  int count;
};

struct Block {
  std::uint32_t sum;  // of the samples' linear values
  std::vector<SampleRun> samples;
  std::uint32_t want;  // the code of each channel
};

struct Case {
  std::int32_t n;
  int bits;
  std::uint32_t boundary;  // B: the least linear value of code `code`
  std::uint32_t code;
  std::vector<Block> blocks;
};

const Case kCases[] = {
    {2, 8, 7639, 2, {
        {30553, {{1, 3}, {3, 1}}, 1},   // 4 B - 2 - 1
        {30554, {{0, 2}, {3, 2}}, 2},   // 4 B - 2, a half
        {30555, {{0, 1}, {2, 3}}, 2}}},  // 4 B - 2 + 1
    {2, 16, 22916, 1157, {
        {91661, {{4, 3}, {6, 1}}, 1156},   // 4 B - 2 - 1
        {91662, {{0, 1}, {6, 3}}, 1157},   // 4 B - 2, a half
        {91663, {{3, 1}, {5, 3}}, 1157}}},  // 4 B - 2 + 1
    {3, 8, 7237977, 176, {
        {65141788, {{3, 4}, {228, 5}}, 175},               // 9 B - 5
        {65141789, {{34, 1}, {170, 4}, {198, 4}}, 176}}},  // 9 B - 4
    {3, 16, 76896, 3728, {
        {692059, {{37, 2}, {2, 7}}, 3727},             // 9 B - 5
        {692060, {{2, 2}, {11, 3}, {21, 4}}, 3728}}},  // 9 B - 4
    {4, 8, 7639, 2, {
        {122215, {{4, 1}, {10, 2}, {0, 13}}, 1},  // 16 B - 8 - 1
        {122216, {{6, 4}, {0, 12}}, 2},           // 16 B - 8, a half
        {122217, {{8, 3}, {0, 13}}, 2}}},         // 16 B - 8 + 1
    {4, 16, 38193, 1928, {
        {611079, {{1, 3}, {9, 13}}, 1927},           // 16 B - 8 - 1
        {611080, {{3, 4}, {9, 12}}, 1928},           // 16 B - 8, a half
        {611081, {{1, 1}, {5, 4}, {9, 11}}, 1928}}},  // 16 B - 8 + 1
};

// The poster rows as BlockAverage gives them.
class Rows : public PixelRows {
 public:
  void PutPixelRow(std::int32_t y, std::span<const std::uint8_t> bytes) override {
    if (y >= static_cast<std::int32_t>(rows.size())) rows.resize(static_cast<std::size_t>(y) + 1);
    rows[static_cast<std::size_t>(y)].assign(bytes.begin(), bytes.end());
  }
  std::vector<std::vector<std::uint8_t>> rows;
};

std::uint32_t Grey(std::uint8_t v) { return v | std::uint32_t{v} << 8 | std::uint32_t{v} << 16; }

TEST(BlockAverage, RoundsEachMeanHalfUpAtTheEncodingsBoundaries) {
  for (const Case& c : kCases) {
    for (const unsigned threads : {1u, 8u}) {  // averaged in PutRow, and on threads of their own
      SCOPED_TRACE(testing::Message() << "N = " << c.n << ", " << c.bits << " bits, B = "
                                      << c.boundary << ", " << threads << " threads");
      // The table is what it says: B is the boundary of its code.
      if (c.bits == 8) {
        ASSERT_EQ(mandel::Srgb8Of(c.boundary), c.code);
        ASSERT_EQ(mandel::Srgb8Of(c.boundary - 1), c.code - 1);
      } else {
        ASSERT_EQ(mandel::Srgb16Of(c.boundary), c.code);
        ASSERT_EQ(mandel::Srgb16Of(c.boundary - 1), c.code - 1);
      }
      // One poster row, a block a pixel; each block's samples row by row, in the order of
      // its runs.
      const auto width = static_cast<std::int32_t>(c.blocks.size());
      std::vector<std::vector<std::uint32_t>> samples(static_cast<std::size_t>(c.n),
                                                      std::vector<std::uint32_t>(static_cast<std::size_t>(c.n * width)));
      std::int32_t x = 0;
      for (const Block& block : c.blocks) {
        std::uint32_t sum = 0;
        int at = 0;
        for (const SampleRun& run : block.samples) {
          for (int i = 0; i < run.count; ++i, ++at) {
            samples[static_cast<std::size_t>(at / c.n)][static_cast<std::size_t>(x * c.n + at % c.n)] = Grey(run.byte);
            sum += mandel::LinearOf(run.byte);
          }
        }
        ASSERT_EQ(at, c.n * c.n) << "block " << x;
        ASSERT_EQ(sum, block.sum) << "block " << x;
        ++x;
      }

      Rows out;
      BlockAverage average(out, width, 1, c.n, c.bits == 8 ? PixelKind::Rgb8 : PixelKind::Rgb16, {}, threads);
      for (std::int32_t y = 0; y < c.n; ++y) average.PutRow(y, samples[static_cast<std::size_t>(y)]);
      average.Finish();

      std::vector<std::uint8_t> want;
      for (const Block& block : c.blocks) {
        for (int channel = 0; channel < 3; ++channel) {
          if (c.bits == 16) want.push_back(static_cast<std::uint8_t>(block.want >> 8));
          want.push_back(static_cast<std::uint8_t>(block.want));
        }
      }
      ASSERT_EQ(out.rows.size(), 1u);
      EXPECT_EQ(out.rows[0], want);
    }
  }
}

}  // namespace
