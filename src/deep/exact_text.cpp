// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact_text.h"

#include <flint/fmpq.h>
#include <flint/fmpz.h>

#include <algorithm>
#include <string>

#include "number_syntax.h"

namespace mandel::deep {
namespace {

class Integer {
 public:
  Integer() { fmpz_init(v_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  ~Integer() { fmpz_clear(v_); }
  operator fmpz*() { return v_; }

 private:
  fmpz_t v_;
};

std::string DecimalDigits(const fmpz* n) {
  char* text = fmpz_get_str(nullptr, 10, n);
  std::string digits(text);
  flint_free(text);
  return digits;
}

// The exponent's value stops growing here: with at most a million digits beside it, a
// number whose exponent reaches it is far beyond any limit, and only its sign matters.
constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;

std::int64_t ExponentOf(const NumberParts& parts) {
  std::int64_t exponent = 0;
  for (const char c : parts.exponentDigits) {
    if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
  }
  return parts.exponentNegative ? -exponent : exponent;
}

// The digits before and after the point as one whole number's, without leading zeros
// (empty for 0).
std::string SignificantDigits(const NumberParts& parts) {
  std::string digits;
  digits.reserve(parts.integerDigits.size() + parts.fractionDigits.size());
  digits.append(parts.integerDigits).append(parts.fractionDigits);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return digits;
}

[[noreturn]] void RefuseMagnitude(bool above, std::int64_t limit) {
  const std::string bound = std::to_string(limit);
  throw ExactTextError(above ? "has a magnitude beyond 10^" + bound + ", the largest that is read"
                             : "has a magnitude below 10^-" + bound +
                                   ", the smallest that is read but 0");
}

void SetPowerOfTen(fmpz* out, std::int64_t exponent) {
  fmpz_set_ui(out, 10);
  fmpz_pow_ui(out, out, static_cast<ulong>(exponent));
}

// The exact test of the bounds, once a rough one has made sure that the value's numbers
// are of a size that costs little; for hex floats, whose powers of 2 meet the powers of
// ten nowhere but at 1.
void CheckMagnitude(const Rational& value, std::int64_t limit) {
  if (value.IsZero()) return;
  const fmpz* denominator = fmpq_denref(value.get());
  Integer bound;
  SetPowerOfTen(bound, limit);
  Integer magnitude;
  fmpz_abs(magnitude, fmpq_numref(value.get()));
  Integer scaled;
  fmpz_mul(scaled, bound, denominator);
  if (fmpz_cmp(magnitude, scaled) > 0) RefuseMagnitude(true, limit);
  fmpz_mul(scaled, magnitude, bound);
  if (fmpz_cmp(scaled, denominator) < 0) RefuseMagnitude(false, limit);
}

// The value of a decimal's or a hex float's parts, refused beyond 10^+-limit. Each bounds
// the value by its count of digits and its exponent before it builds a number, so that
// no number is larger than the limit makes needed (an exponent of 10^18 costs nothing).
Rational DecimalValue(const NumberParts& parts, std::int64_t limit) {
  const std::string digits = SignificantDigits(parts);
  Rational value;
  if (digits.empty()) return value;  // 0 whatever its sign and exponent
  const std::int64_t exponent = ExponentOf(parts);
  if (exponent >= kExponentCap || exponent <= -kExponentCap) RefuseMagnitude(exponent > 0, limit);
  // |value| = digits x 10^power, and 10^lead <= |value| < 10^(lead + 1).
  const std::int64_t power = exponent - static_cast<std::int64_t>(parts.fractionDigits.size());
  const std::int64_t lead = power + static_cast<std::int64_t>(digits.size()) - 1;
  // At lead = limit only 10^limit itself, a 1 and zeros, is within it.
  const bool tenToLimit = digits[0] == '1' && digits.find_first_not_of('0', 1) == std::string::npos;
  if (lead > limit || (lead == limit && !tenToLimit)) {
    RefuseMagnitude(true, limit);
  }
  if (lead < -limit) RefuseMagnitude(false, limit);

  // GMP reads the digits in one go, by halves, in less than quadratic time.
  fmpz* numerator = fmpq_numref(value.get());
  fmpz_set_str(numerator, digits.c_str(), 10);
  if (power >= 0) {
    Integer scale;
    SetPowerOfTen(scale, power);
    fmpz_mul(numerator, numerator, scale);
  } else {
    // digits / 10^places in lowest terms: the only factors the two can share are 2s and
    // 5s, and taking those out is cheaper than a greatest common divisor of 20000 digits.
    const auto places = static_cast<ulong>(-power);
    const ulong twos = std::min(static_cast<ulong>(fmpz_val2(numerator)), places);
    fmpz_tdiv_q_2exp(numerator, numerator, twos);
    Integer five;
    fmpz_set_ui(five, 5);
    const auto fivesInDigits = static_cast<ulong>(fmpz_remove(numerator, numerator, five));
    const ulong fives = std::min(fivesInDigits, places);
    Integer factor;
    fmpz_pow_ui(factor, five, fivesInDigits - fives);
    fmpz_mul(numerator, numerator, factor);
    fmpz* denominator = fmpq_denref(value.get());
    fmpz_pow_ui(denominator, five, places - fives);
    fmpz_mul_2exp(denominator, denominator, places - twos);
  }
  if (parts.negative) fmpq_neg(value.get(), value.get());
  return value;
}

Rational HexValue(const NumberParts& parts, std::int64_t limit) {
  const std::string digits = SignificantDigits(parts);
  Rational value;
  if (digits.empty()) return value;
  const std::int64_t exponent = ExponentOf(parts);
  if (exponent >= kExponentCap || exponent <= -kExponentCap) RefuseMagnitude(exponent > 0, limit);
  // |value| = digits x 2^power, and 2^(bits - 1) <= digits < 2^bits. 10^limit lies
  // below 2^(4 x limit).
  const std::int64_t power = exponent - 4 * static_cast<std::int64_t>(parts.fractionDigits.size());
  fmpz_set_str(fmpq_numref(value.get()), digits.c_str(), 16);
  const std::int64_t bits = static_cast<std::int64_t>(fmpz_bits(fmpq_numref(value.get())));
  if (bits - 1 + power >= 4 * limit) RefuseMagnitude(true, limit);
  if (bits + power <= -4 * limit) RefuseMagnitude(false, limit);
  // 2^(3.3219 x limit) < 10^limit (log2 10 = 3.32193). Only a value nearer than that to
  // a bound needs the exact test, with its power of ten.
  const std::int64_t surelyWithin = 33219 * limit / 10000;
  const bool exactTest = bits + power > surelyWithin || bits - 1 + power < -surelyWithin;

  if (power >= 0) {
    fmpq_mul_2exp(value.get(), value.get(), static_cast<ulong>(power));
  } else {
    fmpq_div_2exp(value.get(), value.get(), static_cast<ulong>(-power));
  }
  if (parts.negative) fmpq_neg(value.get(), value.get());
  if (exactTest) CheckMagnitude(value, limit);
  return value;
}

// A text in a message: quoted, and cut after 40 characters with the length of the whole.
std::string Shown(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, kShown)) + "...' (" + std::to_string(text.size()) +
         " characters)";
}

void RefuseLength(std::string_view text, std::size_t limit) {
  if (text.size() > limit) {
    throw ExactTextError("has more than " + std::to_string(limit) + " characters");
  }
}

// The decimal of |numerator| / (2^twos x 5^fives), in the canonical form.
std::string CanonicalDecimal(const fmpz* numerator, std::int64_t twos, std::int64_t fives) {
  // |value| = whole / 10^places.
  const std::int64_t places = std::max(twos, fives);
  Integer whole;
  fmpz_abs(whole, numerator);
  Integer factor;
  fmpz_set_ui(factor, 2);
  fmpz_pow_ui(factor, factor, static_cast<ulong>(places - twos));
  fmpz_mul(whole, whole, factor);
  fmpz_set_ui(factor, 5);
  fmpz_pow_ui(factor, factor, static_cast<ulong>(places - fives));
  fmpz_mul(whole, whole, factor);

  std::string digits = DecimalDigits(whole);
  // The leading digit's power of ten, before the trailing zeros go.
  const std::int64_t lead = static_cast<std::int64_t>(digits.size()) - 1 - places;
  digits.erase(digits.find_last_not_of('0') + 1);
  const auto count = static_cast<std::int64_t>(digits.size());

  if (lead < -6 || lead > 20) {
    std::string text(1, digits[0]);
    if (count > 1) text.append(".").append(digits, 1);
    return text.append(lead < 0 ? "e-" : "e+").append(std::to_string(lead < 0 ? -lead : lead));
  }
  if (lead < 0) return "0." + std::string(static_cast<std::size_t>(-lead - 1), '0') + digits;
  if (count <= lead + 1) return digits + std::string(static_cast<std::size_t>(lead + 1 - count), '0');
  return digits.substr(0, static_cast<std::size_t>(lead + 1)) + "." +
         digits.substr(static_cast<std::size_t>(lead + 1));
}

}  // namespace

Rational ReadExactReal(std::string_view text) {
  RefuseLength(text, kMaxExactText);
  const NumberParts parts = TakeApart(text, NumberForms::DecimalOrHex);
  return parts.hex ? HexValue(parts, kMaxPowerOfTen) : DecimalValue(parts, kMaxPowerOfTen);
}

std::string CanonicalText(const Rational& value) {
  if (value.IsZero()) return "0";
  const fmpz* denominator = fmpq_denref(value.get());
  const auto twos = static_cast<std::int64_t>(fmpz_val2(denominator));
  Integer rest;
  fmpz_tdiv_q_2exp(rest, denominator, static_cast<ulong>(twos));
  std::int64_t fives = 0;
  if (!fmpz_is_one(rest)) {
    Integer five;
    fmpz_set_ui(five, 5);
    fives = fmpz_remove(rest, rest, five);
  }
  // value x rest has no prime factors but 2 and 5 below it, and rest is the least whole
  // number that does that: it holds every other prime factor of the denominator.
  std::string text = value.Sign() < 0 ? "-" : "";
  text += CanonicalDecimal(fmpq_numref(value.get()), twos, fives);
  if (!fmpz_is_one(rest)) text.append("/").append(DecimalDigits(rest));
  return text;
}

Rational ReadCanonicalText(std::string_view text) {
  RefuseLength(text, kMaxCanonicalText);
  const NumberParts parts = TakeApart(text, NumberForms::DecimalOrFraction);
  Rational value = DecimalValue(parts, kMaxCanonicalPowerOfTen);
  if (!parts.denominatorDigits.empty()) {
    Rational denominator;
    fmpz_set_str(fmpq_numref(denominator.get()), std::string(parts.denominatorDigits).c_str(), 10);
    if (denominator.IsZero()) throw ExactTextError("is not a number: it is divided by 0");
    value = value / denominator;
  }
  const std::string canonical = CanonicalText(value);
  if (canonical != text) {
    throw ExactTextError("is not the canonical text of its value, which is " + Shown(canonical));
  }
  return value;
}

}  // namespace mandel::deep
