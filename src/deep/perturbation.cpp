// SPDX-License-Identifier: GPL-3.0-or-later
#include "perturbation.h"

#include <algorithm>
#include <cmath>

#include "bound.h"
#include "linear_steps.h"

namespace mandel::deep {
namespace {

// Near mode keeps the offset unscaled; below 2^-500 it is scaled (far mode), and far mode
// keeps it below 2^-400 unscaled, so that a scaled offset's square, left out, is below
// 2^-400 of it, and the escape test needs the reference point alone.
constexpr std::int64_t kFarGap = 400;
// A scaled offset stays within 2^+-256; outside that the scale moves by 2^256.
constexpr std::int64_t kShift = 256;
constexpr double kWindowHigh = 0x1p256;
constexpr double kWindowLow = 0x1p-256;
// Where |z| lies within this of 2 (beyond the bound) a round is left undecided: it
// covers the rounding of |z| and of the test's own lines for |z| up to 2^7; above that
// the relative term does (see NearRound).
constexpr double kCushion = 0x1p-44;

// b * 2^k as a bound: ldexp is exact but below the normal doubles, where it rounds to
// nearest (off by at most 2^-1075); the least normal double covers that and keeps the
// bound a normal double.
Bound ScaledBound(Bound b, std::int64_t k) {
  const double v = std::ldexp(b.Value(), static_cast<int>(k));
  return k < 0 ? Bound::Above(v) + Bound::Above(0x1p-1022) : Bound::Above(v);
}

// An upper bound's value times 2^k (FloatExp's Scaled rounds to nearest below the normal
// doubles).
Bound ScaledBound(const FloatExp& b, std::int64_t k) {
  return Bound::Above(b.Scaled(k)) + Bound::Above(0x1p-1022);
}

// Whether x * 2^s is a double well inside the range (so that a tiny reference point, scaled
// like the offset, adds to it exactly but for the one rounding of the sum).
bool WithinDoubles(const FloatExp& x, std::int64_t s) { return x.IsZero() || x.exponent + s <= 300; }

// Inside: the last round whose test counts passed below 2. Proven: the orbit provably never
// escapes (an attracting cycle's disc found), so the count is the depth.
enum class Step { Go, Escaped, Inside, Proven, Undecided };


// Interior proofs: a pixel whose orbit comes back near its least |z| so far (within twice
// it) is tried for an attracting cycle, with the period that the return lying nearest
// suggests, once the orbit has run that period twice (so that it had time to settle).
// After a failure the pixel stops listening for returns for twice the period or an eighth
// of its rounds, whichever is more, and attempts are made only while their rounds stay
// within half the pixel's: a pixel that escapes pays little for them.
constexpr int kReturnsKept = 8;
constexpr int kSettled = 5;  // tried where the return's distance is below 2^-5 of |z|
constexpr double kReturnReach = 2;

// The near round's factors, widened once (Bound::Widening) so that a round closes its bound
// with one multiplication and one addition.
constexpr Bound kGamma4Widened = kGamma4 * Bound::Widening();
constexpr Bound kTwoWidened = Bound::Above(2) * Bound::Widening();
// 2 (1 + 2^-51 + 2^-52.5), rounded up.
constexpr Bound kTwoAndSlack = Bound::Above(2 + 0x1p-48);

// One pixel's orbit, round by round. kProbed: the tests' version, which reports every
// round and may leave terms of the bound out. kBounded false: the benchmark's twin without
// the bound. The pictures' version has neither, so that its hot loop is what it looks like.
template <bool kProbed, bool kBounded>
class Pixel {
 public:
  Pixel(const ReferenceOrbit& orbit, std::uint32_t depth, const KernelProbe* probe,
        const LinearSteps* steps)
      : orbit_(orbit), points_(orbit.Points()), last_(orbit.Size() - 1),
        lastRound_(depth - 2), stepLimit_(lastRound_), probe_(probe), steps_(steps),
        interior_(steps != nullptr && kBounded && !kProbed),
        // high < 2 needs mag (1 + 2^-50) + (R_j + e + u z1) K + kCushion < 2 with z1 < 3,
        // mag < 2: R_j <= the orbit's largest error, and 2^-47 covers the rest.
        nearSafe_(2 - (orbit.MaxError() * (1 + 0x1p-44) + kCushion + 0x1p-47)) {}

  void Start(const PixelOffset& dc);
  // Inlined into the loop of two orbits, so that their rounds interleave; the rare steps
  // (a new scale, a tiny reference point) stay out of line.
  [[gnu::always_inline]] Step Round() {
    if constexpr (kProbed) Observe();
    // Steps start at reference points 1 + i 2^3 (j = 0 wraps to no step).
    if (steps_ != nullptr && ((j_ - 1) & kStepAlign) == 0 && TakeStep()) return Step::Go;
    return far_ ? FarRound() : NearRound();
  }
  FastCount Result(Step step) const {
    FastCount result;
    result.skipped = skipped_;
    result.rounds = k_ - skipped_;
    result.trialRounds = trialRounds_;
    if (step == Step::Undecided) return result;
    result.decided = true;
    result.count = step == Step::Escaped ? k_ + 1 : lastRound_ + 2;
    if (step == Step::Proven) result.cut = result.count - k_;
    return result;
  }

