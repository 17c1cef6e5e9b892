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
  int line = 0;       // where the record starts (1-based)
  qint64 offset = 0;  // where it starts in the file, in bytes
  qint64 size = 0;    // its bytes, line end included
  QStringList fields;
};

// Reads one record at a time from a stream (or a text), holding no more than a block of it.
class CsvReader {
public:
  // The stream's first record starts on firstLine, at byte firstOffset of the file (after a
  // byte order mark the stream skipped, say). Offsets count UTF-8 bytes.
  explicit CsvReader(QTextStream &in, int firstLine = 1, qint64 firstOffset = 0);
  explicit CsvReader(QString text, int firstLine = 1);
  // The next record; false at the end. A blank line at the end of the file is no record.
  bool next(CsvRecord &record);

private:
  bool available();  // a character is there to read, reading a block when needed
  QChar take();

  QTextStream *in_ = nullptr;
  QString buffer_;
  qsizetype pos_ = 0;
  int line_ = 1;
  qint64 offset_ = 0;
};

// One field as written: quoted only when it has to be.
QString CsvField(const QString &value);
// One record with its line end (CRLF, as the standard asks).
QString CsvLine(const QStringList &fields);

} // namespace quenda::cli
