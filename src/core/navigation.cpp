// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that move the pending view from the controls: coordinate and side-length
// entry, the shift buttons, the zoom command and the resize handler.
#include <cctype>
#include <string>

#include "checked_arith.h"
#include "numtext.h"
#include "view.h"

namespace mandel {
namespace {

long double ReadReal(const WindowPort& window, Field field) {
  std::string text = window.Text(field);
  return ParseReal(text);
}

// The pending coordinate moves by `pixels` pixels of the shown picture. The stored double,
// not the extended sum, is what the field shows.
void Shift(double& pendingCoord, std::int32_t pixels, double pixelSize, WindowPort& window,
           Field field) {
  pendingCoord = ToDouble(Add(pendingCoord, Mul(pixels, pixelSize)));
  window.SetText(field, FormatReal(pendingCoord));
}

}  // namespace

void ConvertX(MandelState& state, WindowPort& window) {
  state.View.NewCenterX = ToDouble(ReadReal(window, Field::EditX));
}

void ConvertY(MandelState& state, WindowPort& window) {
  state.View.NewCenterY = ToDouble(ReadReal(window, Field::EditY));
}

double PixelSizeForSide(long double sideLength, std::int32_t areaWidth) {
  return ToDouble(Div(sideLength, areaWidth));
}

void ConvertLen(MandelState& state, WindowPort& window) {
  state.View.NewPixelSize = PixelSizeForSide(ReadReal(window, Field::EditLen), window.Area().Width);
}

// The imaginary coordinate grows downward on the screen, so "up" adds.
void ShiftUp(MandelState& state, WindowPort& window) {
  Shift(state.View.NewCenterY, window.Area().Height, state.View.PixelSize, window, Field::EditY);
}

void ShiftDown(MandelState& state, WindowPort& window) {
  Shift(state.View.NewCenterY, -window.Area().Height, state.View.PixelSize, window, Field::EditY);
}

void ShiftLeft(MandelState& state, WindowPort& window) {
  Shift(state.View.NewCenterX, -window.Area().Width, state.View.PixelSize, window, Field::EditX);
}

void ShiftRight(MandelState& state, WindowPort& window) {
  Shift(state.View.NewCenterX, window.Area().Width, state.View.PixelSize, window, Field::EditX);
}

void ZoomInOut(MandelState& state, WindowPort& window) {
  // The first character is the operator unless it is a digit, which belongs to the factor.
  // An empty text has no factor: it reads as a factor of 0, like "x".
  const std::string zoomText = window.Text(Field::ZoomEdit);
  bool divide = false;
  std::string factorText;
  if (!zoomText.empty()) {
    const char op = zoomText.front();
    divide = op == '/' || op == ':';
    factorText = std::isdigit(static_cast<unsigned char>(op)) ? zoomText : zoomText.substr(1);
  }
  long double factor = ParseReal(factorText);
  if (divide) factor = Div(1.0L, factor);

  const double pixelSize = state.View.PixelSize;
  const long double side = Mul(window.Area().Width, pixelSize);
  window.SetText(Field::EditLen, FormatReal(Div(side, factor)));
  state.View.NewPixelSize = ToDouble(Div(pixelSize, factor));
  Redraw(state, window);
}

void Rearrange(MandelState& state, WindowPort& window) {
  const ClientSize client = window.Client();
  AreaGeometry area = window.Area();
  area.Top = 2;
  area.Height = client.Height - 4;
  // A client area less than 4 pixels high leaves no room at all: the area becomes empty
  // rather than negative (which would turn the picture), and the division by its width of
  // 0 below is reported like that of a client height of exactly 4.
  if (area.Height < 0) area.Height = 0;
  area.Width = area.Height;
  area.Left = client.Width - area.Width - 2;
  window.SetArea(area);

  state.View.PixelSize = PixelSizeForSide(ReadReal(window, Field::EditLen), area.Width);
  ConvertLen(state, window);
}

}  // namespace mandel
