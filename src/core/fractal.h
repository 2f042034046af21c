// SPDX-License-Identifier: GPL-3.0-or-later
// The fractal core: the escape-time kernel, the four precisions in which sample
// coordinates are formed, the colouring and the render pass.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "pixel_surface.h"

namespace mandel {

enum class PrecisionMode { Single, Real48, Double, Extended };

// The six-byte real: byte 0 the exponent with bias 129 (0 means zero), bytes 1..5 the 39
// fraction bits from least to most significant, bit 7 of byte 5 the sign.
struct SixByteReal {
  std::array<std::uint8_t, 6> bytes;
};

// Exact widening; a first byte of 0 gives +0 whatever the other bytes hold.
long double FromSixByte(const SixByteReal& r);
// Rounds the significand to 40 bits, ties away from zero on the 41st bit alone. Below
// 2^-128 after rounding the result is zero (no fault); from 2^127 on it is an overflow
// fault.
SixByteReal ToSixByte(long double v);

// One sample coordinate: center + pixels * pixelSize, formed in the given precision.
// `pixels` is the signed distance from the middle of the drawing area, a multiple of 1/2.
// Throws ArithmeticFault (overflow) where a value does not fit the mode's format.
long double SampleCoord(double center, long double pixels, double pixelSize, PrecisionMode mode);

// The escape count of c = cr + ci*i: at least 1, at most max(depth, 1). Never faults.
// Stops early, with the depth, on an orbit that comes back exactly to an earlier point, or
// that provably never escapes (an interior certificate of the main cardioid or the
// period-2 bulb, interior_certificate.h).
std::uint16_t EscapeCount(long double cr, long double ci, std::uint16_t depth);
// The escape counts of the points cr[k] + ci*i of one row: counts[k] = EscapeCount(cr[k],
// ci, depth) for every k, and nothing else is written. `counts` has at least cr.size()
// elements. Never faults. Two orbits run at once, so a row costs about half of what its
// points one by one do.
void EscapeCountRow(std::span<const long double> cr, long double ci, std::uint16_t depth,
                    std::span<std::uint16_t> counts);
// The same count by the plain loop, every round up to the depth: the yardstick that
// EscapeCount and EscapeCountRow are tested and timed against.
std::uint16_t EscapeCountReference(long double cr, long double ci, std::uint16_t depth);

struct ColourParams {
  std::int32_t RedStep, GreenStep, BlueStep, RedInt, GreenInt, BlueInt, RedOffset, GreenOffset,
      BlueOffset;
};

inline constexpr std::uint32_t White = 0x00FFFFFF;

// The colour value of a count: white at maxIter, otherwise each channel
// (n * step / interval + offset) mod 256. Throws ArithmeticFault for an interval of 0
// with a non-zero step (division by zero) and for a quotient that does not fit 32 bits.
std::uint32_t CountToColor(std::uint16_t n, std::uint16_t maxIter, const ColourParams& colours);
// The same rule for counts and depths of 32 bits (deep views go to 100,000,000): the low
// 32 bits of n * step, divided by the interval truncating, plus the offset, mod 256, with
// the same faults. For 16-bit counts it is CountToColor.
std::uint32_t CountToColor32(std::uint32_t n, std::uint32_t maxIter, const ColourParams& colours);

// Decimal digits with '-' for a negative value, blank-padded on the left to `width`
// (a width above 255 counts as 255; a longer text is not cut).
std::string FormatCount(std::int32_t value, std::int32_t width);

// The drawing area's place and size in the client area of the window, in pixels.
struct AreaGeometry {
  std::int32_t Left, Top, Width, Height;
};

// Everything one render pass reads.
struct RenderRequest {
  double CenterX, CenterY, PixelSize;
  std::uint16_t MaxIter;
  ColourParams Colours;
  PrecisionMode Mode;
  AreaGeometry Area;
};

// Paints the view into the area's (Width + 1) x (Height + 1) pixels, row by row outward
// from the real axis, each computed row with its mirror row, and returns the final status
// text "finished " + FormatCount(largest count, 5). A fault ends the pass by throwing
// ArithmeticFault, with exactly the pixels set before it painted.
// Rows are computed ahead on `threads` worker threads (0: one per CPU the process may
// use, its affinity mask lowered to its cgroup's CPU quota, see worker_count.h; 1: no
// workers, everything on the calling thread), but every SetPixel and RowPainted happens
// on the calling thread, in the same order and with the same colours whatever the thread
// count.
// The workers are joined before the pass returns or throws.
std::string DrawMandel(const RenderRequest& request, PixelSurface& surface,
                       unsigned threads = 0);

}  // namespace mandel
