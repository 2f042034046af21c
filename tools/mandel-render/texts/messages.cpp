// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages.h"

#include <iostream>

void Say(std::string_view text) {
  std::string lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.append("mandel-render: ").append(text.substr(0, end)).append("\n");
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  // One write, so that lines said at once by several processes into one log stay whole.
  std::cerr << lines << std::flush;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  if (text.size() <= kShownCharacters) return quoted.append(text).append("'");
  return quoted.append(text.substr(0, kShownCharacters))
      .append("...' (")
      .append(std::to_string(text.size()))
      .append(" characters)");
}
