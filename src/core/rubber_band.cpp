// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the next view with the mouse: a dragged square or a click on the drawing area.
#include <cmath>
#include <cstdlib>
#include <string>

#include "checked_arith.h"
#include "numtext.h"
#include "view.h"

namespace mandel {
namespace {

// The plane coordinate at pixel position pixelSum / 2 on an axis of `extent` pixels whose
// middle shows `center`. The sum is whole and 64-bit; its half is taken as a real, so an
// odd sum lands between two pixels.
double PlaneCoord(double center, std::int64_t pixelSum, std::int32_t extent, double pixelSize) {
  const long double fromMiddle = Div(static_cast<long double>(pixelSum - extent), 2.0L);
  return ToDouble(Add(center, Mul(fromMiddle, pixelSize)));
}

}  // namespace

std::int32_t Sign(long double x) {
  CheckComparable(x);
  return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

void SetFirst(MandelState& state, std::int32_t x, std::int32_t y) {
  state.Drag.FirstX = x;
  state.Drag.FirstY = y;
  state.Drag.Dragging = true;
}

void DrawBox(MandelState& state, WindowPort& window, std::int32_t x, std::int32_t y) {
  DragState& drag = state.Drag;
  if (!drag.Dragging) return;
  drag.LastX = x;
  drag.LastY = y;

  // The square's side is the smaller distance from the press point; each side keeps the
  // direction of the pointer. Differences are 64-bit: pointer positions are unclamped.
  const std::int64_t dx = std::int64_t{drag.LastX} - drag.FirstX;
  const std::int64_t dy = std::int64_t{drag.LastY} - drag.FirstY;
  if (std::llabs(dx) > std::llabs(dy)) {
    drag.LastX = static_cast<std::int32_t>(drag.FirstX + Sign(dx) * std::llabs(dy));
  }
  const std::int64_t sideX = std::int64_t{drag.LastX} - drag.FirstX;
  if (std::llabs(sideX) < std::llabs(dy)) {
    drag.LastY = static_cast<std::int32_t>(drag.FirstY + Sign(dy) * std::llabs(sideX));
  }

  const AreaGeometry area = window.Area();
  MoveBox(state.Box, drag.FirstX, drag.FirstY, drag.LastX, drag.LastY, area, window.Surface());

  // Signed: a square spanned leftward turns the next picture by half a turn.
  ViewState& view = state.View;
  const long double side = Mul(static_cast<long double>(sideX), view.PixelSize);
  view.NewPixelSize = PixelSizeForSide(side, area.Width);
  view.NewCenterX = PlaneCoord(view.CenterX, std::int64_t{drag.FirstX} + drag.LastX, area.Width,
                               view.PixelSize);
  view.NewCenterY = PlaneCoord(view.CenterY, std::int64_t{drag.FirstY} + drag.LastY,
                               area.Height, view.PixelSize);

  window.SetText(Field::EditX, FormatReal(view.NewCenterX));
  window.SetText(Field::EditY, FormatReal(view.NewCenterY));
  window.SetText(Field::EditLen, FormatReal(Mul(area.Width, view.NewPixelSize)));
  // A collapsed square has no magnification; the zoom field keeps its text.
  if (view.NewPixelSize != 0) {
    const long double zoom = Div(view.PixelSize, view.NewPixelSize);
    std::string zoomText = "*";
    zoomText += FormatReal(std::fabs(zoom));
    window.SetText(Field::ZoomEdit, zoomText);
  }
}

void SetLast(MandelState& state, WindowPort& window, std::int32_t x, std::int32_t y) {
  DragState& drag = state.Drag;
  drag.LastX = x;
  drag.LastY = y;
  // On the press point's row or column the square has collapsed: centre on the press point.
  // A release without a press compares with the zeroed press point.
  if (drag.FirstX == x || drag.FirstY == y) {
    ViewState& view = state.View;
    const AreaGeometry area = window.Area();
    view.NewCenterX = PlaneCoord(view.CenterX, std::int64_t{2} * drag.FirstX, area.Width,
                                 view.PixelSize);
    view.NewCenterY = PlaneCoord(view.CenterY, std::int64_t{2} * drag.FirstY, area.Height,
                                 view.PixelSize);
    window.SetText(Field::EditX, FormatReal(view.NewCenterX));
    window.SetText(Field::EditY, FormatReal(view.NewCenterY));
    window.SetText(Field::ZoomEdit, "*1");
  }
  drag = DragState{};
}

}  // namespace mandel
