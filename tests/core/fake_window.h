// SPDX-License-Identifier: GPL-3.0-or-later
// A window without a toolkit for the view's tests: texts in a map, settable geometry and
// precision, and a surface that records every pixel set and every inversion.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "view.h"

namespace mandel::testing {

using Point = std::pair<std::int32_t, std::int32_t>;

class RecordingSurface : public PixelSurface {
 public:
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override {
    painted[{x, y}] = colour;
  }
  void InvertPixel(std::int32_t x, std::int32_t y) override { ++inversions[{x, y}]; }

  // Pixels inverted an odd number of times, i.e. those that differ from before.
  std::map<Point, int> Inverted() const {
    std::map<Point, int> odd;
    for (const auto& [p, n] : inversions) {
      if (n % 2 != 0) odd[p] = n;
    }
    return odd;
  }

  std::map<Point, std::uint32_t> painted;
  std::map<Point, int> inversions;
};

class FakeWindow : public WindowPort {
 public:
  // The window as designed: the start texts of the fields and a 611-pixel drawing area.
  FakeWindow() {
    texts = {{Field::EditX, "0,0"},          {Field::EditY, "0,0"},
             {Field::EditLen, "5,0"},        {Field::EditIteration, "1024"},
             {Field::ZoomEdit, "x2"},        {Field::Status, "Status"},
             {Field::RedStepEdit, "-4"},     {Field::GreenStepEdit, "-4"},
             {Field::BlueStepEdit, "4"},     {Field::RedIntEdit, "1"},
             {Field::GreenIntEdit, "1"},     {Field::BlueIntEdit, "1"},
             {Field::RedOffsetEdit, "255"},  {Field::GreenOffsetEdit, "255"},
             {Field::BlueOffsetEdit, "0"}};
  }

  std::string Text(Field field) const override { return texts.at(field); }
  void SetText(Field field, const std::string& text) override { texts[field] = text; }
  AreaGeometry Area() const override { return area; }
  void SetArea(const AreaGeometry& a) override { area = a; }
  ClientSize Client() const override { return client; }
  PrecisionMode Precision() const override { return precision; }
  void ShowStatusNow() override {
    statusShown = texts.at(Field::Status);
    paintedWhenShown = surface.painted.size();
  }
  PixelSurface& Surface() override { return surface; }

  std::map<Field, std::string> texts;
  AreaGeometry area{297, 6, 611, 611};
  ClientSize client{1016, 703};
  PrecisionMode precision = PrecisionMode::Extended;
  RecordingSurface surface;
  std::string statusShown;  // the status text when the window was last repainted at once
  std::size_t paintedWhenShown = 0;
};

}  // namespace mandel::testing
