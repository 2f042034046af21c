// SPDX-License-Identifier: GPL-3.0-or-later
#include "proven_options.h"

#include <CLI/CLI.hpp>

#include "exact_double.h"
#include "exact_text.h"
#include "messages.h"
#include "proven_view.h"
#include "start_view.h"

namespace {

using mandel::deep::Rational;

// No view has a pixel size or side length of 0; none has a pixel size below 10^-10000.
void RefuseScale(const std::string& option, const std::string& what, const Rational& pixelSize) {
  // The test for 0 comes first, since 0 also fails the depth test below and would then get the
  // message about depth.
  if (pixelSize.IsZero()) {
    Refuse(option, what + " is read as 0: no view has a pixel size or side length of 0");
  }
  if (!WithinProvenDepth(pixelSize)) {
    Refuse(option, what + " gives a pixel size below 10^" + std::to_string(mandel::deep::kMinPixelSizePower) +
                       ", the deepest of a proven view");
  }
}

// A canonical text read into a shallow precision as the command line reads it.
double ShallowNumber(const std::string& option, const std::string& what, const Rational& value) {
  const std::string text = mandel::deep::CanonicalText(value);
  // A slash shows that the value has no plain decimal form, as 1/3 has none. It is caught ahead of
  // ReadDouble so that the message can point to --precision proven.
  if (text.find('/') != std::string::npos) {
    Refuse(option, what + " " + Quoted(text) + " is a fraction, which no shallow precision reads: "
                              "render it in --precision proven");
  }
  // The value goes through its text rather than straight to a double, so it is rounded just as the
  // same text typed as an option would be.
  return ReadDouble(option, text);
}

}  // namespace

// The magnitude is compared, so a negative pixel size (a picture turned by half a turn) has the
// same limit as a positive one; a size of exactly 10^-10000 still passes.
bool WithinProvenDepth(const Rational& pixelSize) {
  // Static, so that the bound is read from its text once, at the first call, and kept for the
  // later ones.
  static const Rational kDeepest =
      mandel::deep::ReadExactReal("1e" + std::to_string(mandel::deep::kMinPixelSizePower));
  return !(Abs(pixelSize) < kDeepest);
}

// Without `fraction` a slash is not split off: the whole text goes to ReadExactReal and is refused
// there. A refusal thrown by Refuse inside the try is no ExactTextError, so it passes the catch
// unchanged.
Rational ReadExactOption(const std::string& option, const std::string& text, bool fraction) {
  try {
    const std::size_t slash = text.find('/');
    if (!fraction || slash == std::string::npos) return mandel::deep::ReadExactReal(text);
    // The limit counts both parts and the slash together; checking the parts alone would let
    // through a fraction about twice as long.
    if (text.size() > mandel::deep::kMaxExactText) {
      Refuse(option, Quoted(text) + " has more than " + std::to_string(mandel::deep::kMaxExactText) + " characters");
    }
    // The split is at the first slash: "1/4" gives 1 and 4, while "1/2/3" leaves "2/3" as a
    // denominator that ReadExactReal refuses.
    const Rational numerator = mandel::deep::ReadExactReal(text.substr(0, slash));
    const Rational denominator = mandel::deep::ReadExactReal(text.substr(slash + 1));
    if (denominator.IsZero()) Refuse(option, Quoted(text) + " is divided by 0");
    return numerator / denominator;
  } catch (const mandel::deep::ExactTextError& error) {
    Refuse(option, Quoted(text) + " " + error.what());
  }
}

