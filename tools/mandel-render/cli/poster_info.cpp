// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_info.h"

#include "exact_double.h"
#include "exact_text.h"
#include "fault.h"
#include "poster_command.h"
#include "proven_command.h"
#include "view_texts.h"

namespace {

// The captions of the window's precision buttons.
std::string PrecisionCaption(mandel::PrecisionMode mode) {
  // A value outside these four cases leaves the switch and is shown as "?".
  switch (mode) {
    case mandel::PrecisionMode::Single: return "Single Prec. Real";
    case mandel::PrecisionMode::Real48: return "Varnoke Real";
    case mandel::PrecisionMode::Double: return "Double Prec. Real";
    case mandel::PrecisionMode::Extended: return "Extended Real";
  }
  return "?";
}

// "  caption         value": values in one column, whatever the caption's UTF-8 length.
std::string Line(const std::string& caption, const std::string& value) {
  // Values start at column 19, counted from 0. The count begins at 2 for the indent, and UTF-8
  // continuation bytes (10xxxxxx) are left out: "Seitenlänge" has 12 bytes but 11 characters, so
  // shown is 13 and 6 spaces follow. A caption that reaches the column still gets one space.
  constexpr std::size_t kColumn = 19;
  std::size_t shown = 2;
  for (const char c : caption) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return "  " + caption + std::string(kColumn > shown ? kColumn - shown : 1, ' ') + value + '\n';
}

// Shared by the increment, step and offset lines, so that the three channels read in the same
// order in each.
std::string Colours(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return "red " + std::to_string(red) + ", green " + std::to_string(green) + ", blue " +
         std::to_string(blue);
}

}  // namespace

namespace {

// The window's fields of a view: where the window reads the view from them.
std::string WindowFields(const mandel::RenderRequest& r, std::uint32_t depth) {
  const mandel::ColourParams& k = r.Colours;
  // Empty where no side length can be given, as over a drawing area of width 0; the line then says
  // so in place of a number.
  const std::optional<std::string> side = SideLengthText(r.PixelSize, r.Area.Width);
  std::string text;
  text += Line("X", CentreText(r.CenterX));
  text += Line("Y", CentreText(r.CenterY));
  text += Line("Seitenlänge", side ? *side : "none over a drawing area 0 pixels wide");
  // The depth is the argument and not r.MaxIter, because a proven view keeps its depth in its own
  // numbers and passes that.
  text += Line("Iterationstiefe", std::to_string(depth));
  text += Line("Inkrement", Colours(k.RedStep, k.GreenStep, k.BlueStep));
  text += Line("Schritt", Colours(k.RedInt, k.GreenInt, k.BlueInt));
  text += Line("Offset", Colours(k.RedOffset, k.GreenOffset, k.BlueOffset));
  return text;
}

// How the poster's pixels are made, what its pass found, who wrote it.
std::string PosterFields(const PosterView& view) {
  const mandel::RenderRequest& r = view.request;
  // The picture has one pixel more each way than the drawing area: an area of 1920 x 1080 makes a
  // picture of 1921 x 1081.
  std::string text = Line("drawing area", std::to_string(r.Area.Width) + " x " +
                                              std::to_string(r.Area.Height) + " pixels (the picture is " +
                                              std::to_string(r.Area.Width + 1) + " x " +
                                              std::to_string(r.Area.Height + 1) + ")");
  if (view.supersample > 1) {
    const std::string n = std::to_string(view.supersample);
    text += Line("samples", n + " x " + n + " a pixel, averaged in linear light");
  }
  // Counts come first, as they fix the pixel format by themselves; otherwise the bit depth is
  // named only where it differs from 8.
  if (view.counts) {
    text += Line("pixels", "the escape counts, 16-bit grey");
  } else if (view.bitDepth != 8) {
    text += Line("pixels", std::to_string(view.bitDepth) + " bits a channel");
  }
  // With supersampling the pass counts samples, so the number can exceed the picture's pixels and
  // the unit changes with it.
  if (view.unproven > 0) {
    text += Line("unproven", std::to_string(view.unproven) + (view.supersample > 1 ? " samples" : " pixels") +
                                 " whose counts the pass could not prove");
  }
  if (view.fault) {
    // The second line of the value is indented by hand to stand under the first; it has to follow
    // kColumn in Line if that changes.
    text += Line("fault", Describe(*view.fault, view.supersample) +
                              ":\n                   the pass stopped there, the picture is partial");
  }
  if (view.film) text += Line("film", *view.film);
  text += Line("written by", "mandel-render " + view.version);
  return text;
}

// Dereferences view.proven unchecked, so it may be called only for a proven view. The exact
// numbers come from there, while the area and colours come from the request.
std::string ProvenInfo(const PosterView& view, const std::string& path) {
  const ProvenNumbers& n = *view.proven;
  const mandel::RenderRequest& r = view.request;
  std::string text = "The view, exact (as --precision proven reads it):\n";
  text += Line("center-x", mandel::deep::CanonicalText(n.centerX));
  text += Line("center-y", mandel::deep::CanonicalText(n.centerY));
  text += Line("pixel-size", mandel::deep::CanonicalText(n.pixelSize));
  text += Line("depth", std::to_string(n.depth));
  text += Line("colours", ColoursText(r.Colours));
  text += Line("precision", "proven");
  text += PosterFields(view);
  // The window holds the view where its numbers are doubles and its depth is the window's.
  const std::optional<double> x = ExactDouble(n.centerX), y = ExactDouble(n.centerY), p = ExactDouble(n.pixelSize);
  // All conditions must hold together: a centre of 0.5 is a double and 0.1 is not, and a depth of
  // 70000 drops the section even where the three reals fit.
  if (x && y && p && n.depth <= UINT16_MAX) {
    // A copy takes the converted numbers, so that WindowFields can serve both kinds of view and
    // the poster's own request stays as it was read.
    mandel::RenderRequest window = r;
    window.CenterX = *x;
    window.CenterY = *y;
    window.PixelSize = *p;
    text += "The same view, as texts for the window's fields:\n" + WindowFields(window, n.depth);
  }
  // Built from the exact numbers, not from the doubles above, so it is printed whether or not the
  // window can hold the view.
  text += "The command line that renders it:\n  " +
          ProvenPosterCommand(n.centerX, n.centerY, n.pixelSize, r.Area.Width, r.Area.Height, n.depth, r.Colours,
                              path, PixelOptions(view.supersample, view.bitDepth, view.counts)) +
          '\n';
  return text;
}

}  // namespace

// A proven view takes its own path at once; below, the reals and the depth are those of the
// request itself.
std::string PosterInfo(const PosterView& view, const std::string& path) {
  if (view.proven) return ProvenInfo(view, path);
  const mandel::RenderRequest& r = view.request;
  std::string text = "The view, as texts for the window's fields:\n";
  text += WindowFields(r, r.MaxIter);
  text += Line("precision", PrecisionCaption(r.Mode));
  text += PosterFields(view);
  // The pixel options are passed along because the request does not carry the samples, bit depth
  // or counts, without which the command would render another picture.
  text += "The command line that renders it:\n  " +
          PosterCommand(r, path, PixelOptions(view.supersample, view.bitDepth, view.counts)) + '\n';
  return text;
}
