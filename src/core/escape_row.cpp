// SPDX-License-Identifier: GPL-3.0-or-later
// The escape counts of a row of points, two orbits at a time in one x87 instruction stream.
//
// Why two: a round of one orbit is a chain of dependent operations, two additions and a
// multiplication deep from one diff to the next (about 18 cycles at 6 cycles each), but
// only 9 operations wide (6 additions or subtractions, 3 multiplications), and the x87
// unit starts about one of them per cycle. A single orbit leaves the unit idle half the
// time; a second, independent orbit in the same loop fills it, and a pair of rounds costs
// little more than one round did. A third orbit does not fit the eight registers.
//
// Registers: between rounds the x87 stack holds, from st(0): diff and twoZrZi of orbit A,
// the same of orbit B, ci (the row shares it) and 4. A round needs two temporaries on top
// of these, so nothing else fits: each orbit's cr is loaded from the row (one fldt per
// round, off the chain: it waits for nothing) and copied once, so that zr is formed twice
// (cr + diff and diff + cr), once to be squared and once to be doubled, with no copy on
// the chain. Each orbit's round is written for its own place on the stack, A on top and
// B below it, rather than letting the orbits trade places after each round so that one
// text serves both: an fxch is cheap but not free, trading places takes four of them, and
// the loop measured a few percent slower so.
//
// The exact cycle test of EscapeCount needs the saved state in reach of a comparison, and
// no register is left for it. So each round stores its diff rounded to double, and the
// integer unit compares those 8 bytes with the saved double. Only when they are equal does
// the exact comparison of the whole 80-bit state run, against the saved state in memory: a
// false match costs that comparison, and a missed one (+0 against -0; equal 80-bit values
// give equal doubles otherwise) costs only rounds: a cycling orbit's count is the depth
// either way. The windows are those of EscapeCount, and so is the test of the interior
// certificate at the end of each: the row's certificates are formed before the loop, 64
// bytes per pixel, and a pixel's is found at four times the offset of its cr (a row
// without any skips the test with one comparison).
//
// When an orbit ends (escape, depth or cycle) its count is stored and its slot takes the
// row's next pixel at once, inside the loop: the state is reset to the one before the first
// point (diff = twoZrZi = 0, n = 0), so the loop runs that point's round too. Once no pixel
// is left, the other orbit's state is handed to FinishOrbit, the single-orbit loop.
//
// Every arithmetic instruction is one of the reference's operations, rounded once to the
// 64-bit significand, in the reference's order; additions and multiplications take their
// operands in either order, and zr * 2 is formed as zr + zr, all exact as in EscapeCount.
// The subtraction is not commutative, and its order rests on a quirk of the assembler: in
// AT&T syntax, fsub and fsubr with st(i) as destination are assembled with their operands
// reversed, so `fsubp %st, %st(i)` stores st(0) - st(i) in st(i) (Intel's fsubrp st(i), st)
// and pops. With zr2 on top and zi2 at st(i) that is the diff zr2 - zi2, not zi2 - zr2.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "escape_asm.h"
#include "escape_orbit.h"
#include "fractal.h"

