// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line options that give a view, shared by a poster's command line and a
// film's: reals read as the window reads them or as hex floats, whole numbers within
// their ranges, and a view given by options, by a poster, or by both.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fractal.h"
#include "view_chunk.h"

inline constexpr long kMaxThreads = 256;

// Ends the reading of the command line with a message that names the option.
[[noreturn]] void Refuse(const std::string& option, const std::string& why);

// A mistake on the command line of `app` (argv as given to it): the error in plain words
// (a stray argument, an option given twice or without its value, in the order written),
// then CLI11's usage line of `app` and where to read more, each line said by Say. Returns
// the exit code, 1.
int ReportMistake(const CLI::App& app, const CLI::ParseError& error, int argc,
                  const char* const* argv);

// A real as the window reads it, in extended precision, or a hex float (exact); refused
// when it is not a finite number.
long double ReadReal(const std::string& option, const std::string& text);
// Stored as the window stores its view: the extended value rounded once to a double.
double ReadDouble(const std::string& option, const std::string& text);
// --pixel-size as ReadDouble reads it, and --side-length as ReadReal does, refused where
// the value is 0 (also by underflow: "1e-400" is below the smallest double).
double ReadPixelSize(const std::string& text);
long double ReadSideLength(const std::string& text);
long ReadInteger(const std::string& option, const std::string& text, long min, long max);

// The options whose value is read by `read` as soon as CLI11 has it.
CLI::Option* AddOption(CLI::App& app, const std::string& name, const std::string& value,
                       const std::string& help, std::function<void(const std::string&)> read);

// An option whose value is a whole number from `min` to `max`, stored in `target`.
template <typename Integer>
CLI::Option* AddInteger(CLI::App& app, const std::string& name, const std::string& value,
                        const std::string& help, long min, long max,
                        std::optional<Integer>& target) {
  const std::string range = " (" + std::to_string(min) + ".." + std::to_string(max) + ")";
  return AddOption(app, name, value, help + range, [name, min, max, &target](const std::string& v) {
    target = static_cast<Integer>(ReadInteger(name, v, min, max));
  });
}

// The view's options as given on the command line; what is not given comes from a
// poster or from the defaults.
struct GivenView {
  std::optional<double> centerX, centerY, pixelSize;
  std::optional<std::string> sideLength;  // the text, read as ReadSideLength reads it
  std::optional<std::int32_t> width, height;
  std::optional<std::uint32_t> depth;     // above 65535 only in proven
  std::optional<mandel::PrecisionMode> mode;
  bool proven = false;                    // --precision proven
  std::optional<mandel::ColourParams> colours;
  // The texts of --center-x, --center-y and --pixel-size (and sideLength), read once the
  // precision is known: by ReadShallowTexts into the numbers above, or exactly
  // (proven_options.h).
  std::optional<std::string> centerXText, centerYText, pixelSizeText;
};

// The greatest depth of the shallow precisions, and a mistake's words for a depth beyond it.
inline constexpr std::uint32_t kMaxShallowDepth = 65535;
std::string DepthBeyondShallow(std::uint32_t depth);

// --center-x, --center-y, --pixel-size, --side-length, --width, --height, --depth,
// --precision and --colours, read into `given` (of a poster's command line or a film's):
// --precision takes proven too, --depth goes up to 100,000,000, and the view's texts are
// kept to be read once the precision is known (ReadShallowTexts, or proven_options.h).
void AddViewOptions(CLI::App& app, GivenView& given);

// --location FILE (a deep-zoom location file, its name into `location`), with `help`;
// it excludes the view's centre and size options, which the file gives.
CLI::Option* AddLocationOption(CLI::App& app, const std::string& help, std::optional<std::string>& location);

// The kept texts of `given` read as the shallow precisions read them (ReadDouble,
// ReadPixelSize, ReadSideLength), in the order of the options; a depth above 65535
// refused. Throws CLI::ValidationError naming the option.
void ReadShallowTexts(GivenView& given);

// The view of the options (read as numbers), over that of the shallow `poster` where
// there is one (given by the option `posterOption`), else over the window's start view
// (then the centre, width, height and a size are required). With a new width and no size
// given, the poster's side length is kept: the picture covers the same part of the plane.
// Throws CLI::ParseError for what is missing or refused, also for a depth above 65535, a
// side length that gives a pixel size of 0 or none over the width, and for a poster whose
// pixel size is 0.
mandel::RenderRequest Combine(const GivenView& given, const std::optional<PosterView>& poster,
                              const std::string& posterOption = "--from");

// The options of a poster's pixels as given on the command line.
struct GivenPixels {
  std::optional<std::int32_t> supersample;
  std::optional<int> bitDepth;
  bool counts = false;
};

// --supersample and --bit-depth, and where `counts` --counts, read into `given`; else
// --counts is refused with a message of its own (not shown in --help).
void AddPixelOptions(CLI::App& app, GivenPixels& given, bool counts);

// The pixels of the options over those of `poster` where there is one, into `view`, whose
// request is combined already. Throws CLI::ParseError for counts beside --bit-depth or
// beside a factor above 1 (given, or taken over from the poster: then the message says
// to add --supersample 1).
void CombinePixels(const GivenPixels& given, const std::optional<PosterView>& poster, PosterView& view);
