// SPDX-License-Identifier: GPL-3.0-or-later
#include "checked_arith.h"
#include "fractal.h"

namespace mandel {

// Each mode rounds the centre, the distance and their sum once each, in that order; the
// sums are always formed in extended precision before the one rounding to the mode's
// format.
long double SampleCoord(double center, long double pixels, double pixelSize, PrecisionMode mode) {
  const long double t = Mul(pixels, pixelSize);
  switch (mode) {
    case PrecisionMode::Single: {
      const float a = ToSingle(center);
      const float b = ToSingle(t);
      const long double sum = Add(a, b);
      const float s = ToSingle(sum);
      return s;
    }
    case PrecisionMode::Real48: {
      const SixByteReal a = ToSixByte(center);
      const SixByteReal b = ToSixByte(t);
      const long double sum = Add(FromSixByte(b), FromSixByte(a));
      const SixByteReal s = ToSixByte(sum);
      return FromSixByte(s);
    }
    case PrecisionMode::Double: {
      const double b = ToDouble(t);
      // Not a double addition: the extended sum rounded to double can differ from it in
      // the last bit.
      const long double sum = Add(center, b);
      const double s = ToDouble(sum);
      return s;
    }
    case PrecisionMode::Extended:
      break;
  }
  return Add(center, t);
}

}  // namespace mandel
