// SPDX-License-Identifier: GPL-3.0-or-later
#include "rational.h"

#include <flint/fmpz.h>

#include <stdexcept>

namespace mandel::deep {

// Exact arithmetic on FLINT's fmpq. Each operator writes into a fresh Rational and leaves its
// operands unchanged, and a denominator or divisor of 0 throws std::invalid_argument.
Rational::Rational(std::int64_t numerator, std::int64_t denominator) {
  // Tested before fmpq_init, since a constructor that throws gets no destructor call to clear v_.
  if (denominator == 0) throw std::invalid_argument("a rational with the denominator 0");
  fmpq_init(v_);
  fmpq_set_si(v_, numerator, 1);
  fmpq_t d;
  fmpq_init(d);
  // fmpq_set_si takes an unsigned denominator, so a signed one is set as a numerator and divided
  // by: 1 and -2 give -1/2.
  fmpq_set_si(d, denominator, 1);
  fmpq_div(v_, v_, d);
  fmpq_clear(d);
}

std::string Rational::Fraction() const {
  char* text = fmpq_get_str(nullptr, 10, v_);
  // Copied first, because the text is FLINT's allocation and is freed below.
  std::string result(text);
  flint_free(text);
  return result;
}

Rational operator+(const Rational& a, const Rational& b) {
  Rational r;
  fmpq_add(r.v_, a.v_, b.v_);
  return r;
}

Rational operator-(const Rational& a, const Rational& b) {
  Rational r;
  fmpq_sub(r.v_, a.v_, b.v_);
  return r;
}

Rational operator*(const Rational& a, const Rational& b) {
  Rational r;
  fmpq_mul(r.v_, a.v_, b.v_);
  return r;
}

Rational operator/(const Rational& a, const Rational& b) {
  if (b.IsZero()) throw std::invalid_argument("a rational divided by 0");
  Rational r;
  fmpq_div(r.v_, a.v_, b.v_);
  return r;
}

Rational operator-(const Rational& a) {
  Rational r;
  fmpq_neg(r.v_, a.v_);
  return r;
}

Rational Abs(const Rational& a) {
  Rational r;
  fmpq_abs(r.get(), a.get());
  return r;
}

Rational PowerOfTwo(std::int64_t exponent) {
  Rational r(1);
  if (exponent >= 0) {
    fmpq_mul_2exp(r.get(), r.get(), static_cast<ulong>(exponent));
  } else {
    // An exponent of -3 gives 1/8.
    fmpq_div_2exp(r.get(), r.get(), static_cast<ulong>(-exponent));
  }
  return r;
}

}  // namespace mandel::deep
