// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "checked_arith.h"
#include "fault.h"
#include "numtext.h"
#include "view.h"
#include "view_texts.h"

// Turns the texts of the view options into checked values and merges them with an optional poster
// into one render request. AddViewOptions registers a callback for each option, which reads the
// text during parsing and stores the value in a GivenView; Combine runs after parsing and fills
// what was not given. The readers report bad input through Refuse, which throws under the option's
// name, so a reader that returns has a usable value.
[[noreturn]] void Refuse(const std::string& option, const std::string& why) {
  throw CLI::ValidationError(option, why);
}

namespace {

// Looks at the prefix alone, after one optional sign. A bare "0x" passes too, and ReadReal then
// refuses it, as strtold stops at the x.
bool IsHexFloat(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

// Hex floats go to strtold, all other texts to ParseWholeReal. The value stays empty where the
// text is no number, and an arithmetic fault is refused as out of range.
long double ReadReal(const std::string& option, const std::string& text) {
  std::optional<long double> value;
  try {
    if (IsHexFloat(text)) {
      char* end = nullptr;
      const long double hex = std::strtold(text.c_str(), &end);
      // The whole text must be used up: "0x1p3z" stops at the z and leaves the value empty.
      if (*end == '\0') value = hex;
    } else {
      value = mandel::ParseWholeReal(text);
    }
  } catch (const mandel::ArithmeticFault&) {
    Refuse(option, "'" + text + "' is beyond the range of reals");
  }
  if (!value) Refuse(option, "'" + text + "' is not a number");
  // strtold gives infinity for a hex float that is too large, such as 0x1p99999, and raises no
  // ArithmeticFault, so that case is caught here.
  if (!std::isfinite(*value)) Refuse(option, "'" + text + "' is not finite");
  return *value;
}

// Narrows what ReadReal accepted; where long double is wider than double, a number can pass there
// and still be refused here.
double ReadDouble(const std::string& option, const std::string& text) {
  const long double value = ReadReal(option, text);
  try {
    return mandel::ToDouble(value);
  } catch (const mandel::ArithmeticFault&) {
    Refuse(option, "'" + text + "' is beyond the range of doubles");
  }
}

long ReadInteger(const std::string& option, const std::string& text, long min, long max) {
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older error left in it would refuse a
  // good number.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // In order: no digits at all, characters left over, overflow, out of bounds. The errno test is
  // needed beside the bounds, because an overflowing text comes back as LONG_MAX or LONG_MIN,
  // which may itself be a permitted bound.
  if (end == text.c_str() || *end != '\0' || errno != 0 || value < min || value > max) {
    Refuse(option, "'" + text + "' is not a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max));
  }
  return value;
}

namespace {

// Cuts the text at its commas and stores each piece through the pointer at the same position; an
// empty piece is refused by ReadInteger.
mandel::ColourParams ReadColours(const std::string& text) {
  // In the order step, interval, offset for red, then green, then blue.
  mandel::ColourParams colours{};
  std::int32_t* fields[] = {&colours.RedStep,   &colours.RedInt,   &colours.RedOffset,
                            &colours.GreenStep, &colours.GreenInt, &colours.GreenOffset,
                            &colours.BlueStep,  &colours.BlueInt,  &colours.BlueOffset};
  std::string rest = text;
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const std::size_t comma = rest.find(',');
    const bool last = i + 1 == std::size(fields);
    // A comma must follow each piece but the ninth: eight values fail at the eighth piece, ten at
    // the ninth.
    if (last != (comma == std::string::npos)) {
      Refuse("--colours", "'" + text + "' is not nine whole numbers");
    }
    *fields[i] = static_cast<std::int32_t>(
        ReadInteger("--colours", rest.substr(0, comma), INT32_MIN, INT32_MAX));
    if (!last) rest.erase(0, comma + 1);
  }
  return colours;
}

// The message spells out the names that PrecisionOfName knows, so the two must change together.
mandel::PrecisionMode ReadPrecision(const std::string& text) {
  const std::optional<mandel::PrecisionMode> mode = PrecisionOfName(text);
  if (!mode) Refuse("--precision", "'" + text + "' is none of single, real48, double, extended");
  return *mode;
}

}  // namespace

// The callback runs during parsing, when the option is given; `value` is only the placeholder
// shown in the help. The returned option lets the caller add rules such as excludes.
CLI::Option* AddOption(CLI::App& app, const std::string& name, const std::string& value,
                       const std::string& help, std::function<void(const std::string&)> read) {
  return app.add_option_function<std::string>(name, std::move(read), help)->type_name(value);
}

namespace {

// The poster's side length as the window reads it from the text --info prints for it,
// so that a new width covers what the poster covers, as the window does when its drawing
// area changes.
std::optional<long double> PosterSideLength(const mandel::RenderRequest& poster) {
  const std::optional<std::string> text = SideLengthText(poster.PixelSize, poster.Area.Width);
  // A poster of width 0 has no side length; Combine then keeps its pixel size.
  if (!text) return std::nullopt;
  return mandel::ParseWholeReal(*text);
}

}  // namespace

// Starts from the poster's request or from defaults, lays the given values over it, and derives
// the pixel size last, since that needs the final width.
mandel::RenderRequest Combine(const GivenView& given, const std::optional<PosterView>& poster) {
  mandel::RenderRequest request{};
  std::optional<long double> sideLength = given.sideLength;
  if (poster) {
    request = poster->request;
    // A new width alone keeps the side length: a poster 500 wide with a side of 5 gets a pixel
    // size of about 0.005 at width 1000. A given side length or pixel size takes precedence.
    if (given.width && !given.sideLength && !given.pixelSize) {
      sideLength = PosterSideLength(request);
    }
  } else {
    // Grouped as steps, intervals, offsets, unlike the --colours list; the values are those the
    // help of --colours names as its default.
    request.Colours = mandel::ColourParams{-4, -4, 4, 1, 1, 1, 255, 255, 0};
    request.Mode = mandel::PrecisionMode::Extended;
    request.MaxIter = 1024;
    // Checked here and not by the parser, because a poster can supply these values; the first one
    // missing is named.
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
  // Replaces whatever pixel size was set above, so it has to follow the assignment of the width.
  if (sideLength) {
    try {
      request.PixelSize = mandel::PixelSizeForSide(*sideLength, request.Area.Width);
    } catch (const mandel::ArithmeticFault& fault) {
      // Without --side-length, a side length can only have come from the poster by way of a given
      // --width, so that option is named.
      Refuse(given.sideLength ? "--side-length" : "--width",
             std::string("no pixel size over a width of ") + std::to_string(request.Area.Width) +
                 ": " + fault.what());
    }
  }
  return request;
}

// The callbacks keep a reference to `given`, which must therefore outlive the parsing. An option
// left out leaves its member untouched, and Combine takes an empty one as not given.
void AddViewOptions(CLI::App& app, GivenView& given) {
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
  // Both options settle the pixel size, so the parser refuses a command line that has both.
  side->excludes(pixelSize);
  // The width counts the steps between columns, so 0 is allowed and means a picture one pixel
  // wide.
  AddInteger(app, "--width", "W", "the drawing area's width; the picture is W+1 pixels wide", 0,
             kMaxAreaSide, given.width);
  AddInteger(app, "--height", "H", "the drawing area's height; the picture is H+1 pixels high", 0,
             kMaxAreaSide, given.height);
  // The defaults in this help text and the next two are only words: Combine sets the values, and
  // only where there is no poster.
  AddInteger(app, "--depth", "N", "the iteration depth, 1024 unless given", 0, 65535, given.depth);
  AddOption(app, "--precision", "MODE",
            "single, real48, double or extended (default): the format of the sample coordinates",
            [&](const std::string& v) { given.mode = ReadPrecision(v); });
  AddOption(app, "--colours", "LIST",
            "step, interval, offset of red, green, blue (default -4,1,255,-4,1,255,4,1,0)",
            [&](const std::string& v) { given.colours = ReadColours(v); });
}
