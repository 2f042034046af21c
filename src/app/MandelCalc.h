// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the controls of the design, the binding of their events to the
// commands of the view, and the window's picture.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <string>

#include "client_picture.h"
#include "row_workers.h"
#include "view.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDrawingArea;
class TSpinEdit;

// The window class. Each handler is a thin binding: it calls one command of the view
// inside `Guarded`, which turns any exception into a message box, so that no exception
// reaches Qt's event loop. While a command runs, the window only repaints: input waits in
// the queue, and a resize or a close that comes meanwhile is carried out afterwards.
class TMandel : public QWidget, public mandel::WindowPort {
  Q_OBJECT

 public:
  TMandel();
  ~TMandel() override;

  // The controls, in the order of the design; each object name is the member's name,
  // except the four radio buttons, whose object names begin with an underscore.
  TDrawingArea* Mandelbrot;
  QLabel* Status;
  QPushButton* StartButton;
  QLineEdit *EditX, *EditY, *EditLen;
  QLabel *LabelX, *LabelY, *LabelLen;
  QLineEdit* ZoomEdit;
  QPushButton* Zoom;
  QLineEdit* EditIteration;
  QLabel* Label1;
  QToolButton *ShiftUp, *ShiftDown, *ShiftLeft, *ShiftRight;
  TSpinEdit* RedStepEdit;
  QFrame* RedSettings;
  TSpinEdit* RedOffsetEdit;
  QFrame* GreenSettings;
  TSpinEdit *GreenStepEdit, *GreenOffsetEdit;
  QFrame* BlueSettings;
  TSpinEdit *BlueStepEdit, *BlueOffsetEdit;
  QGroupBox* GroupBox1;
  QLabel *StepLabel, *OffsetLabel, *StepLabel2;
  TSpinEdit *RedIntEdit, *GreenIntEdit, *BlueIntEdit;
  QRadioButton *Single, *Double, *ExtendedReal, *Real48;

  // The handlers.
  void Initialize();
  void Redraw();
  void SetFirst(int x, int y);
  void SetLast(int x, int y);
  void DrawBox(int x, int y);
  void ZoomInOut();
  void ConvertX();
  void ConvertY();
  void ConvertLen();
  void Rearrange();
  void ShiftUpClick();
  void ShiftLeftClick();
  void ShiftRightClick();
  void ShiftDownClick();
  void RedStepEditChange();
  void RedOffsetEditChange();
  void GreenStepEditChange();
  void GreenOffsetEditChange();
  void BlueStepEditChange();
  void BlueOffsetEditChange();
  void RedIntEditExit();
  void GreenIntEditExit();
  void BlueIntEditExit();

  const mandel::MandelState& State() const { return state_; }
  // How many commands have ended in a fault so far. Each one is reported in a modal
  // message box with the object name "FaultBox", opened once the event that ran the
  // command is over.
  int FaultCount() const { return faultCount_; }
  // The client area as the window shows it: picture, outline and background.
  const QImage& Picture() const { return picture_.Image(); }

  // WindowPort. Texts are 8-bit (Latin-1); a character beyond it reads as '?'.
  std::string Text(mandel::Field field) const override;
  void SetText(mandel::Field field, const std::string& text) override;
  mandel::AreaGeometry Area() const override;
  void SetArea(const mandel::AreaGeometry& area) override;
  mandel::ClientSize Client() const override;
  mandel::PrecisionMode Precision() const override;
  void ShowStatusNow() override;
  mandel::PixelSurface& Surface() override;
  mandel::RowWorkers* Workers() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BindEvents();
  template <typename Command>
  void Guarded(Command&& command);
  void ReportFaults();
  void ColourExit(mandel::Field field);
  void FitToWindow();
  void ClearPicture();
  void MatchFrameSize();
  QWidget* FieldWidget(mandel::Field field) const;

  // One per CPU the process may use when the window is built, started then and joined
  // when it is destroyed: the start view's redraw took 3.4 ms on 15 cores with workers
  // started and ended by its pass, 2.0 ms on these (medians).
  mandel::RowWorkers workers_;
  mandel::MandelState state_{};
  // The drawing area's geometry as the commands set it; the widget follows it, with a
  // size that cannot go below zero.
  mandel::AreaGeometry area_{};
  ClientPicture picture_;
  int commandDepth_ = 0;
  int faultCount_ = 0;
  QStringList faultsToReport_;  // oldest first
  bool resizePending_ = false;
  bool closePending_ = false;
  bool frameMatched_ = false;
  bool frameCheckScheduled_ = false;
};

// The one main window of the program, while it exists.
extern TMandel* Mandel;

// The window follows the desktop's scale factor: positions and sizes stay in the design's
// (logical) pixels, and each picture pixel is painted as a block of device pixels. A
// fractional factor is rounded to the nearest whole one (1.25 to 1, 1.5 to 2), so that
// the blocks are whole and the picture stays sharp. Call before the QApplication is
// created.
void FollowScreenScale();