 private:
  static constexpr std::uint32_t kStepAlign = (1u << LinearSteps::kFirstLevel) - 1;
  // The longest step valid for the offset, taken; false where none is.
  [[gnu::noinline]] bool TakeStep();
  // After a step in far mode: the scale chosen again for the offset's new size.
  void Rescaled();
  // Where the orbit comes back near its least |z| (z about the FloatExp (cr, ci), within
  // `error` of the exact point's centre formed from the computed one): the interior tried.
  // True where it is proven.
  [[gnu::noinline]] bool NearReturn(const FloatExp& cr, const FloatExp& ci, const FloatExp& error);
  // Whether the disc of radius `radius` about the exact z of this round provably maps into
  // itself in `period` rounds, with every image below |z| = 2 on the way.
  // Where it does not, `wider` is told a radius that may (from how far the centre moved and
  // how much the disc shrank), or 0.
  bool DiscMapsIntoItself(std::uint32_t period, const FloatExp& cr, const FloatExp& ci, const FloatExp& error,
                          const FloatExp& radius, FloatExp& wider);
  // The centre of the exact z of this round's start, and its error from the exact one (the
  // reference point's, the offset's rounding into the sum; the offset's own bound apart).
  void Centre(FloatExp& cr, FloatExp& ci, FloatExp& error) const;
  [[gnu::always_inline]] Step NearRound();
  [[gnu::always_inline]] Step FarRound();
  [[gnu::noinline]] void Rescale(std::int64_t s);  // the same offset, scaled by 2^s
  void SetScale(std::int64_t s);  // d, g and the limits for the scale 2^s
  [[gnu::noinline]] Step WideStep();  // a round at a reference point near 0
  [[gnu::noinline]] void ToNear();
  [[gnu::noinline]] void ToFar();
  [[gnu::noinline]] void RebaseOnTiny();  // far mode, at a reference point near 0
  // Far mode's step; at a reference point near 0 the wide one, out of line.
  [[gnu::always_inline]] Step FarStep();
  [[gnu::noinline]] Step FarStepNearZero();
  // Near mode: the bound of |z_k - (zr + zi i)|, and the whole escape test against it.
  Bound ErrorOfZ(const ReferencePoint* z, double zr, double zi) const;
  [[gnu::noinline]] Step NearTest(const ReferencePoint* z, double zr, double zi, double mag) const;
  // Where Z_j lies within 2^-40 of |Z| = 2: the test against the reference's margin.
  [[gnu::noinline]] Step MarginTest(const ReferencePoint* z) const;
  double L1() const { return std::fabs(wr_) + std::fabs(wi_); }
  static Bound L1Of(double re, double im) { return Bound::Magnitude(re) + Bound::Magnitude(im); }
  // A term of the bound, or 0 where a probe leaves it out.
  Bound Term(unsigned term, Bound value) const {
    if constexpr (kProbed) {
      if ((probe_->leaveOut & term) != 0) return Bound();
    }
    return value;
  }
  void Observe() const {
    if (probe_->observe) probe_->observe({k_, j_, s_, wr_, wi_, e_.Value()});
  }

  const ReferenceOrbit& orbit_;
  const ReferencePoint* points_;
  const std::uint32_t last_;  // the reference's last point
  const std::uint32_t lastRound_;  // the last round whose test can change the count
  std::uint32_t stepLimit_;  // steps end at this round at the latest
  const KernelProbe* probe_;
  const LinearSteps* steps_;  // null: every round iterated
  const PixelOffset* dc_ = nullptr;
  std::uint64_t skipped_ = 0;  // rounds passed by steps
  bool dcWithinSteps_ = false;  // |dc| within the dc radius the steps were formed for
  // Interior proofs: on where skipping is (and never inside an attempt), the rounds of
  // attempts, the least |z| so far, and the orbit's last returns near it.
  bool interior_ = false;
  std::uint64_t trialRounds_ = 0;
  FloatExp least_;
  // A return: |z|^2 below returnSquare_, (kReturnReach least_)^2 as a double while the pixel
  // listens (armedSquare_); while it does not, (least_ / 2)^2, so that it hears only an
  // approach to 0 far closer than any before, and listens again from it or from round
  // armAt_ on (then with the least |z| forgotten). 0 below the doubles.
  double returnSquare_ = 0, armedSquare_ = 0;
  bool armed_ = true;
  std::uint32_t armAt_ = 0;
  struct Return {
    std::uint32_t k;
    FloatExp re, im;
  };
  Return returns_[kReturnsKept];
  int returnCount_ = 0;

