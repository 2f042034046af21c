// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic fault that ended a pass, and where: the pixel of the picture at which
// the pass stopped, every pixel painted before it (in the pass's row order) kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fault.h"

// A pixel of the picture: column 0 at the left, row 0 at the top.
struct PicturePixel {
  std::int32_t column = 0, row = 0;
  bool operator==(const PicturePixel&) const = default;
};

struct PassFault {
  mandel::FaultKind kind{};
  // nullopt for a fault before the first pixel: in finding the row of the real axis.
  std::optional<PicturePixel> pixel;
  bool operator==(const PassFault&) const = default;
};

// "Floating point overflow at column 6, row 5 of the picture", "Invalid floating point
// operation before the first pixel".
// "Floating point overflow at column 6, row 5 of the picture"; of a poster of `supersample`
// samples a side per pixel, the sample picture's column and row, and the poster's pixel
// they fall in.
std::string Describe(const PassFault& fault, std::int32_t supersample = 1);
