// SPDX-License-Identifier: GPL-3.0-or-later
// The path of a zoom film: exact ends, a constant zoom factor, no step backward, the end's
// centre where a zoom about one fixed point puts it, and a few frames worked out apart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "basic_exp_log.h"
#include "film_path.h"

namespace mandel {
namespace {

// The window's start view over a 611-pixel drawing area (5/611 rounded as the window
// rounds it), and view (c) of the benchmarks.
constexpr FilmView kWindowStart{0.0, 0.0, 0x1.0c268bf0eaa1cp-7, 1024};
constexpr FilmView kDeep{-0.7436438870371587, 0.1318259042053988, 1e-7, 4096};

struct FilmCase {
  const char* name;
  FilmView start, end;
  std::int32_t frames;
};

const FilmCase kFilms[] = {
    {"into a deep view", kWindowStart, kDeep, 120},
    {"out of a deep view", kDeep, kWindowStart, 50},
    {"over the whole double range", {3.0, -2.0, 0x1p1000, 0}, {-1.0, 0.5, 0x1p-1000, 65535}, 5000},
    {"sideways, the same pixel size", {-1.5, 0.25, 0.001, 100}, {0.5, -0.75, 0.001, 50}, 31},
    {"nearly the same pixel size", {-1.5, 0.25, 0.001, 7}, {0.5, -0.75, 0.001 * (1 + 0x1p-40), 7}, 400},
    {"pixel sizes just apart enough to zoom", {1.0, 1.0, 1.0, 1}, {1.0 + 0x1p-20, 1.0, 1.0 + 0x1p-31, 2}, kMaxFilmFrames},
    {"the start is the end", kDeep, kDeep, 10},
    {"one frame", kWindowStart, kDeep, 1},
    {"two frames", kWindowStart, kDeep, 2},
    {"zoom in on the centre", {0.25, 0.0, 0.01, 4096}, {0.25, 0.0, 1e-6, 1024}, 77},
    // The start's centre minus the end's is not exact even in extended precision.
    {"centres of far apart magnitudes", {0x1.5p-70, 3.0, 1e-3, 9}, {1.0 + 0x1p-52, 0x1.3p-45, 1e-9, 9}, 20},
    // Out of a deep view near the real axis toward a centre off it: the start's small
    // imaginary part has bits far below the end's.
    {"out of a deep view near a small coordinate", {-1.5, 1e-25, 1e-35, 9}, {-0.5, 0.3, 0.01, 9}, 60},
    // A pan of three units in the last place of the centre in many frames: frames of one
    // centre in a row, and the change of rounding in the middle.
    {"a pan of three units in the last place", {1.0, -1.0, 1e-17, 5}, {1.0 + 0x3p-52, -1.0 - 0x3p-52, 1e-17, 5}, 9999},
    {"turned by half a turn", {-0.5, 0.5, -0.02, 200}, {-0.75, 0.125, -3e-5, 300}, 64},
};

std::string Show(const FilmView& v) {
  char text[160];
  std::snprintf(text, sizeof text, "(%a, %a, %a, %u)", v.CenterX, v.CenterY, v.PixelSize, v.Depth);
  return text;
}

bool Same(const FilmView& a, const FilmView& b) {
  return Show(a) == Show(b);  // bit for bit, -0 apart from +0
}

std::vector<FilmView> Frames(const FilmCase& film) {
  std::vector<FilmView> frames;
  for (std::int32_t i = 0; i < film.frames; ++i) {
    frames.push_back(FrameView(film.start, film.end, film.frames, i));
  }
  return frames;
}

// Whether b is not farther from `end` than a, and a not farther than `start` is.
template <typename T>
bool InOrder(T start, T a, T b, T end) {
  return start <= end ? start <= a && a <= b && b <= end : start >= a && a >= b && b >= end;
}

TEST(FilmPath, EndsAreExact) {
  for (const FilmCase& film : kFilms) {
    SCOPED_TRACE(film.name);
    ASSERT_FALSE(WhyNoFilm(film.start, film.end));
    const std::vector<FilmView> frames = Frames(film);
    EXPECT_TRUE(Same(frames.back(), film.end)) << Show(frames.back());
    if (film.frames > 1) {
      EXPECT_TRUE(Same(frames.front(), film.start)) << Show(frames.front());
    }
  }
}

TEST(FilmPath, EveryFrameZoomsByTheSameFactor) {
  for (const FilmCase& film : kFilms) {
    SCOPED_TRACE(film.name);
    if (film.frames < 2) continue;
    const std::vector<FilmView> frames = Frames(film);
    // The library's powl is good to far better than the bound, and only the test uses it.
    const long double factor =
        std::pow(static_cast<long double>(film.end.PixelSize) / film.start.PixelSize,
                 1.0L / (film.frames - 1));
    long double worst = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const long double step =
          static_cast<long double>(frames[i + 1].PixelSize) / frames[i].PixelSize;
      worst = std::max(worst, std::fabs(step / factor - 1.0L));
    }
    EXPECT_LE(worst, 0x1p-51L) << "worst deviation " << static_cast<double>(worst);
  }
}

TEST(FilmPath, NothingStepsBack) {
  for (const FilmCase& film : kFilms) {
    SCOPED_TRACE(film.name);
    const std::vector<FilmView> frames = Frames(film);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const FilmView& a = frames[i];
      const FilmView& b = frames[i + 1];
      SCOPED_TRACE("frame " + std::to_string(i) + " " + Show(a) + " to " + Show(b));
      EXPECT_TRUE(InOrder(film.start.PixelSize, a.PixelSize, b.PixelSize, film.end.PixelSize));
      EXPECT_TRUE(InOrder(film.start.CenterX, a.CenterX, b.CenterX, film.end.CenterX));
      EXPECT_TRUE(InOrder(film.start.CenterY, a.CenterY, b.CenterY, film.end.CenterY));
      EXPECT_TRUE(InOrder<int>(film.start.Depth, a.Depth, b.Depth, film.end.Depth));
    }
  }
}

