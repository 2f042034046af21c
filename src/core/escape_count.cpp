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
//
// The rounds run in x87 code written out by hand: the compiler keeps fewer of the eight
// x87 registers busy than this loop needs and spills to memory, which costs half a round
// again. Here every value of the loop stays in a register except the saved real part,
// which is only looked at when the imaginary parts are equal. Each arithmetic instruction
// is one of the reference's operations, rounded once to the 64-bit significand (the x87
// precision control is at its default, extended). Additions and multiplications take
// their operands in either order, as IEEE arithmetic allows, zr * 2 is formed as zr + zr
// (exact as well), and the parts of the next round that need only the current point,
// zr * 2 * zi and zr2 - zi2, are formed right after its squares, so that zr and zi need
// no register of their own between rounds.
std::uint16_t EscapeCount(long double cr, long double ci, std::uint16_t depth) {
  const long double zr2 = cr * cr;
  const long double zi2 = ci * ci;
  const long double s = zr2 + zi2;
  if (s >= 4.0L || depth <= 1) return 1;
  const long double twoZr = cr * 2.0L;
  const long double twoZrZi = twoZr * ci;
  const long double diff = zr2 - zi2;
  long double savedZr = cr;
  static constexpr float kFour = 4.0f;
  std::uint32_t n = 1;
  std::uint32_t nextSave = 2;
  std::uint32_t window;
  // Between rounds the x87 stack holds, from st(0): twoZrZi, diff, cr, ci, savedZi, 4.
  asm("flds %[four]\n\t"
      "fldt %[ci]\n\t"            // savedZi = ci
      "fld %%st(0)\n\t"           // ci
      "fldt %[cr]\n\t"
      "fldt %[diff]\n\t"
      "fldt %[twoZrZi]\n"          // twoZrZi, diff, cr, ci, savedZi, 4
      "1:\n\t"
      "add $1, %[n]\n\t"
      "fadd %%st(3), %%st\n\t"    // zi = twoZrZi + ci
      "fxch %%st(1)\n\t"
      "fadd %%st(2), %%st\n\t"    // zr = diff + cr
      "fxch %%st(1)\n\t"          // zi, zr, cr, ci, savedZi, 4
      "fucomi %%st(4), %%st\n\t"  // zi == savedZi?
      "jne 2f\n\t"
      "jp 2f\n\t"
      "fldt %[savedZr]\n\t"
      "fucomip %%st(2), %%st\n\t" // zr == savedZr?
      "jne 2f\n\t"
      "jp 2f\n\t"
      "mov %[depth], %[n]\n\t"     // a cycle: the count is the depth
      "jmp 4f\n"
      "2:\n\t"
      "cmp %[nextSave], %[n]\n\t"
      "je 6f\n"
      "3:\n\t"
      "fld %%st(0)\n\t"
      "fmul %%st(0), %%st\n\t"    // zi2 = zi * zi: zi2, zi, zr, cr, ci, savedZi, 4
      "fxch %%st(2)\n\t"          // zr, zi, zi2, ...
      "fld %%st(0)\n\t"
      "fmul %%st(0), %%st\n\t"    // zr2 = zr * zr: zr2, zr, zi, zi2, ...
      "fxch %%st(1)\n\t"
      "fadd %%st(0), %%st\n\t"    // twoZr = zr + zr: twoZr, zr2, zi, zi2, ...
      "fmulp %%st, %%st(2)\n\t"   // twoZrZi = twoZr * zi: zr2, twoZrZi, zi2, ...
      "fld %%st(0)\n\t"
      "fsub %%st(3), %%st\n\t"    // diff = zr2 - zi2: diff, zr2, twoZrZi, zi2, ...
      "fxch %%st(3)\n\t"          // zi2, zr2, twoZrZi, diff, ...
      "faddp %%st, %%st(1)\n\t"   // s = zr2 + zi2: s, twoZrZi, diff, cr, ci, savedZi, 4
      "fcomip %%st(6), %%st\n\t"  // s >= 4?
      "jae 5f\n\t"                // escaped: the count is n
      "cmp %[depth], %[n]\n\t"
      "jb 1b\n"                    // otherwise the depth is reached: the count is n
      "5:\n\t"
      "fstp %%st(0)\n\t"
      "jmp 7f\n"
      "6:\n\t"                    // the saved point moves on to this one
      "mov %[n], %[window]\n\t"   // nextSave = n + max(16, n / 8)
      "shr $3, %[window]\n\t"
      "cmp $16, %[window]\n\t"
      "jae 8f\n\t"
      "mov $16, %[window]\n"
      "8:\n\t"
      "add %[n], %[window]\n\t"
      "mov %[window], %[nextSave]\n\t"
      "fld %%st(1)\n\t"
      "fstpt %[savedZr]\n\t"      // savedZr = zr
      "fld %%st(0)\n\t"
      "fstp %%st(5)\n\t"          // savedZi = zi
      "jmp 3b\n"
      "4:\n\t"                    // zi, zr, cr, ci, savedZi, 4 left
      "fstp %%st(0)\n"
      "7:\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)"
      : [n] "+r"(n), [nextSave] "+r"(nextSave), [window] "=&r"(window),
        [savedZr] "+m"(savedZr)
      : [depth] "r"(static_cast<std::uint32_t>(depth)), [cr] "m"(cr), [ci] "m"(ci),
        [diff] "m"(diff), [twoZrZi] "m"(twoZrZi), [four] "m"(kFour)
      : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  return static_cast<std::uint16_t>(n);
}

}  // namespace mandel
