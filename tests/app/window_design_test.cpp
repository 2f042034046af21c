// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it starts: its controls with their kinds, places, captions and start
// texts, the tab order, the radio group, the font, the shift buttons' pictures and the
// plain white drawing area.
#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <QToolButton>

#include "MandelCalc.h"
#include "arrow_glyph.h"
#include "drawing_area.h"
#include "spin_field.h"

// Checks the running main window against a fixed description of its design and, without a window,
// the arrow pictures pixel by pixel. Qt Test calls init before each test function and again before
// each data row, so every check starts with a new window and sees nothing that another one clicked
// or typed. The table in controlsFollowTheDesign_data feeds controlsFollowTheDesign, which finds
// controls by object name, while the other window tests mostly use the window's members. The tab
// and radio tests need the window active, which init waits for. A single application in main
// serves both test classes.
class WindowDesignTest : public QObject {
  Q_OBJECT

 private:
  // Owned by this class from init to cleanup, so no test may keep a pointer to it or its controls.
  TMandel* window_ = nullptr;

  // Searches every level below the window, so a field inside a frame inside the group box is found
  // too. An unknown name gives null, which the caller has to check.
  QWidget* Control(const QString& name) const {
    return window_->findChild<QWidget*>(name);
  }

  // Each class keeps its text behind a different getter, so they are tried in turn. Tool buttons
  // are handled as QAbstractButton. A plain frame or the drawing area matches none and gives an
  // empty string, as their table rows expect.
  static QString Caption(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    if (auto* spin = qobject_cast<TSpinEdit*>(control)) return spin->text();
    return QString();
  }

 private slots:
  void init() {
    window_ = new TMandel;
    window_->show();
    // Only an active window has a focus widget. Without this wait QApplication::focusWidget()
    // could still be null when the tab tests use it.
    QVERIFY(QTest::qWaitForWindowActive(window_));
  }
  void cleanup() { delete window_; }

  void isTheOneMainWindow() {
    // The global pointer has to follow each new window, since init builds one per test.
    QCOMPARE(Mandel, window_);
    QCOMPARE(window_->windowTitle(), QString("Mandel"));
    QVERIFY(window_->isWindow());
    // The offscreen platform draws a frame of 2 pixels round the window.
    QCOMPARE(window_->frameGeometry().size(), QSize(1032, 742));
    // The client area is the frame less 2 pixels on each side: 1032 - 4 = 1028 and 742 - 4 = 738.
    QCOMPARE(window_->size(), QSize(1028, 738));
    QCOMPARE(window_->palette().color(QPalette::Window), window_->palette().color(QPalette::Button));
  }

