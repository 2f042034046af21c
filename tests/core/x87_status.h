// SPDX-License-Identifier: GPL-3.0-or-later
// The x87 status word after a piece of hand-written x87 code: a pop too many or a push too
// few raises its stack-fault flag, which nothing else would notice.
#pragma once

#include <cstdint>

namespace mandel {

inline constexpr std::uint16_t kX87StackFault = 0x40;

// Clears the x87 exception flags, runs `f`, and returns the status word.
template <typename F>
std::uint16_t X87StatusAfter(F f) {
  asm volatile("fnclex");
  f();
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status));
  return status;
}

}  // namespace mandel
