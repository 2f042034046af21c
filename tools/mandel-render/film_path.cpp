// SPDX-License-Identifier: GPL-3.0-or-later
#include "film_path.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "basic_exp_log.h"

namespace mandel {
namespace {

// Up to this |log2(end / start)| the pixel size is interpolated linearly rather than
// geometrically: the two differ by less than (2^-32 ln 2)^2 / 8, about 2^-68 of the pixel
// size, far below a double's rounding. Above it, each frame's exact factor differs from 1
// by at least 2^-32 ln 2 / kMaxFilmFrames, about 2^-50, far more than twice BasicExp2's
// error: the computed pixel sizes keep the order of the exact ones.
constexpr long double kLinearZoomLimit = 0x1p-32L;

// The pixel size of frame `index` before its rounding to a double, and the share of the
// way from the end's centre back to the start's that the frame's centre has left:
// 1 at frame 0, 0 at the last frame.
struct Progress {
  long double PixelSize;
  long double CentreShare;
};

Progress ProgressOf(double start, double end, std::int32_t frames, std::int32_t index) {
  const long double steps = static_cast<long double>(frames - 1);
  const long double done = static_cast<long double>(index) / steps;
  const long double left = static_cast<long double>(frames - 1 - index) / steps;
  const long double ratio = static_cast<long double>(end) / static_cast<long double>(start);
  const long double zoom = BasicLog2(ratio);
  if (std::fabs(zoom) <= kLinearZoomLimit) {
    // A pan, or all but one: the centre moves at a constant speed.
    const long double change = static_cast<long double>(end) - static_cast<long double>(start);
    const long double changed = change * done;
    return {static_cast<long double>(start) + changed, left};
  }
  // The pixel size start * 2^(zoom * done), and the centre on the line from the end's
  // centre, moved in proportion to how far the pixel size still is from the end's: the
  // screen position (c - centre) / pixel size of the point c = (end centre * start - start
  // centre * end) / (start - end) is then the same in every frame, the one fixed point
  // the picture zooms about.
  const long double exponent = zoom * done;
  const long double power = BasicExp2(exponent);
  const long double pixelSize = static_cast<long double>(start) * power;
  const long double fromEnd = pixelSize - static_cast<long double>(end);
  const long double whole = static_cast<long double>(start) - static_cast<long double>(end);
  return {pixelSize, fromEnd / whole};
}

// The centre coordinate at `share` of the way from `end` back to `start`. Each step is
// rounded to nearest, which keeps the order: a smaller share never gives a coordinate
// farther from the end. Kept within the two ends, where the rounding of start - end could
// take a share near 1 past the start.
double CentreAt(double start, double end, long double share) {
  const long double distance = static_cast<long double>(start) - static_cast<long double>(end);
  const long double part = distance * share;
  const double centre = static_cast<double>(static_cast<long double>(end) + part);
  return std::clamp(centre, std::min(start, end), std::max(start, end));
}

}  // namespace

std::optional<std::string> WhyNoFilm(const FilmView& start, const FilmView& end) {
  for (const FilmView* view : {&start, &end}) {
    const char* which = view == &start ? "start" : "end";
    if (!std::isfinite(view->CenterX) || !std::isfinite(view->CenterY)) {
      return std::string("the ") + which + " view's centre is not finite";
    }
    if (view->PixelSize == 0 || !std::isfinite(view->PixelSize)) {
      return std::string("the ") + which + " view's pixel size is 0 or not finite";
    }
  }
  if ((start.PixelSize < 0) != (end.PixelSize < 0)) {
    return std::string("the start and end pixel sizes differ in sign (one picture is turned "
                       "by half a turn against the other)");
  }
  return std::nullopt;
}

FilmView FrameView(const FilmView& start, const FilmView& end, std::int32_t frames,
                   std::int32_t index) {
  if (index == frames - 1) return end;
  if (index == 0) return start;
  const Progress progress = ProgressOf(start.PixelSize, end.PixelSize, frames, index);
  return {CentreAt(start.CenterX, end.CenterX, progress.CentreShare),
          CentreAt(start.CenterY, end.CenterY, progress.CentreShare),
          static_cast<double>(progress.PixelSize),
          FilmDepth(start.Depth, end.Depth, frames, index)};
}

std::uint16_t FilmDepth(std::uint16_t start, std::uint16_t end, std::int32_t frames,
                        std::int32_t index) {
  if (frames <= 1) return end;
  const std::int64_t steps = frames - 1;
  const std::int64_t change = static_cast<std::int64_t>(end) - start;
  // |change| * index / steps rounded half up, in whole numbers: exact.
  const std::int64_t size = (2 * std::llabs(change) * index + steps) / (2 * steps);
  return static_cast<std::uint16_t>(change < 0 ? start - size : start + size);
}

}  // namespace mandel
