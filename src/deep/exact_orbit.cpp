// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact_orbit.h"

#include <flint/fmpz.h>

namespace mandel::deep {
namespace {

std::int64_t Bits(const Rational& x) {
  return static_cast<std::int64_t>(fmpz_bits(fmpq_numref(x.get())) + fmpz_bits(fmpq_denref(x.get())));
}

}  // namespace

std::optional<ExactPoint> ExactOrbitPoint(const Rational& re, const Rational& im, std::uint32_t k) {
  ExactPoint z{re, im};
  for (std::uint32_t i = 0; i < k; ++i) {
    // Squaring doubles the bits of all four numbers, so the next round's size is estimated before
    // its cost is paid.
    if (2 * (Bits(z.re) + Bits(z.im)) > kMaxExactBits) return std::nullopt;
    // Held in r because the imaginary part below still needs the old z.re.
    const Rational r = z.re * z.re - z.im * z.im + re;
    const Rational two(2);
    z.im = two * z.re * z.im + im;
    z.re = r;
  }
  return z;
}

bool EscapedExactly(const ExactPoint& z) {
  // Squares stay rational where a root might not; c = -2 gives exactly 4 at k = 0 and counts as
  // escaped.
  return Compare(z.re * z.re + z.im * z.im, Rational(4)) >= 0;
}

}  // namespace mandel::deep
