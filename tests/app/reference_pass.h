// SPDX-License-Identifier: GPL-3.0-or-later
// The reference for the window's picture: the core's render pass of the window's shown
// view and settings, painted onto a copy of the window's picture.
#pragma once

#include <QImage>
#include <QString>

#include "MandelCalc.h"
#include "fault.h"

class ImageReference : public mandel::PixelSurface {
 public:
  explicit ImageReference(QImage start) : image(std::move(start)) {}
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    image.setPixel(x, y, qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
  }
  void InvertPixel(std::int32_t, std::int32_t) override {}
  QImage image;
};

struct Expected {
  QImage picture;
  QString status;  // the final status, or the fault's description
};

// What the core paints over `before` for the window's shown view and settings.
inline Expected ReferencePass(const TMandel& window, const QImage& before) {
  const mandel::MandelState& s = window.State();
  const mandel::RenderRequest request{s.View.CenterX, s.View.CenterY, s.View.PixelSize, s.View.MaxIter,
                                      s.Colours,      window.Precision(), window.Area()};
  ImageReference reference(before);
  QString status;
  try {
    status = QString::fromStdString(mandel::DrawMandel(request, reference));
  } catch (const mandel::ArithmeticFault& fault) {
    status = QString::fromLatin1(fault.what());
  }
  return {reference.image, status};
}
