// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimal_to_extended.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fault.h"

namespace mandel {
namespace {

using U128 = unsigned __int128;

// A natural number of any size: 32-bit limbs, least significant first, no zero limb on top.
class BigNat {
 public:
  bool IsZero() const { return limbs_.empty(); }

  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + std::bit_width(limbs_.back());
  }

  // this = this * factor + addend
  void MulAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void MulPow5(int exponent) {
    constexpr std::uint32_t kPow5To13 = 1220703125;  // the largest power of 5 in 32 bits
    for (; exponent >= 13; exponent -= 13) MulAdd(kPow5To13, 0);
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) rest *= 5;
    MulAdd(rest, 0);
  }

  void ShiftLeft(int bits) {
    if (limbs_.empty()) return;
    const int part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t out = limb >> (32 - part);
        limb = (limb << part) | carry;
        carry = out;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
  }

  void ShiftRightOne() {
    std::uint32_t carry = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint32_t out = limbs_[i] & 1;
      limbs_[i] = (limbs_[i] >> 1) | (carry << 31);
      carry = out;
    }
    Trim();
  }

  // Requires other <= *this.
  void Subtract(const BigNat& other) {
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size() && (i < other.limbs_.size() || borrow != 0); ++i) {
      const std::uint64_t sub =
          std::uint64_t{i < other.limbs_.size() ? other.limbs_[i] : 0u} + borrow;
      borrow = limbs_[i] < sub ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(limbs_[i] - sub);
    }
    Trim();
  }

  friend bool operator>=(const BigNat& a, const BigNat& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() > b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] > b.limbs_[i];
    }
    return true;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint32_t> limbs_;
};

BigNat FromDigits(std::string_view digits) {
  BigNat n;
  std::size_t chunk = digits.size() % 9 == 0 ? 9 : digits.size() % 9;
  for (std::size_t i = 0; i < digits.size(); i += chunk, chunk = 9) {
    std::uint32_t value = 0;
    std::uint32_t scale = 1;
    for (std::size_t j = i; j < i + chunk; ++j) {
      value = value * 10 + static_cast<std::uint32_t>(digits[j] - '0');
      scale *= 10;
    }
    n.MulAdd(scale, value);
  }
  return n;
}

int BitWidth(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(v));
}

constexpr int kSmallestSubnormalExponent = -16445;  // 2^-16445 is the smallest subnormal
constexpr int kQuotientTopBit = 66;  // 64 significant bits, a rounding bit and one to spare

}  // namespace

long double DecimalToExtended(std::string_view digits, int power) {
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0.0L;
  digits.remove_prefix(first);

  // The value lies in [10^(n-1+power), 10^(n+power)). 10^4933 is above the largest
  // extended value; 10^-4952 is below half the smallest subnormal (about 1.8e-4951).
  const auto n = static_cast<std::int64_t>(digits.size());
  if (n - 1 + power >= 4933) throw ArithmeticFault(FaultKind::Overflow);
  if (n + power <= -4952) return 0.0L;

  // value = numerator / denominator * 2^binary_exponent, with 10^power split into 5s and 2s.
  BigNat numerator = FromDigits(digits);
  BigNat denominator;
  denominator.MulAdd(1, 1);
  if (power >= 0) {
    numerator.MulPow5(power);
  } else {
    denominator.MulPow5(-power);
  }
  int binary_exponent = power;

  // Scale so that the quotient has 66 or 67 bits; what the division leaves over only
  // tells whether the value lies above the quotient (the sticky bit).
  const int shift = kQuotientTopBit - (numerator.BitLength() - denominator.BitLength());
  if (shift >= 0) {
    numerator.ShiftLeft(shift);
  } else {
    denominator.ShiftLeft(-shift);
  }
  binary_exponent -= shift;

  U128 quotient = 0;
  denominator.ShiftLeft(kQuotientTopBit);
  for (int bit = kQuotientTopBit; bit >= 0; --bit) {
    if (numerator >= denominator) {
      numerator.Subtract(denominator);
      quotient |= U128{1} << bit;
    }
    denominator.ShiftRightOne();
  }
  const bool sticky = !numerator.IsZero();

  // Keep 64 significant bits, or fewer where the value reaches into the subnormal range.
  const int top = BitWidth(quotient) - 1 + binary_exponent;
  const int lowest = std::max(top - 63, kSmallestSubnormalExponent);
  const int drop = lowest - binary_exponent;  // at least 2
  if (drop > BitWidth(quotient)) return 0.0L;  // even the rounding bit lies above the quotient

  const U128 half = U128{1} << (drop - 1);
  const U128 rest = quotient & ((U128{1} << drop) - 1);
  U128 kept = quotient >> drop;
  if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;

  // kept is at most 2^64 and lies on the grid of the format, so both steps are exact.
  const long double result = std::ldexp(static_cast<long double>(kept), lowest);
  if (std::isinf(result)) throw ArithmeticFault(FaultKind::Overflow);
  return result;
}

}  // namespace mandel
