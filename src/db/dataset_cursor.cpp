/*
 * Packs a row's stored column values into one QByteArray and reads them back as QVariants. The
 * buffer holds a 4-byte column count, then one 4-byte absolute offset per column plus an end
 * offset, then per column a type byte and its payload. A column's payload length is the next
 * offset minus its own offset minus one, so no length is stored. Rows are built from an SQLite
 * statement by read() or from edited values by written(), and value() decodes one column on
 * demand.
 */
#include "db/dataset_cursor.h"
#include <QVarLengthArray>
#include <cstring>
#include <sqlite3.h>

namespace quenda::db {
namespace {

enum : char { kNull, kInteger, kReal, kText, kBlob };

// memcpy reads the field without requiring the buffer position to be aligned for qint32.
qint32 readInt32(const char *at) {
  qint32 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

} // namespace

int Row::size() const {
  // A default-constructed row has no buffer at all, so it reports zero columns rather than reading
  // a count.
  return data_.isEmpty() ? 0 : readInt32(data_.constData());
}

bool Row::isNull(int column) const {
  const qint32 offset = readInt32(data_.constData() + 4 * (1 + column));
  return data_.at(offset) == kNull;
}

QVariant Row::value(int column) const {
  if (column < 0 || column >= size()) return {};
  const char *base = data_.constData();
  const qint32 offset = readInt32(base + 4 * (1 + column));
  // The next offset-table entry is this column's end; for the last column it is the trailing end
  // offset.
  const qint32 end = readInt32(base + 4 * (2 + column));
  const char *payload = base + offset + 1;
  switch (base[offset]) {
  case kInteger: {
    qint64 value;
    std::memcpy(&value, payload, sizeof value);
    return value;
  }
  case kReal: {
    double value;
    std::memcpy(&value, payload, sizeof value);
    return value;
  }
  // Example: columns (5, "ab") give a 16-byte header, the integer at offset 16 (type byte plus 8
  // bytes), and the text at 25, ending at 28. So the text length is 28 - 25 - 1 = 2.
  case kText: return QString::fromUtf8(payload, end - offset - 1);
  case kBlob: return QByteArray(payload, end - offset - 1);
  default: return {};
  }
}

Row Row::written(qint64 rowId, int count, const QBitArray &written, const QVariantList &values,
                 const Row *before) {
  // Each column as its type byte and bytes, gathered first so the row is one allocation.
  struct Part {
    char type = kNull;
    const char *bytes = nullptr;
    qint32 size = 0;
    qint64 number = 0;
  };
  QVarLengthArray<Part, 96> parts(count);
  QVarLengthArray<QByteArray, 32> texts;
  // Reserving one slot per value keeps appends from reallocating, so part.bytes pointers into
  // earlier entries stay valid until the copy below.
  texts.reserve(values.size());
  qint32 total = 4 * (count + 2);
  const char *old = before ? before->data_.constData() : nullptr;
  for (int i = 0, next = 0; i < count; ++i) {
    Part &part = parts[i];
    if (written.testBit(i)) {
      const QVariant &value = values[next++];
      // A null value keeps the Part defaults: type kNull and size 0.
      if (value.isNull()) {
      } else if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        part.type = value.typeId() == QMetaType::QString ? kText : kBlob;
        texts.append(part.type == kText ? value.toString().toUtf8() : value.toByteArray());
        part.bytes = texts.back().constData();
        part.size = qint32(texts.back().size());
      } else if (value.typeId() == QMetaType::Double) {
        part.type = kReal;
        const double real = value.toDouble();
        std::memcpy(&part.number, &real, 8);
        part.size = 8;
      } else {
        part.type = kInteger;
        part.number = value.toLongLong();
        part.size = 8;
      }
    } else if (old) {
      const qint32 offset = readInt32(old + 4 * (1 + i));
      part.type = old[offset];
      part.bytes = old + offset + 1;
      part.size = readInt32(old + 4 * (2 + i)) - offset - 1;
    }
    total += 1 + part.size;
  }
  Row row(rowId);
  row.data_.resize(total);
  char *base = row.data_.data();
  const qint32 columns = count;
  std::memcpy(base, &columns, 4);
  qint32 offset = 4 * (count + 2);
  for (int i = 0; i < count; ++i) {
    const Part &part = parts[i];
    std::memcpy(base + 4 * (1 + i), &offset, 4);
    base[offset] = part.type;
    if (part.bytes) std::memcpy(base + offset + 1, part.bytes, size_t(part.size));
    else if (part.type == kInteger || part.type == kReal) std::memcpy(base + offset + 1, &part.number, 8);
    offset += 1 + part.size;
  }
  // The end offset equals total, which lets the last column's length be derived like the others.
  std::memcpy(base + 4 * (1 + count), &offset, 4);
  return row;
}

void Row::read(sqlite3_stmt *statement, int firstColumn, int count) {
  QList<int> columns;
  columns.reserve(count);
  // Reads count consecutive result columns, starting at firstColumn.
  for (int c = 0; c < count; ++c) columns << firstColumn + c;
  read(statement, columns);
}

void Row::read(sqlite3_stmt *statement, const QList<int> &columns) {
  struct Column {
    char type;
    const void *bytes;
    int size;
    // The union lets one 8-byte memcpy below store either number type.
    union {
      qint64 integer;
      double real;
    };
  };
  QVarLengthArray<Column, 64> read;
  const int count = int(columns.size());
  qint32 total = 4 * (count + 2);
  for (int c : columns) {
    Column column{kNull, nullptr, 0, {0}};
    switch (sqlite3_column_type(statement, c)) {
    case SQLITE_INTEGER:
      column.type = kInteger;
      column.integer = sqlite3_column_int64(statement, c);
      column.size = 8;
      break;
    case SQLITE_FLOAT:
      column.type = kReal;
      column.real = sqlite3_column_double(statement, c);
      column.size = 8;
      break;
    case SQLITE_TEXT:
      column.type = kText;
      // SQLite's text and blob pointers are copied into data_ before this function returns.
      column.bytes = sqlite3_column_text(statement, c);
      column.size = sqlite3_column_bytes(statement, c);
      break;
    case SQLITE_BLOB:
      column.type = kBlob;
      column.bytes = sqlite3_column_blob(statement, c);
      column.size = sqlite3_column_bytes(statement, c);
      break;
    default: break;
    }
    total += 1 + column.size;
    read.append(column);
  }
  data_.resize(total);
  char *base = data_.data();
  std::memcpy(base, &count, 4);
  qint32 offset = 4 * (count + 2);
  for (int i = 0; i < count; ++i) {
    const Column &column = read[i];
    std::memcpy(base + 4 * (1 + i), &offset, 4);
    base[offset] = column.type;
    if (column.type == kInteger || column.type == kReal)
      std::memcpy(base + offset + 1, &column.integer, 8);
    else if (column.size > 0)
      std::memcpy(base + offset + 1, column.bytes, size_t(column.size));
    offset += 1 + column.size;
  }
  std::memcpy(base + 4 * (1 + count), &offset, 4);
}

} // namespace quenda::db
