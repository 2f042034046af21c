// SPDX-License-Identifier: GPL-3.0-or-later
// A view found in the window, as a poster: the texts of the window's fields, pasted as
// they stand into mandel-render's command line with the drawing area's size, give a PNG
// whose pixels are the window's picture, one for one. And back: the texts that
// `mandel-render --info` prints for a poster, typed into the window, give the poster's
// picture.
#include <QApplication>
#include <QColorSpace>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "MandelCalc.h"
#include "drawing_area.h"
#include "spin_field.h"

namespace {

QString PrecisionName(const TMandel& w) {
  switch (w.Precision()) {
    case mandel::PrecisionMode::Single: return "single";
    case mandel::PrecisionMode::Real48: return "real48";
    case mandel::PrecisionMode::Double: return "double";
    case mandel::PrecisionMode::Extended: return "extended";
  }
  return {};
}

// The command line a user writes from what the window shows.
QStringList PosterArguments(const TMandel& w, const QString& output) {
  const QStringList colours = {w.RedStepEdit->text(),   w.RedIntEdit->text(),   w.RedOffsetEdit->text(),
                               w.GreenStepEdit->text(), w.GreenIntEdit->text(), w.GreenOffsetEdit->text(),
                               w.BlueStepEdit->text(),  w.BlueIntEdit->text(),  w.BlueOffsetEdit->text()};
  const mandel::AreaGeometry area = w.Area();
  return {"--center-x",    w.EditX->text(),
          "--center-y",    w.EditY->text(),
          "--side-length", w.EditLen->text(),
          "--depth",       w.EditIteration->text(),
          "--colours",     colours.join(','),
          "--precision",   PrecisionName(w),
          "--width",       QString::number(area.Width),
          "--height",      QString::number(area.Height),
          "-o",            output};
}

// The texts of `mandel-render --info`, by caption ("X", "Seitenlänge", "Inkrement", ...).
QMap<QString, QString> InfoTexts(const QString& output) {
  QMap<QString, QString> texts;
  for (const QString& line : output.split('\n')) {
    if (!line.startsWith("  ") || line.startsWith("  mandel-render")) continue;
    const QStringList parts = line.trimmed().split(QRegularExpression("  +"));
    if (parts.size() == 2) texts[parts[0]] = parts[1];
  }
  return texts;
}

// "red -4, green -4, blue 4" as the three numbers.
QStringList ColourTexts(const QString& line) {
  QStringList numbers;
  for (const QString& part : line.split(", ")) numbers << part.section(' ', 1);
  return numbers;
}

QString Run(const QStringList& arguments) {
  QProcess render;
  render.start(QStringLiteral(MANDEL_RENDER), arguments);
  if (!render.waitForFinished(300000) || render.exitCode() != 0) return {};
  return QString::fromUtf8(render.readAllStandardOutput());
}

}  // namespace

class PosterTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TMandel> window_;

  void Type(QWidget* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);  // leaving the field enters it
  }

 private slots:
  void cleanup() { window_.reset(); }

  void thePosterIsTheWindowsPicture_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QString>("redStep");
    QTest::addColumn<QPoint>("dragFrom");
    QTest::addColumn<QPoint>("dragTo");
    // Empty texts are left as the window starts; a drag, when given, comes after the
    // typing and a first redraw, and its texts are entered before the poster's redraw.
    QTest::newRow("the start view") << "" << "" << "" << "256" << "_ExtendedReal" << "" << QPoint() << QPoint();
    QTest::newRow("typed, scientific side, single")
        << "-0,7436438870371587" << "0.1318259042053988" << "1,00000000000E-0004" << "700" << "_Single" << "12"
        << QPoint() << QPoint();
    QTest::newRow("dragged leftward: a negative side, turned")
        << "-0,75" << "0,1" << "0,25" << "400" << "_Real48" << "" << QPoint(400, 300) << QPoint(250, 420);
    QTest::newRow("dragged into a deep view, double")
        << "-0,7436438870371587" << "0,1318259042053988" << "0,0000738" << "2000" << "_Double" << "-8"
        << QPoint(200, 150) << QPoint(330, 240);
  }
  void thePosterIsTheWindowsPicture() {
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, side);
    QFETCH(QString, depth);
    QFETCH(QString, precision);
    QFETCH(QString, redStep);
    QFETCH(QPoint, dragFrom);
    QFETCH(QPoint, dragTo);

    // The window at its designed size, with its own drawing area.
    window_ = std::make_unique<TMandel>();
    TMandel& w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (!x.isEmpty()) Type(w.EditX, x);
    if (!y.isEmpty()) Type(w.EditY, y);
    if (!side.isEmpty()) Type(w.EditLen, side);
    if (!redStep.isEmpty()) Type(w.RedStepEdit, redStep);
    Type(w.EditIteration, depth);
    QTest::mouseClick(w.findChild<QRadioButton*>(precision), Qt::LeftButton);
    if (dragFrom != dragTo) {
      QTest::mouseClick(w.StartButton, Qt::LeftButton);
      QTest::mousePress(w.Mandelbrot, Qt::LeftButton, {}, dragFrom);
      QTest::mouseMove(w.Mandelbrot, dragTo);
      QTest::mouseRelease(w.Mandelbrot, Qt::LeftButton, {}, dragTo);
      // The drag wrote its texts; the fields, entered, stand for the view.
      for (QLineEdit* field : {w.EditX, w.EditY, w.EditLen}) {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Tab);
      }
    }
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    QVERIFY(w.Status->text().startsWith("finished "));

    QTemporaryDir dir;
    const QString poster = dir.filePath("poster.png");
    QProcess render;
    render.start(QStringLiteral(MANDEL_RENDER), PosterArguments(w, poster));
    QVERIFY(render.waitForFinished(300000));
    QCOMPARE(render.exitCode(), 0);
    QCOMPARE(QString::fromLatin1(render.readAllStandardOutput()), w.Status->text() + "\n");

    const QImage picture(poster);
    QCOMPARE(picture.format() == QImage::Format_Invalid, false);
    const mandel::AreaGeometry a = w.Area();
    const QImage shown = w.Picture().copy(a.Left, a.Top, a.Width + 1, a.Height + 1);
    QCOMPARE(picture.size(), shown.size());
    // The poster says its colours are sRGB; the window's image says nothing.
    QCOMPARE(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
    QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    pixels.setColorSpace(shown.colorSpace());
    QVERIFY(pixels == shown);
  }

  void theInfoTypedIntoTheWindowGivesThePoster_data() {
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("pixelSize");
    QTest::addColumn<QString>("depth");
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QString>("colours");
    // Centres and sizes that no short decimal gives. In the deepest, a pixel is a few units
    // in the last place of the centre: a centre off by one of them is another picture, and
    // Y needs 17 digits, one more than the window's own display keeps.
    QTest::newRow("deep, extended") << "-0x1.7cbee43d63cbfp-1" << "0x1.0dfabd5a9f5e7p-3"
                                    << "0x1.3p-49" << "3000" << "extended" << "-4,1,255,-4,1,255,4,1,0";
    QTest::newRow("seahorses, double") << "-0x1.7f9db22d0e560p-1" << "-0x1.9a6b50b0f27bbp-4"
                                       << "0x1.5555555555555p-19" << "900" << "double"
                                       << "12,3,7,-5,2,100,1,1,0";
    QTest::newRow("turned, real48") << "-0x1.4p+0" << "0x1p-5" << "-0x1.999999999999ap-11"
                                    << "250" << "real48" << "-4,1,255,-4,1,255,4,1,0";
    QTest::newRow("coarse, single") << "-0x1.8p-1" << "0x1.999999999999ap-4" << "0x1.47ae147ae147bp-8"
                                    << "700" << "single" << "8,1,0,-4,2,255,4,1,60";
  }
  void theInfoTypedIntoTheWindowGivesThePoster() {
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, pixelSize);
    QFETCH(QString, depth);
    QFETCH(QString, precision);
    QFETCH(QString, colours);

    window_ = std::make_unique<TMandel>();
    TMandel& w = *window_;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const mandel::AreaGeometry area = w.Area();

    QTemporaryDir dir;
    const QString poster = dir.filePath("poster.png");
    QVERIFY(!Run({"--center-x", x, "--center-y", y, "--pixel-size", pixelSize, "--depth", depth,
                  "--precision", precision, "--colours", colours, "--width",
                  QString::number(area.Width), "--height", QString::number(area.Height), "-o",
                  poster}).isEmpty());
    const QMap<QString, QString> texts = InfoTexts(Run({"--info", poster}));

    Type(w.EditX, texts.value("X"));
    Type(w.EditY, texts.value("Y"));
    Type(w.EditLen, texts.value("Seitenlänge"));
    Type(w.EditIteration, texts.value("Iterationstiefe"));
    const QList<QList<TSpinEdit*>> fields = {
        {w.RedStepEdit, w.GreenStepEdit, w.BlueStepEdit},
        {w.RedIntEdit, w.GreenIntEdit, w.BlueIntEdit},
        {w.RedOffsetEdit, w.GreenOffsetEdit, w.BlueOffsetEdit}};
    const QStringList captions = {"Inkrement", "Schritt", "Offset"};
    for (int row = 0; row < 3; ++row) {
      const QStringList numbers = ColourTexts(texts.value(captions[row]));
      QCOMPARE(numbers.size(), 3);
      for (int channel = 0; channel < 3; ++channel) Type(fields[row][channel], numbers[channel]);
    }
    for (QRadioButton* radio : w.findChildren<QRadioButton*>()) {
      if (radio->text().trimmed() == texts.value("precision")) QTest::mouseClick(radio, Qt::LeftButton);
    }
    QTest::mouseClick(w.StartButton, Qt::LeftButton);
    QVERIFY(w.Status->text().startsWith("finished "));

    const QImage picture(poster);
    const QImage shown = w.Picture().copy(area.Left, area.Top, area.Width + 1, area.Height + 1);
    QCOMPARE(picture.size(), shown.size());
    // The poster says its colours are sRGB; the window's image says nothing.
    QCOMPARE(picture.colorSpace(), QColorSpace(QColorSpace::SRgb));
    QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    pixels.setColorSpace(shown.colorSpace());
    QVERIFY(pixels == shown);
  }
};

QTEST_MAIN(PosterTest)
#include "poster_test.moc"
