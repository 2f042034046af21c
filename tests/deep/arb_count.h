// SPDX-License-Identifier: GPL-3.0-or-later
// An escape count made apart from the library's own: Arb's complex boxes (acb) from the
// exact point, every round compared with 2 by Arb's own tests, the precision doubled from
// the start until every round is decided. Slow and simple: the yardstick of the tests.
#pragma once

#include <acb.h>

#include <cstdint>
#include <optional>

#include "rational.h"

namespace mandel::deep::testing {

// The count of c = re + im i for `depth`, from `start` bits up, or nullopt where 16384
// bits do not decide it.
inline std::optional<std::uint32_t> ArbCount(const Rational& re, const Rational& im, std::uint32_t depth,
                                             slong start = 256) {
  if (depth <= 1) return 1;
  for (slong prec = start; prec <= 16384; prec *= 2) {
    acb_t c, z;
    arb_t r, t, four;
    acb_init(c);
    acb_init(z);
    arb_init(r);
    arb_init(t);
    arb_init(four);
    arb_set_fmpq(acb_realref(c), re.get(), prec);
    arb_set_fmpq(acb_imagref(c), im.get(), prec);
    arb_set_ui(four, 4);
    acb_set(z, c);
    std::optional<std::uint32_t> count;
    for (std::uint32_t k = 0;; ++k) {
      arb_mul(r, acb_realref(z), acb_realref(z), prec);  // |z|^2
      arb_mul(t, acb_imagref(z), acb_imagref(z), prec);
      arb_add(r, r, t, prec);
      if (arb_ge(r, four)) {
        count = k + 1;
        break;
      }
      if (!arb_lt(r, four)) break;  // undecided at this precision
      if (k + 2 == depth) {
        count = depth;
        break;
      }
      acb_sqr(z, z, prec);
      acb_add(z, z, c, prec);
    }
    acb_clear(c);
    acb_clear(z);
    arb_clear(r);
    arb_clear(t);
    arb_clear(four);
    if (count) return count;
  }
  return std::nullopt;
}

}  // namespace mandel::deep::testing
