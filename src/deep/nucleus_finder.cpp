// SPDX-License-Identifier: GPL-3.0-or-later
#include "nucleus_finder.h"

#include <flint/fmpz.h>

#include <algorithm>
#include <string>

#include "decimal_rounding.h"
#include "dyadic_point.h"
#include "nucleus_newton.h"
#include "nucleus_proof.h"
#include "nucleus_size.h"
#include "period_search.h"

namespace mandel::deep {

namespace {

// The proved ball's radius below the size estimate, in bits.
constexpr std::int64_t kBallBelowSize = 64;
// Newton's rounding noise below the ball's radius, in bits.
constexpr std::int64_t kNoiseBelowBall = 32;
// Steps from the view's centre, where Newton's method may first wander; and steps at
// each higher precision, from a point that is already near.
constexpr std::int64_t kApproachSteps = 64;
constexpr std::int64_t kRefineSteps = 16;
// Rounds of raising the precision to the size estimate, and proofs tried.
constexpr int kRefinements = 8;
constexpr int kProofAttempts = 4;

std::int64_t BitsOf(std::int64_t n) { return static_cast<std::int64_t>(FLINT_BIT_COUNT(n)); }

// floor(log2 q) for q > 0.
std::int64_t Log2Floor(const Rational& q) {
  std::int64_t e = static_cast<std::int64_t>(fmpz_bits(fmpq_numref(q.get()))) -
                   static_cast<std::int64_t>(fmpz_bits(fmpq_denref(q.get())));
  if (q < PowerOfTwo(e)) --e;
  return e;
}

// The bits at which Newton's noise lies 2^-kNoiseBelowBall below a ball of 2^radiusExponent.
std::int64_t PrecisionFor(std::int64_t radiusExponent, std::int64_t period) {
  // NewtonNoiseExponent(period, p) = radiusExponent - kNoiseBelowBall, solved for p.
  return std::max<std::int64_t>(64, -radiusExponent + kNoiseBelowBall + 32 + BitsOf(period));
}

std::string Periodic(std::int64_t period) { return "F_" + std::to_string(period); }

[[noreturn]] void NotProved(const std::string& why) {
  throw NucleusNotFound("no nucleus proved: " + why);
}

DyadicPoint PointNear(const Rational& x, const Rational& y, std::int64_t precision) {
  DyadicPoint p;
  arf_set_fmpq(p.Re(), x.get(), precision, ARF_RND_NEAR);
  arf_set_fmpq(p.Im(), y.get(), precision, ARF_RND_NEAR);
  return p;
}

void RefuseNewton(const NewtonRun& run, std::int64_t period, const char* from) {
  const std::string steps = std::to_string(run.steps);
  switch (run.outcome) {
    case NewtonOutcome::Converged:
    case NewtonOutcome::Floor:
      return;
    case NewtonOutcome::Wandered:
      NotProved("Newton's method for a root of " + Periodic(period) + " from " + from +
                " did not settle in " + steps + " steps");
    case NewtonOutcome::Escaped:
      NotProved("Newton's method for a root of " + Periodic(period) + " from " + from +
                " left the neighbourhood of the set after " + steps + " steps");
    case NewtonOutcome::FlatDerivative:
      NotProved("Newton's method for a root of " + Periodic(period) + " from " + from +
                " met a derivative of 0 after " + steps + " steps");
  }
}

// The decimal centre with the fewest places whose disc of a two-digit radius lies in the
// proved ball (radius 2^radiusExponent about m) and holds the disc of `reach` about m,
// where the nucleus is: with e >= |d - m|, a radius R >= reach + e holds the nucleus and
// R + e <= 2^radiusExponent keeps the disc inside the ball, so it holds no other.
void PrintedBall(const DyadicPoint& m, std::int64_t radiusExponent, const Rational& reach,
                 FoundNucleus& found) {
  const Rational ball = PowerOfTwo(radiusExponent);
  const Rational x = m.ReRational();
  const Rational y = m.ImRational();
  // 10^-places comes near the ball's radius at places = -radiusExponent log10(2); start a
  // little coarser, where the test still fails.
  const std::int64_t first = std::max<std::int64_t>(0, -radiusExponent * 1233 / 4096 - 2);
  for (std::int64_t places = first; places <= first + 40; ++places) {
    const Rational dx = RoundToPlaces(x, places);
    const Rational dy = RoundToPlaces(y, places);
    const Rational offset = Abs(dx - x) + Abs(dy - y);  // >= |d - m|
    const Rational radius = RoundToDigits(reach + offset, 2, Rounding::Up);
    if (!(ball < radius + offset)) {
      found.centreX = dx;
      found.centreY = dy;
      found.radius = radius;
      return;
    }
  }
  NotProved("the proved ball is too tight for a printed centre");
}

}  // namespace

Rational HalfDiagonalBound(const Rational& pixelSize, std::int64_t width, std::int64_t height) {
  fmpz_t square, root, rest;
  fmpz_init(square);
  fmpz_init(root);
  fmpz_init(rest);
  fmpz_set_si(square, width);
  fmpz_mul(square, square, square);
  fmpz_set_si(rest, height);
  fmpz_addmul(square, rest, rest);
  fmpz_sqrtrem(root, rest, square);
  if (!fmpz_is_zero(rest)) fmpz_add_ui(root, root, 1);  // up
  Rational diagonal;
  fmpz_swap(fmpq_numref(diagonal.get()), root);
  fmpz_clear(square);
  fmpz_clear(root);
  fmpz_clear(rest);
  return Abs(pixelSize) * diagonal / Rational(2);
}

FoundNucleus FindNucleus(const Rational& centreX, const Rational& centreY, const Rational& radius,
                         std::int64_t depth) {
  const PeriodSearch search = SearchPeriod(centreX, centreY, radius, depth);
  const std::string upTo = "no nucleus up to the depth " + std::to_string(depth) + ": ";
  switch (search.outcome) {
    case PeriodOutcome::Found:
      return FindNucleusOfPeriod(centreX, centreY, radius, search.round);
    case PeriodOutcome::Escaped:
      throw NucleusNotFound(upTo + "every point of the view escapes by round " +
                            std::to_string(search.round));
    case PeriodOutcome::HoldsEverything:
      throw NucleusNotFound("no nucleus told: at round " + std::to_string(search.round) +
                            " the view's disc holds every orbit that stays bounded, so it "
                            "tells no period (a smaller view does)");
    case PeriodOutcome::DepthReached:
      break;
  }
  throw NucleusNotFound(upTo + "the view's disc holds 0 at no round from 2 to " +
                        std::to_string(depth));
}

FoundNucleus FindNucleusOfPeriod(const Rational& centreX, const Rational& centreY,
                                 const Rational& radius, std::int64_t period) {
  if (period < 1) throw std::invalid_argument("a period below 1");
  // The first precision puts Newton's noise 2^-kNoiseBelowBall below the view's radius.
  const std::int64_t viewExponent = radius.IsZero() ? -64 : Log2Floor(radius);
  std::int64_t precision = PrecisionFor(viewExponent, period);
  NewtonRun run = RunNewton(PointNear(centreX, centreY, precision), period, precision,
                            NewtonNoiseExponent(period, precision), kApproachSteps);
  RefuseNewton(run, period, "the view's centre");
  DyadicPoint point = run.point;

  // The ball's radius from the size estimate, and the bits it needs; the estimate taken
  // again where more bits moved the point.
  std::int64_t ballExponent = 0;
  Rational size;
  for (int refinement = 0;; ++refinement) {
    size = SizeEstimate(point, period, precision);
    // A root of F_p with a lower period has no finite estimate, or a meaningless one (a
    // z_j near 0 for j < p): the ball is kept below 2^-kBallBelowSize, where the
    // divisors' test tells that root from a nucleus of period p.
    const bool estimated = !size.IsZero() && size < Rational(1);
    ballExponent = (estimated ? Log2Floor(size) : 0) - kBallBelowSize;
    const std::int64_t needed = PrecisionFor(ballExponent, period);
    if (needed <= precision) break;
    if (refinement == kRefinements) {
      NotProved("the size estimate kept falling as the precision rose, to " +
                std::to_string(precision) + " bits");
    }
    precision = needed;
    run = RunNewton(point, period, precision, ballExponent - kNoiseBelowBall, kRefineSteps);
    RefuseNewton(run, period, "its first approximation");
    point = run.point;
  }

  for (int attempt = 0;; ++attempt) {
    const NucleusProof proof = ProveNucleus(point, period, ballExponent, precision);
    if (proof.outcome == ProofOutcome::Proved) {
      if (size.IsZero()) NotProved("the minibrot's size has no finite estimate");
      FoundNucleus found{period, Rational(), Rational(), Rational(), size};
      PrintedBall(point, ballExponent, proof.reach, found);
      return found;
    }
    if (proof.outcome == ProofOutcome::LowerPeriod) {
      const std::string divisor = std::to_string(proof.divisor);
      NotProved("the root of " + Periodic(period) + " that Newton's method reached may be of a " +
                "lower period: " + Periodic(proof.divisor) + " (" + divisor + " divides " +
                std::to_string(period) + ") does not exclude 0 on its ball");
    }
    if (attempt + 1 == kProofAttempts) {
      NotProved("no ball about the root of " + Periodic(period) +
                " that Newton's method reached held exactly one zero, up to " +
                std::to_string(precision) + " bits");
    }
    // More bits for the roundings and for Newton's last steps, a smaller ball for
    // F_p's curvature.
    precision += 64 + BitsOf(period);
    ballExponent -= 16;
    run = RunNewton(point, period, precision, ballExponent - kNoiseBelowBall, kRefineSteps);
    RefuseNewton(run, period, "its last approximation");
    point = run.point;
  }
}

}  // namespace mandel::deep
