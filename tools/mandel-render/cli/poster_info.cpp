// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_info.h"

#include "fault.h"
#include "poster_command.h"
#include "view_texts.h"

namespace {

// The captions of the window's precision buttons.
std::string PrecisionCaption(mandel::PrecisionMode mode) {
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
  constexpr std::size_t kColumn = 19;
  std::size_t shown = 2;
  for (const char c : caption) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return "  " + caption + std::string(kColumn > shown ? kColumn - shown : 1, ' ') + value + '\n';
}

std::string Colours(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return "red " + std::to_string(red) + ", green " + std::to_string(green) + ", blue " +
         std::to_string(blue);
}

}  // namespace

std::string PosterInfo(const PosterView& view, const std::string& path) {
  const mandel::RenderRequest& r = view.request;
  const mandel::ColourParams& k = r.Colours;
  const std::optional<std::string> side = SideLengthText(r.PixelSize, r.Area.Width);
  std::string text = "The view, as texts for the window's fields:\n";
  text += Line("X", CentreText(r.CenterX));
  text += Line("Y", CentreText(r.CenterY));
  text += Line("Seitenlänge", side ? *side : "none over a drawing area 0 pixels wide");
  text += Line("Iterationstiefe", std::to_string(r.MaxIter));
  text += Line("Inkrement", Colours(k.RedStep, k.GreenStep, k.BlueStep));
  text += Line("Schritt", Colours(k.RedInt, k.GreenInt, k.BlueInt));
  text += Line("Offset", Colours(k.RedOffset, k.GreenOffset, k.BlueOffset));
  text += Line("precision", PrecisionCaption(r.Mode));
  text += Line("drawing area", std::to_string(r.Area.Width) + " x " +
                                   std::to_string(r.Area.Height) + " pixels (the picture is " +
                                   std::to_string(r.Area.Width + 1) + " x " +
                                   std::to_string(r.Area.Height + 1) + ")");
  if (view.supersample > 1) {
    const std::string n = std::to_string(view.supersample);
    text += Line("samples", n + " x " + n + " a pixel, averaged in linear light");
  }
  if (view.counts) {
    text += Line("pixels", "the escape counts, 16-bit grey");
  } else if (view.bitDepth != 8) {
    text += Line("pixels", std::to_string(view.bitDepth) + " bits a channel");
  }
  if (view.fault) {
    text += Line("fault", Describe(*view.fault, view.supersample) +
                              ":\n                   the pass stopped there, the picture is partial");
  }
  if (view.film) text += Line("film", *view.film);
  text += Line("written by", "mandel-render " + view.version);
  text += "The command line that renders it:\n  " + PosterCommand(r, path, PixelOptions(view.supersample, view.bitDepth, view.counts)) + '\n';
  return text;
}
