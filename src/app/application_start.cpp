// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_start.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A message of Qt's held back while the application starts, with its context (which Qt
// does not let us copy). The context's texts are the literals of Qt's logging macros,
// which live as long as the program.
struct HeldMessage {
  QtMsgType type;
  const char* file;
  int line;
  const char* function;
  const char* category;
  QString text;
};

// Qt's message handler is a plain function, so what it holds back lives here, with the
// handler to pass it on to; they are used only while StartApplication runs, before any
// other thread exists.
std::vector<HeldMessage> held;
QtMessageHandler usual = nullptr;

// "NAME=value" or "NAME not set".
QByteArray Variable(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return QByteArray(name) + " not set";
  return QByteArray(name) + '=' + qgetenv(name);
}

// Whether Qt's account of a failed start says that its platform could not reach the
// display: the xcb platform's warning. (The wayland platform's own warning is not
// matched: where wayland alone was tried, Qt's whole account is shown.)
bool CouldNotReachDisplay() {
  for (const HeldMessage& m : held) {
    if (m.text.contains(QLatin1String("could not connect to display"))) return true;
  }
  return false;
}

void HoldOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.push_back({type, context.file, context.line, context.function, context.category, text});
    return;
  }
  // A fatal message while the application is built is Qt's "no platform could be
  // initialised": for want of a display, or of a platform plugin that loads (one named by
  // QT_QPA_PLATFORM that does not exist, a broken installation). The first is said in
  // one line; for the others Qt's own account (its warnings held so far and the fatal
  // message) is passed on. The half-built application cannot be torn down from inside its
  // own constructor, so the process ends without running destructors.
  QByteArray line;
  if (CouldNotReachDisplay()) {
    line = "mandel: cannot open a display (" + Variable("DISPLAY") + ", " +
           Variable("WAYLAND_DISPLAY");
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) line += ", " + Variable("QT_QPA_PLATFORM");
    line += ")\n";
  } else {
    for (const HeldMessage& m : held) {
      usual(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
    }
    line = "mandel: " + text.trimmed().toLocal8Bit() + '\n';
  }
  std::fputs(line.constData(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  usual = qInstallMessageHandler(HoldOrRefuse);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(usual);
  for (const HeldMessage& m : held) {
    qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
  }
  held.clear();
  return application;
}
