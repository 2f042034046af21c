// SPDX-License-Identifier: GPL-3.0-or-later
#include "nucleus_newton.h"

#include <acb.h>
#include <flint/fmpz.h>

#include <algorithm>

namespace mandel::deep {

namespace {

// The bits of a whole number n >= 1.
std::int64_t BitsOf(std::int64_t n) { return static_cast<std::int64_t>(FLINT_BIT_COUNT(n)); }

std::int64_t ExponentBound(const arf_t re, const arf_t im) {
  return std::max(arf_abs_bound_lt_2exp_si(re), arf_abs_bound_lt_2exp_si(im));
}

// The Newton step F_p(c) / F_p'(c) at `c`, or false where the orbit escapes or the
// derivative is 0.
enum class Evaluation { Step, Escaped, FlatDerivative };

Evaluation NewtonStep(const DyadicPoint& c, std::int64_t period, std::int64_t precision,
                      acb_t step) {
  arf_t zr, zi, dr, di, tr, ti;
  for (arf_struct* x : {zr, zi, dr, di, tr, ti}) arf_init(x);
  arf_set(zr, c.Re());  // F_1 = c
  arf_set(zi, c.Im());
  arf_one(dr);          // dF_1 = 1
  Evaluation result = Evaluation::Step;
  for (std::int64_t k = 1; k < period; ++k) {
    // dF_(k+1) = 2 F_k dF_k + 1, before F_k is replaced.
    arf_complex_mul(tr, ti, zr, zi, dr, di, precision, ARF_RND_NEAR);
    arf_mul_2exp_si(tr, tr, 1);
    arf_mul_2exp_si(di, ti, 1);
    arf_add_ui(dr, tr, 1, precision, ARF_RND_NEAR);
    // F_(k+1) = F_k^2 + c
    arf_complex_sqr(tr, ti, zr, zi, precision, ARF_RND_NEAR);
    arf_add(zr, tr, c.Re(), precision, ARF_RND_NEAR);
    arf_add(zi, ti, c.Im(), precision, ARF_RND_NEAR);
    if (ExponentBound(zr, zi) > kEscapeExponent) {
      result = Evaluation::Escaped;
      break;
    }
  }
  if (result == Evaluation::Step && arf_is_zero(dr) && arf_is_zero(di)) {
    result = Evaluation::FlatDerivative;
  }
  if (result == Evaluation::Step) {
    acb_t f, d;
    acb_init(f);
    acb_init(d);
    arb_set_arf(acb_realref(f), zr);
    arb_set_arf(acb_imagref(f), zi);
    arb_set_arf(acb_realref(d), dr);
    arb_set_arf(acb_imagref(d), di);
    acb_div(step, f, d, precision);
    acb_clear(f);
    acb_clear(d);
  }
  for (arf_struct* x : {zr, zi, dr, di, tr, ti}) arf_clear(x);
  return result;
}

}  // namespace

std::int64_t NewtonNoiseExponent(std::int64_t period, std::int64_t precision) {
  return -precision + 32 + BitsOf(period);
}

NewtonRun RunNewton(const DyadicPoint& start, std::int64_t period, std::int64_t precision,
                    std::int64_t stopExponent, std::int64_t maxSteps) {
  NewtonRun run{NewtonOutcome::Wandered, start, 0, 0};
  const std::int64_t noise = NewtonNoiseExponent(period, precision);
  acb_t step;
  acb_init(step);
  while (run.steps < maxSteps) {
    const Evaluation evaluation = NewtonStep(run.point, period, precision, step);
    if (evaluation != Evaluation::Step) {
      run.outcome = evaluation == Evaluation::Escaped ? NewtonOutcome::Escaped
                                                      : NewtonOutcome::FlatDerivative;
      break;
    }
    // Only the midpoint is a step: the proof that follows owes nothing to its radius.
    arf_sub(run.point.Re(), run.point.Re(), arb_midref(acb_realref(step)), precision, ARF_RND_NEAR);
    arf_sub(run.point.Im(), run.point.Im(), arb_midref(acb_imagref(step)), precision, ARF_RND_NEAR);
    ++run.steps;
    run.lastStepExponent =
        ExponentBound(arb_midref(acb_realref(step)), arb_midref(acb_imagref(step)));
    if (run.lastStepExponent <= stopExponent) {
      run.outcome = NewtonOutcome::Converged;
      break;
    }
    if (run.lastStepExponent <= noise) {
      run.outcome = NewtonOutcome::Floor;
      break;
    }
    // No nucleus lies outside |c| <= 2: a point past 4 has left for good.
    if (ExponentBound(run.point.Re(), run.point.Im()) > 2) {
      run.outcome = NewtonOutcome::Escaped;
      break;
    }
  }
  acb_clear(step);
  return run;
}

}  // namespace mandel::deep
