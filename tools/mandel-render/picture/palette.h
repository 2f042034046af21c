// SPDX-License-Identifier: GPL-3.0-or-later
// A view's colours as a PNG palette. The window's colour rules give few colours (with the
// start colours, 64 and white, whatever the depth), so most pictures can be written as
// one-byte indices into a palette: a third of the bytes of RGB rows to filter and
// deflate, and a file about half as large. The palette stands before the pixels in the
// file, so it is formed from the view's options alone, before the pass, never from the
// colours a pass happened to paint: the same options always give the same file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fractal.h"

class Palette {
 public:
  // The most colours a palette of one-byte indices holds.
  static constexpr std::size_t kMaxColours = 256;

  // Every colour a pass of `request` can paint: those of the counts 1 to max(depth, 1)
  // (CountToColor; a count whose colour faults is never painted) and white, which the
  // picture starts as, in ascending order of their values; nullopt where there are more
  // than kMaxColours. At most 65536 colours are formed: well under a millisecond.
  static std::optional<Palette> OfView(const mandel::RenderRequest& request);

  std::span<const std::uint32_t> Colours() const { return colours_; }
  // The index of `colour`. Throws std::logic_error for a colour that is not in the
  // palette: a picture that is not of the view it was made for.
  std::uint8_t IndexOf(std::uint32_t colour) const;

 private:
  // An open-addressed table of the colours, at most a quarter full, so that a lookup
  // mostly finds its colour in the first slot it tries.
  static constexpr std::size_t kSlots = 4 * kMaxColours;
  static std::size_t SlotOf(std::uint32_t colour) {
    return (colour * 0x9E3779B1u) >> 22;  // Fibonacci hashing onto the 1024 slots
  }
  static_assert(kSlots == std::size_t{1} << 10);

  std::vector<std::uint32_t> colours_;
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> indices_{};
  std::array<bool, kSlots> used_{};
};