// How far a frame's centre should be along the way between the two centres, from the
// exact path: Share of the way from the end's back to the start's and Rest = 1 - Share.
// For a zoom about one fixed point, as far as the pixel size p0 R^t is between the two:
// Share = (R^t - R) / (1 - R), Rest = (1 - R^t) / (1 - R) with R = p1 / p0 and
// t = i / (frames - 1), by the library's expm1l and log1pl, exact to a few units of long
// double even where R is near 1; for a pan, 1 - t and t.
struct Along { long double Share, Rest; };

Along ExpectedAlong(const FilmCase& film, std::int32_t i) {
  const long double t = static_cast<long double>(i) / (film.frames - 1);
  const long double p0 = film.start.PixelSize;
  const long double p1 = film.end.PixelSize;
  if (p0 == p1) return {1.0L - t, t};
  const long double R = p1 / p0;
  const long double lnR = std::fabs(R - 1) < 0.5L ? std::log1p((p1 - p0) / p0) : std::log(R);
  const long double whole = -std::expm1(lnR);
  return {(std::expm1(t * lnR) - std::expm1(lnR)) / whole, -std::expm1(t * lnR) / whole};
}

// No drift, no wobble: every frame's centre is where a zoom about one fixed point of the
// screen (or a pan at a constant speed) puts it, within the rounding of the centre to a
// double (1e-6 pixel covers the rest: the rounding of the pixel size, the linear pan
// where the two pixel sizes are nearly the same). The expected centre is taken from the
// nearer end, so that it is as exact as that end.
TEST(FilmPath, TheEndsCentreMovesStraightToTheMiddle) {
  for (const FilmCase& film : kFilms) {
    SCOPED_TRACE(film.name);
    for (std::int32_t i = 0; i < film.frames; ++i) {
      const FilmView v = FrameView(film.start, film.end, film.frames, i);
      const Along along = film.frames == 1 ? Along{0.0L, 1.0L} : ExpectedAlong(film, i);
      const double centres[][3] = {{film.start.CenterX, film.end.CenterX, v.CenterX},
                                   {film.start.CenterY, film.end.CenterY, v.CenterY}};
      for (const auto& c : centres) {
        const long double want =
            along.Share < 0.5L ? c[1] + (static_cast<long double>(c[0]) - c[1]) * along.Share
                               : c[0] + (static_cast<long double>(c[1]) - c[0]) * along.Rest;
        const long double off = std::fabs((c[2] - want) / v.PixelSize);
        // A unit in the last place, the larger of those on each side at a power of 2.
        const double ulp = std::max(std::nextafter(c[2], INFINITY) - c[2],
                                    c[2] - std::nextafter(c[2], -INFINITY));
        const long double roundingPixels = ulp / std::fabs(static_cast<long double>(v.PixelSize));
        ASSERT_LE(off, roundingPixels / 2 + 1e-6L) << "frame " << i << " " << Show(v);
      }
    }
  }
}

