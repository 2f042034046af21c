// SPDX-License-Identifier: GPL-3.0-or-later
// The window's fields start with texts that the window reads as the start view's values,
// so that the view it computes at creation is the one its fields show.
#include <gtest/gtest.h>

#include <string>

#include "numtext.h"
#include "start_view.h"

namespace mandel {
namespace {

TEST(StartView, TheFieldsTextsReadAsItsValues) {
  struct Case {
    const char* text;
    long double want;
  };
  const Case kCases[] = {
      {kStartCenterXText, kStartCenterX},
      {kStartCenterYText, kStartCenterY},
      {kStartSideLengthText, kStartSideLength},
      {kStartDepthText, kStartDepth},
  };
  for (const Case& c : kCases) {
    std::string text = c.text;
    EXPECT_EQ(ParseReal(text), c.want) << c.text;
  }
}

}  // namespace
}  // namespace mandel
