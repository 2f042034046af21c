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

// Qt's message handler is a plain function, so what it holds back lives here; it is used
// only while StartApplication runs, before any other thread exists.
std::vector<HeldMessage> held;

// "NAME=value" or "NAME not set".
QByteArray Variable(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return QByteArray(name) + " not set";
  return QByteArray(name) + '=' + qgetenv(name);
}

void HoldOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held.push_back({type, context.file, context.line, context.function, context.category, text});
    return;
  }
  // The only fatal message while the application is built is Qt's "no platform could be
  // initialised". The half-built application cannot be torn down from inside its own
  // constructor, so the process ends without running destructors.
  QByteArray line = "mandel: cannot open a display (" + Variable("DISPLAY") + ", " +
                    Variable("WAYLAND_DISPLAY");
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) line += ", " + Variable("QT_QPA_PLATFORM");
  line += ")\n";
  std::fputs(line.constData(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  const QtMessageHandler usual = qInstallMessageHandler(HoldOrRefuse);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(usual);
  for (const HeldMessage& m : held) {
    qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
  }
  held.clear();
  return application;
}
