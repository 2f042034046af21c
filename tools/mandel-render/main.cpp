// mandel-render: runs the window's render pass headless and writes the picture as a PPM.
//
// Exit codes: 0 the pass finished (status text on stdout); 1 a malformed command line
// or an output file that cannot be written; 2 an arithmetic fault ended the pass (its
// description on stderr, the partial picture still written).
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fault.h"
#include "fractal.h"
#include "image_surface.h"
#include "render_pass.h"

namespace {

constexpr const char* kUsage =
    "usage: mandel-render --center-x X --center-y Y --pixel-size P --width W --height H\n"
    "                     [--depth N] [--precision single|real48|double|extended]\n"
    "                     [--colours rs,ri,ro,gs,gi,go,bs,bi,bo] [--output FILE]\n"
    "                     [--threads T] [--pass shipped|reference]\n"
    "  X, Y, P   finite reals (decimal or hex floats)\n"
    "  W, H      the drawing area's size, 0..16383; the picture is (W+1) x (H+1) pixels\n"
    "  N         the iteration depth, 0..65535 (default 1024)\n"
    "  precision the format of the sample coordinates (default extended)\n"
    "  colours   step, interval, offset of red, green, blue (default -4,1,255,-4,1,255,4,1,0)\n"
    "  FILE      a binary PPM (P6) of the picture; without it only the status is printed\n"
    "  T         worker threads, 0..256; 0 (the default) is one per core\n"
    "  pass      reference: the straight single-thread pass with the plain kernel, the\n"
    "            yardstick for timings (ignores --threads); the picture is the same\n";

// The largest drawing area side: keeps the picture within a gigabyte.
constexpr long kMaxSide = 16383;

constexpr long kMaxThreads = 256;

struct Options {
  mandel::RenderRequest request;
  std::string output;
  unsigned threads = 0;
  bool reference = false;
};

bool ReadReal(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(out);
}

bool ReadInteger(const char* text, long min, long max, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && errno == 0 && out >= min && out <= max;
}

bool ReadColours(const char* text, mandel::ColourParams& out) {
  // In the order step, interval, offset for red, then green, then blue.
  std::int32_t* fields[] = {&out.RedStep,  &out.RedInt,  &out.RedOffset,
                            &out.GreenStep, &out.GreenInt, &out.GreenOffset,
                            &out.BlueStep,  &out.BlueInt,  &out.BlueOffset};
  std::string rest = text;
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const std::size_t comma = rest.find(',');
    const bool last = i + 1 == std::size(fields);
    if (last != (comma == std::string::npos)) return false;
    long value = 0;
    if (!ReadInteger(rest.substr(0, comma).c_str(), INT32_MIN, INT32_MAX, value)) return false;
    *fields[i] = static_cast<std::int32_t>(value);
    if (!last) rest.erase(0, comma + 1);
  }
  return true;
}

bool ReadPass(std::string_view text, bool& reference) {
  reference = text == "reference";
  return reference || text == "shipped";
}

bool ReadPrecision(std::string_view text, mandel::PrecisionMode& out) {
  using enum mandel::PrecisionMode;
  struct Name { std::string_view text; mandel::PrecisionMode mode; };
  constexpr Name kNames[] = {{"single", Single}, {"real48", Real48}, {"double", Double},
                             {"extended", Extended}};
  for (const auto& n : kNames) {
    if (text == n.text) {
      out = n.mode;
      return true;
    }
  }
  return false;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o{};
  o.request.Colours = mandel::ColourParams{-4, -4, 4, 1, 1, 1, 255, 255, 0};
  o.request.Mode = mandel::PrecisionMode::Extended;
  long depth = 1024, width = 0, height = 0, threads = 0;

  struct Option { std::string_view name; std::function<bool(const char*)> read; };
  const Option kOptions[] = {
      {"--center-x", [&](const char* v) { return ReadReal(v, o.request.CenterX); }},
      {"--center-y", [&](const char* v) { return ReadReal(v, o.request.CenterY); }},
      {"--pixel-size", [&](const char* v) { return ReadReal(v, o.request.PixelSize); }},
      {"--width", [&](const char* v) { return ReadInteger(v, 0, kMaxSide, width); }},
      {"--height", [&](const char* v) { return ReadInteger(v, 0, kMaxSide, height); }},
      {"--depth", [&](const char* v) { return ReadInteger(v, 0, 65535, depth); }},
      {"--precision", [&](const char* v) { return ReadPrecision(v, o.request.Mode); }},
      {"--colours", [&](const char* v) { return ReadColours(v, o.request.Colours); }},
      {"--output", [&](const char* v) { o.output = v; return !o.output.empty(); }},
      {"--threads", [&](const char* v) { return ReadInteger(v, 0, kMaxThreads, threads); }},
      {"--pass", [&](const char* v) { return ReadPass(v, o.reference); }},
  };
  constexpr std::string_view kRequired[] = {"--center-x", "--center-y", "--pixel-size",
                                            "--width", "--height"};

  std::set<std::string_view> seen;
  for (int i = 1; i < argc; i += 2) {
    const Option* option = nullptr;
    for (const auto& candidate : kOptions) {
      if (argv[i] == candidate.name) option = &candidate;
    }
    if (option == nullptr || i + 1 >= argc || !option->read(argv[i + 1])) return std::nullopt;
    seen.insert(option->name);
  }
  for (const std::string_view name : kRequired) {
    if (!seen.contains(name)) return std::nullopt;
  }
  o.request.MaxIter = static_cast<std::uint16_t>(depth);
  o.threads = static_cast<unsigned>(threads);
  o.request.Area = mandel::AreaGeometry{0, 0, static_cast<std::int32_t>(width),
                                        static_cast<std::int32_t>(height)};
  return o;
}

// Binary PPM: the header, then red, green, blue bytes row by row from the top left.
bool WritePpm(const mandel::ImageSurface& image, const std::string& path) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << image.Width() << ' ' << image.Height() << "\n255\n";
  std::vector<char> row(static_cast<std::size_t>(image.Width()) * 3);
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      const std::uint32_t colour = image.Pixel(x, y);
      for (int channel = 0; channel < 3; ++channel) {
        row[static_cast<std::size_t>(x) * 3 + channel] =
            static_cast<char>((colour >> (8 * channel)) & 0xFF);
      }
    }
    file.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::cout << kUsage;
    return 0;
  }
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 1;
  }
  const mandel::AreaGeometry& area = options->request.Area;
  mandel::ImageSurface image(area.Width + 1, area.Height + 1);
  std::optional<std::string> status;
  int exitCode = 0;
  try {
    status = options->reference ? mandel::DrawMandelReference(options->request, image)
                                : mandel::DrawMandel(options->request, image, options->threads);
  } catch (const mandel::ArithmeticFault& fault) {
    std::cerr << fault.what() << '\n';
    exitCode = 2;
  }
  if (!options->output.empty() && !WritePpm(image, options->output)) {
    std::cerr << "mandel-render: cannot write " << options->output << '\n';
    return 1;
  }
  if (status) std::cout << *status << '\n';
  return exitCode;
}
