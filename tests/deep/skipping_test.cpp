// SPDX-License-Identifier: GPL-3.0-or-later
// Deep views at depth 10^5 counted with rounds skipped (linear steps, interiors proven
// early) and without: the same counts pixel for pixel, none unproven, and on pixels spread
// over each view the counts of Arb's boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "arb_count.h"
#include "exact_text.h"
#include "proven_pass.h"
#include "reference_orbit.h"

namespace mandel::deep {
namespace {

constexpr std::uint32_t kDepth = 100000;
constexpr std::int32_t kSide = 31;  // 32 x 32 pixels

// Red steps once a count, green once every 256 counts, blue once every 65536: below 2^24 a
// pixel's colour is its count, and white the depth. The pass hands a surface its counts
// only at depths up to 65535, so here they are read back from the colours it paints.
constexpr ColourParams kCountColours = {1, 1, 1, 1, 256, 65536, 0, 0, 0};

class CountsFromColours : public PixelSurface {
 public:
  CountsFromColours() : counts_(static_cast<std::size_t>(kSide + 1) * (kSide + 1), 0) {}
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override {
    counts_[Index(x, y)] = colour == White ? kDepth : colour;
  }
  void InvertPixel(std::int32_t, std::int32_t) override {}
  std::uint32_t Count(std::int32_t x, std::int32_t y) const { return counts_[Index(x, y)]; }

