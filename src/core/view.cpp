// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up defaults, the redraw command and the colour parameters.
#include "view.h"

#include <stdexcept>

#include "checked_arith.h"
#include "numtext.h"
#include "row_workers.h"
#include "start_view.h"

namespace mandel {
namespace {

// Carries values between the window's fields and the state, and paints from the state. The New
// values of the view hold the next picture's place and scale; Redraw makes them current, reads the
// depth and draws. Colour fields are stored one at a time through the reference returned here, and
// a field that is no colour field throws.
std::int32_t& ColourParam(ColourParams& colours, Field spinField) {
  switch (spinField) {
    case Field::RedStepEdit: return colours.RedStep;
    case Field::GreenStepEdit: return colours.GreenStep;
    case Field::BlueStepEdit: return colours.BlueStep;
    case Field::RedIntEdit: return colours.RedInt;
    case Field::GreenIntEdit: return colours.GreenInt;
    case Field::BlueIntEdit: return colours.BlueInt;
    case Field::RedOffsetEdit: return colours.RedOffset;
    case Field::GreenOffsetEdit: return colours.GreenOffset;
    case Field::BlueOffsetEdit: return colours.BlueOffset;
    default: throw std::invalid_argument("not a colour spin field");
  }
}

}  // namespace

void Initialize(MandelState& state, WindowPort& window) {
  ViewState& view = state.View;
  view.NewCenterX = kStartCenterX;
  view.NewCenterY = kStartCenterY;
  view.StartLen = kStartSideLength;
  view.MaxIter = kStartDepth;
  // Needs StartLen set above. CenterX and CenterY stay untouched until Redraw copies the New
  // values.
  view.NewPixelSize = PixelSizeForSide(view.StartLen, window.Area().Width);
  view.PixelSize = view.NewPixelSize;
  // The reads are independent; this is the order in which the window has always made them.
  for (Field spinField : {Field::RedStepEdit, Field::BlueStepEdit, Field::BlueIntEdit,
                          Field::GreenStepEdit, Field::RedOffsetEdit, Field::RedIntEdit,
                          Field::GreenOffsetEdit, Field::BlueOffsetEdit, Field::GreenIntEdit}) {
    ColourFieldExit(state, window, spinField);
  }
}

void ColourFieldExit(MandelState& state, WindowPort& window, Field spinField) {
  // The right side is evaluated first, so a throw while reading or parsing leaves the old colour
  // value in place.
  ColourParam(state.Colours, spinField) = ParseInt(window.Text(spinField));
}

void DrawMandel(MandelState& state, WindowPort& window) {
  const RenderRequest request{state.View.CenterX,  state.View.CenterY, state.View.PixelSize,
                              state.View.MaxIter,  state.Colours,      window.Precision(),
                              window.Area()};
  RowWorkers* workers = window.Workers();
  // Drawing happens while the argument is evaluated, so the status changes only once the picture
  // is finished; after a fault the previous text stays. Null workers select the overload without
  // them.
  window.SetText(Field::Status, workers ? DrawMandel(request, window.Surface(), *workers)
                                        : DrawMandel(request, window.Surface()));
}

void Redraw(MandelState& state, WindowPort& window) {
  ViewState& view = state.View;
  // DrawMandel reads only the current values. The New ones are kept, so another Redraw without a
  // new choice repeats the same view.
  view.CenterX = view.NewCenterX;
  view.CenterY = view.NewCenterY;
  view.PixelSize = view.NewPixelSize;

  std::string depthText = window.Text(Field::EditIteration);
  const std::int64_t depth = RoundToInt64(ParseReal(depthText));
  // Only the low 16 bits count: 70000 is 4464 and -1 is 65535.
  view.MaxIter = static_cast<std::uint16_t>(depth);

  window.SetText(Field::Status, "Calculating - please wait");
  // Must come before the drawing, which holds this thread until it ends and then replaces the
  // text.
  window.ShowStatusNow();
  DrawMandel(state, window);
  // The new picture has covered the outline.
  ResetBox(state.Box);
}

}  // namespace mandel
