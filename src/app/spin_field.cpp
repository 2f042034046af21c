// SPDX-License-Identifier: GPL-3.0-or-later
#include "spin_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <limits>

// Keeps whatever text the user enters and gives it a number only when one is needed: reading,
// stepping and leaving the field each parse the current text afresh. The text is the only record
// of the value, so nothing can fall out of step with it. Keys are filtered before the base class
// sees them.
TSpinEdit::TSpinEdit(int increment, int lo, int hi, int startValue, QWidget* parent)
    : QAbstractSpinBox(parent), increment_(increment), lo_(lo), hi_(hi) {
  setFocusPolicy(Qt::StrongFocus);  // no focus by the wheel, which does not step here
  setText(QString::number(startValue));
}

void TSpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

std::optional<int> TSpinEdit::WholeNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (text[i].unicode() - u'0');
    // Tested after each digit, so a text of any length cannot overflow the 64-bit magnitude.
    // 2147483648 passes here because -2147483648 is valid; without the minus sign the check after
    // the loop refuses it.
    if (magnitude > std::int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

int TSpinEdit::Value() const { return WholeNumber(text()).value_or(lo_); }

void TSpinEdit::stepBy(int steps) {
  // Text that is no number steps from lo: with lo -255 and increment 4, "abc" stepped up gives
  // -251. The 64-bit sum cannot wrap before the clamp.
  const std::int64_t next = std::int64_t{Value()} + std::int64_t{steps} * increment_;
  setText(QString::number(std::clamp<std::int64_t>(next, lo_, hi_)));
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
  // Both arrows stay live even at a bound, as stepBy does the limiting.
  return StepUpEnabled | StepDownEnabled;
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      stepBy(event->key() == Qt::Key_Up ? 1 : -1);
      return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      event->ignore();  // no bigger steps: only the arrows and Up/Down count
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      QApplication::beep();
      return;
    default:
      break;
  }
  const QString typed = event->text();
  // Keys that type nothing, control characters (Backspace) and Ctrl shortcuts (copy,
  // paste, select all) go to the text as they come.
  const bool control = typed.isEmpty() || typed[0] < u' ' || typed[0] == u'\x7f' ||
                       event->modifiers().testFlag(Qt::ControlModifier);
  const QString allowed = QStringLiteral("0123456789+-") + QLocale().decimalPoint();
  if (!control && (typed.size() != 1 || !allowed.contains(typed[0]))) {
    QApplication::beep();
    return;
  }
  QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  if (EndsEntry(event->reason())) {
    // Directly connected handlers run before the clamp: 300 in a 0..255 field still reads as 300
    // to them, and becomes 255 afterwards.
    emit exited();
    const std::optional<int> value = WholeNumber(text());
    if (value && (*value < lo_ || *value > hi_)) setText(QString::number(std::clamp(*value, lo_, hi_)));
  }
  QAbstractSpinBox::focusOutEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) { event->ignore(); }

bool EndsEntry(Qt::FocusReason reason) {
  return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
