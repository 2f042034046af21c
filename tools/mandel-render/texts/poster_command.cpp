// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_command.h"

#include "view_texts.h"

// Writes a view as a command line that can be pasted into a shell. PosterCommand appends the
// result of PixelOptions as it stands, so each option there brings its own leading blank.
std::string PixelOptions(std::int32_t supersample, int bitDepth, bool counts) {
  // Counts stand alone: supersample and bit depth are left out whatever their values.
  if (counts) return " --counts";
  std::string options;
  if (supersample != 1) options += " --supersample " + std::to_string(supersample);
  if (bitDepth != 8) options += " --bit-depth " + std::to_string(bitDepth);
  return options;
}

std::string PosterCommand(const mandel::RenderRequest& r, const std::string& path,
                          const std::string& pixelOptions) {
  return "mandel-render --center-x " + HexText(r.CenterX) + " --center-y " + HexText(r.CenterY) +
         " --pixel-size " + HexText(r.PixelSize) + " --width " + std::to_string(r.Area.Width) +
         " --height " + std::to_string(r.Area.Height) + " --depth " + std::to_string(r.MaxIter) +
         " --precision " + std::string(PrecisionName(r.Mode)) + " --colours " +
         ColoursText(r.Colours) + pixelOptions + " --output " + ForShell(path);
}

std::string ForShell(const std::string& text) {
  // An empty text is not plain: unquoted it would vanish as a word, so it becomes ''.
  const bool plain = !text.empty() && text.find_first_not_of(
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./,+-") == std::string::npos;
  if (plain) return text;
  std::string quoted = "'";
  // Nothing can be escaped within single quotes, so a quote closes them, adds \' and reopens them:
  // it's becomes 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
