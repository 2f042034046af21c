// SPDX-License-Identifier: GPL-3.0-or-later
// The real window under a long seeded run of random user actions: clicks on every
// control, drags that start, run and end inside and outside the drawing area, nasty texts
// typed and pasted into every field, spin arrows, keys, resizes down to a client height
// of 0. After every action the window must still be there and consistent: each fault it
// raised was shown in a message box with an arithmetic fault's description and dismissed,
// the drawing area is the square that the resize rule gives, and exactly one precision
// button is checked.
//
// The run is chosen by MANDEL_SOAK_ACTIONS (default 5000) and MANDEL_SOAK_SEED (default 1);
// a long run by hand: MANDEL_SOAK_ACTIONS=100000 MANDEL_SOAK_SEED=7 ./soak_test
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "MandelCalc.h"
#include "drawing_area.h"
#include "fault.h"
#include "soak_texts.h"
#include "spin_field.h"

namespace {

bool EnvironmentNumber(const char* name, unsigned long long& value) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return false;
  value = std::strtoull(text, nullptr, 10);
  return true;
}

}  // namespace

class SoakTest : public QObject {
  Q_OBJECT

 private slots:
  void randomUserActions();

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Actions.
  void ClickAnyControl();
  void ClickPushButton();
  void ClickShiftButton();
  void ClickRadioButton();
  void TypeIntoField(bool paste);
  void SpinArrows();
  void PressKey();
  void DragOnArea();
  void StrayMouse();
  void ResizeWindow();
  void WheelOnSpinField();
  void EnterSideLength();

  // Helpers.
  QPoint AreaPoint();
  QPoint AnyPoint();
  void Click(QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton);
  void Settle();
  QString Inconsistency();
  void Log(const QString& action);

  int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  template <typename T>
  const T& Pick(const QList<T>& items) {
    return items[Random(0, static_cast<int>(items.size()) - 1)];
  }

  std::unique_ptr<TMandel> w_;
  QWindow* window_ = nullptr;
  std::mt19937_64 random_;
  QStringList nasty_ = soak::NastyTexts();
  soak::PlainTexts plain_;
  QStringList depths_ = soak::DepthTexts();
  QStringList faultDescriptions_;
  QList<QLineEdit*> edits_;
  QList<TSpinEdit*> spins_;

  int boxesShown_ = 0;
  int pictures_ = 0;        // clicks of "Redraw" and "Zoom" that finished a picture without a fault
  QStringList strayBoxes_;  // texts of message boxes that were no arithmetic fault
  std::map<QString, int> faultsByText_;
  std::deque<QString> recent_;  // the last actions, shown when a check fails
};

