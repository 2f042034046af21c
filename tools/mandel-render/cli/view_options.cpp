// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "checked_arith.h"
#include "fault.h"
#include "messages.h"
#include "numtext.h"
#include "proven_view.h"
#include "start_view.h"
#include "view.h"
#include "view_texts.h"

// Throws a CLI::ParseError of the kind that ReportMistake prints, with the option's name put
// before `why`. As it never returns, functions such as ReadDouble can end in a call to it without
// a return value.
[[noreturn]] void Refuse(const std::string& option, const std::string& why) {
  throw CLI::ValidationError(option, why);
}

namespace {

// The arguments CLI11 could not place, in the order written ("neither an option nor the
// value of one": a value given without its option, or a second value after one).
std::string StrayArguments(const std::vector<std::string>& stray) {
  // Longer lists are cut: five stray arguments a to e are told as a, b and c "and 2 more".
  constexpr std::size_t kListed = 3;
  std::string text = stray.size() == 1 ? "stray argument " : "stray arguments ";
  for (std::size_t i = 0; i < stray.size() && i < kListed; ++i) {
    text += (i == 0 ? "" : ", ") + Quoted(stray[i]);
  }
  if (stray.size() > kListed) text += " and " + std::to_string(stray.size() - kListed) + " more";
  return text + (stray.size() == 1 ? ": it is" : ": each is") +
         " neither an option nor the value of one";
}

// CLI11's ArgumentMismatch in plain words: an option given more than once, or the last
// argument an option whose value is missing. Empty where neither is the case.
std::string Mismatch(const CLI::App& app, int argc, const char* const* argv) {
  // An option given more than once is looked for first. Where several are, the one added to `app`
  // first is named, not the one written first.
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() > 1) {
      return option->get_name() + " is given " + std::to_string(option->count()) +
             " times; it is taken once";
    }
  }
  // A value is taken from the next argument, whatever it is: only the last can lack one.
  if (argc > 1) {
    // A last argument that names no option gives a null pointer here, and a flag has a type size
    // of 0, so neither is taken for an option without its value. A command line ending in --width
    // gives "--width has no value: --width W".
    const std::string last = argv[argc - 1];
    const CLI::Option* option = app.get_option_no_throw(last);
    if (option != nullptr && option->get_type_size() > 0) {
      return last + " has no value: " + last + " " + option->get_type_name();
    }
  }
  return "";
}

}  // namespace

// Only stray arguments and mismatches are put into new words. Other errors, those of Refuse among
// them, keep their own message, as does a mismatch for which Mismatch finds no words.
int ReportMistake(const CLI::App& app, const CLI::ParseError& error, int argc,
                  const char* const* argv) {
  std::string what;
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    what = StrayArguments(app.remaining());
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    what = Mismatch(app, argc, argv);
  }
  if (what.empty()) what = error.what();
  Say(what + "\n" + CLI::Formatter().make_usage(&app, app.get_name()) + "Run " +
      app.get_name() + " --help for more information.\n");
  return 1;
}

