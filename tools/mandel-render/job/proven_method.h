// SPDX-License-Identifier: GPL-3.0-or-later
// How a proven poster's pass runs (proven_pass.h of mandeldeep): its settings for a
// poster or a part, with the progress line's report of the reference orbit.
#pragma once

#include <memory>

#include "progress_line.h"
#include "proven_pass.h"

// The fast path with balls where it cannot decide, or (reference) balls alone: the
// built-in check, the same picture where every pixel is proven.
struct ProvenMethod {
  bool reference = false;
  // A film's reference orbit, shared by its frames (ProvenSettings::orbit); else the pass
  // computes one for its view.
  std::shared_ptr<const mandel::deep::ReferenceOrbit> orbit;
};

// The settings of a proven pass by `method` on `threads` (0: one per CPU the process may
// use) that tells `progress` (where there is one) of its reference orbit. The test hook
// of ProvenSettings::unprovenAbove is read here, and nowhere else: the environment
// variable MANDEL_TEST_UNPROVEN_ABOVE=N (a whole number; anything else is passed over)
// reports every pixel whose count is above N unproven, so that the reports of unproven
// pixels can be tested where no view with a pixel the pass cannot prove is known. So is
// that of ProvenSettings::skipping: MANDEL_TEST_NO_SKIPPING=1 iterates every round, so
// that tests and benchmarks can hold the pictures and times with skipping against it.
mandel::deep::ProvenSettings ProvenSettingsOf(const ProvenMethod& method, unsigned threads,
                                              ProgressLine* progress);
