// SPDX-License-Identifier: GPL-3.0-or-later
// What the kernel's cost per round is measured on and against (mandel_bench and
// mandel-kernel-timing): points whose orbits escape late and never cycle, so that every
// loop runs the same rounds, and bare loops that carry the orbit on a fixed number of
// times, with the round's arithmetic less the squared magnitude (which serves only the
// escape test) and no comparison at all.
#pragma once

namespace mandel::bench {

struct LatePoint { long double cr, ci; };
inline constexpr LatePoint kLatePoints[] = {
    {-0.75L, 0.001L},    // count 3143
    {-0.75L, 0.0001L},   // count 31417
    {-1.25L, 0.001L},    // count 37756
};

// `rounds` rounds of the orbit in the kernel's order, with a plain counted loop, no
// squared magnitude and no comparison.
__attribute__((noinline)) inline long double BareRounds(long double cr, long double ci, int rounds) {
  long double zr = cr;
  long double zi = ci;
  long double zr2 = zr * zr;
  long double zi2 = zi * zi;
  for (int k = 0; k < rounds; ++k) {
    const long double twoZr = zr * 2.0L;
    const long double twoZrZi = twoZr * zi;
    zi = twoZrZi + ci;
    const long double diff = zr2 - zi2;
    zr = diff + cr;
    zr2 = zr * zr;
    zi2 = zi * zi;
  }
  return zr2 + zi2;
}

// The same bare loop (rounds >= 1) with the single-orbit kernel's instruction schedule, less
// its escape, depth and cycle tests: the least a round of one orbit takes. Returns the last
// diff = zr2 - zi2.
__attribute__((noinline)) inline long double BareRoundsX87(long double cr, long double ci,
                                                     int rounds) {
  const long double zr2 = cr * cr;
  const long double zi2 = ci * ci;
  const long double twoZr = cr * 2.0L;
  const long double twoZrZi = twoZr * ci;
  const long double diff = zr2 - zi2;
  long double last;
  asm("fldt %[ci]\n\t"
      "fldt %[cr]\n\t"
      "fldt %[twoZrZi]\n\t"
      "fldt %[diff]\n\t"  // diff, twoZrZi, cr, ci
      ".p2align 5\n"
      "1:\n\t"
      "fld %%st(2)\n\t"
      "fadd %%st(1), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fadd %%st(3), %%st\n\t"
      "fadd %%st(0), %%st\n\t"
      "fxch %%st(2)\n\t"
      "fadd %%st(4), %%st\n\t"
      "fmul %%st, %%st(2)\n\t"
      "fmul %%st(0), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fmul %%st(0), %%st\n\t"
      "fsub %%st(1), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fstp %%st(0)\n\t"
      "sub $1, %[rounds]\n\t"
      "jnz 1b\n\t"
      "fstpt %[last]\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)"
      : [rounds] "+r"(rounds), [last] "=m"(last)
      : [cr] "m"(cr), [ci] "m"(ci), [diff] "m"(diff), [twoZrZi] "m"(twoZrZi)
      : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  return last;
}

}  // namespace mandel::bench
