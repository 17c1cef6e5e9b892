#pragma once
#include <QObject>
#include <QSet>
#include <QTimer>

namespace quenda::db {
class DataSource;
}

namespace quenda::widgets {

// Keeps what a data source's controls show in step with other workstations. Every
// kCheckIntervalMs, while the dataset is browsing and no command has its controls switched
// off, it asks whether anything was committed since the rows were read and reads them again
// when it was: forms and grids then show the committed values of the current record. While
// the record is edited nothing is read, so nobody's typing is replaced.
//
// One watch per data source, running while at least one control shows the source.
class ChangeWatch : public QObject {
  Q_OBJECT
public:
  static constexpr int kCheckIntervalMs = 1000;

  // The watch of a source (made on first use, living as long as the source).
  static ChangeWatch &of(db::DataSource &source);
  // A control starts or stops showing the source; the watch runs while any does. A control
  // that is destroyed stops by itself.
  void addViewer(QObject *viewer);
  void removeViewer(QObject *viewer);
  bool isRunning() const { return timer_.isActive(); }

  // One check, as the timer makes it (tests call it instead of waiting). A read that fails
  // (another workstation holds the database just now) is tried again at the next check.
  void check();

private:
  explicit ChangeWatch(db::DataSource &source);
  void updateTimer();

  db::DataSource &source_;
  QSet<QObject *> viewers_;
  QTimer timer_;
};

// Lets viewer's watch follow its data source: stops watching `from`, starts watching `to`
// (either may be null).
void watchSource(QObject *viewer, db::DataSource *from, db::DataSource *to);

} // namespace quenda::widgets