namespace mandel {
namespace {

// What each orbit keeps in memory, reached from the asm at fixed offsets.
struct OrbitSlot {
  long double SavedDiff;     // the exact state of the last save
  long double SavedTwoZrZi;
  long double Diff;          // the state handed out when the row runs dry
  long double TwoZrZi;
  double LastDiff;           // this round's diff rounded to double
  std::uint32_t NextSave;    // the round at which the saved state moves on
};
static_assert(sizeof(long double) == 16, "the row's cr are 16 bytes apart");
static_assert(offsetof(OrbitSlot, SavedDiff) == 0 && offsetof(OrbitSlot, SavedTwoZrZi) == 16 &&
              offsetof(OrbitSlot, Diff) == 32 && offsetof(OrbitSlot, TwoZrZi) == 48 &&
              offsetof(OrbitSlot, LastDiff) == 64 && offsetof(OrbitSlot, NextSave) == 72 &&
              sizeof(OrbitSlot) == 80);

// The fields of orbit X's slot (A or B) as asm memory operands.
#define SLOT_A "0"
#define SLOT_B "80"
#define SAVED_DIFF(X) "0+" SLOT_##X "(%[slots])"
#define SAVED_TWO_ZR_ZI(X) "16+" SLOT_##X "(%[slots])"
#define STATE_DIFF(X) "32+" SLOT_##X "(%[slots])"
#define STATE_TWO_ZR_ZI(X) "48+" SLOT_##X "(%[slots])"
#define LAST_DIFF(X) "64+" SLOT_##X "(%[slots])"
#define NEXT_SAVE(X) "72+" SLOT_##X "(%[slots])"
// Orbit X's own local labels: label k of orbit A is k1, of orbit B k2.
#define LABEL_A "1"
#define LABEL_B "2"
#define LABEL(k, X) #k LABEL_##X

// The tests that follow orbit X's round, with the flags of its escape comparison.
#define TESTS(X)                                                                      \
  "jae " LABEL(7, X) "f\n\t"              /* escaped: the count is n */               \
  "cmp %[depth], %[n" #X "]\n\t"                                                      \
  "jae " LABEL(7, X) "f\n\t"              /* the depth is reached */                  \
  "fstl " LAST_DIFF(X) "\n\t"                                                         \
  "cmp " LAST_DIFF(X) ", %[savedBits" #X "]\n\t"                                      \
  "je " LABEL(5, X) "f\n"                 /* diff == savedDiff as doubles */          \
  LABEL(2, X) ":\n\t"                                                                 \
  "cmp " NEXT_SAVE(X) ", %[n" #X "]\n\t"                                              \
  "je " LABEL(6, X) "f\n"                                                             \
  LABEL(3, X) ":\n\t"

// Orbit X's next point w, as its next round will form it, pushed as wi, wr, with its diff
// at st(D1) and its twoZrZi at st(T1) once cr is pushed (ci is at st(6) then).
#define NEXT_POINT(X, D1, T1)                                                         \
  "fldt (%[p" #X "])\n\t"                                                             \
  "fadd %%st(" D1 "), %%st\n\t"          /* wr = cr + diff */                        \
  "fld %%st(" T1 ")\n\t"                                                              \
  "fadd %%st(6), %%st\n\t"               /* wi = twoZrZi + ci */

// Orbit X's ways out of the loop and back, with its diff at st(D), its twoZrZi at st(T)
// (D1 = D + 1, T1 = T + 1) and the other orbit's diff and twoZrZi at st(OD) and st(OT);
// RESET sets orbit X's diff and twoZrZi to 0 in place.
#define ORBIT_EXITS(X, O, D, D1, T, T1, OD, OT, RESET)                                \
  LABEL(5, X) ":\n\t"                     /* the whole state, exactly */              \
  "fldt " SAVED_DIFF(X) "\n\t"                                                        \
  "fucomip %%st(" D1 "), %%st\n\t"                                                    \
  "jne " LABEL(2, X) "b\n\t"                                                          \
  "jp " LABEL(2, X) "b\n\t"                                                           \
  "fldt " SAVED_TWO_ZR_ZI(X) "\n\t"                                                   \
  "fucomip %%st(" T1 "), %%st\n\t"                                                    \
  "jne " LABEL(2, X) "b\n\t"                                                          \
  "jp " LABEL(2, X) "b\n\t"                                                           \
  LABEL(4, X) ":\n\t"                     /* a cycle, or proved never to escape: */   \
  "mov %[depth], %[n" #X "]\n\t"          /* the count is the depth */                \
  "jmp " LABEL(7, X) "f\n"                                                            \
  LABEL(6, X) ":\n\t"                     /* the saved state moves on */              \
  "mov " LAST_DIFF(X) ", %[savedBits" #X "]\n\t"                                      \
  "fld %%st(" D ")\n\t"                                                               \
  "fstpt " SAVED_DIFF(X) "\n\t"                                                       \
  "fld %%st(" T ")\n\t"                                                               \
  "fstpt " SAVED_TWO_ZR_ZI(X) "\n\t"                                                  \
  MANDEL_ASM_NEXT_SAVE("%[n" #X "]", "%k[tmp]")                                        \
  "mov %k[tmp], " NEXT_SAVE(X) "\n\t"                                                 \
  "cmpq $0, %[certificates]\n\t"                                                      \
  "je " LABEL(3, X) "b\n\t"                                                           \
  "mov %[p" #X "], %[tmp]\n\t"           /* the pixel's certificate: */              \
  "sub %[crBase], %[tmp]\n\t"                                                         \
  "shl $2, %[tmp]\n\t"                   /* 16-byte cr, 64-byte certificates */      \
  "add %[certificates], %[tmp]\n\t"                                                   \
  MANDEL_ASM_CERTIFICATE_TEST("%[tmp]", NEXT_POINT(X, D1, T1), LABEL(4, X) "b",       \
                              LABEL(3, X) "b")                                        \
  LABEL(7, X) ":\n\t"                     /* the count of the pixel at p */           \
  "mov %[p" #X "], %[tmp]\n\t"                                                        \
  "sub %[crBase], %[tmp]\n\t"                                                         \
  "shr $3, %[tmp]\n\t"                    /* 16-byte cr, 2-byte counts */             \
  "add %[countsBase], %[tmp]\n\t"                                                     \
  "mov %w[n" #X "], (%[tmp])\n\t"                                                     \
  "cmp %[crEnd], %[next]\n\t"                                                         \
  "je " LABEL(9, X) "f\n\t"                                                           \
  "mov %[next], %[p" #X "]\n\t"           /* the row's next pixel */                  \
  "add $16, %[next]\n\t"                                                              \
  "xor %[n" #X "], %[n" #X "]\n\t"                                                    \
  "movl $1, " NEXT_SAVE(X) "\n\t"                                                     \
  "mov $-1, %[savedBits" #X "]\n\t"       /* a NaN: no diff matches it */             \
  RESET                                                                               \
  "jmp " LABEL(3, X) "b\n"                                                            \
  LABEL(9, X) ":\n\t"                     /* none left: hand out the other */         \
  "fld %%st(" OD ")\n\t"                                                              \
  "fstpt " STATE_DIFF(O) "\n\t"                                                       \
  "fld %%st(" OT ")\n\t"                                                              \
  "fstpt " STATE_TWO_ZR_ZI(O) "\n\t"                                                  \
  "xor %[p" #X "], %[p" #X "]\n\t"                                                    \
  "jmp 9f\n"

}  // namespace

void EscapeCountRow(std::span<const long double> cr, long double ci, std::uint16_t depth,
                    std::span<std::uint16_t> counts) {
  // The row's certificates, in a buffer that each thread keeps from row to row, so that a
  // row allocates nothing once the buffer has grown to the width.
  thread_local std::vector<InteriorCertificate> certificates;
  EscapeCountRowCertified(cr, ci, depth, counts, CertifyRow(cr, ci, certificates));
}

void EscapeCountRowCertified(std::span<const long double> cr, long double ci,
                             std::uint16_t depth, std::span<std::uint16_t> counts,
                             const InteriorCertificate* certificates) {
  static constexpr InteriorCertificate kNone;
  if (cr.size() < 2) {
    if (cr.size() == 1) {
      counts[0] = FinishOrbit(cr[0], ci, OrbitState{}, depth,
                              certificates != nullptr ? certificates[0] : kNone);
    }
    return;
  }
  static constexpr float kFour = 4.0f;
  OrbitSlot slots[2] = {};
  slots[0].NextSave = slots[1].NextSave = 1;
  const std::uint32_t depth32 = depth;
  const long double* const crBase = cr.data();
  const long double* const crEnd = cr.data() + cr.size();
  std::uint16_t* const countsBase = counts.data();
  const long double* pA = crBase;
  const long double* pB = crBase + 1;
  const long double* next = crBase + 2;
  std::uint32_t nA = 0;
  std::uint32_t nB = 0;
  std::uint64_t savedBitsA = ~std::uint64_t{0};
  std::uint64_t savedBitsB = ~std::uint64_t{0};
  std::uint64_t tmp;
  asm("fldt %[ci]\n\t"
      "flds %[four]\n\t"
      "fxch %%st(1)\n\t"
      "fldz\n\t"
      "fldz\n\t"
      "fldz\n\t"
      "fldz\n\t"                  // dA, tA, dB, tB, ci, 4 (d: diff, t: twoZrZi)
      ".p2align 5\n"
      "1:\n\t"
      "add $1, %[nA]\n\t"
      "fldt (%[pA])\n\t"
      "fld %%st(0)\n\t"           // cr, cr, dA, tA, dB, tB, ci, 4
      "fadd %%st(2), %%st\n\t"    // zrSq = cr + dA
      "fxch %%st(2)\n\t"
      "faddp %%st, %%st(1)\n\t"   // zrTwice = cr + dA: zrTwice, zrSq, tA, dB, tB, ci, 4
      "fadd %%st(0), %%st\n\t"    // twoZr = zrTwice + zrTwice
      "fxch %%st(2)\n\t"
      "fadd %%st(5), %%st\n\t"    // zi = tA + ci
      "fmul %%st, %%st(2)\n\t"    // zi, zrSq, tA = twoZr * zi, dB, ...
      "fmul %%st(0), %%st\n\t"    // zi2 = zi * zi
      "fxch %%st(1)\n\t"
      "fmul %%st(0), %%st\n\t"    // zr2 = zrSq * zrSq: zr2, zi2, tA, dB, tB, ci, 4
      "fld %%st(1)\n\t"
      "fadd %%st(1), %%st\n\t"    // s = zi2 + zr2
      "fcomip %%st(7), %%st\n\t"  // s >= 4?
      "fsubp %%st, %%st(1)\n\t"   // dA = st - st(1) = zr2 - zi2, pop: dA, tA, dB, tB, ci, 4
      TESTS(A)
      "add $1, %[nB]\n\t"
      "fldt (%[pB])\n\t"
      "fld %%st(0)\n\t"           // cr, cr, dA, tA, dB, tB, ci, 4
      "fadd %%st(4), %%st\n\t"    // zrSq = cr + dB
      "fxch %%st(4)\n\t"
      "faddp %%st, %%st(1)\n\t"   // zrTwice = cr + dB: zrTwice, dA, tA, zrSq, tB, ci, 4
      "fadd %%st(0), %%st\n\t"    // twoZr = zrTwice + zrTwice
      "fxch %%st(4)\n\t"
      "fadd %%st(5), %%st\n\t"    // zi = tB + ci
      "fmul %%st, %%st(4)\n\t"    // zi, dA, tA, zrSq, tB = twoZr * zi, ci, 4
      "fmul %%st(0), %%st\n\t"    // zi2 = zi * zi
      "fxch %%st(3)\n\t"
      "fmul %%st(0), %%st\n\t"    // zr2 = zrSq * zrSq: zr2, dA, tA, zi2, tB, ci, 4
      "fld %%st(3)\n\t"
      "fadd %%st(1), %%st\n\t"    // s = zi2 + zr2
      "fcomip %%st(7), %%st\n\t"  // s >= 4?
      "fsubp %%st, %%st(3)\n\t"   // dB = st - st(3) = zr2 - zi2, pop: dA, tA, dB, tB, ci, 4
      TESTS(B)
      "jmp 1b\n"
      ORBIT_EXITS(A, B, "0", "1", "1", "2", "2", "3",
                  "fstp %%st(0)\n\t"
                  "fstp %%st(0)\n\t"
                  "fldz\n\t"
                  "fldz\n\t")
      ORBIT_EXITS(B, A, "2", "3", "3", "4", "0", "1",
                  "fldz\n\t"
                  "fstp %%st(3)\n\t"
                  "fldz\n\t"
                  "fstp %%st(4)\n\t")
      "9:\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)"
      : [nA] "+r"(nA), [nB] "+r"(nB), [pA] "+r"(pA), [pB] "+r"(pB), [next] "+r"(next),
        [savedBitsA] "+r"(savedBitsA), [savedBitsB] "+r"(savedBitsB), [tmp] "=&r"(tmp),
        "+m"(slots)
      : [ci] "m"(ci), [four] "m"(kFour), [slots] "r"(slots), [depth] "m"(depth32),
        [crBase] "m"(crBase), [crEnd] "m"(crEnd), [countsBase] "m"(countsBase),
        [certificates] "m"(certificates)
      // The asm reads the row's cr and writes its counts through pointers.
      : "cc", "memory", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  // The orbit whose slot ran dry has a null pointer; the other one is still running.
  const bool aRuns = pA != nullptr;
  const long double* const p = aRuns ? pA : pB;
  const OrbitSlot& slot = slots[aRuns ? 0 : 1];
  const auto k = static_cast<std::size_t>(p - crBase);
  counts[k] = FinishOrbit(*p, ci, OrbitState{slot.Diff, slot.TwoZrZi, aRuns ? nA : nB}, depth,
                          certificates != nullptr ? certificates[k] : kNone);
}

}  // namespace mandel
