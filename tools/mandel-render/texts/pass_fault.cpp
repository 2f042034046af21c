// SPDX-License-Identifier: GPL-3.0-or-later
#include "pass_fault.h"

// Words the fault as one phrase for a message: its kind alone before the first pixel, else with
// the place where the pass stopped.
std::string Describe(const PassFault& fault, std::int32_t supersample) {
  const std::string kind = mandel::FaultDescription(fault.kind);
  if (!fault.pixel) return kind + " before the first pixel";
  const PicturePixel& p = *fault.pixel;
  const std::string at = " at column " + std::to_string(p.column) + ", row " + std::to_string(p.row);
  if (supersample == 1) return kind + at + " of the picture";
  // Integer division finds the poster's pixel: at supersample 3, sample column 7 falls in column
  // 2.
  return kind + at + " of the sample picture, in column " + std::to_string(p.column / supersample) +
         ", row " + std::to_string(p.row / supersample) + " of the poster";
}
