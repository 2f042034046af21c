// SPDX-License-Identifier: GPL-3.0-or-later
#include "palette.h"

#include <algorithm>
#include <thread>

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

std::optional<std::vector<std::uint32_t>> Palette::ColoursOfRows(
    const mandel::ImageSurface& image, std::int32_t first, std::int32_t end) {
  Palette found;
  for (std::int32_t y = first; y < end; ++y) {
    std::uint32_t last = 0;
    bool any = false;
    for (const std::uint32_t colour : image.Row(y)) {
      // Runs of one colour are the rule: the table is asked once a run.
      if (any && colour == last) continue;
      any = true;
      last = colour;
      if (!found.Add(colour, 0)) continue;
      if (found.colours_.size() == kMaxColours) return std::nullopt;
      found.colours_.push_back(colour);
    }
  }
  return std::move(found.colours_);
}

std::optional<Palette> Palette::Of(const mandel::ImageSurface& image, unsigned threads) {
  // The picture is read from memory once more for its colours, which memory's speed more
  // than the work bounds: each thread reads a share of the rows.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  const std::int32_t parts = std::clamp<std::int32_t>(static_cast<std::int32_t>(threads), 1,
                                                      std::max(1, image.Height()));
  std::vector<std::optional<std::vector<std::uint32_t>>> found(static_cast<std::size_t>(parts));
  const auto gather = [&](std::int32_t part) {
    found[static_cast<std::size_t>(part)] = ColoursOfRows(
        image, image.Height() * part / parts, image.Height() * (part + 1) / parts);
  };
  {
    std::vector<std::jthread> helpers;
    for (std::int32_t part = 1; part < parts; ++part) helpers.emplace_back(gather, part);
    gather(0);
  }
  Palette palette;
  for (const auto& colours : found) {
    if (!colours) return std::nullopt;
    palette.colours_.insert(palette.colours_.end(), colours->begin(), colours->end());
  }
  std::sort(palette.colours_.begin(), palette.colours_.end());
  palette.colours_.erase(std::unique(palette.colours_.begin(), palette.colours_.end()),
                         palette.colours_.end());
  if (palette.colours_.size() > kMaxColours) return std::nullopt;
  for (std::size_t i = 0; i < palette.colours_.size(); ++i) {
    palette.Add(palette.colours_[i], static_cast<std::uint8_t>(i));
  }
  return palette;
}
