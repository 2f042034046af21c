#include <algorithm>

#include "fractal.h"

namespace mandel {

// Every arithmetic line below is one 80-bit operation rounded once; the order is part of
// the result, so nothing here may be merged or reordered.
std::uint16_t EscapeCountReference(long double cr, long double ci, std::uint16_t depth) {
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

// The same rounds as the reference, plus a cycle test after Brent: each new orbit point is
// compared with a saved one. The next point is a function of (zr, zi) alone (the squares
// are formed from them), so once a point comes back exactly the orbit repeats forever,
// never escapes, and the count is the depth. Equal values are what matters, not equal bit
// patterns: +0 and -0 square alike and add to values alike, so two states equal as values
// escape in the same round.
// The saved point moves on to the current one at the end of each window. Windows start at
// 16 rounds and grow by an eighth of the rounds run so far: a cycle of period p entered
// by round t is seen within about t / 8 + p rounds more, once the windows are longer than
// p. (Doubling windows would wait up to t rounds more, and interior points take most of
// their rounds to settle on an exact cycle.)
std::uint16_t EscapeCount(long double cr, long double ci, std::uint16_t depth) {
  std::uint16_t n = 1;
  long double zr = cr;
  long double zi = ci;
  long double zr2 = zr * zr;
  long double zi2 = zi * zi;
  long double s = zr2 + zi2;
  long double savedZr = zr;
  long double savedZi = zi;
  std::uint32_t nextSave = 2;
  constexpr std::uint32_t kFirstWindow = 16;
  while (!(s >= 4.0L) && n < depth) {
    ++n;
    const long double twoZr = zr * 2.0L;
    const long double twoZrZi = twoZr * zi;
    zi = twoZrZi + ci;
    const long double diff = zr2 - zi2;
    zr = diff + cr;
    // The saved point passed its escape test, so a repeat of it never escapes.
    if (zr == savedZr && zi == savedZi) return depth;
    zr2 = zr * zr;
    zi2 = zi * zi;
    s = zr2 + zi2;
    if (n == nextSave) {
      nextSave = n + std::max(kFirstWindow, n / 8u);
      savedZr = zr;
      savedZi = zi;
    }
  }
  return n;
}

}  // namespace mandel