void SoakTest::randomUserActions() {
  unsigned long long actions = 5000, seed = 1;
  EnvironmentNumber("MANDEL_SOAK_ACTIONS", actions);
  EnvironmentNumber("MANDEL_SOAK_SEED", seed);
  random_.seed(seed);
  for (auto kind : {mandel::FaultKind::FloatDivideByZero, mandel::FaultKind::InvalidOperation,
                    mandel::FaultKind::Overflow, mandel::FaultKind::IntDivideByZero,
                    mandel::FaultKind::IntOverflow}) {
    faultDescriptions_ << QString::fromLatin1(mandel::FaultDescription(kind));
  }

  // Presses and clicks on controls that take no mouse, drags that leave the window and
  // message boxes that the offscreen platform cannot raise are what the run is made of;
  // Qt's notes on them would drown its report.
  static QtMessageHandler qtHandler = nullptr;
  qtHandler = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains("outside target window") ||
            text.contains("not accepted by receiving widget") ||
            text.contains("This plugin does not support")) {
          return;
        }
        qtHandler(type, context, text);
      });
  qApp->installEventFilter(this);
  w_ = std::make_unique<TMandel>();
  w_->EditIteration->setText("200");
  w_->show();
  QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
  window_ = w_->windowHandle();
  w_->resize(300, 60);
  Settle();
  edits_ = {w_->EditX, w_->EditY, w_->EditLen, w_->EditIteration, w_->ZoomEdit};
  spins_ = {w_->RedStepEdit,   w_->RedIntEdit,   w_->RedOffsetEdit,
            w_->GreenStepEdit, w_->GreenIntEdit, w_->GreenOffsetEdit,
            w_->BlueStepEdit,  w_->BlueIntEdit,  w_->BlueOffsetEdit};

  struct Action {
    int weight;
    std::function<void()> run;
  };
  const std::vector<Action> kinds = {
      {10, [&] { ClickAnyControl(); }},    {8, [&] { ClickPushButton(); }},
      {6, [&] { ClickShiftButton(); }},    {4, [&] { ClickRadioButton(); }},
      {18, [&] { TypeIntoField(false); }}, {8, [&] { TypeIntoField(true); }},
      {8, [&] { SpinArrows(); }},          {10, [&] { PressKey(); }},
      {14, [&] { DragOnArea(); }},         {3, [&] { StrayMouse(); }},
      {6, [&] { ResizeWindow(); }},        {1, [&] { WheelOnSpinField(); }},
      {4, [&] { EnterSideLength(); }}};
  std::vector<int> weights;
  for (const Action& a : kinds) weights.push_back(a.weight);
  std::discrete_distribution<std::size_t> choose(weights.begin(), weights.end());

  for (unsigned long long i = 0; i < actions; ++i) {
    const int faultsBefore = w_->FaultCount();
    const int boxesBefore = boxesShown_;
    kinds[choose(random_)].run();
    Settle();
    QString fault = Inconsistency();
    if (fault.isEmpty() && w_->FaultCount() - faultsBefore != boxesShown_ - boxesBefore) {
      fault = QString("%1 faults but %2 message boxes")
                  .arg(w_->FaultCount() - faultsBefore)
                  .arg(boxesShown_ - boxesBefore);
    }
    if (!fault.isEmpty()) {
      QString history;
      for (const QString& a : recent_) history += "\n  " + a;
      QFAIL(qPrintable(QString("seed %1, action %2: %3; the last actions:%4")
                           .arg(seed)
                           .arg(i)
                           .arg(fault, history)));
    }
  }

  QString summary;
  for (const auto& [text, count] : faultsByText_)
    summary += QString("\n  %1: %2").arg(text).arg(count);
  qInfo(
      "seed %llu: %llu actions, %d pictures finished by a click, %d faults, each shown and "
      "dismissed:%s",
      seed, actions, pictures_, w_->FaultCount(), qPrintable(summary));
  QVERIFY(w_->close());
  qApp->removeEventFilter(this);
  qInstallMessageHandler(qtHandler);
  // A run in which no click finished a picture, or nothing raised a fault, did not try what
  // it is for (seed 1 with 5000 actions finishes about 180 pictures and meets about 250
  // faults; a run of a few dozen actions may well meet neither).
  QVERIFY2(pictures_ > 0, "no click of \"Redraw\" or \"Zoom\" finished a picture");
  QVERIFY2(w_->FaultCount() > 0, "no action raised a fault");
}

// Every message box is read and dismissed with its button, as a user would, once its
// own event loop runs.
bool SoakTest::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      ++boxesShown_;
      const QString text = box->text();
      if (box->objectName() != "FaultBox" || !faultDescriptions_.contains(text)) {
        strayBoxes_ << box->objectName() + ": " + text;
      }
      ++faultsByText_[text];
      QTimer::singleShot(0, box, [box] {
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
          ok->click();
        else
          box->reject();
      });
    } else if (auto* dialog = qobject_cast<QDialog*>(watched)) {
      strayBoxes_ << "a dialog: " + dialog->objectName();
      QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    }
  }
  return QObject::eventFilter(watched, event);
}

// The queued fault report runs, its box is shown and dismissed, the repaints are done.
// A window manager gives the activation back to the window when a box closes; the
// offscreen platform has none, so that is done here, as the user's next click would.
void SoakTest::Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!w_->isActiveWindow()) {
    w_->activateWindow();
    QCoreApplication::processEvents();
  }
}

