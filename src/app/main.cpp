// SPDX-License-Identifier: GPL-3.0-or-later
// The program: the application, its one window, the event loop until the window closes.
#include <QApplication>

#include "MandelCalc.h"
#include "application_start.h"

int main(int argc, char* argv[]) {
  FollowScreenScale();
  const std::unique_ptr<QApplication> app = StartApplication(argc, argv);
  // The desktop matches the window with its desktop entry (and so its icon) by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(MANDEL_APP_ID));
  TMandel window;  // built from its design, then initialised
  window.show();
  return QApplication::exec();
}
