#include "shell/windows/fixed_dialog.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>

namespace quenda {

namespace {

// Room beside the text for the window icon, the close button and the frame.
constexpr int kTitleBarExtras = 110;

// Keeps the fixed size fitting the title whenever the title changes.
class TitleFit : public QObject {
public:
  TitleFit(QDialog &dialog, QSize least) : QObject(&dialog), dialog_(dialog), least_(least) { fit(); }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == &dialog_ && event->type() == QEvent::WindowTitleChange) fit();
    return false;
  }

  void fit() {
    const QSize size = dialog_.minimumSizeHint().expandedTo(least_);
    dialog_.setFixedSize(std::max(size.width(), TitleBarWidth(dialog_)), size.height());
  }

private:
  QDialog &dialog_;
  QSize least_;
};

} // namespace

int TitleBarWidth(const QWidget &window) {
  // Title bars use the desktop's title font, usually a bold variant of the application font.
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}

void MakeFixedDialog(QDialog &dialog, QSize least) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  dialog.setSizeGripEnabled(false);
  auto *fit = new TitleFit(dialog, least);
  dialog.installEventFilter(fit);
}

} // namespace quenda
