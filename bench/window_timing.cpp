// mandel-window-timing: how long the window takes from a click on "Redraw" to "finished",
// against the headless render pass of the same view on the same surface size, in one run.
//
// Usage: mandel-window-timing [DEPTH] [RUNS]  (defaults 1024, 5; needs a display or
// QT_QPA_PLATFORM=offscreen). The window is sized so that its drawing area is 611 x 611
// with side length 5, the default view; the best of RUNS runs is printed for each.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "MandelCalc.h"
#include "fractal.h"
#include "image_surface.h"

int main(int argc, char* argv[]) {
  DisableScreenScaling();
  QApplication app(argc, argv);
  const char* depth = argc > 1 ? argv[1] : "1024";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  TMandel window;
  window.EditIteration->setText(QString::fromLatin1(depth));
  window.EditLen->setText(QStringLiteral("5,0"));
  // The drawing area takes the client height less 4 pixels.
  window.resize(900, 611 + 4);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    std::fprintf(stderr, "the window was not shown\n");
    return 1;
  }

  qint64 windowBest = -1;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(window.StartButton, Qt::LeftButton);  // returns after the pass
    const qint64 ns = clock.nsecsElapsed();
    if (window.Status->text().left(9) != QStringLiteral("finished ")) {
      std::fprintf(stderr, "the pass did not finish: %s\n", qPrintable(window.Status->text()));
      return 1;
    }
    windowBest = windowBest < 0 ? ns : std::min(windowBest, ns);
  }

  const mandel::MandelState& s = window.State();
  const mandel::RenderRequest request{s.View.CenterX, s.View.CenterY, s.View.PixelSize,
                                      s.View.MaxIter, s.Colours, window.Precision(),
                                      window.Area()};
  mandel::ImageSurface image(request.Area.Left + request.Area.Width + 1,
                             request.Area.Top + request.Area.Height + 1);
  qint64 headlessBest = -1;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer clock;
    clock.start();
    mandel::DrawMandel(request, image);
    const qint64 ns = clock.nsecsElapsed();
    headlessBest = headlessBest < 0 ? ns : std::min(headlessBest, ns);
  }

  std::printf("drawing area %d x %d, pixel size %a, depth %u, status '%s'\n",
              request.Area.Width, request.Area.Height, request.PixelSize, request.MaxIter,
              qPrintable(window.Status->text()));
  std::printf("window, Redraw to finished: %8.1f ms\n", windowBest / 1e6);
  std::printf("headless render pass:       %8.1f ms\n", headlessBest / 1e6);
  std::printf("window / headless:          %8.3f\n",
              static_cast<double>(windowBest) / static_cast<double>(headlessBest));
  return 0;
}
