// SPDX-License-Identifier: GPL-3.0-or-later
// The path of a proven zoom film against what the rule says, worked out apart: the pixel
// sizes against the exact geometric ones (MPFR's pow at four times the precision), the
// fixed point's place on the screen in exact rationals, exact ends, no step back, the
// numbers' bits, the depth rule of 32 bits; the fingerprints of shallow films as before.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <string>
#include <vector>

#include "exact_double.h"
#include "exact_text.h"
#include "film_command_line.h"
#include "film_frames.h"
#include "film_path.h"
#include "proven_film_path.h"

namespace {

using mandel::deep::Rational;
using mandel::deep::ReadExactReal;

ProvenNumbers View(const char* x, const char* y, const char* p, std::uint32_t depth) {
  return {ReadExactReal(x), ReadExactReal(y), ReadExactReal(p), depth};
}

// The window's start view over 23 pixels, as a film takes it: the doubles' exact values.
const ProvenNumbers kWindow23{Rational(0), Rational(0), RationalOfDouble(5.0 / 23), 1024};
// A neck near -0.75 at 1e-40, off the real axis.
const ProvenNumbers kNeck = View("-0.74999997785902822123967120887191550965699804736419",
                                 "-0.00030697930866797843751852834498171681515535073728", "1e-40", 3000);

struct FilmCase {
  const char* name;
  ProvenNumbers start, end;
  std::int32_t frames;
  // Whether the pixel sizes differ from frame to frame by far more than their rounding.
  bool strict = true;
};

const std::vector<FilmCase>& Films() {
  static const std::vector<FilmCase> films = {
      {"into a deep view", kWindow23, kNeck, 5},
      {"out of a deep view", kNeck, kWindow23, 7},
      {"turned by half a turn", View("-0.5", "0.5", "-0.02", 200), View("-0.75", "0.125", "-3e-25", 300), 6},
      {"straight in at one centre", View("-1.25", "0.1", "1e-3", 100), View("-1.25", "0.1", "1e-30", 900), 5},
      {"a pan", View("-1.5", "0.25", "1e-30", 100), View("-1.5000000000000000000000000000003", "0.25", "1e-30", 50), 9},
      {"to the deepest pixel size and depth", View("0", "0", "0.01", 0),
       View("-1.75", "1e-5000", "1e-10000", 100000000), 3},
      // A zoom of about 2^-200 in all, below the rounding of P = 164 bits: every frame's
      // pixel size is one of the ends'.
      {"pixel sizes a rounding apart", View("-0.5", "0.5", "1e-30", 10),
       {ReadExactReal("-0.5000000000000000000000000000001"), ReadExactReal("0.5"),
        ReadExactReal("1e-30") + mandel::deep::PowerOfTwo(-300), 10}, 50, false},
      {"two frames", kWindow23, kNeck, 2},
      {"one frame", kWindow23, kNeck, 1},
  };
  return films;
}

std::string Text(const Rational& x) { return mandel::deep::CanonicalText(x); }

// A rational as an MPFR number of `bits`, rounded to nearest.
void SetRational(mpfr_t to, const Rational& x) {
  mpq_t q;
  mpq_init(q);
  fmpq_get_mpq(q, x.get());
  mpfr_set_q(to, q, MPFR_RNDN);
  mpq_clear(q);
}

// |p / ideal - 1|, ideal = p0 (p1 / p0)^(i / (frames - 1)) by mpfr_pow at `bits`, and the
// bound the rule gives, (3 ln 2 |log2(p1 / p0)| + 4) 2^-P, both as doubles.
std::pair<double, double> PixelSizeError(const FilmCase& film, std::int32_t index, const Rational& p,
                                         std::int64_t rule) {
  const mpfr_prec_t bits = static_cast<mpfr_prec_t>(4 * rule + 64);
  mpfr_t ratio, t, ideal, got, start;
  for (mpfr_ptr v : {ratio, t, ideal, got, start}) mpfr_init2(v, bits);
  SetRational(ratio, film.end.pixelSize / film.start.pixelSize);
  SetRational(t, Rational(index, film.frames - 1));
  SetRational(start, film.start.pixelSize);
  mpfr_pow(ideal, ratio, t, MPFR_RNDN);
  mpfr_mul(ideal, ideal, start, MPFR_RNDN);
  SetRational(got, p);
  mpfr_div(got, got, ideal, MPFR_RNDN);
  mpfr_sub_ui(got, got, 1, MPFR_RNDN);
  mpfr_abs(got, got, MPFR_RNDN);
  // In units of 2^-P, so that the doubles hold them at any depth.
  mpfr_mul_2si(got, got, static_cast<long>(rule), MPFR_RNDN);
  mpfr_log2(ratio, ratio, MPFR_RNDN);
  const double bound = 3 * std::log(2.0) * std::fabs(mpfr_get_d(ratio, MPFR_RNDN)) + 4;
  const double error = mpfr_get_d(got, MPFR_RNDN);
  for (mpfr_ptr v : {ratio, t, ideal, got, start}) mpfr_clear(v);
  return {error, bound};
}

// Whether x is a dyadic rational of at most `bits` significant bits.
bool DyadicOfBits(const Rational& x, std::int64_t bits) {
  const fmpz* den = fmpq_denref(x.get());
  if (static_cast<std::int64_t>(fmpz_val2(den)) + 1 != static_cast<std::int64_t>(fmpz_bits(den))) return false;
  fmpz_t odd;
  fmpz_init(odd);
  fmpz_abs(odd, fmpq_numref(x.get()));
  if (!fmpz_is_zero(odd)) fmpz_tdiv_q_2exp(odd, odd, fmpz_val2(odd));
  const bool fits = static_cast<std::int64_t>(fmpz_bits(odd)) <= bits;
  fmpz_clear(odd);
  return fits;
}

// a <= b <= c or a >= b >= c.
bool Between(const Rational& a, const Rational& b, const Rational& c) {
  return (!(b < a) && !(c < b)) || (!(a < b) && !(b < c));
}

std::vector<ProvenNumbers> Frames(const FilmCase& film) {
  std::vector<ProvenNumbers> frames;
  for (std::int32_t i = 0; i < film.frames; ++i) {
    frames.push_back(ProvenFrameNumbers(film.start, film.end, film.frames, i));
  }
  return frames;
}

TEST(ProvenFilmPath, EndsExactAndNothingStepsBack) {
  for (const FilmCase& film : Films()) {
    SCOPED_TRACE(film.name);
    ASSERT_FALSE(WhyNoProvenFilm(film.start, film.end));
    const std::vector<ProvenNumbers> frames = Frames(film);
    EXPECT_EQ(frames.back(), film.end);
    if (film.frames > 1) {
      EXPECT_EQ(frames.front(), film.start);
    }
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      const ProvenNumbers& a = frames[i];
      const ProvenNumbers& b = frames[i + 1];
      SCOPED_TRACE("frame " + std::to_string(i));
      if (film.start.pixelSize == film.end.pixelSize) {
        EXPECT_EQ(b.pixelSize, film.end.pixelSize);
      } else if (!film.strict) {
        EXPECT_TRUE(Between(film.start.pixelSize, a.pixelSize, b.pixelSize) &&
                    Between(a.pixelSize, b.pixelSize, film.end.pixelSize));
      } else {
        // Strictly: each frame zooms by about the same factor, far above the rounding.
        EXPECT_TRUE(Abs(film.start.pixelSize) < Abs(film.end.pixelSize) ? Abs(a.pixelSize) < Abs(b.pixelSize)
                                                                        : Abs(b.pixelSize) < Abs(a.pixelSize))
            << Text(a.pixelSize) << " then " << Text(b.pixelSize);
      }
      EXPECT_TRUE(Between(film.start.centerX, a.centerX, b.centerX) && Between(a.centerX, b.centerX, film.end.centerX));
      EXPECT_TRUE(Between(film.start.centerY, a.centerY, b.centerY) && Between(a.centerY, b.centerY, film.end.centerY));
      EXPECT_TRUE(film.start.depth <= film.end.depth ? a.depth <= b.depth : a.depth >= b.depth);
    }
  }
}

