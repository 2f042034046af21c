// SPDX-License-Identifier: GPL-3.0-or-later
// The discs of an orbit and its derivative over a disc of points hold the exact values of
// every point of it, computed here in rationals.
#include <gtest/gtest.h>

#include <vector>

#include "disc.h"
#include "rational.h"

namespace {

using mandel::deep::Disc;
using mandel::deep::Rational;

struct Exact {
  Rational re, im;
};

// Whether the exact point lies in the disc: |p - mid|^2 <= r^2, in rationals.
bool Holds(const Disc& d, const Exact& p) {
  Rational midRe, midIm, r;
  arf_get_fmpq(midRe.get(), d.Re());
  arf_get_fmpq(midIm.get(), d.Im());
  mag_get_fmpq(r.get(), d.Radius());
  const Rational dx = p.re - midRe, dy = p.im - midIm;
  return !(r * r < dx * dx + dy * dy);
}

TEST(DiscDerivative, OrbitAndDerivativeDiscsHoldEverySampledPoint) {
  // A disc about -0.75 + 0.1i of radius 2^-10 at a precision far below the orbit's bits,
  // so that every step rounds; points on a grid within it, the edge included.
  arf_t re, im, one, zero;
  arf_init(re);
  arf_init(im);
  arf_init(one);
  arf_init(zero);
  arf_set_si_2exp_si(re, -3, -2);
  arf_set_si_2exp_si(im, 13, -7);
  arf_one(one);
  mag_t radius;
  mag_init(radius);
  mag_set_ui_2exp_si(radius, 1, -10);
  const Disc c = Disc::About(re, im, radius);
  std::vector<Exact> points;
  for (int a = -5; a <= 5; ++a) {
    for (int b = -5; b <= 5; ++b) {
      if (a * a + b * b > 25) continue;
      points.push_back({Rational(-3, 4) + Rational(a, 5 * 1024), Rational(13, 128) + Rational(b, 5 * 1024)});
    }
  }
  std::vector<Exact> z = points, dz(points.size(), {Rational(1), Rational(0)});
  Disc orbit = c, derivative = Disc::Exact(one, zero);
  for (int k = 1; k <= 6; ++k) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      ASSERT_TRUE(Holds(orbit, z[i])) << "F_" << k << " of point " << i;
      ASSERT_TRUE(Holds(derivative, dz[i])) << "dF_" << k << " of point " << i;
    }
    derivative.DerivativeStep(orbit, 24);
    orbit.SquarePlus(c, 24);
    for (std::size_t i = 0; i < points.size(); ++i) {
      // dF_(k+1) = 2 F_k dF_k + 1, then F_(k+1) = F_k^2 + c.
      const Exact d{Rational(2) * (z[i].re * dz[i].re - z[i].im * dz[i].im) + Rational(1),
                    Rational(2) * (z[i].re * dz[i].im + z[i].im * dz[i].re)};
      dz[i] = d;
      z[i] = {z[i].re * z[i].re - z[i].im * z[i].im + points[i].re,
              Rational(2) * z[i].re * z[i].im + points[i].im};
    }
  }
  mag_clear(radius);
  for (arf_struct* x : {re, im, one, zero}) arf_clear(x);
}

TEST(DiscDerivative, HoldsZeroOnTheEdgeAndNotBeyond) {
  // The disc about 3/4 + 1i (|mid| = 5/4) of radius 5/4 has 0 on its edge; a radius of
  // 5/4 less 2^-20 (which a mag of 30 bits holds exactly) leaves it out.
  arf_t re, im;
  arf_init(re);
  arf_init(im);
  arf_set_si_2exp_si(re, 3, -2);
  arf_set_si(im, 1);
  mag_t radius;
  mag_init(radius);
  mag_set_ui_2exp_si(radius, 5, -2);
  EXPECT_TRUE(Disc::About(re, im, radius).HoldsZero());
  mag_set_ui_2exp_si(radius, (5u << 18) - 1, -20);
  EXPECT_FALSE(Disc::About(re, im, radius).HoldsZero());
  mag_clear(radius);
  arf_clear(re);
  arf_clear(im);
}

}  // namespace
