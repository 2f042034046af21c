// SPDX-License-Identifier: GPL-3.0-or-later
// The linear-light tables against exact rationals, entry by entry, and the lookups built
// on them over every linear value. Real powers are compared through integer powers of
// integers (y < x^(5/12) exactly when y^12 < x^5 for positive x and y), so nothing here
// rounds, and nothing repeats how the tables were made: the generator takes fifth roots,
// this checks the inequalities that define each entry.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "linear_light.h"

namespace {

using mandel::kLinearScale;
namespace ll = mandel::linear_light;

const mpz_class kS = kLinearScale;

mpz_class Pow(const mpz_class& x, unsigned long e) {
  mpz_class r;
  mpz_pow_ui(r.get_mpz_t(), x.get_mpz_t(), e);
  return r;
}

// The last m of the linear piece of the encoding: m / S <= 0.0031308.
const mpz_class kLastLinear = 31308 * kS / 10000000;

// The sign of srgb(m / S) - (2k - 1) / 2B: positive where round(B srgb(m / S)) >= k with
// no tie, zero at a tie. For the power piece, srgb(x) > c exactly when
// x^(5/12) > (c + 0.055) / 1.055 = p / q, that is when x^5 q^12 > p^12.
class EncodingAgainst {
 public:
  explicit EncodingAgainst(unsigned big_b)
      : b_(big_b), q12_(Pow(2110 * b_, 12)), s5_(Pow(kS, 5)) {}

  int Sign(const mpz_class& m, unsigned k) const {
    const mpz_class twice_k = 2 * k - 1;
    if (m <= kLastLinear) return sgn(mpz_class(2584 * b_ * m - 100 * kS * twice_k));
    const mpz_class p12 = Pow(110 * b_ + 1000 * twice_k, 12);
    return sgn(mpz_class(Pow(m, 5) * q12_ - p12 * s5_));
  }

