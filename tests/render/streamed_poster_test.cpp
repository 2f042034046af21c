// SPDX-License-Identifier: GPL-3.0-or-later
// Posters written as they are computed: for views of every shape (the axis inside, at an
// edge and outside, a turned picture, one pixel high or wide, wider than 16384, a pass
// that faults, palette and RGB rows) the file is the same whatever the number of threads
// and however small the bound beyond which bands wait in a temporary file, and its pixels
// are those the straight reference pass paints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "image_surface.h"
#include "poster_job.h"
#include "render_pass.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using mandel::PrecisionMode;

using test_files::ReadFile;

fs::path Folder() { return test_files::FreshFolder("streamed_"); }

// The reference pass's picture of `request`, as RGB rows from the top, and its fault.
struct Reference {
  std::vector<std::uint8_t> rgb;
  bool faulted = false;
};

Reference ReferencePicture(const mandel::RenderRequest& request) {
  mandel::ImageSurface image(request.Area.Width + 1, request.Area.Height + 1);
  Reference reference;
  try {
    mandel::DrawMandelReference(request, image);
  } catch (const mandel::ArithmeticFault&) {
    reference.faulted = true;
  }
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    for (const std::uint32_t colour : image.Row(y)) {
      for (const int shift : {0, 8, 16}) reference.rgb.push_back((colour >> shift) & 0xFF);
    }
  }
  return reference;
}

// The colour type in a PNG's header: 2 for RGB, 3 for palette indices.
int ColourType(const std::string& png) { return static_cast<unsigned char>(png.at(25)); }

PosterOutcome Render(const mandel::RenderRequest& request, const std::string& path,
                     PictureFormat format, unsigned threads, const StreamBudget& budget) {
  PosterView view;
  view.request = request;
  return RenderPoster(
      view, path, format,
      [&](const mandel::RenderRequest& r, mandel::PixelSurface& surface) {
        return mandel::DrawMandel(r, surface, threads);
      },
      nullptr, "", threads, budget);
}

constexpr mandel::ColourParams kStart{-4, -4, 4, 1, 1, 1, 255, 255, 0};
// A colour of its own for each of 256 counts: with a depth over 257, more colours than a
// palette holds, so RGB rows.
constexpr mandel::ColourParams kMany{7, 13, 29, 1, 1, 1, 0, 0, 0};
// A red interval of 0: the first pixel outside the set faults, mid-row.
constexpr mandel::ColourParams kNoInterval{-4, -4, 4, 0, 1, 1, 255, 255, 0};

TEST(StreamedPoster, IsTheSameFileOnAnyThreadsAndTheReferencePassesPixels) {
  struct Case {
    const char* what;
    mandel::RenderRequest request;
    int colourType;
    // Bands of rows complete out of the file's order: those two are several bands each
    // (a band is about 128 KiB of rows), and their mirror rows come last.
    bool outOfOrder = false;
  };
  const Case kCases[] = {
      {"the axis in the lower half: rows walk upward, RGB",
       {-0.75, -0.05, 0x1p-9, 300, kMany, PrecisionMode::Extended, {0, 0, 1999, 599}}, 2, true},
      {"the axis in the upper half, palette",
       {-0.75, 0.1, 0x1p-10, 50, kStart, PrecisionMode::Double, {0, 0, 3999, 799}}, 3, true},
      {"the axis outside",
       {-0.75, 4.0, 0x1p-7, 300, kMany, PrecisionMode::Single, {0, 0, 200, 300}}, 2},
      {"the axis on the first row",
       {-0.75, 1.5625, 0x1p-7, 200, kStart, PrecisionMode::Real48, {0, 0, 200, 400}}, 3},
      {"turned by half a turn",
       {-0.75, 0.1, -0x1p-7, 300, kMany, PrecisionMode::Extended, {0, 0, 301, 299}}, 2},
      {"one pixel high", {-0.75, 0.0, 0x1p-9, 300, kMany, PrecisionMode::Double, {0, 0, 999, 0}}, 2},
      {"one pixel wide", {-0.75, 0.0, 0x1p-9, 200, kStart, PrecisionMode::Double, {0, 0, 0, 999}}, 3},
      {"a fault mid-row", {-0.2, 0.0, 0x1p-8, 200, kNoInterval, PrecisionMode::Double, {0, 0, 200, 300}}, 3},
      {"wider than 16384",
       {-0.75, 0.0, 0x1p-13, 300, kMany, PrecisionMode::Double, {0, 0, 19999, 24}}, 2},
  };
  const fs::path dir = Folder();
  StreamBudget tiny;
  tiny.waitingBytes = 1;   // every band that is not next waits in the file
  tiny.deflateBytes = 1;   // one band deflated at a time
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Reference reference = ReferencePicture(c.request);
    const std::string first = (dir / "1.png").string();
    const PosterOutcome one = Render(c.request, first, PictureFormat::Png, 1, {});
    EXPECT_EQ(one.pass.fault.has_value(), reference.faulted);
    const std::string bytes = ReadFile(first);
    EXPECT_EQ(ColourType(bytes), c.colourType);
    const PosterPicture read = ReadWholePng(first);
    EXPECT_TRUE(read.rgb == reference.rgb) << "the pixels differ from the reference pass's";
    EXPECT_EQ(read.view.fault, one.pass.fault);
    for (const unsigned threads : {1u, 2u, 7u}) {
      for (const bool spilled : {false, true}) {
        const std::string path = (dir / "again.png").string();
        const PosterOutcome again =
            Render(c.request, path, PictureFormat::Png, threads, spilled ? tiny : StreamBudget{});
        EXPECT_EQ(ReadFile(path), bytes) << threads << " threads" << (spilled ? ", spilled" : "");
        EXPECT_EQ(again.pass.fault, one.pass.fault);
        // Bands that come out of order wait in the file.
        if (spilled && c.outOfOrder) {
          EXPECT_GT(again.spilledBytes, 0u);
        }
      }
    }
    if (c.request.Area.Width <= kMaxPpmAreaSide) {
      const std::string ppm = (dir / "p.ppm").string();
      Render(c.request, ppm, PictureFormat::Ppm, 3, {});
      const std::string head = "P6\n" + std::to_string(c.request.Area.Width + 1) + " " +
                               std::to_string(c.request.Area.Height + 1) + "\n255\n";
      EXPECT_TRUE(ReadFile(ppm) == head + std::string(reference.rgb.begin(), reference.rgb.end()));
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
      << "a temporary file was left behind";
}

TEST(StreamedPoster, ARunWithoutAFileCostsThePassAlone) {
  const mandel::RenderRequest request{-0.75, 0.0, 0x1p-7, 100, kStart, PrecisionMode::Double,
                                      {0, 0, 60, 40}};
  const PosterOutcome outcome = Render(request, "", PictureFormat::Png, 2, {});
  ASSERT_TRUE(outcome.pass.status.has_value());
  mandel::ImageSurface image(61, 41);
  EXPECT_EQ(*outcome.pass.status, mandel::DrawMandel(request, image, 1));
}

}  // namespace
