// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>

#include <gtest/gtest.h>

#include "fake_window.h"
#include "fault.h"
#include "view.h"

namespace mandel {
namespace {

using testing::FakeWindow;
using ColourArray = std::array<std::int32_t, 9>;

// Steps, then intervals, then offsets, each as red, green, blue, so that one comparison covers all
// nine and a swapped pair shows up.
ColourArray InFieldOrder(const ColourParams& c) {
  return {c.RedStep, c.GreenStep, c.BlueStep, c.RedInt, c.GreenInt, c.BlueInt,
          c.RedOffset, c.GreenOffset, c.BlueOffset};
}

TEST(Initialize, SetsTheViewDefaultsAndLeavesTheShownCentre) {
  FakeWindow window;
  MandelState state{};
  Initialize(state, window);
  const ViewState& v = state.View;
  EXPECT_EQ(v.CenterX, 0.0);
  EXPECT_EQ(v.CenterY, 0.0);
  EXPECT_EQ(v.NewCenterX, 0.0);
  EXPECT_EQ(v.NewCenterY, 0.0);
  EXPECT_EQ(v.StartLen, 5.0);
  EXPECT_EQ(v.MaxIter, 1024);
  // The start length 5 over 611 pixels. Both operands are exact doubles, so the division rounds
  // only once.
  EXPECT_EQ(v.NewPixelSize, 5.0 / 611);  // the double nearest to 5/611
  EXPECT_EQ(v.PixelSize, v.NewPixelSize);
  // These come from the texts that the fake window's colour fields start with; the next test puts
  // other texts there.
  EXPECT_EQ(InFieldOrder(state.Colours), (ColourArray{-4, -4, 4, 1, 1, 1, 255, 255, 0}));
  EXPECT_EQ(window.texts.at(Field::Status), "Status");  // writes no control
}

// Nine different numbers, so a parameter that is read from a neighbour's field cannot pass.
TEST(Initialize, ReadsEachColourParameterFromItsOwnField) {
  FakeWindow window;
  window.texts[Field::RedStepEdit] = "11";
  window.texts[Field::GreenStepEdit] = "12";
  window.texts[Field::BlueStepEdit] = "13";
  window.texts[Field::RedIntEdit] = "14";
  window.texts[Field::GreenIntEdit] = "15";
  window.texts[Field::BlueIntEdit] = "16";
  window.texts[Field::RedOffsetEdit] = "17";
  window.texts[Field::GreenOffsetEdit] = "18";
  window.texts[Field::BlueOffsetEdit] = "19";
  MandelState state{};
  Initialize(state, window);
  EXPECT_EQ(InFieldOrder(state.Colours), (ColourArray{11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST(ColourFieldExit, StoresWhatTheTextGivesWithoutBringingItIntoRange) {
  struct Case {
    Field field;
    const char* text;
    // A pointer to the member that the field belongs to, so each row checks its own parameter.
    std::int32_t ColourParams::*param;
    std::int32_t want;
  };
  // A text without digits gives 0, and one that starts with digits gives the number before the
  // first other character. Neither 300 nor 0 is clamped, so an interval of 0 can reach the render
  // pass.
  const Case kCases[] = {
      {Field::RedOffsetEdit, "300", &ColourParams::RedOffset, 300},
      {Field::GreenIntEdit, "0", &ColourParams::GreenInt, 0},
      {Field::BlueIntEdit, "", &ColourParams::BlueInt, 0},
      {Field::GreenStepEdit, "-", &ColourParams::GreenStep, 0},
      {Field::BlueStepEdit, "12ab", &ColourParams::BlueStep, 12},
  };
  for (const Case& c : kCases) {
    FakeWindow window;
    MandelState state{};
    // No row expects 77, so a parameter that was not stored is noticed even where 0 is wanted.
    state.Colours.*c.param = 77;
    window.texts[c.field] = c.text;
    ColourFieldExit(state, window, c.field);
    EXPECT_EQ(state.Colours.*c.param, c.want) << '"' << c.text << '"';
  }
}

// A started window with a small drawing area, so that each pass paints only 9 x 9 pixels.
struct RedrawTest : ::testing::Test {
  RedrawTest() {
    window.area = {3, 4, 8, 8};
    // Has to come before the pending values are set, because Initialize writes the pending centre
    // and pixel size itself.
    Initialize(state, window);
    state.View.NewCenterX = -0.5;
    state.View.NewCenterY = 0.25;
    state.View.NewPixelSize = 0.375;
    // Only the record says that an outline is shown; nothing was inverted on the surface. The
    // tests use it to see whether Redraw reached the point where it clears the record.
    state.Box = {true, 1, 2, 3, 4};
  }
  FakeWindow window;
  MandelState state{};
};

TEST_F(RedrawTest, AppliesThePendingViewShowsTheStatusFirstAndForgetsTheOutline) {
  window.texts[Field::EditIteration] = "50";
  Redraw(state, window);
  const ViewState& v = state.View;
  EXPECT_EQ(v.CenterX, -0.5);
  EXPECT_EQ(v.CenterY, 0.25);
  EXPECT_EQ(v.PixelSize, 0.375);
  EXPECT_EQ(v.NewCenterX, -0.5);  // the pending view keeps its values
  EXPECT_EQ(v.NewPixelSize, 0.375);
  EXPECT_EQ(v.MaxIter, 50);
  EXPECT_EQ(window.statusShown, "Calculating - please wait");
  // No pixel had been painted yet when the waiting text was shown, so the user sees it during the
  // pass and not after it.
  EXPECT_EQ(window.paintedWhenShown, 0u);
  // (8 + 1) * (8 + 1), as both the first and the last column and row are painted.
  EXPECT_EQ(window.surface.painted.size(), 81u);
  EXPECT_EQ(window.surface.painted.count({3, 4}), 1u);    // offset by the area's corner
  EXPECT_EQ(window.surface.painted.count({11, 12}), 1u);  // up to Width and Height inclusive
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the text open.
  EXPECT_EQ(window.texts.at(Field::Status).rfind("finished ", 0), 0u)
      << window.texts.at(Field::Status);
  EXPECT_FALSE(state.Box.Shown);
  EXPECT_EQ(state.Box.X1 | state.Box.X2 | state.Box.Y1 | state.Box.Y2, 0);
}

TEST_F(RedrawTest, PaintsWhatTheRenderPassPaintsForTheShownViewColoursAndPrecision) {
  // A deep view near the boundary, where single precision visibly changes the picture.
  state.View.NewCenterX = -0.743644786;
  state.View.NewCenterY = 0.1318252536;
  state.View.NewPixelSize = 1e-6;
  state.Colours.BlueOffset = 100;
  window.texts[Field::EditIteration] = "300";

  std::map<PrecisionMode, std::map<testing::Point, std::uint32_t>> pictures;
  for (PrecisionMode mode : {PrecisionMode::Single, PrecisionMode::Extended}) {
    window.precision = mode;
    // Drops the pixels of the previous mode, so that the comparison below sees this pass alone.
    window.surface.painted.clear();
    Redraw(state, window);

    // The view and the depth are written out again instead of being read from the state, so a
    // value that Redraw passes on wrongly makes the pictures differ.
    const RenderRequest request{-0.743644786, 0.1318252536, 1e-6, 300, state.Colours, mode,
                                window.area};
    testing::RecordingSurface expected;
    EXPECT_EQ(window.texts.at(Field::Status), mandel::DrawMandel(request, expected));
    EXPECT_EQ(window.surface.painted, expected.painted);
    pictures[mode] = window.surface.painted;
  }
  // Without this, a Redraw that ignored the precision could pass whenever both modes gave the same
  // picture.
  EXPECT_NE(pictures[PrecisionMode::Single], pictures[PrecisionMode::Extended]);
}

TEST_F(RedrawTest, DepthIsTheRoundedValueModulo65536) {
  struct Case { const char* text; std::uint16_t want; };
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Then only the low 16 bits are
  // kept: 70000 - 65536 = 4464, and -1 becomes 65535. A comma works as the decimal point, and a
  // text without a number gives 0.
  constexpr Case kCases[] = {
      {"1024", 1024}, {"2.5", 2},     {"3.5", 4},        {"2,5", 2},  {"70000", 4464},
      {"-1", 65535},  {"65536", 0},   {"no number", 0},  {"", 0},     {"12 Iterationen", 12},
  };
  // Nine pixels a pass keep the test short even at a depth of 65535.
  window.area = {0, 0, 2, 2};
  for (const Case& c : kCases) {
    window.texts[Field::EditIteration] = c.text;
    Redraw(state, window);
    EXPECT_EQ(state.View.MaxIter, c.want) << '"' << c.text << '"';
  }
}

TEST_F(RedrawTest, DepthOutsideTheInt64RangeFaultsAfterTheShownViewWasTaken) {
  // The 64-bit range ends near 9.22e18 on both sides; 1e6000 is beyond even the extended format.
  for (const char* text : {"1e30", "-1e19", "1e6000"}) {
    window.texts[Field::EditIteration] = text;
    // Put back to a wrong value for each text, so that the check below proves the copy was made in
    // this very call.
    state.View.CenterX = 7;
    try {
      Redraw(state, window);
      ADD_FAILURE() << text << ": no fault";
    } catch (const ArithmeticFault& e) {
      EXPECT_EQ(e.kind(), FaultKind::InvalidOperation) << text;
    }
    EXPECT_EQ(state.View.CenterX, -0.5) << text;
    EXPECT_EQ(state.View.PixelSize, 0.375) << text;
    // Still the depth from Initialize. The fault comes after the view is copied but before the
    // depth is stored, the waiting text shown, a pixel painted or the outline forgotten.
    EXPECT_EQ(state.View.MaxIter, 1024) << text;
    EXPECT_EQ(window.texts.at(Field::Status), "Status") << text;
    EXPECT_TRUE(window.surface.painted.empty()) << text;
    EXPECT_TRUE(state.Box.Shown) << text;
  }
}

TEST_F(RedrawTest, AFaultInThePassLeavesTheWaitingTextAndTheOutlineRecord) {
  struct Case { double pendingPixelSize; std::int32_t greenInterval; };
  // Both faults arise in the pass itself, so by then Redraw has taken the view and the depth and
  // shown the waiting text. The finishing text and the clearing of the outline record come after
  // the pass and are skipped.
  constexpr Case kCases[] = {
      {0.0, 1},    // a collapsed rubber band: the pass cannot start
      {0.375, 0},  // an interval of 0: the pass stops at the first escaping pixel
  };
  for (const Case& c : kCases) {
    state.View.NewPixelSize = c.pendingPixelSize;
    state.Colours.GreenInt = c.greenInterval;
    window.texts[Field::EditIteration] = "99";
    EXPECT_THROW(Redraw(state, window), ArithmeticFault);
    EXPECT_EQ(state.View.PixelSize, c.pendingPixelSize);
    // The depth was stored before the pass began and is not rolled back by the fault.
    EXPECT_EQ(state.View.MaxIter, 99);
    EXPECT_EQ(window.texts.at(Field::Status), "Calculating - please wait");
    EXPECT_TRUE(state.Box.Shown);
  }
}

}  // namespace
}  // namespace mandel
