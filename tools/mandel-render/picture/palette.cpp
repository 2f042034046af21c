// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette.h"

#include <algorithm>
#include <stdexcept>

#include "fault.h"

std::optional<Palette> Palette::OfView(const mandel::RenderRequest& request) {
  std::vector<std::uint32_t> colours{mandel::White};
  const std::uint16_t highest = std::max<std::uint16_t>(request.MaxIter, 1);
  // A channel with a step over an interval of 0 divides by zero at every count but the
  // depth: its colours are never painted, and 65535 faults thrown and caught would cost a
  // tenth of a second.
  const mandel::ColourParams& k = request.Colours;
  const bool everyCountFaults = (k.RedStep != 0 && k.RedInt == 0) ||
                                (k.GreenStep != 0 && k.GreenInt == 0) ||
                                (k.BlueStep != 0 && k.BlueInt == 0);
  for (std::uint32_t n = 1; n <= highest && !everyCountFaults; ++n) {
    try {
      colours.push_back(mandel::CountToColor(static_cast<std::uint16_t>(n), request.MaxIter,
                                             request.Colours));
    } catch (const mandel::ArithmeticFault&) {
      // The pass stops before it paints a pixel of this count.
    }
  }
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  if (colours.size() > kMaxColours) return std::nullopt;
  Palette palette;
  palette.colours_ = std::move(colours);
  for (std::size_t i = 0; i < palette.colours_.size(); ++i) {
    std::size_t slot = SlotOf(palette.colours_[i]);
    while (palette.used_[slot]) slot = (slot + 1) % kSlots;
    palette.used_[slot] = true;
    palette.keys_[slot] = palette.colours_[i];
    palette.indices_[slot] = static_cast<std::uint8_t>(i);
  }
  return palette;
}

std::uint8_t Palette::IndexOf(std::uint32_t colour) const {
  for (std::size_t slot = SlotOf(colour); used_[slot]; slot = (slot + 1) % kSlots) {
    if (keys_[slot] == colour) return indices_[slot];
  }
  throw std::logic_error("a colour that is not in the view's palette");
}