 private:
  mpz_class b_, q12_, s5_;
};

TEST(LinearLight, DecodingIsRoundedExactlyWithNoTie) {
  for (unsigned v = 0; v < 256; ++v) {
    const mpz_class d = mandel::LinearOf(static_cast<std::uint8_t>(v));
    // d - 1/2 < S lin(v / 255) < d + 1/2, both strict: no tie.
    if (v * 100000 <= 4045 * 255) {
      // S lin = S v / (255 * 12.92) = 100 S v / 329460.
      const mpz_class twice_s_lin_num = 200 * kS * v;
      EXPECT_LT((2 * d - 1) * 329460, twice_s_lin_num) << "v " << v;
      EXPECT_GT((2 * d + 1) * 329460, twice_s_lin_num) << "v " << v;
    } else {
      // lin = (a / b)^(12/5); (S (a / b)^(12/5))^5 against ((2d -+ 1) / 2)^5.
      const mpz_class a = 1000 * v + 14025;
      const mpz_class b12 = Pow(269025, 12);
      const mpz_class value = 32 * Pow(kS, 5) * Pow(a, 12);
      EXPECT_LT(Pow(2 * d - 1, 5) * b12, value) << "v " << v;
      EXPECT_GT(Pow(2 * d + 1, 5) * b12, value) << "v " << v;
    }
  }
}

// Each piece of srgb grows with x, but at their junction the power piece starts a little
// below the linear one (by 2.9e-8): the encodings grow with m, and their boundaries define
// them, only because the first m of the power piece is still above the last linear value.
TEST(LinearLight, EncodingGrowsAcrossTheJunction) {
  const mpz_class m = kLastLinear;
  ASSERT_LE(m * 10000000, 31308 * kS);
  ASSERT_GT((m + 1) * 10000000, 31308 * kS);
  // srgb(m / S) = 12.92 m / S = y, and (y + 0.055) / 1.055 = n / d.
  const mpz_class n = 12920 * m + 55 * kS;
  const mpz_class d = 1055 * kS;
  // (n / d)^12 < ((m + 1) / S)^5.
  EXPECT_LT(Pow(n, 12) * Pow(kS, 5), Pow(m + 1, 5) * Pow(d, 12));
}

struct Table {
  const char* name;
  unsigned big_b;
  const std::uint32_t* starts;  // starts[0..big_b + 1]
};

TEST(LinearLight, BoundariesAreTheLeastValuesOfEachCodeWithNoTie) {
  const Table tables[] = {{"8 bits", 255, ll::kSrgb8Start.data()},
                          {"16 bits", 65535, ll::kSrgb16Start.data()}};
  for (const Table& t : tables) {
    const EncodingAgainst encoding(t.big_b);
    EXPECT_EQ(t.starts[0], 0u) << t.name;
    EXPECT_EQ(t.starts[t.big_b + 1], std::numeric_limits<std::uint32_t>::max()) << t.name;
    EXPECT_LE(t.starts[t.big_b], kLinearScale) << t.name;
    int faults = 0;
    for (unsigned k = 1; k <= t.big_b && faults < 10; ++k) {
      const std::uint32_t m = t.starts[k];
      // Increasing from starts[0] = 0, so m - 1 is a linear value.
      const bool rises = m > t.starts[k - 1];
      const bool reaches = encoding.Sign(m, k) > 0;
      const bool below = rises && encoding.Sign(m - 1, k) < 0;
      if (!(rises && reaches && below)) {
        ++faults;
        ADD_FAILURE() << t.name << ": code " << k << " from " << m << (rises ? "" : " (not rising)")
                      << (reaches ? "" : " (not reached or a tie)")
                      << (below ? "" : " (reached before)");
      }
    }
  }
}

// Every m, walked with the code it must have by the boundaries: the buckets and the step
// forward over them, on both sides of every boundary.
TEST(LinearLight, LookupsFollowTheBoundariesForEveryValue) {
  unsigned code8 = 0;
  unsigned code16 = 0;
  int faults = 0;
  for (std::uint32_t m = 0; m <= kLinearScale && faults < 10; ++m) {
    while (ll::kSrgb8Start[code8 + 1] <= m) ++code8;
    while (ll::kSrgb16Start[code16 + 1] <= m) ++code16;
    const unsigned got8 = mandel::Srgb8Of(m);
    const unsigned got16 = mandel::Srgb16Of(m);
    if (got8 != code8 || got16 != code16) {
      ++faults;
      ADD_FAILURE() << "m " << m << ": " << got8 << " and " << got16 << ", want " << code8
                    << " and " << code16;
    }
  }
  EXPECT_EQ(code8, 255u);
  EXPECT_EQ(code16, 65535u);
}

TEST(LinearLight, EndsAndValuesAboveTheScale) {
  struct Case {
    std::uint32_t m;
    unsigned want8, want16;
  };
  constexpr Case kCases[] = {
      {0, 0, 0},
      {kLinearScale, 255, 65535},
      {kLinearScale + 1, 255, 65535},
      {std::numeric_limits<std::uint32_t>::max(), 255, 65535},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(mandel::Srgb8Of(c.m), c.want8) << "m " << c.m;
    EXPECT_EQ(mandel::Srgb16Of(c.m), c.want16) << "m " << c.m;
  }
  EXPECT_EQ(mandel::LinearOf(0), 0u);
  EXPECT_EQ(mandel::LinearOf(255), kLinearScale);
}

TEST(LinearLight, EveryByteComesBackFromItsLinearValue) {
  for (unsigned v = 0; v < 256; ++v) {
    const std::uint32_t m = mandel::LinearOf(static_cast<std::uint8_t>(v));
    EXPECT_EQ(mandel::Srgb8Of(m), v) << "v " << v;
    EXPECT_EQ(mandel::Srgb16Of(m), v * 257) << "v " << v;
  }
}

}  // namespace
