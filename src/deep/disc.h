// SPDX-License-Identifier: GPL-3.0-or-later
// A disc of the complex plane: a midpoint of two binary floating-point parts (Arb's arf_t)
// and one radius (Arb's mag_t, an upper bound that only grows), holding every point that
// the exact computation can be. One radius for the complex value, not one for each part:
// a square of a box of two radii grows up to 1.4 times faster than the true spread of its
// points, and a deep reference orbit kept in boxes runs out of accuracy within a period.
//
// Every operation rounds its midpoint once, to `precision` bits, and adds to the radius a
// bound of everything that rounding and the old radius can move the result by, so that
// the exact value stays inside. A result that is exact keeps a radius of 0: the dyadic
// points whose orbits reach |z| = 2 exactly (c = 1, c = -2) are decided, not left open.
#pragma once

#include <arb.h>

#include <cstdint>

#include "rational.h"

namespace mandel::deep {

// How |z|^2 lies against 4, for every point of a disc.
enum class Escape {
  Below,     // |z|^2 < 4 for every point
  AtOrAbove, // |z|^2 >= 4 for every point
  Unknown,   // the disc holds points on both sides, or on the circle
};

class Disc {
 public:
  Disc();
  Disc(const Disc& other);
  Disc& operator=(const Disc& other);
  ~Disc();

  // The disc of radius 0 about the dyadic point re + im i (exact).
  static Disc Exact(const arf_t re, const arf_t im);
  // The smallest disc this type forms about re + im i at `precision` bits: the midpoint
  // rounded to nearest, the radius the rounding's bound (0 where the point is dyadic and
  // fits).
  static Disc Of(const Rational& re, const Rational& im, std::int64_t precision);
  // The disc of `radius` about the dyadic point re + im i (exact): a region of the plane,
  // such as the points of a view, iterated as one.
  static Disc About(const arf_t re, const arf_t im, const mag_t radius);

  // z <- z^2 + c, the midpoint rounded to `precision` bits.
  void SquarePlus(const Disc& c, std::int64_t precision);
  // d <- 2 z d + 1 for this disc d, the midpoint rounded to `precision` bits: the step of
  // the orbit's derivative with respect to c, dF_(k+1) = 2 F_k dF_k + 1, with z = F_k.
  void DerivativeStep(const Disc& z, std::int64_t precision);
  Escape Against4() const;
  // Whether 0 is one of the disc's points (on its edge included), decided exactly.
  bool HoldsZero() const;

  const arf_struct* Re() const { return re_; }
  const arf_struct* Im() const { return im_; }
  const mag_struct* Radius() const { return radius_; }
  // Whether the midpoint alone has |mid|^2 >= 4: the orbit of midpoints that an
  // undecided count is painted with.
  bool MidpointEscaped() const;

 private:
  arf_t re_, im_;
  mag_t radius_;
};

}  // namespace mandel::deep
