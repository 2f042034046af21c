// SPDX-License-Identifier: GPL-3.0-or-later
// Proof that an orbit never escapes, so that the kernels can stop it at once with the
// depth as its count: a disc around the attracting fixed point of the main cardioid, or
// around a point of the attracting 2-cycle of the period-2 bulb, that the kernel's own
// rounded rounds provably never leave once an orbit point lies in it. The argument, with
// its numbers, is in interior_certificate.cpp; the kernels test the discs at the save
// points of their cycle test (escape_asm.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mandel {

// u: the unit roundoff of the 80-bit format (64-bit significand, rounding to nearest).
inline constexpr long double kUnitRoundoff = 0x1p-64L;
// eta: how far one round of the kernel, rounded as it is, can land from the exact
// z * z + c, for any point z with |z|^2 <= 4 and any c with |cr|, |ci| <= 2.
inline constexpr long double kRoundErrorBound = 0x1p-59L;

// A disc that the orbit never leaves once its next point lies in it (for the 2-cycle:
// every second point stays in it). The centre is a double, so that the asm can subtract it
// from an x87 register straight from memory.
struct CertifiedDisc {
  double CentreR = 0;
  double CentreI = 0;
  // The kernel stops the orbit when the squared distance of its next point (zr, zi) from
  // the centre, computed in extended as (zi - CentreI)^2 + (zr - CentreR)^2 with each
  // operation rounded, is at most this. Negative: never (the disc could not be proved).
  double MaxSquaredDistance = -1;
};

// What the kernels need for one point c. 64 bytes, so that the row kernel finds a pixel's
// certificate at four times the offset of its 16-byte cr.
struct alignas(64) InteriorCertificate {
  CertifiedDisc Discs[2];
  // 0: nothing certified; 1: Discs[0] around the cardioid's fixed point; 2: Discs[0] and
  // Discs[1] around the two points of the bulb's 2-cycle.
  std::uint32_t DiscCount = 0;
};

// The certificate of c = cr + ci*i: DiscCount 0 unless c lies inside the main cardioid or
// the period-2 bulb and the proof goes through (it does not near their edges, where
// 1 - |multiplier| is below about 1e-8 in the cardioid, 1e-7 in the bulb; a cheap test
// turns away most other points first). Any c is accepted (huge, subnormal, infinite, NaN:
// DiscCount 0 or a sound certificate); uses no checked arithmetic and throws nothing.
InteriorCertificate CertifyInterior(long double cr, long double ci) noexcept;

// The certificates of the points cr[k] + ci*i of one row: out[k] is CertifyInterior(cr[k],
// ci) for every k (where its DiscCount is 0 the discs are not written), `out` grown to the
// row's length where it is shorter. Returns out.data(), or nullptr where no point of the
// row got a certificate (then `out` may hold anything; a row with |ci| > 0.66, outside
// both shapes, costs nothing and leaves it alone). Allocates only to grow `out`.
const InteriorCertificate* CertifyRow(std::span<const long double> cr, long double ci,
                                      std::vector<InteriorCertificate>& out);

}  // namespace mandel
