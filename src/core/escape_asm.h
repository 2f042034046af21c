// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces of asm text that both hand-scheduled kernels (FinishOrbit and EscapeCountRow) use,
// written once so that the two cannot drift apart.
#pragma once

// The round at which the cycle test's saved state next moves on, nextSave =
// n + max(16, n / 8): windows start at 16 rounds and grow by an eighth of the rounds run so
// far. N is the 32-bit register holding the round n (read only), W a 32-bit register that
// receives nextSave. Uses the local label 0.
#define MANDEL_ASM_NEXT_SAVE(N, W) \
  "mov " N ", " W "\n\t"           \
  "shr $3, " W "\n\t"              \
  "cmp $16, " W "\n\t"             \
  "jae 0f\n\t"                     \
  "mov $16, " W "\n"               \
  "0:\n\t"                         \
  "add " N ", " W "\n\t"
