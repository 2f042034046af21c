// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's colours as a PNG palette. The window's colour rules give few colours (with
// the start colours, 64 and white, whatever the depth), so most pictures can be written
// as one-byte indices into a palette: a third of the bytes of RGB rows to filter and
// deflate, and a file about half as large.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image_surface.h"

class Palette {
 public:
  // The most colours a palette of one-byte indices holds.
  static constexpr std::size_t kMaxColours = 256;

  // The picture's colours in ascending order of their values, so that the same picture
  // always gives the same palette whatever the number of `threads` that gather them (0:
  // one per core); nullopt where it has more than kMaxColours.
  static std::optional<Palette> Of(const mandel::ImageSurface& image, unsigned threads);

  std::span<const std::uint32_t> Colours() const { return colours_; }
  // The index of `colour`, which must be one of Colours().
  std::uint8_t IndexOf(std::uint32_t colour) const {
    std::size_t slot = SlotOf(colour);
    while (keys_[slot] != colour) slot = (slot + 1) % kSlots;
    return indices_[slot];
  }

 private:
  // An open-addressed table of the colours, at most a quarter full, so that a lookup
  // mostly finds its colour in the first slot it tries.
  static constexpr std::size_t kSlots = 4 * kMaxColours;
  static std::size_t SlotOf(std::uint32_t colour) {
    return (colour * 0x9E3779B1u) >> 22;  // Fibonacci hashing onto the 1024 slots
  }
  static_assert(kSlots == std::size_t{1} << 10);

  // Adds `colour` to the table with `index` unless it is there; whether it was added.
  bool Add(std::uint32_t colour, std::uint8_t index);
  // The colours of rows `first` to `end` - 1 in the order met; nullopt for more than
  // kMaxColours.
  static std::optional<std::vector<std::uint32_t>> ColoursOfRows(
      const mandel::ImageSurface& image, std::int32_t first, std::int32_t end);

  std::vector<std::uint32_t> colours_;
  std::array<std::uint32_t, kSlots> keys_{};
  std::array<std::uint8_t, kSlots> indices_{};
  std::array<bool, kSlots> used_{};
};