// Worked out by tests/render/film_path_reference.py with 60-digit decimal arithmetic
// from the exact formulas (its comments), each value rounded once to a double.
TEST(FilmPath, PinnedFrames) {
  const FilmView kPanStart{-1.5, 0.25, 0.001, 100};
  const FilmView kPanEnd{0.5, -0.75, 0.001, 50};
  struct Pinned {
    FilmView start, end;
    std::int32_t frames, index;
    FilmView want;
  };
  const Pinned kPinned[] = {
      {kWindowStart, kDeep, 120, 1, {-0x1.14392edfe90f5p-4, 0x1.87bab940eddb9p-7, 0x1.e7aad236abf88p-8, 1050}},
      {kWindowStart, kDeep, 120, 60, {-0x1.7b7b2a3f6b16ep-1, 0x1.0d1530feeb643p-3, 0x1.c9a8a16b5883bp-16, 2573}},
      {kWindowStart, kDeep, 120, 118, {-0x1.7cbec5d49ab31p-1, 0x1.0dfaa7ca9496ep-3, 0x1.d854536e6f78fp-24, 4070}},
      {kDeep, kWindowStart, 9, 1, {-0x1.7cbb2f2285c58p-1, 0x1.0df81c5ca40ecp-3, 0x1.b99630f273888p-22, 3712}},
      {kDeep, kWindowStart, 9, 7, {-0x1.202b386c9eb59p-1, 0x1.98ab83cc9f7dfp-4, 0x1.04cf1c7aea4b4p-9, 1408}},
      {kPanStart, kPanEnd, 7, 3, {-0x1p-1, -0x1p-2, 0.001, 75}},
  };
  for (const Pinned& p : kPinned) {
    const FilmView got = FrameView(p.start, p.end, p.frames, p.index);
    EXPECT_TRUE(Same(got, p.want)) << "frame " << p.index << " of " << p.frames << ": " << Show(got)
                                   << ", not " << Show(p.want);
  }
}

TEST(FilmPath, DepthRule) {
  struct Case { std::uint16_t start, end; std::int32_t frames, index; std::uint16_t want; };
  constexpr Case kCases[] = {
      {0, 10, 5, 1, 3},          // 2.5 rounds away from the start
      {10, 0, 5, 1, 7},          // and so falls to 7.5 -> 7
      {1024, 4096, 120, 60, 2573},
      {0, 65535, 100000, 99998, 65534},
      {65535, 0, 3, 1, 32767},   // 32767.5 -> 32767: a half away from the start
      {7, 9, 1, 0, 9},           // one frame is the end
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(FilmDepth(c.start, c.end, c.frames, c.index), c.want)
        << c.start << " to " << c.end << ", frame " << c.index << " of " << c.frames;
  }
}

TEST(FilmPath, RefusedFilms) {
  struct Case { const char* name; FilmView start, end; };
  const Case kCases[] = {
      {"pixel size 0", {0, 0, 0.0, 1}, kDeep},
      {"opposite signs", {0, 0, -0.01, 1}, kDeep},
      {"infinite pixel size", kDeep, {0, 0, INFINITY, 1}},
      {"centre not finite", kDeep, {NAN, 0, 0.01, 1}},
  };
  for (const Case& c : kCases) EXPECT_TRUE(WhyNoFilm(c.start, c.end)) << c.name;
}

// The foundation of the order of the pixel sizes: 2^x within 2^-61 relative, against the
// library's exp2l (itself good to about 2^-63) over the range a film's zoom can span, and
// exactly at the whole powers. log2 within 2^-62 plus the rounding of its result.
TEST(BasicExpLog, AgreeWithTheLibraryWithinTheirBounds) {
  std::mt19937_64 random(16);
  std::uniform_real_distribution<double> exponents(-2200.0, 2200.0);
  for (int k = -2100; k <= 2100; k += 7) {
    EXPECT_EQ(BasicExp2(k), std::ldexp(1.0L, k)) << k;
    EXPECT_EQ(BasicLog2(std::ldexp(1.0L, k)), k) << k;
  }
  long double worstExp = 0;
  long double worstLog = 0;
  for (int n = 0; n < 200000; ++n) {
    const long double x = n % 2 ? exponents(random) : exponents(random) * 0x1p-30L;
    worstExp = std::max(worstExp, std::fabs(BasicExp2(x) / std::exp2(x) - 1.0L));
    const long double y = std::exp2(x);
    const long double log = BasicLog2(y);
    const long double ulp = std::nextafter(log, INFINITY) - log;
    worstLog = std::max(worstLog, (std::fabs(log - std::log2(y)) - ulp / 2) / 0x1p-62L);
  }
  EXPECT_LE(worstExp, 0x1p-61L) << static_cast<double>(worstExp);
  EXPECT_LE(worstLog, 1.0L) << static_cast<double>(worstLog);
}

}  // namespace
}  // namespace mandel
