// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact_double.h"

#include <arf.h>

#include <cmath>

#include "exact_text.h"
#include "view_texts.h"

mandel::deep::Rational RationalOfDouble(double value) {
  // A hex float is read as the rational its digits say.
  return mandel::deep::ReadExactReal(HexText(value));
}

std::optional<double> ExactDouble(const mandel::deep::Rational& value) {
  arf_t a;
  arf_init(a);
  arf_set_fmpq(a, value.get(), 53, ARF_RND_NEAR);
  const double candidate = arf_get_d(a, ARF_RND_NEAR);
  arf_clear(a);
  // Whatever the roundings above, the candidate is the value only where it reads back as it.
  if (!std::isfinite(candidate) || !(RationalOfDouble(candidate) == value)) return std::nullopt;
  return candidate;
}