namespace {

// One sign is skipped before the prefix is looked for, so "-0x1p-3" counts as a hex float and "0"
// does not. Only the prefix is tested; whether the rest is a number is left to the caller.
bool IsHexFloat(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

// Three kinds of failure are kept apart for the message: a text that is no number leaves `value`
// empty, one out of range faults in the parser, and an infinity is caught at the end.
long double ReadReal(const std::string& option, const std::string& text) {
  std::optional<long double> value;
  try {
    if (IsHexFloat(text)) {
      char* end = nullptr;
      const long double hex = std::strtold(text.c_str(), &end);
      // The whole text must have been read: "0x1p-3z" stops at the z and a bare "0x" at the x, so
      // both leave `value` empty and are refused as no number.
      if (*end == '\0') value = hex;
    } else {
      value = mandel::ParseWholeReal(text);
    }
  } catch (const mandel::ArithmeticFault&) {
    Refuse(option, Quoted(text) + " is beyond the range of reals");
  }
  if (!value) Refuse(option, Quoted(text) + " is not a number");
  // A hex float is read exactly, whatever its length; a decimal text only within the
  // power-of-ten limit, beyond which its value would be 0 or an infinity, not its digits'.
  if (const std::optional<std::int64_t> power = mandel::WholeRealPower(text);
      power && (*power >= mandel::kPowerOfTenLimit || *power <= -mandel::kPowerOfTenLimit)) {
    // The limit shown is the outermost power still accepted, one inside kPowerOfTenLimit and with
    // the sign of the text's own power. By the message's rule, "1.25e-3" has a power of -3 - 2 =
    // -5.
    const std::int64_t limit = *power < 0 ? 1 - mandel::kPowerOfTenLimit : mandel::kPowerOfTenLimit - 1;
    Refuse(option, Quoted(text) + " has a power of ten of 10^" + std::to_string(*power) +
                       " (its exponent less its digits after the point), beyond the reading's "
                       "limit of 10^" + std::to_string(limit) + ": it would read as " +
                       (*power < 0 ? "0" : "infinite") + " whatever its digits");
  }
  // strtold reports a hex float beyond its range by returning an infinity rather than by throwing,
  // so "0x1p99999" gets as far as this test.
  if (!std::isfinite(*value)) Refuse(option, Quoted(text) + " is not finite");
  return *value;
}

// The text is rounded to extended precision and then to a double, so the last bit can differ from
// that of a direct reading as a double. Numbers that are to agree with a view read here must take
// the same two steps.
double ReadDouble(const std::string& option, const std::string& text) {
  const long double value = ReadReal(option, text);
  try {
    return mandel::ToDouble(value);
  } catch (const mandel::ArithmeticFault&) {
    // Reached by a value such as 1e400, which is finite in extended precision but too large for a
    // double.
    Refuse(option, Quoted(text) + " is beyond the range of doubles");
  }
}

namespace {

// Whether the digits of a number's text, before its exponent, are not all 0.
bool HasNonZeroDigit(std::string_view text) {
  // The base decides where the digits end: in a hex float "e" is itself a digit and the exponent
  // starts at "p".
  const bool hex = IsHexFloat(text);
  if (hex) text.remove_prefix(text.find_first_of("xX") + 1);
  // The exponent is left out so that its digits do not count: "0e5" has no digit but 0, while
  // "1e-400" has one. Without an exponent the search finds nothing and the whole text is taken.
  const std::string_view digits = text.substr(0, text.find_first_of(hex ? "pP" : "eE"));
  return digits.find_first_of(hex ? "123456789abcdefABCDEF" : "123456789") != std::string_view::npos;
}

// No view has a pixel size or side length of 0; `smallest` names the format that the
// text's value fell below, if it did.
void RefuseZero(const std::string& option, const std::string& text, long double value,
                const char* smallest) {
  // For "1e-400" read as a double the message adds that the value fell below the smallest double;
  // for "0.00" that part is left out, since the text itself says 0.
  if (value != 0) return;
  Refuse(option, Quoted(text) + " is read as 0" +
                     (HasNonZeroDigit(text) ? std::string(", below the smallest ") + smallest : "") +
                     ": no view has a pixel size or side length of 0");
}

}  // namespace

// The test for 0 is made on the double, after its rounding, so a size that is not 0 in extended
// precision but becomes 0 as a double is refused too.
double ReadPixelSize(const std::string& text) {
  const double size = ReadDouble("--pixel-size", text);
  RefuseZero("--pixel-size", text, size, "double (4.9E-324)");
  return size;
}

// The side stays in extended precision, so one of 1e-400 passes here. Whether it gives a pixel
// size is known only once Combine has divided it by the width.
long double ReadSideLength(const std::string& text) {
  const long double side = ReadReal("--side-length", text);
  RefuseZero("--side-length", text, side, "extended real (3.6E-4951)");
  return side;
}

long ReadInteger(const std::string& option, const std::string& text, long min, long max) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an error left by an earlier
  // call would make a good number look bad.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The first test refuses a text without digits, the second one with something after them, such
  // as "12px", and errno a number that does not fit a long. Spaces before the digits and a plus
  // sign are accepted, as strtol skips them.
  if (end == text.c_str() || *end != '\0' || errno != 0 || value < min || value > max) {
    Refuse(option, Quoted(text) + " is not a whole number from " + std::to_string(min) + " to " +
                       std::to_string(max));
  }
  return value;
}

namespace {

mandel::ColourParams ReadColours(const std::string& text) {
  const auto pieces = ColourPieces(text);
  if (!pieces) Refuse("--colours", Quoted(text) + " is not nine whole numbers");
  std::array<std::int32_t, 9> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Each piece is read by itself, so the message quotes the one that is wrong and not the whole
    // list. The range is that of the 32-bit integers, so the cast loses nothing.
    values[i] = static_cast<std::int32_t>(
        ReadInteger("--colours", std::string((*pieces)[i]), INT32_MIN, INT32_MAX));
  }
  return ColoursOfValues(values);
}

// The precision of a poster's or a film's command line: also proven.
void ReadPosterPrecision(const std::string& text, GivenView& given) {
  // Proven is kept as a flag beside the modes, and `mode` then stays empty. The texts of the view
  // can be read only after this is known, as --precision may be written after them.
  given.proven = text == "proven";
  if (given.proven) return;
  const std::optional<mandel::PrecisionMode> mode = PrecisionOfName(text);
  if (!mode) Refuse("--precision", Quoted(text) + " is none of single, real48, double, extended, proven");
  given.mode = *mode;
}

}  // namespace

