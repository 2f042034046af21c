// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_options.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "checked_arith.h"
#include "fault.h"
#include "numtext.h"
#include "view.h"
#include "view_texts.h"

namespace {

// ReadCommandLine prints this on stderr after a refused command line, while the text of --help is
// put together by CLI11 from kDescription and the options registered below. The two are separate,
// so a new or renamed option has to be entered here by hand as well.
constexpr const char* kUsage =
    "usage: mandel-render --center-x X --center-y Y (--pixel-size P | --side-length L)\n"
    "                     --width W --height H [--depth N]\n"
    "                     [--precision single|real48|double|extended]\n"
    "                     [--colours rs,ri,ro,gs,gi,go,bs,bi,bo] [--output FILE]\n"
    "                     [--threads T] [--pass shipped|reference] [--timing]\n"
    "       mandel-render --from POSTER [any option above]\n"
    "       mandel-render --info POSTER\n";

constexpr const char* kDescription =
    "Renders one view of the Mandelbrot set headless, with the window's render pass.\n"
    "Reals are read as the window writes them, with a decimal comma or point\n"
    "(\"-0,1422764227642276\", \" 1,00000000000E-0007\"), or as hex floats (0x1p-7). With\n"
    "the texts of the window's X, Y, Seitenlänge and Iterationstiefe, its colours and\n"
    "precision, and its drawing area's size as W and H, the picture is the window's.\n"
    "Exit codes: 0 the pass finished (status text on stdout); 1 a mistake on the\n"
    "command line or an output file that cannot be written; 2 an arithmetic fault\n"
    "ended the pass (its description on stderr, the partial picture still written).\n";

constexpr long kMaxThreads = 256;

// The exception is a CLI::ParseError, so whether an option's reader or Combine throws it, it ends
// in the one catch of ReadCommandLine, which prints it and returns 1. Being noreturn, it lets
// ReadDouble end in a catch block without a return value.
[[noreturn]] void Refuse(const std::string& option, const std::string& why) {
  throw CLI::ValidationError(option, why);
}

// Looks at the prefix only, after one optional sign; the digits are left to strtold. "-0x1p-7"
// passes, and so does a bare "0x", which ReadReal then refuses because strtold stops at the 'x'.
bool IsHexFloat(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// A real as the window reads it, in extended precision, or a hex float (exact).
long double ReadReal(const std::string& option, const std::string& text) {
  // Stays empty when the text is no number, so that the hex and the decimal branch share the
  // refusals below.
  std::optional<long double> value;
  try {
    if (IsHexFloat(text)) {
      char* end = nullptr;
      const long double hex = std::strtold(text.c_str(), &end);
      // strtold stops at the first character it cannot use, so "0x1p-7z" leaves end on the 'z' and
      // the value empty. Only a text read to its end counts.
      if (*end == '\0') value = hex;
    } else {
      value = mandel::ParseWholeReal(text);
    }
  } catch (const mandel::ArithmeticFault&) {
    Refuse(option, "'" + text + "' is beyond the range of reals");
  }
  if (!value) Refuse(option, "'" + text + "' is not a number");
  // strtold does not throw on overflow: a hex float too large for a long double comes back as
  // infinity and is caught here.
  if (!std::isfinite(*value)) Refuse(option, "'" + text + "' is not finite");
  return *value;
}

// Stored as the window stores its view: the extended value rounded once to a double.
double ReadDouble(const std::string& option, const std::string& text) {
  const long double value = ReadReal(option, text);
  try {
    return mandel::ToDouble(value);
  } catch (const mandel::ArithmeticFault&) {
    Refuse(option, "'" + text + "' is beyond the range of doubles");
  }
}

// Reads a decimal whole number that must fill the text to its end and lie within min and max, both
// included. The casts of the callers rely on that range: it has to fit the type they store into.
long ReadInteger(const std::string& option, const std::string& text, long min, long max) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value would refuse a
  // good number. The check matters where long has 32 bits: "3000000000" is then clamped to
  // 2147483647, which is within the range for colours, and only errno tells.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || errno != 0 || value < min || value > max) {
    Refuse(option, "'" + text + "' is not a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max));
  }
  return value;
}

mandel::ColourParams ReadColours(const std::string& text) {
  // In the order step, interval, offset for red, then green, then blue.
  mandel::ColourParams colours{};
  // The position in the list picks the field, so this order is the format of --colours and must
  // agree with its help text.
  std::int32_t* fields[] = {&colours.RedStep,   &colours.RedInt,   &colours.RedOffset,
                            &colours.GreenStep, &colours.GreenInt, &colours.GreenOffset,
                            &colours.BlueStep,  &colours.BlueInt,  &colours.BlueOffset};
  std::string rest = text;
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    // Each round cuts one number off the front of rest: "-4,1,255,..." has its first comma at 2,
    // gives "-4" and loses three characters. In the last round there is no comma, and substr up to
    // npos takes what remains.
    const std::size_t comma = rest.find(',');
    const bool last = i + 1 == std::size(fields);
    // A comma must follow each number but the ninth. With eight numbers the comma is missing at i
    // = 7; with ten there is still one at i = 8; both are refused.
    if (last != (comma == std::string::npos)) {
      Refuse("--colours", "'" + text + "' is not nine whole numbers");
    }
    *fields[i] = static_cast<std::int32_t>(
        ReadInteger("--colours", rest.substr(0, comma), INT32_MIN, INT32_MAX));
    if (!last) rest.erase(0, comma + 1);
  }
  return colours;
}

