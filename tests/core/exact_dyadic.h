// SPDX-License-Identifier: GPL-3.0-or-later
// Exact arithmetic on the values of extended numbers, for tests that check a rounding
// bound against the exact result: a Dyadic is m * 2^e with an integer m of any length, so
// sums, differences and products of long doubles are exact. No division (no test needs
// one), and no attempt at speed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mandel::test {

// Stores a number as a sign, a magnitude in 32-bit limbs and a binary exponent, and computes on it
// without rounding. Each value is kept in one form: the top limb is nonzero, the lowest bit is
// set, and zero is an empty limb vector with exponent 0 and no minus sign. Sums align both
// operands to the smaller exponent and then work on bare magnitudes; comparison is the sign of an
// exact difference. The magnitude helpers may return high zero limbs, so their callers finish with
// Trim.
class Dyadic {
 public:
  Dyadic() = default;
  // Exact for every finite value, subnormals included.
  explicit Dyadic(long double x) {
    if (x == 0) return;
    negative_ = std::signbit(x);
    int e;
    const long double m = std::frexp(std::fabs(x), &e);  // in [1/2, 1)
    // m has at most 64 significant bits, so m * 2^64 is an integer below 2^64 and the cast loses
    // nothing. For x = 1: m = 1/2, e = 1, bits = 2^63 and the exponent is -63; Trim then leaves
    // limb 1 with exponent 0.
    const auto bits = static_cast<std::uint64_t>(std::ldexp(m, 64));
    limbs_ = {static_cast<std::uint32_t>(bits), static_cast<std::uint32_t>(bits >> 32)};
    exponent_ = e - 64;
    Trim();
  }
  static Dyadic PowerOfTwo(int e) {
    Dyadic d;
    d.limbs_ = {1};
    d.exponent_ = e;
    return d;
  }

  friend Dyadic operator-(Dyadic a) {
    // Zero keeps its plus sign, since it has just one form.
    a.negative_ = !a.negative_ && !a.limbs_.empty();
    return a;
  }
  friend Dyadic Abs(Dyadic a) {
    a.negative_ = false;
    return a;
  }
  friend Dyadic operator+(const Dyadic& a, const Dyadic& b) {
    if (a.limbs_.empty()) return b;
    if (b.limbs_.empty()) return a;
    // With the smaller exponent as the common one, both magnitudes shift left only and no bit
    // drops out: 3 * 2^4 + 1 becomes 48 + 1 at exponent 0.
    const int e = std::min(a.exponent_, b.exponent_);
    const Limbs x = Shifted(a.limbs_, a.exponent_ - e);
    const Limbs y = Shifted(b.limbs_, b.exponent_ - e);
    Dyadic sum;
    sum.exponent_ = e;
    if (a.negative_ == b.negative_) {
      sum.limbs_ = AddMagnitudes(x, y);
      sum.negative_ = a.negative_;
    } else if (CompareMagnitudes(x, y) >= 0) {
      sum.limbs_ = SubtractMagnitudes(x, y);
      sum.negative_ = a.negative_;
    } else {
      sum.limbs_ = SubtractMagnitudes(y, x);
      sum.negative_ = b.negative_;
    }
    sum.Trim();
    return sum;
  }
  friend Dyadic operator-(const Dyadic& a, const Dyadic& b) { return a + -b; }
  friend Dyadic operator*(const Dyadic& a, const Dyadic& b) {
    Dyadic product;
    if (a.limbs_.empty() || b.limbs_.empty()) return product;
    product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
        const std::uint64_t t = static_cast<std::uint64_t>(a.limbs_[i]) * b.limbs_[j] +
                                product.limbs_[i + j] + carry;
        product.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      // Earlier rows end one limb below this one, so the assignment overwrites only the initial
      // zero.
      product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    product.exponent_ = a.exponent_ + b.exponent_;
    product.negative_ = a.negative_ != b.negative_;
    product.Trim();
    return product;
  }
  // The sign of a - b: -1, 0 or 1.
  friend int Compare(const Dyadic& a, const Dyadic& b) {
    const Dyadic d = a - b;
    return d.limbs_.empty() ? 0 : (d.negative_ ? -1 : 1);
  }
  friend bool operator<=(const Dyadic& a, const Dyadic& b) { return Compare(a, b) <= 0; }
  friend bool operator<(const Dyadic& a, const Dyadic& b) { return Compare(a, b) < 0; }

