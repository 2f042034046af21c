// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstring>

#include "fault.h"
#include "fractal.h"

namespace mandel {
namespace {

constexpr int kExtendedBias = 16383;
constexpr int kSixByteBias = 129;
// Extended biased exponent minus six-byte biased exponent for the same power of two.
constexpr int kBiasDifference = kExtendedBias - kSixByteBias;
constexpr int kFractionBits = 39;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;

struct ExtendedParts {
  std::uint64_t significand;  // the integer bit is bit 63
  int exponent;               // biased; 0 for zero and subnormals, 0x7FFF for inf and NaN
  bool negative;
};

// The x87 format in memory: 8 bytes of significand, then sign and exponent in 2 bytes.
ExtendedParts Split(long double v) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &v, sizeof v);
  ExtendedParts p;
  std::memcpy(&p.significand, raw, 8);
  const unsigned signExponent = raw[8] | (raw[9] << 8);
  p.exponent = static_cast<int>(signExponent & 0x7FFF);
  p.negative = (signExponent & 0x8000) != 0;
  return p;
}

}  // namespace

long double FromSixByte(const SixByteReal& r) {
  const auto& b = r.bytes;
  if (b[0] == 0) return 0.0L;
  std::uint64_t fraction = b[1];
  for (int i = 2; i <= 5; ++i) fraction |= std::uint64_t{b[i]} << (8 * (i - 1));
  fraction &= kFractionMask;
  const std::uint64_t significand = (std::uint64_t{1} << kFractionBits) | fraction;
  // A 40-bit integer and a power of two within the extended range: both steps are exact.
  const long double magnitude =
      std::ldexp(static_cast<long double>(significand), b[0] - kSixByteBias - kFractionBits);
  return (b[5] & 0x80) ? -magnitude : magnitude;
}

SixByteReal ToSixByte(long double v) {
  const ExtendedParts p = Split(v);
  // Keep the upper 40 bits and add one if the 41st is set; the bits below it are ignored,
  // which makes this ties-away-from-zero on the magnitude.
  std::uint64_t kept = p.significand >> 24;
  if ((p.significand >> 23) & 1) ++kept;
  int exponent = p.exponent;
  if (kept >> 40) {
    kept >>= 1;
    ++exponent;
  }
  const int e = exponent - kBiasDifference;
  SixByteReal r{};
  if (e <= 0) return r;  // zero, subnormal or below 2^-128: zero, the sign is lost
  if (e >= 256) throw ArithmeticFault(FaultKind::Overflow);  // includes inf and NaN
  const std::uint64_t fraction = kept & kFractionMask;
  r.bytes[0] = static_cast<std::uint8_t>(e);
  for (int i = 1; i <= 5; ++i) r.bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
  if (p.negative) r.bytes[5] |= 0x80;
  return r;
}

}  // namespace mandel
