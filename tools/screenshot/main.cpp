// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it starts, its picture drawn by the Redraw button, saved as a PNG:
//   QT_QPA_PLATFORM=offscreen mandel-screenshot OUTPUT.png
// The window is driven as a user would drive it (a click on its button), so the shot is
// the program's own window. Exit status 0 when the pass finished and the file was written,
// 1 otherwise, with one line on stderr.
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>
#include <cstdio>

#include "MandelCalc.h"

namespace {

// Events are handled until `done` holds or the time is up; whether it held.
template <typename Condition>
bool ProcessEventsUntil(Condition done, int milliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  return true;
}

int Fail(const char* message) {
  std::fprintf(stderr, "mandel-screenshot: %s\n", message);
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  FollowScreenScale();
  QApplication app(argc, argv);
  if (argc != 2) return Fail("usage: mandel-screenshot OUTPUT.png");

  TMandel window;
  window.show();
  // The window's layout follows its first show and paint; the pass is drawn into the
  // drawing area it then has.
  if (!ProcessEventsUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                          10000)) {
    return Fail("the window was never shown");
  }
  QCoreApplication::processEvents();
  // A mouse click on the button would take the focus there first, ending the entry in the
  // field that had it (and leaving no text cursor, which blinks, in the shot).
  window.StartButton->setFocus(Qt::MouseFocusReason);
  window.StartButton->click();
  // The pass runs inside the click today; waiting for its status keeps the shot right
  // should it ever run beside the event loop.
  if (!ProcessEventsUntil([&] { return window.Status->text().startsWith(QLatin1String("finished ")); },
                          300000)) {
    return Fail(qPrintable(QLatin1String("the pass did not finish: ") + window.Status->text()));
  }
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    return Fail("the screenshot could not be written");
  }
  return 0;
}
