/*
 * Lays out one tool button per standard NavButton, then any extra buttons, then a trailing
 * stretch, and drives the shown dataset through them. A click runs inside RunGuarded: first the
 * window's beforeAction hook, then runDefaultAction unless the hook returned true, and afterwards
 * updateButtons and the clicked signal. updateButtons builds a NavSituation from the dataset and
 * enables standard buttons through navButtonEnabled and extra buttons through their own rules. It
 * runs on every state or data change of the source. Record keys are installed on the window when
 * the navigator is shown and refreshed after each update.
 */
#include "widgets/db_navigator.h"
#include "base/prompts.h"
#include "db/data_source.h"
#include "db/dataset.h"
#include "widgets/field_link.h"
#include "widgets/navigator_keys.h"
#include "widgets/record_edit.h"
#include "widgets/run_guarded.h"
#include <QHBoxLayout>
#include <QToolButton>

namespace quenda::widgets {

DbNavigator::DbNavigator(QWidget *parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  for (NavButton id : allNavButtons()) {
    auto *b = new QToolButton(this);
    b->setObjectName(navButtonName(id));
    b->setText(navButtonGlyph(id));
    // The default hint is followed by the names of the button's keys.
    b->setToolTip(defaultNavHint(id) + RecordKeysHint(id));
    b->setAutoRaise(false);
    connect(b, &QToolButton::clicked, this, [this, id] { click(id); });
    layout_->addWidget(b);
    buttons_.insert(id, b);
  }
  layout_->addStretch();
  // visible_ must match the buttons actually shown, because takesKey and isButtonVisible read it
  // rather than the widgets.
  visible_ = allNavButtons();
  updateButtons();
}

DbNavigator::~DbNavigator() = default;

void DbNavigator::setDataSource(db::DataSource *source) {
  // Removes every connection from the old source to this navigator, so its changes stop updating
  // the buttons.
  if (source_)
    disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) {
    connect(source_, &db::DataSource::stateChanged, this, &DbNavigator::updateButtons);
    connect(source_, &db::DataSource::dataChanged, this, &DbNavigator::updateButtons);
  }
  updateButtons();
}

void DbNavigator::setVisibleButtons(const QList<NavButton> &buttons) {
  visible_ = buttons;
  // The list only selects buttons; they keep their layout order.
  for (auto it = buttons_.begin(); it != buttons_.end(); ++it)
    it.value()->setVisible(buttons.contains(it.key()));
}

bool DbNavigator::isButtonVisible(NavButton button) const { return visible_.contains(button); }

void DbNavigator::setHint(NavButton button, const QString &hint) {
  // A hint containing '[' is taken as already naming its keys, so no key names are appended.
  buttons_.value(button)->setToolTip(hint.contains('[') ? hint : hint + RecordKeysHint(button));
}

bool DbNavigator::takesKey(NavButton button) const {
  // keyOnly_ lets a hidden button take keys, but the button must still be enabled for the current
  // situation.
  return (visible_.contains(button) || keyOnly_.contains(button)) && buttons_.value(button)->isEnabled();
}

void DbNavigator::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // Runs on every show and installs the record keys on the top-level window that holds the
  // navigator.
  InstallRecordKeys(*window());
}

QString DbNavigator::hint(NavButton button) const { return buttons_.value(button)->toolTip(); }

QToolButton *DbNavigator::addButton(const QString &name, const QString &text, const QString &hint,
                                    std::function<void()> action, EnabledRule rule) {
  auto *b = new QToolButton(this);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  if (!rule)
    rule = [](const NavSituation &s) { return s.active && !s.empty; };
  // Before the trailing stretch.
  layout_->insertWidget(layout_->count() - 1, b);
  extras_.push_back({b, std::move(action), std::move(rule)});
  // The click handler captures an index rather than a reference into extras_, so it stays valid as
  // more extras are appended.
  const int index = int(extras_.size()) - 1;
  connect(b, &QToolButton::clicked, this, [this, index] {
    // The action is copied out of the list before it runs.
    const auto action = extras_[index].action;
    if (action)
      RunGuarded(action);
    updateButtons();
  });
  updateButtons();
  return b;
}

QToolButton *DbNavigator::extraButton(const QString &name) const {
  for (const Extra &extra : extras_)
    if (extra.button->objectName() == name)
      return extra.button;
  return nullptr;
}

void DbNavigator::click(NavButton button) {
  // RunGuarded catches errors from the hook or the default action; updateButtons and clicked still
  // follow.
  RunGuarded([this, button] {
    if (beforeAction_ && beforeAction_(button))
      return;
    runDefaultAction(button);
  });
  updateButtons();
  emit clicked(button);
}

void DbNavigator::runDefaultAction(NavButton button) {
  // Does nothing unless an enabled source has an open dataset.
  db::Dataset *dataset = shownDataset(source_);
  if (!dataset || !dataset->isActive())
    return;
  switch (button) {
  case NavButton::First: dataset->first(); break;
  case NavButton::Prior: dataset->prior(); break;
  case NavButton::Next: dataset->next(); break;
  case NavButton::Last: dataset->last(); break;
  case NavButton::Insert: dataset->insert(); break;
  case NavButton::Edit: editRecord(*dataset); break;
  case NavButton::Post: dataset->post(); break;
  case NavButton::Cancel: dataset->cancel(); break;
  case NavButton::Refresh: dataset->refresh(); break;
  case NavButton::Delete:
    // With confirmation off, the record is deleted without asking; a No answer leaves it in place.
    if (!confirmDelete_ || ConfirmYesNo(QStringLiteral("Delete record?")))
      dataset->deleteRecord();
    break;
  }
}

NavSituation DbNavigator::situation() const {
  NavSituation s;
  db::Dataset *dataset = shownDataset(source_);
  // Without an open dataset, the result is the default-constructed situation.
  if (!dataset || !dataset->isActive())
    return s;
  s.active = true;
  s.editing = dataset->isEditing();
  s.bof = dataset->bof();
  s.eof = dataset->eof();
  // A dataset inserting into an empty table is not reported as empty, so rules that need a row
  // treat the new record as one.
  s.empty = dataset->isEmpty() && dataset->state() != db::DatasetState::Insert;
  s.canModify = dataset->canModify();
  return s;
}

void DbNavigator::updateButtons() {
  const NavSituation s = situation();
  for (auto it = buttons_.begin(); it != buttons_.end(); ++it)
    it.value()->setEnabled(navButtonEnabled(it.key(), s));
  for (const Extra &extra : extras_)
    extra.button->setEnabled(extra.rule(s));
  // Refreshes the window's record keys so they follow the new enabled states.
  RefreshRecordKeys(*window());
}

} // namespace quenda::widgets
