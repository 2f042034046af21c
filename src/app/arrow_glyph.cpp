// SPDX-License-Identifier: GPL-3.0-or-later
#include "arrow_glyph.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QTransform>

namespace {

constexpr int kSize = 20;

// The arrow pointing up, in pixel-centre coordinates; the other directions are quarter
// turns of it about the middle pixel (9, 9), which leaves room for the shadow at +2.
QPolygon UpArrow() {
  return QPolygon({{9, 1}, {17, 9}, {12, 9}, {12, 17}, {6, 17}, {6, 9}, {1, 9}});
}

int QuarterTurns(ArrowDirection direction) {
  switch (direction) {
    case ArrowDirection::Up: return 0;
    case ArrowDirection::Right: return 1;
    case ArrowDirection::Down: return 2;
    case ArrowDirection::Left: return 3;
  }
  return 0;
}

void Fill(QPainter& painter, const QPolygon& shape, QColor colour) {
  painter.setPen(colour);
  painter.setBrush(colour);
  painter.drawPolygon(shape);
}

}  // namespace

QPixmap ArrowGlyph(ArrowDirection direction) {
  QTransform turn;
  turn.translate(9, 9).rotate(90 * QuarterTurns(direction)).translate(-9, -9);
  const QPolygon arrow = turn.map(UpArrow());

  // Drawn on white without smoothing, so that the arrow is exactly red and the white
  // background can be made transparent pixel for pixel afterwards.
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    Fill(painter, arrow.translated(2, 2), QColor(200, 200, 200));
    Fill(painter, arrow.translated(1, 1), QColor(128, 128, 128));
    Fill(painter, arrow, QColor(255, 0, 0));
  }
  // White, the colour of the lower-left pixel, is the transparent colour.
  QImage glyph = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb transparentColour = image.pixel(0, kSize - 1);
  for (int y = 0; y < kSize; ++y) {
    auto* line = reinterpret_cast<QRgb*>(glyph.scanLine(y));
    for (int x = 0; x < kSize; ++x)
      if ((line[x] & 0x00FFFFFF) == (transparentColour & 0x00FFFFFF)) line[x] = qRgba(0, 0, 0, 0);
  }
  return QPixmap::fromImage(glyph);
}
