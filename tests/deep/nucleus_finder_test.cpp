// SPDX-License-Identifier: GPL-3.0-or-later
// Nuclei found from views and proved, against roots computed here by Newton's method in
// Arb's balls (midpoints kept, 1024 bits), independently of the finder's own code.
#include "nucleus_finder.h"

#include <acb.h>
#include <gtest/gtest.h>

#include <complex>
#include <string>

#include "decimal_rounding.h"
#include "dyadic_point.h"
#include "nucleus_proof.h"

namespace {

using namespace mandel::deep;

constexpr slong kBits = 1024;

// "-0.123" as the exact rational it says.
Rational Decimal(const std::string& text) {
  std::string digits;
  std::int64_t places = 0;
  bool point = false;
  for (const char ch : text) {
    if (ch == '.') {
      point = true;
    } else if (ch != '-') {
      digits += ch;
      if (point) ++places;
    }
  }
  Rational r;
  fmpz_set_str(fmpq_numref(r.get()), digits.c_str(), 10);
  r = r / PowerOfTen(places);
  return text.front() == '-' ? -r : r;
}

// A root of F_p by Newton's method from x + y i, at kBits, the midpoints kept.
void ReferenceRoot(const Rational& x, const Rational& y, std::int64_t p, acb_t root) {
  acb_t z, dz, t;
  acb_init(z);
  acb_init(dz);
  acb_init(t);
  arb_set_fmpq(acb_realref(root), x.get(), kBits);
  arb_set_fmpq(acb_imagref(root), y.get(), kBits);
  for (int step = 0; step < 200; ++step) {
    acb_set(z, root);
    acb_one(dz);
    for (std::int64_t k = 1; k < p; ++k) {
      acb_mul(dz, dz, z, kBits);
      acb_mul_2exp_si(dz, dz, 1);
      acb_add_ui(dz, dz, 1, kBits);
      acb_sqr(z, z, kBits);
      acb_add(z, z, root, kBits);
      acb_get_mid(z, z);
      acb_get_mid(dz, dz);
    }
    acb_div(t, z, dz, kBits);
    acb_sub(root, root, t, kBits);
    acb_get_mid(root, root);
  }
  acb_clear(z);
  acb_clear(dz);
  acb_clear(t);
}

// |1 / (b l^2)| at the root, its orbit at kBits, l and b in long doubles.
long double ReferenceSize(const acb_t root, std::int64_t p) {
  acb_t z;
  acb_init(z);
  acb_set(z, root);
  std::complex<long double> l = 1, b = 1;
  for (std::int64_t j = 1; j < p; ++j) {
    const std::complex<long double> zj(arf_get_d(arb_midref(acb_realref(z)), ARF_RND_NEAR),
                                       arf_get_d(arb_midref(acb_imagref(z)), ARF_RND_NEAR));
    l *= 2.0L * zj;
    b += 1.0L / l;
    acb_sqr(z, z, kBits);
    acb_add(z, z, root, kBits);
    acb_get_mid(z, z);
  }
  acb_clear(z);
  return std::abs(1.0L / (b * l * l));
}

long double ToLongDouble(const Rational& q) {
  arf_t x;
  arf_init(x);
  arf_set_fmpq(x, q.get(), 64, ARF_RND_NEAR);
  const long double value = arf_get_d(x, ARF_RND_NEAR);
  arf_clear(x);
  return value;
}

struct View {
  const char* name;
  const char* x;
  const char* y;
  const char* pixelSize;
  std::int64_t side;  // width and height
  std::int64_t period;
};

// The period-897 nucleus lies in the seahorse valley, about 4e-8 from the point
// -0.7436438870371587 + 0.1318259042053988i; a view of pixel size 1e-12 there points
// Newton's method elsewhere, so the view is centred near it.
const View kViews[] = {
    {"period 2", "-0.98", "0.01", "0.001", 100, 2},
    {"period 3, real", "-1.7548", "0.0001", "0.000001", 200, 3},
    {"period 3, upper", "-0.1226", "0.7449", "0.000001", 200, 3},
    {"period 3, lower", "-0.1226", "-0.7449", "0.000001", 200, 3},
    {"period 4", "-1.3107", "0", "0.000001", 200, 4},
    {"period 897", "-0.7436439240450458611", "0.1318259199334817657", "0.0000000000001", 611, 897},
};

TEST(NucleusFinder, FindsAndProvesTheKnownNuclei) {
  for (const View& v : kViews) {
    SCOPED_TRACE(v.name);
    const Rational x = Decimal(v.x), y = Decimal(v.y);
    const FoundNucleus found =
        FindNucleus(x, y, HalfDiagonalBound(Decimal(v.pixelSize), v.side, v.side), 100000);
    EXPECT_EQ(found.period, v.period);

    acb_t root, printed;
    acb_init(root);
    acb_init(printed);
    ReferenceRoot(x, y, v.period, root);
    arb_set_fmpq(acb_realref(printed), found.centreX.get(), kBits);
    arb_set_fmpq(acb_imagref(printed), found.centreY.get(), kBits);
    acb_sub(printed, printed, root, kBits);
    mag_t distance;
    mag_init(distance);
    acb_get_mag(distance, printed);
    arf_t radius, far;
    arf_init(radius);
    arf_init(far);
    arf_set_fmpq(radius, found.radius.get(), kBits, ARF_RND_DOWN);
    arf_set_mag(far, distance);
    EXPECT_LE(arf_cmp(far, radius), 0) << "the reference root lies outside the printed ball";

    // A ball far below the minibrot, and a centre of no more places than it needs: the
    // radius's own decimal place and two more.
    const long double size = ReferenceSize(root, v.period);
    EXPECT_NEAR(ToLongDouble(found.size) / size, 1.0L, 1e-9L);
    EXPECT_LT(ToLongDouble(found.radius), size * 1e-15L);
    const std::int64_t places = -DecimalExponent(found.radius) + 2;
    for (const Rational* part : {&found.centreX, &found.centreY}) {
      EXPECT_EQ(RoundToPlaces(*part, places), *part) << part->Fraction();
    }
    mag_clear(distance);
    arf_clear(radius);
    arf_clear(far);
    acb_clear(root);
    acb_clear(printed);
  }
}

TEST(NucleusFinder, SizeOfThePeriod2BulbIsAHalf) {
  // z_1 = -1: l = -2, b = 1 - 1/2, so 1 / (b l^2) = 1/2.
  const FoundNucleus found = FindNucleus(Rational(-1), Rational(0), Rational(1, 100), 10);
  EXPECT_EQ(found.centreX, Rational(-1));
  EXPECT_EQ(found.centreY, Rational(0));
  EXPECT_EQ(found.size, Rational(1, 2));
}

TEST(NucleusFinder, RefusesViewsThatTellNoNucleus) {
  struct Case {
    const char* name;
    Rational x, y, radius;
    std::int64_t depth;
    const char* says;
  };
  const Case cases[] = {
      {"outside the set", Rational(1), Rational(1), Rational(1, 10), 100,
       "no nucleus up to the depth 100: every point of the view escapes by round"},
      {"inside the main cardioid", Rational(-1, 10), Rational(1, 10), Rational(1, 1000), 50,
       "no nucleus up to the depth 50: the view's disc holds 0 at no round from 2 to 50"},
      {"the whole set", Rational(-1, 2), Rational(0), Rational(3), 100,
       "no nucleus told: at round 2 the view's disc holds every orbit"},
      {"depth 1", Rational(-1), Rational(0), Rational(1, 100), 1,
       "no nucleus up to the depth 1: the view's disc holds 0 at no round from 2 to 1"},
  };
  for (const Case& c : cases) {
    try {
      FindNucleus(c.x, c.y, c.radius, c.depth);
      ADD_FAILURE() << c.name << ": found a nucleus";
    } catch (const NucleusNotFound& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(c.says), std::string::npos)
          << c.name << ": " << refusal.what();
    }
  }
}

