// SPDX-License-Identifier: GPL-3.0-or-later
#include "perturbation.h"

#include <algorithm>
#include <cmath>

#include "bound.h"

namespace mandel::deep {
namespace {

// Near mode keeps the offset unscaled; below 2^-800 it is scaled (far mode), and far mode
// keeps it below 2^-700 unscaled, so that a scaled offset's square, left out, is below
// 2^-700 of it, and the escape test needs the reference point alone.
constexpr double kNearLowest = 0x1p-800;
constexpr std::int64_t kFarGap = 700;
// A scaled offset stays within 2^+-256; outside that the scale moves by 2^256.
constexpr std::int64_t kShift = 256;
constexpr double kWindowHigh = 0x1p256;
constexpr double kWindowLow = 0x1p-256;
// Where |z| lies within this of 2 (beyond the bound) a round is left undecided: it
// covers the rounding of |z| and of the test's own lines for |z| up to 2^7; above that
// the relative term does (see NearRound).
constexpr double kCushion = 0x1p-44;

// b * 2^k as a bound: ldexp is exact but below the normal doubles, where it rounds to
// nearest (off by at most 2^-1075).
Bound ScaledBound(Bound b, std::int64_t k) {
  const double v = std::ldexp(b.Value(), static_cast<int>(k));
  return k < 0 ? Bound::Above(v) + Bound::Above(0x1p-1074) : Bound::Above(v);
}

// An upper bound's value times 2^k (FloatExp's Scaled rounds to nearest below the normal
// doubles).
Bound ScaledBound(const FloatExp& b, std::int64_t k) {
  return Bound::Above(b.Scaled(k)) + Bound::Above(0x1p-1074);
}

double Larger(double a, double b) { return a > b ? a : b; }

// Whether x * 2^s is a double well inside the range (so that a tiny reference point, scaled
// like the offset, adds to it exactly but for the one rounding of the sum).
bool WithinDoubles(const FloatExp& x, std::int64_t s) { return x.IsZero() || x.exponent + s <= 300; }

// kProbed: the tests' version, which reports every round and may leave terms out; the
// pictures' has neither, so that its hot loop is what it looks like.
template <bool kProbed>
class Pixel {
 public:
  Pixel(const ReferenceOrbit& orbit, const PixelOffset& dc, std::uint32_t depth,
        const KernelProbe* probe)
      : orbit_(orbit), points_(orbit.Points()), last_(orbit.Size() - 1), dc_(dc),
        lastRound_(depth - 2), probe_(probe) {}

  FastCount Run();

 private:
  enum class Step { Go, Escaped, Inside, Undecided };
  Step NearRound();
  Step FarRound();
  void Rescale(std::int64_t s);  // the same offset, scaled by 2^s
  void ToNear();
  void ToFar();
  double L1() const { return std::fabs(wr_) + std::fabs(wi_); }
  // A term of the bound, or 0 where a probe leaves it out.
  Bound Term(unsigned term, Bound value) const {
    if constexpr (kProbed) {
      if ((probe_->leaveOut & term) != 0) return Bound();
    }
    return value;
  }
  void Observe() const {
    if constexpr (kProbed) {
      if (probe_->observe) probe_->observe({k_, j_, s_, wr_, wi_, e_.Value()});
    }
  }

  const ReferenceOrbit& orbit_;
  const ReferencePoint* points_;
  const std::uint32_t last_;  // the reference's last point
  const PixelOffset& dc_;
  const std::uint32_t lastRound_;  // the last round whose test can change the count
  const KernelProbe* probe_;

