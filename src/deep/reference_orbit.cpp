// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference_orbit.h"

#include <flint/fmpz.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "disc.h"

namespace mandel::deep {
namespace {

constexpr int kDoublings = 3;            // precisions tried: P, 2P, 4P, 8P
constexpr slong kRelativeAccuracy = 64;  // a point's radius below 2^-64 of its magnitude
constexpr std::uint64_t kProgressEvery = 4096;

// An upper (or lower) bound of |re + im i| from the midpoint's parts, as a double.
double Magnitude(const arf_t re, const arf_t im, bool upper) {
  arf_t s;
  arf_init(s);
  const arf_rnd_t direction = upper ? ARF_RND_UP : ARF_RND_DOWN;
  arf_sosq(s, re, im, 64, direction);
  const double square = arf_get_d(s, direction);
  arf_clear(s);
  // sqrt rounds to nearest: one unit in its last place beyond it bounds the true root.
  return std::nextafter(std::sqrt(square), upper ? INFINITY : 0.0);
}

double UpperDouble(const mag_t m) { return mag_get_d(m); }  // mag_get_d rounds up

// |x - y| for an arf x and a double y, as a mag (the difference is formed exactly).
void DistanceTo(mag_t out, const arf_t x, double y) {
  arf_t t;
  arf_init(t);
  arf_set_d(t, y);
  arf_sub(t, x, t, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_get_mag(out, t);
  arf_clear(t);
}

void DistanceTo(mag_t out, const arf_t x, const FloatExp& y) {
  arf_t t;
  arf_init(t);
  arf_set_d(t, y.mantissa);
  arf_mul_2exp_si(t, t, y.exponent);
  arf_sub(t, x, t, ARF_PREC_EXACT, ARF_RND_DOWN);
  arf_get_mag(out, t);
  arf_clear(t);
}

// Whether the disc's radius lies below 2^-64 of its midpoint's magnitude, or of `floor`
// for points nearer 0 than the view's offsets ever come.
bool Accurate(const Disc& z, const mag_t floor) {
  if (mag_is_zero(z.Radius())) return true;
  mag_t low, t;
  mag_init(low);
  mag_init(t);
  arf_get_mag_lower(low, z.Re());
  arf_get_mag_lower(t, z.Im());
  mag_max(low, low, t);  // |mid| >= max(|re|, |im|)
  mag_max(low, low, floor);
  mag_mul_2exp_si(low, low, -kRelativeAccuracy);
  const bool accurate = mag_cmp(z.Radius(), low) <= 0;
  mag_clear(low);
  mag_clear(t);
  return accurate;
}

}  // namespace

std::int64_t BitsBelowOne(const Rational& x) {
  if (x.IsZero()) throw std::invalid_argument("BitsBelowOne of 0");
  // |x| >= 2^-n  <=>  n >= -floor(log2 |x|); FLINT gives the bit lengths of the parts.
  const Rational a = Abs(x);
  std::int64_t n = static_cast<std::int64_t>(fmpz_bits(fmpq_denref(a.get()))) -
                   static_cast<std::int64_t>(fmpz_bits(fmpq_numref(a.get()))) - 1;
  while (n > 0 && !(a < PowerOfTwo(-n))) --n;  // the bit lengths are off by at most one
  while (a < PowerOfTwo(-n)) ++n;
  return std::max<std::int64_t>(n, 0);
}

const TinyPoint& ReferenceOrbit::Tiny(std::uint32_t j) const {
  const auto it = std::lower_bound(tiny_.begin(), tiny_.end(), j,
                                   [](const TinyPoint& p, std::uint32_t i) { return p.index < i; });
  if (it == tiny_.end() || it->index != j) throw std::logic_error("no tiny point there");
  return *it;
}

ReferenceOrbit ReferenceOrbit::Compute(const Rational& re, const Rational& im,
                                       std::uint32_t rounds, const Rational& scale,
                                       const std::function<void(std::uint64_t, std::uint64_t)>& progress,
                                       std::int64_t fixedPrecision) {
  std::int64_t rounds_bits = 1;
  while ((std::uint64_t{1} << rounds_bits) < std::uint64_t{rounds} + 2) ++rounds_bits;
  // Below the pixel size by 64 bits, and by the roundings that the rounds can pile up.
  std::int64_t precision = fixedPrecision != 0 ? fixedPrecision : 96 + BitsBelowOne(scale) + 2 * rounds_bits;
  const int doublings = fixedPrecision != 0 ? 0 : kDoublings;
  mag_t floor;
  mag_init(floor);
  {
    arf_t s;
    arf_init(s);
    arf_set_fmpq(s, Abs(scale).get(), 64, ARF_RND_DOWN);
    arf_get_mag_lower(floor, s);
    mag_mul_2exp_si(floor, floor, -2);
    arf_clear(s);
  }

  ReferenceOrbit orbit;
  orbit.re_ = re;
  orbit.im_ = im;
  for (int attempt = 0; attempt <= doublings; ++attempt, precision *= 2) {
    orbit.points_.clear();
    orbit.flags_.clear();
    orbit.tiny_.clear();
    orbit.nearTwo_.clear();
    orbit.marginIndex_.clear();
    orbit.lastLow_ = 0;
    orbit.maxError_ = 0;
    orbit.precision_ = precision;
    const Disc c = Disc::Of(re, im, precision);
    Disc z;  // Z_0 = 0
    bool complete = true;
    mag_t m, t;
    mag_init(m);
    mag_init(t);
    for (std::uint32_t j = 0; j < rounds; ++j) {
      if (j > 0) {
        z.SquarePlus(c, precision);
        // A fixed precision takes whatever accuracy it gives: a rough reference on purpose.
        if (fixedPrecision == 0 && !Accurate(z, floor)) {
          complete = false;
          break;
        }
      }
      ReferencePoint point{};
      point.re = arf_get_d(z.Re(), ARF_RND_NEAR);
      point.im = arf_get_d(z.Im(), ARF_RND_NEAR);
      // error: the radius, and the distance from the midpoint to its doubles.
      DistanceTo(m, z.Re(), point.re);
      DistanceTo(t, z.Im(), point.im);
      mag_hypot(m, m, t);
      mag_add(m, m, z.Radius());
      point.error = mag_is_zero(m) ? 0 : UpperDouble(m);
      const double radius = mag_is_zero(z.Radius()) ? 0 : UpperDouble(z.Radius());
      point.high = std::nextafter(Magnitude(z.Re(), z.Im(), true) + radius, INFINITY);
      const bool nearZero = point.high < 0x1p-100;
      const bool nearTwo = point.high >= 2 - 0x1p-40;
      orbit.points_.push_back(point);
      if (!(point.error <= orbit.maxError_)) orbit.maxError_ = point.error;  // NaN too
      orbit.flags_.push_back(static_cast<std::uint8_t>((nearZero ? kNearZero : 0) | (nearTwo ? kNearTwo : 0)));
      if (nearTwo) {
        // Kept only for orbits that have such points (4 bytes a point: 400 MB at a depth of
        // 10^8), from the first of them on; the points before it have none.
        orbit.marginIndex_.resize(j + 1, 0);
        orbit.marginIndex_[j] = static_cast<std::uint32_t>(orbit.nearTwo_.size());
        arf_t low, high;
        arf_init(low);
        arf_init(high);
        z.MarginTo4(low, high, 64);
        orbit.nearTwo_.push_back({j, RoundedFloatExp(low, ARF_RND_FLOOR), RoundedFloatExp(high, ARF_RND_CEIL)});
        arf_clear(low);
        arf_clear(high);
      }
      if (nearZero) {
        TinyPoint tiny{j, ToFloatExp(z.Re()), ToFloatExp(z.Im()), {}};
        DistanceTo(m, z.Re(), tiny.re);
        DistanceTo(t, z.Im(), tiny.im);
        mag_hypot(m, m, t);
        mag_add(m, m, z.Radius());
        tiny.error = UpperFloatExp(m);
        orbit.tiny_.push_back(tiny);
      }
      if (progress && j % kProgressEvery == 0) progress(j, rounds);
      if (z.Against4() != Escape::Below) {
        // Escaped, or too near |Z| = 2 to tell: the last point the offsets can use.
        const double low = Magnitude(z.Re(), z.Im(), false) - radius;
        orbit.lastLow_ = std::nextafter(low, -INFINITY);
        break;
      }
    }
    mag_clear(m);
    mag_clear(t);
    if (complete) break;
  }
  mag_clear(floor);
  if (progress) progress(rounds, rounds);
  return orbit;
}

}  // namespace mandel::deep