  // The nearest long double (for messages only).
  long double Approx() const {
    long double v = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) v = v * 0x1p32L + limbs_[i];
    return (negative_ ? -1 : 1) * std::ldexp(v, exponent_);
  }

 private:
  using Limbs = std::vector<std::uint32_t>;  // least significant first

  // Drops high zero limbs and low zero bits (which only shifts the exponent).
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    // Zero must leave here: the scan below needs a set bit to stop at.
    if (limbs_.empty()) {
      negative_ = false;
      exponent_ = 0;
      return;
    }
    int zeros = 0;
    while (((limbs_[static_cast<std::size_t>(zeros) / 32] >> (zeros % 32)) & 1) == 0) ++zeros;
    if (zeros > 0) {
      limbs_ = ShiftedRight(limbs_, zeros);
      exponent_ += zeros;
    }
  }
  // x * 2^bits for bits >= 0. Whole limbs become low zeros: 35 bits are one zero limb and a shift
  // by 3.
  static Limbs Shifted(const Limbs& x, int bits) {
    Limbs r(static_cast<std::size_t>(bits / 32), 0);
    const int s = bits % 32;
    std::uint32_t carry = 0;
    for (const std::uint32_t limb : x) {
      // A shift by 32 - s = 32 would be undefined for a 32-bit limb, hence the separate case for s
      // == 0.
      r.push_back(s == 0 ? limb : (limb << s) | carry);
      carry = s == 0 ? 0 : limb >> (32 - s);
    }
    r.push_back(carry);
    return r;
  }
  static Limbs ShiftedRight(const Limbs& x, int bits) {
    const auto skip = static_cast<std::size_t>(bits / 32);
    const int s = bits % 32;
    Limbs r;
    for (std::size_t i = skip; i < x.size(); ++i) {
      const std::uint32_t high = i + 1 < x.size() ? x[i + 1] : 0;
      r.push_back(s == 0 ? x[i] : (x[i] >> s) | (high << (32 - s)));
    }
    while (!r.empty() && r.back() == 0) r.pop_back();
    return r;
  }
  static int CompareMagnitudes(const Limbs& x, const Limbs& y) {
    const std::size_t n = std::max(x.size(), y.size());
    for (std::size_t i = n; i-- > 0;) {
      // Lengths alone do not order the operands, since Shifted always appends a carry limb that
      // may be 0; absent limbs count as 0.
      const std::uint32_t a = i < x.size() ? x[i] : 0;
      const std::uint32_t b = i < y.size() ? y[i] : 0;
      if (a != b) return a < b ? -1 : 1;
    }
    return 0;
  }
  static Limbs AddMagnitudes(const Limbs& x, const Limbs& y) {
    Limbs r;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
      carry += (i < x.size() ? x[i] : 0ull) + (i < y.size() ? y[i] : 0ull);
      r.push_back(static_cast<std::uint32_t>(carry));
      carry >>= 32;
    }
    r.push_back(static_cast<std::uint32_t>(carry));
    return r;
  }
  // x - y for x >= y.
  static Limbs SubtractMagnitudes(const Limbs& x, const Limbs& y) {
    Limbs r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      // d is at least -2^32, so adding 2^32 after a borrow brings it back into the range of a
      // limb.
      std::int64_t d = static_cast<std::int64_t>(x[i]) - (i < y.size() ? y[i] : 0) - borrow;
      borrow = d < 0 ? 1 : 0;
      r.push_back(static_cast<std::uint32_t>(d + (borrow << 32)));
    }
    return r;
  }

  // The value is the sum of limbs_[i] * 2^(32 i), times 2^exponent_, negated if negative_ is set.
  bool negative_ = false;
  Limbs limbs_;
  int exponent_ = 0;
};

}  // namespace mandel::test
