// SPDX-License-Identifier: GPL-3.0-or-later
#include "film_path.h"

#include <cmath>
#include <cstdlib>

#include "basic_exp_log.h"

namespace mandel {
namespace {

// Up to this |log2(end / start)| the pixel size is interpolated linearly rather than
// geometrically: the two differ by less than (2^-32 ln 2)^2 / 8, about 2^-68 of the pixel
// size, far below a double's rounding. Above it, each frame's exact factor differs from 1
// by at least 2^-32 ln 2 / kMaxFilmFrames, about 2^-49, far more than twice BasicExp2's
// error: the computed pixel sizes keep the order of the exact ones.
constexpr long double kLinearZoomLimit = 0x1p-32L;

// The pixel size of frame `index` before its rounding to a double, and how far the
// frame's centre is along the way between the two centres: Share of the way from the
// end's back to the start's (1 at frame 0, 0 at the last frame) and Rest = 1 - Share,
// each formed on its own so that both stay exact to their last bits near 0.
struct Progress {
  long double PixelSize;
  long double Share, Rest;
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
    return {static_cast<long double>(start) + changed, left, done};
  }
  // The pixel size start * 2^(zoom * done), and the centre on the line between the two
  // centres, as far along it as the pixel size is between the two pixel sizes: the
  // screen position (c - centre) / pixel size of the point c = (end centre * start -
  // start centre * end) / (start - end) is then the same in every frame, the one fixed
  // point the picture zooms about.
  const long double exponent = zoom * done;
  const long double power = BasicExp2(exponent);
  const long double pixelSize = static_cast<long double>(start) * power;
  const long double fromEnd = pixelSize - static_cast<long double>(end);
  const long double fromStart = static_cast<long double>(start) - pixelSize;
  const long double whole = static_cast<long double>(start) - static_cast<long double>(end);
  return {pixelSize, fromEnd / whole, fromStart / whole};
}

// Whether a - b is exact in extended precision: the rounding error of the difference,
// found exactly by Knuth's two-sum, is 0.
bool DifferenceIsExact(double a, double b) {
  const long double x = a;
  const long double y = -static_cast<long double>(b);
  const long double sum = x + y;
  const long double yPart = sum - x;
  const long double xPart = sum - yPart;
  const long double xError = x - xPart;
  const long double yError = y - yPart;
  return xError + yError == 0;
}

// One coordinate of a frame's centre, `progress` of the way between `start` and `end`.
// Each step is rounded to nearest, which keeps the order of the frames: a smaller share
// never gives a coordinate farther from the end. Where start - end is exact, from the end
// (at a share of 1 that is the start exactly). Where it is not, the two coordinates are
// of magnitudes at least 2^10 apart, and the coordinate is taken from the nearer end, so
// that the rounding of the distance, a unit of extended precision of the larger one,
// shrinks with the share: the first frames of a zoom out of a deep view near a small
// coordinate stay as exact as that view. The order then holds across the change of ends
// too, where the two ways differ by far less than one frame's step along the distance.
double CentreAt(double start, double end, const Progress& progress) {
  if (progress.Share < 0.5L || DifferenceIsExact(start, end)) {
    const long double distance = static_cast<long double>(start) - static_cast<long double>(end);
    const long double part = distance * progress.Share;
    return static_cast<double>(static_cast<long double>(end) + part);
  }
  const long double distance = static_cast<long double>(end) - static_cast<long double>(start);
  const long double part = distance * progress.Rest;
  return static_cast<double>(static_cast<long double>(start) + part);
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
  return {CentreAt(start.CenterX, end.CenterX, progress),
          CentreAt(start.CenterY, end.CenterY, progress),
          static_cast<double>(progress.PixelSize),
          // Between the two 16-bit depths.
          static_cast<std::uint16_t>(FilmDepth(start.Depth, end.Depth, frames, index))};
}

std::uint32_t FilmDepth(std::uint32_t start, std::uint32_t end, std::int32_t frames,
                        std::int32_t index) {
  if (frames <= 1) return end;
  const std::int64_t steps = frames - 1;
  const std::int64_t change = static_cast<std::int64_t>(end) - start;
  // |change| * index / steps rounded half up, in whole numbers: exact (2 * 2^32 * 10^5
  // fits 64 bits).
  const std::int64_t size = (2 * std::llabs(change) * index + steps) / (2 * steps);
  return static_cast<std::uint32_t>(change < 0 ? start - size : start + size);
}

}  // namespace mandel