  std::uint32_t k_ = 0;  // the pixel's round: z_k
  std::uint32_t j_ = 1;  // its reference point: z_k = Z_j + offset
  bool far_ = false;
  std::int64_t s_ = 0;   // the scale: w = offset * 2^s
  double wr_ = 0, wi_ = 0;
  Bound e_;              // at or above |offset * 2^s - w|
  double dr_ = 0, di_ = 0;  // dc * 2^s
  Bound g_;              // at or above |dc * 2^s - d|
  double limit_ = 0;     // far mode: 2^(s - 400), at most 2^256; |w|_1 and e stay below
  double down_ = 0;      // far mode: 2^-min(s, 1000), at or above 2^-s
  double reach_ = 0;     // far mode: limit_ * down_, at or above |offset| unscaled
  // Near mode: dc's part of a round's fresh error (its roundings' share, its own error, the
  // tiny part), widened; and what the reference's errors add to mag at most.
  Bound freshWidened_;
  // Of the orbit: with |z| + e below this, |z_k| < 2 whatever the errors.
  const double nearSafe_;
};

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::Rescale(std::int64_t s) {
  const std::int64_t by = s - s_;
  wr_ = std::ldexp(wr_, static_cast<int>(by));
  wi_ = std::ldexp(wi_, static_cast<int>(by));
  // e: its own scaling, and the roundings of parts of w that fell below the normal doubles.
  e_ = (ScaledBound(e_, by) + Bound::Above(by < 0 ? 0x1p-1073 : 0)).Widened();
  SetScale(s);
}

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::SetScale(std::int64_t s) {
  s_ = s;
  dr_ = dc_->re.Scaled(s);
  di_ = dc_->im.Scaled(s);
  // g: dc's error scaled, and the roundings of d's parts below the normal doubles.
  g_ = (ScaledBound(dc_->error, s) + Bound::Above(0x1p-1022)).Widened();
  if (std::fabs(dr_) + std::fabs(di_) < 0x1p-900) {
    // dc far below the offset's scale: left out, its size taken into g, so that the hot
    // loop never meets a double below the normal ones (slow on every processor).
    g_ = (g_ + Bound::Magnitude(dr_) + Bound::Magnitude(di_)).Widened();
    dr_ = di_ = 0;
  }
  freshWidened_ = (Term(KernelProbe::kRoundings,
                        kGamma4 * (Bound::Magnitude(dr_) + Bound::Magnitude(di_))) +
                   Term(KernelProbe::kDcError, g_)) *
                      Bound::Widening() +
                  Bound::TinyPart();
  limit_ = s - kFarGap >= kShift ? kWindowHigh : std::ldexp(1.0, static_cast<int>(s - kFarGap));
  down_ = std::ldexp(1.0, -static_cast<int>(s < 1000 ? s : 1000));
  // A power of two at or above 2^-s |w|_1 at a round's start (w stays below limit_): at most
  // 2^-400, at least 2^-744, a normal double.
  reach_ = limit_ * down_;
}

template <bool kProbed, bool kBounded>
Step Pixel<kProbed, kBounded>::WideStep() {
  // z_k = Z_j + d with Z_j within 2^-100 of 0 (or Z_0 = 0 after a rebase): the pixel may pass
  // far closer to 0 than its offset, which then shrinks by more than the doubles' range in
  // one round, to d^2 + dc or 2 Z d + dc. The round is formed with exponents apart, the
  // offset, its error and dc unscaled, and the scale chosen afresh from the result.
  const TinyPoint& tiny = orbit_.Tiny(j_);
  const FloatExp dr = Times2Power(Exactly(wr_), -s_), di = Times2Power(Exactly(wi_), -s_);
  if (interior_) {
    FloatExp cr, ci, error;
    Centre(cr, ci, error);
    if (least_.IsZero() ||
        AtMost(UpperMagnitude(cr, ci), armed_ ? least_ * Exactly(kReturnReach) : Times2Power(least_, -1))) {
      if (NearReturn(cr, ci, error)) return Step::Proven;
    }
  }
  const FloatExp p1 = tiny.re * dr, p2 = tiny.im * di, p3 = tiny.re * di, p4 = tiny.im * dr;
  const FloatExp q1 = dr * dr, q2 = di * di, q3 = dr * di;
  const FloatExp two = Exactly(2);
  const FloatExp nr = (two * (p1 - p2) + (q1 - q2)) + dc_->re;
  const FloatExp ni = (two * (p3 + p4) + two * q3) + dc_->im;
  if constexpr (kBounded) {
    const FloatExp none{};
    // Each part of the result within 2^-50 of the sum of its terms' magnitudes (four
    // roundings of 2^-53 a part).
    const FloatExp terms = two * (Abs(p1) + Abs(p2) + Abs(p3) + Abs(p4)) + Abs(q1) + Abs(q2) +
                           two * Abs(q3) + Abs(dc_->re) + Abs(dc_->im);
    const FloatExp roundings = Exactly(0x1p-50) * terms;
    const FloatExp d1 = Abs(dr) + Abs(di);
    // |Z_j + w| at most |Z~ + w| + R: the carried error's factor, as tight as near mode's
    // (the sum's rounding: 2^-53 of it, which UpperMagnitude covers, and what the alignment
    // dropped, below 2^-1074 of the larger part).
    const FloatExp reach = UpperMagnitude(tiny.re + dr, tiny.im + di) + tiny.error +
                           Times2Power(Abs(tiny.re) + Abs(tiny.im) + d1, -1070);
    const FloatExp e = Exactly(e_.Value() * (1 + 0x1p-52));  // unscaled below; as a FloatExp exact
    const FloatExp eu = Times2Power(e, -s_);
    const bool leaveRoundings = kProbed && (probe_->leaveOut & KernelProbe::kRoundings) != 0;
    const bool leaveDc = kProbed && (probe_->leaveOut & KernelProbe::kDcError) != 0;
    const bool leaveReference = kProbed && (probe_->leaveOut & KernelProbe::kReferenceError) != 0;
    const bool leaveCarried = kProbed && (probe_->leaveOut & KernelProbe::kCarried) != 0;
    const FloatExp error =
        Widened((leaveRoundings ? none : roundings) +                            // the round's roundings
                (leaveDc ? none : dc_->error) +                                  // dc's error
                (leaveReference ? none : two * tiny.error * d1) +                // Z's error times d
                (leaveCarried ? none : eu * (two * reach + eu)));                // the old error
    const FloatExp& lead = (nr.IsZero() || (!ni.IsZero() && ni.exponent > nr.exponent)) ? ni : nr;
    const std::int64_t s = lead.IsZero() || lead.exponent >= -kFarGap - 100 ? 0 : -lead.exponent;
    wr_ = nr.Scaled(s);
    wi_ = ni.Scaled(s);
    e_ = Bound::Above(UpperScaled(error, s));
    far_ = s > 0;
    SetScale(s);
  } else {
    const FloatExp& lead = (nr.IsZero() || (!ni.IsZero() && ni.exponent > nr.exponent)) ? ni : nr;
    const std::int64_t s = lead.IsZero() || lead.exponent >= -kFarGap - 100 ? 0 : -lead.exponent;
    wr_ = nr.Scaled(s);
    wi_ = ni.Scaled(s);
    far_ = s > 0;
    SetScale(s);
  }
  ++j_;
  ++k_;
  return Step::Go;
}

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::ToNear() {
  Rescale(0);
  far_ = false;
}

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::ToFar() {
  far_ = true;
  Rescale(-std::ilogb(L1()));  // |w|_1 from 1 to 2
}

template <bool kProbed, bool kBounded>
bool Pixel<kProbed, kBounded>::TakeStep() {
  const std::uint32_t m = j_ - 1;
  if (!armed_ && interior_ && k_ >= armAt_) {
    // Listening afresh: the least |z| is the settled orbit's from here on (an approach to 0
    // on the way in may have been closer than any point of the cycle).
    armed_ = true;
    least_ = FloatExp{};
    returnSquare_ = armedSquare_ = INFINITY;
    returnCount_ = 0;
  }
  // The steps' radii hold for |dc| up to the table's: a pixel beyond it (none, where the
  // table was formed for the view) takes none.
  if (!dcWithinSteps_) return false;
  // |offset| * 2^s and |dc| * 2^s at most: the steps' x and y, scaled.
  const Bound w1 = Bound::Magnitude(wr_) + Bound::Magnitude(wi_);
  const Bound d1 = Bound::Magnitude(dr_) + Bound::Magnitude(di_);
  const Bound x = (w1 + e_).Widened();
  const Bound y = (d1 + g_).Widened();
  const LinearStep* step = nullptr;
  int length = 0;
  for (int t = LinearSteps::kFirstLevel; t < steps_->Levels(); ++t) {
    if ((m & ((1u << t) - 1)) != 0) break;  // not aligned to 2^t
    const std::uint32_t i = m >> t;
    if (i >= steps_->Count(t)) break;
    if (static_cast<std::uint64_t>(k_) + (1u << t) > stepLimit_) break;
    const LinearStep& candidate = steps_->At(t, i);
    // The radius scaled, exact or below it (0 below the doubles, the largest double above
    // them, where every scaled offset, below 2^300, lies within it).
    if (!(x.Value() <= LowerScaled(candidate.radius, s_))) break;
    step = &candidate;
    length = 1 << t;
  }
  if (step == nullptr) return false;
  const double nr = (step->ar * wr_ - step->ai * wi_) + (step->br * dr_ - step->bi * di_);
  const double ni = (step->ar * wi_ + step->ai * wr_) + (step->br * di_ + step->bi * dr_);
  if constexpr (kBounded) {
    // The exact offset after the step is A d + B dc + E with |E| <= R(x, y): unscaled x and
    // y, so scaled the quadratic terms carry 2^-s (down_ at or above it). w' is off by the
    // roundings of A w + B d (gamma_4 of its terms' magnitudes), A's share of w's error,
    // B's of d's, and the remainder.
    const Bound down = Bound::Above(down_);
    const Bound fresh =
        kGamma4 * (L1Of(step->ar, step->ai) * w1 + L1Of(step->br, step->bi) * d1) +
        Bound::Above(step->absA) * e_ + Bound::Above(step->absB) * g_ +
        Bound::Above(step->lx) * x + Bound::Above(step->ly) * y +
        (Bound::Above(step->xx) * down * x) * x + (Bound::Above(step->xy) * down * x) * y +
        (Bound::Above(step->yy) * down * y) * y +
        // A coefficient times 2^-s may fall below the normal doubles (off by 2^-1075), and
        // then be multiplied by x or y twice: covered for up to sixteen such roundings.
        Bound::Above(0x1p-1070) * (Bound::Above(1) + x + y) * (Bound::Above(1) + x + y);
    e_ = fresh.Widened();
  }
  wr_ = nr;
  wi_ = ni;
  j_ += static_cast<std::uint32_t>(length);
  k_ += static_cast<std::uint32_t>(length);
  skipped_ += static_cast<std::uint64_t>(length);
  if (far_) Rescaled();
  return true;
}

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::Centre(FloatExp& cr, FloatExp& ci, FloatExp& error) const {
  // z = Z_j + w 2^-s: Z_j's nearest doubles (or 53 bits of a point near 0) and its error, the
  // sum rounded (2^-53 of each part, and what the alignment drops: 2^-1074 of the larger).
  FloatExp zr, zi, zError;
  if (orbit_.NearZero(j_)) {
    const TinyPoint& tiny = orbit_.Tiny(j_);
    zr = tiny.re;
    zi = tiny.im;
    zError = tiny.error;
  } else {
    zr = Exactly(points_[j_].re);
    zi = Exactly(points_[j_].im);
    zError = Exactly(j_ == 0 ? 0.0 : points_[j_].error);  // Z_0 = 0 exactly
  }
  const FloatExp wr = Times2Power(Exactly(wr_), -s_), wi = Times2Power(Exactly(wi_), -s_);
  cr = zr + wr;
  ci = zi + wi;
  const FloatExp parts = Abs(zr) + Abs(zi) + Abs(wr) + Abs(wi);
  error = Widened(zError + Exactly(0x1p-51) * parts);
}

template <bool kProbed, bool kBounded>
bool Pixel<kProbed, kBounded>::NearReturn(const FloatExp& cr, const FloatExp& ci, const FloatExp& error) {
  // NearRound hands a round at a point near 0 on to WideStep: heard once.
  if (returnCount_ > 0 && returns_[returnCount_ - 1].k == k_) return false;
  const FloatExp size = UpperMagnitude(cr, ci);
  if (least_.IsZero() || AtMost(size, least_)) {
    least_ = size;
    const double near = least_.Scaled(0) * kReturnReach;
    returnSquare_ = armedSquare_ = near * near;
  }
  if (!armed_) {
    // Far nearer 0 than before: the orbit may have found its cycle's point nearest 0.
    armed_ = true;
    returnCount_ = 0;
  }
  // The return nearest this one among those kept: its distance and its rounds ago.
  int nearest = -1;
  FloatExp distance;
  for (int i = 0; i < returnCount_; ++i) {
    const FloatExp d = UpperMagnitude(cr - returns_[i].re, ci - returns_[i].im);
    if (nearest < 0 || AtMost(d, distance)) {
      nearest = i;
      distance = d;
    }
  }
  bool proven = false;
  if (nearest >= 0) {
    const std::uint32_t period = k_ - returns_[nearest].k;
    // A settled orbit comes back far nearer its last return than to 0: others are not tried
    // (nor do they stop the pixel listening).
    if (static_cast<std::uint64_t>(k_) + period <= lastRound_ && 2 * static_cast<std::uint64_t>(period) <= k_ &&
        trialRounds_ + period <= k_ / 2 && AtMost(Times2Power(distance, kSettled), size)) {
      // A disc many times the return's distance, holding the exact z (its error and the
      // centre's) with room.
      const FloatExp unscaledError = Times2Power(Exactly(e_.Value()), -s_);
      const FloatExp radius = Widened(Larger(Times2Power(distance, 4),
                                             Times2Power(Larger(unscaledError, error), 3)));
      FloatExp wider;
      proven = DiscMapsIntoItself(period, cr, ci, error, radius, wider);
      // Near a component's edge the cycle attracts slowly: the disc that maps into itself
      // is many times the return's distance. Tried once more at the radius the first
      // attempt suggests.
      if (!proven && !wider.IsZero() && AtMost(Times2Power(wider, 1), size) &&
          trialRounds_ + period <= k_ / 2) {
        FloatExp none;
        proven = DiscMapsIntoItself(period, cr, ci, error, wider, none);
      }
      if (!proven) {
        // Deaf for a while; the returns heard again afterwards are the settled orbit's.
        armed_ = false;
        const double half = least_.Scaled(0) / 2;
        returnSquare_ = half * half;
        armAt_ = k_ + std::max(2 * period, k_ / 8);
        returnCount_ = 0;
        return false;
      }
    }
  }
  // Kept oldest first, the oldest dropped.
  if (returnCount_ == kReturnsKept) {
    for (int i = 1; i < kReturnsKept; ++i) returns_[i - 1] = returns_[i];
    --returnCount_;
  }
  returns_[returnCount_++] = {k_, cr, ci};
  return proven;
}

template <bool kProbed, bool kBounded>
bool Pixel<kProbed, kBounded>::DiscMapsIntoItself(std::uint32_t period, const FloatExp& cr, const FloatExp& ci,
                                                  const FloatExp& error, const FloatExp& radius,
                                                  FloatExp& wider) {
  wider = FloatExp{};
  // The disc D of `radius` about the exact centre X (within `error` of (cr, ci)) holds the
  // exact z_k: radius is at least its bound and `error`. Every point Z_j + d of it has
  // |d - w 2^-s| within radius + error, so the bound started there follows all of D:
  // each round's bound holds for every offset within the last one's, and each test that
  // passes below 2 passes for all of them. After `period` rounds, f^period(D) lies within
  // the bound of the centre then; where that disc lies within D, f^period maps D into
  // itself, every image on the way below 2, and the orbit of z_k never escapes.
  Pixel trial(*this);
  trial.interior_ = false;
  trial.stepLimit_ = k_ + period;
  // The disc is far wider than the offset from the reference: the attempt starts rebased,
  // from Z_0 = 0 with the whole centre as its offset (its doubles exact where normal,
  // else within 2^-1074 a part), as the fast path rebases near 0.
  const double zr = cr.Scaled(0), zi = ci.Scaled(0);
  double start = 0;
  if (std::fabs(zr) + std::fabs(zi) >= 0x1p-900) {
    trial.far_ = false;
    trial.j_ = 0;
    trial.wr_ = zr;
    trial.wi_ = zi;
    trial.SetScale(0);
    start = UpperScaled(Widened(radius + error + Exactly(0x1p-1073)), 0);
  } else {
    start = UpperScaled(Widened(radius + error), s_);
  }
  if (!(start < INFINITY)) return false;
  trial.e_ = Bound::Above(start);
  const std::uint32_t end = k_ + period;
  while (trial.k_ < end) {
    if (trial.Round() != Step::Go) {
      trialRounds_ += trial.k_ - k_ - (trial.skipped_ - skipped_);
      return false;
    }
  }
  trialRounds_ += trial.k_ - k_ - (trial.skipped_ - skipped_);
  if (trial.k_ != end) return false;
  FloatExp er, ei, endError;
  trial.Centre(er, ei, endError);
  const FloatExp reach = Times2Power(Exactly(trial.e_.Value()), -trial.s_);
  // |image - X| <= |(er, ei) - (cr, ci)| (the difference rounded: 2^-52 of the parts) + the
  // end's bound + both centres' errors.
  const FloatExp apart = UpperMagnitude(er - cr, ei - ci) +
                         Exactly(0x1p-51) * (Abs(er) + Abs(ei) + Abs(cr) + Abs(ci));
  const FloatExp total = Widened(apart + reach + endError + error);
  if (AtMost(total, radius)) return true;
  // The disc of radius E about z lands within about m E of the moved centre (m the
  // multiplier's size, reach over the start): E (1 - m) >= moved, with room, would do
  // where the map is near enough to linear.
  const FloatExp startRadius = Widened(radius + error);  // at or below the start
  const double shrink = reach.IsZero() ? 0 : (reach.mantissa / startRadius.mantissa) *
                                                 std::ldexp(1.0, static_cast<int>(std::max<std::int64_t>(
                                                     reach.exponent - startRadius.exponent, -1000)));
  if (shrink > 0 && shrink < 1 - 0x1p-20) {
    const FloatExp moved = Widened(apart + endError + error);
    wider = Widened(Times2Power(moved * Exactly(1 / (1 - shrink)), 2));
    if (AtMost(wider, radius)) wider = FloatExp{};
  }
  return false;
}

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::Rescaled() {
  const double size = L1();
  if (size == 0 || (size <= limit_ && size >= kWindowLow)) return;
  // The offset unscaled is about 2^(ilogb(size) - s): above 2^-450 near mode takes it, else
  // the scale is set so that |w|_1 lies from 1 to 2.
  const std::int64_t lead = std::ilogb(size);
  if (lead - s_ > -450) {
    ToNear();
  } else {
    Rescale(s_ - lead);
  }
}

template <bool kProbed, bool kBounded>
inline Step Pixel<kProbed, kBounded>::NearRound() {
  const double w2 = wr_ * wr_ + wi_ * wi_;
  if (w2 < 0x1p-1000 && (wr_ != 0 || wi_ != 0)) {
    ToFar();  // below 2^-500: scaled from here on
    return Step::Go;
  }
  const ReferencePoint* z = &points_[j_];
  const double zr = z->re + wr_;
  const double zi = z->im + wi_;
  const double square = zr * zr + zi * zi;
  if constexpr (!kBounded) {
    if (square >= 4) return Step::Escaped;
  }
  if (square < returnSquare_ && interior_) {
    FloatExp cr, ci, error;
    Centre(cr, ci, error);
    if (NearReturn(cr, ci, error)) return Step::Proven;
  }
  const double mag = std::sqrt(square);
  if constexpr (kBounded) {
    // Below 2 by more than every error can be (nearSafe_): decided at once. Else the whole
    // test, whose bound a rebase needs too.
    if (!(mag + e_.Value() * (1 + 0x1p-44) < nearSafe_)) {
      const Step step = NearTest(z, zr, zi, mag);
      if (step != Step::Go) return step;
    }
  }
  if (k_ == lastRound_) return Step::Inside;

  if (square < w2 || j_ == last_) {
    // Rebased: the whole z is the new offset from Z_0 = 0, its error what z's is.
    e_ = ErrorOfZ(z, zr, zi);
    wr_ = zr;
    wi_ = zi;
    j_ = 0;
    z = &points_[0];
  }
  if (orbit_.NearZero(j_)) return WideStep();
  const double ar = 2 * z->re + wr_;  // 2 Z + w: (2 Z + w) w = 2 Z w + w^2
  const double ai = 2 * z->im + wi_;
  const double nr = (ar * wr_ - ai * wi_) + dr_;
  const double ni = (ar * wi_ + ai * wr_) + di_;
  if constexpr (kBounded) {
    const Bound w1 = Bound::Magnitude(wr_) + Bound::Magnitude(wi_);
    const Bound a1 = Bound::Magnitude(ar) + Bound::Magnitude(ai);
    const Bound r = Bound::Above(z->error);
    // Each product widened once (Bound::Widening), the tiny part in freshWidened_.
    const Bound fresh =
        w1 * (Term(KernelProbe::kRoundings, kGamma4Widened * a1) +       // the round's roundings
              Term(KernelProbe::kReferenceError, kTwoWidened * r)) +     // Z's error times w
        freshWidened_;                                                   // dc's part of both
    // The old error, carried: f(d) - f(w) = (d - w)(2 Z + d + w), and |2 Z + d + w| is at
    // most 2 |Z + w| + e, |Z + w| at most mag and its rounding (2^-51 of it), the reference's
    // error, and the sum's rounding (u |z|_1 <= 2^-52.5 mag); after a rebase Z_0 = 0 and w is
    // z itself, the same terms. Each in proportion, so that near 0 the error is squashed as
    // the offset is.
    const Bound factor = (kTwoAndSlack * Bound::Above(mag) + r + r + e_) * Bound::Widening();
    e_ = Term(KernelProbe::kCarried, e_) * factor + fresh;
  }
  wr_ = nr;
  wi_ = ni;
  ++j_;
  ++k_;
  return Step::Go;
}

template <bool kProbed, bool kBounded>
Bound Pixel<kProbed, kBounded>::ErrorOfZ(const ReferencePoint* z, double zr, double zi) const {
  // |z_k - (zr + zi i)|: the reference's error, the offset's, and the rounding of the sum.
  return (Bound::Above(z->error) + e_ + kUnit * (Bound::Magnitude(zr) + Bound::Magnitude(zi))).Widened();
}

template <bool kProbed, bool kBounded>
Step Pixel<kProbed, kBounded>::NearTest(const ReferencePoint* z, double zr, double zi, double mag) const {
  const Bound off = ErrorOfZ(z, zr, zi);
  if (!off.IsFinite()) return Step::Undecided;
  const double t = off.Value();
  // |zr + zi i| lies within 2^-51 of mag (the roundings of the squares, their sum and the
  // root); 2^-50 of mag also covers this line's own roundings where mag is large.
  const double low = mag * (1 - 0x1p-50) - t - kCushion;
  if (low >= 2) return Step::Escaped;
  const double high = mag * (1 + 0x1p-50) + t + kCushion;
  if (!(high < 2)) return orbit_.HasMargin(j_) ? MarginTest(z) : Step::Undecided;
  return Step::Go;
}

template <bool kProbed, bool kBounded>
Step Pixel<kProbed, kBounded>::MarginTest(const ReferencePoint* z) const {
  // |z_k|^2 - 4 = (|Z|^2 - 4) + 2 Re(conj(Z) d) + |d|^2 for z_k = Z + d, d = 2^-s (w + eps)
  // with |eps| <= e. Scaled by 2^s: 2 Re(conj(Z^) w) plus at most 2 R |w| (Z's error),
  // 2 (|Z^| + R) e (w's) and 2^-s (|w| + e)^2 (the square), against the margin 4 - |Z|^2.
  const NearTwoPoint& point = orbit_.NearTwo(j_);
  const double a1 = z->re * wr_;
  const double a2 = z->im * wi_;
  const double a = 2 * (a1 + a2);
  const Bound w1 = Bound::Magnitude(wr_) + Bound::Magnitude(wi_);
  const Bound spread =
      (Bound::Above(2) * kGamma3 * (Bound::Magnitude(a1) + Bound::Magnitude(a2)) +  // a's roundings
       Bound::Above(2) * Bound::Above(z->error) * w1 +                               // Z's error
       Bound::Above(2) * Bound::Above(z->high) * e_ +                                // w's error
       Bound::Above(down_) * (w1 + e_) * (w1 + e_))                                  // the square
          .Widened();
  if (!spread.IsFinite()) return Step::Undecided;
  const double b = spread.Value();
  const double marginLow = LowerScaled(point.marginLow, s_);
  const double marginHigh = UpperScaled(point.marginHigh, s_);
  // The differences rounded: off by at most 2^-52 of their parts' sum, which the last
  // term covers twice over.
  const double above = a - b - marginHigh;
  if (above >= 0x1p-50 * (std::fabs(a) + b + std::fabs(marginHigh))) return Step::Escaped;
  const double below = a + b - marginLow;
  if (below < -0x1p-50 * (std::fabs(a) + b + std::fabs(marginLow))) return Step::Go;
  return Step::Undecided;
}

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::RebaseOnTiny() {
  const TinyPoint& tiny = orbit_.Tiny(j_);
  if (WithinDoubles(tiny.re, s_) && WithinDoubles(tiny.im, s_)) {
    const double zr = tiny.re.Scaled(s_) + wr_;
    const double zi = tiny.im.Scaled(s_) + wi_;
    if (zr * zr + zi * zi < wr_ * wr_ + wi_ * wi_) {
      // Rebased, scaled: the error of Z_j's 53 bits, the offset's, the sum's rounding and
      // that of Z_j's scaled parts below the normal doubles.
      e_ = (ScaledBound(tiny.error, s_) + e_ +
            kUnit * (Bound::Magnitude(zr) + Bound::Magnitude(zi)) + Bound::Above(0x1p-1073))
               .Widened();
      wr_ = zr;
      wi_ = zi;
      j_ = 0;
    }
  }
}

template <bool kProbed, bool kBounded>
inline Step Pixel<kProbed, kBounded>::FarRound() {
  const ReferencePoint* z = &points_[j_];
  if constexpr (kBounded) {
    // An error of 2^-400 unscaled is lost; below it the factor below holds.
    if (!(e_.Value() < limit_)) return Step::Undecided;
  }
  if (z->high * z->high < returnSquare_ && interior_ && !orbit_.NearZero(j_)) {
    FloatExp cr, ci, error;
    Centre(cr, ci, error);
    if (NearReturn(cr, ci, error)) return Step::Proven;
  }
  // |offset| + its error is below 2^-400 (limit_ * 2^-s): z_k lies within that of Z_j.
  if (!(z->high < 2)) {
    if (orbit_.HasMargin(j_)) {
      // A margin above 2^300 scaled dwarfs every term the offset adds (each below 2^262 with
      // |w|_1 <= 2^256): decided at once, as it is for thousands of rounds on the antenna.
      const FloatExp& margin = orbit_.NearTwo(j_).marginLow;
      if (!(margin.mantissa > 0 && margin.exponent + s_ > 300)) {
        const Step step = MarginTest(z);
        if (step != Step::Go) return step;
      }
    } else {
      return j_ == last_ && orbit_.LastLow() > 2 ? Step::Escaped : Step::Undecided;
    }
  }
  if (k_ == lastRound_) return Step::Inside;
  if (j_ == last_) {
    // The reference ends here: rebase in near mode, where the whole z is a double.
    ToNear();
    return Step::Go;  // NearRound takes this round again, unscaled
  }
  if (orbit_.NearZero(j_)) return FarStepNearZero();
  return FarStep();
}

template <bool kProbed, bool kBounded>
Step Pixel<kProbed, kBounded>::FarStepNearZero() {
  RebaseOnTiny();
  return WideStep();
}

template <bool kProbed, bool kBounded>
inline Step Pixel<kProbed, kBounded>::FarStep() {
  const ReferencePoint* z = &points_[j_];
  // Z_j is not near 0 here, so the offset's square (2^-s w^2, at most 2^-400 w) is far below
  // 2 Z w: it is left out and bounded.
  const double ar = 2 * z->re;
  const double ai = 2 * z->im;
  const double nr = (ar * wr_ - ai * wi_) + dr_;
  const double ni = (ar * wi_ + ai * wr_) + di_;
  if constexpr (kBounded) {
    const Bound w1 = Bound::Magnitude(wr_) + Bound::Magnitude(wi_);
    const Bound r = Bound::Above(z->error);
    // 2^-s |w|_1 and 2^-s e are below reach_ (both stay below limit_), 2^-400 at most: the
    // square left out, 2^-s w^2, is below reach_ |w|_1, and the old error is carried by
    // |2 Z + d + w| <= 2 (|Z| + 2^-s |w|) + 2^-s e, far below 2 |Z| but for the terms that
    // bound it (Z_j is not near 0 here).
    const Bound fresh =
        Term(KernelProbe::kRoundings,  // the round's roundings
             kGamma3 * ((Bound::Magnitude(ar) + Bound::Magnitude(ai)) * w1 +
                        Bound::Magnitude(dr_) + Bound::Magnitude(di_))) +
        Term(KernelProbe::kDcError, g_) +                                  // dc's error
        w1 * Bound::Above(reach_) +                                        // the square left out
        Term(KernelProbe::kReferenceError, Bound::Above(2) * r * w1);      // Z's error times w
    const Bound factor = Bound::Above(2) * Bound::Above(z->high) + Bound::Above(3 * reach_);
    e_ = Bound::Carried(Term(KernelProbe::kCarried, e_), factor, fresh);
  }
  wr_ = nr;
  wi_ = ni;
  ++j_;
  ++k_;
  const double size = L1();
  if (size > limit_) {
    // Scaled down while the window stays 2^256 wide (so that |w|_1, at most 2^5 above it
    // now, lies below the new limit), else unscaled: the offset is then above 2^-656.
    if (s_ - kShift - kFarGap >= kShift) {
      Rescale(s_ - kShift);
    } else {
      ToNear();
    }
  } else if (size < kWindowLow && size != 0) {
    Rescale(s_ + kShift);
  }
  return Step::Go;
}

template <bool kProbed, bool kBounded>
void Pixel<kProbed, kBounded>::Start(const PixelOffset& dc) {
  dc_ = &dc;
  k_ = 0;
  skipped_ = 0;
  dcWithinSteps_ = steps_ != nullptr &&
                   AtMost(Widened(Abs(dc.re) + Abs(dc.im) + dc.error), steps_->DcRadius());
  trialRounds_ = 0;
  least_ = FloatExp{};
  returnSquare_ = interior_ ? INFINITY : 0;
  returnCount_ = 0;
  armedSquare_ = returnSquare_;
  armed_ = true;
  armAt_ = 0;
  j_ = 1;  // z_0 = c = Z_1 + dc
  s_ = 0;
  e_ = Bound();
  const bool reZero = dc.re.IsZero(), imZero = dc.im.IsZero();
  const std::int64_t lead = reZero ? dc.im.exponent : imZero ? dc.re.exponent
                                                             : std::max(dc.re.exponent, dc.im.exponent);
  far_ = !(reZero && imZero) && lead < -kFarGap - 100;
  SetScale(far_ ? -lead : 0);
  wr_ = dr_;
  wi_ = di_;
  e_ = Term(KernelProbe::kDcError, g_);
}

template <bool kProbed, bool kBounded>
void CountTwoAtATime(const ReferenceOrbit& orbit, const LinearSteps* steps, const PixelOffset* dcs,
                     std::size_t count, std::uint32_t depth, FastCount* counts) {
  if (depth <= 1 || orbit.Size() < 2) {
    for (std::size_t i = 0; i < count; ++i) {
      counts[i] = depth <= 1 ? FastCount{true, 1, 0} : FastCount{};  // no Z_1: nothing to follow
    }
    return;
  }
  // Two lanes, each an orbit and the index of its pixel; a lane that ends takes the next
  // pixel, until none is left; the last orbit then runs alone.
  Pixel<kProbed, kBounded> lanes[2] = {{orbit, depth, nullptr, steps}, {orbit, depth, nullptr, steps}};
  std::size_t pixel[2] = {0, 0};
  bool busy[2] = {false, false};
  std::size_t next = 0;
  const auto startNext = [&](int lane) {
    busy[lane] = next < count;
    if (busy[lane]) lanes[lane].Start(dcs[pixel[lane] = next++]);
  };
  startNext(0);
  startNext(1);
  while (busy[0] && busy[1]) {
    const Step steps[2] = {lanes[0].Round(), lanes[1].Round()};
    for (int lane = 0; lane < 2; ++lane) {
      if (steps[lane] == Step::Go) continue;
      counts[pixel[lane]] = lanes[lane].Result(steps[lane]);
      startNext(lane);
    }
  }
  for (int lane = 0; lane < 2; ++lane) {
    while (busy[lane]) {
      const Step step = lanes[lane].Round();
      if (step == Step::Go) continue;
      counts[pixel[lane]] = lanes[lane].Result(step);
      busy[lane] = false;
    }
  }
}

}  // namespace

PixelOffset OffsetOf(const RoundedReal& re, const RoundedReal& im) {
  // |part| < 2^(exponent + 1), so a rounded part's error is below 2^(exponent + 1 - 52); the
  // pair's below the sum of its parts', at most twice the larger.
  std::int64_t larger = 0;
  int rounded = 0;
  for (const RoundedReal* part : {&re, &im}) {
    if (part->exact || part->value.IsZero()) continue;
    larger = rounded == 0 ? part->value.exponent : std::max(larger, part->value.exponent);
    ++rounded;
  }
  FloatExp error;
  if (rounded > 0) error = {1.0, larger + 1 - 52 + (rounded - 1)};
  return {re.value, im.value, error};
}

FastCount PerturbedCount(const ReferenceOrbit& orbit, const PixelOffset& dc, std::uint32_t depth,
                         const LinearSteps* steps) {
  FastCount count;
  CountTwoAtATime<false, true>(orbit, steps, &dc, 1, depth, &count);
  return count;
}

void PerturbedCounts(const ReferenceOrbit& orbit, const PixelOffset* dcs, std::size_t count,
                     std::uint32_t depth, FastCount* counts, const LinearSteps* steps) {
  CountTwoAtATime<false, true>(orbit, steps, dcs, count, depth, counts);
}

void UnboundedCounts(const ReferenceOrbit& orbit, const PixelOffset* dcs, std::size_t count,
                     std::uint32_t depth, FastCount* counts) {
  CountTwoAtATime<false, false>(orbit, nullptr, dcs, count, depth, counts);
}

FastCount PerturbedCount(const ReferenceOrbit& orbit, const PixelOffset& dc, std::uint32_t depth,
                         const KernelProbe& probe) {
  if (depth <= 1) return {true, 1, 0};
  if (orbit.Size() < 2) return {};
  Pixel<true, true> pixel(orbit, depth, &probe, nullptr);
  pixel.Start(dc);
  for (;;) {
    const Step step = pixel.Round();
    if (step != Step::Go) return pixel.Result(step);
  }
}

}  // namespace mandel::deep
