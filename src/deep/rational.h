// SPDX-License-Identifier: GPL-3.0-or-later
// An exact rational number: FLINT's fmpq, owned, copied and compared like a value. The
// numbers of a deep view (its centre, its pixel size, every sample point) are rationals,
// never rounded; ball arithmetic starts from them.
#pragma once

#include <flint/fmpq.h>

#include <cstdint>
#include <string>

namespace mandel::deep {

class Rational {
 public:
  Rational() { fmpq_init(v_); }
  Rational(std::int64_t numerator, std::int64_t denominator = 1);  // denominator not 0
  Rational(const Rational& other) {
    fmpq_init(v_);
    fmpq_set(v_, other.v_);
  }
  Rational(Rational&& other) noexcept {
    fmpq_init(v_);
    fmpq_swap(v_, other.v_);
  }
  Rational& operator=(const Rational& other) {
    fmpq_set(v_, other.v_);
    return *this;
  }
  Rational& operator=(Rational&& other) noexcept {
    fmpq_swap(v_, other.v_);
    return *this;
  }
  ~Rational() { fmpq_clear(v_); }

  fmpq* get() { return v_; }
  const fmpq* get() const { return v_; }

  int Sign() const { return fmpq_sgn(v_); }
  bool IsZero() const { return fmpq_is_zero(v_); }
  bool IsInteger() const { return fmpz_is_one(fmpq_denref(v_)); }
  // The value's numerator and denominator in base 10 ("-7/2"; "3" for an integer): for
  // messages and tests, not the canonical text of the view's files.
  std::string Fraction() const;

  friend Rational operator+(const Rational& a, const Rational& b);
  friend Rational operator-(const Rational& a, const Rational& b);
  friend Rational operator*(const Rational& a, const Rational& b);
  // b not 0.
  friend Rational operator/(const Rational& a, const Rational& b);
  friend Rational operator-(const Rational& a);
  friend bool operator==(const Rational& a, const Rational& b) { return fmpq_equal(a.v_, b.v_); }
  friend int Compare(const Rational& a, const Rational& b) { return fmpq_cmp(a.v_, b.v_); }
  friend bool operator<(const Rational& a, const Rational& b) { return Compare(a, b) < 0; }

 private:
  fmpq_t v_;
};

Rational Abs(const Rational& a);
// 2^exponent, exactly.
Rational PowerOfTwo(std::int64_t exponent);

}  // namespace mandel::deep
