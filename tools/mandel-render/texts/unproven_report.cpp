// SPDX-License-Identifier: GPL-3.0-or-later
#include "unproven_report.h"

// Builds one line from the total and the listed pixels, choosing singular or plural and pixel or
// sample as it goes.
std::string UnprovenReport(std::uint64_t total, const std::vector<PicturePixel>& named,
                           std::int32_t supersample) {
  if (total == 0) return "";
  std::string text = std::to_string(total);
  text.append(supersample > 1 ? " unproven sample" : " unproven pixel");
  text.append(total == 1 ? ", whose count is not proven: " : "s, whose counts are not proven: ");
  // The list may be shorter than the total; that it holds the earliest pixels is the caller's
  // part.
  if (named.size() < total) text.append("the first ").append(std::to_string(named.size())).append(" ");
  text.append("at column,row");
  for (const PicturePixel& pixel : named) {
    text.append(" ").append(std::to_string(pixel.column)).append(",").append(std::to_string(pixel.row));
  }
  if (supersample > 1) text.append(" of the sample picture");
  return text;
}
