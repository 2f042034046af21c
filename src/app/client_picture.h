// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the window's client area: what the render pass and the rubber-band
// outline have painted, kept in an image so that the window can paint itself again from
// it whenever the window system asks (after another window covered it, a minimise).
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>

#include "changed_area.h"
#include "pixel_surface.h"

class QWidget;

class ClientPicture : public mandel::PixelSurface {
 public:
  // `window` shows the picture at its client origin and is repainted as it changes.
  explicit ClientPicture(QWidget& window);

  // Starts a fresh picture of `size`: the background colour everywhere, white in
  // `whiteArea`. The window is not asked to repaint.
  void Reset(QSize size, QColor background, const QRect& whiteArea);

  const QImage& Image() const { return image_; }

  // Coordinates outside the picture are clipped.
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override;
  void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                 std::int32_t count) override;
  void InvertPixel(std::int32_t x, std::int32_t y) override;

  // Shows the rows painted so far, at most about 60 times a second; only repainting is
  // done here, input waits.
  void RowPainted() override;

  // Asks the window to repaint whatever changed since the last call (at the next turn
  // of the event loop).
  void Flush();

  // Repaints whatever changed at once, and whatever else of the window is due.
  void ShowNow();

 private:
  bool Contains(std::int32_t x, std::int32_t y) const;
  // The pixel at (x, y) inside the picture, to be written.
  QRgb& Pixel(std::int32_t x, std::int32_t y);

  QWidget& window_;
  QImage image_;
  // The image's size, kept so that the test of every pixel needs no call into Qt.
  std::int32_t width_ = 0, height_ = 0;
  // The image's pixels while no copy shares them (nullptr: to be looked up again).
  QRgb* pixels_ = nullptr;
  qsizetype pixelsPerLine_ = 0;
  ChangedArea changed_;  // since the picture was last shown
  QElapsedTimer sinceShown_;
};
