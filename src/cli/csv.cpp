#include "cli/csv.h"

namespace quenda::cli {

bool CsvReader::next(CsvRecord &record) {
  const qsizetype size = text_.size();
  if (pos_ >= size) return false;
  record.line = line_;
  record.fields.clear();
  QString field;
  bool quoted = false;      // inside a quoted field
  bool wasQuoted = false;   // the current field was a quoted one (only a separator may follow)
  while (true) {
    if (pos_ >= size) {
      if (quoted) throw CsvError(record.line, "a quoted field is not closed");
      record.fields << field;
      return true;
    }
    const QChar c = text_[pos_++];
    if (quoted) {
      if (c == '"') {
        if (pos_ < size && text_[pos_] == '"') {
          field += '"';
          ++pos_;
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
    if (c == ',') {
      record.fields << field;
      field.clear();
      wasQuoted = false;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && pos_ < size && text_[pos_] == '\n') ++pos_;
      else if (c == '\r') throw CsvError(line_, "a line ends with a lone carriage return");
      ++line_;
      record.fields << field;
      return true;
    } else if (c == '"') {
      if (!field.isEmpty() || wasQuoted)
        throw CsvError(line_, "a quote inside an unquoted field");
      quoted = true;
    } else {
      if (wasQuoted) throw CsvError(line_, "text after a closing quote");
      field += c;
    }
  }
}

QString CsvField(const QString &value) {
  if (!value.contains(',') && !value.contains('"') && !value.contains('\n') && !value.contains('\r'))
    return value;
  QString quoted = value;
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
