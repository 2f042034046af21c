// SPDX-License-Identifier: GPL-3.0-or-later
#include "proven_view.h"

#include <flint/fmpz.h>

#include <limits>

#include "reference_orbit.h"

namespace mandel::deep {
namespace {

// (i - n/2) p, exactly.
Rational Offset(std::int32_t i, std::int32_t n, const Rational& p) {
  return Rational(2 * std::int64_t{i} - n, 2) * p;
}

// x rounded to the nearest multiple of 2^-bits (ties away from 0 do not matter: any
// dyadic point near the centre will do, but the same one on every machine).
Rational RoundToDyadic(const Rational& x, std::int64_t bits) {
  Rational scaled = x * PowerOfTwo(bits);
  fmpz_t q;
  fmpz_init(q);
  // floor(scaled + 1/2)
  Rational half = scaled + Rational(1, 2);
  fmpz_fdiv_q(q, fmpq_numref(half.get()), fmpq_denref(half.get()));
  Rational r;
  fmpz_set(fmpq_numref(r.get()), q);  // a whole number: its denominator stays 1
  fmpz_clear(q);
  return r * PowerOfTwo(-bits);
}

}  // namespace

Rational SampleX(const ProvenView& view, std::int32_t column) {
  return view.centerX + Offset(column, view.width, view.pixelSize);
}

Rational SampleY(const ProvenView& view, std::int32_t row) {
  return view.centerY + Offset(row, view.height, view.pixelSize);
}

RowPlan PlanProvenRows(const ProvenView& view) {
  const std::int32_t height = view.height;
  RowPlan plan{0, height, 0, 1, height >= 0 ? height + 1 : 0, nullptr};
  const Rational k = Rational(2) * view.centerY / view.pixelSize;
  if (!k.IsInteger() || !fmpz_fits_si(fmpq_numref(k.get()))) return plan;
  const std::int64_t sum64 = std::int64_t{height} - fmpz_get_si(fmpq_numref(k.get()));
  // H - k beyond the int64 range needs no care: it lies far outside 0..2H either way.
  if (sum64 < 0 || sum64 > 2 * std::int64_t{height}) return plan;
  plan.MirrorSum = sum64;
  plan.Axis = sum64 / 2;
  if (sum64 > 0 && sum64 < 2 * std::int64_t{height}) {
    // Down from the lower middle row where the rows below are the more, else up from the
    // upper: the computed rows' mirrors then cover the nearer side.
    const bool down = sum64 <= height;
    plan.First = static_cast<std::int32_t>(down ? (sum64 + 1) / 2 : sum64 / 2);
    plan.Step = down ? 1 : -1;
    plan.Count = down ? height - plan.First + 1 : plan.First + 1;
  }
  return plan;
}

ReferencePointChoice ReferencePointOf(const ProvenView& view) {
  const std::int64_t bits = BitsBelowOne(view.pixelSize) + 64;
  return {RoundToDyadic(view.centerX, bits), RoundToDyadic(view.centerY, bits)};
}

RoundedReal NearestFloatExp(const Rational& x) {
  arf_t a;
  arf_init(a);
  const bool inexact = arf_set_fmpq(a, x.get(), 64, ARF_RND_NEAR) != 0;
  // Two roundings, to 64 bits and then to 53: within 2^-52 in all; none where x has at
  // most 53 bits.
  const RoundedReal r{ToFloatExp(a), !inexact && arf_bits(a) <= 53};
  arf_clear(a);
  return r;
}

}  // namespace mandel::deep
