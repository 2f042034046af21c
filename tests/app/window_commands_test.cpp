// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven as a user drives it, with simulated mouse and keys: the redraw and
// its picture, the focus rules, the mouse on the drawing area, zoom, the colour fields,
// a fault in a pass, resizing, covering, what waits while a pass runs, and the row workers
// that serve the window's passes.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "MandelCalc.h"
#include "drawing_area.h"
#include "numtext.h"
#include "reference_pass.h"
#include "spin_field.h"
#include "worker_count.h"

namespace {

QString Formatted(long double value) { return QString::fromStdString(mandel::FormatReal(value)); }

// Runs `action` and the events it leaves queued; a modal message box that appears
// meanwhile is read (`whenShown` looks at the window then) and dismissed with its button.
// Returns the box's text, empty when none appeared.
QString FaultBoxAfter(const std::function<void()>& action,
                      const std::function<void()>& whenShown = {}) {
  QString text;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      if (whenShown) whenShown();
      text = box->text();
      box->button(QMessageBox::Ok)->click();
    }
  });
  poll.start();
  action();
  QCoreApplication::processEvents();
  return text;
}

void Type(QWidget* field, const QString& text) {
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
  else QTest::keyClicks(field, text);
}

QSet<QPoint> SquareOutline(QPoint a, QPoint b, QPoint offset) {
  QSet<QPoint> outline;
  for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
    outline << QPoint(x, a.y()) + offset << QPoint(x, b.y()) + offset;
  for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); ++y)
    outline << QPoint(a.x(), y) + offset << QPoint(b.x(), y) + offset;
  return outline;
}

// The pixels where two pictures of one size differ.
QSet<QPoint> Differences(const QImage& a, const QImage& b) {
  QSet<QPoint> points;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) points << QPoint(x, y);
  return points;
}

// A window whose render pass paints through a watcher: every call goes on to the window's
// own surface, and `onRow` runs when the pass reports a row, before the window may show it.
class RowWatchedWindow : public TMandel {
 public:
  std::function<void()> onRow;
  mandel::PixelSurface& Surface() override { return watcher_; }

 private:
  struct Watcher : mandel::PixelSurface {
    explicit Watcher(RowWatchedWindow& window) : window(window) {}
    mandel::PixelSurface& Own() { return window.TMandel::Surface(); }
    void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override {
      Own().SetPixel(x, y, colour);
    }
    void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                   std::int32_t count) override {
      Own().SetPixels(x, y, colours, count);
    }
    void InvertPixel(std::int32_t x, std::int32_t y) override { Own().InvertPixel(x, y); }
    void RowPainted() override {
      if (window.onRow) window.onRow();
      Own().RowPainted();
    }
    RowWatchedWindow& window;
  } watcher_{*this};
};

// Calls `painted` with each watched object as it is about to be painted.
class PaintWatcher : public QObject {
 public:
  explicit PaintWatcher(std::function<void(QObject*)> painted) : painted_(std::move(painted)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_(watched);
    return false;
  }

 private:
  std::function<void(QObject*)> painted_;
};

}  // namespace

class WindowCommandsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TMandel> window_;

  // A shown window with `client` size; the area is fitted to it from `sideLength`.
  template <typename Window = TMandel>
  Window& Open(QSize client, const char* depth, const char* sideLength = "5,0") {
    auto window = std::make_unique<Window>();
    Window& w = *window;
    window_ = std::move(window);
    w.EditIteration->setText(depth);
    w.EditLen->setText(sideLength);
    w.resize(client);
    w.show();
    if (!QTest::qWaitForWindowActive(&w)) qFatal("the window did not become active");
    return w;
  }

  QRect AreaRect() const {
    const mandel::AreaGeometry a = window_->Area();
    return QRect(a.Left, a.Top, a.Width, a.Height);
  }

  // The picture the screen shows, rendered from the window as a repaint would.
  QImage Screen(const QRect& rect) const {
    return window_->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
  }

  void ClickRedraw(Expected* expected) {
    const QImage before = window_->Picture();
    QTest::mouseClick(window_->StartButton, Qt::LeftButton);
    *expected = ReferencePass(*window_, before);
  }

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  void cleanup() { window_.reset(); }

  void redrawPaintsTheViewAsTheCoreDoes_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("precision");
    QTest::newRow("the default view") << QSize(1032, 742) << "1024" << "_ExtendedReal";
    // The reference pass takes its mode from the window (window_design_test pins which
    // button is which mode), so these rows show only that the mode reaches the pass;
    // sample_coord_test.cpp pins what each mode computes.
    QTest::newRow("single") << QSize(640, 304) << "64" << "_Single";
    QTest::newRow("six-byte real") << QSize(640, 304) << "64" << "_Real48";
    QTest::newRow("double") << QSize(640, 304) << "64" << "_Double";
  }
  void redrawPaintsTheViewAsTheCoreDoes() {
    QFETCH(QSize, client);
    QFETCH(QString, depth);
    QFETCH(QString, precision);
    TMandel& w = Open(client, qPrintable(depth));
    QTest::mouseClick(w.findChild<QRadioButton*>(precision), Qt::LeftButton);
    Expected expected;
    ClickRedraw(&expected);
    QVERIFY(expected.status.startsWith("finished "));
    QCOMPARE(w.Status->text(), expected.status);
    QVERIFY(w.Picture() == expected.picture);
    // The picture is one pixel wider and higher than the area, and the screen shows it.
    const QRect painted = AreaRect().adjusted(0, 0, 1, 1);
    QVERIFY(Screen(painted) == w.Picture().copy(painted));
    const mandel::ViewState& v = w.State().View;
    QCOMPARE(v.CenterX, v.NewCenterX);
    QCOMPARE(v.PixelSize, v.NewPixelSize);
  }

  // A copy of the picture (a snapshot such as ClickRedraw takes) shares its pixels until
  // one side changes: the next pass must paint the window's picture, not the snapshot.
  void aSnapshotOfThePictureKeepsItsPixels() {
    TMandel& w = Open(QSize(640, 304), "64");
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    const QImage snapshot = w.Picture();
    const QImage pixels = snapshot.copy();
    w.EditIteration->setText("3");
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    QVERIFY(snapshot == pixels);
    QVERIFY(w.Picture() != snapshot);
  }

  // The pass is watched row by row through the window's surface, not by a timer, so that
  // the test holds however fast the pass runs.
  void thePassShowsItsStatusFirstAndThenRowsAsTheyCome() {
    // Centre (0, 0) on an area of 300 x 300: the axis is row 150, and rows 150 to 300 are
    // computed, each with its mirror row.
    RowWatchedWindow& w = Open<RowWatchedWindow>(QSize(640, 304), "64");
    const QRect area = AreaRect();
    QCOMPARE(area.height(), 300);
    const QRgb face = w.Picture().pixel(0, 0);
    // The rows painted so far, seen in the column just right of the area (the picture is
    // one pixel wider than the area), which nothing but the pass paints.
    const auto paintedRows = [&] {
      QList<int> rows;
      for (int row = 0; row <= area.height(); ++row)
        if (w.Picture().pixel(area.right() + 1, area.top() + row) != face) rows << row;
      return rows;
    };
    struct Seen {
      QString status;
      QList<int> rows;
      qsizetype windowPaints;  // so far
    };
    QList<Seen> windowPaints, statusPaints, rowReports;
    const auto seen = [&] { return Seen{w.Status->text(), paintedRows(), windowPaints.size()}; };
    PaintWatcher watcher(
        [&](QObject* painted) { (painted == &w ? windowPaints : statusPaints) << seen(); });
    w.installEventFilter(&watcher);
    w.Status->installEventFilter(&watcher);
    constexpr int kPause = 75;
    w.onRow = [&] {
      rowReports << seen();
      // Several frames pass here, however fast the pass is: this row must be shown.
      if (rowReports.size() == kPause + 1) QTest::qSleep(100);
    };
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    w.onRow = nullptr;
    w.removeEventFilter(&watcher);
    w.Status->removeEventFilter(&watcher);

    // The waiting text is on the screen before any row is painted.
    QVERIFY(!statusPaints.isEmpty());
    QCOMPARE(statusPaints.first().status, QString("Calculating - please wait"));
    QCOMPARE(statusPaints.first().rows, QList<int>());
    QVERIFY(w.Status->isVisible());
    QVERIFY(w.Status->width() >= w.Status->sizeHint().width());
    // Each report finds one more row below the axis and its mirror above painted, and
    // nothing else: the picture grows outward from the axis, a row at a time.
    QCOMPARE(rowReports.size(), 151);
    for (int i = 0; i < rowReports.size(); ++i) {
      QList<int> band;
      for (int row = 150 - i; row <= 150 + i; ++row) band << row;
      QCOMPARE(rowReports[i].status, QString("Calculating - please wait"));
      QCOMPARE(rowReports[i].rows, band);
    }
    // The row after the pause is on the screen before the next row comes.
    const qsizetype paused = rowReports[kPause].windowPaints;
    QVERIFY(rowReports[kPause + 1].windowPaints > paused);
    QCOMPARE(windowPaints[paused].rows, rowReports[kPause].rows);
    // The window is painted at most once per row besides the waiting text and the end.
    QVERIFY(windowPaints.size() <= rowReports.size() + 3);
    QVERIFY(w.Status->text().startsWith("finished"));
  }

  void aResizeOrCloseDuringThePassWaitsForItsEnd() {
    TMandel& w = Open(QSize(640, 304), "1024");
    QString statusAtClose;
    QTimer::singleShot(0, &w, [&] {
      statusAtClose = w.Status->text();
      w.resize(700, 404);
      w.close();
      QVERIFY(w.isVisible());
    });
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    QCOMPARE(statusAtClose, QString("Calculating - please wait"));
    QVERIFY(w.Status->text().startsWith("finished"));
    QVERIFY(!w.isVisible());
    // The resize came after the pass: the area sits at its new place, white.
    QCOMPARE(AreaRect(), QRect(298, 2, 400, 400));
    QImage white(400, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(w.Picture().copy(AreaRect()) == white);
  }

  void anEntryEndsOnlyWhenTheFocusMoves_data() {
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("taken");
    QTest::newRow("shift button") << "ShiftRight" << false;
    QTest::newRow("drawing area") << "Mandelbrot" << false;
    QTest::newRow("Redraw") << "StartButton" << true;
    QTest::newRow("Zoom") << "Zoom" << true;
    QTest::newRow("a radio button") << "_Double" << true;
    QTest::newRow("another field") << "EditIteration" << true;
  }
  void anEntryEndsOnlyWhenTheFocusMoves() {
    QFETCH(QString, then);
    QFETCH(bool, taken);
    TMandel& w = Open(QSize(640, 304), "16");
    Type(w.RedOffsetEdit, "100");
    QTest::mouseClick(w.findChild<QWidget*>(then), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(w.State().Colours.RedOffset, taken ? 100 : 255);
    QCOMPARE(QApplication::focusWidget() == w.RedOffsetEdit, !taken);
  }

  void typedCentreThenShiftOrRedraw() {
    TMandel& w = Open(QSize(640, 304), "16");
    Type(w.EditX, "0,75");
    QTest::mouseClick(w.ShiftRight, Qt::LeftButton);
    // The shift started from the pending centre before the edit and wrote over the text.
    const double shifted = w.State().View.NewCenterX;
    QCOMPARE(shifted, static_cast<double>(300 * static_cast<long double>(w.State().View.PixelSize)));
    QCOMPARE(w.EditX->text(), Formatted(shifted));
    QVERIFY(w.EditX->hasFocus());

    Type(w.EditX, "0,75");
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    QCOMPARE(w.State().View.CenterX, 0.75);
    QCOMPARE(w.EditX->text(), QString("0,75"));
  }

  void aDragWritesTheFieldsAndDrawsTheOutline() {
    // Centre (0, 0) and pixel size 0.01 on a 600 x 600 area.
    TMandel& w = Open(QSize(904, 604), "16", "6");
    QCOMPARE(AreaRect(), QRect(302, 2, 600, 600));
    const QImage before = w.Picture();
    const QPoint offset = AreaRect().topLeft();
    QTest::mousePress(w.Mandelbrot, Qt::LeftButton, {}, QPoint(100, 200));
    QTest::mouseMove(w.Mandelbrot, QPoint(400, 350));

    const mandel::ViewState& v = w.State().View;
    QVERIFY(qAbs(v.NewPixelSize - 0.0025) < 1e-17);
    QVERIFY(qAbs(v.NewCenterX + 1.25) < 1e-15);
    QVERIFY(qAbs(v.NewCenterY + 0.25) < 1e-15);
    QCOMPARE(w.EditX->text(), Formatted(v.NewCenterX));
    QCOMPARE(w.EditY->text(), Formatted(v.NewCenterY));
    QCOMPARE(w.EditLen->text(), Formatted(600 * static_cast<long double>(v.NewPixelSize)));
    QVERIFY(w.EditLen->text().startsWith("1,5") || w.EditLen->text().startsWith("1,49999"));
    QVERIFY(w.ZoomEdit->text().startsWith("*"));
    // The square from the press point to (250, 350), inverted on the picture.
    QSet<QPoint> outline = SquareOutline(QPoint(100, 200), QPoint(250, 350), offset);
    QCOMPARE(Differences(before, w.Picture()), outline);
    for (const QPoint& p : outline) QCOMPARE(w.Picture().pixel(p), before.pixel(p) ^ 0x00FFFFFF);
    QVERIFY(w.State().Box.Shown);

    // The next move erases that square; one beyond the area's left edge is drawn over
    // the window there.
    QTest::mouseMove(w.Mandelbrot, QPoint(-150, 50));
    outline = SquareOutline(QPoint(100, 200), QPoint(-50, 50), offset);
    QCOMPARE(Differences(before, w.Picture()), outline);
    QVERIFY(Screen(QRect(offset + QPoint(-50, 50), QSize(1, 1))).pixel(0, 0) == w.Picture().pixel(offset + QPoint(-50, 50)));

    // The release leaves the outline and the fields as they are.
    const QString len = w.EditLen->text();
    QTest::mouseRelease(w.Mandelbrot, Qt::LeftButton, {}, QPoint(-150, 50));
    QCOMPARE(Differences(before, w.Picture()), outline);
    QCOMPARE(w.EditLen->text(), len);
    QVERIFY(!w.State().Drag.Dragging);
    QVERIFY(QApplication::focusWidget() != w.Mandelbrot);
  }

  void aClickCentresOnThePoint() {
    TMandel& w = Open(QSize(904, 604), "16", "6");
    const QImage before = w.Picture();
    QTest::mouseClick(w.Mandelbrot, Qt::LeftButton, {}, QPoint(50, 60));
    const mandel::ViewState& v = w.State().View;
    QVERIFY(qAbs(v.NewCenterX + 2.5) < 1e-15);
    QVERIFY(qAbs(v.NewCenterY + 2.4) < 1e-15);
    QCOMPARE(w.EditX->text(), Formatted(v.NewCenterX));
    QCOMPARE(w.EditY->text(), Formatted(v.NewCenterY));
    QCOMPARE(w.ZoomEdit->text(), QString("*1"));
    QCOMPARE(w.EditLen->text(), QString("6"));
    QVERIFY(w.Picture() == before);
  }

  void zoomHalvesTheShownSideAndRedraws() {
    TMandel& w = Open(QSize(640, 304), "64");
    const double shownPixelSize = w.State().View.PixelSize;
    const QImage before = w.Picture();
    QTest::mouseClick(w.Zoom, Qt::LeftButton);
    const Expected expected = ReferencePass(w, before);
    QCOMPARE(w.State().View.PixelSize, shownPixelSize / 2);
    QCOMPARE(w.EditLen->text(), Formatted(300 * static_cast<long double>(shownPixelSize) / 2));
    QCOMPARE(w.ZoomEdit->text(), QString("x2"));
    QCOMPARE(w.Status->text(), expected.status);
    QVERIFY(w.Picture() == expected.picture);
  }

  void colourFieldsStoreWhatWasTyped_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an offset beyond the range") << "RedOffsetEdit" << false << "300" << 300 << "255";
    QTest::newRow("an interval of 0") << "GreenIntEdit" << false << "0" << 0 << "1";
    QTest::newRow("an emptied interval") << "BlueIntEdit" << false << "" << 0 << "";
    QTest::newRow("an emptied increment") << "RedStepEdit" << false << "" << 0 << "";
    QTest::newRow("a lone minus") << "GreenStepEdit" << false << "-" << 0 << "-";
    QTest::newRow("a pasted number with letters") << "BlueStepEdit" << true << "12abc" << 12 << "12abc";
    QTest::newRow("a negative offset") << "BlueOffsetEdit" << false << "-7" << -7 << "0";
  }
  void colourFieldsStoreWhatWasTyped() {
    QFETCH(QString, field);
    QFETCH(bool, pasted);
    QFETCH(QString, text);
    QFETCH(int, stored);
    QFETCH(QString, shown);
    TMandel& w = Open(QSize(640, 304), "16");
    auto* spin = w.findChild<TSpinEdit*>(field);
    if (pasted) {
      QGuiApplication::clipboard()->setText(text);
      QTest::mouseClick(spin, Qt::LeftButton);
      QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    } else {
      Type(spin, text);
    }
    QTest::keyClick(spin, Qt::Key_Tab);
    const mandel::ColourParams& c = w.State().Colours;
    const std::map<QString, int> params = {
        {"RedStepEdit", c.RedStep},     {"GreenStepEdit", c.GreenStep},     {"BlueStepEdit", c.BlueStep},
        {"RedIntEdit", c.RedInt},       {"GreenIntEdit", c.GreenInt},       {"BlueIntEdit", c.BlueInt},
        {"RedOffsetEdit", c.RedOffset}, {"GreenOffsetEdit", c.GreenOffset}, {"BlueOffsetEdit", c.BlueOffset}};
    QCOMPARE(params.at(field), stored);
    QCOMPARE(spin->text(), shown);
  }

  void anIntervalOfZeroEndsThePassWithAMessageAndTheWindowGoesOn() {
    TMandel& w = Open(QSize(640, 304), "64", "1,5");
    Type(w.EditX, "-0,5");
    Type(w.GreenIntEdit, "0");
    QTest::keyClick(w.GreenIntEdit, Qt::Key_Tab);
    QCOMPARE(w.State().Colours.GreenInt, 0);

    const QImage before = w.Picture();
    const QString message = FaultBoxAfter([&] { QTest::mouseClick(w.StartButton, Qt::LeftButton); });
    const Expected expected = ReferencePass(w, before);
    QCOMPARE(message, QString("Division by zero"));
    QCOMPARE(expected.status, message);
    QCOMPARE(w.Status->text(), QString("Calculating - please wait"));
    QVERIFY(w.Picture() == expected.picture);
    // A partial picture: the axis row (all inside the set) is there, up to the pixel
    // just right of the area; the top row was not reached.
    const QRect area = AreaRect();
    const QRgb face = before.pixel(0, 0);
    QCOMPARE(w.Picture().pixel(area.right() + 1, area.top() + 150), qRgb(255, 255, 255));
    QCOMPARE(w.Picture().pixel(area.right() + 1, area.top()), face);

    // The window goes on: a valid interval, and the next pass runs to its end. (The
    // offscreen platform does not give the window back its activation when the box
    // closes, as a window manager does.)
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    Type(w.GreenIntEdit, "1");
    Expected repaired;
    const QString second = FaultBoxAfter([&] { ClickRedraw(&repaired); });
    QCOMPARE(second, QString());
    QCOMPARE(w.State().Colours.GreenInt, 1);
    QVERIFY(w.Status->text().startsWith("finished"));
    QVERIFY(w.Picture() == repaired.picture);
  }

  void aFaultOnLeavingAFieldIsToldAndTheClickGoesOn() {
    TMandel& w = Open(QSize(640, 304), "16");
    const double pending = w.State().View.NewPixelSize;
    Type(w.EditLen, "1e4933");
    const QString message = FaultBoxAfter([&] { QTest::mouseClick(w.Zoom, Qt::LeftButton); });
    QCOMPARE(message, QString("Floating point overflow"));
    QVERIFY(!w.Zoom->isDown());
    // The side length was not taken; the zoom that the click ran used the shown scale.
    QCOMPARE(w.State().View.NewPixelSize, pending / 2);
  }

  // The field's fault is told once the pass that the click started has ended: during a
  // pass the window answers only repaints.
  void aFaultOnLeavingAFieldWaitsForThePassTheClickStarted() {
    TMandel& w = Open(QSize(640, 304), "2000");
    Type(w.EditLen, "1e4933");
    QString statusWhenShown;
    const QString message = FaultBoxAfter([&] { QTest::mouseClick(w.StartButton, Qt::LeftButton); },
                                          [&] { statusWhenShown = w.Status->text(); });
    QCOMPARE(message, QString("Floating point overflow"));
    QCOMPARE(statusWhenShown, QString("finished  2000"));
    QCOMPARE(w.FaultCount(), 1);
  }

  void aResizeClearsTheAreaAndForgetsTheOutline() {
    TMandel& w = Open(QSize(640, 304), "32");
    Expected expected;
    ClickRedraw(&expected);
    QTest::mousePress(w.Mandelbrot, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(w.Mandelbrot, QPoint(60, 60));
    QVERIFY(w.State().Box.Shown);
    QTest::mouseRelease(w.Mandelbrot, Qt::LeftButton, {}, QPoint(60, 60));

    w.resize(700, 404);
    QCOMPARE(AreaRect(), QRect(298, 2, 400, 400));
    QCOMPARE(w.Mandelbrot->geometry(), AreaRect());
    QVERIFY(!w.State().Box.Shown);
    const QRgb face = w.palette().color(QPalette::Window).rgb();
    for (int y = 0; y < w.Picture().height(); ++y)
      for (int x = 0; x < w.Picture().width(); ++x)
        if (w.Picture().pixel(x, y) != (AreaRect().contains(x, y) ? qRgb(255, 255, 255) : face))
          QFAIL(qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
    // Both views take the side length that the drag wrote over the new width.
    std::string side = w.EditLen->text().toStdString();
    QCOMPARE(w.State().View.PixelSize, static_cast<double>(mandel::ParseReal(side) / 400));
  }

  void aCoveredWindowKeepsItsPicture() {
    TMandel& w = Open(QSize(640, 304), "32");
    Expected expected;
    ClickRedraw(&expected);
    w.hide();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.repaint();
    const QRect painted = AreaRect().adjusted(0, 0, 1, 1);
    QVERIFY(w.Picture() == expected.picture);
    QVERIFY(Screen(painted) == expected.picture.copy(painted));
  }

  // The row workers start with the window, one per CPU but the window's own thread, which
  // computes rows too; every redraw wakes them (a worker waits for rows again after each
  // pass, a voluntary context switch), none of them ends before the window, and they end
  // with it.
  void theWorkersLiveAsLongAsTheWindow() {
    const QSet<QString> before = Threads();
    TMandel& w = Open(QSize(640, 304), "256");
    const QSet<QString> started = Threads() - before;
    const int workers = static_cast<int>(mandel::DefaultWorkerCount()) - 1;
    QVERIFY2(started.size() >= workers, qPrintable(QString("%1 threads").arg(started.size())));
    const long waits = Waits(started);
    constexpr int kRedraws = 3;
    Expected expected;
    for (int i = 0; i < kRedraws; ++i) ClickRedraw(&expected);
    QVERIFY(w.Picture() == expected.picture);
    QVERIFY((started - Threads()).isEmpty());
    QVERIFY2(Waits(started) - waits >= kRedraws * workers,
             qPrintable(QString("%1 waits").arg(Waits(started) - waits)));
    window_.reset();
    QTRY_VERIFY((started & Threads()).size() <= started.size() - workers);
  }

 private:
  // The ids of this process's threads.
  static QSet<QString> Threads() {
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
  }
  // The voluntary context switches that the threads `ids` have made so far, in all.
  static long Waits(const QSet<QString>& ids) {
    long waits = 0;
    for (const QString& id : ids) {
      QFile status(QStringLiteral("/proc/self/task/%1/status").arg(id));
      if (!status.open(QIODevice::ReadOnly)) continue;  // a thread of Qt's that has ended
      for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:")) waits += line.mid(24).trimmed().toLong();
      }
    }
    return waits;
  }
};

QTEST_MAIN(WindowCommandsTest)
#include "window_commands_test.moc"