  // Positions are relative to the parent, not to the window: RedStepEdit at (24, 7) in RedSettings
  // at (8, 48) in GroupBox1 at (16, 312) lies at (48, 367) in the window. An empty parent stands
  // for the window itself.
  void controlsFollowTheDesign_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // The name serves both as the row's tag in the test report and as the object name to look up.
    const auto row = [](const char* name, const char* kind, const char* parent, QRect geometry,
                        const QString& caption) {
      QTest::newRow(name) << QString(name) << QString(kind) << QString(parent) << geometry << caption;
    };
    // The drawing area has already been fitted to the window: 2 pixels from the top, the
    // bottom and the right edge of the 1028 x 738 client area.
    row("Mandelbrot", "TDrawingArea", "", QRect(292, 2, 734, 734), "");
    row("Status", "QLabel", "", QRect(9, 8, 30, 13), "Status");
    row("StartButton", "QPushButton", "", QRect(19, 520, 62, 25), "Redraw");
    row("EditX", "QLineEdit", "", QRect(101, 25, 172, 21), "0,0");
    row("EditY", "QLineEdit", "", QRect(101, 57, 172, 21), "0,0");
    row("EditLen", "QLineEdit", "", QRect(101, 89, 172, 21), "5,0");
    row("LabelX", "QLabel", "", QRect(90, 25, 7, 13), "X");
    row("LabelY", "QLabel", "", QRect(89, 57, 7, 13), "Y");
    row("LabelLen", "QLabel", "", QRect(25, 89, 56, 13), QStringLiteral("Seitenlänge"));
    row("ZoomEdit", "QLineEdit", "", QRect(101, 153, 172, 21), "x2");
    row("Zoom", "QPushButton", "", QRect(12, 152, 61, 25), "Zoom");
    row("EditIteration", "QLineEdit", "", QRect(101, 121, 172, 21), "1024");
    row("Label1", "QLabel", "", QRect(18, 121, 63, 13), "Iterationstiefe");
    row("ShiftUp", "QToolButton", "", QRect(53, 184, 30, 30), "");
    row("ShiftDown", "QToolButton", "", QRect(53, 259, 30, 30), "");
    row("ShiftLeft", "QToolButton", "", QRect(16, 223, 30, 30), "");
    row("ShiftRight", "QToolButton", "", QRect(88, 223, 30, 30), "");
    row("RedStepEdit", "TSpinEdit", "RedSettings", QRect(24, 7, 57, 22), "-4");
    row("RedSettings", "QFrame", "GroupBox1", QRect(8, 48, 241, 41), "");
    row("RedOffsetEdit", "TSpinEdit", "RedSettings", QRect(168, 8, 57, 22), "255");
    row("GreenSettings", "QFrame", "GroupBox1", QRect(8, 96, 241, 41), "");
    row("GreenStepEdit", "TSpinEdit", "GreenSettings", QRect(24, 7, 57, 22), "-4");
    row("GreenOffsetEdit", "TSpinEdit", "GreenSettings", QRect(168, 8, 57, 22), "255");
    row("BlueSettings", "QFrame", "GroupBox1", QRect(8, 144, 241, 41), "");
    row("BlueStepEdit", "TSpinEdit", "BlueSettings", QRect(24, 7, 57, 22), "4");
    row("BlueOffsetEdit", "TSpinEdit", "BlueSettings", QRect(168, 8, 57, 22), "0");
    row("GroupBox1", "QGroupBox", "", QRect(16, 312, 257, 193), "Farbeinstellungen");
    row("StepLabel", "QLabel", "GroupBox1", QRect(32, 24, 47, 13), "Inkrement");
    row("OffsetLabel", "QLabel", "GroupBox1", QRect(192, 24, 28, 13), "Offset");
    row("StepLabel2", "QLabel", "GroupBox1", QRect(120, 24, 30, 13), "Schritt");
    row("RedIntEdit", "TSpinEdit", "RedSettings", QRect(96, 8, 57, 22), "1");
    row("GreenIntEdit", "TSpinEdit", "GreenSettings", QRect(96, 8, 57, 22), "1");
    row("BlueIntEdit", "TSpinEdit", "BlueSettings", QRect(96, 8, 57, 22), "1");
    // The radio buttons' object names start with an underscore; the window members used in the
    // tests below have none.
    row("_Single", "QRadioButton", "", QRect(136, 192, 113, 17), "Single Prec. Real");
    row("_Double", "QRadioButton", "", QRect(136, 245, 113, 17), "Double Prec. Real");
    row("_ExtendedReal", "QRadioButton", "", QRect(136, 272, 113, 17), "Extended Real");
    // The comparison is exact, so the trailing space is part of the caption.
    row("_Real48", "QRadioButton", "", QRect(136, 218, 113, 17), "Varnoke Real ");
  }
  void controlsFollowTheDesign() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QWidget* control = Control(name);
    QVERIFY(control);
    // className gives the object's own class, so a subclass with its own meta-object fails here
    // although qobject_cast would accept it.
    QCOMPARE(QString(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget(), parent.isEmpty() ? window_ : Control(parent));
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // A caption wider in this font than in the design's widens its label.
      geometry.setWidth(std::max(geometry.width(), label->sizeHint().width()));
      // A narrower label would cut off its caption.
      QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    }
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(Caption(control), caption);
    // True only if all the parents are shown as well, so this covers the enclosing frames and
    // group box too.
    QVERIFY(control->isVisible());
    // QFontInfo describes the font really in use, which may differ from the one requested.
    QCOMPARE(QFontInfo(control->font()).pixelSize(), 11);
    QCOMPARE(control->font().weight(), QFont::Normal);
  }

  // Catches controls that the table does not list: 37 is its number of rows, so a new named
  // control needs a row there and a higher count here. Names starting with qt_ belong to helper
  // widgets that Qt creates inside its own controls.
  void hasExactlyTheDesignedControls() {
    int named = 0;
    for (QWidget* child : window_->findChildren<QWidget*>()) {
      const QString name = child->objectName();
      if (!name.isEmpty() && !name.startsWith("qt_")) ++named;
    }
    QCOMPARE(named, 37);
  }

  void startsWithTheDesignedState() {
    QVERIFY(window_->ExtendedReal->isChecked());
    for (QRadioButton* other : {window_->Single, window_->Double, window_->Real48}) QVERIFY(!other->isChecked());
    QCOMPARE(window_->Precision(), mandel::PrecisionMode::Extended);

    const mandel::MandelState& s = window_->State();
    QCOMPARE(s.View.CenterX, 0.0);
    QCOMPARE(s.View.CenterY, 0.0);
    QCOMPARE(s.View.NewCenterX, 0.0);
    QCOMPARE(s.View.NewCenterY, 0.0);
    QCOMPARE(s.View.MaxIter, std::uint16_t{1024});
    // Fitted to the 734-pixel area from the side length "5,0".
    QCOMPARE(s.View.PixelSize, static_cast<double>(5.0L / 734));
    QCOMPARE(s.View.NewPixelSize, s.View.PixelSize);
    const mandel::ColourParams& c = s.Colours;
    // The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments. The values go channel by channel and must agree with the start texts of the nine
    // spin fields in the table above.
    QCOMPARE((std::array{c.RedStep, c.RedInt, c.RedOffset, c.GreenStep, c.GreenInt, c.GreenOffset,
                         c.BlueStep, c.BlueInt, c.BlueOffset}),
             (std::array{-4, 1, 255, -4, 1, 255, 4, 1, 0}));
    QVERIFY(!s.Box.Shown);
  }

  // The picture is in window coordinates and contains no controls: outside the drawing area each
  // pixel must have the window's background colour, even where a button or label lies on top.
  void drawingAreaStartsPlainWhite() {
    const QImage& picture = window_->Picture();
    const QRect area = window_->Mandelbrot->geometry();
    const QRgb face = window_->palette().color(QPalette::Window).rgb();
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb want = area.contains(x, y) ? qRgb(255, 255, 255) : face;
        // QFAIL leaves the function, so only the first wrong pixel is reported.
        if (picture.pixel(x, y) != want) QFAIL(qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
      }
    // What the screen shows is that picture.
    QCOMPARE(window_->grab(area).toImage().convertToFormat(QImage::Format_RGB32),
             picture.copy(area));
  }

  // EditX stands at both ends of the list to show that the 17th Tab closes the circle. Of the four
  // radio buttons only the checked one appears, and the shift buttons are absent because they take
  // no focus.
  void tabRunsThroughTheDesignedOrder() {
    const QStringList order = {"EditX", "EditY", "EditLen", "EditIteration", "ZoomEdit", "Zoom",
                               "StartButton", "RedStepEdit", "RedIntEdit", "RedOffsetEdit",
                               "GreenStepEdit", "GreenIntEdit", "GreenOffsetEdit", "BlueStepEdit",
                               "BlueIntEdit", "BlueOffsetEdit", "_ExtendedReal", "EditX"};
    window_->EditX->setFocus(Qt::TabFocusReason);
    QStringList seen = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
      // The key goes to whichever widget has the focus now, so one wrong stop changes the rest of
      // the path. The whole path is compared at the end to show where it left the order.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, order);
  }

  void radioButtonsAreOneGroupWhoseCheckedOneIsTheTabStop() {
    QTest::mouseClick(window_->Single, Qt::LeftButton);
    QVERIFY(window_->Single->isChecked());
    QVERIFY(!window_->ExtendedReal->isChecked());
    QCOMPARE(window_->Precision(), mandel::PrecisionMode::Single);
    QTest::mouseClick(window_->Real48, Qt::LeftButton);
    QCOMPARE(window_->Precision(), mandel::PrecisionMode::Real48);
    QTest::mouseClick(window_->Double, Qt::LeftButton);
    QCOMPARE(window_->Precision(), mandel::PrecisionMode::Double);
    // The clicks may have moved the focus, so it is put back on the last stop before the radio
    // buttons. Double was clicked last, so Tab must land there and no longer on ExtendedReal.
    window_->BlueOffsetEdit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window_->BlueOffsetEdit, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window_->Double);
  }

  void onlyFieldsButtonsAndRadiosTakeTheFocus() {
    const QWidget* never[] = {window_->Mandelbrot, window_->ShiftUp, window_->ShiftDown,
                              window_->ShiftLeft, window_->ShiftRight};
    for (const QWidget* w : never) QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    const QWidget* clicked[] = {window_->StartButton, window_->Zoom};
    // A bit test, because a policy such as Qt::StrongFocus combines click and tab focus.
    for (const QWidget* w : clicked) QVERIFY(w->focusPolicy() & Qt::ClickFocus);
  }

  // The width is read straight after SetText, with no event loop in between, so the label must be
  // resized within that call. The design's width is 30, so a width above 100 shows real growth,
  // while the top-left corner stays put.
  void statusLineGrowsToFitItsText() {
    window_->SetText(mandel::Field::Status, "Calculating - please wait");
    QCOMPARE(window_->Status->width(), window_->Status->sizeHint().width());
    QVERIFY(window_->Status->width() > 100);
    QCOMPARE(window_->Status->pos(), QPoint(9, 8));
  }
};

