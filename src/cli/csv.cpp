/*
 * Parses CSV records one at a time, either from a QTextStream refilled a block at a time or from a
 * whole string, and writes fields and records back out. next() runs a small state machine over
 * available() and take(). available() refills buffer_ once pos_ reaches its end. take() moves pos_
 * and offset_ together, so each record's starting byte offset and size stay exact. A quoted field
 * may hold line breaks: these raise line_ but do not end the record, so line_ can run ahead of the
 * line a record started on.
 */
#include "cli/csv.h"

namespace quenda::cli {

namespace {
// Characters read from the stream at a time.
constexpr qint64 kBlock = 64 * 1024;

// The bytes a UTF-16 unit takes in UTF-8 (a surrogate pair takes four, two each).
int utf8Bytes(QChar c) {
  const char16_t u = c.unicode();
  // Each UTF-16 unit is counted as its UTF-8 length: 'é' (U+00E9) counts 2 bytes and '€' (U+20AC)
  // counts 3.
  if (u < 0x80) return 1;
  if (u < 0x800 || c.isSurrogate()) return 2;
  return 3;
}
} // namespace

CsvReader::CsvReader(QTextStream &in, int firstLine, qint64 firstOffset)
    : in_(&in), line_(firstLine), offset_(firstOffset) {}

CsvReader::CsvReader(QString text, int firstLine) : buffer_(std::move(text)), line_(firstLine) {}

bool CsvReader::available() {
  if (pos_ < buffer_.size()) return true;
  if (!in_) return false;
  // The new block replaces the old one, so at most one block is held at a time. A look at
  // buffer_[pos_] is valid only right after available() returned true.
  buffer_ = in_->read(kBlock);
  pos_ = 0;
  return !buffer_.isEmpty();
}

QChar CsvReader::take() {
  const QChar c = buffer_[pos_++];
  offset_ += utf8Bytes(c);
  return c;
}

bool CsvReader::next(CsvRecord &record) {
  // Empty input, or nothing left after a final line end, returns false, so a trailing blank line
  // yields no record.
  if (!available()) return false;
  record.line = line_;
  record.offset = offset_;
  record.fields.clear();
  QString field;
  bool quoted = false;      // inside a quoted field
  bool wasQuoted = false;   // the current field was a quoted one (only a separator may follow)
  const auto done = [&] {
    record.fields << field;
    // The size runs from the record's start to the bytes taken so far, so it includes the line end
    // when there is one.
    record.size = offset_ - record.offset;
    return true;
  };
  while (true) {
    if (!available()) {
      if (quoted) throw CsvError(record.line, "a quoted field is not closed");
      return done();
    }
    const QChar c = take();
    if (quoted) {
      if (c == '"') {
        // A doubled quote inside quotes stands for one literal quote. The lookahead may read in
        // the next block.
        if (available() && buffer_[pos_] == '"') {
          field += take();
        } else {
          quoted = false;
          wasQuoted = true;
        }
      } else {
        if (c == '\n') ++line_;
        field += c;
      }
      continue;
    }
    if (c != ',' && c != '\r' && c != '\n' && c != '"') {
      // A run of plain characters goes in at once.
      if (wasQuoted) throw CsvError(line_, "text after a closing quote");
      // The fast run stops at the end of the current buffer. The outer loop then refills it and
      // appends the rest of the field to the same field.
      const qsizetype start = pos_ - 1;
      while (pos_ < buffer_.size()) {
        const QChar next = buffer_[pos_];
        if (next == ',' || next == '\r' || next == '\n' || next == '"') break;
        offset_ += utf8Bytes(next);
        ++pos_;
      }
      field += QStringView(buffer_).mid(start, pos_ - start);
    } else if (c == ',') {
      record.fields << field;
      field.clear();
      wasQuoted = false;
    } else if (c == '\r' || c == '\n') {
      // CRLF counts as one line end, and offset_ includes both of its bytes.
      if (c == '\r' && available() && buffer_[pos_] == '\n') take();
      else if (c == '\r') throw CsvError(line_, "a line ends with a lone carriage return");
      ++line_;
      return done();
    } else {
      // A quote may open a field only at the field's very start.
      if (!field.isEmpty() || wasQuoted)
        throw CsvError(line_, "a quote inside an unquoted field");
      quoted = true;
    }
  }
}

QString CsvField(const QString &value) {
  if (!value.contains(',') && !value.contains('"') && !value.contains('\n') && !value.contains('\r'))
    return value;
  QString quoted = value;
  // For example, a"b is written as "a""b".
  quoted.replace("\"", "\"\"");
  return '"' + quoted + '"';
}

QString CsvLine(const QStringList &fields) {
  QStringList written;
  written.reserve(fields.size());
  for (const QString &f : fields) written << CsvField(f);
  return written.join(',') + "\r\n";
}

} // namespace quenda::cli
