// SPDX-License-Identifier: GPL-3.0-or-later
// A deep view: its centre and pixel size exact, and where each pixel samples the plane.
// The picture is (W + 1) x (H + 1) pixels of a drawing area of W x H; column c samples
// cx = X + (c - W/2) p and row r (row 0 at the top, the least imaginary part) samples
// cy = Y + (r - H/2) p, exactly: the sample coordinates of the shallow precisions with
// no rounding.
#pragma once

#include <cstdint>

#include "fractal.h"
#include "float_exp.h"
#include "rational.h"
#include "render_pass.h"

namespace mandel::deep {

// The deepest pixel size: |p| at least 10^-10000.
inline constexpr std::int64_t kMinPixelSizePower = -10000;
// The greatest depth: deep views need 10^5 to 10^7 rounds.
inline constexpr std::uint32_t kMaxProvenDepth = 100000000;

struct ProvenView {
  Rational centerX, centerY, pixelSize;  // pixelSize not 0; negative turns the picture
  std::int32_t width = 0, height = 0;    // the drawing area
  std::uint32_t depth = 0;               // 0 acts as 1
  ColourParams colours{};
  bool operator==(const ProvenView&) const = default;
};

Rational SampleX(const ProvenView& view, std::int32_t column);
Rational SampleY(const ProvenView& view, std::int32_t row);

// The rows of the pass. Rows r and r' show exactly conjugate points, and share one
// computation, where k = 2Y/p is a whole number and r + r' = H - k (the plan's MirrorSum).
// Where such pairs exist within the picture the pass runs outward from the middle pair
// toward the farther edge, as the shallow passes run from their axis row (Axis is the
// row at or just above the real axis); elsewhere from the top down.
RowPlan PlanProvenRows(const ProvenView& view);

// The reference point for the view: its centre with every bit below 2^-64 of the pixel
// size cut off (rounded to nearest), a dyadic point whose orbit balls start exact.
struct ReferencePointChoice {
  Rational re, im;
};
ReferencePointChoice ReferencePointOf(const ProvenView& view);

// A rational rounded to 53 bits with an exponent of its own: off by at most 2^-52 of its
// magnitude, and not at all where `exact`.
struct RoundedReal {
  FloatExp value;
  bool exact = false;
};
RoundedReal NearestFloatExp(const Rational& x);

}  // namespace mandel::deep
