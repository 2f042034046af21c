// SPDX-License-Identifier: GPL-3.0-or-later
// The path of a proven zoom film: the exact view of each frame, from the start view to the
// end view, by the rules of a shallow film's path (film_path.h) with exact numbers.
//
// Frame 0 is the start view and the last frame the end view, exactly (a film of one frame
// is the end view alone). With p0 and p1 the start's and end's pixel sizes, c0 and c1 one
// coordinate of their centres, and t = i / (N - 1) for frame i of N, frame i has
//   the pixel size  p_i = p0 * 2^(t * log2(p1 / p0)),
//   the centre      c_i = c1 + (c0 - c1) * (p_i - p1) / (p0 - p1),
// so that the point F = (c1 p0 - c0 p1) / (p0 - p1) stays where it is on the screen,
// (F - c_i) / p_i = (c1 - c0) / (p0 - p1) in every frame, and the end's centre moves
// straight to the middle. The pixel size is formed by MPFR, every operation correctly
// rounded to P bits (p1 / p0 and p0 rounded from their exact values, then log2, the
// product with t, exp2 and the product with p0), P = 64 + the bits below 1 of the
// smaller pixel size (BitsBelowOne: that of p1 in a zoom in); the centre is formed
// exactly from that p_i and rounded once to P bits. Every rounding is to nearest, ties to
// even. A number the same at both ends (a zoom straight into the start's centre, a pan's
// pixel size) is that number in every frame, unrounded; with p0 = p1 the centre moves at
// a constant speed, c_i = c1 + (c0 - c1) * (N - 1 - i) / (N - 1), rounded once. A rounding
// that would carry a number past an end's value (where the zoom from frame to frame is
// within a few units of 2^-P of 1) gives that end's.
//
// Each frame's numbers are then dyadic rationals of at most P bits (but for numbers kept
// from the ends), MPFR's results, which are the same on every machine and in every
// version of MPFR. The pixel size is within (3 ln 2 |log2(p1 / p0)| + 4) 2^-P of the exact
// geometric one, relative; the fixed point's screen position is off by at most the
// centre's rounding, |c_i| 2^-P / |p_i| pixels (at most |c_i| 2^-63 in a zoom in). No
// pixel size, centre coordinate or depth steps back toward the start's. The depth: FilmDepth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "view_chunk.h"

// Why no proven film can run from `start` to `end`: pixel sizes of opposite signs.
// nullopt when it can be made (the pixel sizes are not 0, as ProvenNumbers holds).
std::optional<std::string> WhyNoProvenFilm(const ProvenNumbers& start, const ProvenNumbers& end);

// P: the bits of every MPFR number of the film's path.
std::int64_t ProvenFilmBits(const ProvenNumbers& start, const ProvenNumbers& end);

// The view of frame `index` (0 to frames - 1) of a film of `frames` frames (1 to
// kMaxFilmFrames) from `start` to `end`, for which WhyNoProvenFilm found nothing.
ProvenNumbers ProvenFrameNumbers(const ProvenNumbers& start, const ProvenNumbers& end,
                                 std::int32_t frames, std::int32_t index);
