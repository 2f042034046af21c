// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces of asm text that both hand-scheduled kernels (FinishOrbit and EscapeCountRow) use,
// written once so that the two cannot drift apart.
#pragma once

#include <cstddef>

#include "interior_certificate.h"

// The round at which the cycle test's saved state next moves on, nextSave =
// n + max(16, n / 8): windows start at 16 rounds and grow by an eighth of the rounds run so
// far. N is the 32-bit register holding the round n (read only), W a 32-bit register that
// receives nextSave. Uses the local label 0.
#define MANDEL_ASM_NEXT_SAVE(N, W)                                            \
  "mov " N ", " W "\n\t"                                                      \
  "shr $3, " W "\n\t"                                                         \
  "cmp $16, " W "\n\t"                                                        \
  "jae 0f\n\t"                                                                \
  "mov $16, " W "\n"                                                          \
  "0:\n\t"                                                                    \
  "add " N ", " W "\n\t"

// Whether the orbit's next point w = (wr, wi), with wi in st(0) and wr in st(1), lies in
// disc K ("0" or "1") of the InteriorCertificate at BASE (a 64-bit register): the squared
// distance from the disc's centre, computed as the certificate's proof assumes
// ((wi - CentreI)^2 + (wr - CentreR)^2, each operation rounded once), is at most its
// MaxSquaredDistance. Pops wi and wr, then jumps to TARGET if so; a NaN compares unordered
// and does not jump. Takes one register beyond wi and wr, so up to six may lie below them.
#define MANDEL_ASM_IN_DISC(K, BASE, TARGET)                                   \
  "fsubl 24*" K "+8(" BASE ")\n\t"        /* wi - CentreI */                  \
  "fmul %%st(0), %%st\n\t"                                                    \
  "fxch %%st(1)\n\t"                                                          \
  "fsubl 24*" K "(" BASE ")\n\t"          /* wr - CentreR */                  \
  "fmul %%st(0), %%st\n\t"                                                    \
  "faddp %%st, %%st(1)\n\t"               /* the squared distance */          \
  "fldl 24*" K "+16(" BASE ")\n\t"                                            \
  "fcomip %%st(1), %%st\n\t"              /* MaxSquaredDistance >= it? */     \
  "fstp %%st(0)\n\t"                                                          \
  "jae " TARGET "\n\t"

// The test of an orbit's interior certificate, at BASE (a 64-bit register), at the end of
// a window: jumps to PROVED if the orbit's next point lies in one of the certificate's
// DiscCount discs, else to GO_ON. NEXT_POINT is the text that pushes the next point as wi,
// wr, formed exactly as the orbit's next round will form it; it runs once per disc, as the
// test of a disc consumes the point. The x87 stack is as it was on either way out.
#define MANDEL_ASM_CERTIFICATE_TEST(BASE, NEXT_POINT, PROVED, GO_ON)          \
  "cmpl $0, 48(" BASE ")\n\t"               /* DiscCount */                   \
  "je " GO_ON "\n\t"                                                          \
  NEXT_POINT                                                                  \
  MANDEL_ASM_IN_DISC("0", BASE, PROVED)                                       \
  "cmpl $1, 48(" BASE ")\n\t"                                                 \
  "je " GO_ON "\n\t"                                                          \
  NEXT_POINT                                                                  \
  MANDEL_ASM_IN_DISC("1", BASE, PROVED)                                       \
  "jmp " GO_ON "\n\t"

static_assert(offsetof(mandel::InteriorCertificate, Discs) == 0 &&
              sizeof(mandel::CertifiedDisc) == 24 &&
              offsetof(mandel::CertifiedDisc, CentreR) == 0 &&
              offsetof(mandel::CertifiedDisc, CentreI) == 8 &&
              offsetof(mandel::CertifiedDisc, MaxSquaredDistance) == 16 &&
              offsetof(mandel::InteriorCertificate, DiscCount) == 48 &&
              sizeof(mandel::InteriorCertificate) == 64,
              "the asm reaches a certificate's fields at these offsets");
