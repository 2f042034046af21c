// SPDX-License-Identifier: GPL-3.0-or-later
#include "escape_asm.h"
#include "escape_orbit.h"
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

// The same rounds as the reference, plus a cycle test after Brent: the orbit's state is
// compared with a saved one. The state kept between rounds is twoZrZi = (zr * 2) * zi and
// diff = zr2 - zi2 of the current point: the next point is (diff + cr, twoZrZi + ci), so
// once a state comes back exactly the orbit repeats forever. The test runs after the
// point's own escape test, so every point of the repeating stretch has passed it: the
// orbit never escapes and the count is the depth. Equal values are what matters, not
// equal bit patterns: +0 and -0 add and multiply to values alike, so two states equal as
// values lead to the same escape round. A repeat of (zr, zi) repeats this state too, so
// no cycle is seen later than by comparing points.
// The saved state moves on to the current one at the end of each window. Windows start at
// 16 rounds and grow by an eighth of the rounds run so far: a cycle of period p entered
// by round t is seen within about t / 8 + p rounds more, once the windows are longer than
// p. (Doubling windows would wait up to t rounds more, and interior points take most of
// their rounds to settle on an exact cycle.)
// At the end of each window the orbit's next point is also tested against the discs of
// its interior certificate (interior_certificate.h), if it has one: a point inside the
// main cardioid or the period-2 bulb reaches its disc long before its orbit repeats
// exactly (if it ever does before the depth), and from there on provably never escapes.
// The test costs a dozen instructions per window, and only orbits with a certificate pay
// them.
//
// The rounds run in x87 code scheduled by hand, since the compiler's code spends half a
// round again on spills to memory and on register copies in the chain of dependent
// operations. Here every loop value but the saved twoZrZi stays in a register, and no
// copy lies on that chain: zr is formed twice (cr + diff and diff + cr), once to be
// squared and once to be doubled, rather than copied. Each arithmetic instruction is one
// of the reference's operations, rounded once to the 64-bit significand (the x87
// precision control is at its default, extended). Additions and multiplications take
// their operands in either order, which IEEE arithmetic allows since both are
// commutative, and zr * 2 is formed as zr + zr, which is exact as well. The x87 stack
// is left empty, as it was found.
std::uint16_t FinishOrbit(long double cr, long double ci, const OrbitState& state,
                          std::uint16_t depth, const InteriorCertificate& certificate) {
  const long double diff = state.Diff;
  const long double twoZrZi = state.TwoZrZi;
  long double savedTwoZrZi = twoZrZi;
  static constexpr float kFour = 4.0f;
  std::uint32_t n = state.N;
  std::uint32_t nextSave = n + 1;
  std::uint32_t window;
  // Between rounds the x87 stack holds, from st(0): diff, twoZrZi, cr, ci, savedDiff, 4.
  asm("flds %[four]\n\t"
      "fldt %[diff]\n\t"            // savedDiff
      "fldt %[ci]\n\t"
      "fldt %[cr]\n\t"
      "fldt %[twoZrZi]\n\t"
      "fldt %[diff]\n\t"
      ".p2align 5\n"
      "1:\n\t"
      "add $1, %[n]\n\t"
      "fld %%st(2)\n\t"             // cr, diff, twoZrZi, cr, ci, savedDiff, 4
      "fadd %%st(1), %%st\n\t"      // zrSq = cr + diff
      "fxch %%st(1)\n\t"
      "fadd %%st(3), %%st\n\t"      // zrTwice = diff + cr: zrTwice, zrSq, twoZrZi, cr, ...
      "fadd %%st(0), %%st\n\t"      // twoZr = zrTwice + zrTwice
      "fxch %%st(2)\n\t"            // twoZrZi, zrSq, twoZr, cr, ...
      "fadd %%st(4), %%st\n\t"      // zi = twoZrZi + ci
      "fmul %%st, %%st(2)\n\t"      // zi, zrSq, twoZrZi = twoZr * zi, cr, ...
      "fmul %%st(0), %%st\n\t"      // zi2 = zi * zi
      "fxch %%st(1)\n\t"
      "fmul %%st(0), %%st\n\t"      // zr2 = zrSq * zrSq: zr2, zi2, twoZrZi, cr, ...
      "fld %%st(1)\n\t"
      "fadd %%st(1), %%st\n\t"      // s = zi2 + zr2
      "fcomip %%st(7), %%st\n\t"    // s >= 4?
      "fsub %%st(1), %%st\n\t"      // diff = zr2 - zi2: diff, zi2, twoZrZi, cr, ...
      "fxch %%st(1)\n\t"
      "fstp %%st(0)\n\t"            // diff, twoZrZi, cr, ci, savedDiff, 4
      "jae 3f\n\t"                  // escaped: the count is n
      "cmp %[depth], %[n]\n\t"
      "jae 3f\n\t"                  // the depth is reached: the count is n
      "fucomi %%st(4), %%st\n\t"    // diff == savedDiff?
      "jne 2f\n\t"
      "jp 2f\n\t"
      "fldt %[savedTwoZrZi]\n\t"
      "fucomip %%st(2), %%st\n\t"   // twoZrZi == savedTwoZrZi?
      "jne 2f\n\t"
      "jp 2f\n\t"
      "4:\n\t"                      // a cycle, or proved never to escape:
      "mov %[depth], %[n]\n\t"      // the count is the depth
      "jmp 3f\n"
      "2:\n\t"
      "cmp %[nextSave], %[n]\n\t"
      "jne 1b\n\t"
      MANDEL_ASM_NEXT_SAVE("%[n]", "%[window]")  // the saved state moves on
      "mov %[window], %[nextSave]\n\t"
      "fst %%st(4)\n\t"             // savedDiff = diff
      "fld %%st(1)\n\t"
      "fstpt %[savedTwoZrZi]\n\t"
      MANDEL_ASM_CERTIFICATE_TEST("%[certificate]",
                                  "fld %%st(2)\n\t"
                                  "fadd %%st(1), %%st\n\t"  // wr = cr + diff
                                  "fld %%st(2)\n\t"
                                  "fadd %%st(5), %%st\n\t",  // wi = twoZrZi + ci
                                  "4b", "1b")
      "3:\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)"
      : [n] "+r"(n), [nextSave] "+r"(nextSave), [window] "=&r"(window),
        [savedTwoZrZi] "+m"(savedTwoZrZi)
      : [depth] "r"(static_cast<std::uint32_t>(depth)), [cr] "m"(cr), [ci] "m"(ci),
        [diff] "m"(diff), [twoZrZi] "m"(twoZrZi), [four] "m"(kFour),
        [certificate] "r"(&certificate), "m"(certificate)
      : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  return static_cast<std::uint16_t>(n);
}

std::uint16_t EscapeCount(long double cr, long double ci, std::uint16_t depth) {
  return FinishOrbit(cr, ci, OrbitState{}, depth, CertifyInterior(cr, ci));
}

}  // namespace mandel