mandel::PrecisionMode ReadPrecision(const std::string& text) {
  const std::optional<mandel::PrecisionMode> mode = PrecisionOfName(text);
  if (!mode) Refuse("--precision", "'" + text + "' is none of single, real48, double, extended");
  return *mode;
}

// The options whose value is read by `read` as soon as CLI11 has it.
CLI::Option* AddOption(CLI::App& app, const std::string& name, const std::string& value,
                       const std::string& help, std::function<void(const std::string&)> read) {
  return app.add_option_function<std::string>(name, std::move(read), help)->type_name(value);
}

// An option whose value is a whole number from `min` to `max`, stored in `target`.
template <typename Integer>
CLI::Option* AddInteger(CLI::App& app, const std::string& name, const std::string& value,
                        const std::string& help, long min, long max,
                        std::optional<Integer>& target) {
  const std::string range = " (" + std::to_string(min) + ".." + std::to_string(max) + ")";
  // The callback runs during parse, after this function has returned, so name and the limits are
  // captured by value. target is captured by reference and must outlive the parse.
  return AddOption(app, name, value, help + range, [name, min, max, &target](const std::string& v) {
    target = static_cast<Integer>(ReadInteger(name, v, min, max));
  });
}

// The view's options as given on the command line; what is not given comes from the
// poster of --from or from the defaults.
struct GivenView {
  // An empty optional means the option was not given, which keeps an explicit 0, as in --depth 0,
  // apart from a value to be taken from the poster or the defaults.
  std::optional<double> centerX, centerY, pixelSize;
  // Kept in extended precision, unlike the fields above, so that the pixel size is derived from
  // the side length before any rounding to double.
  std::optional<long double> sideLength;
  std::optional<std::int32_t> width, height;
  std::optional<std::uint16_t> depth;
  std::optional<mandel::PrecisionMode> mode;
  std::optional<mandel::ColourParams> colours;
};

// The poster's side length as the window reads it from the text --info prints for it,
// so that a new width covers what the poster covers, as the window does when its drawing
// area changes.
std::optional<long double> PosterSideLength(const mandel::RenderRequest& poster) {
  // Where there is no such text the result is empty, and Combine then keeps the poster's pixel
  // size.
  const std::optional<std::string> text = SideLengthText(poster.PixelSize, poster.Area.Width);
  if (!text) return std::nullopt;
  return mandel::ParseWholeReal(*text);
}