std::string DepthBeyondShallow(std::uint32_t depth) {
  return "'" + std::to_string(depth) + "' is above " + std::to_string(kMaxShallowDepth) +
         ", the greatest depth of single, real48, double and extended: deeper is for --precision "
         "proven only";
}

// Must run before Combine, which takes the centre and the pixel size from the numbers and does not
// look at their texts.
void ReadShallowTexts(GivenView& given) {
  if (given.centerXText) given.centerX = ReadDouble("--center-x", *given.centerXText);
  if (given.centerYText) given.centerY = ReadDouble("--center-y", *given.centerYText);
  if (given.pixelSizeText) given.pixelSize = ReadPixelSize(*given.pixelSizeText);
  // Only the check matters and the value is dropped: a bad side length is refused in its turn
  // among the options, and Combine reads the text again over the final width.
  if (given.sideLength) ReadSideLength(*given.sideLength);
  if (given.depth && *given.depth > kMaxShallowDepth) Refuse("--depth", DepthBeyondShallow(*given.depth));
}

// `read` runs while CLI11 parses, so a Refuse inside it ends the parse. The callbacks passed in
// here mostly hold references to their targets, which must therefore outlive the parse.
CLI::Option* AddOption(CLI::App& app, const std::string& name, const std::string& value,
                       const std::string& help, std::function<void(const std::string&)> read) {
  return app.add_option_function<std::string>(name, std::move(read), help)->type_name(value);
}

