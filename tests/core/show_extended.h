// SPDX-License-Identifier: GPL-3.0-or-later
// Extended values in test messages, with all the digits that tell two of them apart.
#pragma once

#include <iomanip>
#include <sstream>
#include <string>

namespace mandel {

inline std::string ShowExtended(long double v) {
  std::ostringstream out;
  out << std::setprecision(21) << v;
  return out.str();
}

}  // namespace mandel
