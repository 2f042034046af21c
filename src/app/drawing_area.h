// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing area `Mandelbrot`: the place of the picture on the window and the receiver
// of the mouse there. It paints nothing itself; the window shows the picture through it.
#pragma once

#include <QWidget>

class TDrawingArea : public QWidget {
  Q_OBJECT

 public:
  explicit TDrawingArea(QWidget* parent);

 signals:
  // Positions relative to the area's top-left corner; while a button is held they follow
  // the pointer beyond the area's edges, unclamped.
  void pressed(int x, int y);
  void moved(int x, int y);
  void released(int x, int y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};
