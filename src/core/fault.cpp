// SPDX-License-Identifier: GPL-3.0-or-later
#include "fault.h"

namespace mandel {

// Turns a fault kind into a string literal, which needs no freeing; the constructor below passes
// it to the base class as the what() text.
const char* FaultDescription(FaultKind kind) noexcept {
  switch (kind) {
    case FaultKind::FloatDivideByZero: return "Floating point division by zero";
    case FaultKind::InvalidOperation: return "Invalid floating point operation";
    case FaultKind::Overflow: return "Floating point overflow";
    case FaultKind::IntDivideByZero: return "Division by zero";
    case FaultKind::IntOverflow: return "Integer overflow";
  }
  // Reached only for a value that is none of the enumerators, such as one made by a cast.
  return "Arithmetic fault";
}

ArithmeticFault::ArithmeticFault(FaultKind kind)
    : std::runtime_error(FaultDescription(kind)), kind_(kind) {}

}  // namespace mandel
