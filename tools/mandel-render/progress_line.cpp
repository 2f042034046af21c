// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_line.h"

#include <string>

namespace {

// A render that ends within this time shows no line at all.
constexpr std::chrono::milliseconds kInterval(250);

std::string Duration(std::chrono::steady_clock::duration d) {
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

}  // namespace

ProgressLine::ProgressLine(mandel::PixelSurface& picture, std::int32_t rows, std::FILE* terminal)
    : picture_(picture), rows_(rows), terminal_(terminal) {}

ProgressLine::~ProgressLine() {
  // Back to the start of the line and clear it: what follows (the status on stdout, a
  // fault on stderr) stands where the line stood.
  if (lineShown_) std::fputs("\r\033[K", terminal_);
}

void ProgressLine::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  picture_.SetPixel(x, y, colour);
}

void ProgressLine::SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                             std::int32_t count) {
  picture_.SetPixels(x, y, colours, count);
}

void ProgressLine::InvertPixel(std::int32_t x, std::int32_t y) { picture_.InvertPixel(x, y); }

void ProgressLine::RowPainted() {
  ++done_;
  const Clock::time_point now = Clock::now();
  if (now - shown_ < kInterval) return;
  shown_ = now;
  const Clock::duration elapsed = now - start_;
  // The rows left at the pace so far.
  const Clock::duration left = elapsed * (rows_ - done_) / done_;
  std::fprintf(terminal_, "\rmandel-render: %d of %d rows, %s elapsed, about %s left\033[K",
               done_, rows_, Duration(elapsed).c_str(), Duration(left).c_str());
  std::fflush(terminal_);
  lineShown_ = true;
}
