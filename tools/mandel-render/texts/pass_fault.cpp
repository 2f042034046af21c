// SPDX-License-Identifier: GPL-3.0-or-later
#include "pass_fault.h"

std::string Describe(const PassFault& fault) {
  const std::string kind = mandel::FaultDescription(fault.kind);
  if (!fault.pixel) return kind + " before the first pixel";
  return kind + " at column " + std::to_string(fault.pixel->column) + ", row " +
         std::to_string(fault.pixel->row) + " of the picture";
}
