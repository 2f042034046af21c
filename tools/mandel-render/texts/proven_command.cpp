// SPDX-License-Identifier: GPL-3.0-or-later
#include "proven_command.h"

#include "exact_text.h"
#include "poster_command.h"
#include "view_texts.h"

// Joins a proven view's exact numbers and its other options into one command line. The reals go
// through CanonicalText, not through doubles, so no digits are lost on the way.
std::string ProvenPosterCommand(const mandel::deep::Rational& centerX, const mandel::deep::Rational& centerY,
                                const mandel::deep::Rational& pixelSize, std::int32_t width,
                                std::int32_t height, std::uint32_t depth, const mandel::ColourParams& colours,
                                const std::string& path, const std::string& pixelOptions) {
  using mandel::deep::CanonicalText;
  // A fraction such as 4e-110/20769 stays unquoted, since ForShell counts the slash as plain;
  // pixelOptions must bring its own leading blank.
  return "mandel-render --precision proven --center-x " + ForShell(CanonicalText(centerX)) +
         " --center-y " + ForShell(CanonicalText(centerY)) + " --pixel-size " +
         ForShell(CanonicalText(pixelSize)) + " --width " + std::to_string(width) + " --height " +
         std::to_string(height) + " --depth " + std::to_string(depth) + " --colours " +
         ColoursText(colours) + pixelOptions + " --output " + ForShell(path);
}
