// SPDX-License-Identifier: GPL-3.0-or-later
// The path of a zoom film: the view of each frame, from the start view to the end view.
//
// Frame 0 is the start view and the last frame the end view, exactly (a film of one frame
// is the end view alone). The pixel size changes by the same factor from every frame to
// the next, (end / start)^(1 / (frames - 1)): each frame's factor is within 2^-51 of it,
// relative, wherever the pixel sizes are normal doubles (the rounding of two neighbouring
// pixel sizes to doubles is most of that). The picture zooms about one fixed point of the
// screen, so the end's centre moves straight toward the middle of the picture, its
// distance in pixels shrinking in step with the zoom; with equal pixel sizes at both ends
// the film pans at a constant speed. No pixel size, centre coordinate or depth ever steps
// back toward the start's. The depth runs evenly from the start's to the end's (the rule:
// FilmDepth).
//
// Everything is computed with + - * / and sqrt of IEEE doubles and extended reals, each
// correctly rounded, and the exact frexp, ldexp and nearbyint: a frame's view has the same
// bits on any x86-64 machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mandel {

struct FilmView {
  double CenterX, CenterY, PixelSize;
  std::uint16_t Depth;
};

// The most frames a film may have: frame file names have five digits.
inline constexpr std::int32_t kMaxFilmFrames = 100000;

// Why no film can run from `start` to `end`: a pixel size that is 0 or not finite, pixel
// sizes of opposite signs (one picture turned by half a turn against the other), a centre
// that is not finite. nullopt when the film can be made.
std::optional<std::string> WhyNoFilm(const FilmView& start, const FilmView& end);

// The view of frame `index` (0 to frames - 1) of a film of `frames` frames (1 to
// kMaxFilmFrames) from `start` to `end`, for which WhyNoFilm found nothing.
FilmView FrameView(const FilmView& start, const FilmView& end, std::int32_t frames,
                   std::int32_t index);

// The depth of frame `index`: start + (end - start) * index / (frames - 1), rounded to the
// nearest whole number, a half away from the start's depth, exactly (for any depths of 32
// bits: a proven film's go up to 100,000,000). With the constant zoom factor, the depth
// grows (or falls) by the same amount for every doubling of the zoom.
std::uint32_t FilmDepth(std::uint32_t start, std::uint32_t end, std::int32_t frames,
                        std::int32_t index);

}  // namespace mandel
