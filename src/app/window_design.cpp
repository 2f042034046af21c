// SPDX-License-Identifier: GPL-3.0-or-later
// The window's design: every control with its place, size, caption, start text and tab
// order, and the binding of the control events to the handlers.
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "MandelCalc.h"
#include "arrow_glyph.h"
#include "drawing_area.h"
#include "spin_field.h"
#include "start_view.h"

namespace {

// Creates the window's controls at fixed pixel positions and connects their signals to the
// handlers of TMandel. The Make helpers give each kind of control its common settings and pass it
// through Place, which names and positions it and hands back its own type. BuildControls stores
// the results in the window's members and BindEvents connects those members, so BuildControls has
// to run first. Every control gets a Qt parent that owns it, and its position counts from that
// parent's corner.
template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// A label is as wide as its caption needs, at least its designed width: the designed
// widths are those of the design's font, and this font's captions run a few pixels wider.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                  int width, int height) {
  auto* label = Place(new QLabel(caption, parent), name, left, top, width, height);
  // Has to follow Place, which sets the designed width. The left edge stays put, so a longer
  // caption grows to the right.
  label->resize(std::max(width, label->sizeHint().width()), height);
  return label;
}

// All edits share one column, so only the top varies. Its right edge, 101 + 172 = 273, is also
// that of GroupBox1 (16 + 257). The accessible name comes as a QString because "Seitenlänge" is
// not ASCII, whereas name and text are read as Latin-1.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, int top,
                    const QString& accessibleName) {
  auto* edit = Place(new QLineEdit(QString::fromLatin1(text), parent), name, 101, top, 172, 21);
  edit->setAccessibleName(accessibleName);
  return edit;
}

// The caption is read as Latin-1, so a caption with an umlaut in a UTF-8 source would come out
// garbled; the present ones are plain ASCII.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width, int height) {
  auto* button = Place(new QPushButton(QString::fromLatin1(caption), parent), name, left, top, width, height);
  button->setFocusPolicy(Qt::StrongFocus);  // a click takes the focus and so ends an entry
  button->setAutoDefault(false);
  return button;
}

QToolButton* MakeShiftButton(QWidget* parent, const char* name, ArrowDirection direction, int left,
                             int top, const QString& accessibleName) {
  auto* button = Place(new QToolButton(parent), name, left, top, 30, 30);
  button->setIcon(ArrowGlyph(direction));
  button->setIconSize(QSize(20, 20));
  // A click leaves the focus where it is: the field being edited is not left.
  button->setFocusPolicy(Qt::NoFocus);
  // The button shows an icon and no text, so this name is what a screen reader has to announce.
  button->setAccessibleName(accessibleName);
  return button;
}

QFrame* MakeColourRow(QGroupBox* parent, const char* name, QColor colour, int top) {
  auto* panel = Place(new QFrame(parent), name, 8, top, 241, 41);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  QPalette palette = panel->palette();
  // Child widgets inherit this palette, which is why MakeSpin hands each field the window's
  // palette again.
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
  // A plain child widget does not paint its palette's window colour by itself; without this the
  // row would not be filled with its colour.
  panel->setAutoFillBackground(true);
  return panel;
}

// Filled by position in BuildControls, so the order of the members matters: swapping two of the
// ints would still compile and silently change the layout or the range. Left and top count from
// the coloured row, not from the window.
struct SpinDesign {
  const char* name;
  int left, top, increment, lo, hi, start;
  const char* accessibleName;
};

TSpinEdit* MakeSpin(QFrame* panel, const SpinDesign& d, const QPalette& windowPalette) {
  auto* spin = Place(new TSpinEdit(d.increment, d.lo, d.hi, d.start, panel), d.name, d.left, d.top, 57, 22);
  spin->setPalette(windowPalette);  // the field keeps the window's colours on its coloured row
  spin->setAccessibleName(QString::fromLatin1(d.accessibleName));
  return spin;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption, int top) {
  return Place(new QRadioButton(QString::fromLatin1(caption), parent), name, 136, top, 113, 17);
}

}  // namespace

