// SPDX-License-Identifier: GPL-3.0-or-later
// The fast path's bound is a bound, and each of its terms is needed: at every round of a
// table of orbits, the distance of the computed offset from the exact one (formed in Arb's
// boxes at 4000 bits from the exact points) lies within the bound; with one term left out
// it does not, in a case chosen where that term dominates.
#include <gtest/gtest.h>

#include <acb.h>

#include <cstdint>
#include <string>

#include "arb_orbit.h"
#include "exact_text.h"
#include "known_points.h"
#include "perturbation.h"
#include "proven_view.h"
#include "reference_orbit.h"

namespace mandel::deep {
namespace {

constexpr slong kExact = 4000;  // bits: the boxes' radii lie far below every bound here

struct Verdict {
  std::uint32_t rounds = 0;     // rounds observed
  bool heldEverywhere = true;   // the distance's upper bound within the bound at every round
  bool brokenSomewhere = false; // the distance's lower bound beyond the bound at some round
  std::uint32_t firstBroken = 0;
  std::uint32_t rebased = 0;    // rounds whose reference point is not that of the round
  bool scaled = false;          // an offset kept scaled
};

struct Case {
  const char* name;
  const char *x, *y, *p;
  std::int32_t column, row;  // of a 16 x 16 view
  std::uint32_t depth;
  std::int64_t referencePrecision;  // 0: as a picture chooses it
  unsigned leaveOut;
};

Verdict Judge(const Case& c) {
  ProvenView view;
  view.centerX = ReadExactReal(c.x);
  view.centerY = ReadExactReal(c.y);
  view.pixelSize = ReadExactReal(c.p);
  view.width = view.height = 15;
  view.depth = c.depth;
  const ReferencePointChoice point = ReferencePointOf(view);
  const ReferenceOrbit orbit =
      ReferenceOrbit::Compute(point.re, point.im, c.depth, view.pixelSize, {}, c.referencePrecision);
  const Rational x = SampleX(view, c.column), y = SampleY(view, c.row);
  const testing::ArbOrbit pixel(x, y, false, c.depth, kExact);                 // z_k
  const testing::ArbOrbit reference(point.re, point.im, true, c.depth, kExact);  // Z_j

  Verdict verdict;
  acb_t d, w;
  arb_t distance;
  arf_t low, high, bound;
  acb_init(d);
  acb_init(w);
  arb_init(distance);
  arf_init(low);
  arf_init(high);
  arf_init(bound);
  KernelProbe probe;
  probe.leaveOut = c.leaveOut;
  probe.observe = [&](const RoundState& s) {
    ++verdict.rounds;
    if (s.j != s.k + 1) ++verdict.rebased;
    if (s.scale != 0) verdict.scaled = true;
    // |(z_k - Z_j) 2^scale - w| against the bound.
    acb_sub(d, pixel[s.k], reference[s.j], kExact);
    acb_mul_2exp_si(d, d, s.scale);
    arb_set_d(acb_realref(w), s.wr);
    arb_set_d(acb_imagref(w), s.wi);
    acb_sub(d, d, w, kExact);
    acb_abs(distance, d, kExact);
    arb_get_lbound_arf(low, distance, kExact);
    arb_get_ubound_arf(high, distance, kExact);
    arf_set_d(bound, s.error);
    if (arf_cmp(high, bound) > 0) verdict.heldEverywhere = false;
    if (arf_cmp(low, bound) > 0 && !verdict.brokenSomewhere) {
      verdict.brokenSomewhere = true;
      verdict.firstBroken = s.k;
    }
  };
  PerturbedCount(orbit, OffsetOf(NearestFloatExp(x - point.re), NearestFloatExp(y - point.im)),
                 c.depth, probe);
  acb_clear(d);
  acb_clear(w);
  arb_clear(distance);
  arf_clear(low);
  arf_clear(high);
  arf_clear(bound);
  return verdict;
}

using testing::kNearI;
using testing::kNucleusX;
using testing::kNucleusY;

TEST(ProvenBound, HoldsAtEveryRoundAndEachTermIsNeeded) {
  const Case kCases[] = {
      // The whole bound, in the cases below and deeper.
      {"the whole bound", "3e-30", kNearI, "1e-30", 2, 13, 200, 0, 0},
      {"the whole bound, 10^-300 (offsets scaled)", "3e-300", "1", "1e-300", 5, 9, 1000, 0, 0},
      {"the whole bound, a rough reference", "0.2", "0.55", "1e-12", 3, 4, 300, 60, 0},
      {"the whole bound, rebased offsets", "-0.1", "0.65", "1e-3", 1, 1, 300, 0, 0},
      {"the whole bound through a nucleus (scaled, the square kept)", kNucleusX, kNucleusY,
       "3.8e-290", 15, 2, 11720, 0, 0},
      // Each term left out where it dominates.
      // About 0, whose orbit is 0 exactly, with a pixel size of 2^-10, so that dc is exact:
      // no error but each round's own roundings.
      {"the whole bound, exact dc and reference", "0", "0", "0.0009765625", 3, 4, 300, 0, 0},
      {"without the roundings", "0", "0", "0.0009765625", 3, 4, 300, 0, KernelProbe::kRoundings},
      {"without dc's error", "3e-30", kNearI, "1e-30", 2, 13, 200, 0, KernelProbe::kDcError},
      {"without the reference's error", "0.2", "0.55", "1e-12", 3, 4, 300, 60,
       KernelProbe::kReferenceError},
      {"without the carried error", "3e-30", kNearI, "1e-30", 2, 13, 200, 0, KernelProbe::kCarried},
  };
  for (const Case& c : kCases) {
    const Verdict v = Judge(c);
    EXPECT_GT(v.rounds, 20u) << c.name << ": too short an orbit to show anything";
    if (std::string(c.name).find("rebased") != std::string::npos) {
      EXPECT_GT(v.rebased, 0u) << c.name;
    }
    if (std::string(c.name).find("scaled") != std::string::npos) {
      EXPECT_TRUE(v.scaled) << c.name;
    }
    if (c.leaveOut == 0) {
      EXPECT_TRUE(v.heldEverywhere) << c.name << " (" << v.rounds << " rounds)";
    } else {
      EXPECT_TRUE(v.brokenSomewhere) << c.name << " (" << v.rounds << " rounds): the term is not shown needed";
    }
  }
}

}  // namespace
}  // namespace mandel::deep