QString SoakTest::Inconsistency() {
  if (!strayBoxes_.isEmpty())
    return "a message box that reports no arithmetic fault: " + strayBoxes_.join("; ");
  if (QApplication::activeModalWidget() != nullptr) return "a modal window is still open";
  if (!w_->isVisible()) return "the window is gone";

  int checked = 0;
  for (QRadioButton* radio : {w_->Single, w_->Real48, w_->Double, w_->ExtendedReal})
    checked += radio->isChecked();
  if (checked != 1) return QString("%1 precision buttons checked").arg(checked);

  // The area's square hangs 2 pixels below the top and 2 left of the right edge, its side
  // the client height less 4; below a client height of 4 it is empty.
  const int side = std::max(w_->height() - 4, 0);
  const mandel::AreaGeometry area = w_->Area();
  const QRect want(w_->width() - side - 2, 2, side, side);
  if (QRect(area.Left, area.Top, area.Width, area.Height) != want ||
      w_->Mandelbrot->geometry() != want) {
    return QString(
               "client %1 x %2: area at (%3, %4) size %5 x %6, widget at (%7, %8) size %9 x %10")
        .arg(w_->width())
        .arg(w_->height())
        .arg(area.Left)
        .arg(area.Top)
        .arg(area.Width)
        .arg(area.Height)
        .arg(w_->Mandelbrot->x())
        .arg(w_->Mandelbrot->y())
        .arg(w_->Mandelbrot->width())
        .arg(w_->Mandelbrot->height());
  }

  const QString status = w_->Status->text();
  if (status != "Status" && status != "Calculating - please wait" &&
      !(status.startsWith("finished ") && status.size() == 14)) {
    return "status \"" + status + "\"";
  }
  return {};
}

void SoakTest::Log(const QString& action) {
  recent_.push_back(QString("%1 x %2: %3").arg(w_->width()).arg(w_->height()).arg(action));
  if (recent_.size() > 40) recent_.pop_front();
}

// A click straight to a control: with the small window that keeps redraws quick, most
// controls lie beyond its edges, where no pointer reaches them. The application still
// gives the focus by the click as it does for a pointer.
void SoakTest::Click(QWidget* widget, QPoint local, Qt::MouseButton button) {
  QTest::mouseClick(widget, button, {}, local);
}

QPoint SoakTest::AreaPoint() {
  const QRect area = w_->Mandelbrot->geometry();
  return {area.left() + Random(0, std::max(area.width() - 1, 0)),
          area.top() + Random(0, std::max(area.height() - 1, 0))};
}

QPoint SoakTest::AnyPoint() {
  return {Random(-60, w_->width() + 60), Random(-60, w_->height() + 60)};
}

void SoakTest::ClickAnyControl() {
  const QList<QWidget*> controls = w_->findChildren<QWidget*>();
  QWidget* control = Pick(controls);
  const QPoint at(Random(0, std::max(control->width() - 1, 0)),
                  Random(0, std::max(control->height() - 1, 0)));
  Log("click " + control->objectName() + " " + control->metaObject()->className());
  Click(control, at);
}

void SoakTest::ClickPushButton() {
  QPushButton* button = Chance(0.5) ? w_->StartButton : w_->Zoom;
  Log("click " + button->objectName());
  const int faultsBefore = w_->FaultCount();
  bool clicked = false;
  const QMetaObject::Connection seen =
      connect(button, &QPushButton::clicked, [&clicked] { clicked = true; });
  Click(button, button->rect().center());
  disconnect(seen);
  // The status alone could be left from an earlier picture.
  if (clicked && w_->FaultCount() == faultsBefore && w_->Status->text().startsWith("finished"))
    ++pictures_;
}

void SoakTest::ClickShiftButton() {
  const QList<QToolButton*> shifts = {w_->ShiftUp, w_->ShiftDown, w_->ShiftLeft, w_->ShiftRight};
  QToolButton* button = Pick(shifts);
  Log("click " + button->objectName());
  Click(button, button->rect().center());
}

void SoakTest::ClickRadioButton() {
  const QList<QRadioButton*> radios = {w_->Single, w_->Real48, w_->Double, w_->ExtendedReal};
  QRadioButton* radio = Pick(radios);
  Log("click " + radio->objectName());
  Click(radio, QPoint(6, radio->height() / 2));
}

