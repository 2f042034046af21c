// SPDX-License-Identifier: GPL-3.0-or-later
// What mandel-render writes, read back: for each precision name the PPM file holds the
// picture that the core's pass paints for the same request in that mode, with the status
// line it returns. The view is one where the four modes paint four different pictures, so
// two names swapped, a mode ignored or a picture written wrongly (rows, columns or channels
// out of place) cannot pass.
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
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (std::size_t j = i + 1; j < pictures.size(); ++j) {
      EXPECT_FALSE(pictures[i] == pictures[j])
          << kCases[i].name << " and " << kCases[j].name << " paint the same picture here";
    }
  }
}

}  // namespace
}  // namespace mandel
