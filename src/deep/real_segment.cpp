// SPDX-License-Identifier: GPL-3.0-or-later
#include "real_segment.h"

namespace mandel::deep {

// Tests exactly whether x + iy lies in [-2, 1/4], both ends included.
bool OnTheRealSegment(const Rational& x, const Rational& y) {
  return y.IsZero() && Rational(-2) < x && !(Rational(1, 4) < x);
}

}  // namespace mandel::deep