// Clicks into a field and types or pastes a text, over the whole text or at the cursor.
// The depth field always gets a whole new text from its own list.
void SoakTest::TypeIntoField(bool paste) {
  QWidget* field = Chance(0.6) ? static_cast<QWidget*>(Pick(edits_)) : Pick(spins_);
  const bool depth = field == w_->EditIteration;
  const QStringList& plain = depth                             ? plain_.depth
                             : field == w_->EditLen            ? plain_.side
                             : field == w_->ZoomEdit           ? plain_.zoom
                             : qobject_cast<QLineEdit*>(field) ? plain_.centre
                                                               : plain_.colour;
  QString text = Pick(Chance(0.5) ? plain : depth ? depths_ : nasty_);
  if (!paste && text.size() > 40) text.truncate(Random(1, 40));
  const bool replace = depth || Chance(0.7);
  const QString shown =
      text.size() > 30 ? QString("%1 characters from \"%2...\"").arg(text.size()).arg(text.left(12))
                       : "\"" + text + "\"";
  Log(QString(paste ? "paste " : "type ") + shown + " into " + field->objectName() +
      (replace ? " over its text" : ""));
  Click(field, QPoint(field->width() / 3, field->height() / 2));
  // The click misses where the window is too small to show the field, or where the drawing
  // area lies over it; then nothing is typed, least of all into the depth field.
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || (focus != field && !field->isAncestorOf(focus))) return;
  if (replace) QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
  if (paste) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
  } else if (text.isEmpty()) {
    QTest::keyClick(focus, Qt::Key_Backspace);
  } else {
    // Characters beyond ASCII and control characters other than Tab and Return come as
    // keys that the keyboard has no name for, with the character as their text.
    for (const QChar c : text) {
      if (c >= u' ' && c < u'\x7f') {
        QTest::keyClick(focus, c.toLatin1());
      } else if (c == u'\t' || c == u'\n') {
        QTest::keyClick(focus, c == u'\t' ? Qt::Key_Tab : Qt::Key_Return);
      } else {
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
      }
    }
  }
}

// The arrow buttons of a spin field, where its style puts them.
void SoakTest::SpinArrows() {
  TSpinEdit* spin = Pick(spins_);
  const bool up = Chance(0.5);
  const int clicks = Random(1, 3);
  Log(QString("%1 x arrow %2 of %3").arg(clicks).arg(up ? "up" : "down", spin->objectName()));
  QStyleOptionSpinBox option;
  option.initFrom(spin);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  option.buttonSymbols = spin->buttonSymbols();
  option.frame = spin->hasFrame();
  const QPoint arrow =
      spin->style()
          ->subControlRect(QStyle::CC_SpinBox, &option,
                           up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spin)
          .center();
  for (int i = 0; i < clicks; ++i) Click(spin, arrow);
}

// A key to whatever has the focus. Keys that edit text spare the depth field, where they
// could make a depth of thousands out of a text of the depth list.
void SoakTest::PressKey() {
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool edits;
    const char* name;
  };
  static const QList<Key> keys = {{Qt::Key_Tab, {}, false, "Tab"},
                                  {Qt::Key_Tab, Qt::ShiftModifier, false, "Shift+Tab"},
                                  {Qt::Key_Return, {}, false, "Return"},
                                  {Qt::Key_Escape, {}, false, "Escape"},
                                  {Qt::Key_Up, {}, false, "Up"},
                                  {Qt::Key_Down, {}, false, "Down"},
                                  {Qt::Key_PageUp, {}, false, "PageUp"},
                                  {Qt::Key_Space, {}, false, "Space"},
                                  {Qt::Key_Home, {}, false, "Home"},
                                  {Qt::Key_End, {}, false, "End"},
                                  {Qt::Key_Left, {}, false, "Left"},
                                  {Qt::Key_Right, {}, false, "Right"},
                                  {Qt::Key_C, Qt::ControlModifier, false, "Ctrl+C"},
                                  {Qt::Key_Backspace, {}, true, "Backspace"},
                                  {Qt::Key_Delete, {}, true, "Delete"},
                                  {Qt::Key_Z, Qt::ControlModifier, true, "Ctrl+Z"},
                                  {Qt::Key_X, Qt::ControlModifier, true, "Ctrl+X"},
                                  {Qt::Key_V, Qt::ControlModifier, true, "Ctrl+V"}};
  Key key = Pick(keys);
  if (key.edits && QApplication::focusWidget() == w_->EditIteration) key = keys[0];
  Log(QString("key %1 on %2")
          .arg(key.name)
          .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                           : "nothing"));
  QTest::keyClick(window_, key.key, key.modifiers);
}

