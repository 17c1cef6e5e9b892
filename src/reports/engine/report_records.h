#pragma once
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace quenda::reports {

// One detail record as the data exports write it: per column the typed value and its text.
struct DetailRecord {
  QVector<QVariant> values;
  QStringList texts;
};

// Walks the report's pipeline and gives, for each record, the values of the detail band's data
// items (fields, expressions, memos, check boxes) from left to right. columns gets the column
// names first (a field item's field name, else the item's name). Returns false, without calling
// anything, when the pipeline is empty. Errors as layoutReport.
bool readDetailRecords(const ReportTemplate &report, const ReportData &data,
                       const std::function<void(const QStringList &columns)> &columns,
                       const std::function<void(const DetailRecord &record)> &record);

} // namespace quenda::reports
