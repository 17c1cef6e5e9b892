/*
 * Keeps the report's named pipelines in a list whose names match regardless of case. Adding under
 * a name already present replaces that pipeline, and the new one goes to the end. Detail pipelines
 * are checked when added: they need a master other than themselves and link lists of equal length.
 */
#include "reports/engine/report_data.h"
#include "reports/engine/report_error.h"

namespace quenda::reports {

namespace {
// Splits on ';', trims each name and drops blanks, so "A; ;B " gives A and B.
QStringList fieldList(const QString &text) {
  QStringList names;
  for (const QString &name : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty()) names << name.trimmed();
  return names;
}
} // namespace

void ReportData::addPipeline(const QString &name, db::Dataset *dataset) {
  removePipeline(name);
  pipelines_.push_back(Pipeline{name, dataset, {}, {}, {}});
}

void ReportData::addDetailPipeline(const QString &name, db::Dataset *dataset, const QString &master,
                                   const QString &masterFields, const QString &detailFields) {
  if (master.isEmpty() || master.compare(name, Qt::CaseInsensitive) == 0)
    throw ReportError(QStringLiteral("Pipeline \"%1\" needs another pipeline as its master.").arg(name));
  Pipeline p{name, dataset, master, fieldList(masterFields), fieldList(detailFields)};
  // Filled in before the size check, so masterFields "ID" with empty detailFields links ID to ID.
  if (p.detailFields.isEmpty()) p.detailFields = p.masterFields;
  if (p.detailFields.size() != p.masterFields.size())
    throw ReportError(QStringLiteral("Pipeline \"%1\" links %2 master field(s) to %3 detail field(s).")
                          .arg(name)
                          .arg(p.masterFields.size())
                          .arg(p.detailFields.size()));
  // Removed only after validation, so a rejected call leaves the existing pipeline of that name in
  // place.
  removePipeline(name);
  pipelines_.push_back(std::move(p));
}

void ReportData::removePipeline(const QString &name) {
  pipelines_.removeIf([&](const Pipeline &p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
}

const Pipeline *ReportData::pipeline(const QString &name) const {
  for (const Pipeline &p : pipelines_)
    if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
  return nullptr;
}

QVector<const Pipeline *> ReportData::detailsOf(const QString &master) const {
  QVector<const Pipeline *> details;
  for (const Pipeline &p : pipelines_)
    if (p.master.compare(master, Qt::CaseInsensitive) == 0) details << &p;
  return details;
}

} // namespace quenda::reports
