// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a scaled screen. CTest runs this at QT_SCALE_FACTOR 1, 2 and 1.5: the
// design, the drawing area, the mouse and the texts a drag writes are the same in the
// window's logical pixels at each, and every device pixel of the drawing area shows the
// colour the core's pass gave one picture pixel, unblended, the picture's rows and
// columns in order. At a whole factor each picture pixel is a block of scale x scale
// device pixels; at 1.5 it is 1 or 2 device pixels wide and high.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "MandelCalc.h"
#include "drawing_area.h"
#include "reference_pass.h"

class ScreenScaleTest : public QObject {
  Q_OBJECT

 public:
  // As the program does, before the application exists.
  static void initMain() { FollowScreenScale(); }

 private:
  std::unique_ptr<TMandel> window_;
  qreal scale_ = 0;

  // A mouse event on the drawing area at a position that need not be whole.
  void Send(QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, window_->Mandelbrot->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(window_->Mandelbrot, &event);
  }

  QRect AreaRect() const {
    const mandel::AreaGeometry a = window_->Area();
    return QRect(a.Left, a.Top, a.Width, a.Height);
  }

  // The device pixels whose top left corners lie in `logical`.
  QRect DeviceRect(const QRect& logical) const {
    return QRect(QPoint(std::ceil(logical.left() * scale_), std::ceil(logical.top() * scale_)),
                 QPoint(std::ceil((logical.right() + 1) * scale_) - 1,
                        std::ceil((logical.bottom() + 1) * scale_) - 1));
  }

