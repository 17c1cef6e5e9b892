#include "widgets/change_watch.h"
#include "db/data_source.h"
#include "db/dataset.h"

namespace quenda::widgets {

ChangeWatch::ChangeWatch(db::DataSource &source) : QObject(&source), source_(source) {
  setObjectName("changeWatch");
  connect(&timer_, &QTimer::timeout, this, &ChangeWatch::check);
  timer_.setInterval(kCheckIntervalMs);
}

ChangeWatch &ChangeWatch::of(db::DataSource &source) {
  if (auto *watch = source.findChild<ChangeWatch *>("changeWatch", Qt::FindDirectChildrenOnly))
    return *watch;
  return *new ChangeWatch(source);
}

void ChangeWatch::addViewer(QObject *viewer) {
  if (!viewer || viewers_.contains(viewer))
    return;
  viewers_.insert(viewer);
  connect(viewer, &QObject::destroyed, this, [this, viewer] { removeViewer(viewer); });
  updateTimer();
}

void ChangeWatch::removeViewer(QObject *viewer) {
  if (!viewers_.remove(viewer))
    return;
  disconnect(viewer, &QObject::destroyed, this, nullptr);
  updateTimer();
}

void ChangeWatch::updateTimer() {
  if (viewers_.isEmpty())
    timer_.stop();
  else if (!timer_.isActive())
    timer_.start();
}

void ChangeWatch::check() {
  db::Dataset *ds = source_.isEnabled() ? source_.dataset() : nullptr;
  // A command that switched the controls off is half-way through its moves: it is left alone.
  if (!ds || ds->state() != db::DatasetState::Browse || ds->controlsDisabled())
    return;
  try {
    ds->refreshIfChanged();  // tells the source's controls
  } catch (const std::exception &) {
    // Another workstation holds the database just now: the next check tries again.
  }
}

void watchSource(QObject *viewer, db::DataSource *from, db::DataSource *to) {
  if (from == to)
    return;
  if (from)
    ChangeWatch::of(*from).removeViewer(viewer);
  if (to)
    ChangeWatch::of(*to).addViewer(viewer);
}

} // namespace quenda::widgets
