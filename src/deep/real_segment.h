// SPDX-License-Identifier: GPL-3.0-or-later
// The real points of the set, decided exactly. For real c with -2 < c <= 1/4, let
// b = (1 + sqrt(1 - 4c)) / 2, the magnitude of the repelling fixed point, from 1/2 to below
// 2. The interval [-b, b] holds c (c (c + 2) <= 0 for c <= 0) and is mapped into itself:
// z^2 + c lies in [c, b^2 + c] = [c, b]. So no orbit point reaches |z| = 2 and the count is
// the depth. No ball decides such points on the chaotic part of the axis (their balls
// double every round or so), and views centred on the real axis have a row of them.
#pragma once

#include "rational.h"

namespace mandel::deep {

// Whether c = x + y i is real with -2 < x <= 1/4: in the set, never escaping.
bool OnTheRealSegment(const Rational& x, const Rational& y);

}  // namespace mandel::deep