// Press, a few moves and a release, each inside the drawing area or anywhere else (also
// off the window); the release falls on the press point's row or column now and then.
void SoakTest::DragOnArea() {
  const Qt::MouseButton button = Chance(0.85) ? Qt::LeftButton : Qt::RightButton;
  const QPoint press = Chance(0.8) ? AreaPoint() : AnyPoint();
  QString log = QString("drag from (%1, %2)").arg(press.x()).arg(press.y());
  QTest::mousePress(window_, button, {}, press);
  for (int moves = Random(0, 5); moves > 0; --moves) {
    const QPoint to = Chance(0.7) ? AreaPoint() : AnyPoint();
    log += QString(" (%1, %2)").arg(to.x()).arg(to.y());
    QTest::mouseMove(window_, to);
  }
  QPoint release = Chance(0.7) ? AreaPoint() : AnyPoint();
  if (Chance(0.15))
    release.setX(press.x());
  else if (Chance(0.15))
    release.setY(press.y());
  else if (Chance(0.1))
    release = press;
  Log(log + QString(" to (%1, %2)").arg(release.x()).arg(release.y()));
  QTest::mouseRelease(window_, button, {}, release);
}

// Mouse input that no drag begins: a double click, a release with no press, a second
// button pressed during a drag.
void SoakTest::StrayMouse() {
  const QPoint at = AreaPoint();
  switch (Random(0, 2)) {
    case 0:
      Log(QString("double click at (%1, %2)").arg(at.x()).arg(at.y()));
      QTest::mouseDClick(window_, Qt::LeftButton, {}, at);
      break;
    case 1:
      Log(QString("release without press at (%1, %2)").arg(at.x()).arg(at.y()));
      QTest::mouseRelease(window_, Qt::LeftButton, {}, at);
      break;
    default: {
      const QPoint second = AreaPoint();
      Log(QString("left at (%1, %2), right at (%3, %4)")
              .arg(at.x())
              .arg(at.y())
              .arg(second.x())
              .arg(second.y()));
      QTest::mousePress(window_, Qt::LeftButton, {}, at);
      QTest::mousePress(window_, Qt::RightButton, {}, second);
      QTest::mouseRelease(window_, Qt::RightButton, {}, second);
      QTest::mouseRelease(window_, Qt::LeftButton, {}, AreaPoint());
    }
  }
}

// Mostly small client heights, so that redraws stay quick; down to 0, now and then a
// larger one, and now and then a window narrower than its drawing area.
void SoakTest::ResizeWindow() {
  const int height = Chance(0.1) ? Random(0, 5) : Chance(0.05) ? Random(90, 200) : Random(6, 90);
  const int width = Chance(0.2) ? Random(0, 100) : Random(100, 420);
  Log(QString("resize to %1 x %2").arg(width).arg(height));
  w_->resize(width, height);
}

void SoakTest::WheelOnSpinField() {
  TSpinEdit* spin = Pick(spins_);
  Log("wheel on " + spin->objectName());
  const QPointF at(spin->width() / 2.0, spin->height() / 2.0);
  QWheelEvent wheel(at, spin->mapToGlobal(at), {}, QPoint(0, Chance(0.5) ? 120 : -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(spin, &wheel);
}

// The user mends the view: an ordinary side length typed and entered with Tab. Collapsed
// drags and nasty side lengths leave a pixel size of 0, which no redraw can paint.
void SoakTest::EnterSideLength() {
  const QString text = Pick(plain_.side);
  Log("enter side length \"" + text + "\"");
  Click(w_->EditLen, w_->EditLen->rect().center());
  if (QApplication::focusWidget() != w_->EditLen) return;
  QTest::keyClick(w_->EditLen, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w_->EditLen, text);
  QTest::keyClick(window_, Qt::Key_Tab);
}

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
