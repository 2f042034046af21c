// SPDX-License-Identifier: GPL-3.0-or-later
// The spin field on its own: what typing lets in, what the arrows and keys make of the
// text, and the order of the exit signal and the range correction.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

#include "spin_field.h"

// Drives one TSpinEdit in a real, active window with simulated keys, clicks, wheel turns and focus
// events, and checks the text it shows and the exits it signals. Each test builds its own Fixture,
// so no text, focus or recorded exit carries over from one row to the next. Slots ending in _data
// fill the table for the slot of the same name, which then runs once per row. The German default
// locale is set before any field exists, and the expected texts depend on it.
class SpinFieldTest : public QObject {
  Q_OBJECT

 private:
  // A window with the field and a line edit to move the focus to.
  struct Fixture {
    QWidget window;
    TSpinEdit* spin;
    QLineEdit* other;
    QStringList seenOnExit;
    // Both bounds and the start text are in place before the exit signal is connected, so
    // seenOnExit holds nothing from the set-up. The window must be active before setFocus, or key
    // events and focus changes would not behave as they do for a user.
    Fixture(int increment, int lo, int hi, const QString& text) {
      spin = new TSpinEdit(increment, lo, hi, lo, &window);
      spin->setGeometry(10, 10, 57, 22);
      spin->setText(text);
      other = new QLineEdit(&window);
      other->setGeometry(10, 50, 100, 22);
      // Reads the text at the moment of the signal, which shows whether a range correction came
      // before or after it. The lambda holds this, so a Fixture must stay where it was built.
      QObject::connect(spin, &TSpinEdit::exited, [this] { seenOnExit << spin->text(); });
      window.show();
      QVERIFY(QTest::qWaitForWindowActive(&window));
      spin->setFocus(Qt::OtherFocusReason);
    }
  };

