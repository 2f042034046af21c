// SPDX-License-Identifier: GPL-3.0-or-later
#include "MandelCalc.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "drawing_area.h"
#include "spin_field.h"
#include "worker_count.h"

TMandel* Mandel = nullptr;

namespace {
constexpr QSize kDesignedSize(1032, 742);
constexpr QPoint kDesignedPosition(-4, -4);
}  // namespace

void FollowScreenScale() {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

TMandel::TMandel() : workers_(mandel::DefaultWorkerCount()), picture_(*this) {
  Mandel = this;
  // They start while the window is built. Where a thread cannot be started, the box says
  // so, and the first redraw tries again (and says so again if it fails).
  Guarded([&] { workers_.Start(); });
  setWindowTitle(QStringLiteral("Mandel"));
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The design's font is a Windows bitmap sans that Linux lacks; Liberation Sans (with the
  // widths of Arial) comes closest among Debian's fonts. A pixel size keeps it
  // independent of the screen's dpi.
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  font.setWeight(QFont::Normal);
  setFont(font);

  BuildControls();
  BindEvents();
  Initialize();

  // The design's size includes the frame: its part is taken off once the window system
  // has put one round the window (see MatchFrameSize).
  resize(kDesignedSize);
  move(kDesignedPosition);
  ClearPicture();
}

TMandel::~TMandel() {
  if (Mandel == this) Mandel = nullptr;
}

// One place where every failure of a command ends: the command stops at its step, what
// it did stays done, and the user is told in a message box once the event that ran the
// command is over. (An exit handler runs inside the press that moved the focus; a box
// opened there would leave the pressed button looking held down when it closes.)
template <typename Command>
void TMandel::Guarded(Command&& command) {
  QString fault;
  ++commandDepth_;
  try {
    command();
  } catch (const std::exception& e) {
    fault = QString::fromLatin1(e.what());
  } catch (...) {
    fault = QStringLiteral("Unknown error");
  }
  --commandDepth_;
  picture_.Flush();
  if (!fault.isEmpty()) {
    ++faultCount_;
    faultsToReport_.append(fault);
  }
  if (commandDepth_ > 0) return;
  if (!faultsToReport_.isEmpty()) {
    QMetaObject::invokeMethod(this, &TMandel::ReportFaults, Qt::QueuedConnection);
  }
  if (resizePending_) FitToWindow();
  if (closePending_) {
    closePending_ = false;
    close();
  }
}

void TMandel::ReportFaults() {
  // A pass answers only repaints: a box due when the next command began (a click that
  // left a field and started a redraw) opens once that command has ended.
  if (commandDepth_ > 0) return;
  while (!faultsToReport_.isEmpty()) {
    QMessageBox box(QMessageBox::Critical, windowTitle(), faultsToReport_.takeFirst(),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("FaultBox"));
    box.exec();
  }
}

void TMandel::Initialize() { Guarded([&] { mandel::Initialize(state_, *this); }); }
void TMandel::Redraw() { Guarded([&] { mandel::Redraw(state_, *this); }); }
void TMandel::SetFirst(int x, int y) { Guarded([&] { mandel::SetFirst(state_, x, y); }); }
void TMandel::SetLast(int x, int y) { Guarded([&] { mandel::SetLast(state_, *this, x, y); }); }
void TMandel::DrawBox(int x, int y) { Guarded([&] { mandel::DrawBox(state_, *this, x, y); }); }
void TMandel::ZoomInOut() { Guarded([&] { mandel::ZoomInOut(state_, *this); }); }
void TMandel::ConvertX() { Guarded([&] { mandel::ConvertX(state_, *this); }); }
void TMandel::ConvertY() { Guarded([&] { mandel::ConvertY(state_, *this); }); }
void TMandel::ConvertLen() { Guarded([&] { mandel::ConvertLen(state_, *this); }); }
void TMandel::Rearrange() { Guarded([&] { mandel::Rearrange(state_, *this); }); }
void TMandel::ShiftUpClick() { Guarded([&] { mandel::ShiftUp(state_, *this); }); }
void TMandel::ShiftLeftClick() { Guarded([&] { mandel::ShiftLeft(state_, *this); }); }
void TMandel::ShiftRightClick() { Guarded([&] { mandel::ShiftRight(state_, *this); }); }
void TMandel::ShiftDownClick() { Guarded([&] { mandel::ShiftDown(state_, *this); }); }

void TMandel::ColourExit(mandel::Field field) {
  Guarded([&] { mandel::ColourFieldExit(state_, *this, field); });
}
void TMandel::RedStepEditChange() { ColourExit(mandel::Field::RedStepEdit); }
void TMandel::RedOffsetEditChange() { ColourExit(mandel::Field::RedOffsetEdit); }
void TMandel::GreenStepEditChange() { ColourExit(mandel::Field::GreenStepEdit); }
void TMandel::GreenOffsetEditChange() { ColourExit(mandel::Field::GreenOffsetEdit); }
void TMandel::BlueStepEditChange() { ColourExit(mandel::Field::BlueStepEdit); }
void TMandel::BlueOffsetEditChange() { ColourExit(mandel::Field::BlueOffsetEdit); }
void TMandel::RedIntEditExit() { ColourExit(mandel::Field::RedIntEdit); }
void TMandel::GreenIntEditExit() { ColourExit(mandel::Field::GreenIntEdit); }
void TMandel::BlueIntEditExit() { ColourExit(mandel::Field::BlueIntEdit); }

QWidget* TMandel::FieldWidget(mandel::Field field) const {
  using mandel::Field;
  switch (field) {
    case Field::EditX: return EditX;
    case Field::EditY: return EditY;
    case Field::EditLen: return EditLen;
    case Field::EditIteration: return EditIteration;
    case Field::ZoomEdit: return ZoomEdit;
    case Field::Status: return Status;
    case Field::RedStepEdit: return RedStepEdit;
    case Field::GreenStepEdit: return GreenStepEdit;
    case Field::BlueStepEdit: return BlueStepEdit;
    case Field::RedIntEdit: return RedIntEdit;
    case Field::GreenIntEdit: return GreenIntEdit;
    case Field::BlueIntEdit: return BlueIntEdit;
    case Field::RedOffsetEdit: return RedOffsetEdit;
    case Field::GreenOffsetEdit: return GreenOffsetEdit;
    case Field::BlueOffsetEdit: return BlueOffsetEdit;
  }
  return nullptr;
}

std::string TMandel::Text(mandel::Field field) const {
  QWidget* widget = FieldWidget(field);
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
  else if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
  else text = static_cast<TSpinEdit*>(widget)->text();
  return text.toLatin1().toStdString();
}

void TMandel::SetText(mandel::Field field, const std::string& text) {
  QWidget* widget = FieldWidget(field);
  const QString value = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(value);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(value);
    label->adjustSize();  // the status line grows to fit its text
  } else {
    static_cast<TSpinEdit*>(widget)->setText(value);
  }
}