// The shift buttons' pictures, drawn by the program.
class ArrowGlyphTest : public QObject {
  Q_OBJECT

 private slots:
  void redArrowWithShadowOnTransparent_data() {
    QTest::addColumn<int>("direction");
    QTest::addColumn<QPoint>("tip");
    QTest::newRow("up") << int(ArrowDirection::Up) << QPoint(9, 1);
    QTest::newRow("down") << int(ArrowDirection::Down) << QPoint(9, 17);
    QTest::newRow("left") << int(ArrowDirection::Left) << QPoint(1, 9);
    QTest::newRow("right") << int(ArrowDirection::Right) << QPoint(17, 9);
  }
  // Sorts the visible pixels into red arrow and grey shadow in one pass, gathering counts,
  // coordinate sums and the red bounds, and then compares the two shapes by their centres of
  // gravity.
  void redArrowWithShadowOnTransparent() {
    QFETCH(int, direction);
    QFETCH(QPoint, tip);
    const QImage glyph = ArrowGlyph(static_cast<ArrowDirection>(direction)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(glyph.size(), QSize(20, 20));
    QCOMPARE(qAlpha(glyph.pixel(0, 19)), 0);
    QCOMPARE(qAlpha(glyph.pixel(19, 0)), 0);

    int red = 0;
    QPointF redSum, greySum;
    int grey = 0;
    QRect redBounds;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const QRgb p = glyph.pixel(x, y);
        if (qAlpha(p) == 0) continue;
        // Pixels are either fully transparent or fully opaque, so smoothed edges would fail here.
        QCOMPARE(qAlpha(p), 255);
        if (p == qRgb(255, 0, 0)) {
          ++red;
          redSum += QPointF(x, y);
          redBounds |= QRect(x, y, 1, 1);
        } else {
          QVERIFY2(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 255, "only red and greys");
          ++grey;
          greySum += QPointF(x, y);
        }
      }
    // These two limits also keep the divisions below from dividing by zero.
    QVERIFY(red > 60);
    QVERIFY(grey > 10);
    // The shadow lies to the right of and below the arrow, whichever way it points.
    QVERIFY(greySum.x() / grey > redSum.x() / red);
    QVERIFY(greySum.y() / grey > redSum.y() / red);
    // The tip is the arrow's only pixel on its outermost line in the pointing direction.
    QVERIFY(redBounds.contains(tip));
    // Up and down have their tip in column 9, left and right in row 9. For down, (9, 17), the loop
    // scans row 17; for left, (1, 9), it scans column 1.
    const bool vertical = tip.x() == 9;
    const int outermost = vertical ? tip.y() : tip.x();
    int onOutermost = 0;
    for (int i = 0; i < 20; ++i) {
      const QPoint p = vertical ? QPoint(i, outermost) : QPoint(outermost, i);
      if (glyph.pixel(p) == qRgb(255, 0, 0)) ++onOutermost;
    }
    QCOMPARE(onOutermost, 1);
    // Together with the count of 1, this makes the tip itself the single red pixel on that line.
    QCOMPARE(glyph.pixel(tip), qRgb(255, 0, 0));
  }
};

// The application object must exist before any widget or pixmap is made, so it comes first.
int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  WindowDesignTest design;
  ArrowGlyphTest glyphs;
  // qExec returns 0 when all tests pass. The bitwise | runs both sets even if the first fails,
  // which || would not, and the result is non-zero if either did.
  return QTest::qExec(&design, argc, argv) | QTest::qExec(&glyphs, argc, argv);
}

#include "window_design_test.moc"
