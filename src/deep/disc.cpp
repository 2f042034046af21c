// SPDX-License-Identifier: GPL-3.0-or-later
#include "disc.h"

namespace mandel::deep {

Disc::Disc() {
  arf_init(re_);
  arf_init(im_);
  mag_init(radius_);
}

Disc::Disc(const Disc& other) : Disc() { *this = other; }

Disc& Disc::operator=(const Disc& other) {
  arf_set(re_, other.re_);
  arf_set(im_, other.im_);
  mag_set(radius_, other.radius_);
  return *this;
}

Disc::~Disc() {
  arf_clear(re_);
  arf_clear(im_);
  mag_clear(radius_);
}

Disc Disc::Exact(const arf_t re, const arf_t im) {
  Disc d;
  arf_set(d.re_, re);
  arf_set(d.im_, im);
  return d;
}

Disc Disc::Of(const Rational& re, const Rational& im, std::int64_t precision) {
  Disc d;
  // arf_set_fmpq reports whether it rounded; a rounded part is off by less than one unit
  // in its last place.
  if (arf_set_fmpq(d.re_, re.get(), precision, ARF_RND_NEAR) != 0) {
    arf_mag_add_ulp(d.radius_, d.radius_, d.re_, precision);
  }
  if (arf_set_fmpq(d.im_, im.get(), precision, ARF_RND_NEAR) != 0) {
    arf_mag_add_ulp(d.radius_, d.radius_, d.im_, precision);
  }
  return d;
}

Disc Disc::About(const arf_t re, const arf_t im, const mag_t radius) {
  Disc d = Exact(re, im);
  mag_set(d.radius_, radius);
  return d;
}

namespace {

// The squaring's exact products, kept from call to call on each thread: a product of two
// midpoints of a few hundred bits would else take its limbs from the heap every round.
struct SquareScratch {
  arf_t reSquare, imSquare, product;
  SquareScratch() {
    arf_init(reSquare);
    arf_init(imSquare);
    arf_init(product);
  }
  ~SquareScratch() {
    arf_clear(reSquare);
    arf_clear(imSquare);
    arf_clear(product);
  }
  SquareScratch(const SquareScratch&) = delete;
  SquareScratch& operator=(const SquareScratch&) = delete;
};

SquareScratch& Scratch() {
  thread_local SquareScratch scratch;
  return scratch;
}

}  // namespace

void Disc::SquarePlus(const Disc& c, std::int64_t precision) {
  // For z = m + d with |d| <= r: z^2 + c = m^2 + c + (2 m d + d^2) + (c's own spread), so
  // the new radius is 2|m| r + r^2 + c's radius, plus the roundings of the midpoint.
  mag_t spread, magnitude, t;
  mag_init(spread);
  mag_init(magnitude);
  mag_init(t);
  if (!mag_is_zero(radius_)) {
    arf_get_mag(magnitude, re_);
    arf_get_mag(t, im_);
    mag_hypot(magnitude, magnitude, t);   // |m|, rounded up
    mag_mul_2exp_si(spread, magnitude, 1);
    mag_add(spread, spread, radius_);     // 2|m| + r
    mag_mul(spread, spread, radius_);     // (2|m| + r) r
  }
  mag_add(spread, spread, c.radius_);

  // The squares and the product exact, each part of the new midpoint rounded once.
  SquareScratch& w = Scratch();
  arf_mul(w.reSquare, re_, re_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul(w.imSquare, im_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_neg(w.imSquare, w.imSquare);
  arf_mul(w.product, re_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul_2exp_si(w.product, w.product, 1);
  arf_struct sum[3] = {*w.reSquare, *w.imSquare, *c.re_};  // read only: shallow copies
  const int inexactRe = arf_sum(re_, sum, 3, precision, ARF_RND_NEAR);
  const int inexactIm = arf_add(im_, w.product, c.im_, precision, ARF_RND_NEAR);
  if (inexactRe != 0) arf_mag_add_ulp(spread, spread, re_, precision);
  if (inexactIm != 0) arf_mag_add_ulp(spread, spread, im_, precision);
  mag_swap(radius_, spread);

  mag_clear(spread);
  mag_clear(magnitude);
  mag_clear(t);
}

void Disc::DerivativeStep(const Disc& z, std::int64_t precision) {
  // For z = m + a, d = n + b with |a| <= r, |b| <= s: 2 z d = 2 m n + 2 (m b + a n + a b),
  // so the new radius is 2 (|m| s + |n| r + r s), plus the roundings of the midpoint.
  mag_t spread, t, u;
  mag_init(spread);
  mag_init(t);
  mag_init(u);
  arf_get_mag(t, z.re_);
  arf_get_mag(u, z.im_);
  mag_hypot(t, t, u);             // |m|, rounded up
  mag_mul(spread, t, radius_);     // |m| s
  arf_get_mag(t, re_);
  arf_get_mag(u, im_);
  mag_hypot(t, t, u);             // |n|
  mag_add(t, t, radius_);          // |n| + s
  mag_addmul(spread, t, z.radius_);  // + (|n| + s) r
  mag_mul_2exp_si(spread, spread, 1);

  // The four products exact, each part of the new midpoint rounded once.
  arf_t terms[3], cross;
  for (arf_t& term : terms) arf_init(term);
  arf_init(cross);
  arf_mul(terms[0], z.re_, re_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul(terms[1], z.im_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_neg(terms[1], terms[1]);
  arf_set_ui(terms[2], 1);
  arf_mul(cross, z.re_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_addmul(cross, z.im_, re_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul_2exp_si(terms[0], terms[0], 1);
  arf_mul_2exp_si(terms[1], terms[1], 1);
  arf_mul_2exp_si(cross, cross, 1);
  arf_struct sum[3] = {*terms[0], *terms[1], *terms[2]};
  const int inexactRe = arf_sum(re_, sum, 3, precision, ARF_RND_NEAR);
  const int inexactIm = arf_set_round(im_, cross, precision, ARF_RND_NEAR);
  if (inexactRe != 0) arf_mag_add_ulp(spread, spread, re_, precision);
  if (inexactIm != 0) arf_mag_add_ulp(spread, spread, im_, precision);
  mag_swap(radius_, spread);

  arf_clear(cross);
  for (arf_t& term : terms) arf_clear(term);
  mag_clear(spread);
  mag_clear(t);
  mag_clear(u);
}

Escape Disc::Against4() const {
  // Most rounds of most orbits lie well inside |z| = 2: there doubles rounded up tell it,
  // |mid| + r <= |re| + |im| + r < 2, without the exact squares below.
  if (mag_cmp_2exp_si(radius_, -10) < 0) {
    arf_t a;
    arf_init(a);
    arf_abs(a, re_);
    const double re = arf_get_d(a, ARF_RND_UP);
    arf_abs(a, im_);
    const double im = arf_get_d(a, ARF_RND_UP);
    arf_clear(a);
    const double r = mag_is_zero(radius_) ? 0 : mag_get_d(radius_);
    // Each sum rounded to nearest: 1.99 leaves room for all three roundings.
    if (re + im + r < 1.99) return Escape::Below;
  }
  // Exactly: |mid|^2, and the squares of 2 + r and 2 - r. A radius holds 30 bits, so these
  // are short; the midpoint's square has twice the midpoint's bits. Rounding here would
  // leave open, at every precision, points whose |z| lies within a rounding of 2.
  arf_t square, r, bound;
  arf_init(square);
  arf_init(r);
  arf_init(bound);
  arf_sosq(square, re_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_set_mag(r, radius_);
  Escape result = Escape::Unknown;
  // Every point escaped if |mid| - r >= 2, that is |mid|^2 >= (2 + r)^2.
  arf_add_ui(bound, r, 2, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul(bound, bound, bound, ARF_PREC_EXACT, ARF_RND_DOWN);
  if (arf_cmp(square, bound) >= 0) {
    result = Escape::AtOrAbove;
  } else if (arf_cmp_2exp_si(r, 1) < 0) {
    // None escaped if |mid| + r < 2, that is |mid|^2 < (2 - r)^2.
    arf_sub_ui(bound, r, 2, ARF_PREC_EXACT, ARF_RND_DOWN);
    arf_mul(bound, bound, bound, ARF_PREC_EXACT, ARF_RND_DOWN);
    if (arf_cmp(square, bound) < 0) result = Escape::Below;
  }
  arf_clear(square);
  arf_clear(r);
  arf_clear(bound);
  return result;
}

bool Disc::HoldsZero() const {
  // |mid|^2 <= r^2, both exact.
  arf_t square, r;
  arf_init(square);
  arf_init(r);
  arf_sosq(square, re_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_set_mag(r, radius_);
  arf_mul(r, r, r, ARF_PREC_EXACT, ARF_RND_DOWN);
  const bool holds = arf_cmp(square, r) <= 0;
  arf_clear(square);
  arf_clear(r);
  return holds;
}

void Disc::MarginTo4(arf_t low, arf_t high, std::int64_t precision) const {
  // |z|^2 lies in [(|mid| - r)^2, (|mid| + r)^2], within [sq - 2 r m, sq + 2 r m + r^2] for
  // sq = |mid|^2 (exact) and m >= |mid|.
  arf_t sq, m, r, t;
  arf_init(sq);
  arf_init(m);
  arf_init(r);
  arf_init(t);
  arf_sosq(sq, re_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_sqrt(m, sq, 64, ARF_RND_UP);
  arf_set_mag(r, radius_);
  arf_mul(t, r, m, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_mul_2exp_si(t, t, 1);  // 2 r m
  // low = 4 - (sq + 2 r m + r^2), rounded down; high = 4 - (sq - 2 r m), rounded up.
  arf_t terms[4];
  for (arf_t& term : terms) arf_init(term);
  arf_set_ui(terms[0], 4);
  arf_neg(terms[1], sq);
  arf_neg(terms[2], t);
  arf_mul(terms[3], r, r, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_neg(terms[3], terms[3]);
  arf_struct lowTerms[4] = {*terms[0], *terms[1], *terms[2], *terms[3]};
  arf_sum(low, lowTerms, 4, precision, ARF_RND_FLOOR);
  arf_struct highTerms[3] = {*terms[0], *terms[1], *t};
  arf_sum(high, highTerms, 3, precision, ARF_RND_CEIL);
  for (arf_t& term : terms) arf_clear(term);
  arf_clear(sq);
  arf_clear(m);
  arf_clear(r);
  arf_clear(t);
}

bool Disc::MidpointEscaped() const {
  arf_t s, four;
  arf_init(s);
  arf_init(four);
  arf_sosq(s, re_, im_, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_set_ui(four, 4);
  const bool escaped = arf_cmp(s, four) >= 0;
  arf_clear(s);
  arf_clear(four);
  return escaped;
}

}  // namespace mandel::deep
