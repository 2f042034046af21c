// SPDX-License-Identifier: GPL-3.0-or-later
// Proven counts: exact orbits whose counts are known, deep views against an independent
// count in Arb's boxes, and the pass's plan and status.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arb_count.h"
#include "exact_text.h"
#include "proven_pass.h"
#include "reference_orbit.h"

namespace mandel::deep {
namespace {

// Keeps the counts the pass paints, a row at a time, mirror rows included.
class CountsPicture : public PixelSurface {
 public:
  CountsPicture(std::int32_t width, std::int32_t height)
      : width_(width), counts_(static_cast<std::size_t>(width) * height, 0) {}
  void SetPixel(std::int32_t, std::int32_t, std::uint32_t) override {}
  void InvertPixel(std::int32_t, std::int32_t) override {}
  void SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror, const std::uint16_t* counts,
                 std::int32_t count) override {
    for (std::int32_t i = 0; i < count; ++i) {
      At(x + i, y) = counts[i];
      At(x + i, mirror) = counts[i];
    }
  }
  std::uint16_t& At(std::int32_t x, std::int32_t y) {
    return counts_[static_cast<std::size_t>(y) * width_ + x];
  }

 private:
  std::int32_t width_;
  std::vector<std::uint16_t> counts_;
};

ProvenSettings OnThreads(unsigned threads) {
  ProvenSettings settings;
  settings.threads = threads;
  return settings;
}

ProvenView ViewOf(const char* x, const char* y, const char* p, std::int32_t side, std::uint32_t depth) {
  ProvenView view;
  view.centerX = ReadExactReal(x);
  view.centerY = ReadExactReal(y);
  view.pixelSize = ReadExactReal(p);
  view.width = view.height = side;
  view.depth = depth;
  view.colours = {-4, -4, 4, 1, 1, 1, 255, 255, 0};
  return view;
}

TEST(ProvenCount, ExactOrbitsWithKnownCounts) {
  // One pixel, at the view's centre exactly (a drawing area of 0 x 0).
  struct Case {
    const char *re, *im;
    std::uint32_t depth, want;
  };
  const Case kCases[] = {
      {"0", "0", 0, 1},  {"0", "0", 1, 1},  {"0", "0", 2, 2},  {"3", "0", 2, 1},
      // |z|^2 = 4 exactly counts as escaped; -2 lies in the set.
      {"1", "0", 2, 2},  {"1", "0", 1000, 2},  {"-2", "0", 1000, 1},  {"0", "2", 1000, 1},
      {"1.2", "1.6", 1000, 1},  // |c|^2 = 1.44 + 2.56, not a dyadic point: exact rationals
      {"0.5", "0", 1000, 5},  {"0.5", "0", 5, 5},
      {"0", "0", 1000, 1000},  {"-1", "0", 1000, 1000},  {"0", "1", 1000, 1000},
      {"0.25", "0", 1000, 1000},  {"-0.75", "0.1", 1024, 33},
      // Orbits within 3e-31 of |z| = 2: z_1 = 2 -+ 3e-31 (+ 1e-62).
      {"1.0000000000000000000000000000001", "0", 1000, 2},
      {"0.9999999999999999999999999999999", "0", 1000, 3},
      {"-2", "1e-40", 1000, 1},  // |c|^2 = 4 + 1e-80
      // Real points of the set, the orbit of the first chaotic once it leaves 2: decided by
      // the invariant interval of the real segment, which no ball does.
      {"-1.9999999999999999999999999999999", "0", 60000, 60000},
      {"-1.7", "0", 60000, 60000},
  };
  for (const Case& c : kCases) {
    const ProvenView view = ViewOf(c.re, c.im, "1e-10", 0, c.depth);
    CountsPicture picture(1, 1);
    ProvenTally tally;
    const std::string status = DrawProven(view, picture, OnThreads(1), tally);
    EXPECT_EQ(picture.At(0, 0), c.want) << c.re << " + " << c.im << "i at depth " << c.depth;
    EXPECT_EQ(tally.unproven, 0u) << c.re << " + " << c.im << "i";
    EXPECT_EQ(status, ProvenStatus(c.want, 0));
  }
}

TEST(ProvenCount, DeepViewsAgainstArbBoxes) {
  struct Case {
    const char *x, *y, *p;
    std::uint32_t depth;
    std::int32_t side = 15;
  };
  // 16 x 16 pixels near the Misiurewicz point i at 10^-30 and 10^-300 (counts of a few
  // hundred), and 5 x 5 near a neck of the set's boundary at -0.75 at 10^-301, where
  // interior pixels and those escaping after 13000 rounds meet.
  const Case kCases[] = {
      {"3e-30", "1.0000000000000000000000000000007", "1e-30", 10000},
      {"3e-300", "1.0000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "00000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "00000000000000000000000000000000000000000000000000000000000000000000000000000"
                 "000000000000000000000000000000000000000000000000000000000000000000000000000007",
       "1e-300", 10000},
      {"-0.7499999778590282212396712088719155096569980473641921369014583046733090870266776135093178750437603"
       "7699404694885127839387516251066268029635271849002205334810409425169028993318162997894236731357026656"
       "8478214681952656504963573240891304945243631643908696877939172952947930545773640318368958710716195379"
       "9145716479178925249351655525394814462651825517748724536220466635961687894929102986969387470012062411"
       "7998403843809652147019304304058896730023433314336934631405832423729574709781055569807094542247564666"
       "5348371075080244240798278683148041155552236933564872395642234113223102287874921834133750337461789622"
       "2262052266053745963577915010118807319111765266698901147844475783619525921929624234744350381877602966"
       "5005712389964210340073352781180314309342465302034417376620649170182067465054639759459128995779363658"
       "3485829420653178321249874657013379381112442293397563387071937055292019907615177174680097723627333605"
       "164485678731816182335912965661695544985836330547227779308970541105594520558952353894710540771484375",
       "-0.0003069793086679784375185283449817168151553507372834965315671110173471419437733325911371995181599"
       "8112761941891904445222552835714586081309509032792085982688445543445857577551463378126000740652765313"
       "2490177684268523938304097657164636449700348164571097908476666817124581731445136912640711098629639296"
       "4717045774695398660375381807799853229417026965911823160448340874442178392061391677351251411481807069"
       "1770068444917495946711644608434515085637559418498709708819493798873238152294555953457614846693577018"
       "2833074294617285700514803180914055650631618462774978995718796681800267666445131139420322045595805743"
       "6953776263779872488408478186266845563670725254430405852801340973302694162236420640959931877234525891"
       "0672323669572513537025008537092753241338197239838798634331766350259858440092635793314660015018120457"
       "9347384533885189531377542932117488274593715473349231340159979730692135387705664780400676530822443448"
       "31510495083134304552635716153822576081302134577006085675889013320016829311498440802097320556640625",
       "1.86652723700643775798017908944763433923418289274341604924342867959193382195155126890888065419576220"
       "4719189979860648485248430975042708064789683041634407861512468821332276650300547990151971803663022200"
       "9815925302262364810250295918675816103565422508302076213967577088529622389396284573219184440353258208"
       "8559691233889777429493305601265673690529485852365972433040558639057898721423570132733748213087961106"
       "1436272641199689652083908202426459259739004389029219808429217336722489585904069653729235315853832094"
       "8401318727780834757916442367301560911132568885478507750342557095935631126928074297553635337997107841"
       "3853087884801742394734940349972525338149459352507160785875246766796209385574911721050739288330078125"
       "e-301",
       14000, 4},
  };
  for (const Case& c : kCases) {
    const ProvenView view = ViewOf(c.x, c.y, c.p, c.side, c.depth);
    CountsPicture picture(c.side + 1, c.side + 1);
    ProvenTally tally;
    DrawProven(view, picture, OnThreads(3), tally);
    EXPECT_EQ(tally.unproven, 0u) << c.p;
    // The yardstick's first precision: 128 bits below the pixel size.
    const slong start = BitsBelowOne(view.pixelSize) + 128;
    std::uint32_t distinct = 0, last = 0;
    for (std::int32_t r = 0; r <= c.side; ++r) {
      for (std::int32_t col = 0; col <= c.side; ++col) {
        const std::optional<std::uint32_t> want =
            testing::ArbCount(SampleX(view, col), SampleY(view, r), c.depth, start);
        ASSERT_TRUE(want) << "the yardstick cannot decide column " << col << ", row " << r;
        EXPECT_EQ(picture.At(col, r), *want) << c.p << ": column " << col << ", row " << r;
        if (*want != last) ++distinct, last = *want;
      }
    }
    EXPECT_GT(distinct, 5u) << c.p << ": a view of few counts shows little";
  }
}

TEST(ProvenCount, TheFastPathDecidesAMinibrotsPixels) {
  // Pixels about the nucleus of a minibrot of period 11703 (inside it and out) pass closer to 0 than
  // their offsets from the reference, once a period, and stay inside: a bound that loses
  // its hold there sends every one of them to balls.
  const ProvenView view = ViewOf(
      "-0.749999977859028221239671208871915509656998047364192136901458304673309087026677613509317875043"
      "760376994046948851278393875162510662680296352718490047439556136690883662221240657307246176538444"
      "874129446837492632942502572189897475663757693759298492238090071333190812650149443583119749789061"
      "87906328326939431412677",
      "-0.000306979308667978437518528344981716815155350737283496531567111017347141943773332591137199518"
      "159981127619418919044452225528357145860813095090327916601553304924740817262099286902739783953544"
      "288107989593073607730657104353170088897148115042435243456923809070099243961388280560544393007007"
      "01390725823791098332334",
      "8.7e-289", 7, 24000);
  CountsPicture picture(8, 8);
  ProvenTally tally;
  DrawProven(view, picture, OnThreads(2), tally);
  EXPECT_EQ(tally.ballPixels, 0u);
  EXPECT_EQ(tally.unproven, 0u);
  EXPECT_EQ(tally.largest, 24000u);  // some inside
}

TEST(ProvenCount, TheBallPassPaintsTheSameCounts) {
  const ProvenView view = ViewOf("3e-30", "1.0000000000000000000000000000007", "1e-30", 15, 10000);
  CountsPicture fast(16, 16), balls(16, 16);
  ProvenTally fastTally, ballTally;
  const std::string status = DrawProven(view, fast, OnThreads(2), fastTally);
  ProvenSettings reference = OnThreads(2);
  reference.reference = true;
  EXPECT_EQ(DrawProven(view, balls, reference, ballTally), status);
  EXPECT_EQ(ballTally.fastPixels, 0u);
  EXPECT_EQ(ballTally.ballPixels, 256u);
  for (std::int32_t r = 0; r <= 15; ++r) {
    for (std::int32_t c = 0; c <= 15; ++c) EXPECT_EQ(fast.At(c, r), balls.At(c, r)) << c << ", " << r;
  }
}

TEST(ProvenPlan, RowsPairOnlyWhereTheirPointsAreExactConjugates) {
  struct Case {
    const char *y, *p;
    std::int32_t height;
    std::int64_t mirrorSum;  // RowPlan::kNoMirror: no pair
    std::int32_t first, step, count;
  };
  const Case kCases[] = {
      {"0", "0.01", 10, 10, 5, 1, 6},     // the axis on row 5
      {"0", "0.01", 11, 11, 6, 1, 6},     // between rows 5 and 6: an odd sum
      {"0.02", "0.01", 10, 6, 3, 1, 8},   // k = 4: rows r and 6 - r
      {"-0.05", "0.01", 10, 20, 0, 1, 11},    // k = -10: the axis on the last row counts as outside
      {"-0.045", "0.01", 10, 19, 9, -1, 10},  // k = -9: between rows 9 and 10, upward
      {"0.001", "0.01", 10, RowPlan::kNoMirror, 0, 1, 11},  // 2Y/p = 0.2: no row pairs
      {"0.07", "0.01", 10, RowPlan::kNoMirror, 0, 1, 11},   // k = 14: the pairs lie outside
      {"0", "0.01", 0, 0, 0, 1, 1},       // one row, its own mirror
      {"0", "1/3", 4, 4, 2, 1, 3},        // a pixel size that is no decimal
  };
  for (const Case& c : kCases) {
    ProvenView view = ViewOf("0", c.y, "1", 4, 100);
    view.pixelSize = c.p == std::string("1/3") ? Rational(1, 3) : ReadExactReal(c.p);
    view.height = c.height;
    const RowPlan plan = PlanProvenRows(view);
    EXPECT_EQ(plan.MirrorSum, c.mirrorSum) << c.y << " / " << c.p << ", H " << c.height;
    EXPECT_EQ(plan.First, c.first) << c.y << ", H " << c.height;
    EXPECT_EQ(plan.Step, c.step) << c.y << ", H " << c.height;
    EXPECT_EQ(plan.Count, c.count) << c.y << ", H " << c.height;
    // Every row is painted: computed, or the mirror of a computed row; and paired rows show
    // conjugate points exactly.
    std::vector<int> painted(static_cast<std::size_t>(c.height) + 1, 0);
    for (std::int32_t i = 0; i < plan.Count; ++i) {
      const std::int32_t row = plan.Row(i);
      painted[static_cast<std::size_t>(row)] = 1;
      if (const std::optional<std::int32_t> mirror = plan.Mirror(row)) {
        painted[static_cast<std::size_t>(*mirror)] = 1;
        EXPECT_EQ(SampleY(view, *mirror), -SampleY(view, row)) << "rows " << row << ", " << *mirror;
      }
    }
    for (std::int32_t r = 0; r <= c.height; ++r) EXPECT_EQ(painted[static_cast<std::size_t>(r)], 1) << c.y << ": row " << r;
  }
}

TEST(ProvenStatus, PadsTheLargestCountAndNamesTheUnproven) {
  EXPECT_EQ(ProvenStatus(1234, 0), "finished  1234");
  EXPECT_EQ(ProvenStatus(1234567, 0), "finished 1234567");
  EXPECT_EQ(ProvenStatus(1234, 5), "finished  1234 (5 unproven)");
}

}  // namespace
}  // namespace mandel::deep
