// SPDX-License-Identifier: GPL-3.0-or-later
#include "basic_exp_log.h"

#include <cmath>

namespace mandel {
namespace {

// ln 2 and log2(e), each rounded once to the 64-bit significand of long double.
constexpr long double kLn2 = 0xb17217f7d1cf79acp-64L;
constexpr long double kLog2E = 0xb8aa3b295c17f0bcp-63L;

// e^x for |x| <= ln2 / 2 by its Taylor series to the term x^17 / 17!, whose remainder is
// below 2^-70 there; summed from the smallest term as 1 + x(1 + x/2(1 + x/3(...))), so
// the last rounding, of a sum near 1, dominates the error: about 2^-63.
long double ExpNearZero(long double x) {
  long double sum = 1.0L;
  for (int k = 17; k >= 1; --k) {
    const long double scaled = x * sum;
    const long double term = scaled / static_cast<long double>(k);
    sum = 1.0L + term;
  }
  return sum;
}

}  // namespace

long double BasicExp2(long double x) {
  // x = whole + fraction with |fraction| <= 1/2; both parts are exact (an integer
  // nearest to x differs from x by less than 1, so the subtraction loses nothing).
  const long double whole = std::nearbyint(x);
  const long double fraction = x - whole;
  const long double exponent = fraction * kLn2;
  return std::ldexp(ExpNearZero(exponent), static_cast<int>(whole));
}

long double BasicLog2(long double x) {
  int binade = 0;
  long double m = std::frexp(x, &binade);  // m in [1/2, 1), exact
  // m into [sqrt(1/2), sqrt(2)), so that s below stays within 0.172.
  if (m < std::sqrt(0.5L)) {
    m = m * 2.0L;
    binade = binade - 1;
  }
  // ln m = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + ...) with s = (m - 1) / (m + 1); m - 1 is
  // exact, and the terms past s^27/27 are below 2^-70 of s.
  const long double numerator = m - 1.0L;
  const long double denominator = m + 1.0L;
  const long double s = numerator / denominator;
  const long double s2 = s * s;
  long double series = 0.0L;
  for (int k = 27; k >= 3; k -= 2) {
    const long double term = 1.0L / static_cast<long double>(k);
    const long double sum = term + series;
    series = s2 * sum;
  }
  const long double atanhOverS = 1.0L + series;
  const long double atanh = s * atanhOverS;
  const long double lnM = 2.0L * atanh;
  const long double log2M = lnM * kLog2E;
  return static_cast<long double>(binade) + log2M;
}

}  // namespace mandel
