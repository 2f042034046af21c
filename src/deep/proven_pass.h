// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass of a deep view: every count that of the exact real iteration at the
// exact sample point, proved, or reported as unproven.
//
// The pass computes the reference orbit once (or takes one shared by a film's frames),
// then each pixel by the fast path (perturbation.h), and where that cannot decide, by
// balls at rising precision (ball_count.h). Rows are computed on workers and committed on
// the calling thread in the plan's order (PlanProvenRows), each with its mirror row, with
// the colours of CountToColor32: the same calls on the surface and the same faults
// whatever the number of threads. An unproven pixel is painted with the count of its last
// ball attempt's midpoints; its place is kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pixel_surface.h"
#include "proven_view.h"
#include "reference_orbit.h"
#include "render_pass.h"

namespace mandel::deep {

struct UnprovenPixel {
  std::int32_t column = 0, row = 0;
  bool operator==(const UnprovenPixel&) const = default;
};

// How many unproven pixels a pass names.
inline constexpr std::size_t kNamedUnproven = 10;

// What a pass found, filled in as its rows are committed, so that it holds the rows
// painted before a fault too.
struct ProvenTally {
  std::uint32_t largest = 0;
  std::uint64_t unproven = 0;               // pixels of the picture, mirror pixels included
  std::vector<UnprovenPixel> named;          // the first kNamedUnproven, in the pass's order
  std::uint64_t fastPixels = 0, ballPixels = 0;  // computations (a mirror pair is one)
  std::uint64_t fastRounds = 0, ballRounds = 0;
  // Of the pixels the fast path decided: rounds passed by linear steps, rounds cut by
  // interior proofs, and their counts' sum (the rounds iterated are the rest of it).
  // fastRounds counts the rounds it iterated of every pixel it took, trialRounds those
  // of attempts to prove interiors.
  std::uint64_t skippedRounds = 0, cutRounds = 0, trialRounds = 0, countsSum = 0;
  std::chrono::steady_clock::duration referenceTime{};
};

struct ProvenSettings {
  unsigned threads = 0;          // 0: one per CPU the process may use
  bool reference = false;        // every pixel by balls alone: the built-in check
  const RowPlan* share = nullptr;  // the rows to compute (a part's), else the whole plan
  // A film's orbit, shared by its frames; else one is computed for the view.
  std::shared_ptr<const ReferenceOrbit> orbit;
  // Told the reference orbit's rounds done and to do, now and then.
  std::function<void(std::uint64_t, std::uint64_t)> referenceProgress;
  // Which rows' unproven pixels count (a part counts its own rows); all where empty.
  std::function<bool(std::int32_t row)> counted;
  // A test hook, for the reports of unproven pixels where no view is known that has one:
  // every pixel whose count is above this (0: none) is reported unproven, as though its
  // proof had failed; its count is still the proven one.
  std::uint32_t unprovenAbove = 0;
  // Rounds skipped by linear steps and interiors proven early: the counts are the same
  // without them (off for tests and benchmarks).
  bool skipping = true;
};

// The orbit a pass of `view` uses: at its reference point, for its depth and pixel size.
std::shared_ptr<const ReferenceOrbit> ReferenceOrbitFor(
    const ProvenView& view, const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});
// The orbit of a film's frames: at `view`'s reference point, for `depth` rounds and
// offsets down to `scale`.
std::shared_ptr<const ReferenceOrbit> ReferenceOrbitAt(
    const ProvenView& view, std::uint32_t depth, const Rational& scale,
    const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});

// Paints `view` into (W + 1) x (H + 1) pixels from (0, 0) and returns its status
// (ProvenStatus). A colour fault ends it by throwing ArithmeticFault with exactly the
// pixels before it painted; `tally` then holds the rows committed before.
std::string DrawProven(const ProvenView& view, PixelSurface& surface, const ProvenSettings& settings,
                       ProvenTally& tally);

// "finished  1234", or "finished  1234 (5 unproven)".
std::string ProvenStatus(std::uint32_t largest, std::uint64_t unproven);

}  // namespace mandel::deep
