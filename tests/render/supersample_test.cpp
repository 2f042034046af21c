// SPDX-License-Identifier: GPL-3.0-or-later
// Supersampled posters, posters of 16 bits and posters of escape counts. A supersampled
// poster is the N x N box average, in linear light by the exact rule, of the plain poster
// of its sample view (formed here in a plain loop over whole pictures, not as the poster's
// writer forms it, row by row as they come); it is the same file on any threads and
// budget, and its parts merge into it, also where its pass faulted. A poster of counts
// holds the counts whose colours the plain poster shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "linear_light.h"
#include "poster_job.h"
#include "poster_merge.h"
#include "poster_part.h"
#include "part_job.h"
#include "render_pass.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using mandel::PrecisionMode;

using test_files::ReadFile;

fs::path Folder() { return test_files::FreshFolder("supersample_"); }

PosterOutcome Render(const PosterView& view, const fs::path& path, unsigned threads,
                     const StreamBudget& budget = {}) {
  return RenderPoster(
      view, path.string(), PictureFormat::Png,
      [&](const mandel::RenderRequest& r, mandel::PixelSurface& surface) {
        return mandel::DrawMandel(r, surface, threads);
      },
      nullptr, "", threads, budget);
}

// Renders `view` in `parts` parts beside `poster` and merges them.
MergeOutcome RenderInParts(const PosterView& view, const fs::path& poster, std::int32_t parts) {
  for (std::int32_t part = 0; part < parts; ++part) {
    RenderPart(
        view, poster.string(), part, parts,
        [](const mandel::RenderRequest& samples, const mandel::RowPlan& share, mandel::PixelSurface& surface) {
          return mandel::DrawPlannedRows(samples, share, surface, 2);
        },
        nullptr, 2);
  }
  return MergeParts(poster.string());
}

// The N x N box averages of `samples` (8-bit RGB), by the rule: each channel decoded into
// linear light, the mean of the block rounded, encoded into `bits` bits.
std::vector<std::uint32_t> BoxAverage(const PosterPicture& samples, std::int32_t n, int bits) {
  const std::int32_t width = samples.width / n, height = samples.height / n;
  const std::uint32_t count = static_cast<std::uint32_t>(n * n);
  std::vector<std::uint32_t> averages;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        std::uint64_t sum = 0;
        for (std::int32_t dy = 0; dy < n; ++dy) {
          for (std::int32_t dx = 0; dx < n; ++dx) {
            const std::size_t at = 3 * (static_cast<std::size_t>(n * y + dy) * samples.width + (n * x + dx));
            sum += mandel::LinearOf(samples.rgb[at + channel]);
          }
        }
        const auto mean = static_cast<std::uint32_t>((sum + count / 2) / count);
        averages.push_back(bits == 16 ? mandel::Srgb16Of(mean) : mandel::Srgb8Of(mean));
      }
    }
  }
  return averages;
}

std::vector<std::uint32_t> Values(const PosterPicture& picture) {
  if (!picture.wide.empty()) return {picture.wide.begin(), picture.wide.end()};
  return {picture.rgb.begin(), picture.rgb.end()};
}

constexpr mandel::ColourParams kStart{-4, -4, 4, 1, 1, 1, 255, 255, 0};
// A colour of its own for each of 256 counts: neighbouring samples far apart.
constexpr mandel::ColourParams kMany{7, 13, 29, 1, 1, 1, 0, 0, 0};
// A red interval of 0: the first pixel outside the set faults, mid-row.
constexpr mandel::ColourParams kNoInterval{-4, -4, 4, 0, 1, 1, 255, 255, 0};

// Red overflows at counts of 64, 192, 320...: 64 * 2^25 is -2^31, divided by -1.
constexpr mandel::ColourParams kOverflowAt64{1 << 25, 1, 1, -1, 1, 1, 0, 0, 0};