  // Asks the style where the arrow lies, so the click lands on it whatever style is running. The
  // point is in the field's own coordinates, as QTest::mouseClick expects.
  static QPoint ArrowCentre(TSpinEdit* spin, QStyle::SubControl arrow) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.buttonSymbols = spin->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = true;
    return spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, spin).center();
  }

 private slots:
  // Makes the comma the decimal separator: "2,5" can be typed, while the point in "1a2.5x" is
  // dropped.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

  void typingLetsInOnlyNumberCharacters_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("want");
    QTest::newRow("digits and signs") << "+12-3" << "+12-3";
    QTest::newRow("letters and the foreign separator refused") << "1a2.5x" << "125";
    QTest::newRow("the locale's separator") << "2,5" << "2,5";
    QTest::newRow("blanks refused") << "1 2" << "12";
  }
  void typingLetsInOnlyNumberCharacters() {
    QFETCH(QString, keys);
    QFETCH(QString, want);
    // The range does not limit typing: "+12-3" stays although it is no number at all. Only single
    // characters are filtered here.
    Fixture f(1, 1, 128, "");
    QTest::keyClicks(f.spin, keys);
    QCOMPARE(f.spin->text(), want);
  }

  void controlKeysWorkButEnterIsRefused() {
    Fixture f(1, 1, 128, "123");
    // Puts the cursor behind the 3, so that Backspace turns "123" into "12" wherever the cursor
    // stood after the focus came.
    QTest::keyClick(f.spin, Qt::Key_End);
    QTest::keyClick(f.spin, Qt::Key_Backspace);
    QCOMPARE(f.spin->text(), QString("12"));
    QTest::keyClick(f.spin, Qt::Key_Return);
    QTest::keyClick(f.spin, Qt::Key_Enter);
    QCOMPARE(f.spin->text(), QString("12"));
    QVERIFY(f.spin->hasFocus());
    QCOMPARE(f.seenOnExit, QStringList());
  }

  void pastingPutsAnyTextIn() {
    Fixture f(4, -255, 255, "");
    QGuiApplication::clipboard()->setText("12abc");
    // A paste is not filtered by character as typing is, so letters can reach the field and the
    // stepping and leaving code must cope with them.
    QTest::keyClick(f.spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.spin->text(), QString("12abc"));
  }

  void stepsFromItsOwnReadingWithinTheRange_data() {
    QTest::addColumn<int>("increment");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("want");
    // 252 + 4 = 256, which is cut to 255.
    QTest::newRow("up to the upper bound, not past it") << 4 << -255 << 255 << "252" << 1 << "255";
    QTest::newRow("down at the lower bound stays") << 1 << 1 << 128 << "1" << -1 << "1";
    // The text is not read as 12: the step starts at lo, -255 + 4 = -251.
    QTest::newRow("no whole number counts from lo") << 4 << -255 << 255 << "12abc" << 1 << "-251";
    QTest::newRow("empty counts from lo") << 10 << 0 << 255 << "" << 1 << "10";
    QTest::newRow("a sign and blanks are a whole number") << 4 << -255 << 255 << " +5" << 1 << "9";
    // The step comes before the range: 300 - 10 = 290, then cut to 255. Correcting first would
    // give 245.
    QTest::newRow("a typed value beyond hi comes back into range") << 10 << 0 << 255 << "300" << -1 << "255";
    QTest::newRow("a decimal is no whole number") << 1 << 1 << 128 << "2,5" << 1 << "2";
    QTest::newRow("beyond 32 bits is no whole number") << 1 << 1 << 128 << "99999999999" << 1 << "2";
    // The ends of 32 bits: a whole number is stepped in 64 bits and brought into range; one
    // past either end is no whole number and counts from lo.
    QTest::newRow("the largest int") << 4 << -255 << 255 << "2147483647" << 1 << "255";
    QTest::newRow("one past the largest int") << 4 << -255 << 255 << "2147483648" << 1 << "-251";
    // -2147483648 + 4 is still far below lo and ends at -255. A result of -251 would mean that the
    // text had been rejected and counted from lo.
    QTest::newRow("the smallest int, up") << 4 << -255 << 255 << "-2147483648" << 1 << "-255";
    QTest::newRow("the smallest int, down") << 4 << -255 << 255 << "-2147483648" << -1 << "-255";
    QTest::newRow("one past the smallest int") << 4 << -255 << 255 << "-2147483649" << 1 << "-251";
  }
  void stepsFromItsOwnReadingWithinTheRange() {
    QFETCH(int, increment);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(QString, text);
    QFETCH(int, steps);
    QFETCH(QString, want);
    // The same step three ways: the arrow button, the key, and the button once more
    // with the field not focused (the click gives it the focus).
    Fixture keys(increment, lo, hi, text);
    QTest::keyClick(keys.spin, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(keys.spin->text(), want);

    Fixture arrows(increment, lo, hi, text);
    arrows.other->setFocus(Qt::OtherFocusReason);
    // Moving the focus away has just signalled an exit and may have corrected the text, so both
    // are put back. Without the second setText, "300" would already be 255 and a step down would
    // show 245.
    arrows.seenOnExit.clear();
    arrows.spin->setText(text);
    const auto arrow = steps > 0 ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    QTest::mouseClick(arrows.spin, Qt::LeftButton, {}, ArrowCentre(arrows.spin, arrow));
    QCOMPARE(arrows.spin->text(), want);
    QVERIFY(arrows.spin->hasFocus());
    QCOMPARE(arrows.seenOnExit, QStringList());  // the text changes, the field is not left
  }

  // The wheel neither steps the field nor gives it the focus, focused or not.
  void theWheelDoesNothing() {
    Fixture f(4, -255, 255, "8");
    const auto turn = [&f](int notches) {
      const QPointF at(f.spin->width() / 2.0, f.spin->height() / 2.0);
      // Qt counts a wheel turn in eighths of a degree, and 120 is one usual notch.
      QWheelEvent wheel(at, f.spin->mapToGlobal(at), {}, QPoint(0, notches * 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      // As from the window system: the event the field ignores goes on to its parents.
      QSpontaneKeyEvent::setSpontaneous(&wheel);
      QApplication::sendEvent(f.spin, &wheel);
    };
    for (const bool focused : {true, false}) {
      if (!focused) f.other->setFocus(Qt::OtherFocusReason);
      // The text is checked after each direction, so a step up and a step down cannot cancel out
      // unseen.
      for (const int notches : {1, -1}) {
        turn(notches);
        QCOMPARE(f.spin->text(), QString("8"));
        QCOMPARE(f.spin->hasFocus(), focused);
      }
    }
  }

  void pageKeysDoNotStep() {
    Fixture f(4, -255, 255, "8");
    QTest::keyClick(f.spin, Qt::Key_PageUp);
    QTest::keyClick(f.spin, Qt::Key_PageDown);
    QCOMPARE(f.spin->text(), QString("8"));
  }

  void leavingSignalsFirstThenCorrectsWholeNumbers_data() {
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("above the range") << 0 << 255 << "300" << "255";
    QTest::newRow("below the range") << -255 << 255 << "-300" << "-255";
    QTest::newRow("an interval of 0") << 1 << 128 << "0" << "1";
    // A value in range is not rewritten, so the plus sign survives.
    QTest::newRow("in range keeps its form") << 1 << 128 << "+7" << "+7";
    QTest::newRow("empty stays") << 1 << 128 << "" << "";
    QTest::newRow("a lone sign stays") << -255 << 255 << "-" << "-";
    QTest::newRow("a number with letters stays") << -255 << 255 << "12abc" << "12abc";
    QTest::newRow("beyond 32 bits stays") << 0 << 255 << "99999999999" << "99999999999";
    QTest::newRow("one past the largest int stays") << 0 << 255 << "2147483648" << "2147483648";
    QTest::newRow("the smallest int is corrected") << 0 << 255 << "-2147483648" << "0";
  }
  void leavingSignalsFirstThenCorrectsWholeNumbers() {
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    Fixture f(1, lo, hi, text);
    QTest::keyClick(f.spin, Qt::Key_Tab);
    QVERIFY(f.other->hasFocus());
    // Exactly one exit, carrying the text as typed: a listener sees "300" while the field ends up
    // showing "255".
    QCOMPARE(f.seenOnExit, QStringList{text});
    QCOMPARE(f.spin->text(), shown);
  }

  void losingTheWindowIsNoExit() {
    // 300 lies outside the range, so a correction made by mistake would show as 255.
    Fixture f(10, 0, 255, "300");
    // The event goes straight to the field without moving the focus, so the reason it carries is
    // what tells it from a real exit.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.spin, &deactivated);
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(f.spin, &popup);
    QCOMPARE(f.seenOnExit, QStringList());
    QCOMPARE(f.spin->text(), QString("300"));
  }
};

// Supplies main with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(SpinFieldTest)
#include "spin_field_test.moc"
