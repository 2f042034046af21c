#include "fractal.h"

namespace mandel {

// Every line below is one 80-bit operation rounded once; the order is part of the result,
// so nothing here may be merged or reordered.
std::uint16_t EscapeCount(long double cr, long double ci, std::uint16_t depth) {
  std::uint16_t n = 1;
  long double zr = cr;
  long double zi = ci;
  long double zr2 = zr * zr;
  long double zi2 = zi * zi;
  long double s = zr2 + zi2;
  // The escape test comes before the depth test, so |c|^2 >= 4 gives 1 even at depth 0,
  // and n stops at the depth before it could pass 65535.
  while (!(s >= 4.0L) && n < depth) {
    ++n;
    const long double twoZr = zr * 2.0L;
    const long double twoZrZi = twoZr * zi;
    zi = twoZrZi + ci;
    // The squares of the previous round are reused for the new real part.
    const long double diff = zr2 - zi2;
    zr = diff + cr;
    zr2 = zr * zr;
    zi2 = zi * zi;
    s = zr2 + zi2;
  }
  return n;
}

}  // namespace mandel
