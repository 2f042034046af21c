// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>

#include "fault.h"
#include "fractal.h"

namespace mandel {
namespace {

std::uint32_t Channel(std::uint32_t n, std::int32_t step, std::int32_t interval,
                      std::int32_t offset) {
  const auto lowByteOfOffset = static_cast<std::uint32_t>(offset) & 0xFF;
  if (step == 0) return lowByteOfOffset;  // no division, so any interval will do
  // The low 32 bits of the exact product, as the 32-bit multiply leaves them (a count of
  // up to 2^32 times a step of 32 bits fits the 64-bit product).
  const auto product = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(n) * step));
  if (interval == 0) throw ArithmeticFault(FaultKind::IntDivideByZero);
  if (product == std::numeric_limits<std::int32_t>::min() && interval == -1) {
    throw ArithmeticFault(FaultKind::IntOverflow);
  }
  const std::int32_t quotient = product / interval;  // truncates toward zero
  return (static_cast<std::uint32_t>(quotient) + lowByteOfOffset) & 0xFF;
}

}  // namespace

std::uint32_t CountToColor(std::uint16_t n, std::uint16_t maxIter, const ColourParams& c) {
  return CountToColor32(n, maxIter, c);
}

std::uint32_t CountToColor32(std::uint32_t n, std::uint32_t maxIter, const ColourParams& c) {
  if (n == maxIter) return White;
  const std::uint32_t red = Channel(n, c.RedStep, c.RedInt, c.RedOffset);
  const std::uint32_t green = Channel(n, c.GreenStep, c.GreenInt, c.GreenOffset);
  const std::uint32_t blue = Channel(n, c.BlueStep, c.BlueInt, c.BlueOffset);
  return red | (green << 8) | (blue << 16);
}

}  // namespace mandel