  QImage Screen() const { return window_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The picture pixel that a pixel of the grab holds, painted as above.
  static int Column(QRgb pixel) { return qRed(pixel) | (qGreen(pixel) & 0x0F) << 8; }
  static int Row(QRgb pixel) { return qGreen(pixel) >> 4 | qBlue(pixel) << 4; }

  // What is wrong with the picture pixels `shown` by the device pixels `from` to `to` of
  // one axis, or nothing: they must go up one by one, and each of `first` to `last` take
  // floor(scale) or ceil(scale) device pixels; at a whole factor device pixel i shows
  // picture pixel i / scale.
  QString RunFault(const std::vector<int>& shown, int from, int to, int first, int last) const {
    std::map<int, int> run;
    for (int i = from; i <= to; ++i) {
      if (i > from && shown[i] != shown[i - 1] && shown[i] != shown[i - 1] + 1) {
        return QString("device pixel %1 shows %2 after %3").arg(i).arg(shown[i]).arg(shown[i - 1]);
      }
      if (scale_ == std::floor(scale_) && shown[i] != i / static_cast<int>(scale_)) {
        return QString("device pixel %1 shows %2").arg(i).arg(shown[i]);
      }
      ++run[shown[i]];
    }
    for (int p = first; p <= last; ++p) {
      if (run[p] != std::floor(scale_) && run[p] != std::ceil(scale_)) {
        return QString("picture pixel %1 takes %2 device pixels").arg(p).arg(run[p]);
      }
    }
    return {};
  }

 private slots:
  void initTestCase() {
    // The factor this run was started with; a window that ignored it would fail here
    // rather than pass at scale 1 unseen.
    bool ok = false;
    scale_ = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    QVERIFY(ok);
  }

  void init() {
    window_ = std::make_unique<TMandel>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QCOMPARE(window_->devicePixelRatio(), scale_);
  }
  void cleanup() { window_.reset(); }

  void theDesignKeepsItsLogicalPixels() {
    TMandel& w = *window_;
    // The offscreen platform draws a frame of 2 pixels round the window.
    QCOMPARE(w.frameGeometry().size(), QSize(1032, 742));
    QCOMPARE(w.EditX->geometry(), QRect(101, 25, 172, 21));
    QCOMPARE(w.StartButton->geometry(), QRect(19, 520, 62, 25));
    // The area fills the client height but for 2 pixels above and below, against the right
    // edge (the frame's width in logical pixels depends on the scale).
    const int side = w.height() - 4;
    QCOMPARE(AreaRect(), QRect(w.width() - side - 2, 2, side, side));
    QCOMPARE(w.Mandelbrot->geometry(), AreaRect());
    QCOMPARE(w.State().View.PixelSize, static_cast<double>(5.0L / side));
    QCOMPARE(w.Picture().size(), w.size());
    QCOMPARE(w.grab().size(), w.size() * scale_);
  }

  void aDragWritesTheSameTexts() {
    // Centre (0, 0) and pixel size 0.01 on a 600 x 600 area.
    TMandel& w = *window_;
    w.EditLen->setText("6");
    w.resize(904, 604);
    QCOMPARE(AreaRect(), QRect(302, 2, 600, 600));
    // Pointer positions between device pixels: at scale 2 the press lands on device
    // pixel (201, 401), which lies in the window's pixel (100, 200).
    Send(QEvent::MouseButtonPress, QPointF(100.5, 200.5), Qt::LeftButton);
    QCOMPARE(w.State().Drag.FirstX, 100);
    QCOMPARE(w.State().Drag.FirstY, 200);
    Send(QEvent::MouseMove, QPointF(400.5, 350.5), Qt::LeftButton);
    QCOMPARE(w.EditX->text(), QString("-1,2500000000000000"));
    QCOMPARE(w.EditY->text(), QString("-0,2500000000000000"));
    QCOMPARE(w.EditLen->text(), QString("1,5000000000000000"));
    QCOMPARE(w.ZoomEdit->text(), QString("*4,0000000000000000"));
    Send(QEvent::MouseButtonRelease, QPointF(400.5, 350.5), Qt::NoButton);
    QVERIFY(!w.State().Drag.Dragging);
  }

  void thePictureIsPixelsOfThePass() {
    TMandel& w = *window_;
    // Where each device pixel comes from: every picture pixel painted in a colour of its
    // own (its column in the low 12 bits, its row above; the picture is less than 4096
    // pixels wide and high), the window grabbed and read back.
    mandel::PixelSurface& surface = w.Surface();
    for (int y = 0; y < w.Picture().height(); ++y) {
      for (int x = 0; x < w.Picture().width(); ++x) {
        surface.SetPixel(x, y, static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 12);
      }
    }
    const QImage located = Screen();
    QCOMPARE(located.size(), w.size() * scale_);

    // The area and the pixel row and column past it, which the pass paints; and a pixel
    // more all round (picture, not controls), so that the runs of its edge pixels are whole.
    const QRect painted = AreaRect().adjusted(0, 0, 1, 1);
    const QRect device = DeviceRect(painted);
    const QRect around = DeviceRect(painted.adjusted(-1, -1, 1, 1));
    std::vector<int> columnAt(located.width()), rowAt(located.height());
    for (int x = around.left(); x <= around.right(); ++x) columnAt[x] = Column(located.pixel(x, device.top()));
    for (int y = around.top(); y <= around.bottom(); ++y) rowAt[y] = Row(located.pixel(device.left(), y));
    // A grid: each device pixel shows its column's picture column and its row's picture
    // row (a blend of two colours would read as some other pixel).
    for (int y = device.top(); y <= device.bottom(); ++y) {
      for (int x = device.left(); x <= device.right(); ++x) {
        const QRgb pixel = located.pixel(x, y);
        if (Column(pixel) != columnAt[x] || Row(pixel) != rowAt[y]) {
          QFAIL(qPrintable(QString("device pixel (%1, %2) shows picture pixel (%3, %4), not (%5, %6)")
                               .arg(x).arg(y).arg(Column(pixel)).arg(Row(pixel))
                               .arg(columnAt[x]).arg(rowAt[y])));
        }
      }
    }
    QString fault = RunFault(columnAt, around.left(), around.right(), painted.left(), painted.right());
    QVERIFY2(fault.isEmpty(), qPrintable("columns: " + fault));
    fault = RunFault(rowAt, around.top(), around.bottom(), painted.top(), painted.bottom());
    QVERIFY2(fault.isEmpty(), qPrintable("rows: " + fault));

    // The pass's picture, each device pixel by the picture pixel found above.
    w.EditIteration->setText("64");
    const QImage before = w.Picture();
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    const Expected expected = ReferencePass(w, before);
    QCOMPARE(w.Status->text(), expected.status);
    QVERIFY(w.Picture() == expected.picture);
    const QImage screen = Screen();
    for (int y = device.top(); y <= device.bottom(); ++y) {
      for (int x = device.left(); x <= device.right(); ++x) {
        if (screen.pixel(x, y) != expected.picture.pixel(columnAt[x], rowAt[y])) {
          QFAIL(qPrintable(QString("device pixel (%1, %2) of picture pixel (%3, %4)")
                               .arg(x).arg(y).arg(columnAt[x]).arg(rowAt[y])));
        }
      }
    }
  }
};

QTEST_MAIN(ScreenScaleTest)
#include "screen_scale_test.moc"
