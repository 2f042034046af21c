// SPDX-License-Identifier: GPL-3.0-or-later
// The view and colours the window starts with: its fields' first texts (window_design),
// the view it computes from them at creation (view.cpp, Initialize), and what
// mandel-render takes where neither its command line nor a poster gives a value.
#pragma once

#include <cstdint>

#include "fractal.h"

namespace mandel {

inline constexpr double kStartCenterX = 0.0;
inline constexpr double kStartCenterY = 0.0;
// Over the drawing area's width, whatever the width: the pixel size follows from it.
inline constexpr double kStartSideLength = 5.0;
inline constexpr std::uint16_t kStartDepth = 1024;
inline constexpr ColourParams kStartColours{-4, -4, 4, 1, 1, 1, 255, 255, 0};
inline constexpr PrecisionMode kStartPrecision = PrecisionMode::Extended;

// The texts the window's X, Y, Seitenlänge and Iterationstiefe fields start with. The
// window reads them as the values above (tests/core/start_view_test.cpp).
inline constexpr char kStartCenterXText[] = "0,0";
inline constexpr char kStartCenterYText[] = "0,0";
inline constexpr char kStartSideLengthText[] = "5,0";
inline constexpr char kStartDepthText[] = "1024";

}  // namespace mandel
