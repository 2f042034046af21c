// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "checked_arith.h"
#include "fault.h"

namespace mandel {
namespace {

// Pins down which checked operations raise an ArithmeticFault, and of which kind, and which return
// an infinity, a zero or a rounded integer instead. Faulting calls go through ExpectFault as
// lambdas; the others are compared directly, so an unexpected fault fails their test as an
// uncaught exception.
constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kMax = std::numeric_limits<long double>::max();

// Runs f, discards its result and requires a fault of this kind with its standard description.
// Other exception types pass through to the test framework.
template <typename F>
void ExpectFault(F f, FaultKind kind, const char* what) {
  try {
    f();
    ADD_FAILURE() << what << ": no fault";
  } catch (const ArithmeticFault& e) {
    EXPECT_EQ(e.kind(), kind) << what;
    EXPECT_STREQ(e.what(), FaultDescription(kind)) << what;
  }
}

TEST(CheckedArith, FaultsWhereTheX87WouldTrap) {
  ExpectFault([] { Div(1.0L, 0.0L); }, FaultKind::FloatDivideByZero, "1/0");
  ExpectFault([] { Div(-1.0L, -0.0L); }, FaultKind::FloatDivideByZero, "-1/-0");
  ExpectFault([] { Div(0.0L, 0.0L); }, FaultKind::InvalidOperation, "0/0");
  ExpectFault([] { Sub(kInf, kInf); }, FaultKind::InvalidOperation, "inf-inf");
  ExpectFault([] { Mul(kInf, 0.0L); }, FaultKind::InvalidOperation, "inf*0");
  ExpectFault([] { Mul(kMax, 2.0L); }, FaultKind::Overflow, "max*2");
  ExpectFault([] { Add(kMax, kMax); }, FaultKind::Overflow, "max+max");
  ExpectFault([] { ToDouble(1e309L); }, FaultKind::Overflow, "1e309 to double");
  ExpectFault([] { ToSingle(1e39L); }, FaultKind::Overflow, "1e39 to single");
  // The argument is 2^63 - 0.5, exact in 64 significand bits; the tie rounds to the even 2^63, one
  // past the largest int64.
  ExpectFault([] { RoundToInt64(9223372036854775807.5L); }, FaultKind::InvalidOperation, "2^63");
  ExpectFault([] { RoundToInt64(kInf); }, FaultKind::InvalidOperation, "inf to int64");
}

// An infinite operand is no overflow, and results too small for the target format become 0: 1e-400
// lies below the smallest double subnormal.
TEST(CheckedArith, ExactInfinityArithmeticAndUnderflowPass) {
  EXPECT_EQ(Add(kInf, 1.0L), kInf);
  EXPECT_EQ(Div(1.0L, kInf), 0.0L);
  EXPECT_EQ(Div(kInf, 0.0L), kInf);
  EXPECT_EQ(ToDouble(kInf), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ToDouble(1e-400L), 0.0);
  EXPECT_EQ(Mul(1e-4000L, 1e-4000L), 0.0L);
}

TEST(CheckedArith, RoundToInt64TiesToEvenAndKeepsTheRangeEdges) {
  struct Case { long double v; std::int64_t want; };
  constexpr Case kCases[] = {
      {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {-0.5L, 0}, {1024.0L, 1024},
      {-9223372036854775808.0L, std::numeric_limits<std::int64_t>::min()},
      {9223372036854775807.0L, 9223372036854775807LL},
  };
  for (const auto& c : kCases) EXPECT_EQ(RoundToInt64(c.v), c.want) << static_cast<double>(c.v);
}

}  // namespace
}  // namespace mandel
