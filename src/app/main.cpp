// Placeholder until the main window exists: an empty window with the program's caption.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Mandel");
  window.resize(1032, 742);
  window.show();
  return app.exec();
}
