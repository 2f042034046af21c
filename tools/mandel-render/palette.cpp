// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette.h"

#include <algorithm>

// Gathers the distinct colours of an image in a hash table with linear probing and gives each an
// index, or gives up where there are too many. Of fills one table to find the colours, then a
// second with their final indices, since Add leaves a colour already present as it is. Probing for
// a new colour ends only at a free slot, so kSlots must exceed the number of colours.
bool Palette::Add(std::uint32_t colour, std::uint8_t index) {
  std::size_t slot = SlotOf(colour);
  for (; used_[slot]; slot = (slot + 1) % kSlots) {
    if (keys_[slot] == colour) return false;
  }
  used_[slot] = true;
  keys_[slot] = colour;
  indices_[slot] = index;
  return true;
}

std::optional<Palette> Palette::Of(const mandel::ImageSurface& image) {
  Palette found;
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    std::uint32_t last = 0;
    bool any = false;
    for (const std::uint32_t colour : image.Row(y)) {
      // Runs of one colour are the rule: the table is asked once a run.
      if (any && colour == last) continue;
      any = true;
      last = colour;
      if (!found.Add(colour, 0)) continue;
      // Tested before the new colour is kept, so exactly kMaxColours still pass and one more gives
      // up.
      if (found.colours_.size() == kMaxColours) return std::nullopt;
      found.colours_.push_back(colour);
    }
  }
  Palette palette;
  palette.colours_ = std::move(found.colours_);
  // Sorting makes the indices depend on the colours alone, not on where they appear: 30, 10, 20 in
  // order of appearance get 2, 0, 1.
  std::sort(palette.colours_.begin(), palette.colours_.end());
  for (std::size_t i = 0; i < palette.colours_.size(); ++i) {
    palette.Add(palette.colours_[i], static_cast<std::uint8_t>(i));
  }
  return palette;
}
