// SPDX-License-Identifier: GPL-3.0-or-later
// The view and its commands: everything the window's handlers do, without the toolkit.
//
// The window owns a MandelState and implements WindowPort; each handler of the window
// calls one command here. Commands write texts through the port as they go, so a fault
// (ArithmeticFault) ends a command with everything it did before that step kept.
#pragma once

#include <cstdint>
#include <string>

#include "box.h"
#include "fractal.h"

namespace mandel {

class RowWorkers;

struct ViewState {
  double CenterX, CenterY;  // the shown view
  double StartLen;
  double PixelSize;
  double NewCenterX, NewCenterY, NewPixelSize;  // the pending view
  std::uint16_t MaxIter;
};

struct DragState {
  std::int32_t FirstX, FirstY, LastX, LastY;
  bool Dragging;
};

// What the window object owns besides its controls; all zero when the window is created.
struct MandelState {
  TBox Box;
  ViewState View;
  DragState Drag;
  ColourParams Colours;
};

// The controls whose texts the commands read or write.
enum class Field {
  EditX, EditY, EditLen, EditIteration, ZoomEdit, Status,
  RedStepEdit, GreenStepEdit, BlueStepEdit,
  RedIntEdit, GreenIntEdit, BlueIntEdit,
  RedOffsetEdit, GreenOffsetEdit, BlueOffsetEdit,
};

struct ClientSize {
  std::int32_t Width, Height;
};

// What the commands need of the window.
class WindowPort {
 public:
  virtual ~WindowPort() = default;
  virtual std::string Text(Field field) const = 0;
  virtual void SetText(Field field, const std::string& text) = 0;  // shows at once
  virtual AreaGeometry Area() const = 0;                           // the drawing area
  virtual void SetArea(const AreaGeometry& area) = 0;
  virtual ClientSize Client() const = 0;          // the window's inner size
  virtual PrecisionMode Precision() const = 0;    // the checked radio button
  virtual void ShowStatusNow() = 0;  // Status visible and the window repainted before returning
  virtual PixelSurface& Surface() = 0;            // the window's client area
  // The workers that compute the passes' rows, kept for the window's life, so that a
  // redraw does not start and end threads; nullptr (the default): each pass starts its
  // own, one per CPU the process may use.
  virtual RowWorkers* Workers() { return nullptr; }
};

// +1, -1 or 0 by the sign of x.
std::int32_t Sign(long double x);

// The pixel size at which a side length spans a drawing area `areaWidth` pixels wide:
// the division in extended precision, rounded once to a double. The window derives both
// views' pixel sizes from its side-length field this way, and mandel-render derives its
// from --side-length, so the two paint the same picture. Throws ArithmeticFault for a
// width of 0 (division by zero; invalid with a side of 0) and for a result beyond the
// double range.
double PixelSizeForSide(long double sideLength, std::int32_t areaWidth);

// Creation: view defaults and the nine colour parameters from the spin fields' texts.
void Initialize(MandelState& state, WindowPort& window);
// "Redraw": the pending view becomes the shown one, the depth is read, the pass runs.
void Redraw(MandelState& state, WindowPort& window);
// The render pass over the shown view, ending with the status text.
void DrawMandel(MandelState& state, WindowPort& window);

// Focus lost on EditX, EditY, EditLen.
void ConvertX(MandelState& state, WindowPort& window);
void ConvertY(MandelState& state, WindowPort& window);
void ConvertLen(MandelState& state, WindowPort& window);

// The four shift buttons: move the pending centre by one shown picture.
void ShiftUp(MandelState& state, WindowPort& window);
void ShiftDown(MandelState& state, WindowPort& window);
void ShiftLeft(MandelState& state, WindowPort& window);
void ShiftRight(MandelState& state, WindowPort& window);

// "Zoom": the zoom text applied to the shown scale, then a redraw.
void ZoomInOut(MandelState& state, WindowPort& window);

// The window's resize: fits the square drawing area and re-derives both pixel sizes.
void Rearrange(MandelState& state, WindowPort& window);

// Focus lost on one of the nine colour spin fields: its ParseInt value is stored as is.
void ColourFieldExit(MandelState& state, WindowPort& window, Field spinField);

// The mouse on the drawing area (coordinates relative to its top-left corner).
void SetFirst(MandelState& state, std::int32_t x, std::int32_t y);
void DrawBox(MandelState& state, WindowPort& window, std::int32_t x, std::int32_t y);
void SetLast(MandelState& state, WindowPort& window, std::int32_t x, std::int32_t y);

}  // namespace mandel