// Every number of a frame between the ends is MPFR's, a dyadic rational of at most P bits,
// or where the rounding would pass an end, that end's; a number the same at both ends is
// that number, unrounded.
TEST(ProvenFilmPath, NumbersOfAtMostTheRulesBits) {
  for (const FilmCase& film : Films()) {
    SCOPED_TRACE(film.name);
    const std::int64_t bits = ProvenFilmBits(film.start, film.end);
    const std::vector<ProvenNumbers> frames = Frames(film);
    for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const Rational ProvenNumbers::*numbers[] = {&ProvenNumbers::centerX, &ProvenNumbers::centerY,
                                                  &ProvenNumbers::pixelSize};
      for (const auto number : numbers) {
        const Rational& x = frames[i].*number;
        if (film.start.*number == film.end.*number) {
          EXPECT_EQ(x, film.start.*number);
        } else {
          EXPECT_TRUE(DyadicOfBits(x, bits) || x == film.start.*number || x == film.end.*number) << Text(x);
        }
      }
    }
  }
}

// The pixel sizes against the exact geometric ones, within the rule's bound; the fixed
// point's screen position the same in every frame within the centre's rounding (a pan's
// centre at a constant speed, within the same).
TEST(ProvenFilmPath, ZoomAboutOneFixedPoint) {
  for (const FilmCase& film : Films()) {
    SCOPED_TRACE(film.name);
    if (film.frames < 3) continue;
    const std::int64_t bits = ProvenFilmBits(film.start, film.end);
    const Rational unit = mandel::deep::PowerOfTwo(-bits);
    const bool pan = film.start.pixelSize == film.end.pixelSize;
    const std::vector<ProvenNumbers> frames = Frames(film);
    for (std::int32_t i = 1; i + 1 < film.frames; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const ProvenNumbers& v = frames[static_cast<std::size_t>(i)];
      if (!pan) {
        const auto [error, bound] = PixelSizeError(film, i, v.pixelSize, bits);
        EXPECT_LE(error, bound);
      }
      const std::pair<const Rational*, const Rational*> coordinates[] = {
          {&film.start.centerX, &film.end.centerX}, {&film.start.centerY, &film.end.centerY}};
      const Rational* got[] = {&v.centerX, &v.centerY};
      for (int k = 0; k < 2; ++k) {
        const Rational& c0 = *coordinates[k].first;
        const Rational& c1 = *coordinates[k].second;
        const Rational& c = *got[k];
        const Rational allowed = Abs(c) * unit / Abs(v.pixelSize);
        if (pan) {
          const Rational want = c1 + (c0 - c1) * Rational(film.frames - 1 - i, film.frames - 1);
          EXPECT_FALSE(allowed < Abs(c - want) / Abs(v.pixelSize)) << Text(c) << ", not " << Text(want);
          continue;
        }
        const Rational& p0 = film.start.pixelSize;
        const Rational& p1 = film.end.pixelSize;
        const Rational fixed = (c1 * p0 - c0 * p1) / (p0 - p1);
        const Rational place = (c1 - c0) / (p0 - p1);
        EXPECT_FALSE(allowed < Abs((fixed - c) / v.pixelSize - place))
            << "the fixed point's place in frame " << i << " is off by "
            << Text((fixed - c) / v.pixelSize - place) << " pixels";
      }
    }
  }
}

