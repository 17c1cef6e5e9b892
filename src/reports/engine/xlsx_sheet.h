#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quenda::reports {

// A workbook of one worksheet, written as its XML parts in a zip archive. Numbers are written
// as the shortest decimal text that reads back as the same double, so a stored 810.18 is
// 810.18 in the file, and shown with the number format given (the report's own patterns such
// as "0.000#" are number formats of spreadsheets too).
class XlsxSheet {
public:
  void newRow();
  void addHeading(const QString &text);  // bold
  void addText(const QString &text);
  void addNumber(double value, const QString &numberFormat = {});
  void addDate(const QDate &date);
  void addDateTime(const QDateTime &stamp);
  void addBoolean(bool value);
  void addEmpty();

  // Writes the workbook; throws ReportError naming the file when it cannot be written.
  void save(const QString &path) const;

private:
  void addCell(const QString &attributes, const QString &content);
  int style(const QString &numberFormat);
  QString stylesXml() const;
  QString sheetXml() const;

  int rows_ = 0;
  int column_ = 0;
  QString cells_;  // the rows so far, the last one still open
  // Number formats of the cells, numbered from 164 on as spreadsheets number their own ones.
  QStringList numberFormats_{QStringLiteral("yyyy-mm-dd"), QStringLiteral("yyyy-mm-dd hh:mm:ss")};
};

} // namespace quenda::reports
