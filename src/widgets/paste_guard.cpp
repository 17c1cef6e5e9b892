#include "widgets/paste_guard.h"
#include "base/prompts.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace quenda::widgets {

namespace {

class PasteGuard : public QObject {
public:
  explicit PasteGuard(QLineEdit &entry) : QObject(&entry), entry_(entry) { entry.installEventFilter(this); }

  bool eventFilter(QObject *, QEvent *event) override {
    if (entry_.isReadOnly())
      return false;
    switch (event->type()) {
    case QEvent::KeyPress:
      return static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) &&
             refuses(clipboardText(QClipboard::Clipboard));
    case QEvent::MouseButtonRelease:
      return static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton &&
             QApplication::clipboard()->supportsSelection() && refuses(clipboardText(QClipboard::Selection));
    case QEvent::Drop: {
      auto *drop = static_cast<QDropEvent *>(event);
      if (!drop->mimeData()->hasText() || !refuses(drop->mimeData()->text(), drop->source() == &entry_))
        return false;
      drop->ignore();
      return true;
    }
    case QEvent::ContextMenu:
      showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
      return true;
    default:
      return false;
    }
  }

private:
  static QString clipboardText(QClipboard::Mode mode) { return QApplication::clipboard()->text(mode); }

  // True (and the user told) when text put in place of the selection would not fit. A text
  // dragged within the entry leaves its old place, so only the rest of the entry counts.
  bool refuses(const QString &text, bool movedWithin = false) const {
    const int kept = int(entry_.text().size() - (movedWithin ? text.size() : entry_.selectedText().size()));
    if (kept + text.size() <= entry_.maxLength())
      return false;
    ErrorBox(PasteTooLongMessage(entry_.maxLength()));
    return true;
  }

  // The entry's own menu, its Paste checked like the keys. The item is known by the text the
  // entry gives it (translated the same way).
  void showMenu(const QPoint &at) {
    QMenu *menu = entry_.createStandardContextMenu();
    const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *paste : menu->actions()) {
      if (!paste->text().startsWith(pasteText))
        continue;
      disconnect(paste, &QAction::triggered, nullptr, nullptr);
      connect(paste, &QAction::triggered, &entry_, [this] {
        if (!refuses(clipboardText(QClipboard::Clipboard)))
          entry_.paste();
      });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
  }

  QLineEdit &entry_;
};

} // namespace

void GuardPastes(QLineEdit &entry) { new PasteGuard(entry); }

QString PasteTooLongMessage(int maxLength) {
  return QString("The text does not fit: this entry takes at most %1 characters.").arg(maxLength);
}

} // namespace quenda::widgets
