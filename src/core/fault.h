// SPDX-License-Identifier: GPL-3.0-or-later
// The one exception type of the system: an arithmetic fault.
//
// The program treats floating-point division by zero, invalid operations and overflow,
// and integer division by zero and integer overflow, as faults that end the running
// command at the step where they arise. Underflow, subnormal operands and inexact
// results pass silently. Faults are detected by checking each operation's operands and
// result (see checked_arith.h), not by hardware traps, so that the point where a fault
// is raised does not depend on what the optimiser does with the floating-point
// environment.
#pragma once

#include <stdexcept>

namespace mandel {

enum class FaultKind {
  FloatDivideByZero,  // x / 0 with x finite and not 0
  InvalidOperation,   // 0 / 0, inf - inf, a NaN, rounding outside the int64 range
  Overflow,           // a finite result too large for its format
  IntDivideByZero,
  IntOverflow,
};

// The short English description shown to the user ("Floating point overflow").
const char* FaultDescription(FaultKind kind) noexcept;

class ArithmeticFault : public std::runtime_error {
 public:
  explicit ArithmeticFault(FaultKind kind);
  FaultKind kind() const noexcept { return kind_; }

 private:
  FaultKind kind_;
};

}  // namespace mandel
