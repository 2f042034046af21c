// SPDX-License-Identifier: GPL-3.0-or-later
// The view a command line gives, over a poster's or the window's start view: the scales
// it refuses where they come from a poster or from a side length over a new width, each
// naming the option to blame; and the quoting of texts in messages.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "messages.h"
#include "start_view.h"
#include "view_options.h"

namespace {

PosterView Poster(double pixelSize, std::int32_t width) {
  PosterView poster;
  poster.request = {-0.5, 0.25, pixelSize, 300, mandel::kStartColours,
                    mandel::PrecisionMode::Double, {0, 0, width, 40}};
  return poster;
}

TEST(Combine, RefusesAViewWithoutAPixelSizeNamingItsSource) {
  struct Case {
    const char* what;
    GivenView given;
    std::optional<PosterView> poster;
    const char* posterOption;
    std::string want;  // the start of the message
  };
  GivenView newWidth;
  newWidth.width = 0;
  GivenView tinySide;
  tinySide.sideLength = "1e-325";
  const Case kCases[] = {
      {"a poster of pixel size 0", {}, Poster(0, 60), "--from",
       "--from: the poster's pixel size is 0x0p+0"},
      {"an end poster of pixel size 0", {}, Poster(-0.0, 60), "--to",
       "--to: the poster's pixel size is -0x0p+0"},
      {"the poster's side length over a width of 0", newWidth, Poster(0.01, 60), "--from",
       "--width: the poster's side length '0,6' over a width of 0 gives no pixel size"},
      {"a side length that gives 0 over the poster's width", tinySide, Poster(0.01, 60), "--from",
       "--side-length: '1e-325' over a width of 60 gives a pixel size of 0"},
  };
  for (const Case& c : kCases) {
    try {
      Combine(c.given, c.poster, c.posterOption);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const CLI::ValidationError& error) {
      EXPECT_EQ(std::string(error.what()).substr(0, c.want.size()), c.want) << c.what;
    }
  }
}

TEST(Combine, KeepsWhatCoversTheSamePlane) {
  // Twice the width over the poster's side length: half the pixel size.
  GivenView wider;
  wider.width = 120;
  const mandel::RenderRequest r = Combine(wider, Poster(0.01, 60));
  EXPECT_EQ(r.PixelSize, 0.005);
  EXPECT_EQ(r.Area.Width, 120);
  // A negative size stays negative: the picture turned by half a turn.
  GivenView turned;
  turned.pixelSize = -0.25;
  EXPECT_EQ(Combine(turned, Poster(0.01, 60)).PixelSize, -0.25);
}

TEST(Quoted, CutsLongTextsToAReadableLength) {
  struct Case {
    std::string text, want;
  };
  const std::string forty(40, '7');
  const Case kCases[] = {
      {"1,5x", "'1,5x'"},
      {"", "''"},
      {forty, "'" + forty + "'"},
      {forty + "8", "'" + forty + "...' (41 characters)"},
      {std::string(10000, '7'), "'" + forty + "...' (10000 characters)"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Quoted(c.text), c.want) << c.text.size();
}

}  // namespace
