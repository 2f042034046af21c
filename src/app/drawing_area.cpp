// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing_area.h"

#include <QMouseEvent>
#include <cmath>

namespace {
// The pixel under the pointer. On a scaled screen the pointer moves by device pixels, a
// fraction of a pixel here: the pixel is the one that holds that point, not the nearest
// corner (at scale 2, device pixel 201 lies in pixel 100, where rounding gives 101).
QPoint PixelAt(const QPointF& position) {
  return QPoint(static_cast<int>(std::floor(position.x())),
                static_cast<int>(std::floor(position.y())));
}
}  // namespace

TDrawingArea::TDrawingArea(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::CrossCursor);
  // Without tracking, moves arrive only while a button is held, and the press grabs the
  // pointer so that they keep coming outside the area.
  setMouseTracking(false);
}

// Every button counts; a double click arrives here as a second press.
void TDrawingArea::mousePressEvent(QMouseEvent* event) {
  const QPoint p = PixelAt(event->position());
  emit pressed(p.x(), p.y());
}

void TDrawingArea::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = PixelAt(event->position());
  emit moved(p.x(), p.y());
}

void TDrawingArea::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = PixelAt(event->position());
  emit released(p.x(), p.y());
}
