// SPDX-License-Identifier: GPL-3.0-or-later
// The fast path of a proven count: the pixel's offset from the reference orbit, iterated
// in doubles with a running rigorous bound of its distance from the exact offset, and
// every comparison of |z|^2 with 4 made against that bound.
//
// With z_k = Z_j + d the exact orbit (Z_j the reference's), the exact offset follows
//   d' = 2 Z_j d + d^2 + dc,
// and the computed offset w (and dc's double) differ from it by at most e, where after
// each round
//   e' = rho + g + 2 R_j |w| + e (2 |Z_j + w| + e),
// rho being the roundings of the round's operations, g dc's own error and R_j the
// reference's (its radius and its rounding to doubles): f(d) - f(w) = (d - w)(2 Z + d + w)
// for f(d) = 2 Z d + d^2 + dc, and 2 (Z - Z^) w is what the doubles of Z_j leave out.
// |z_k| is then within R_j + e + (the rounding of Z^_j + w) of |Z^_j + w|, so a round is
// decided when that interval lies wholly on one side of 2.
//
// Offsets are rebased onto the orbit's start (w <- z, j <- 0, Z_0 = 0) where |z| < |w|, and
// where the reference ends, so that the offset never swamps the orbit and no glitch forms.
// Offsets below 2^-500 are kept scaled by 2^s (s >= 0), their square then left out with its
// bound added (it is below 2^-400 of the offset); where the reference passes within 2^-100
// of 0 the round is formed with exponents apart, and within 2^-40 of |Z| = 2 the test is
// made against the reference's own margin 4 - |Z|^2: the range reaches pixel sizes of
// 10^-10000 and orbits that pass within 10^-5000 of 0 or of 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "float_exp.h"
#include "linear_steps.h"
#include "proven_view.h"
#include "reference_orbit.h"

namespace mandel::deep {

// A pixel's offset from the reference point, dc = c - C, as the fast path takes it.
struct PixelOffset {
  FloatExp re, im;
  FloatExp error;  // at or above |dc - (re + im i)|
};

// dc from its parts rounded to 53 bits (NearestFloatExp: each within 2^-52 of its
// magnitude, or exact), with the bound of their error.
PixelOffset OffsetOf(const RoundedReal& re, const RoundedReal& im);

struct FastCount {
  bool decided = false;    // false: a round could not be decided; nothing is proven
  std::uint32_t count = 0; // where decided: min(k* + 1, depth)
  std::uint64_t rounds = 0;   // rounds iterated
  std::uint64_t skipped = 0;  // rounds passed by linear steps
  std::uint64_t cut = 0;      // rounds not run, the pixel's interior proven
  std::uint64_t trialRounds = 0;  // rounds of the attempts to prove it, not in `rounds`
};

// The count of the pixel at offset `dc` from the reference point of `orbit` (computed to
// at least depth - 1 rounds, or ended earlier), for `depth` (a depth of 0 acting as 1).
// With `steps` (formed from `orbit` for a dc radius that holds `dc`), rounds are skipped
// where a step is valid; the count is the same.
FastCount PerturbedCount(const ReferenceOrbit& orbit, const PixelOffset& dc, std::uint32_t depth,
                         const LinearSteps* steps = nullptr);
// The same for the pixels of a row, counts[i] for dcs[i]: two orbits at a time, whose
// rounds are independent, so that the processor overlaps them.
void PerturbedCounts(const ReferenceOrbit& orbit, const PixelOffset* dcs, std::size_t count,
                     std::uint32_t depth, FastCount* counts, const LinearSteps* steps = nullptr);
// The same loop without its bound: every test made against the computed orbit alone, so
// that nothing is proven. For the benchmark of what the bound costs, never for a picture.
void UnboundedCounts(const ReferenceOrbit& orbit, const PixelOffset* dcs, std::size_t count,
                     std::uint32_t depth, FastCount* counts);

// For the tests that show each term of the bound is needed, never for a picture: the
// state after each round, and terms of the bound to leave out.
struct RoundState {
  std::uint32_t k = 0;  // the round just begun: z_k = Z_j + offset
  std::uint32_t j = 0;
  std::int64_t scale = 0;  // w = offset * 2^scale
  double wr = 0, wi = 0;
  double error = 0;        // the bound of |offset * 2^scale - w|
};
struct KernelProbe {
  enum Term : unsigned {
    kRoundings = 1,       // the round's own roundings
    kDcError = 2,         // dc's rounding to doubles
    kReferenceError = 4,  // the reference point's error times the offset
    kCarried = 8,         // the old error carried through the round
  };
  unsigned leaveOut = 0;
  std::function<void(const RoundState&)> observe;
};
FastCount PerturbedCount(const ReferenceOrbit& orbit, const PixelOffset& dc, std::uint32_t depth,
                         const KernelProbe& probe);

}  // namespace mandel::deep
