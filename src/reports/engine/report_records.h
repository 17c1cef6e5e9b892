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

// A column of the data exports: its heading and the number format its item prints with.
struct DetailColumn {
  QString heading;
  QString numberFormat;
};

// Walks the report's pipeline and gives, for each record, the values of the detail band's data
// items (fields, expressions, memos, check boxes) from left to right. columns gets the columns
// first, each headed as the report heads it: the item's "heading" property, else the column
// heading printed over the item (a text of a heading band above it, over most of its width),
// else the field's or the item's name. Returns false, without calling anything, when
// the pipeline is empty. Errors as layoutReport.
bool readDetailRecords(const ReportTemplate &report, const ReportData &data,
                       const std::function<void(const QVector<DetailColumn> &columns)> &columns,
                       const std::function<void(const DetailRecord &record)> &record);

} // namespace quenda::reports
