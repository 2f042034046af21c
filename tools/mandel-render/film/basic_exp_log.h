// SPDX-License-Identifier: GPL-3.0-or-later
// Powers and logarithms of two built from + - * / and sqrt alone, each correctly rounded
// by IEEE on every x86-64 machine, so that the same argument gives the same bits whatever
// C library the program runs on (the library's exp2l and log2l may differ in the last bit
// from one version to the next). Only the exact frexp, ldexp and nearbyint are taken
// from it.
#pragma once

namespace mandel {

// 2^x in extended precision for |x| < 16384, within 2^-61 of the exact value, relative.
// Not monotone by construction, but within that bound: two arguments whose powers differ
// by more than 2^-60, relative, come out in their order.
long double BasicExp2(long double x);

// log2(x) in extended precision for a finite x > 0: within 2^-62 absolute of the exact
// value, plus the half unit in the last place of the result that its rounding costs.
long double BasicLog2(long double x);

}  // namespace mandel