TEST(ProvenFilmPath, DepthRuleOf32Bits) {
  struct Case { std::uint32_t start, end; std::int32_t frames, index; std::uint32_t want; };
  constexpr Case kCases[] = {
      {1024, 3000, 5, 1, 1518},  {1024, 3000, 5, 3, 2506},
      {1024, 100000000, 3, 1, 50000512}, {100000000, 0, 3, 1, 50000000},
      {0, 99999999, 3, 1, 50000000},      // 49999999.5, a half away from the start
      {99999999, 0, 3, 1, 49999999},
      {7, 100000000, 100000, 99998, 99999000},
      {0, 100000000, 100000, 99999, 100000000},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(mandel::FilmDepth(c.start, c.end, c.frames, c.index), c.want)
        << c.start << " to " << c.end << ", frame " << c.index << " of " << c.frames;
  }
  EXPECT_EQ(ProvenFrameNumbers(kWindow23, kNeck, 5, 2).depth, 2012u);
}

TEST(ProvenFilmPath, OppositeSignsRefused) {
  EXPECT_TRUE(WhyNoProvenFilm(View("0", "0", "-0.01", 1), kNeck));
}

// The command line of a film read as the program reads it.
FilmOptions Read(std::vector<std::string> args) {
  args.insert(args.begin(), "film");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  FilmOptions options;
  EXPECT_FALSE(ReadFilmCommandLine(static_cast<int>(argv.size()), argv.data(), options));
  return options;
}

// The fingerprints of shallow films, as the program wrote them before proven films were
// made: their frames are kept by a resumed run of a later build.
TEST(FilmFingerprint, ShallowFilmsAsBefore) {
  const std::vector<std::string> view = {"--center-x", "-0,7436438870371587", "--center-y", "0,1318259042053988",
                                         "--pixel-size", "1e-9", "--depth", "20000", "--width", "60",
                                         "--height", "44", "--frames", "3", "-o", "film"};
  EXPECT_EQ(FilmFingerprint(Read(view)), "b51b593007c58bb3");
  std::vector<std::string> smooth = view;
  smooth.insert(smooth.end(), {"--supersample", "2", "--bit-depth", "16", "--colours", "7,1,0,13,1,0,29,1,0",
                               "--precision", "double"});
  EXPECT_EQ(FilmFingerprint(Read(smooth)), "c80b7f5403347e6e");
}

}  // namespace