mandel::AreaGeometry TMandel::Area() const { return area_; }

void TMandel::SetArea(const mandel::AreaGeometry& area) {
  area_ = area;
  Mandelbrot->setGeometry(area.Left, area.Top, std::max(area.Width, 0), std::max(area.Height, 0));
}

mandel::ClientSize TMandel::Client() const { return {width(), height()}; }

mandel::PrecisionMode TMandel::Precision() const {
  if (Single->isChecked()) return mandel::PrecisionMode::Single;
  if (Real48->isChecked()) return mandel::PrecisionMode::Real48;
  if (Double->isChecked()) return mandel::PrecisionMode::Double;
  return mandel::PrecisionMode::Extended;
}

void TMandel::ShowStatusNow() {
  Status->show();
  // The status label at once; every other part that is due follows in ShowNow. A repaint of
  // the whole window here would cost a few milliseconds on every redraw.
  Status->repaint();
  picture_.ShowNow();
}

mandel::PixelSurface& TMandel::Surface() { return picture_; }

mandel::RowWorkers* TMandel::Workers() { return &workers_; }

void TMandel::paintEvent(QPaintEvent* event) {
  // The picture covers the window, so Qt need not fill the background first (the window
  // is opaque): that fill doubled the cost of every progress repaint. Between a resize and
  // the end of a running pass the window may be larger than its picture.
  QPainter painter(this);
  // On a scaled screen every picture pixel becomes a block of device pixels, copied, not
  // smoothed.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect pictureRect = picture_.Image().rect();
  for (const QRect& part : event->region()) {
    const QRect inside = part & pictureRect;
    if (!inside.isEmpty()) painter.drawImage(inside.topLeft(), picture_.Image(), inside);
  }
  for (const QRect& part : event->region() - pictureRect) {
    painter.fillRect(part, palette().color(QPalette::Window));
  }
  // A window manager puts its frame round the window after the first show; by the first
  // paint it is known.
  if (!frameCheckScheduled_) {
    frameCheckScheduled_ = true;
    QTimer::singleShot(0, this, &TMandel::MatchFrameSize);
  }
}

void TMandel::showEvent(QShowEvent*) { MatchFrameSize(); }

void TMandel::resizeEvent(QResizeEvent*) {
  if (commandDepth_ > 0) {
    resizePending_ = true;  // the running command keeps the area it started with
    return;
  }
  FitToWindow();
}

void TMandel::FitToWindow() {
  resizePending_ = false;
  Rearrange();
  // The area moved and its scale changed: the picture and its outline are gone.
  mandel::ResetBox(state_.Box);
  ClearPicture();
}

void TMandel::ClearPicture() {
  picture_.Reset(size(), palette().color(QPalette::Window),
                 QRect(area_.Left, area_.Top, area_.Width, area_.Height));
  update();
}

// Once the window system reports a frame, the window's outer size becomes the design's,
// unless the window has been resized meanwhile.
void TMandel::MatchFrameSize() {
  if (frameMatched_ || !windowHandle()) return;
  const QMargins frame = windowHandle()->frameMargins();
  if (frame.isNull()) return;
  frameMatched_ = true;
  if (size() != kDesignedSize) return;
  resize(kDesignedSize.shrunkBy(frame));
  move(kDesignedPosition);
}

void TMandel::closeEvent(QCloseEvent* event) {
  if (commandDepth_ > 0) {
    closePending_ = true;  // the picture is finished first
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

bool TMandel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && EndsEntry(static_cast<QFocusEvent*>(event)->reason())) {
    if (watched == EditX) ConvertX();
    else if (watched == EditY) ConvertY();
    else if (watched == EditLen) ConvertLen();
  }
  return QWidget::eventFilter(watched, event);
}