// A root of F_p whose period is a proper divisor of p is refused by the divisors' test;
// a point that is no root of F_p fails the Krawczyk test.
TEST(NucleusFinder, RefusesAPeriodThatIsNotTheNucleus) {
  struct Case {
    const char* name;
    Rational x, y;
    std::int64_t period;
    const char* says;
  };
  const Case cases[] = {
      {"period 3 taken for 6", Decimal("-1.7548"), Rational(0), 6, "lower period: F_3 (3 divides 6) does not exclude 0"},
      {"period 2 taken for 4", Decimal("-0.99"), Rational(0), 4, "lower period: F_2 (2 divides 4) does not exclude 0"},
      {"period 1 taken for 2", Decimal("0.001"), Decimal("0.001"), 2, "lower period: F_1 (1 divides 2) does not exclude 0"},
  };
  for (const Case& c : cases) {
    try {
      FindNucleusOfPeriod(c.x, c.y, Rational(1, 10000), c.period);
      ADD_FAILURE() << c.name << ": proved";
    } catch (const NucleusNotFound& refusal) {
      EXPECT_NE(std::string(refusal.what()).find(c.says), std::string::npos)
          << c.name << ": " << refusal.what();
    }
  }
}

TEST(NucleusProof, DecidesTheBallAboutANucleusForEachPeriodAsked) {
  struct Case {
    const char* name;
    const char* x;
    std::int64_t nucleusPeriod, askedPeriod;
    ProofOutcome want;
    std::int64_t divisor;
  };
  const Case cases[] = {
      {"period 3 as 3", "-1.7548", 3, 3, ProofOutcome::Proved, 0},
      {"period 3 as 6", "-1.7548", 3, 6, ProofOutcome::LowerPeriod, 3},
      {"period 3 as 9", "-1.7548", 3, 9, ProofOutcome::LowerPeriod, 3},
      {"period 4 as 2", "-1.3107", 4, 2, ProofOutcome::NotInside, 0},
      {"period 4 as 4", "-1.3107", 4, 4, ProofOutcome::Proved, 0},
      {"period 4 as 8", "-1.3107", 4, 8, ProofOutcome::LowerPeriod, 4},
  };
  for (const Case& c : cases) {
    acb_t root;
    acb_init(root);
    ReferenceRoot(Decimal(c.x), Rational(0), c.nucleusPeriod, root);
    DyadicPoint m;
    arf_set_round(m.Re(), arb_midref(acb_realref(root)), 200, ARF_RND_NEAR);
    const NucleusProof proof = ProveNucleus(m, c.askedPeriod, -100, 256);
    EXPECT_EQ(proof.outcome, c.want) << c.name;
    EXPECT_EQ(proof.divisor, c.divisor) << c.name;
    if (proof.outcome == ProofOutcome::Proved) {
      EXPECT_LT(proof.reach, PowerOfTwo(-100)) << c.name;
    }
    acb_clear(root);
  }
}

}  // namespace
