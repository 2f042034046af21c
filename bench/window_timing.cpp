// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-window-timing: how long the window takes from pressing "Redraw" until "finished"
// and the whole picture are on the screen, against the headless render pass of the same
// view on the same surface size, in one run: on workers kept from pass to pass, as the
// window's are, and on workers started and ended by the pass.
//
// Usage: mandel-window-timing [DEPTH] [RUNS]  (defaults 1024, 15; needs a display or
// QT_QPA_PLATFORM=offscreen). The window is sized so that its drawing area is 611 x 611
// with side length 5, the default view. Window and headless runs take turns, so that a
// change in the machine's load or clock falls on all alike, and before each run the window
// has painted all it had to (as it has by the time a user clicks). Prints the median and
// the best of each, and the press alone: a user's click runs the command on the release,
// so the press's work is done while the button is held. Under `taskset -c N` everything
// runs on one thread.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "MandelCalc.h"
#include "fractal.h"
#include "image_surface.h"
#include "row_workers.h"
#include "worker_count.h"

namespace {

struct Times {
  std::vector<double> Ms;

  void Add(qint64 ns) { Ms.push_back(static_cast<double>(ns) / 1e6); }
  double Median() const {
    std::vector<double> sorted = Ms;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double Best() const { return *std::min_element(Ms.begin(), Ms.end()); }
};

// The CPU time this thread has used: the window's own work, apart from the workers'.
qint64 ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void Print(const char* what, const Times& t) {
  std::printf("%-36s median %8.2f ms   best %8.2f ms\n", what, t.Median(), t.Best());
}

}  // namespace

int main(int argc, char* argv[]) {
  FollowScreenScale();
  QApplication app(argc, argv);
  const char* depth = argc > 1 ? argv[1] : "1024";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;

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
  QTest::mouseClick(window.StartButton, Qt::LeftButton);  // takes the view in

  const mandel::MandelState& s = window.State();
  const mandel::RenderRequest request{s.View.CenterX, s.View.CenterY, s.View.PixelSize,
                                      s.View.MaxIter, s.Colours, window.Precision(),
                                      window.Area()};
  mandel::ImageSurface image(request.Area.Left + request.Area.Width + 1,
                             request.Area.Top + request.Area.Height + 1);
  mandel::RowWorkers workers(mandel::DefaultWorkerCount());
  workers.Start();

  Times press, releaseToShown, pressToShown, headless, headlessPerPass, windowCpu, headlessCpu;
  for (int i = 0; i < runs; ++i) {
    QTest::qWait(30);  // the previous picture is painted; the screen is at rest
    QElapsedTimer clock;
    qint64 cpu = ThreadCpuNs();
    clock.start();
    QTest::mousePress(window.StartButton, Qt::LeftButton);
    const qint64 pressed = clock.nsecsElapsed();
    QTest::mouseRelease(window.StartButton, Qt::LeftButton);  // returns after the pass
    // The last rows and the status text were left for the next paint: it is part of
    // seeing the result.
    QCoreApplication::processEvents();
    const qint64 shown = clock.nsecsElapsed();
    windowCpu.Add(ThreadCpuNs() - cpu);
    if (!window.Status->text().startsWith(QStringLiteral("finished "))) {
      std::fprintf(stderr, "the pass did not finish: %s\n", qPrintable(window.Status->text()));
      return 1;
    }
    press.Add(pressed);
    releaseToShown.Add(shown - pressed);
    pressToShown.Add(shown);

    QTest::qWait(30);
    cpu = ThreadCpuNs();
    clock.restart();
    mandel::DrawMandel(request, image, workers);
    headless.Add(clock.nsecsElapsed());
    headlessCpu.Add(ThreadCpuNs() - cpu);

    QTest::qWait(30);
    clock.restart();
    mandel::DrawMandel(request, image);
    headlessPerPass.Add(clock.nsecsElapsed());
  }

  std::printf("drawing area %d x %d, pixel size %a, depth %u, status '%s', %u threads, %d runs each\n",
              request.Area.Width, request.Area.Height, request.PixelSize, request.MaxIter,
              qPrintable(window.Status->text()), mandel::DefaultWorkerCount(), runs);
  Print("window, press handled:", press);
  Print("window, release to finished shown:", releaseToShown);
  Print("window, press to finished shown:", pressToShown);
  Print("headless render pass, kept workers:", headless);
  Print("headless pass, workers of its own:", headlessPerPass);
  Print("window's thread, CPU time:", windowCpu);
  Print("headless pass's thread, CPU time:", headlessCpu);
  std::printf("window / headless on kept workers, medians: press to shown %.3f, release to shown %.3f\n",
              pressToShown.Median() / headless.Median(),
              releaseToShown.Median() / headless.Median());
  return 0;
}