PosterView ViewOf(const mandel::RenderRequest& request, std::int32_t n, int bits) {
  PosterView view;
  view.request = request;
  view.supersample = n;
  view.bitDepth = bits;
  return view;
}

TEST(SupersampledPoster, IsTheBoxAverageOfItsSampleViewsPosterAndItsPartsMergeIntoIt) {
  struct Case {
    const char* what;
    PosterView view;
  };
  const Case kCases[] = {
      {"the boundary, 2 a side",
       ViewOf({-0.7436438870371587, 0.1318259042053988, 0x1p-17, 512, kMany, PrecisionMode::Extended,
               {0, 0, 60, 40}}, 2, 8)},
      {"the axis inside, rows walk upward, 3 a side, 16 bits",
       ViewOf({-0.75, -0.05, 0x1p-6, 300, kStart, PrecisionMode::Double, {0, 0, 120, 90}}, 3, 16)},
      {"single precision, 4 a side",
       ViewOf({-0.75, 0.1, 0x1p-6, 200, kMany, PrecisionMode::Single, {0, 0, 70, 50}}, 4, 8)},
      {"a six-byte real, 5 a side, 16 bits",
       ViewOf({-0.75, 0.02, 0x1p-5, 100, kMany, PrecisionMode::Real48, {0, 0, 40, 41}}, 5, 16)},
      {"turned by half a turn, 3 a side",
       ViewOf({-0.75, 0.1, -0x1p-6, 300, kMany, PrecisionMode::Extended, {0, 0, 90, 70}}, 3, 8)},
      {"a fault mid-row, 2 a side",
       ViewOf({-0.2, 0.3, 0x1p-7, 200, kNoInterval, PrecisionMode::Double, {0, 0, 100, 80}}, 2, 8)},
      {"a fault mid-row on the axis row, 3 a side, 16 bits",
       ViewOf({-0.2, 0.05, 0x1p-6, 200, kNoInterval, PrecisionMode::Double, {0, 0, 100, 80}}, 3, 16)},
      // Bands of one row: the fault's row (next to the axis) and its mirror row fall in
      // poster rows of different parts, and both rows hold samples from before the fault
      // and after it.
      {"a fault whose mirror row lies in another part, 2 a side, 16 bits",
       ViewOf({-0.65, 0.0001, 0x1.6p-14, 1000, kOverflowAt64, PrecisionMode::Extended, {0, 0, 19999, 29}}, 2, 16)},
  };
  const fs::path dir = Folder();
  StreamBudget tiny;
  tiny.waitingBytes = 1;
  tiny.deflateBytes = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const PosterOutcome outcome = Render(c.view, dir / "poster.png", 3);
    PosterView plain;
    plain.request = SampleRequest(c.view);
    const PosterOutcome plainOutcome = Render(plain, dir / "samples.png", 3);
    const PosterPicture poster = ReadWholePng((dir / "poster.png").string());
    const PosterPicture samples = ReadWholePng((dir / "samples.png").string());
    ASSERT_EQ(samples.width, c.view.supersample * poster.width);
    ASSERT_EQ(samples.height, c.view.supersample * poster.height);
    EXPECT_TRUE(Values(poster) == BoxAverage(samples, c.view.supersample, c.view.bitDepth));

    // The fault where the sample view's pass met it, in the poster's chunk too.
    EXPECT_EQ(outcome.pass.fault, plainOutcome.pass.fault);
    EXPECT_EQ(poster.view.fault, plainOutcome.pass.fault);
    EXPECT_EQ(poster.view.supersample, c.view.supersample);
    EXPECT_EQ(poster.view.bitDepth, c.view.bitDepth);

    const std::string bytes = ReadFile(dir / "poster.png");
    Render(c.view, dir / "one.png", 1, tiny);
    EXPECT_TRUE(ReadFile(dir / "one.png") == bytes) << "another file on one thread";
    Render(c.view, dir / "many.png", 12);  // rows averaged on three threads
    EXPECT_TRUE(ReadFile(dir / "many.png") == bytes) << "another file on 12 threads";
    const MergeOutcome merged = RenderInParts(c.view, dir / "merged.png", 3);
    EXPECT_TRUE(ReadFile(dir / "merged.png") == bytes) << "the parts merge into another file";
    EXPECT_EQ(merged.fault, outcome.pass.fault);
    fs::remove_all(PartsFolder((dir / "merged.png").string()));
  }
}

