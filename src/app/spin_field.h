// SPDX-License-Identifier: GPL-3.0-or-later
// The spin field of the colour panel: a whole number as editable text with a pair of
// arrows, which lets any text stand in it.
#pragma once

#include <QAbstractSpinBox>
#include <optional>

// Typing is limited to digits, '+', '-', the locale's decimal separator and control keys
// other than Enter (anything else beeps and is refused); pasting puts any text in. The
// arrows and the Up and Down keys step from the field's own reading of its text and keep
// to lo..hi. Leaving the field emits `exited` first and only then replaces a whole-number
// text outside lo..hi by the nearer bound; any other text stays as it is.
class TSpinEdit : public QAbstractSpinBox {
  Q_OBJECT

 public:
  TSpinEdit(int increment, int lo, int hi, int startValue, QWidget* parent);

  void setText(const QString& text);

  // The text as a whole number (optional leading blanks, a sign, decimal digits, within
  // 32 bits), or nothing.
  static std::optional<int> WholeNumber(const QString& text);

  // The field's own reading: the text as a whole number, or lo where it is none.
  int Value() const;

  void stepBy(int steps) override;

 signals:
  // Focus went to another control of the window (not to another window or a popup).
  void exited();

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int increment_, lo_, hi_;
};

// Whether a focus loss for this reason ends an entry: focus moving to another control of
// the window does, the window losing activation or a popup opening does not.
bool EndsEntry(Qt::FocusReason reason);