 private:
  static std::size_t Index(std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * (kSide + 1) + static_cast<std::size_t>(x);
  }
  std::vector<std::uint32_t> counts_;
};

struct Drawn {
  CountsFromColours picture;
  ProvenTally tally;
};

Drawn Draw(const ProvenView& view, const std::shared_ptr<const ReferenceOrbit>& orbit, bool skipping) {
  ProvenSettings settings;
  settings.threads = 4;
  settings.orbit = orbit;
  settings.skipping = skipping;
  Drawn drawn;
  DrawProven(view, drawn.picture, settings, drawn.tally);
  return drawn;
}

// The pixels the yardstick counts: columns first + i stride (i < columns) on rows
// first + j stride (j < rows).
struct Sample {
  std::int32_t first, stride, columns, rows;
};

struct Case {
  const char* name;
  const char *x, *y, *p;
  Sample sample;
  // The yardstick's first precision (it doubles from there until every round is decided):
  // about what the view's orbits need, so that few rounds run twice.
  slong yardstickBits;
  // Whether interior proofs cut rounds here: at the antenna's minibrot and inside the
  // cusp's; where the cusp's pixels lie nearer its edge, and at the neck, they attract too
  // slowly to be proven within the depth.
  bool cuts;
};

// The nucleus of a minibrot of period 11703 near the cusp where the main cardioid meets the
// period-2 bulb.
constexpr const char* kCuspX =
    "-0.749999977859028221239671208871915509656998047364192136901458304673309087026677613509317"
    "875043760376994046948851278393875162510662680296352718490047439556136690883662221240657307"
    "246176538444874129446837492632942502572189897475663757693759298492238090071333190812650149"
    "44358311974978906187906328326939431412677";
constexpr const char* kCuspY =
    "-0.000306979308667978437518528344981716815155350737283496531567111017347141943773332591137"
    "199518159981127619418919044452225528357145860813095090327916601553304924740817262099286902"
    "739783953544288107989593073607730657104353170088897148115042435243456923809070099243961388"
    "28056054439300700701390725823791098332334";

// A yardstick pixel that reaches the depth costs 10^5 rounds in balls, of 1000 bits at the
// antenna (a quarter of a second) and of 6000 to 8000 at the neck and the cusp (over a
// second): the 8 x 8 grids of the first two views hold nine of them among counts of 2260
// to 83405, and the cusp's views, where every count is above 80000, are sampled at six
// pixels. The four take about 22 s of one core in a Release build (the neck 10 s), nearly
// all of it in Arb.
const Case kViews[] = {
    // A minibrot of period 251 on the antenna at 3e-300, framed with a side of four of
    // its sizes: interior pixels amid counts of 2260 to 16316. The rows pair as mirrors.
    {"AntennaMinibrot",
     "-1.999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
     "999999999999999999999999999999999999999999999999999999999999989824032984842778578789122047"
     "384043394303779337086201606936045883067636221560896399339234229868339085984852981038262045"
     "1673780362617022483106803161652116350218577270286337",
     "0", "4e-301", {2, 4, 8, 8}, 1024, true},
    // A neck near -0.75 at 1e-150: pixels escaping after 11743 to 83426 rounds, in steps
    // of about 10240, with pixels reaching the depth among them; skipping passes about
    // half the rounds.
    {"Neck",
     "-0.749999977859028221239671208871915509656998047364192136901458304673309087026677613509317"
     "8750437603769940469488512783938751625106626802963527184900220533481040942516902899331",
     "-0.000306979308667978437518528344981716815155350737283496531567111017347141943773332591137"
     "1995181599811276194189190444522255283571458608130950903279208598268844554344585757755",
     "1e-150", {2, 4, 8, 8}, 1536, false},
    // About the minibrot near the cusp, every pixel inside: all but 0.07% of the rounds
    // are skipped. Then a hundred times wider, where half the pixels reach the depth and
    // the others, scattered among them, escape after 81715 to 93332 rounds.
    {"CuspMinibrotInside", kCuspX, kCuspY, "2e-289", {0, 31, 2, 1}, 8192, true},
    {"CuspMinibrotAndEscapes", kCuspX, kCuspY, "2e-287", {5, 21, 2, 2}, 8192, false},
};

// The view's name, which the CTest name takes in place of the case's index.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SkippedRounds : public ::testing::TestWithParam<Case> {};

TEST_P(SkippedRounds, CountTheSameWithAndWithoutSkippingAndInArbBoxes) {
  const Case& c = GetParam();
  ProvenView view;
  view.centerX = ReadExactReal(c.x);
  view.centerY = ReadExactReal(c.y);
  view.pixelSize = ReadExactReal(c.p);
  view.width = view.height = kSide;
  view.depth = kDepth;
  view.colours = kCountColours;
  const std::shared_ptr<const ReferenceOrbit> orbit = ReferenceOrbitFor(view);
  const Drawn skipped = Draw(view, orbit, true);
  const Drawn iterated = Draw(view, orbit, false);
  EXPECT_EQ(skipped.tally.unproven, 0u);
  EXPECT_EQ(iterated.tally.unproven, 0u);
  // Else the comparison below would be of one path with itself, or of balls with balls:
  // a pixel the fast path leaves undecided is counted in balls, which skip nothing.
  EXPECT_GT(skipped.tally.skippedRounds, 0u);
  EXPECT_EQ(skipped.tally.ballPixels, 0u);
  EXPECT_EQ(iterated.tally.skippedRounds, 0u);
  EXPECT_EQ(iterated.tally.cutRounds, 0u);
  if (c.cuts) {
    EXPECT_GT(skipped.tally.cutRounds, 0u) << "no interior proven";
  }

  const CountsFromColours& pass = skipped.picture;
  std::uint32_t atDepth = 0;
  for (std::int32_t r = 0; r <= kSide; ++r) {
    for (std::int32_t col = 0; col <= kSide; ++col) {
      EXPECT_EQ(pass.Count(col, r), iterated.picture.Count(col, r))
          << "column " << col << ", row " << r << " with skipping and without";
      if (pass.Count(col, r) == kDepth) ++atDepth;
    }
  }
  // Every view holds pixels that reach the depth, whose rounds an interior proof may cut.
  EXPECT_GT(atDepth, 0u);

  for (std::int32_t j = 0; j < c.sample.rows; ++j) {
    for (std::int32_t i = 0; i < c.sample.columns; ++i) {
      const std::int32_t col = c.sample.first + i * c.sample.stride;
      const std::int32_t r = c.sample.first + j * c.sample.stride;
      const std::optional<std::uint32_t> want =
          testing::ArbCount(SampleX(view, col), SampleY(view, r), kDepth, c.yardstickBits);
      ASSERT_TRUE(want) << "the yardstick cannot decide column " << col << ", row " << r;
      EXPECT_EQ(pass.Count(col, r), *want) << "column " << col << ", row " << r << " against Arb";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DeepViews, SkippedRounds, ::testing::ValuesIn(kViews));

}  // namespace
}  // namespace mandel::deep
