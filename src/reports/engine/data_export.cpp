// Exports of the detail records: CSV and XLSX.
#include "reports/engine/report_error.h"
#include "reports/engine/report_export.h"
#include "reports/engine/report_records.h"
#include <QDate>
#include <QDateTime>
#include <QSaveFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace quenda::reports {

namespace {

QString csvField(const QString &text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r')))
    return text;
  return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

void csvLine(QSaveFile &file, const QStringList &fields) {
  QStringList quoted;
  for (const QString &f : fields) quoted << csvField(f);
  file.write((quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8());
}

lxw_datetime toLxw(const QDateTime &stamp) {
  const QDate d = stamp.date();
  const QTime t = stamp.time();
  return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

bool exportCsv(const ReportTemplate &report, const ReportData &data, const QString &path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
  const bool any = readDetailRecords(
      report, data, [&](const QStringList &columns) { csvLine(file, columns); },
      [&](const DetailRecord &record) { csvLine(file, record.texts); });
  if (!any) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
  return true;
}

bool exportXlsx(const ReportTemplate &report, const ReportData &data, const QString &path) {
  // libxlsxwriter writes its own file; write beside a temporary name and rename at the end so
  // a failed export leaves no half-written workbook.
  const QByteArray temporary = (path + QStringLiteral(".part")).toLocal8Bit();
  lxw_workbook *book = workbook_new(temporary.constData());
  if (!book) throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(path));
  lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
  lxw_format *header = workbook_add_format(book);
  format_set_bold(header);
  lxw_format *date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_format *stamp = workbook_add_format(book);
  format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
  lxw_row_t row = 0;
  bool any = false;
  try {
    any = readDetailRecords(
        report, data,
        [&](const QStringList &columns) {
          for (int c = 0; c < columns.size(); ++c) worksheet_write_string(sheet, row, lxw_col_t(c), columns[c].toUtf8().constData(), header);
          ++row;
        },
        [&](const DetailRecord &record) {
          for (int c = 0; c < record.values.size(); ++c) {
            const QVariant &v = record.values[c];
            const auto col = lxw_col_t(c);
            if (v.isNull()) continue;
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::LongLong:
            case QMetaType::Int: worksheet_write_number(sheet, row, col, v.toDouble(), nullptr); break;
            case QMetaType::Bool: worksheet_write_boolean(sheet, row, col, v.toBool(), nullptr); break;
            case QMetaType::QDate: {
              lxw_datetime dt = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
              worksheet_write_datetime(sheet, row, col, &dt, date);
              break;
            }
            case QMetaType::QDateTime: {
              lxw_datetime dt = toLxw(v.toDateTime());
              worksheet_write_datetime(sheet, row, col, &dt, stamp);
              break;
            }
            default: worksheet_write_string(sheet, row, col, record.texts[c].toUtf8().constData(), nullptr);
            }
          }
          ++row;
        });
  } catch (...) {
    workbook_close(book);
    QFile::remove(QString::fromLocal8Bit(temporary));
    throw;
  }
  const lxw_error result = workbook_close(book);
  if (!any || result != LXW_NO_ERROR) {
    QFile::remove(QString::fromLocal8Bit(temporary));
    if (!any) return false;
    throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, QString::fromUtf8(lxw_strerror(result))));
  }
  QFile::remove(path);
  if (!QFile::rename(QString::fromLocal8Bit(temporary), path))
    throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(path));
  return true;
}

} // namespace quenda::reports
