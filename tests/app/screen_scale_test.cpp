// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a scaled screen. CTest runs this at QT_SCALE_FACTOR 1 and 2: the
// design, the drawing area, the mouse and the texts a drag writes are the same in the
// window's logical pixels at both, and every picture pixel is a whole block of device
// pixels, scale x scale, of the colour the core's pass gave it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <memory>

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
  int scale_ = 0;

  // A mouse event on the drawing area at a position that need not be whole.
  void Send(QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, window_->Mandelbrot->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(window_->Mandelbrot, &event);
  }

  QRect AreaRect() const {
    const mandel::AreaGeometry a = window_->Area();
    return QRect(a.Left, a.Top, a.Width, a.Height);
  }

 private slots:
  void initTestCase() {
    // The factor this run was started with; a window that ignored it would fail here
    // rather than pass at scale 1 unseen.
    bool ok = false;
    scale_ = qEnvironmentVariableIntValue("QT_SCALE_FACTOR", &ok);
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

  void thePictureIsWholeBlocksOfThePass() {
    TMandel& w = *window_;
    w.EditIteration->setText("64");
    const QImage before = w.Picture();
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    const Expected expected = ReferencePass(w, before);
    QCOMPARE(w.Status->text(), expected.status);
    QVERIFY(w.Picture() == expected.picture);

    // What the screen shows of the area and the pixel row and column past it.
    const QRect painted = AreaRect().adjusted(0, 0, 1, 1);
    const QImage screen = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), w.size() * scale_);
    for (int y = painted.top(); y <= painted.bottom(); ++y) {
      for (int x = painted.left(); x <= painted.right(); ++x) {
        const QRgb want = expected.picture.pixel(x, y);
        for (int dy = 0; dy < scale_; ++dy) {
          for (int dx = 0; dx < scale_; ++dx) {
            if (screen.pixel(x * scale_ + dx, y * scale_ + dy) != want) {
              QFAIL(qPrintable(QString("device pixel (%1, %2) of picture pixel (%3, %4)")
                                   .arg(x * scale_ + dx).arg(y * scale_ + dy).arg(x).arg(y)));
            }
          }
        }
      }
    }
  }
};

QTEST_MAIN(ScreenScaleTest)
#include "screen_scale_test.moc"
