#include "drawing_area.h"

#include <QMouseEvent>

TDrawingArea::TDrawingArea(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::CrossCursor);
  // Without tracking, moves arrive only while a button is held, and the press grabs the
  // pointer so that they keep coming outside the area.
  setMouseTracking(false);
}

// Every button counts; a double click arrives here as a second press.
void TDrawingArea::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  emit pressed(p.x(), p.y());
}

void TDrawingArea::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  emit moved(p.x(), p.y());
}

void TDrawingArea::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  emit released(p.x(), p.y());
}
