// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "image_surface.h"

namespace mandel {
namespace {

constexpr std::int32_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMinInt32 = std::numeric_limits<std::int32_t>::min();

// A run sets exactly what setting its pixels one by one sets, clipped at every edge.
TEST(ImageSurface, RunMatchesPixelByPixel) {
  struct Case { std::int32_t x, y, count; };
  const Case kCases[] = {
      {0, 0, 5},          {1, 2, 3},        {-2, 1, 4},  // cut on the left
      {3, 1, 4},                                          // cut on the right
      {-3, 2, 12},                                        // cut on both sides
      {0, -1, 5},         {0, 3, 5},        {5, 0, 2},   {-2, 0, 2},  // wholly outside
      {2, 1, 0},          {kMaxInt32 - 1, 0, 2},          {kMinInt32, 1, 3},
  };
  for (const auto& c : kCases) {
    std::vector<std::uint32_t> colours;
    for (std::int32_t i = 0; i < c.count; ++i) colours.push_back(0x010203u * (i + 1));
    ImageSurface run(5, 3), single(5, 3);
    run.SetPixels(c.x, c.y, colours.data(), c.count);
    for (std::int32_t i = 0; i < c.count; ++i) {
      const std::int64_t x = std::int64_t{c.x} + i;
      if (x <= kMaxInt32) single.SetPixel(static_cast<std::int32_t>(x), c.y, colours[i]);
    }
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(run.Pixel(x, y), single.Pixel(x, y))
            << "run " << c.x << ", " << c.y << " x " << c.count << " at " << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace mandel
