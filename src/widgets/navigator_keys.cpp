#include "widgets/navigator_keys.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/field_link.h"
#include <QShortcut>
#include <algorithm>

namespace quenda::widgets {

namespace {

// The data a control shows, looking outwards from it (a grid's cell editor shows the grid's).
db::DataSource *dataShownAt(QWidget *widget) {
  for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
    if (auto *grid = qobject_cast<DbGrid *>(w))
      return grid->dataSource();
    if (auto *nav = qobject_cast<DbNavigator *>(w))
      return nav->dataSource();
    if (auto *link = w->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly))
      return link->dataSource();
  }
  return nullptr;
}

// Window shortcuts, so a control that would swallow the keys (a list searching for what is
// typed) does not keep them. Escape is taken only while a navigator can cancel: otherwise it
// stays with the controls and the window (a dialog closes on it).
class RecordKeys : public QObject {
public:
  explicit RecordKeys(QWidget &window) : QObject(&window), window_(window) {
    setObjectName("recordKeys");
    const std::pair<QKeySequence, NavButton> keys[] = {
        {QKeySequence(Qt::Key_Insert), NavButton::Insert},
        {QKeySequence(Qt::CTRL | Qt::Key_N), NavButton::Insert},
        {QKeySequence(Qt::CTRL | Qt::Key_S), NavButton::Post},
        {QKeySequence(Qt::CTRL | Qt::Key_Return), NavButton::Post},
        {QKeySequence(Qt::CTRL | Qt::Key_Enter), NavButton::Post},  // the keypad's Enter too
        {QKeySequence(Qt::Key_Escape), NavButton::Cancel},
    };
    for (const auto &[key, button] : keys) {
      auto *shortcut = new QShortcut(key, &window);
      connect(shortcut, &QShortcut::activated, this, [this, b = button] {
        if (DbNavigator *nav = target(b))
          nav->click(b);
      });
      if (button == NavButton::Cancel)
        escape_ = shortcut;
    }
    refresh();
  }

  void refresh() {
    const QList<DbNavigator *> navigators = window_.findChildren<DbNavigator *>();
    escape_->setEnabled(std::any_of(navigators.begin(), navigators.end(),
                                    [](DbNavigator *nav) { return nav->takesKey(NavButton::Cancel); }));
  }

private:
  DbNavigator *target(NavButton button) const {
    const QList<DbNavigator *> navigators = window_.findChildren<DbNavigator *>();
    db::DataSource *focused = dataShownAt(window_.focusWidget());
    bool focusOnNavigatorData = false;
    for (DbNavigator *nav : navigators) {
      if (!focused || nav->dataSource() != focused)
        continue;
      focusOnNavigatorData = true;
      if (nav->takesKey(button))
        return nav;
    }
    // A new record is added only where the user is, or where the window starts.
    if (button == NavButton::Insert && focusOnNavigatorData)
      return nullptr;
    for (DbNavigator *nav : navigators)
      if (nav->takesKey(button))
        return nav;
    return nullptr;
  }

  QWidget &window_;
  QShortcut *escape_ = nullptr;
};

RecordKeys *recordKeysOf(QWidget &window) {
  return window.findChild<RecordKeys *>("recordKeys", Qt::FindDirectChildrenOnly);
}

} // namespace

void InstallRecordKeys(QWidget &window) {
  if (!recordKeysOf(window))
    new RecordKeys(window);
}

void RefreshRecordKeys(QWidget &window) {
  if (RecordKeys *keys = recordKeysOf(window))
    keys->refresh();
}

QString RecordKeysHint(NavButton button) {
  switch (button) {
  case NavButton::Insert: return QStringLiteral(" [Ins, Ctrl+N]");
  case NavButton::Post: return QStringLiteral(" [Ctrl+S, Ctrl+Enter]");
  case NavButton::Cancel: return QStringLiteral(" [Esc]");
  default: return {};
  }
}

} // namespace quenda::widgets