// The base is the poster's view or the start view. The given numbers then replace parts of it, and
// a side length is turned into a pixel size last, when the width is final.
mandel::RenderRequest Combine(const GivenView& given, const std::optional<PosterView>& poster,
                              const std::string& posterOption) {
  mandel::RenderRequest request{};
  std::optional<std::string> sideLength = given.sideLength;
  if (poster) {
    request = poster->request;
    // The request still holds the poster's own width here, which the side length needs. A pixel
    // size of 0.01 over a width of 400 is a side of 4, and a new width of 800 then gives 0.005.
    if (given.width && !given.sideLength && !given.pixelSize) {
      // The side length --info prints, from which the window reads the poster's view: over
      // a new width it covers what the poster covers, as the window does when its drawing
      // area changes. None for a poster 0 pixels wide.
      sideLength = SideLengthText(request.PixelSize, request.Area.Width);
    }
  } else {
    request.Colours = mandel::kStartColours;
    request.Mode = mandel::kStartPrecision;
    request.MaxIter = mandel::kStartDepth;
    // The first one missing, in this order, is the one reported.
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
  // Checked ahead of the cast below, which would wrap a depth of 65536 to 0.
  if (given.depth && *given.depth > kMaxShallowDepth) Refuse("--depth", DepthBeyondShallow(*given.depth));
  request.MaxIter = static_cast<std::uint16_t>(given.depth.value_or(request.MaxIter));
  request.Mode = given.mode.value_or(request.Mode);
  request.Colours = given.colours.value_or(request.Colours);
  if (sideLength) {
    // The side length as the window reads it, over the width as the window divides by it.
    const std::string option = given.sideLength ? "--side-length" : "--width";
    const std::string what = (given.sideLength ? "" : "the poster's side length ") +
                             Quoted(*sideLength) + " over a width of " +
                             std::to_string(request.Area.Width);
    try {
      // The result replaces the pixel size set above. A refusal from ReadReal is no
      // ArithmeticFault, so it keeps its own message.
      request.PixelSize = mandel::PixelSizeForSide(ReadReal(option, *sideLength), request.Area.Width);
    } catch (const mandel::ArithmeticFault& fault) {
      Refuse(option, what + " gives no pixel size (" + fault.what() + ")");
    }
    // The side itself is not 0 by now, yet its share for each pixel can be: 1e-400 over a width of
    // 100 is too small for a double.
    if (request.PixelSize == 0) {
      Refuse(option, what + " gives a pixel size of 0, below the smallest double (4.9E-324)");
    }
  } else if (!given.pixelSize && request.PixelSize == 0) {
    // The poster's, written before such views were refused (ReadPixelSize refuses such a
    // --pixel-size; the view chunk holds finite values only).
    Refuse(posterOption, "the poster's pixel size is " + HexText(request.PixelSize) +
                             ": no view has a pixel size of 0");
  }
  return request;
}

// Call this after AddViewOptions on the same `app`: get_option throws for an option not yet added.
// Only the file's name is stored here, for the caller to read.
CLI::Option* AddLocationOption(CLI::App& app, const std::string& help, std::optional<std::string>& location) {
  CLI::Option* option =
      AddOption(app, "--location", "FILE", help, [&location](const std::string& v) { location = v; });
  for (const char* name : {"--center-x", "--center-y", "--pixel-size", "--side-length"}) {
    // CLI11 applies an exclusion both ways, so the order in which the two options are written does
    // not matter.
    option->excludes(app.get_option(name));
  }
  return option;
}

void AddViewOptions(CLI::App& app, GivenView& given) {
  // The texts are kept, to be read once the precision is known.
  const std::string exact =
      ";\nin --precision proven read exactly, of any number of digits (up to 20000\ncharacters), or a hex float";
  AddOption(app, "--center-x", "X", "the real part of the view's centre" + exact,
            [&given](const std::string& v) { given.centerXText = v; });
  AddOption(app, "--center-y", "Y", "the imaginary part of the view's centre (it grows downward)" + exact,
            [&given](const std::string& v) { given.centerYText = v; });
  CLI::Option* pixelSize =
      AddOption(app, "--pixel-size", "P",
                "plane units per pixel, not 0; a negative one turns the picture by half a turn,\n"
                "as in the window; in --precision proven read exactly as the centre is, or\n"
                "as a fraction A/B of two such numbers, and at least 1e-10000 in size",
                [&given](const std::string& v) { given.pixelSizeText = v; });
  CLI::Option* side =
      AddOption(app, "--side-length", "L",
                "the side length of the view over the drawing area's width, as the window's\n"
                "Seitenlänge field; the pixel size is derived as the window derives it. Not 0;\n"
                "a negative one turns the picture by half a turn, as in the window. In\n"
                "--precision proven read exactly as --pixel-size is; the pixel size is L/W exactly",
                // Read where the width it spans is known.
                [&given](const std::string& v) { given.sideLength = v; });
  // Both options settle the pixel size, so CLI11 refuses them together and Combine never has to
  // choose between two given sizes.
  side->excludes(pixelSize);
  // A width of 0 is accepted, as a picture one pixel wide. Where a side length is to be divided by
  // it, the refusal comes later, from Combine or CombineProven.
  AddInteger(app, "--width", "W", "the drawing area's width; the picture is W+1 pixels wide", 0,
             kMaxAreaSide, given.width);
  AddInteger(app, "--height", "H", "the drawing area's height; the picture is H+1 pixels high", 0,
             kMaxAreaSide, given.height);
  // The range allowed here is that of proven, since the precision may not be known yet;
  // ReadShallowTexts and Combine apply the lower limit of the other precisions.
  AddInteger(app, "--depth", "N",
             "the iteration depth, " + std::to_string(mandel::kStartDepth) +
                 " unless given; above " + std::to_string(kMaxShallowDepth) + " in --precision proven\nonly",
             0, mandel::deep::kMaxProvenDepth, given.depth);
  AddOption(app, "--precision", "MODE",
            "single, real48, double or extended: the format of the sample coordinates\n(default " +
                std::string(PrecisionName(mandel::kStartPrecision)) +
                "); or proven: every count that of the exact iteration at the\n"
                "exact sample point, proved, for deep views (pixel sizes down to 1e-10000, depths\n"
                "up to 100000000); a pixel whose count the pass cannot prove is reported",
            [&](const std::string& v) { ReadPosterPrecision(v, given); });
  AddOption(app, "--colours", "LIST",
            "step, interval, offset of red, green, blue (default " +
                ColoursText(mandel::kStartColours) + ")",
            [&](const std::string& v) { given.colours = ReadColours(v); });
}

void AddPixelOptions(CLI::App& app, GivenPixels& given, bool counts) {
  AddInteger(app, "--supersample", "N",
             "N x N samples a pixel, averaged exactly in linear light (sRGB decoded, the mean\n"
             "rounded, encoded again): the poster of the same view at N times the pixels a\n"
             "side, each block of N x N pixels made one. Smooth where the set's boundary is\n"
             "grain; it costs what the larger picture's pass costs. 1, the default, is one\n"
             "sample a pixel",
             1, kMaxSupersample, given.supersample);
  AddOption(app, "--bit-depth", "BITS",
            "8 (default) or 16 bits a channel: RGB of 16 bits, a colour v as v * 257, an\n"
            "average rounded to 16 bits",
            [&](const std::string& v) {
              given.bitDepth = static_cast<int>(ReadInteger("--bit-depth", v, 8, 16));
              // ReadInteger has refused what lies outside 8 to 16, so this is left with the values
              // between, such as 12.
              if (*given.bitDepth != 8 && *given.bitDepth != 16) {
                Refuse("--bit-depth", Quoted(v) + " is neither 8 nor 16");
              }
            });
  if (!counts) {
    // Named in a message of its own rather than as an unknown option.
    app.add_flag_function("--counts", [](std::int64_t) {
         Refuse("--counts", "the frames of a film are colours; counts are for posters");
       })->group("");
    // Leaves before the real flag is added, as CLI11 does not take two options of the same name.
    return;
  }
  app.add_flag("--counts", given.counts,
               "the pass's escape counts instead of colours: a 16-bit grey PNG, one sample a\n"
               "pixel (0 where a faulted pass painted nothing), for colouring with other tools;\n"
               "the colours are still formed, so a colour fault stops the pass where it would");
}

// An option given wins over the poster's value, and without either the defaults are one sample a
// pixel and 8 bits a channel.
void CombinePixels(const GivenPixels& given, const std::optional<PosterView>& poster, PosterView& view) {
  const bool posterCounts = poster && poster->counts;
  // Counts can be switched on here but not off: a poster of counts stays one, whatever the options
  // say.
  view.counts = given.counts || posterCounts;
  view.supersample = given.supersample.value_or(poster ? poster->supersample : 1);
  if (view.counts) {
    // Any --bit-depth is refused beside counts, even 16, the depth they have anyway.
    if (given.bitDepth) Refuse("--counts", "the counts are 16-bit grey: not beside --bit-depth");
    // The combined factor is tested, so --supersample 1 over a poster of 4 samples a side passes.
    // The two messages tell a factor that was typed from one that came with the poster.
    if (view.supersample > 1) {
      if (given.supersample) Refuse("--counts", "the counts are of one sample a pixel: not beside --supersample above 1");
      Refuse("--counts", "the counts are of one sample a pixel, and the poster of --from has " +
                             std::to_string(view.supersample) + " a side: add --supersample 1");
    }
    // Fixed for counts, whatever bit depth the poster had.
    view.bitDepth = 16;
  } else {
    // The poster, if there is one, holds colours here and not counts, so its bit depth is one that
    // colours can take over.
    view.bitDepth = given.bitDepth.value_or(poster ? poster->bitDepth : 8);
  }
}