// Starts from the poster's request or from the defaults, lays the given options over it, and last
// derives the pixel size if a side length is to be kept or was given. Throws a CLI::ParseError for
// a missing option or an impossible pixel size.
mandel::RenderRequest Combine(const GivenView& given, const std::optional<PosterView>& poster) {
  mandel::RenderRequest request{};
  std::optional<long double> sideLength = given.sideLength;
  if (poster) {
    request = poster->request;
    // Only a new width without a size of its own keeps the side length. A poster of side length
    // 0,0001 over a width of 1000 has a pixel size of about 1e-7; --width 2000 makes it about
    // 5e-8. A new height alone leaves the pixel size as it is.
    if (given.width && !given.sideLength && !given.pixelSize) {
      // This has to come before the given width is laid over the request, since the side length
      // belongs to the poster's own width.
      sideLength = PosterSideLength(request);
    }
  } else {
    // Grouped by steps, intervals and offsets, not by colour as in --colours, where the same
    // values read -4,1,255,-4,1,255,4,1,0.
    request.Colours = mandel::ColourParams{-4, -4, 4, 1, 1, 1, 255, 255, 0};
    request.Mode = mandel::PrecisionMode::Extended;
    request.MaxIter = 1024;
    // Without a poster nothing else supplies these four; the first one missing, in this order, is
    // the one reported.
    for (const auto& [name, isGiven] : {std::pair{"--center-x", given.centerX.has_value()},
                                        {"--center-y", given.centerY.has_value()},
                                        {"--width", given.width.has_value()},
                                        {"--height", given.height.has_value()}}) {
      if (!isGiven) throw CLI::RequiredError(name);
    }
    if (!given.sideLength && !given.pixelSize) {
      throw CLI::RequiredError("--pixel-size or --side-length");
    }
  }
  request.CenterX = given.centerX.value_or(request.CenterX);
  request.CenterY = given.centerY.value_or(request.CenterY);
  request.PixelSize = given.pixelSize.value_or(request.PixelSize);
  request.Area.Width = given.width.value_or(request.Area.Width);
  request.Area.Height = given.height.value_or(request.Area.Height);
  request.MaxIter = given.depth.value_or(request.MaxIter);
  request.Mode = given.mode.value_or(request.Mode);
  request.Colours = given.colours.value_or(request.Colours);
  // Runs after the width is final, because the pixel size is the side length spread over that
  // width, and replaces the pixel size set above.
  if (sideLength) {
    try {
      request.PixelSize = mandel::PixelSizeForSide(*sideLength, request.Area.Width);
    } catch (const mandel::ArithmeticFault& fault) {
      // Without --side-length the side length can only have come from the poster because of a new
      // --width, so that option is named. A width of 0 is within the option's range, yet no side
      // length gives a pixel size over it.
      Refuse(given.sideLength ? "--side-length" : "--width",
             std::string("no pixel size over a width of ") + std::to_string(request.Area.Width) +
                 ": " + fault.what());
    }
  }
  return request;
}

}  // namespace

