#pragma once
#include "db/dataset.h"
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

namespace quenda::reports {

// A named data pipeline: an open dataset the report reads. A detail pipeline hangs under a
// master pipeline and shows, for each master record, the records whose detailFields equal the
// master's masterFields ("A;B"). A detail without link fields is expected to follow its
// master itself (a table with a master source) and is read from its first record.
struct Pipeline {
  QString name;
  QPointer<db::Dataset> dataset;
  QString master;
  QStringList masterFields;
  QStringList detailFields;
  bool isDetail() const { return !master.isEmpty(); }
};

// The data a report run reads: the pipelines by name, and the run's settings. Datasets are not
// owned, not opened and not closed here; the caller opens them before the run.
class ReportData {
public:
  // A pipeline that is not a detail: the report's main one, or a one-record pipeline such as
  // Globals or Options whose fields any item may show.
  void addPipeline(const QString &name, db::Dataset *dataset);
  // masterFields and detailFields are "A;B" lists of the same length; detailFields empty means
  // the same names as masterFields.
  void addDetailPipeline(const QString &name, db::Dataset *dataset, const QString &master, const QString &masterFields,
                         const QString &detailFields = {});
  void removePipeline(const QString &name);
  void clear() { pipelines_.clear(); }

  const Pipeline *pipeline(const QString &name) const;
  const QVector<Pipeline> &pipelines() const { return pipelines_; }
  // Detail pipelines directly under master, in the order they were added.
  QVector<const Pipeline *> detailsOf(const QString &master) const;

  // The number printed on the first page (InitialPageNo).
  int firstPageNumber = 1;
  // The time the system date and time items show; now when not set.
  QDateTime reportTime;

private:
  QVector<Pipeline> pipelines_;
};

} // namespace quenda::reports
