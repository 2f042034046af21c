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

}  // namespace

constexpr std::array<std::uint8_t, kSrgb8Buckets> kSrgb8Bucket =
    BucketsOf<std::uint8_t, kSrgb8Buckets>(kSrgb8Start, kSrgb8BucketShift);
// A million buckets are past what the compiler evaluates at compile time.
const std::array<std::uint16_t, kSrgb16Buckets>& Srgb16Bucket() {
  static const std::array<std::uint16_t, kSrgb16Buckets> buckets =
      BucketsOf<std::uint16_t, kSrgb16Buckets>(kSrgb16Start, kSrgb16BucketShift);
  return buckets;
}

}  // namespace mandel::linear_light
