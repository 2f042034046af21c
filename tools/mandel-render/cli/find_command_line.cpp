// SPDX-License-Identifier: GPL-3.0-or-later
#include "find_command_line.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "decimal_rounding.h"
#include "exact_text.h"
#include "messages.h"
#include "nucleus_finder.h"
#include "period_search.h"
#include "poster_command.h"
#include "start_view.h"
#include "view_options.h"

namespace {

using mandel::deep::Rational;

std::string Description() {
  return "Finds the nucleus of a minibrot near a view and proves it: the least period p\n"
         "from 2 to the depth at which the view's disc (its centre, and its half-diagonal\n"
         "as radius), iterated in ball arithmetic, holds 0; Newton's method for a root of\n"
         "F_p from the view's centre in multiple precision (F_1(c) = c, F_(k+1) = F_k^2 + c);\n"
         "and a Krawczyk test in ball arithmetic on a small ball about its result, which\n"
         "proves that F_p has exactly one zero there, with F_d excluding 0 on the ball for\n"
         "every proper divisor d of p: exactly one nucleus of period p in the ball.\n"
         "It prints the period, the centre (with the decimal places the ball needs), the\n"
         "ball's radius (an upper bound: the nucleus is within it of the printed centre,\n"
         "and no other of its period is), the estimate of the minibrot's size, and on a\n"
         "second line the poster command of a view with the size of the given one that\n"
         "frames the minibrot with a side of 4 size estimates.\n"
         "The numbers are read exactly, with a decimal comma or point, of any length\n"
         "(\"-0,7436438870371587\", \"1E-0300\"), or as hex floats.\n"
         "The nucleus is the one Newton's method reaches from the centre: it may lie\n"
         "outside the view.\n"
         "Exit codes: 0 a nucleus is proved (the lines on stdout); 1 a mistake on the\n"
         "command line, no nucleus up to the depth, or none proved (why, on stderr).\n";
}

// Reads a number as a fraction, without rounding, and turns a text it cannot read into a mistake
// that names the option. Refuse must not return, since no value follows the handler.
Rational ReadExact(const std::string& option, const std::string& text) {
  try {
    return mandel::deep::ReadExactReal(text);
  } catch (const mandel::deep::ExactTextError& error) {
    Refuse(option, Quoted(text) + " " + error.what());
  }
}

// No view has a pixel size or side length of 0.
Rational ReadSize(const std::string& option, const std::string& text) {
  // The comparison is with an exact 0: 1e-400, which would underflow to 0 as a double, is a valid
  // size here. A negative number passes as well.
  const Rational value = ReadExact(option, text);
  if (value.IsZero()) {
    Refuse(option, Quoted(text) + " is 0: no view has a pixel size or side length of 0");
  }
  return value;
}

std::string Text(const Rational& value) { return mandel::deep::CanonicalText(value); }

}  // namespace

// The options become exact fractions, a side length is brought to a pixel size, and the search
// gets the centre with a bound on the view's half-diagonal. The result goes out as a report line
// and a command line; nothing is rendered.
int RunFind(int argc, char** argv) {
  // The centre, width and height are dereferenced below without a test: their options are
  // required, so parsing fails first if one is missing.
  std::optional<Rational> centreX, centreY, pixelSize, sideLength;
  std::optional<std::int32_t> width, height;
  std::optional<std::int64_t> depth;
  std::string output = "nucleus.png";

  CLI::App app(Description(), "mandel-render find");
  AddOption(app, "--center-x", "X", "the real part of the view's centre",
            [&](const std::string& v) { centreX = ReadExact("--center-x", v); })
      ->required();
  AddOption(app, "--center-y", "Y", "the imaginary part of the view's centre",
            [&](const std::string& v) { centreY = ReadExact("--center-y", v); })
      ->required();
  CLI::Option* pixel =
      AddOption(app, "--pixel-size", "P", "plane units per pixel, not 0",
                [&](const std::string& v) { pixelSize = ReadSize("--pixel-size", v); });
  CLI::Option* side = AddOption(
      app, "--side-length", "L",
      "the side length of the view over the drawing area's width, as the\n"
      "window's Seitenlänge field: the pixel size is L / W, exactly. Not 0",
      [&](const std::string& v) { sideLength = ReadSize("--side-length", v); });
  // Excluding one by the other allows at most one of the two, and the test after parsing demands
  // at least one, so exactly one sets the pixel size.
  side->excludes(pixel);
  AddInteger(app, "--width", "W", "the drawing area's width", 0, kMaxAreaSide, width)->required();
  AddInteger(app, "--height", "H", "the drawing area's height", 0, kMaxAreaSide, height)->required();
  AddInteger(app, "--depth", "N",
             "the greatest period looked for, and the printed view's depth;\n" +
                 std::to_string(mandel::kStartDepth) + " unless given",
             1, mandel::deep::kMaxFindDepth, depth);
  AddOption(app, "-o,--output", "FILE",
            "the output file named in the printed command line (default\n"
            "nucleus.png); nothing is written",
            [&](const std::string& v) { output = v; });

  try {
    app.parse(argc, argv);
    if (!pixelSize && !sideLength) throw CLI::RequiredError("--pixel-size or --side-length");
    if (sideLength) {
      // A width of 0 is within the option's range, so the division has to be guarded here. It is
      // exact: a side of 4 over 3 pixels gives 4/3, which no decimal could hold.
      if (*width == 0) Refuse("--side-length", "over a width of 0 gives no pixel size");
      pixelSize = *sideLength / Rational(*width);
    }
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help
    return ReportMistake(app, error, argc, argv);
  }

  // One number with two uses: the greatest period tried, and the --depth of the printed command.
  const std::int64_t searchDepth = depth.value_or(mandel::kStartDepth);
  try {
    // A separate try block, because a search that finds nothing is no mistake on the command line:
    // its reason is printed alone, without ReportMistake, though the exit code is 1 as well.
    const mandel::deep::FoundNucleus found = mandel::deep::FindNucleus(
        *centreX, *centreY, mandel::deep::HalfDiagonalBound(*pixelSize, *width, *height),
        searchDepth);
    using mandel::deep::Rounding;
    using mandel::deep::RoundToDigits;
    const std::string period = std::to_string(found.period);
    // Formed once and used in both lines, so the report and the command name the same centre. It
    // is not rounded here, because the radius holds about exactly this point.
    const std::string x = Text(found.centreX), y = Text(found.centreY);
    // The size is an estimate and is cut to two digits. The radius is printed as it is: rounding
    // to nearest could bring it below the proved bound.
    std::cout << "period " << period << ", centre (" << x << ", " << y << "), radius <= "
              << Text(found.radius) << " (proved: exactly one nucleus of period " << period
              << " in this ball), size about " << Text(RoundToDigits(found.size, 2, Rounding::Nearest))
              << " (an estimate)\n";
    // The side is formed from the full size, not from the two digits printed above: a size of
    // 1.234e-10 gives 4.936e-10, shown as 4.94e-10, where 1.2e-10 would have given 4.8e-10. The
    // file name goes through ForShell because it is the user's free text.
    std::cout << "mandel-render --precision proven --center-x " << x << " --center-y " << y
              << " --side-length "
              << Text(RoundToDigits(Rational(4) * found.size, 3, Rounding::Nearest))
              << " --depth " << searchDepth << " --width " << *width << " --height " << *height
              << " -o " << ForShell(output) << '\n';
    return 0;
  } catch (const mandel::deep::NucleusNotFound& refusal) {
    Say(refusal.what());
    return 1;
  }
}
