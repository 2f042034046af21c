// SPDX-License-Identifier: GPL-3.0-or-later
// How large the minibrot of a nucleus is: the usual estimate from the orbit of 0 at the
// nucleus c0, z_j = F_j(c0). With l the product of 2 z_j for j = 1..p-1 (the derivative
// of f^(p-1) at z_1, the multiplier the cycle would have without its critical point) and
// b = 1 + 1/l_1 + 1/(l_1 l_2) + ... + 1/(l_1 ... l_(p-1)), l_k = 2 z_k, the size is
// 1 / (b l^2), a complex number whose modulus estimates the minibrot's radius and whose
// argument its turn. An estimate, not a bound: nothing is proved by it.
#pragma once

#include <cstdint>

#include "dyadic_point.h"
#include "rational.h"

namespace mandel::deep {

// |1 / (b l^2)| at the point c (the nucleus, or a point near it) of `period` >= 1: its
// orbit computed at `precision` bits, l and b at 64 bits; the value as a dyadic rational
// of 64 bits. Returns 0 where the estimate has no finite value (b = 0, or an orbit that
// escaped).
Rational SizeEstimate(const DyadicPoint& c, std::int64_t period, std::int64_t precision);

}  // namespace mandel::deep
