// Exports of the detail records: CSV and XLSX.
#include "reports/engine/report_error.h"
#include "reports/engine/report_export.h"
#include "reports/engine/report_records.h"
#include "reports/engine/xlsx_sheet.h"
#include <QSaveFile>

namespace quenda::reports {

namespace {

// A field is quoted only when it holds a comma, quote, CR or LF, and inner quotes are doubled, so
// a"b becomes "a""b".
QString csvField(const QString &text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')))
    return text;
  return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

void csvLine(QSaveFile &file, const QStringList &fields) {
  QStringList quoted;
  for (const QString &f : fields) quoted << csvField(f);
  // Each line is written as UTF-8 and ends with CRLF.
  file.write((quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8());
}

} // namespace

bool exportCsv(const ReportTemplate &report, const ReportData &data, const QString &path) {
  // QSaveFile replaces the target only on commit, so a failed or cancelled export leaves any
  // existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
  const bool any = readDetailRecords(
      report, data,
      [&](const QVector<DetailColumn> &columns) {
        QStringList headings;
        for (const DetailColumn &c : columns) headings << c.heading;
        csvLine(file, headings);
      },
      [&](const DetailRecord &record) { csvLine(file, record.texts); });
  // When there are no records, writing is cancelled and false is returned, so no file is produced.
  if (!any) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
  return true;
}

bool exportXlsx(const ReportTemplate &report, const ReportData &data, const QString &path) {
  XlsxSheet sheet;
  QVector<DetailColumn> columns;
  const bool any = readDetailRecords(
      report, data,
      [&](const QVector<DetailColumn> &heads) {
        // The columns are kept so that the record callback can find each column's number format.
        columns = heads;
        sheet.newRow();
        for (const DetailColumn &c : heads) sheet.addHeading(c.heading);
      },
      [&](const DetailRecord &record) {
        sheet.newRow();
        for (int c = 0; c < record.values.size(); ++c) {
          const QVariant &v = record.values[c];
          if (v.isNull()) {
            sheet.addEmpty();
            continue;
          }
          switch (v.typeId()) {
          case QMetaType::Double:
          case QMetaType::LongLong:
          // columns.value(c) gives a default column, with a default format, when a record has more
          // values than there are headings.
          case QMetaType::Int: sheet.addNumber(v.toDouble(), columns.value(c).numberFormat); break;
          case QMetaType::Bool: sheet.addBoolean(v.toBool()); break;
          case QMetaType::QDate: sheet.addDate(v.toDate()); break;
          case QMetaType::QDateTime: sheet.addDateTime(v.toDateTime()); break;
          // Any other type is written as the record's text for that column, which is read at the
          // same index as the value.
          default: sheet.addText(record.texts[c]);
          }
        }
      });
  // As with CSV, no records means nothing is saved and false is returned.
  if (!any) return false;
  sheet.save(path);
  return true;
}

} // namespace quenda::reports
