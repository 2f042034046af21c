// The program: the application, its one window, the event loop until the window closes.
#include <QApplication>

#include "MandelCalc.h"

int main(int argc, char* argv[]) {
  DisableScreenScaling();
  QApplication app(argc, argv);
  TMandel window;  // built from its design, then initialised
  window.show();
  return app.exec();
}
