// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress_line.h"

#include <algorithm>
#include <utility>

namespace {

// A render that ends within this time shows no line at all.
constexpr std::chrono::milliseconds kInterval(250);

}  // namespace

// Example: 40 pictures, 2 finished in 20 s, the current one half done after 4 s. It should take 8
// s in all, so 4 s remain, and the 37 after it take 10 s each: 374 s, shown as 6:14.
ProgressClock::duration TimeLeft(std::int32_t pictures, std::int32_t finished,
                                 ProgressClock::duration finishedTime,
                                 ProgressClock::duration pictureElapsed, double shareDone) {
  const auto picture =
      std::chrono::duration_cast<ProgressClock::duration>(pictureElapsed / shareDone);
  const ProgressClock::duration perPicture = finished > 0 ? finishedTime / finished : picture;
  return picture - pictureElapsed + perPicture * (pictures - finished - 1);
}

// Fractions of a second are cut off, and hours appear only from 3600 s on: 3599 s gives 59:59,
// 3725 s gives 1:02:05.
std::string ShownDuration(ProgressClock::duration d) {
  const long seconds = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return text;
}

ProgressLine::ProgressLine(std::int32_t pictures, std::FILE* terminal)
    : pictures_(pictures), terminal_(terminal) {}

ProgressLine::~ProgressLine() {
  // Back to the start of the line and clear it: what follows (the status on stdout, a
  // fault on stderr) stands where the line stood.
  if (lineShown_) std::fputs("\r\033[K", terminal_);
}

void ProgressLine::Begin(mandel::PixelSurface& picture, RowCosts costs, std::string label) {
  // Starts at -1, so the first Begin brings it to 0 finished pictures.
  ++finished_;
  pictureStart_ = ProgressClock::now();
  picture_ = &picture;
  costs_ = std::move(costs);
  // costs_.done has one entry more than there are rows, so a single entry means a picture without
  // rows.
  rows_ = static_cast<std::int32_t>(costs_.done.size()) - 1;
  done_ = 0;
  label_ = std::move(label);
}

void ProgressLine::Reference(std::uint64_t done, std::uint64_t total) {
  const ProgressClock::time_point now = ProgressClock::now();
  // Tested before the interval check, so that the end of the orbit is never lost to throttling.
  // Moving pictureStart_ keeps the orbit's time out of the row pace, while the elapsed time shown
  // still counts from start_.
  if (done >= total) {
    pictureStart_ = now;
    return;
  }
  if (now - shown_ < kInterval) return;
  // RowPainted shares this time stamp, so orbit and row updates together keep to one interval.
  shown_ = now;
  std::fprintf(terminal_, "\rmandel-render: %sreference orbit, %llu of %llu rounds, %s elapsed\033[K",
               label_.c_str(), static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(total), ShownDuration(now - start_).c_str());
  // The line has no newline, so a buffered stream could hold it back without the flush.
  std::fflush(terminal_);
  lineShown_ = true;
}

void ProgressLine::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  // picture_ is null until Begin, which therefore has to come before any painting through this
  // object.
  picture_->SetPixel(x, y, colour);
}

void ProgressLine::SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                             std::int32_t count) {
  picture_->SetPixels(x, y, colours, count);
}

void ProgressLine::SetMirroredPixels(std::int32_t x, std::int32_t y, std::int32_t mirror,
                                     const std::uint32_t* colours, std::int32_t count) {
  picture_->SetMirroredPixels(x, y, mirror, colours, count);
}

void ProgressLine::InvertPixel(std::int32_t x, std::int32_t y) { picture_->InvertPixel(x, y); }

void ProgressLine::SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror,
                             const std::uint16_t* counts, std::int32_t count) {
  picture_->SetCounts(x, y, mirror, counts, count);
}

void ProgressLine::RowPainted() {
  // Counted before the interval check, so rows that cause no redraw still show up in the next one.
  ++done_;
  const ProgressClock::time_point now = ProgressClock::now();
  if (now - shown_ < kInterval) return;
  shown_ = now;
  // The time from start_ to pictureStart_ stands for the finished pictures. The row count is
  // clamped to rows_ to stay within what costs_ describes.
  const ProgressClock::duration left =
      TimeLeft(pictures_, finished_, pictureStart_ - start_, now - pictureStart_,
               costs_.ShareDone(std::min(done_, rows_)));
  std::fprintf(terminal_, "\rmandel-render: %s%d of %d rows, %s elapsed, about %s left\033[K",
               label_.c_str(), done_, rows_, ShownDuration(now - start_).c_str(),
               ShownDuration(left).c_str());
  std::fflush(terminal_);
  lineShown_ = true;
}
