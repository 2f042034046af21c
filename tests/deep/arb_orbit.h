// SPDX-License-Identifier: GPL-3.0-or-later
// An orbit of the quadratic map in Arb's complex boxes from an exact point, made apart from
// the library's own: the yardstick of the tests that judge a bound against the exact orbit.
#pragma once

#include <acb.h>

#include <cstdint>
#include <vector>

#include "rational.h"

namespace mandel::deep::testing {

// z_0 = c (or 0, from zero), z_(k+1) = z_k^2 + c for c = re + im i, rounds 0..count-1, every
// operation at `bits`: the boxes hold the exact points, their widths growing with the
// orbit's own spread of errors.
class ArbOrbit {
 public:
  ArbOrbit(const Rational& re, const Rational& im, bool fromZero, std::uint32_t count, slong bits)
      : points_(count) {
    acb_t c;
    acb_init(c);
    arb_set_fmpq(acb_realref(c), re.get(), bits);
    arb_set_fmpq(acb_imagref(c), im.get(), bits);
    for (std::uint32_t k = 0; k < count; ++k) {
      acb_init(&points_[k]);
      if (k == 0) {
        if (!fromZero) acb_set(&points_[0], c);
      } else {
        acb_sqr(&points_[k], &points_[k - 1], bits);
        acb_add(&points_[k], &points_[k], c, bits);
      }
    }
    acb_clear(c);
  }
  ArbOrbit(const ArbOrbit&) = delete;
  ArbOrbit& operator=(const ArbOrbit&) = delete;
  ~ArbOrbit() {
    for (acb_struct& z : points_) acb_clear(&z);
  }

  acb_srcptr operator[](std::uint32_t k) const { return &points_[k]; }

 private:
  std::vector<acb_struct> points_;
};

}  // namespace mandel::deep::testing
