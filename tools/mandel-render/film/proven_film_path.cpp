// SPDX-License-Identifier: GPL-3.0-or-later
#include "proven_film_path.h"

#include <flint/fmpq.h>
#include <flint/fmpz.h>
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>

#include "film_path.h"
#include "reference_orbit.h"

namespace {

using mandel::deep::Rational;

// An MPFR number of a fixed precision, owned.
class Real {
 public:
  explicit Real(std::int64_t bits) { mpfr_init2(v_, static_cast<mpfr_prec_t>(bits)); }
  ~Real() { mpfr_clear(v_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

 private:
  mpfr_t v_;
};

// `x` rounded to nearest into `to` (MPFR's correctly rounded conversion).
void SetRational(Real& to, const Rational& x) {
  mpq_t q;
  mpq_init(q);
  fmpq_get_mpq(q, x.get());
  mpfr_set_q(to.get(), q, MPFR_RNDN);
  mpq_clear(q);
}

// The exact value of a finite MPFR number: m 2^e.
Rational RationalOf(const Real& x) {
  if (mpfr_zero_p(x.get())) return Rational();
  mpz_t m;
  mpz_init(m);
  const mpfr_exp_t e = mpfr_get_z_2exp(m, x.get());
  Rational r;
  fmpz_set_mpz(fmpq_numref(r.get()), m);  // a whole number: its denominator stays 1
  mpz_clear(m);
  return r * mandel::deep::PowerOfTwo(e);
}

// x rounded once to `bits` bits, within the closed interval from `a` to `b` (in either
// order): a rounding that would carry it past an end gives that end.
Rational RoundedBetween(const Rational& x, std::int64_t bits, const Rational& a, const Rational& b) {
  Real r(bits);
  SetRational(r, x);
  Rational rounded = RationalOf(r);
  const Rational& low = a < b ? a : b;
  const Rational& high = a < b ? b : a;
  if (rounded < low) return low;
  if (high < rounded) return high;
  return rounded;
}

// The pixel size of frame `index`, rounded as the header says, within the ends' pixel sizes.
Rational PixelSizeOf(const ProvenNumbers& start, const ProvenNumbers& end, std::int64_t bits,
                     std::int32_t frames, std::int32_t index) {
  Real ratio(bits), zoom(bits), t(bits), exponent(bits), power(bits), from(bits), size(bits);
  SetRational(ratio, end.pixelSize / start.pixelSize);
  mpfr_log2(zoom.get(), ratio.get(), MPFR_RNDN);
  mpfr_set_si(t.get(), index, MPFR_RNDN);
  mpfr_div_si(t.get(), t.get(), frames - 1, MPFR_RNDN);
  mpfr_mul(exponent.get(), zoom.get(), t.get(), MPFR_RNDN);
  mpfr_exp2(power.get(), exponent.get(), MPFR_RNDN);
  SetRational(from, start.pixelSize);
  mpfr_mul(size.get(), from.get(), power.get(), MPFR_RNDN);
  Rational p = RationalOf(size);
  const bool zoomIn = Abs(end.pixelSize) < Abs(start.pixelSize);
  const Rational& smaller = zoomIn ? end.pixelSize : start.pixelSize;
  const Rational& larger = zoomIn ? start.pixelSize : end.pixelSize;
  if (Abs(p) < Abs(smaller)) return smaller;
  if (Abs(larger) < Abs(p)) return larger;
  return p;
}

// One coordinate of the centre, `share` of the way from the end's back to the start's.
Rational CentreAt(const Rational& start, const Rational& end, const Rational& share, std::int64_t bits) {
  if (start == end) return start;
  return RoundedBetween(end + (start - end) * share, bits, start, end);
}

}  // namespace

std::optional<std::string> WhyNoProvenFilm(const ProvenNumbers& start, const ProvenNumbers& end) {
  if (start.pixelSize.Sign() != end.pixelSize.Sign()) {
    return std::string("the start and end pixel sizes differ in sign (one picture is turned "
                       "by half a turn against the other)");
  }
  return std::nullopt;
}

std::int64_t ProvenFilmBits(const ProvenNumbers& start, const ProvenNumbers& end) {
  return 64 + std::max(mandel::deep::BitsBelowOne(start.pixelSize), mandel::deep::BitsBelowOne(end.pixelSize));
}

ProvenNumbers ProvenFrameNumbers(const ProvenNumbers& start, const ProvenNumbers& end,
                                 std::int32_t frames, std::int32_t index) {
  if (index == frames - 1) return end;
  if (index == 0) return start;
  const std::int64_t bits = ProvenFilmBits(start, end);
  ProvenNumbers frame;
  Rational share;
  if (start.pixelSize == end.pixelSize) {
    frame.pixelSize = start.pixelSize;
    share = Rational(frames - 1 - index, frames - 1);
  } else {
    frame.pixelSize = PixelSizeOf(start, end, bits, frames, index);
    share = (frame.pixelSize - end.pixelSize) / (start.pixelSize - end.pixelSize);
  }
  frame.centerX = CentreAt(start.centerX, end.centerX, share, bits);
  frame.centerY = CentreAt(start.centerY, end.centerY, share, bits);
  frame.depth = mandel::FilmDepth(start.depth, end.depth, frames, index);
  return frame;
}
