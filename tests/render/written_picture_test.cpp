// SPDX-License-Identifier: GPL-3.0-or-later
// What mandel-render writes, read back: for each precision name the PPM and PNG files hold
// the picture that the core's pass paints for the same request in that mode, with the
// status line it returns. The view is one where the four modes paint four different
// pictures, so two names swapped, a mode ignored or a picture written wrongly (rows,
// columns or channels out of place) cannot pass. A poster rendered again from its own
// view (--from) is the same file.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fractal.h"
#include "image_surface.h"
#include "numtext.h"
#include "picture_file.h"
#include "view.h"
#include "view_texts.h"

namespace mandel {
namespace {

struct ProcessRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

ProcessRun Execute(const std::string& command) {
  ProcessRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

// An exact text of a double: a hex float.
std::string Exact(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// The options of a request, all but the precision.
std::string Options(const RenderRequest& r) {
  const ColourParams& k = r.Colours;
  std::string colours;
  for (const std::int32_t value : {k.RedStep, k.RedInt, k.RedOffset, k.GreenStep, k.GreenInt,
                                   k.GreenOffset, k.BlueStep, k.BlueInt, k.BlueOffset}) {
    if (!colours.empty()) colours += ',';
    colours += std::to_string(value);
  }
  return " --center-x " + Exact(r.CenterX) + " --center-y " + Exact(r.CenterY) +
         " --pixel-size " + Exact(r.PixelSize) + " --width " + std::to_string(r.Area.Width) +
         " --height " + std::to_string(r.Area.Height) + " --depth " + std::to_string(r.MaxIter) +
         " --colours " + colours;
}

struct Picture {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, red, green, blue
  bool operator==(const Picture&) const = default;
};

// A binary PPM with 8-bit channels and nothing after its pixels; a picture of size 0 x 0
// where the file is anything else.
Picture ReadPpm(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::istringstream in(bytes);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // One whitespace character ends the header.
  if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0 || in.get() != '\n') {
    return {};
  }
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  if (bytes.size() - start != static_cast<std::size_t>(width) * height * 3) return {};
  return {width, height, std::vector<std::uint8_t>(bytes.begin() + start, bytes.end())};
}

Picture CorePicture(const RenderRequest& request, std::string& status) {
  ImageSurface image(request.Area.Width + 1, request.Area.Height + 1);
  status = DrawMandel(request, image);
  Picture picture{image.Width(), image.Height(), {}};
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      const std::uint32_t colour = image.Pixel(x, y);
      for (const int shift : {0, 8, 16}) picture.rgb.push_back((colour >> shift) & 0xFF);
    }
  }
  return picture;
}

TEST(MandelRender, EachPrecisionWritesThePictureOfItsMode) {
  // Off the axis and deep enough for single and six-byte precision to lump neighbouring
  // pixels together and for double and extended to round apart. Channels of their own
  // (red rises, green falls, blue by twos) and a width unlike the height.
  RenderRequest request{-0.7436438870371587, 0.1318259042053988, 1e-7, 512,
                        ColourParams{8, -4, 4, 1, 1, 2, 0, 255, 60},
                        PrecisionMode::Extended, AreaGeometry{0, 0, 60, 44}};
  struct Case { const char* name; PrecisionMode mode; };
  constexpr Case kCases[] = {{"single", PrecisionMode::Single},
                             {"real48", PrecisionMode::Real48},
                             {"double", PrecisionMode::Double},
                             {"extended", PrecisionMode::Extended}};
  std::vector<Picture> pictures;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    request.Mode = c.mode;
    std::string status;
    const Picture want = CorePicture(request, status);
    const std::string file = std::string(WORK_DIR) + "/written_picture_" + c.name + ".ppm";
    std::remove(file.c_str());
    const ProcessRun run = Execute(std::string("'") + MANDEL_RENDER + "'" + Options(request) +
                                   " --precision " + c.name + " --output '" + file + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, status + "\n");
    const Picture got = ReadPpm(file);
    EXPECT_EQ(got.width, request.Area.Width + 1);
    EXPECT_EQ(got.height, request.Area.Height + 1);
    EXPECT_TRUE(got == want) << "the written picture is not the core's picture in this mode";
    pictures.push_back(want);

    const std::string png = std::string(WORK_DIR) + "/written_picture_" + c.name + ".png";
    EXPECT_EQ(Execute(std::string("'") + MANDEL_RENDER + "'" + Options(request) + " --precision " +
                      c.name + " --output '" + png + "'").exitCode, 0);
    const PosterPicture poster = ReadWholePng(png);
    EXPECT_TRUE((Picture{poster.width, poster.height, poster.rgb} == want))
        << "the PNG is not the core's picture in this mode";
    EXPECT_EQ(poster.view.request.Mode, c.mode);
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (std::size_t j = i + 1; j < pictures.size(); ++j) {
      EXPECT_FALSE(pictures[i] == pictures[j])
          << kCases[i].name << " and " << kCases[j].name << " paint the same picture here";
    }
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A poster, rendered again from nothing but its own file, is the same file: same pixels,
// same view, in every precision, for views at the start, deep at the boundary, off the
// axis with the picture turned (a negative pixel size) and of a single column.
TEST(MandelRender, APosterRenderedFromItsViewIsTheSameFile) {
  const ColourParams colours{8, -4, 4, 1, 1, 2, 0, 255, 60};
  struct View { const char* name; RenderRequest request; };
  const View kViews[] = {
      {"start", {0, 0, 0x1.0c268bf0eaa1cp-7, 1024, colours, PrecisionMode::Extended, {0, 0, 61, 61}}},
      {"deep", {-0.7436438870371587, 0.1318259042053988, 1e-10, 3000, colours, PrecisionMode::Extended,
                {0, 0, 50, 37}}},
      {"turned", {-0.75, 0.1, -0.003, 200, colours, PrecisionMode::Extended, {0, 0, 40, 20}}},
      {"column", {-1.25, 0.0, 0.01, 100, colours, PrecisionMode::Extended, {0, 0, 0, 30}}},
  };
  for (const auto& v : kViews) {
    for (const char* precision : {"single", "real48", "double", "extended"}) {
      SCOPED_TRACE(std::string(v.name) + " " + precision);
      const std::string first = std::string(WORK_DIR) + "/from_first.png";
      const std::string again = std::string(WORK_DIR) + "/from_again.png";
      std::remove(again.c_str());
      const ProcessRun run = Execute(std::string("'") + MANDEL_RENDER + "'" + Options(v.request) +
                                     " --precision " + precision + " -o '" + first + "'");
      ASSERT_EQ(run.exitCode, 0) << run.output;
      const ProcessRun rerun = Execute(std::string("'") + MANDEL_RENDER + "' --from '" + first +
                                       "' -o '" + again + "'");
      EXPECT_EQ(rerun.output, run.output);
      EXPECT_EQ(rerun.exitCode, 0);
      EXPECT_TRUE(ReadBytes(again) == ReadBytes(first)) << "not the same file";
    }
  }
}

// With a new width the picture covers the same side length as the window derives it:
// the poster's side length text over the new width, as if typed into a window whose
// drawing area has that width; a new height alone keeps the pixel size.
TEST(MandelRender, APosterFromAnotherWidthCoversTheSameSide) {
  const std::string dir = WORK_DIR;
  const RenderRequest small{-0.7436438870371587, 0.1318259042053988, 3e-7, 600,
                            ColourParams{-4, -4, 4, 1, 1, 1, 255, 255, 0},
                            PrecisionMode::Double, AreaGeometry{0, 0, 100, 80}};
  ASSERT_EQ(Execute(std::string("'") + MANDEL_RENDER + "'" + Options(small) +
                    " --precision double -o '" + dir + "/narrow.png'").exitCode, 0);
  const std::string side = *SideLengthText(small.PixelSize, small.Area.Width);
  struct Case { std::int32_t width, height; const char* options; };
  const Case kCases[] = {{400, 80, "--width 400"}, {100, 320, "--height 320"},
                         {307, 211, "--width 307 --height 211"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(Execute(std::string("'") + MANDEL_RENDER + "' --from '" + dir + "/narrow.png' " +
                      c.options + " -o '" + dir + "/wide.png'").exitCode, 0);
    const PosterView wide = ReadViewChunk(dir + "/wide.png");
    EXPECT_EQ(wide.request.Area.Width, c.width);
    EXPECT_EQ(wide.request.Area.Height, c.height);
    const double want = c.width == small.Area.Width
                            ? small.PixelSize
                            : PixelSizeForSide(*ParseWholeReal(side), c.width);
    EXPECT_EQ(wide.request.PixelSize, want);
    // The side length it covers is the poster's, to the rounding of the pixel size.
    EXPECT_NEAR(wide.request.PixelSize * c.width / (small.PixelSize * small.Area.Width), 1.0, 1e-15);

    // The same picture as the window's texts for the new size give.
    const std::string direct = std::string("'") + MANDEL_RENDER + "' --center-x '" +
                               CentreText(small.CenterX) + "' --center-y '" +
                               CentreText(small.CenterY) + "' --side-length '" + side +
                               "' --width " + std::to_string(c.width) + " --height " +
                               std::to_string(c.height) + " --depth 600 --precision double";
    ASSERT_EQ(Execute(direct + " -o '" + dir + "/typed.png'").exitCode, 0);
    EXPECT_TRUE(ReadWholePng(dir + "/typed.png").rgb == ReadWholePng(dir + "/wide.png").rgb);
  }
}

// Posters written before rows were streamed (bands primed with the rows before them, the
// Up filter across bands, palettes of the colours painted) still read, and --from renders
// them again pixel for pixel: a palette picture of two such bands, an RGB picture, and a
// faulted pass (exit 2, the same partial picture).
TEST(MandelRender, EarlierPostersRenderAgainPixelForPixel) {
  const std::string dir = WORK_DIR;
  struct Case { const char* file; int exitCode; };
  const Case kCases[] = {{"earlier-palette.png", 0}, {"earlier-rgb.png", 0}, {"earlier-fault.png", 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string earlier = std::string(DATA_DIR) + "/" + c.file;
    ASSERT_EQ(Execute(std::string("'") + MANDEL_RENDER + "' --from '" + earlier + "' -o '" + dir +
                      "/again.png'").exitCode, c.exitCode);
    const PosterPicture before = ReadWholePng(earlier);
    const PosterPicture after = ReadWholePng(dir + "/again.png");
    EXPECT_TRUE(after.rgb == before.rgb);
    EXPECT_EQ(after.view.fault, before.view.fault);
  }
}

}  // namespace
}  // namespace mandel
