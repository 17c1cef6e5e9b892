#pragma once
#include "db/data_source.h"
#include "widgets/nav_buttons.h"
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QToolButton;

namespace quenda::widgets {

// A row of record buttons over a data source. Each window chooses its buttons, may change
// their hints and may add buttons of its own. Before a standard button acts, the window's hook
// is asked; returning true means the window handled the click itself and the navigator's own
// action is skipped (a window that wants the standard action after a question of its own calls
// runDefaultAction()). Errors of an action are shown in an error box; a silent Abort shows
// nothing. The record keys (Insert, Ctrl+S, Escape, ...; see navigator_keys.h) click its
// buttons too, and the hints name them.
class DbNavigator : public QWidget {
  Q_OBJECT
public:
  using BeforeAction = std::function<bool(NavButton)>;
  using EnabledRule = std::function<bool(const NavSituation &)>;

  explicit DbNavigator(QWidget *parent = nullptr);
  ~DbNavigator() override;

  void setDataSource(db::DataSource *source);
  db::DataSource *dataSource() const { return source_; }

  // Which standard buttons show, in the navigator's fixed order; all by default.
  void setVisibleButtons(const QList<NavButton> &buttons);
  bool isButtonVisible(NavButton button) const;
  QToolButton *button(NavButton button) const { return buttons_.value(button); }

  // The hint is followed by the button's keys, unless it names keys itself ("[Ctrl-Insert]").
  void setHint(NavButton button, const QString &hint);
  QString hint(NavButton button) const;
  // A hidden button the record keys still reach: the window offers its command on a button
  // of its own (a "New" button beside the navigator, say).
  void reachByKey(NavButton button) { keyOnly_ << button; }
  // Whether a record key may click the button now: shown (or reached by key) and enabled.
  bool takesKey(NavButton button) const;

  // Adds a button of the window's own after the standard ones. rule decides when it is
  // enabled; without one it is enabled while the dataset is open and has rows.
  QToolButton *addButton(const QString &name, const QString &text, const QString &hint,
                         std::function<void()> action, EnabledRule rule = {});
  QToolButton *extraButton(const QString &name) const;

  void setBeforeAction(BeforeAction hook) { beforeAction_ = std::move(hook); }
  // Whether the default delete asks first; on by default.
  void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }

  // A press of a standard button as the user makes it: the hook, then the default action.
  void click(NavButton button);
  // The navigator's own action of a button; errors travel to the caller.
  void runDefaultAction(NavButton button);

  NavSituation situation() const;
  void updateButtons();

protected:
  void showEvent(QShowEvent *event) override;

signals:
  // After a standard button's click has been handled (by the hook or by default).
  void clicked(quenda::widgets::NavButton button);

private:
  struct Extra {
    QToolButton *button;
    std::function<void()> action;
    EnabledRule rule;
  };

  QPointer<db::DataSource> source_;
  QHBoxLayout *layout_;
  QMap<NavButton, QToolButton *> buttons_;
  QList<NavButton> visible_;
  QList<NavButton> keyOnly_;
  QList<Extra> extras_;
  BeforeAction beforeAction_;
  bool confirmDelete_ = true;
};

} // namespace quenda::widgets