  std::uint32_t k_ = 0;  // the pixel's round: z_k
  std::uint32_t j_ = 1;  // its reference point: z_k = Z_j + offset
  bool far_ = false;
  std::int64_t s_ = 0;   // the scale: w = offset * 2^s
  double wr_ = 0, wi_ = 0;
  Bound e_;              // at or above |offset * 2^s - w|
  double dr_ = 0, di_ = 0;  // dc * 2^s
  Bound g_;              // at or above |dc * 2^s - d|
  double limit_ = 0;     // far mode: 2^(s - 700), at most 2^256; |w|_1 and e stay below
  double down_ = 0;      // far mode: 2^-min(s, 1000), at or above 2^-s
};

template <bool kProbed>
void Pixel<kProbed>::Rescale(std::int64_t s) {
  const std::int64_t by = s - s_;
  wr_ = std::ldexp(wr_, static_cast<int>(by));
  wi_ = std::ldexp(wi_, static_cast<int>(by));
  // e: its own scaling, and the roundings of parts of w that fell below the normal doubles.
  e_ = (ScaledBound(e_, by) + Bound::Above(by < 0 ? 0x1p-1073 : 0)).Widened();
  s_ = s;
  dr_ = dc_.re.Scaled(s);
  di_ = dc_.im.Scaled(s);
  // g: dc's error scaled, and the roundings of d's parts below the normal doubles.
  g_ = (ScaledBound(dc_.error, s) + Bound::Above(0x1p-1073)).Widened();
  limit_ = s - kFarGap >= kShift ? kWindowHigh : std::ldexp(1.0, static_cast<int>(s - kFarGap));
  down_ = std::ldexp(1.0, -static_cast<int>(s < 1000 ? s : 1000));
}

template <bool kProbed>
void Pixel<kProbed>::ToNear() {
  Rescale(0);
  far_ = false;
}

template <bool kProbed>
void Pixel<kProbed>::ToFar() {
  far_ = true;
  Rescale(-std::ilogb(L1()));  // |w|_1 from 1 to 2
}

template <bool kProbed>
typename Pixel<kProbed>::Step Pixel<kProbed>::NearRound() {
  const ReferencePoint* z = &points_[j_];
  const double zr = z->re + wr_;
  const double zi = z->im + wi_;
  const Bound z1 = Bound::Magnitude(zr) + Bound::Magnitude(zi);
  const double square = zr * zr + zi * zi;
  const double mag = std::sqrt(square);
  // |z_k - (zr + zi i)|: the reference's error, the offset's, and the rounding of the sum.
  const Bound off = (Bound::Above(z->error) + e_ + kUnit * z1).Widened();
  if (!off.IsFinite()) return Step::Undecided;
  const double t = off.Value();
  // |zr + zi i| lies within 2^-51 of mag (the roundings of the squares, their sum and the
  // root); 2^-50 of mag also covers this line's own roundings where mag is large.
  const double low = mag * (1 - 0x1p-50) - t - kCushion;
  if (low >= 2) return Step::Escaped;
  const double high = mag * (1 + 0x1p-50) + t + kCushion;
  if (!(high < 2)) return Step::Undecided;
  if (k_ == lastRound_) return Step::Inside;

  if (square < wr_ * wr_ + wi_ * wi_ || j_ == last_) {
    // Rebased: the whole z is the new offset from Z_0 = 0, its error what was just found.
    wr_ = zr;
    wi_ = zi;
    e_ = off;
    j_ = 0;
    z = &points_[0];
  }
  const double ar = 2 * z->re + wr_;  // 2 Z + w: (2 Z + w) w = 2 Z w + w^2
  const double ai = 2 * z->im + wi_;
  const double nr = (ar * wr_ - ai * wi_) + dr_;
  const double ni = (ar * wi_ + ai * wr_) + di_;
  const Bound w1 = Bound::Magnitude(wr_) + Bound::Magnitude(wi_);
  const Bound r = Bound::Above(z->error);
  // |Z_j + w| for the exact Z_j: mag, its rounding, the reference's error, the sum's rounding
  // (after a rebase Z_0 = 0 and w is z itself: the same terms bound it).
  const Bound reach = Bound::Above(mag) + Bound::Above(mag) * Bound::Above(0x1p-51) + r + kUnit * z1;
  e_ = (Term(KernelProbe::kRoundings,  // the round's roundings
             kGamma4 * ((Bound::Magnitude(ar) + Bound::Magnitude(ai)) * w1 +
                        Bound::Magnitude(dr_) + Bound::Magnitude(di_))) +
        Term(KernelProbe::kDcError, g_) +                                    // dc's error
        Term(KernelProbe::kReferenceError, Bound::Above(2) * r * w1) +      // Z's error times w
        Term(KernelProbe::kCarried, e_ * (Bound::Above(2) * reach + e_)))   // the old error
           .Widened();
  wr_ = nr;
  wi_ = ni;
  ++j_;
  ++k_;
  if ((wr_ != 0 || wi_ != 0) && L1() < kNearLowest) ToFar();
  return Step::Go;
}

template <bool kProbed>
typename Pixel<kProbed>::Step Pixel<kProbed>::FarRound() {
  const ReferencePoint* z = &points_[j_];
  // |offset| + its error is below 2^-700 (limit_ * 2^-s): z_k lies within that of Z_j.
  if (!(z->high < 2)) {
    return j_ == last_ && orbit_.LastLow() > 2 ? Step::Escaped : Step::Undecided;
  }
  if (k_ == lastRound_) return Step::Inside;
  if (j_ == last_) {
    // The reference ends here: rebase in near mode, where the whole z is a double.
    ToNear();
    return Step::Go;  // NearRound takes this round again, unscaled
  }
  if (orbit_.NearZero(j_)) {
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
        z = &points_[0];
      }
    }
  }
  const double ar = 2 * z->re;  // the offset's square (2^-s w^2) is left out, and bounded
  const double ai = 2 * z->im;
  const double nr = (ar * wr_ - ai * wi_) + dr_;
  const double ni = (ar * wi_ + ai * wr_) + di_;
  const Bound w1 = Bound::Magnitude(wr_) + Bound::Magnitude(wi_);
  const Bound down = Bound::Above(down_);
  const Bound r = Bound::Above(z->error);
  e_ = (Term(KernelProbe::kRoundings,  // the round's roundings
             kGamma3 * ((Bound::Magnitude(ar) + Bound::Magnitude(ai)) * w1 +
                        Bound::Magnitude(dr_) + Bound::Magnitude(di_))) +
        Term(KernelProbe::kDcError, g_) +                                    // dc's error
        w1 * w1 * down +                                                     // the square left out
        Term(KernelProbe::kReferenceError, Bound::Above(2) * r * w1) +      // Z's error times w
        Term(KernelProbe::kCarried,                                          // the old error
             e_ * (Bound::Above(2) * (Bound::Above(z->high) + down * w1) + down * e_)))
           .Widened();
  wr_ = nr;
  wi_ = ni;
  ++j_;
  ++k_;
  const double size = L1();
  if (!(e_.Value() < limit_)) return Step::Undecided;  // an error of 2^-700 unscaled: lost
  if (size > limit_) {
    if (limit_ < kWindowHigh) {
      ToNear();
    } else {
      Rescale(s_ - kShift);
    }
  } else if (size < kWindowLow && size != 0) {
    Rescale(s_ + kShift);
  }
  return Step::Go;
}