TEST(SupersampledPoster, OfOneColourKeepsItExactly) {
  // Inside the main cardioid every sample is the depth's colour.
  const fs::path dir = Folder();
  for (const int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    const PosterView view = ViewOf({-0.2, 0.0, 0x1p-10, 40, kMany, PrecisionMode::Double, {0, 0, 9, 9}}, 4, bits);
    Render(view, dir / "inside.png", 2);
    PosterView plain = view;
    plain.supersample = 1;
    Render(plain, dir / "plain.png", 2);
    const std::vector<std::uint32_t> smooth = Values(ReadWholePng((dir / "inside.png").string()));
    const std::vector<std::uint32_t> sharp = Values(ReadWholePng((dir / "plain.png").string()));
    EXPECT_TRUE(smooth == sharp);
  }
}

// The counts poster against the plain poster of the same view: every count's colour is
// the pixel there, and a count of 0 is a pixel the faulted pass never painted (white).
TEST(CountsPoster, HoldsTheCountsWhoseColoursThePlainPosterShows) {
  const mandel::RenderRequest kViews[] = {
      {-0.75, -0.05, 0x1p-6, 300, kMany, PrecisionMode::Double, {0, 0, 120, 90}},
      {-0.75, 0.1, -0x1p-6, 1000, kStart, PrecisionMode::Single, {0, 0, 90, 70}},
      {-0.2, 0.01, 0x1p-7, 200, kNoInterval, PrecisionMode::Double, {0, 0, 100, 80}},
  };
  const fs::path dir = Folder();
  for (const mandel::RenderRequest& request : kViews) {
    SCOPED_TRACE(request.CenterY);
    PosterView counts;
    counts.request = request;
    counts.counts = true;
    counts.bitDepth = 16;
    const PosterOutcome outcome = Render(counts, dir / "counts.png", 3);
    PosterView plain;
    plain.request = request;
    Render(plain, dir / "plain.png", 3);
    const PosterPicture read = ReadWholePng((dir / "counts.png").string());
    const PosterPicture colours = ReadWholePng((dir / "plain.png").string());
    ASSERT_EQ(read.wide.size(), colours.rgb.size() / 3);
    EXPECT_TRUE(read.view.counts);
    std::uint16_t largest = 0;
    std::size_t unpainted = 0;
    for (std::size_t i = 0; i < read.wide.size(); ++i) {
      const std::uint16_t n = static_cast<std::uint16_t>(read.wide[i]);
      const std::uint32_t shown = colours.rgb[3 * i] | colours.rgb[3 * i + 1] << 8 | colours.rgb[3 * i + 2] << 16;
      largest = std::max(largest, n);
      if (n == 0) {
        ++unpainted;
        ASSERT_EQ(shown, mandel::White) << "pixel " << i;
      } else {
        ASSERT_EQ(mandel::CountToColor(n, request.MaxIter, request.Colours), shown) << "pixel " << i;
      }
    }
    EXPECT_EQ(unpainted > 0, outcome.pass.fault.has_value());
    if (outcome.pass.status) {
      EXPECT_EQ(*outcome.pass.status, "finished " + mandel::FormatCount(largest, 5));
    }
    const std::string bytes = ReadFile(dir / "counts.png");
    RenderInParts(counts, dir / "merged.png", 3);
    EXPECT_TRUE(ReadFile(dir / "merged.png") == bytes) << "the parts merge into another file";
    fs::remove_all(PartsFolder((dir / "merged.png").string()));
  }
}

}  // namespace