void TMandel::BuildControls() {
  // The same rectangle as that of the drawing control created next; a change to one has to be made
  // to the other as well.
  area_ = {297, 6, 611, 611};
  Mandelbrot = Place(new TDrawingArea(this), "Mandelbrot", 297, 6, 611, 611);
  Status = MakeLabel(this, "Status", QStringLiteral("Status"), 9, 8, 30, 13);
  StartButton = MakeButton(this, "StartButton", "Redraw", 19, 520, 62, 25);
  EditX = MakeEdit(this, "EditX", mandel::kStartCenterXText, 25, QStringLiteral("X"));
  EditY = MakeEdit(this, "EditY", mandel::kStartCenterYText, 57, QStringLiteral("Y"));
  EditLen = MakeEdit(this, "EditLen", mandel::kStartSideLengthText, 89, QStringLiteral("Seitenlänge"));
  LabelX = MakeLabel(this, "LabelX", QStringLiteral("X"), 90, 25, 7, 13);
  LabelY = MakeLabel(this, "LabelY", QStringLiteral("Y"), 89, 57, 7, 13);
  LabelLen = MakeLabel(this, "LabelLen", QStringLiteral("Seitenlänge"), 25, 89, 56, 13);
  ZoomEdit = MakeEdit(this, "ZoomEdit", "x2", 153, QStringLiteral("Zoom"));
  Zoom = MakeButton(this, "Zoom", "Zoom", 12, 152, 61, 25);
  EditIteration = MakeEdit(this, "EditIteration", mandel::kStartDepthText, 121, QStringLiteral("Iterationstiefe"));
  Label1 = MakeLabel(this, "Label1", QStringLiteral("Iterationstiefe"), 18, 121, 63, 13);
  ShiftUp = MakeShiftButton(this, "ShiftUp", ArrowDirection::Up, 53, 184, QStringLiteral("Shift up"));
  ShiftDown = MakeShiftButton(this, "ShiftDown", ArrowDirection::Down, 53, 259, QStringLiteral("Shift down"));
  ShiftLeft = MakeShiftButton(this, "ShiftLeft", ArrowDirection::Left, 16, 223, QStringLiteral("Shift left"));
  ShiftRight = MakeShiftButton(this, "ShiftRight", ArrowDirection::Right, 88, 223, QStringLiteral("Shift right"));

  GroupBox1 = Place(new QGroupBox(QStringLiteral("Farbeinstellungen"), this), "GroupBox1", 16, 312, 257, 193);
  StepLabel = MakeLabel(GroupBox1, "StepLabel", QStringLiteral("Inkrement"), 32, 24, 47, 13);
  StepLabel2 = MakeLabel(GroupBox1, "StepLabel2", QStringLiteral("Schritt"), 120, 24, 30, 13);
  OffsetLabel = MakeLabel(GroupBox1, "OffsetLabel", QStringLiteral("Offset"), 192, 24, 28, 13);
  // The rows are 41 high and start 48 apart, which leaves a gap of 7 pixels between them.
  RedSettings = MakeColourRow(GroupBox1, "RedSettings", QColor(255, 0, 0), 48);
  GreenSettings = MakeColourRow(GroupBox1, "GreenSettings", QColor(0, 128, 0), 96);
  BlueSettings = MakeColourRow(GroupBox1, "BlueSettings", QColor(0, 0, 255), 144);
  const QPalette windowPalette = palette();
  constexpr mandel::ColourParams start = mandel::kStartColours;
  const auto spin = [&](QFrame* panel, const SpinDesign& design) { return MakeSpin(panel, design, windowPalette); };
  // The three fields of a row differ in range, and a text that is no number reads as the lower
  // bound: -255 for the increment, 1 for the interval, 0 for the offset.
  RedStepEdit = spin(RedSettings, {"RedStepEdit", 24, 7, 4, -255, 255, start.RedStep, "Red increment"});
  // The lower bound of 1 keeps stepping and the clamp on exit away from 0, an interval that
  // Channel answers with a fault when the step is not 0.
  RedIntEdit = spin(RedSettings, {"RedIntEdit", 96, 8, 1, 1, 128, start.RedInt, "Red interval"});
  RedOffsetEdit = spin(RedSettings, {"RedOffsetEdit", 168, 8, 10, 0, 255, start.RedOffset, "Red offset"});
  GreenStepEdit = spin(GreenSettings, {"GreenStepEdit", 24, 7, 4, -255, 255, start.GreenStep, "Green increment"});
  GreenIntEdit = spin(GreenSettings, {"GreenIntEdit", 96, 8, 1, 1, 128, start.GreenInt, "Green interval"});
  GreenOffsetEdit = spin(GreenSettings, {"GreenOffsetEdit", 168, 8, 10, 0, 255, start.GreenOffset, "Green offset"});
  BlueStepEdit = spin(BlueSettings, {"BlueStepEdit", 24, 7, 4, -255, 255, start.BlueStep, "Blue increment"});
  BlueIntEdit = spin(BlueSettings, {"BlueIntEdit", 96, 8, 1, 1, 128, start.BlueInt, "Blue interval"});
  BlueOffsetEdit = spin(BlueSettings, {"BlueOffsetEdit", 168, 8, 10, 0, 255, start.BlueOffset, "Blue offset"});

  // The object names carry a leading underscore that the members lack, so a lookup by object name
  // has to include it.
  Single = MakeRadio(this, "_Single", "Single Prec. Real", 192);
  Double = MakeRadio(this, "_Double", "Double Prec. Real", 245);
  ExtendedReal = MakeRadio(this, "_ExtendedReal", "Extended Real", 272);
  Real48 = MakeRadio(this, "_Real48", "Varnoke Real ", 218);
  // Exclusive by default, so checking one button unchecks the others. The window owns the group,
  // hence no member keeps it.
  auto* precision = new QButtonGroup(this);
  for (QRadioButton* radio : {Single, Double, ExtendedReal, Real48}) {
    precision->addButton(radio);
    // Only the checked button of the group is a Tab stop; a click reaches every one.
    connect(radio, &QRadioButton::toggled, radio, [radio](bool checked) {
      radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
    // Every button starts without a Tab stop. The start mode is checked further down, after the
    // toggled connection exists, so that the signal turns the checked button into the Tab stop;
    // checked earlier, it would stay reachable by click only.
    radio->setFocusPolicy(Qt::ClickFocus);
  }
  const std::pair<QRadioButton*, mandel::PrecisionMode> modes[] = {
      {Single, mandel::PrecisionMode::Single}, {Real48, mandel::PrecisionMode::Real48},
      {Double, mandel::PrecisionMode::Double}, {ExtendedReal, mandel::PrecisionMode::Extended}};
  // Exactly the button whose mode equals the start precision is checked; a start mode absent from
  // the table would leave all four unchecked.
  for (const auto& [radio, mode] : modes) {
    if (mode == mandel::kStartPrecision) radio->setChecked(true);
  }

  // The shift buttons are left out because they take no focus.
  QWidget* const tabOrder[] = {EditX, EditY, EditLen, EditIteration, ZoomEdit, Zoom, StartButton,
                               RedStepEdit, RedIntEdit, RedOffsetEdit, GreenStepEdit, GreenIntEdit,
                               GreenOffsetEdit, BlueStepEdit, BlueIntEdit, BlueOffsetEdit,
                               Single, Double, ExtendedReal, Real48};
  // Links neighbours from front to back, EditX to EditY, then EditY to EditLen, so each call
  // extends the chain the previous one built; 20 controls take 19 calls.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// Meant to run once per window: a second run would connect each signal again, and every handler
// would then be called twice per event.
void TMandel::BindEvents() {
  connect(Mandelbrot, &TDrawingArea::pressed, this, &TMandel::SetFirst);
  connect(Mandelbrot, &TDrawingArea::moved, this, &TMandel::DrawBox);
  connect(Mandelbrot, &TDrawingArea::released, this, &TMandel::SetLast);
  // Pressing this button takes the focus before the click is reported, so the exit handler of a
  // field being edited runs ahead of Redraw. The shift buttons take no focus, so a click on them
  // triggers no such exit.
  connect(StartButton, &QPushButton::clicked, this, &TMandel::Redraw);
  connect(Zoom, &QPushButton::clicked, this, &TMandel::ZoomInOut);
  connect(ShiftUp, &QToolButton::clicked, this, &TMandel::ShiftUpClick);
  connect(ShiftLeft, &QToolButton::clicked, this, &TMandel::ShiftLeftClick);
  connect(ShiftRight, &QToolButton::clicked, this, &TMandel::ShiftRightClick);
  connect(ShiftDown, &QToolButton::clicked, this, &TMandel::ShiftDownClick);
  // The exits of the three view fields come through the event filter.
  for (QLineEdit* edit : {EditX, EditY, EditLen}) edit->installEventFilter(this);
  // Stepping a colour field only changes its text; its handler runs when the focus leaves the
  // field, and before an out-of-range number is clamped.
  connect(RedStepEdit, &TSpinEdit::exited, this, &TMandel::RedStepEditChange);
  connect(RedOffsetEdit, &TSpinEdit::exited, this, &TMandel::RedOffsetEditChange);
  connect(GreenStepEdit, &TSpinEdit::exited, this, &TMandel::GreenStepEditChange);
  connect(GreenOffsetEdit, &TSpinEdit::exited, this, &TMandel::GreenOffsetEditChange);
  connect(BlueStepEdit, &TSpinEdit::exited, this, &TMandel::BlueStepEditChange);
  connect(BlueOffsetEdit, &TSpinEdit::exited, this, &TMandel::BlueOffsetEditChange);
  // The interval fields use the same signal as the others, although their handlers are named
  // differently.
  connect(RedIntEdit, &TSpinEdit::exited, this, &TMandel::RedIntEditExit);
  connect(GreenIntEdit, &TSpinEdit::exited, this, &TMandel::GreenIntEditExit);
  connect(BlueIntEdit, &TSpinEdit::exited, this, &TMandel::BlueIntEditExit);
}
