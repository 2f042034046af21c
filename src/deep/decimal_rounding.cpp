// SPDX-License-Identifier: GPL-3.0-or-later
#include "decimal_rounding.h"

#include <flint/fmpz.h>

#include <stdexcept>

namespace mandel::deep {

Rational PowerOfTen(std::int64_t exponent) {
  // 10^n over 1, or 1 over 10^n: in lowest terms as they stand.
  Rational r;
  const ulong n = static_cast<ulong>(exponent < 0 ? -exponent : exponent);
  fmpz* power = exponent < 0 ? fmpq_denref(r.get()) : fmpq_numref(r.get());
  fmpz_set_ui(power, 10);
  fmpz_pow_ui(power, power, n);
  if (exponent < 0) fmpz_one(fmpq_numref(r.get()));
  return r;
}

namespace {

// ceil(q), or the nearest whole number to q, a half away from zero.
enum class ToWhole { Nearest, Ceiling };

Rational Whole(const Rational& q, ToWhole how) {
  fmpz_t n;
  fmpz_init(n);
  const fmpz* num = fmpq_numref(q.get());
  const fmpz* den = fmpq_denref(q.get());
  if (how == ToWhole::Ceiling) {
    fmpz_cdiv_q(n, num, den);
  } else {
    // round(|q|) = floor(|q| + 1/2) = floor((2 |num| + den) / (2 den)), the sign put back.
    fmpz_t twice, twiceDen;
    fmpz_init(twice);
    fmpz_init(twiceDen);
    fmpz_abs(twice, num);
    fmpz_mul_2exp(twice, twice, 1);
    fmpz_add(twice, twice, den);
    fmpz_mul_2exp(twiceDen, den, 1);
    fmpz_fdiv_q(n, twice, twiceDen);
    if (fmpz_sgn(num) < 0) fmpz_neg(n, n);
    fmpz_clear(twice);
    fmpz_clear(twiceDen);
  }
  Rational r;
  fmpz_swap(fmpq_numref(r.get()), n);  // over the denominator 1 it starts with
  fmpz_clear(n);
  return r;
}

}  // namespace

Rational RoundToPlaces(const Rational& value, std::int64_t places) {
  if (places < 0) throw std::invalid_argument("a negative number of places");
  const Rational scale = PowerOfTen(places);
  return Whole(value * scale, ToWhole::Nearest) / scale;
}

std::int64_t DecimalExponent(const Rational& value) {
  if (value.Sign() <= 0) throw std::invalid_argument("the decimal exponent of a value not above 0");
  // log10(2) is a little above 1233 / 4096: a first guess, then the exact comparisons.
  const std::int64_t bits = static_cast<std::int64_t>(fmpz_bits(fmpq_numref(value.get()))) -
                            static_cast<std::int64_t>(fmpz_bits(fmpq_denref(value.get())));
  std::int64_t e = bits * 1233 / 4096;
  while (value < PowerOfTen(e)) --e;
  while (!(value < PowerOfTen(e + 1))) ++e;
  return e;
}

Rational RoundToDigits(const Rational& value, int digits, Rounding rounding) {
  if (value.Sign() <= 0 || digits < 1) throw std::invalid_argument("rounding a value not above 0");
  const Rational unit = PowerOfTen(DecimalExponent(value) - digits + 1);
  const ToWhole how = rounding == Rounding::Up ? ToWhole::Ceiling : ToWhole::Nearest;
  return Whole(value / unit, how) * unit;
}

}  // namespace mandel::deep
