// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include <gtest/gtest.h>

#include "fake_window.h"
#include "fault.h"
#include "view.h"

namespace mandel {
namespace {

using testing::FakeWindow;

// Checks how typed texts and view commands change the view, with a fake window in place of a real
// one. Each test fills the window's texts or area and a MandelState, runs commands on the pair and
// compares both afterwards. The New fields hold pending values, the others the shown picture:
// coordinate entry and shifts write pending values, while a zoom also redraws and so applies them.
// Expected faults go through one helper, after which the tests check what was kept.
template <typename F>
void ExpectFault(F command, FaultKind kind, const std::string& what) {
  try {
    command();
    // Reached only when the command returns normally. Neither this nor EXPECT_EQ ends the test, so
    // the caller's checks of the state still run. An exception of another type is not caught here.
    ADD_FAILURE() << what << ": no fault";
  } catch (const ArithmeticFault& e) {
    EXPECT_EQ(e.kind(), kind) << what;
  }
}

TEST(CoordinateEntry, StoresTheValueOfItsOwnFieldOnly) {
  FakeWindow window;
  window.area = {0, 0, 600, 400};
  MandelState state{};
  // A marker that must survive ConvertX and ConvertY and change only in ConvertLen.
  state.View.NewPixelSize = 9;
  window.texts[Field::EditX] = "0,75";
  window.texts[Field::EditY] = "-1.25 i";
  window.texts[Field::EditLen] = "1,5";

  ConvertX(state, window);
  EXPECT_EQ(state.View.NewCenterX, 0.75);
  EXPECT_EQ(state.View.NewCenterY, 0.0);
  ConvertY(state, window);
  EXPECT_EQ(state.View.NewCenterY, -1.25);
  EXPECT_EQ(state.View.NewPixelSize, 9.0);
  ConvertLen(state, window);
  // The field holds a side length, so the scale is that length over the area's width: 1.5 / 600 =
  // 0.0025. The sign is kept, as -3 / 600 = -0.005 shows below.
  EXPECT_EQ(state.View.NewPixelSize, 1.5 / 600);
  EXPECT_EQ(window.texts.at(Field::EditY), "-1.25 i");  // the text stays as typed

  window.texts[Field::EditLen] = "-3";
  ConvertLen(state, window);
  EXPECT_EQ(state.View.NewPixelSize, -0.005);
}

TEST(CoordinateEntry, AFaultLeavesThePendingValue) {
  FakeWindow window;
  MandelState state{};
  state.View.NewCenterX = 1;
  state.View.NewPixelSize = 2;
  window.texts[Field::EditX] = "1e400";  // an extended value beyond the double range
  ExpectFault([&] { ConvertX(state, window); }, FaultKind::Overflow, "1e400");
  EXPECT_EQ(state.View.NewCenterX, 1.0);

  // The width is the divisor of the side length, so 0 must fault before the pending scale is
  // overwritten.
  window.area.Width = 0;
  ExpectFault([&] { ConvertLen(state, window); }, FaultKind::FloatDivideByZero, "width 0");
  EXPECT_EQ(state.View.NewPixelSize, 2.0);
}

TEST(Shift, MovesThePendingCentreByWholeShownPicturesAndAddsUp) {
  FakeWindow window;
  window.area = {0, 0, 600, 400};
  MandelState state{};
  state.View.PixelSize = 0.01;
  state.View.NewPixelSize = 0.5;  // not the scale of a shift
  state.View.NewCenterX = 0.0;
  state.View.NewCenterY = 0.0;
  window.texts[Field::EditX] = "3";  // typed but not left: discarded

  ShiftRight(state, window);
  ShiftRight(state, window);
  // One step is 600 x 0.01 = 6, so two give 12. The pending scale would step by 300, and starting
  // from the typed 3 would end at 15.
  EXPECT_EQ(state.View.NewCenterX, 12.0);
  EXPECT_EQ(window.texts.at(Field::EditX), "12,0000000000000000");
  ShiftLeft(state, window);
  EXPECT_EQ(state.View.NewCenterX, 6.0);
  EXPECT_EQ(window.texts.at(Field::EditX), "6,0000000000000000");

  ShiftUp(state, window);  // the imaginary axis grows downward on the screen
  EXPECT_EQ(state.View.NewCenterY, 4.0);
  EXPECT_EQ(window.texts.at(Field::EditY), "4,0000000000000000");
  ShiftDown(state, window);
  ShiftDown(state, window);
  // Vertical steps use the height, 400 x 0.01 = 4, so two steps down from 4 give -4.
  EXPECT_EQ(state.View.NewCenterY, -4.0);
  EXPECT_EQ(window.texts.at(Field::EditY), "-4,0000000000000000");
  EXPECT_EQ(state.View.NewCenterX, 6.0);
  EXPECT_TRUE(window.surface.painted.empty());
}

TEST(Shift, WritesTheStoredDoubleNotTheExtendedSum) {
  FakeWindow window;  // 611 pixels wide
  MandelState state{};
  // The pending centre starts at 0, so the text shows the bare step, and 16 decimals are enough to
  // tell the two roundings apart.
  state.View.PixelSize = 0.1;
  // 611 x 0.1 is 61.1000000000000034 in extended, 61.1000000000000014 as a double.
  ShiftRight(state, window);
  EXPECT_EQ(window.texts.at(Field::EditX), "61,1000000000000014");
}

// A shown view of side length 4 on an 8-pixel area (fast to paint), pending centre moved.
struct ZoomingWindow {
  // Both members are built before this body runs. The view values are set after Initialize so that
  // it cannot overwrite them.
  ZoomingWindow() {
    window.area = {0, 0, 8, 8};
    window.texts[Field::EditIteration] = "20";
    Initialize(state, window);
    state.View.PixelSize = 0.5;
    // Differs from the shown 0.5 to expose a zoom that starts from the pending scale: "x2" would
    // then give side 0.5 instead of 2.
    state.View.NewPixelSize = 0.125;
    state.View.NewCenterX = 0.25;
  }
  FakeWindow window;
  MandelState state{};
};

TEST(ZoomInOut, EveryOperatorAndFactorText) {
  struct Case { const char* zoom; const char* side; double pixelSize; };
  // The new side is 4 divided by the factor, or multiplied by it after '/' or ':', and the pixel
  // size is that side over 8. A first character that is no digit counts as the operator, so "-2"
  // zooms by 2 and ".5" by 5 (4 / 5 = 0.8), while "x-2" keeps its minus sign.
  constexpr Case kCases[] = {
      {"x2", "2,0000000000000000", 0.25},    {"*2", "2,0000000000000000", 0.25},
      {"2", "2,0000000000000000", 0.25},     {"2x", "2,0000000000000000", 0.25},
      {"/2", "8,0000000000000000", 1.0},     {":2", "8,0000000000000000", 1.0},
      {"-2", "2,0000000000000000", 0.25},    {"+2", "2,0000000000000000", 0.25},
      {".5", "0,8000000000000000", 0.1},     {"x-2", "-2,0000000000000000", -0.25},
      {"*1", "4,0000000000000000", 0.5},     {"x2,5", "1,6000000000000000", 0.2},
      {"/0,5", "2,0000000000000000", 0.25},
  };
  for (const Case& c : kCases) {
    ZoomingWindow fresh;
    fresh.window.texts[Field::ZoomEdit] = c.zoom;
    ZoomInOut(fresh.state, fresh.window);
    const ViewState& v = fresh.state.View;
    EXPECT_EQ(fresh.window.texts.at(Field::EditLen), c.side) << c.zoom;
    EXPECT_EQ(v.NewPixelSize, c.pixelSize) << c.zoom;
    EXPECT_EQ(v.PixelSize, c.pixelSize) << c.zoom << ": the redraw applied it";
    EXPECT_EQ(v.CenterX, 0.25) << c.zoom << ": the pending centre is kept";
    EXPECT_EQ(v.MaxIter, 20) << c.zoom;
    EXPECT_EQ(fresh.window.texts.at(Field::ZoomEdit), c.zoom);
    // 81 is 9 x 9, one more than the area's 8 pixels in each direction.
    EXPECT_EQ(fresh.window.surface.painted.size(), 81u) << c.zoom;
  }
}

TEST(ZoomInOut, EachPressZoomsAgainFromTheShownScale) {
  ZoomingWindow z;  // "x2"
  ZoomInOut(z.state, z.window);
  ZoomInOut(z.state, z.window);
  // The first press redraws at 0.25, which becomes the shown scale that the second press halves.
  EXPECT_EQ(z.state.View.PixelSize, 0.125);
  EXPECT_EQ(z.window.texts.at(Field::EditLen), "1,0000000000000000");
}

TEST(ZoomInOut, AFactorOfZeroFaultsBeforeAnythingChanges) {
  // Texts without a number count as factor 0. "/0" must fault too, although 4 x 0 would give a
  // side of 0.
  for (const char* zoom : {"x0", "/0", "0", "x", "", "abc", "*-0"}) {
    ZoomingWindow fresh;
    fresh.window.texts[Field::ZoomEdit] = zoom;
    ExpectFault([&] { ZoomInOut(fresh.state, fresh.window); }, FaultKind::FloatDivideByZero,
                std::string("zoom text \"") + zoom + '"');
    EXPECT_EQ(fresh.window.texts.at(Field::EditLen), "5,0") << zoom;
    EXPECT_EQ(fresh.state.View.NewPixelSize, 0.125) << zoom;
    EXPECT_EQ(fresh.state.View.PixelSize, 0.5) << zoom;
    // The pending centre is 0.25, so 0 here shows that it was not applied.
    EXPECT_EQ(fresh.state.View.CenterX, 0.0) << zoom;
    EXPECT_TRUE(fresh.window.surface.painted.empty()) << zoom;
  }
}

TEST(Rearrange, FitsTheSquareAreaAndRederivesBothPixelSizes) {
  struct Case {
    ClientSize client;
    const char* side;
    AreaGeometry want;
    double pixelSize;  // both sizes; ignored when a fault is expected
    std::optional<FaultKind> fault;
  };
  // The square's side is the client height less 4, and Left is the client width less that side
  // less 2: 615 - 4 = 611 and 1024 - 611 - 2 = 411. With an empty area, side 5 is a division by
  // zero but side 0 is 0 / 0, an invalid operation.
  const Case kCases[] = {
      {{1024, 615}, "5,0", {411, 2, 611, 611}, 5.0 / 611, std::nullopt},
      {{800, 604}, "1,5", {198, 2, 600, 600}, 0.0025, std::nullopt},
      {{100, 604}, "-1,5", {-502, 2, 600, 600}, -0.0025, std::nullopt},  // taller than wide
      {{300, 4}, "5,0", {298, 2, 0, 0}, 0, FaultKind::FloatDivideByZero},
      {{300, 4}, "0", {298, 2, 0, 0}, 0, FaultKind::InvalidOperation},
      // Below 4 pixels the area stays empty instead of taking a negative size.
      {{300, 1}, "5,0", {298, 2, 0, 0}, 0, FaultKind::FloatDivideByZero},
      {{300, 0}, "5,0", {298, 2, 0, 0}, 0, FaultKind::FloatDivideByZero},
  };
  for (const Case& c : kCases) {
    FakeWindow window;
    window.client = c.client;
    window.texts[Field::EditLen] = c.side;
    MandelState state{};
    // Two different start values, so that a fault case shows each size kept and a good case shows
    // both replaced.
    state.View.PixelSize = 0.75;
    state.View.NewPixelSize = 0.5;
    const std::string what = std::to_string(c.client.Width) + " x " +
                             std::to_string(c.client.Height) + ", side " + c.side;
    if (c.fault) {
      ExpectFault([&] { Rearrange(state, window); }, *c.fault, what);
      EXPECT_EQ(state.View.PixelSize, 0.75) << what;
      EXPECT_EQ(state.View.NewPixelSize, 0.5) << what;
    } else {
      Rearrange(state, window);
      EXPECT_EQ(state.View.PixelSize, c.pixelSize) << what;
      EXPECT_EQ(state.View.NewPixelSize, c.pixelSize) << what;
    }
    // Checked after a fault as well: the area is already placed when the division fails.
    EXPECT_EQ(window.area.Left, c.want.Left) << what;
    EXPECT_EQ(window.area.Top, c.want.Top) << what;
    EXPECT_EQ(window.area.Width, c.want.Width) << what;
    EXPECT_EQ(window.area.Height, c.want.Height) << what;
  }
}

}  // namespace
}  // namespace mandel
