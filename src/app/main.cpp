#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quenda 10");
  QMainWindow window;
  window.setWindowTitle("Quenda 10");
  window.resize(900, 600);
  window.show();
  return app.exec();
}
