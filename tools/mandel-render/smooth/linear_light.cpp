// SPDX-License-Identifier: GPL-3.0-or-later
#include "linear_light.h"

namespace mandel::linear_light {

#include "linear_light_tables.inc"

namespace {

// [i] = the code of m = i << shift: the number of boundaries at or below it.
template <typename Code, std::size_t kBuckets, std::size_t kCodes>
constexpr std::array<Code, kBuckets> BucketsOf(const std::array<std::uint32_t, kCodes>& starts,
                                               int shift) {
  std::array<Code, kBuckets> buckets{};
  std::size_t code = 0;
  for (std::size_t i = 0; i < kBuckets; ++i) {
    const std::uint32_t m = static_cast<std::uint32_t>(i) << shift;
    while (starts[code + 1] <= m) ++code;  // the last entry is above every m
    buckets[i] = static_cast<Code>(code);
  }
  return buckets;
}

// A million buckets are past what the compiler evaluates at compile time, so these are
// formed when the program starts (about 2 ms, with the pages of the table).
std::array<std::uint16_t, kSrgb16Buckets> Srgb16Buckets() {
  return BucketsOf<std::uint16_t, kSrgb16Buckets>(kSrgb16Start, kSrgb16BucketShift);
}

}  // namespace

constexpr std::array<std::uint8_t, kSrgb8Buckets> kSrgb8Bucket =
    BucketsOf<std::uint8_t, kSrgb8Buckets>(kSrgb8Start, kSrgb8BucketShift);
const std::array<std::uint16_t, kSrgb16Buckets> kSrgb16Bucket = Srgb16Buckets();

}  // namespace mandel::linear_light
