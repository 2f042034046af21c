// SPDX-License-Identifier: GPL-3.0-or-later
// sRGB channels to linear light and back, exactly and in integers, so that the average of
// a pixel's samples comes out the same bytes on every machine. A linear value is an
// integer m in 0..S, S = 2^24 - 1, standing for m / S:
//   LinearOf(v) = round(S lin(v / 255)), lin(u) = u / 12.92 for u <= 0.04045, else
//                 ((u + 0.055) / 1.055)^2.4
//   Srgb8Of(m)  = round(255 srgb(m / S)), Srgb16Of(m) = round(65535 srgb(m / S)),
//                 srgb(x) = 12.92 x for x <= 0.0031308, else 1.055 x^(1/2.4) - 0.055
// with every round() half up, the constants the exact decimals written. No value meets a
// tie, and both encodings grow with m, also across the junction of their pieces (there the
// power piece starts 2.9e-8 below the linear one, but one step of m gains 25 times that).
// Every byte comes back from its linear value: Srgb8Of(LinearOf(v)) == v and
// Srgb16Of(LinearOf(v)) == 257 v.
//
// All three are table lookups with no floating point: LinearOf one load, Srgb8Of and
// Srgb16Of a bucket found by m's top bits and at most one step forward over the boundaries
// of the codes. The tables are generated (linear_light_tables.inc); the 8-bit buckets are
// formed from them at compile time, the 16-bit ones (a million, 2 MiB) at the first call,
// so that a run that encodes nothing in 16 bits does not pay their 2 ms. An m above S
// reads as S.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace mandel {

inline constexpr std::uint32_t kLinearScale = (1u << 24) - 1;  // S

namespace linear_light {

// The exact tables, generated in integers with GMP and checked in the suite against
// their defining inequalities.
// [v] = LinearOf(v).
extern const std::array<std::uint32_t, 256> kLinearOfByte;
// [k] = the least m with Srgb8Of(m) >= k, for k in 1..255; [0] = 0 and [256] = 2^32 - 1,
// above every m, so that a lookup never steps past the top code.
extern const std::array<std::uint32_t, 257> kSrgb8Start;
// [k] = the least m with Srgb16Of(m) >= k, for k in 1..65535; [0] = 0, [65536] = 2^32 - 1.
extern const std::array<std::uint32_t, 65537> kSrgb16Start;

// The code of the least m of each bucket of m's. A bucket is narrower than the least
// distance between two boundaries (5092 m's in 8 bits, 19 in 16), so at most one boundary
// lies inside it.
inline constexpr int kSrgb8BucketShift = 12;
inline constexpr int kSrgb16BucketShift = 4;
inline constexpr std::size_t kSrgb8Buckets = (kLinearScale >> kSrgb8BucketShift) + 1;
inline constexpr std::size_t kSrgb16Buckets = (kLinearScale >> kSrgb16BucketShift) + 1;
extern const std::array<std::uint8_t, kSrgb8Buckets> kSrgb8Bucket;
// Formed at the first call, on whichever thread makes it.
const std::array<std::uint16_t, kSrgb16Buckets>& Srgb16Bucket();

}  // namespace linear_light

// round(S lin(v / 255)).
inline std::uint32_t LinearOf(std::uint8_t v) { return linear_light::kLinearOfByte[v]; }

// round(255 srgb(m / S)).
inline std::uint8_t Srgb8Of(std::uint32_t m) {
  m = std::min(m, kLinearScale);
  unsigned code = linear_light::kSrgb8Bucket[m >> linear_light::kSrgb8BucketShift];
  code += m >= linear_light::kSrgb8Start[code + 1] ? 1 : 0;
  return static_cast<std::uint8_t>(code);
}

// round(65535 srgb(m / S)).
inline std::uint16_t Srgb16Of(std::uint32_t m) {
  m = std::min(m, kLinearScale);
  static const std::array<std::uint16_t, linear_light::kSrgb16Buckets>& buckets = linear_light::Srgb16Bucket();
  unsigned code = buckets[m >> linear_light::kSrgb16BucketShift];
  code += m >= linear_light::kSrgb16Start[code + 1] ? 1 : 0;
  return static_cast<std::uint16_t>(code);
}

}  // namespace mandel