// Returns an exit code when the program should end at once: 0 after --help or --version, 1 after a
// mistake or an unreadable poster. An empty result means go on, with either options.info or
// options.request filled in. The calls before the parse only register callbacks, which store into
// the locals given, from and threads and into options; what depends on several options together is
// settled after it.
std::optional<int> ReadCommandLine(int argc, char** argv, PosterOptions& options) {
  GivenView given;
  std::optional<std::string> from;

  CLI::App app(kDescription, "mandel-render");
  app.set_version_flag("--version", std::string("mandel-render ") + ProgramVersion());
  AddOption(app, "--center-x", "X", "the real part of the view's centre",
            [&](const std::string& v) { given.centerX = ReadDouble("--center-x", v); });
  AddOption(app, "--center-y", "Y", "the imaginary part of the view's centre (it grows downward)",
            [&](const std::string& v) { given.centerY = ReadDouble("--center-y", v); });
  CLI::Option* pixelSize =
      AddOption(app, "--pixel-size", "P", "plane units per pixel",
                [&](const std::string& v) { given.pixelSize = ReadDouble("--pixel-size", v); });
  CLI::Option* side =
      AddOption(app, "--side-length", "L",
                "the side length of the view over the drawing area's width, as the window's\n"
                "Seitenlänge field; the pixel size is derived as the window derives it",
                [&](const std::string& v) { given.sideLength = ReadReal("--side-length", v); });
  // CLI11 applies the exclusion both ways, so Combine never has to choose between a given pixel
  // size and a given side length.
  side->excludes(pixelSize);
  AddInteger(app, "--width", "W", "the drawing area's width; the picture is W+1 pixels wide", 0,
             kMaxAreaSide, given.width);
  AddInteger(app, "--height", "H", "the drawing area's height; the picture is H+1 pixels high", 0,
             kMaxAreaSide, given.height);
  AddInteger(app, "--depth", "N", "the iteration depth, 1024 unless given", 0, 65535, given.depth);
  AddOption(app, "--precision", "MODE",
            "single, real48, double or extended (default): the format of the sample coordinates",
            [&](const std::string& v) { given.mode = ReadPrecision(v); });
  AddOption(app, "--colours", "LIST",
            "step, interval, offset of red, green, blue (default -4,1,255,-4,1,255,4,1,0)",
            [&](const std::string& v) { given.colours = ReadColours(v); });
  // Only the path is kept here. The poster is read after the parse, once --info has been ruled
  // out, so the order of the options on the command line does not matter.
  AddOption(app, "--from", "POSTER",
            "render the view of a PNG poster that mandel-render wrote; the options above,\n"
            "given beside it, override its values. A new --width alone keeps the side\n"
            "length: the picture covers the same part of the plane with more pixels",
            [&](const std::string& v) { from = v; });
  CLI::Option* info =
      AddOption(app, "--info", "POSTER",
                "print the view of a PNG poster: the texts of the window's fields (to be typed\n"
                "into them) and the exact command line that renders it; renders nothing",
                [&](const std::string& v) { options.info = v; });
  AddOption(app, "-o,--output", "FILE",
            "the picture as FILE.png or FILE.ppm (binary P6); without it only the status\n"
            "is printed. A PNG carries its view in a text chunk (see --info). The file is\n"
            "written under a temporary name and renamed when complete",
            [&](const std::string& v) {
              // The format is settled during the parse, so a wrong ending is refused before any
              // time goes into a render.
              const std::optional<PictureFormat> format = FormatOfFile(v);
              if (!format) Refuse("--output", "'" + v + "' ends in neither .png nor .ppm");
              options.output = v;
              options.format = *format;
            });
  std::optional<unsigned> threads;
  AddInteger(app, "--threads", "T", "worker threads; 0, the default, is one per core", 0,
             kMaxThreads, threads);
  AddOption(app, "--pass", "PASS",
            "shipped (default) or reference: the straight single-thread pass with the plain\n"
            "kernel, the yardstick for timings (ignores --threads); the picture is the same",
            [&](const std::string& v) {
              options.reference = v == "reference";
              if (!options.reference && v != "shipped") {
                Refuse("--pass", "'" + v + "' is neither shipped nor reference");
              }
            });

  app.add_flag("--timing", options.timing,
               "print the render pass's own wall time on stderr (\"pass N us\"), without the\n"
               "process's start and the writing of the file: what benchmarks compare; and\n"
               "with an output file the time its writing took (\"write N us\")");

  // Combine is inside this block too, so a missing option or an impossible pixel size is reported
  // in the same way as a mistake that CLI11 finds itself.
  try {
    app.parse(argc, argv);
    options.threads = threads.value_or(0);
    if (info->count() > 0) {
      // Walking the registered options, flags included, makes --info exclude those added later
      // without a further entry.
      for (const CLI::Option* option : app.get_options()) {
        if (option != info && option->count() > 0) {
          throw CLI::ExcludesError("--info", option->get_name());
        }
      }
      // Leaves before Combine, which would otherwise demand a centre and a size; options.request
      // is not set on this path.
      return std::nullopt;
    }
    std::optional<PosterView> poster;
    if (from) {
      try {
        // A failure here is not a CLI::ParseError and has its own catch: the message goes out
        // without the usage text, as the command line itself was well formed.
        poster = ReadViewChunk(*from);
      } catch (const PictureFileError& error) {
        std::cerr << "mandel-render: " << error.what() << '\n';
        return 1;
      }
    }
    options.request = Combine(given, poster);
  } catch (const CLI::ParseError& error) {
    // CLI11 reports --help and --version as exceptions with exit code 0; app.exit prints their
    // text and returns that 0.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::cerr << "mandel-render: " << error.what() << '\n'
              << kUsage << "Run with --help for more information.\n";
    return 1;
  }
  return std::nullopt;
}