// The base view is settled first, then the options replace its numbers, and the pixel size comes
// last because it may depend on the final width or height. Where both a poster and a location are
// passed, the poster's view is the base and the location's numbers are not used.
PosterView CombineProven(const GivenView& given, const std::optional<PosterView>& poster,
                         const std::optional<Location>& location) {
  ProvenNumbers numbers;
  std::int32_t width = 0, height = 0;
  mandel::ColourParams colours = mandel::kStartColours;
  // A poster's side length, kept over a new width.
  std::optional<Rational> keptSide;
  if (poster) {
    const mandel::RenderRequest& r = poster->request;
    if (poster->proven) {
      numbers = *poster->proven;
    } else {
      // Each double is taken as the binary fraction it holds, without rounding: a stored 0.1
      // becomes the double nearest 0.1, not 1/10.
      numbers = {RationalOfDouble(r.CenterX), RationalOfDouble(r.CenterY), RationalOfDouble(r.PixelSize),
                 r.MaxIter};
    }
    width = r.Area.Width;
    height = r.Area.Height;
    colours = r.Colours;
    // This must happen while `width` is still the poster's. A pixel size of 0.01 over a width of
    // 400 keeps a side of 4, which a new width of 800 turns into 0.005. A poster of width 0 has no
    // side to keep, so its pixel size stays as it is.
    if (given.width && !given.sideLength && !given.pixelSizeText && width > 0) {
      keptSide = numbers.pixelSize * Rational(width);
    }
  } else {
    std::vector<std::pair<const char*, bool>> required;
    // A location brings its own centre, and its Zoom stands in for a size, so beside it only the
    // width and height are required.
    if (!location) {
      required = {{"--center-x", given.centerXText.has_value()}, {"--center-y", given.centerYText.has_value()}};
    }
    required.insert(required.end(), {{"--width", given.width.has_value()}, {"--height", given.height.has_value()}});
    for (const auto& [name, isGiven] : required) {
      if (!isGiven) throw CLI::RequiredError(name);
    }
    if (!location && !given.sideLength && !given.pixelSizeText) {
      throw CLI::RequiredError("--pixel-size or --side-length");
    }
    numbers.depth = mandel::kStartDepth;
    if (location) {
      numbers.centerX = location->re;
      numbers.centerY = location->im;
      if (location->iterations) numbers.depth = static_cast<std::uint32_t>(*location->iterations);
    }
  }
  if (given.centerXText) numbers.centerX = ReadExactOption("--center-x", *given.centerXText);
  if (given.centerYText) numbers.centerY = ReadExactOption("--center-y", *given.centerYText);
  width = given.width.value_or(width);
  height = given.height.value_or(height);
  numbers.depth = given.depth.value_or(numbers.depth);
  colours = given.colours.value_or(colours);
  // The first source present decides: --pixel-size, then a side length given or kept, then the
  // location's Zoom, then the poster's own pixel size.
  if (given.pixelSizeText) {
    numbers.pixelSize = ReadExactOption("--pixel-size", *given.pixelSizeText, true);
    RefuseScale("--pixel-size", Quoted(*given.pixelSizeText), numbers.pixelSize);
  } else if (given.sideLength || keptSide) {
    const std::string option = given.sideLength ? "--side-length" : "--width";
    const Rational side = given.sideLength ? ReadExactOption(option, *given.sideLength, true) : *keptSide;
    const std::string source =
        given.sideLength ? Quoted(*given.sideLength) : "the poster's side length " + Quoted(mandel::deep::CanonicalText(side));
    const std::string what = source + " over a width of " + std::to_string(width);
    // A side of 0 is refused before the width is looked at, so the message blames the side itself
    // even over a width of 0.
    if (side.IsZero()) RefuseScale(option, source, side);
    // --width accepts 0, so the division below needs this guard.
    if (width == 0) Refuse(option, what + " gives no pixel size");
    // The quotient stays exact: a side of 4 over a width of 3 is 4/3, which ShallowNumber would
    // later refuse as a fraction.
    numbers.pixelSize = side / Rational(width);
    RefuseScale(option, what, numbers.pixelSize);
  } else if (location && !poster) {
    try {
      // The height is the final one by now: a Zoom of 2 over a height of 100 gives 4 / 200 = 0.02.
      numbers.pixelSize = PixelSizeOfZoom(location->zoom, height);
    } catch (const LocationError& error) {
      Refuse("--height", error.what());
    }
    RefuseScale("--location", "its Zoom over a height of " + std::to_string(height), numbers.pixelSize);
  } else {
    // A size taken over unchanged is checked too, since a shallow poster can hold a pixel size of
    // 0.
    RefuseScale("--from", "the poster's pixel size", numbers.pixelSize);
  }
  return ProvenPoster(std::move(numbers), width, height, colours);
}

// The poster must be a proven one, as its numbers are read without a check. The result starts as a
// fresh view, so the proven numbers are not carried into it.
PosterView ShallowPoster(const PosterView& poster, const GivenView& given, const std::string& option) {
  const ProvenNumbers& n = *poster.proven;
  PosterView shallow;
  shallow.request = poster.request;
  shallow.request.CenterX = ShallowNumber(option, "the poster's center-x", n.centerX);
  shallow.request.CenterY = ShallowNumber(option, "the poster's center-y", n.centerY);
  shallow.request.PixelSize = ShallowNumber(option, "the poster's pixel-size", n.pixelSize);
  // A depth given on the command line replaces the poster's later, in Combine, so a poster too
  // deep for a shallow precision is no mistake beside --depth.
  if (n.depth > kMaxShallowDepth && !given.depth) {
    Refuse(option, "the poster's depth " + DepthBeyondShallow(n.depth));
  }
  shallow.supersample = poster.supersample;
  shallow.bitDepth = poster.bitDepth;
  shallow.counts = poster.counts;
  return shallow;
}

void GiveLocation(const Location& location, GivenView& given) {
  // Checked before anything is read, because the height is needed below to turn the Zoom into a
  // pixel size.
  for (const auto& [name, isGiven] : {std::pair{"--width", given.width.has_value()},
                                      {"--height", given.height.has_value()}}) {
    if (!isGiven) throw CLI::RequiredError(name);
  }
  given.centerX = ShallowNumber("--location", "Re", location.re);
  given.centerY = ShallowNumber("--location", "Im", location.im);
  Rational pixelSize;
  try {
    pixelSize = PixelSizeOfZoom(location.zoom, *given.height);
  } catch (const LocationError& error) {
    Refuse("--height", error.what());
  }
  given.pixelSize = ShallowNumber("--location", "the pixel size 4 / (Zoom x H)", pixelSize);
  // An exact size other than 0 can still become 0 as a double, as 1e-400 does, though a proven
  // view could hold it.
  if (given.pixelSize == 0) {
    Refuse("--location", "the pixel size 4 / (Zoom x H) is read as 0, below the smallest double (4.9E-324)");
  }
  // With --depth given, the location's Iterations are neither used nor checked.
  if (location.iterations && !given.depth) {
    if (*location.iterations > kMaxShallowDepth) {
      Refuse("--location", "its Iterations " + DepthBeyondShallow(static_cast<std::uint32_t>(*location.iterations)));
    }
    given.depth = static_cast<std::uint32_t>(*location.iterations);
  }
}
