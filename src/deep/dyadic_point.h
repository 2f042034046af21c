// SPDX-License-Identifier: GPL-3.0-or-later
// A point of the complex plane whose parts are binary floating-point numbers (Arb's arf_t)
// of any length: exact, with no radius. Newton's method moves such points, and a proof
// is centred on one.
#pragma once

#include <arf.h>

#include "rational.h"

namespace mandel::deep {

class DyadicPoint {
 public:
  DyadicPoint() {
    arf_init(re_);
    arf_init(im_);
  }
  DyadicPoint(const DyadicPoint& other) : DyadicPoint() { *this = other; }
  DyadicPoint& operator=(const DyadicPoint& other) {
    arf_set(re_, other.re_);
    arf_set(im_, other.im_);
    return *this;
  }
  ~DyadicPoint() {
    arf_clear(re_);
    arf_clear(im_);
  }

  arf_struct* Re() { return re_; }
  arf_struct* Im() { return im_; }
  const arf_struct* Re() const { return re_; }
  const arf_struct* Im() const { return im_; }

  // The parts' values, exactly.
  Rational ReRational() const { return ValueOf(re_); }
  Rational ImRational() const { return ValueOf(im_); }

 private:
  static Rational ValueOf(const arf_t x) {
    Rational q;
    arf_get_fmpq(q.get(), x);
    return q;
  }

  arf_t re_, im_;
};

}  // namespace mandel::deep
