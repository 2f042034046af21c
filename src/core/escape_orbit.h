// SPDX-License-Identifier: GPL-3.0-or-later
// The kernels' own entry points: the single-orbit loop of the escape count, from any
// point of an orbit (EscapeCount runs a whole orbit in it, and the row kernel the one
// orbit still running when its row has no pixel left to pair it with), and the row kernel
// with its certificates given (EscapeCountRow forms them first).
#pragma once

#include <cstdint>
#include <span>

#include "interior_certificate.h"

namespace mandel {

// An orbit after its n-th point, which passed the escape test: the next point is
// (Diff + cr, TwoZrZi + ci), with Diff = zr2 - zi2 and TwoZrZi = (zr * 2) * zi of the
// n-th point. With n = 0 and both values 0 the next point is c itself (0 + x is x; a zero
// of the other sign changes no count).
struct OrbitState {
  long double Diff = 0;
  long double TwoZrZi = 0;
  std::uint32_t N = 0;
};

// The escape count of the orbit of cr + ci*i that has reached `state`, with N below the
// depth or 0. The rounds are those of EscapeCount, cycle test included (its windows start
// at `state`); at the end of each window the orbit's next point is tested against the
// discs of `certificate`, which must be CertifyInterior(cr, ci) or prove as much.
std::uint16_t FinishOrbit(long double cr, long double ci, const OrbitState& state,
                          std::uint16_t depth, const InteriorCertificate& certificate);

// EscapeCountRow with the row's certificates given: certificates[k] for cr[k] (each
// CertifyInterior(cr[k], ci) or proving as much), or nullptr where the row has none.
void EscapeCountRowCertified(std::span<const long double> cr, long double ci,
                             std::uint16_t depth, std::span<std::uint16_t> counts,
                             const InteriorCertificate* certificates);

}  // namespace mandel
