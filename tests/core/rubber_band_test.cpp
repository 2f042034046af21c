// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "fake_window.h"
#include "fault.h"
#include "view.h"

namespace mandel {
namespace {

using testing::FakeWindow;

// Pointer coordinates at both ends of the 32-bit range, where the difference or the sum of two
// positions no longer fits 32 bits.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Sign, OfExtendedReals) {
  EXPECT_EQ(Sign(3.5L), 1);
  // Far below the range of double, so a conversion to double on the way would turn it into 0 and
  // lose the sign.
  EXPECT_EQ(Sign(-1e-4940L), -1);  // subnormal
  EXPECT_EQ(Sign(0.0L), 0);
  EXPECT_EQ(Sign(-0.0L), 0);
  EXPECT_EQ(Sign(std::numeric_limits<long double>::infinity()), 1);
  EXPECT_THROW(Sign(std::numeric_limits<long double>::quiet_NaN()), ArithmeticFault);
}

// A shown view on a drawing area placed at (50, 10) of the window.
struct DragWindow {
  DragWindow(std::int32_t size, double pixelSize) {
    window.area = {50, 10, size, size};
    state.View.PixelSize = pixelSize;
    // No drag in these tests gives this value, so finding it later proves that the pending pixel
    // size was not touched.
    state.View.NewPixelSize = 0.125;
  }
  // A square of side n has 4n outline pixels, with each corner counted once. An outline that was
  // inverted a second time no longer counts.
  std::size_t InvertedCount() const { return window.surface.Inverted().size(); }
  FakeWindow window;
  MandelState state{};
};

TEST(DrawBox, TheSquareOnA600PixelArea) {
  DragWindow d(600, 0.01);
  SetFirst(d.state, 100, 200);
  // The pointer is 300 columns and 150 rows from the press point. The shorter distance becomes the
  // side, so the corner lands on (250, 350) and not under the pointer.
  DrawBox(d.state, d.window, 400, 350);
  const ViewState& v = d.state.View;
  EXPECT_EQ(d.state.Drag.LastX, 250);
  EXPECT_EQ(d.state.Drag.LastY, 350);
  // 150 pixels of 0.01 spread over the 600 pixels of the area: 1.5 / 600.
  EXPECT_EQ(v.NewPixelSize, 0.0025);
  // The square's middle column is (100 + 250) / 2 = 175, which is 125 left of the area's middle at
  // 300. The middle row 275 likewise gives -0.25.
  EXPECT_EQ(v.NewCenterX, -1.25);
  EXPECT_EQ(v.NewCenterY, -0.25);
  EXPECT_EQ(v.PixelSize, 0.01);  // the shown view stays
  EXPECT_EQ(d.window.texts.at(Field::EditX), "-1,2500000000000000");
  EXPECT_EQ(d.window.texts.at(Field::EditY), "-0,2500000000000000");
  EXPECT_EQ(d.window.texts.at(Field::EditLen), "1,5000000000000000");
  EXPECT_EQ(d.window.texts.at(Field::ZoomEdit), "*4,0000000000000000");
  const TBox& box = d.state.Box;
  EXPECT_TRUE(box.Shown);
  EXPECT_EQ(box.X1, 100);
  EXPECT_EQ(box.Y1, 200);
  EXPECT_EQ(box.X2, 250);
  EXPECT_EQ(box.Y2, 350);
  EXPECT_EQ(d.InvertedCount(), 600u);
  EXPECT_EQ(d.window.surface.inversions.count({150, 210}), 1u);  // offset by Left and Top
  EXPECT_EQ(d.window.surface.inversions.count({300, 360}), 1u);
}

TEST(DrawBox, EveryDirectionAndTheCollapsedSquare) {
  // 512 pixels of 2^-7: a square of side 64 has the pixel size 2^-10, all exact.
  struct Case {
    std::int32_t x, y;          // the pointer, pressed at (256, 256)
    std::int32_t lastX, lastY;  // after the square constraint
    // The pixel size takes its sign from the horizontal direction alone: a drag to the left makes
    // it negative, a drag upward does not. The side's text carries that sign, the zoom's text does
    // not.
    double pixelSize, centerX, centerY;
    const char* side;
    const char* zoom;
  };
  // In the second row the pointer is 156 columns left and 64 rows down, so the side is 64 and
  // LastX = 256 - 64 = 192. The middle is then 32 pixels left of the centre: -32 / 128 = -0.25. A
  // collapsed square has no zoom factor to show, so ZoomEdit keeps the text it had, "x2".
  constexpr Case kCases[] = {
      {320, 400, 320, 320, 1.0 / 1024, 0.25, 0.25, "0,5000000000000000", "*8,0000000000000000"},
      {100, 320, 192, 320, -1.0 / 1024, -0.25, 0.25, "-0,5000000000000000",
       "*8,0000000000000000"},
      {320, 0, 320, 192, 1.0 / 1024, 0.25, -0.25, "0,5000000000000000", "*8,0000000000000000"},
      {192, 192, 192, 192, -1.0 / 1024, -0.25, -0.25, "-0,5000000000000000",
       "*8,0000000000000000"},
      // On the press point's column or row the square shrinks to the press point.
      {256, 400, 256, 256, 0, 0, 0, " 0,00000000000E+0000", "x2"},
      {100, 256, 256, 256, 0, 0, 0, " 0,00000000000E+0000", "x2"},
  };
  for (const Case& c : kCases) {
    DragWindow d(512, 1.0 / 128);
    SetFirst(d.state, 256, 256);
    DrawBox(d.state, d.window, c.x, c.y);
    const std::string what = std::to_string(c.x) + ',' + std::to_string(c.y);
    const ViewState& v = d.state.View;
    EXPECT_EQ(d.state.Drag.LastX, c.lastX) << what;
    EXPECT_EQ(d.state.Drag.LastY, c.lastY) << what;
    EXPECT_EQ(v.NewPixelSize, c.pixelSize) << what;
    EXPECT_EQ(v.NewCenterX, c.centerX) << what;
    EXPECT_EQ(v.NewCenterY, c.centerY) << what;
    EXPECT_EQ(d.window.texts.at(Field::EditLen), c.side) << what;
    EXPECT_EQ(d.window.texts.at(Field::ZoomEdit), c.zoom) << what;
    EXPECT_EQ(d.state.Box.Shown, c.pixelSize != 0) << what;
    // A collapsed square leaves no pixel inverted, not even the press point.
    EXPECT_EQ(d.InvertedCount(), c.pixelSize != 0 ? 4u * 64u : 0u) << what;
  }
}

TEST(DrawBox, TheOutlineFollowsThePointerAndVanishesOnThePressRow) {
  DragWindow d(600, 0.01);
  DrawBox(d.state, d.window, 300, 300);  // no press yet: nothing happens
  EXPECT_TRUE(d.window.surface.inversions.empty());
  EXPECT_EQ(d.window.texts.at(Field::EditX), "0,0");

  SetFirst(d.state, 100, 100);
  EXPECT_TRUE(d.window.surface.inversions.empty());  // the press draws nothing
  DrawBox(d.state, d.window, 200, 200);
  // The outline of side 100 has to be inverted back before the one of side 50 is drawn, or its
  // pixels would still count here.
  DrawBox(d.state, d.window, 150, 180);
  EXPECT_EQ(d.InvertedCount(), 4u * 50u);
  // The pointer is on the press row, so the old outline goes and no new one takes its place. The
  // drag itself goes on, as the next move shows.
  DrawBox(d.state, d.window, 400, 100);
  EXPECT_EQ(d.InvertedCount(), 0u);
  DrawBox(d.state, d.window, 90, 90);
  EXPECT_EQ(d.InvertedCount(), 4u * 10u);

  // A second press restarts the drag; the old outline goes at the first move.
  SetFirst(d.state, 300, 300);
  // SetFirst has no window to draw on, so the outline of side 10 stays until the next DrawBox.
  // That call must erase it at the corners kept in Box, because the press point has already
  // changed.
  EXPECT_EQ(d.InvertedCount(), 4u * 10u);
  DrawBox(d.state, d.window, 320, 320);
  EXPECT_EQ(d.InvertedCount(), 4u * 20u);
  // The corner (90, 90) of the old outline, in window coordinates.
  EXPECT_EQ(d.window.surface.Inverted().count({50 + 90, 10 + 90}), 0u);
}

TEST(DrawBox, ExtremePointerPositionsDoNotOverflowTheCentreSum) {
  struct Case { std::int32_t first, moveTo; double center; };
  constexpr Case kCases[] = {
      // (2 * max - 10 - 600) / 2 and (2 * min + 10 - 600) / 2 pixels from the centre.
      {kMax, kMax - 10, 2147483342.0},
      {kMin, kMin + 10, -2147483943.0},
  };
  for (const Case& c : kCases) {
    DragWindow d(600, 1.0);
    SetFirst(d.state, c.first, c.first);
    DrawBox(d.state, d.window, c.moveTo, c.moveTo);
    EXPECT_EQ(d.state.View.NewCenterX, c.center) << c.first;
    EXPECT_EQ(d.state.View.NewCenterY, c.center) << c.first;
    // The first case drags to the left and gets a negative pixel size, the second to the right;
    // only the magnitude is the same.
    EXPECT_EQ(std::fabs(d.state.View.NewPixelSize), 10.0 / 600) << c.first;
  }
  DragWindow d(600, 1.0);
  SetFirst(d.state, kMin, 0);
  // The horizontal distance is 2^32 - 1. In 32 bits it would wrap to -1 and win as the shorter
  // side, pointing left; taken in full, the 5 rows decide and the corner moves right.
  DrawBox(d.state, d.window, kMax, 5);
  EXPECT_EQ(d.state.Drag.LastX, kMin + 5);
  EXPECT_EQ(d.state.Drag.LastY, 5);
}

TEST(SetLast, AClickCentresOnThePressedPixelAtTheSameScale) {
  DragWindow d(600, 0.01);
  d.state.View.CenterX = 0.5;
  d.state.View.CenterY = -0.5;
  SetFirst(d.state, 150, 450);
  // No move came in between, so the release is on the press point and counts as a click. The new
  // centre is 0.5 + (150 - 300) * 0.01 = -1 across and -0.5 + (450 - 300) * 0.01 = 1 down.
  SetLast(d.state, d.window, 150, 450);
  EXPECT_EQ(d.state.View.NewCenterX, -1.0);
  EXPECT_EQ(d.state.View.NewCenterY, 1.0);
  EXPECT_EQ(d.window.texts.at(Field::EditX), "-1,0000000000000000");
  EXPECT_EQ(d.window.texts.at(Field::EditY), "1,0000000000000000");
  EXPECT_EQ(d.window.texts.at(Field::ZoomEdit), "*1");
  EXPECT_EQ(d.window.texts.at(Field::EditLen), "5,0");
  // A click writes neither the pending pixel size nor the side length's text; both keep what they
  // held before.
  EXPECT_EQ(d.state.View.NewPixelSize, 0.125);
  EXPECT_FALSE(d.state.Drag.Dragging);

  // On an odd width the middle lies between two pixels.
  DragWindow odd(611, 2.0);
  SetFirst(odd.state, 0, 7);
  SetLast(odd.state, odd.window, 0, 7);
  // (0 - 305.5) * 2. Halving the width as an integer would give 305 and so -610.
  EXPECT_EQ(odd.state.View.NewCenterX, -611.0);
  EXPECT_EQ(odd.state.View.NewCenterY, -597.0);
}

TEST(SetLast, ADragEndingOnThePressRowCentresOnThePressPoint) {
  DragWindow d(600, 0.01);
  SetFirst(d.state, 100, 200);
  DrawBox(d.state, d.window, 400, 350);
  DrawBox(d.state, d.window, 400, 200);
  // Sharing the row with the press point is enough for a click, although the pointer is 300
  // columns away. The centre comes from the press point (100, 200), not from the release.
  SetLast(d.state, d.window, 400, 200);
  EXPECT_EQ(d.state.View.NewCenterX, -2.0);
  EXPECT_EQ(d.state.View.NewCenterY, -1.0);
  // The collapsed square set this to 0 and the click leaves it there.
  EXPECT_EQ(d.state.View.NewPixelSize, 0.0);
  EXPECT_EQ(d.window.texts.at(Field::EditLen), " 0,00000000000E+0000");
  EXPECT_EQ(d.window.texts.at(Field::ZoomEdit), "*1");
  EXPECT_FALSE(d.state.Box.Shown);
  EXPECT_EQ(d.InvertedCount(), 0u);
}

TEST(SetLast, AReleaseAfterADragKeepsTheSquareAndZeroesTheDrag) {
  DragWindow d(600, 0.01);
  SetFirst(d.state, 100, 200);
  DrawBox(d.state, d.window, 400, 350);
  // The release position does not enlarge the square: (410, 360) would make the side 160, but the
  // view of the last move, with side 150, stays pending.
  SetLast(d.state, d.window, 410, 360);
  const DragState& drag = d.state.Drag;
  EXPECT_FALSE(drag.Dragging);
  // The OR of the four is 0 only if each of them is 0.
  EXPECT_EQ(drag.FirstX | drag.FirstY | drag.LastX | drag.LastY, 0);
  EXPECT_EQ(d.state.View.NewPixelSize, 0.0025);  // the square's view is pending
  EXPECT_EQ(d.window.texts.at(Field::ZoomEdit), "*4,0000000000000000");
  EXPECT_TRUE(d.state.Box.Shown);
  EXPECT_EQ(d.InvertedCount(), 600u);

  DrawBox(d.state, d.window, 500, 500);  // a move after the release draws nothing
  EXPECT_EQ(d.InvertedCount(), 600u);
}

TEST(SetLast, AReleaseWithoutAPressComparesWithTheZeroedPressPoint) {
  DragWindow d(600, 0.01);
  SetLast(d.state, d.window, 10, 20);  // off row 0 and column 0: only the zeroing
  EXPECT_EQ(d.state.View.NewCenterX, 0.0);
  EXPECT_EQ(d.window.texts.at(Field::ZoomEdit), "x2");

  SetLast(d.state, d.window, 0, 50);  // on column 0: centres on the pixel (0, 0)
  EXPECT_EQ(d.state.View.NewCenterX, -3.0);
  // The row comes from the zeroed press point, (0 - 300) * 0.01; the release row 50 would give
  // -2.5.
  EXPECT_EQ(d.state.View.NewCenterY, -3.0);
  EXPECT_EQ(d.window.texts.at(Field::ZoomEdit), "*1");
  EXPECT_EQ(d.state.Drag.LastY, 0);
}

}  // namespace
}  // namespace mandel
