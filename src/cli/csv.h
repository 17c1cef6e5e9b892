#pragma once
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <stdexcept>

namespace quenda::cli {

// A CSV file as RFC 4180 has it: UTF-8, fields separated by commas, a field with a comma, a
// quote or a line break enclosed in double quotes, a quote inside doubled. Lines end with
// CRLF or LF.

// A malformed file, with the line the record started on.
class CsvError : public std::runtime_error {
public:
  CsvError(int line, const QString &reason)
      : std::runtime_error(reason.toStdString()), line_(line), reason_(reason) {}
  int line() const { return line_; }
  QString reason() const { return reason_; }

private:
  int line_;
  QString reason_;
};

struct CsvRecord {
  int line = 0;  // where the record starts (1-based)
  QStringList fields;
};

class CsvReader {
public:
  explicit CsvReader(QString text) : text_(std::move(text)) {}
  // The next record; false at the end. A blank line at the end of the file is no record.
  bool next(CsvRecord &record);

private:
  QString text_;
  qsizetype pos_ = 0;
  int line_ = 1;
};

// One field as written: quoted only when it has to be.
QString CsvField(const QString &value);
// One record with its line end (CRLF, as the standard asks).
QString CsvLine(const QStringList &fields);

} // namespace quenda::cli
