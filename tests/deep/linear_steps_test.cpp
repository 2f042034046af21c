// SPDX-License-Identifier: GPL-3.0-or-later
// The linear steps' remainder is a bound, and their radius matters. For a table of steps
// (formed by LinearSteps over five reference orbits, and by OneRound and Merge directly),
// offsets at the step's radius in eight directions, with dc up to the table's radius, are
// iterated exactly in Arb's boxes from the exact reference points: the offset after the
// step lies within its remainder of A d + B dc, and no round of the step escapes. At four
// times the radius, steps whose radius is what holds (not the share limit, which keeps
// most radii far inside it) break.
#include <gtest/gtest.h>

#include <acb.h>
#include <flint/flint.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "arb_orbit.h"
#include "exact_text.h"
#include "float_exp.h"
#include "known_points.h"
#include "linear_steps.h"
#include "reference_orbit.h"

namespace mandel::deep {
namespace {

// Bits of the exact reference points: the antenna's orbit doubles their boxes' widths each
// round, and after its 1900 rounds they still lie far below every remainder here.
constexpr slong kExact = 4000;
// Bits of the offsets' rounds: the bounds here reach down to 2^-100 of the offset (the
// antenna's first rounds), and the boxes of the remainders stay below 2^-900 of them.
constexpr slong kOffsetBits = 1024;

// How a step is expected to break at four times its radius.
enum class Beyond { kUnknown, kEscapes, kExceeds };

struct CheckedStep {
  std::string name;
  const testing::ArbOrbit* reference;  // the exact Z_j
  std::uint32_t m, length;             // from Z_m, length rounds
  LinearStep step;
  double dcRadius;
  Beyond beyond = Beyond::kUnknown;
};

struct Verdict {
  bool held = true;      // every remainder's upper bound within the bound, every |z| below 2
  bool escaped = false;  // some |z| at or above 2, certainly
  bool exceeded = false; // some remainder's lower bound beyond the bound
  std::string first;     // where it first did not hold
};

// Exact unit directions: the axes both ways, and four Pythagorean ones between them.
struct Direction {
  int re, im, norm;
};
constexpr Direction kDirections[] = {{1, 0, 1},  {-1, 0, 1}, {0, 1, 1},    {0, -1, 1},
                                     {3, 4, 5},  {-4, 3, 5}, {5, -12, 13}, {-12, -5, 13}};
// dc: none, and at the table's radius in two directions.
constexpr Direction kDcDirections[] = {{0, 0, 1}, {1, 0, 1}, {-3, 4, 5}};

void SetScaled(acb_t out, const Direction& u, double size) {
  arb_t s;
  arb_init(s);
  arb_set_d(s, size);
  acb_set_si_si(out, u.re, u.im);
  acb_mul_arb(out, out, s, kOffsetBits);
  acb_div_si(out, out, u.norm, kOffsetBits);
  arb_clear(s);
}

std::string Text(const arf_t x) {
  char* digits = arf_get_str(x, 6);
  std::string text(digits);
  flint_free(digits);
  return text;
}

// Offsets with |d_m| = times * radius from every direction, and dc from every dc direction,
// iterated through the step's rounds.
Verdict Judge(const CheckedStep& c, double times) {
  const double x = c.step.radius.Scaled(0) * times;
  Verdict v;
  acb_t d0, dc, d, z, t, linear, a, b;
  arb_t size, bound, term, xs, ys;
  arf_t high, low, limit;
  for (acb_ptr p : {d0, dc, d, z, t, linear, a, b}) acb_init(p);
  for (arb_ptr p : {size, bound, term, xs, ys}) arb_init(p);
  for (arf_ptr p : {high, low, limit}) arf_init(p);
  acb_set_d_d(a, c.step.ar, c.step.ai);
  acb_set_d_d(b, c.step.br, c.step.bi);
  const auto note = [&](const std::string& what) {
    if (v.first.empty()) v.first = what;
  };
  for (std::size_t i = 0; i < std::size(kDirections); ++i) {
    for (std::size_t n = 0; n < std::size(kDcDirections); ++n) {
      const Direction& u = kDirections[i];
      const Direction& w = kDcDirections[n];
      const double y = w.re == 0 && w.im == 0 ? 0 : c.dcRadius;
      SetScaled(d0, u, x);
      SetScaled(dc, w, y);
      const std::string where =
          " (direction " + std::to_string(i) + ", dc " + std::to_string(n) + ")";
      acb_set(d, d0);
      bool escaped = false;
      for (std::uint32_t k = c.m; k < c.m + c.length; ++k) {
        // z_k = Z_k + d_k decides round k; then d_(k+1) = 2 Z_k d_k + d_k^2 + dc.
        acb_add(z, (*c.reference)[k], d, kOffsetBits);
        acb_abs(size, z, kOffsetBits);
        arb_get_ubound_arf(high, size, kOffsetBits);
        arb_get_lbound_arf(low, size, kOffsetBits);
        if (arf_cmp_si(high, 2) >= 0) {
          v.held = false;
          note("|z| reaches 2 at round " + std::to_string(k) + where);
        }
        if (arf_cmp_si(low, 2) >= 0) {
          escaped = v.escaped = true;
          break;
        }
        acb_mul(t, (*c.reference)[k], d, kOffsetBits);
        acb_mul_2exp_si(t, t, 1);
        acb_sqr(z, d, kOffsetBits);
        acb_add(t, t, z, kOffsetBits);
        acb_add(d, t, dc, kOffsetBits);
      }
      if (escaped) continue;
      // |d_(m+l) - (A d_m + B dc)| against lx x + ly y + xx x^2 + xy x y + yy y^2, rounded up.
      acb_mul(linear, a, d0, kOffsetBits);
      acb_mul(t, b, dc, kOffsetBits);
      acb_add(linear, linear, t, kOffsetBits);
      acb_sub(t, d, linear, kOffsetBits);
      acb_abs(size, t, kOffsetBits);
      arb_set_d(xs, x);
      arb_set_d(ys, y);
      arb_zero(bound);
      const auto add = [&](double coefficient, arb_srcptr f, arb_srcptr g) {
        arb_set_d(term, coefficient);
        arb_mul(term, term, f, kOffsetBits);
        if (g != nullptr) arb_mul(term, term, g, kOffsetBits);
        arb_add(bound, bound, term, kOffsetBits);
      };
      add(c.step.lx, xs, nullptr);
      add(c.step.ly, ys, nullptr);
      add(c.step.xx, xs, xs);
      add(c.step.xy, xs, ys);
      add(c.step.yy, ys, ys);
      arb_get_ubound_arf(limit, bound, kOffsetBits);
      arb_get_ubound_arf(high, size, kOffsetBits);
      arb_get_lbound_arf(low, size, kOffsetBits);
      if (arf_cmp(high, limit) > 0) {
        v.held = false;
        note("remainder " + Text(high) + " above the bound " + Text(limit) + where);
      }
      if (arf_cmp(low, limit) > 0) v.exceeded = true;
    }
  }
  for (acb_ptr p : {d0, dc, d, z, t, linear, a, b}) acb_clear(p);
  for (arb_ptr p : {size, bound, term, xs, ys}) arb_clear(p);
  for (arf_ptr p : {high, low, limit}) arf_clear(p);
  return v;
}

struct OrbitCase {
  const char* name;
  const char *re, *im;  // C, exactly
  std::uint32_t depth;
  const char* scale;    // the offsets the reference is computed for
  double dcRadius;      // the table's
  std::uint32_t longest;  // the table keeps a step this long at least, so that it shows them
  std::int64_t precision = 0;  // of the reference: 0 as a picture chooses it
};

// C = -2 + 2^-100 lies on the antenna: Z_1 = C, then Z_k = 2 - delta_k with delta_k about
// 4^(k-1) 2^-100, so that for some thirty rounds the orbit lies within 2^-40 of |Z| = 2
// and an offset of about delta_k escapes. The early steps' radii are set by that margin,
// carried back through the merges by the factor 4 a round by which offsets grow
// (7e-31 for the first round, 4.7e-31 for the first eight), far below the share limit
// (2e-17 for the first eight); at four times it an offset along the reference escapes.
constexpr const char* kAntenna = "-0x1.fffffffffffffffffffffffffp0";

const OrbitCase kOrbits[] = {
    {"a nucleus of period 11703", testing::kNucleusX, testing::kNucleusY, 4097, "3.8e-290", 6e-289,
     2048},
    {"the antenna, 2^-100 from -2", kAntenna, "0", 2049, "0x1p-120", 0x1p-120, 32},
    {"10^-300 from the Misiurewicz point i", "3e-300", "1", 1200, "1e-300", 2e-299, 128},
    {"the basin of the fixed point of 0.2", "0.2", "0", 4097, "1e-20", 1e-20, 1024},
    // Computed at 60 bits, so that its points' errors, far above the doubles' roundings, are
    // what the linear terms must carry through every merge.
    {"a rough reference", "0.2", "0.55", 653, "1e-20", 1e-20, 256, 60},
};

struct Reference {
  explicit Reference(const OrbitCase& c)
      : name(c.name),
        orbit(ReferenceOrbit::Compute(ReadExactReal(c.re), ReadExactReal(c.im), c.depth,
                                      ReadExactReal(c.scale), {}, c.precision)),
        steps(orbit, Exactly(c.dcRadius)),
        exact(orbit.Re(), orbit.Im(), true, orbit.Size(), kExact) {}
  std::string name;
  ReferenceOrbit orbit;
  LinearSteps steps;
  testing::ArbOrbit exact;
};

struct Table {
  std::vector<std::unique_ptr<Reference>> references;  // as kOrbits
  std::vector<CheckedStep> steps;
};

Table MakeTable() {
  Table table;
  for (const OrbitCase& c : kOrbits) table.references.push_back(std::make_unique<Reference>(c));
  const auto add = [&](const Reference& r, const std::string& what, std::uint32_t m, std::uint32_t length,
                       const LinearStep& step, Beyond beyond = Beyond::kUnknown) {
    for (const CheckedStep& s : table.steps) {
      if (s.reference == &r.exact && s.m == m && s.length == length) return;
    }
    // A step of radius 0 is never taken.
    if (step.radius.IsZero()) return;
    table.steps.push_back({r.name + ": " + what, &r.exact, m, length, step, LowerScaled(r.steps.DcRadius(), 0), beyond});
  };

  // Where the radius is what holds, so that beyond it the step breaks.
  const Reference& antenna = *table.references[1];
  add(antenna, "the first 8 rounds", 1, 8, antenna.steps.At(3, 0), Beyond::kEscapes);
  add(antenna, "the round at Z_2 = 2 - 3 2^-100", 2, 1, LinearSteps::OneRound(antenna.orbit, 2),
      Beyond::kEscapes);
  // Two rounds of the real orbit of 0.2 merged, the first's radius set to 2^-4 (the one
  // round's remainder 2 (Z - Z^) d + d^2 is within its bound for every d, and
  // 0.28 + 2^-4 < 2),
  // the second's to 1.5 (0.28 + 1.5 < 2). The merge's bound holds for x up to 2^-4, as
  // x' <= P x + Q y stays near 0.04, far within 1.5; but the square of d' is bounded by
  // (P x)^2 with P = |A1| + 2^-4 formed from the first radius. On a real positive orbit
  // with d and dc real and positive every term adds up with the same sign, so at 4 2^-4,
  // where |d'| = |A1| x + x^2 + dc passes P x, the remainder passes its bound.
  const Reference& basin = *table.references[3];
  {
    LinearStep first = LinearSteps::OneRound(basin.orbit, 10);
    LinearStep second = LinearSteps::OneRound(basin.orbit, 11);
    first.radius = Exactly(0x1p-4);
    second.radius = Exactly(1.5);
    LinearStep merged = LinearSteps::Merge(first, second, basin.steps.DcRadius());
    merged.radius = first.radius;
    add(basin, "two rounds from 10, the first's radius 2^-4", 10, 2, merged, Beyond::kExceeds);
  }

  // The steps as LinearSteps keeps them at each level (the first, middle and last of
  // each), and OneRound and Merge of steps the tree never pairs.
  for (std::size_t o = 0; o < std::size(kOrbits); ++o) {
    const Reference& r = *table.references[o];
    const LinearSteps& steps = r.steps;
    std::uint32_t longest = 0;
    for (int t = LinearSteps::kFirstLevel; t < steps.Levels(); ++t) {
      const std::uint32_t n = steps.Count(t);
      for (const std::uint32_t i : {0u, n / 2, n - 1}) {
        if (i >= n || steps.At(t, i).radius.IsZero()) continue;
        const std::uint32_t length = 1u << t;
        const std::uint32_t m = 1 + i * length;
        add(r, std::to_string(length) + " rounds from " + std::to_string(m), m, length, steps.At(t, i));
        longest = std::max(longest, length);
      }
    }
    EXPECT_GE(longest, kOrbits[o].longest) << r.name << ": the table has lost its long steps";
    add(r, "one round from 3", 3, 1, LinearSteps::OneRound(r.orbit, 3));
    add(r, "one round, then 8 (from 8)", 8, 9,
        LinearSteps::Merge(LinearSteps::OneRound(r.orbit, 8), steps.At(3, 1), steps.DcRadius()));
    add(r, "16 rounds, then 8 (from 33)", 33, 24,
        LinearSteps::Merge(steps.At(4, 2), steps.At(3, 6), steps.DcRadius()));
  }
  return table;
}

TEST(LinearSteps, RemainderIsABoundAtTheRadius) {
  const Table table = MakeTable();
  for (const CheckedStep& c : table.steps) {
    const Verdict v = Judge(c, 1);
    EXPECT_TRUE(v.held) << c.name << ": " << v.first;
  }
}

TEST(LinearSteps, BeyondTheRadiusTheStepBreaks) {
  const Table table = MakeTable();
  int edges = 0;
  for (const CheckedStep& c : table.steps) {
    if (c.beyond == Beyond::kUnknown) continue;
    ++edges;
    const Verdict v = Judge(c, 4);
    if (c.beyond == Beyond::kEscapes) {
      EXPECT_TRUE(v.escaped) << c.name << ": no round escapes at 4 r";
    } else {
      EXPECT_TRUE(v.exceeded) << c.name << ": the remainder stays within its bound at 4 r";
    }
  }
  EXPECT_EQ(edges, 3) << "a step chosen for this lost its radius";
}

}  // namespace
}  // namespace mandel::deep
