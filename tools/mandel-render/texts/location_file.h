// SPDX-License-Identifier: GPL-3.0-or-later
// Locations of deep views as deep-zoom users trade them: Kalles Fraktaler's plain-text
// location files (".kfr"), lines "Key: value", of which "Re: <decimal>", "Im: <decimal>",
// "Zoom: <decimal such as 5.1925E109>" and "Iterations: <whole number>" are read, exactly,
// and every other key (IterDiv, SmoothMethod, Palette, ...) is passed over, as are lines
// without a ':'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "rational.h"

inline constexpr std::size_t kMaxLocationFileBytes = 1 << 20;  // a location is a few KB
inline constexpr std::int64_t kMaxLocationIterations = 100'000'000;

struct Location {
  mandel::deep::Rational re;  // the centre, as the file gives it
  mandel::deep::Rational im;
  mandel::deep::Rational zoom;              // above 0: the view's height spans 4 / zoom
  std::optional<std::int64_t> iterations;  // 1 to kMaxLocationIterations, where given
};

// A location that gives no view. what() of ReadLocation's begins with the file's path and
// names the line where there is one ("loc.kfr: line 3: Zoom: '0' is not above 0"); that
// of PixelSizeOfZoom's can follow the name of the option that gave the height.
class LocationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The location of the file at `path`. Keys and values may have blanks (spaces, tabs)
// around them; lines may end in CRLF; a UTF-8 byte order mark may lead. Re, Im and Zoom
// are read as ReadExactReal reads them (decimal comma or point, hex floats, within its
// limits), Iterations as decimal digits alone. Refused: a file that cannot be read, of
// more than kMaxLocationFileBytes bytes, or holding a control character other than tab,
// CR and LF (a NUL byte: not a text file); no Re, Im or Zoom, or a key of the four given
// twice; a value that is not a number (quoted, cut to 40 characters); a Zoom of 0 or
// less; Iterations that are not a whole number from 1 to kMaxLocationIterations.
Location ReadLocation(const std::string& path);

// The pixel size of a view of `zoom` over a drawing area `areaHeight` pixel sizes high
// (its rows 0 to areaHeight): 4 / (zoom x areaHeight), exactly. Refuses a height of 0 or
// less and a zoom of 0 or less.
mandel::deep::Rational PixelSizeOfZoom(const mandel::deep::Rational& zoom, std::int32_t areaHeight);