template <bool kProbed>
FastCount Pixel<kProbed>::Run() {
  FastCount result;
  // z_0 = c = Z_1 + dc.
  const double lead = Larger(dc_.re.IsZero() ? -1e9 : static_cast<double>(dc_.re.exponent),
                             dc_.im.IsZero() ? -1e9 : static_cast<double>(dc_.im.exponent));
  if (lead < -static_cast<double>(kFarGap) - 100 && lead > -1e8) {
    far_ = true;
    Rescale(static_cast<std::int64_t>(-lead));
  } else {
    Rescale(0);
  }
  wr_ = dr_;
  wi_ = di_;
  e_ = Term(KernelProbe::kDcError, g_);
  for (;;) {
    Observe();
    const Step step = far_ ? FarRound() : NearRound();
    if (step == Step::Go) continue;
    result.rounds = k_;
    if (step == Step::Undecided) return result;
    result.decided = true;
    result.count = step == Step::Escaped ? k_ + 1 : lastRound_ + 2;
    return result;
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

FastCount PerturbedCount(const ReferenceOrbit& orbit, const PixelOffset& dc, std::uint32_t depth) {
  if (depth <= 1) return {true, 1, 0};
  if (orbit.Size() < 2) return {};  // no Z_1: nothing to follow
  Pixel<false> pixel(orbit, dc, depth, nullptr);
  return pixel.Run();
}

FastCount PerturbedCount(const ReferenceOrbit& orbit, const PixelOffset& dc, std::uint32_t depth,
                         const KernelProbe& probe) {
  if (depth <= 1) return {true, 1, 0};
  if (orbit.Size() < 2) return {};
  Pixel<true> pixel(orbit, dc, depth, &probe);
  return pixel.Run();
}

}  // namespace mandel::deep
