/*
 * Presents one SQLite table as a Dataset. Opening checks the connection and the table, registers
 * the table with the connection's record locks and reads the field definitions once. From them it
 * builds the column list, the order from the chosen index tag's key terms, and a view condition
 * from the tag's condition, the filter, and either the master's current values or a range. It then
 * hands a RowWindow over a TableRowSource to the Dataset. Property setters rebuild an open view
 * and put the old value back if that fails. Edits lock and re-read the row, posts reuse cached
 * INSERT or UPDATE statements keyed by the set of written columns, and deletes go through
 * deletedRows.
 */
#include "db/table.h"
#include "db/audit_trail.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/data_source.h"
#include "db/db_error.h"
#include "db/deleted_rows.h"
#include "db/error_codes.h"
#include "db/record_locks.h"
#include "db/row_window.h"
#include "db/value_codec.h"

namespace quenda::db {
namespace {

// Each nonblank part is wrapped in parentheses so an OR inside one part cannot bind across the
// AND, as in "(a OR b) AND (c)". Blank parts are dropped together with their parameters, and no
// parts give an empty text.
expr::SqlFragment allOf(const QList<expr::SqlFragment> &parts) {
  expr::SqlFragment result;
  QStringList sql;
  for (const expr::SqlFragment &part : parts) {
    if (part.sql.trimmed().isEmpty()) continue;
    sql << QLatin1Char('(') + part.sql + QLatin1Char(')');
    result.params += part.params;
  }
  result.sql = sql.join(QStringLiteral(" AND "));
  return result;
}

// Splits on ';' and drops blank names, so "A; B;;" gives A and B.
QStringList splitNames(const QString &names) {
  QStringList result;
  for (const QString &name : names.split(QLatin1Char(';')))
    if (!name.trimmed().isEmpty()) result << name.trimmed();
  return result;
}

// Text made only of blanks counts as empty just like null.
bool isEmptyValue(const QVariant &value) {
  return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

// Adds "term = ?" for the value's stored form to condition, or "term IS NULL" when that form
// is empty: an empty text is stored as null.
void appendEquals(expr::SqlFragment &condition, const QString &term, expr::ValueType type, const QVariant &value) {
  // The emptiness test is made on the encoded form, so a value whose encoding is empty also
  // matches NULL.
  const QVariant stored = encodeForType(type, value);
  if (!condition.sql.isEmpty()) condition.sql += QStringLiteral(" AND ");
  if (isEmptyValue(stored)) {
    condition.sql += term + QStringLiteral(" IS NULL");
  } else {
    condition.sql += term + QStringLiteral(" = ?");
    condition.params << stored;
  }
}

// Another workstation holding the database beyond the busy timeout stops an edit, a post or a
// delete the same way its lock on the row would: the user is told to try again later.
template <typename Action>
auto busyCountsAsLock(const QString &table, Action action) {
  // Only DatabaseBusy is translated into RecordLocked; every other error passes through unchanged,
  // and the result type is the action's own.
  try {
    return action();
  } catch (const DbError &error) {
    if (error.code() != ErrorCode::DatabaseBusy) throw;
    throw DbError(ErrorCode::RecordLocked,
                  QStringLiteral("Record is locked by another user (table %1: the database is busy). Try again later.")
                      .arg(table));
  }
}

} // namespace

Table::Table(Connection &connection, const QString &tableName, QObject *parent)
    : Dataset(parent), connection_(connection), tableName_(tableBaseName(tableName)) {
  // Rollbacks refresh a browsing table, and a disconnect closes it in two stages: once before the
  // database goes and once after.
  connect(&connection_, &Connection::rolledBack, this, &Table::connectionRolledBack);
  connect(&connection_, &Connection::beforeDisconnect, this, &Table::connectionClosing);
  connect(&connection_, &Connection::afterDisconnect, this, &Table::connectionClosed);
}

Table::~Table() {
  shutdown();
}

void Table::requireClosed(const char *what) const {
  // These settings shape the cursor built by openCursor, so they may change only while the table
  // is closed.
  if (isActive())
    stateError(QStringLiteral("Cannot change %1 of the open table %2").arg(QLatin1String(what), tableName_));
}

void Table::setTableName(const QString &name) {
  requireClosed("the name");
  tableName_ = tableBaseName(name);
}

void Table::setExclusive(bool exclusive) {
  requireClosed("the exclusive mode");
  exclusive_ = exclusive;
}

void Table::changeView(const std::function<void()> &undo, bool keepCurrent) {
  // A closed table just keeps the new setting for its next open. If rebuilding fails, undo
  // restores the previous setting before rethrowing, so the property still matches the view on
  // screen.
  if (!isActive()) return;
  try {
    rebuild(keepCurrent);
  } catch (...) {
    undo();
    throw;
  }
}

void Table::setIndexName(const QString &tag) {
  // The tag is compared without case, so only a real change of tag rebuilds; the current record is
  // kept.
  if (tag.compare(indexName_, Qt::CaseInsensitive) == 0) return;
  const QString old = std::exchange(indexName_, tag);
  changeView([&] { indexName_ = old; }, true);
}

void Table::setFilter(const QString &text) {
  if (text == filter_) return;
  const QString old = std::exchange(filter_, text);
  // A new filter text only changes the view while filtering is on.
  if (filtered_) changeView([&] { filter_ = old; }, false);
}

void Table::setFiltered(bool filtered) {
  if (filtered == filtered_) return;
  filtered_ = filtered;
  // Toggling filtering rebuilds only when there is filter text to apply; undo flips the flag back.
  if (!filter_.trimmed().isEmpty()) changeView([&] { filtered_ = !filtered; }, false);
}

void Table::setRange(const QVariantList &values) {
  // Always rebuilds, even for equal values. While a master source with master fields is set,
  // openCursor uses the master values instead of the range.
  const auto old = std::exchange(range_, values);
  changeView([&] { range_ = old; }, false);
}

void Table::cancelRange() {
  if (!range_) return;
  const auto old = std::exchange(range_, std::nullopt);
  changeView([&] { range_ = old; }, true);
}

void Table::setMasterSource(DataSource *source) {
  if (master_ == source) return;
  // All connections from the old master to this table are dropped, so its signals no longer
  // trigger masterChanged.
  if (master_) disconnect(master_, nullptr, this, nullptr);
  master_ = source;
  if (master_) {
    connect(master_, &DataSource::dataChanged, this, &Table::masterChanged);
    connect(master_, &DataSource::stateChanged, this, &Table::masterChanged);
    connect(master_, &DataSource::fieldChanged, this, &Table::masterChanged);
  }
  if (isActive()) rebuild(false);
}

void Table::setMasterFields(const QString &fields) {
  if (fields == masterFields_) return;
  const QString old = std::exchange(masterFields_, fields);
  changeView([&] { masterFields_ = old; }, false);
}

QVariantList Table::masterValues() const {
  Dataset *master = master_ ? master_->dataset() : nullptr;
  // No values come back when there is no master dataset, when it is inactive, or when it is empty
  // and not editing. A master that is inserting a first row can therefore still supply values.
  if (!master || !master->isActive() || (master->isEmpty() && !master->isEditing())) return {};
  QVariantList values;
  // One value per name, in the order of masterFields_, lined up with the leading key terms.
  for (const QString &name : splitNames(masterFields_)) values << master->fieldByName(name).value();
  return values;
}

void Table::masterChanged() {
  if (!isActive() || masterFields_.isEmpty()) return;
  const QVariantList values = masterValues();
  // Repeated signals for the same master row are ignored by comparing against the values the view
  // was built with.
  if (values == appliedMasterValues_) return;
  // A detail follows every move of its master: reading the structure and planning the view
  // again each time would cost more than reading its rows.
  rebuild(false, [&] { return followMaster(values); });
}

bool Table::followMaster(const QVariantList &values) {
  // Gives up without touching the view when there is no window, or when either the old or the new
  // value list is empty.
  if (!window_ || values.isEmpty() || appliedMasterValues_.isEmpty()) return false;
  QList<expr::SqlFragment> view = viewBase_;
  // viewBase_ and terms_ come from the last open, so only the master condition is swapped.
  view << prefixCondition(terms_, values);
  if (!window_->retarget(allOf(view))) return false;
  // The values are recorded only once the window has accepted the new condition.
  appliedMasterValues_ = values;
  return true;
}

void Table::connectionRolledBack() {
  // Rows posted inside the transaction are gone again: show what is stored. A record being
  // edited keeps the user's changes.
  if (state() != DatasetState::Browse) return;
  // Only a browsing table reloads.
  try {
    refresh();
  } catch (...) {
    // A rollback is usually part of unwinding another failure, which must reach the user
    // instead; the rows are read again on the next move.
  }
}

void Table::connectionClosing() {
  // A table open on a connection that is going away closes the usual way first, with its
  // events, while the database is still there.
  if (!isActive()) return;
  try {
    close();
  } catch (...) {
    // Whatever failed here, connectionClosed() below still shuts the table.
  }
}

void Table::connectionClosed() {
  // The database and its lock file are gone: the table can only close. Handlers that still
  // try to read or write fail, and nothing can be saved any more, so their errors end here.
  tableOpen_ = false;
  // tableOpen_ is cleared first so that closeCursor does not ask the closed connection to release
  // locks.
  if (!isActive()) return;
  try {
    close();
  } catch (...) {
    // If close() throws, shutdown() still ends the table.
    shutdown();
  }
}

std::optional<IndexDef> Table::chosenIndex() const {
  // An empty tag means no key order and no key search; a tag the catalog does not know throws
  // IndexTagNotFound.
  if (indexName_.isEmpty()) return std::nullopt;
  std::optional<IndexDef> index = connection_.catalog().index(tableName_, indexName_);
  if (!index)
    throw DbError(ErrorCode::IndexTagNotFound,
                  QStringLiteral("Index tag %1 not found in table %2").arg(indexName_, tableName_));
  return index;
}

QList<Table::KeyTerm> Table::keyTerms(const IndexDef &index, const expr::ColumnResolver &columns) {
  QList<KeyTerm> terms;
  for (expr::KeyPart part : expr::indexKeyToSql(index.expression, columns)) {
    // A descending index flips each part's own direction: a descending part in a descending index
    // sorts ascending.
    part.descending = part.descending != index.descending;
    KeyTerm term{part, nullptr};
    // A part matches a data field whose quoted name equals the part's text, ignoring case.
    // Expression parts keep a null field, and when several fields match, the last one wins.
    for (int i = 0; i < fieldCount(); ++i) {
      Field &candidate = field(i);
      if (candidate.kind() == FieldKind::Data &&
          quoteIdentifier(candidate.name()).compare(part.sql, Qt::CaseInsensitive) == 0)
        term.field = &candidate;
    }
    terms << term;
  }
  return terms;
}

expr::SqlFragment Table::prefixCondition(const QList<KeyTerm> &terms, const QVariantList &values) const {
  // Fewer values than key parts match a prefix of the key; more values are refused. For an index
  // on A and B, the values [1] give A = ? with 1, and [1, ""] give A = ? AND B IS NULL.
  if (values.size() > terms.size())
    stateError(QStringLiteral("The index %1 of table %2 has %3 key parts, not %4")
                   .arg(indexName_.isEmpty() ? QStringLiteral("(none)") : indexName_, tableName_)
                   .arg(terms.size()).arg(values.size()));
  expr::SqlFragment condition;
  for (int i = 0; i < values.size(); ++i) appendEquals(condition, terms[i].part.sql, terms[i].part.type, values[i]);
  return condition;
}

std::unique_ptr<DatasetCursor> Table::openCursor() {
  if (!connection_.isConnected())
    throw DbError(ErrorCode::NotConnected,
                  QStringLiteral("Table %1: the database is not connected").arg(tableName_));
  Catalog &catalog = connection_.catalog();
  if (tableName_.isEmpty() || !catalog.tableExists(tableName_))
    throw DbError(ErrorCode::TableNotFound, QStringLiteral("Table %1 not found").arg(tableName_));
  // The lock registration is made once per open table, so rebuilding the view does not register it
  // again.
  if (!tableOpen_) {
    connection_.locks().openTable(tableName_, exclusive_, this);
    tableOpen_ = true;
  }
  // One read of the table's structure serves the fields, the order, the tag's condition and
  // the filter: detail tables open again on every scroll of their master.
  const QList<FieldDef> defs = catalog.fields(tableName_);
  setDataFields(defs);
  // Cached write statements are dropped because the field list just read may differ.
  writeStatements_.clear();
  const expr::ColumnResolver resolver = columnResolverFor(defs);
  const std::optional<IndexDef> index = chosenIndex();

  QStringList columns;
  for (int i = 0; i < fieldCount(); ++i)
    if (field(i).kind() == FieldKind::Data) columns << quoteIdentifier(field(i).name());
  const QList<KeyTerm> terms = index ? keyTerms(*index, resolver) : QList<KeyTerm>();
  QList<OrderTerm> order;
  for (const KeyTerm &term : terms) {
    // A key part that is a plain field sorts on that field's slot. An expression part gets the
    // next extra column: with three data fields, upper(NAME) becomes column 3 and is appended to
    // the column list.
    OrderTerm item{term.part.sql, term.part.descending, term.field ? term.field->slot() : int(columns.size())};
    if (!term.field) columns << term.part.sql;
    order << item;
  }

  QList<expr::SqlFragment> view;
  if (index) view << expr::filterToSql(index->condition, resolver);
  if (filtered_) view << expr::filterToSql(filter_, resolver);
  // viewBase_ leaves out the master and range condition so that followMaster can swap only that
  // part.
  viewBase_ = view;
  if (master_ && !masterFields_.isEmpty()) {
    appliedMasterValues_ = masterValues();
    // A master with no current values gives the condition 0, so the detail shows no rows. Master
    // values take precedence over a range.
    view << (appliedMasterValues_.isEmpty() ? expr::SqlFragment{QStringLiteral("0"), {}}
                                            : prefixCondition(terms, appliedMasterValues_));
  } else if (range_) {
    view << prefixCondition(terms, *range_);
  }

  QStringList fieldNames;
  for (int i = 0; i < fieldCount(); ++i)
    if (field(i).kind() == FieldKind::Data) fieldNames << field(i).name();
  written_.reset();
  // written_ is made only when no extra key-expression columns were added, so the row's columns
  // are exactly the data fields.
  if (columns.size() == fieldNames.size())
    written_ = std::make_unique<WrittenRow>(connection_, tableName_, fieldNames);

  auto window = std::make_unique<RowWindow>(
      std::make_unique<TableRowSource>(connection_, tableName_, columns, order, allOf(view)));
  // The window is owned by the caller; window_ is only a reference to it, cleared in closeCursor.
  window_ = window.get();
  terms_ = terms;
  return window;
}

void Table::closeCursor() {
  window_ = nullptr;
  writeStatements_.clear();
  written_.reset();
  writtenRow_.reset();
  terms_.clear();
  viewBase_.clear();
  // Locks are released only if the table registered them and the connection is still there.
  if (tableOpen_ && connection_.isConnected()) connection_.locks().releaseAll(this);
  tableOpen_ = false;
}

TableRowSource &Table::source() const {
  // Needs an open cursor: window_ is dereferenced without a check.
  return window_->source();
}

void Table::requireKeyIndex() const {
  if (terms_.isEmpty()) stateError(QStringLiteral("Table %1 has no index chosen for a key search").arg(tableName_));
}

bool Table::findKey(const QVariantList &values) {
  requireBrowse("search a key");
  requireKeyIndex();
  // Searches with the key prefix; false when no row matches or the move to it fails.
  const std::optional<Row> row = source().firstWhere(prefixCondition(terms_, values));
  return row && gotoRow(row->id);
}

bool Table::findNearest(const QVariant &value) {
  requireBrowse("search a key");
  requireKeyIndex();
  const expr::KeyPart &part = terms_.first().part;
  expr::SqlFragment condition;
  // Only the first key part is used, and the comparison follows its direction: an ascending key
  // keeps rows at or above the value, a descending key keeps rows at or below it.
  condition.sql = part.sql + (part.descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?"));
  condition.params << encodeForType(part.type, value);
  const std::optional<Row> row = source().firstWhere(condition);
  return row && gotoRow(row->id);
}

std::optional<Bookmark> Table::findDeletedKey(const QVariantList &values) {
  requireActive("search a deleted key");
  // Uses the tag name rather than terms_, since deleted rows are searched through deletedRows, not
  // the open view.
  if (indexName_.isEmpty()) stateError(QStringLiteral("Table %1 has no index chosen for a key search").arg(tableName_));
  const std::optional<qint64> id = connection_.deletedRows().findDeleted(tableName_, indexName_, values);
  if (!id) return std::nullopt;
  return Bookmark{*id};
}

void Table::recall(const Bookmark &deleted) {
  requireBrowse("recall a record");
  if (isReadOnly()) stateError(QStringLiteral("Cannot modify a read-only dataset"));
  connection_.deletedRows().recall(tableName_, deleted.rowId);
  // The refresh brings the recalled row back into view before moving to it.
  refresh();
  gotoRow(deleted.rowId);
}

Row Table::beginEdit(const Row &row) {
  RecordLocks &locks = connection_.locks();
  // The lock is taken before the re-read, so the values returned are the ones the edit holds.
  locks.lockRow(tableName_, row.id, this);
  std::optional<Row> fresh;
  try {
    fresh = busyCountsAsLock(tableName_, [&] { return source().byId(row.id, false); });
  } catch (...) {
    // A failed re-read gives up the lock taken just above before passing the error on.
    locks.unlockRow(tableName_, row.id, this);
    throw;
  }
  // A row that is gone also frees its lock and reports RecordNotFound.
  if (!fresh) {
    locks.unlockRow(tableName_, row.id, this);
    throw DbError(ErrorCode::RecordNotFound,
                  QStringLiteral("The record of table %1 was deleted by another user").arg(tableName_));
  }
  return std::move(*fresh);
}

void Table::endEdit(qint64 rowId) {
  // Nothing to unlock once the table has been shut by a disconnect.
  if (tableOpen_ && connection_.isConnected()) connection_.locks().unlockRow(tableName_, rowId, this);
}

void Table::takeChangeReason(std::optional<AuditReason> &scope) {
  // Each reason is used once: it is cleared here. An AuditReason is built only for nonblank text
  // and lives in the caller's optional until the caller returns, which spans its write.
  const QString reason = std::exchange(changeReason_, QString());
  if (!reason.isEmpty()) scope.emplace(connection_, reason);
}

qint64 Table::writeRecord(bool isNew, qint64 rowId, const QVector<QVariant> &values,
                          const QBitArray &changed) {
  std::optional<AuditReason> because;
  takeChangeReason(because);
  return busyCountsAsLock(tableName_, [&] { return write(isNew, rowId, values, changed); });
}

Statement &Table::writeStatement(bool isNew, const QBitArray &columns) {
  // The key is 'i' or 'u' followed by the bytes of the column bits. An update of columns 0 and 2
  // out of 3 is "u" plus one byte, and every later update of that same set reuses the statement.
  QByteArray key(1, isNew ? 'i' : 'u');
  key.append(columns.bits(), (columns.size() + 7) / 8);
  auto found = writeStatements_.find(key);
  if (found != writeStatements_.end()) return found->second;
  QStringList names;
  for (int i = 0; i < columns.size(); ++i)
    if (columns.testBit(i)) names << quoteIdentifier(field(i).name());
  const QString table = quoteIdentifier(tableName_);
  QString sql;
  if (!isNew) {
    for (QString &name : names) name += QStringLiteral(" = ?");
    sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
              .arg(table, names.join(QStringLiteral(", ")), quoteIdentifier(QString::fromLatin1(kRowIdColumn)));
  } else if (names.isEmpty()) {
    // A new row with every value null gets all column defaults.
    sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
  } else {
    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(table, names.join(QStringLiteral(", ")),
                   QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
  }
  Statement statement = connection_.prepare(
      sql, (isNew ? QStringLiteral("insert into table ") : QStringLiteral("update of table ")) + tableName_);
  return writeStatements_.emplace(key, std::move(statement)).first->second;
}

qint64 Table::write(bool isNew, qint64 rowId, const QVector<QVariant> &values, const QBitArray &changed) {
  writtenRow_.reset();
  // Every value is checked before anything is written: a refusal leaves the row untouched.
  QBitArray columns(int(values.size()));
  QVariantList params;
  params.reserve(values.size() + 1);
  for (int i = 0; i < values.size(); ++i) {
    // A new row writes only its non-null values, leaving column defaults to the rest. An update
    // writes only the changed columns.
    if (isNew ? values[i].isNull() : !changed.testBit(i)) continue;
    columns.setBit(i);
    // encodeValue may refuse a value here, before any statement runs.
    params << encodeValue(field(i).def(), values[i], tableName_);
  }
  // An update with nothing changed leaves the database untouched.
  if (!isNew && params.isEmpty()) return rowId;
  // The row id goes last to fill the WHERE placeholder; bind positions start at 1.
  if (!isNew) params << rowId;
  Statement &statement = writeStatement(isNew, columns);
  for (int i = 0; i < params.size(); ++i) statement.bind(i + 1, params[i]);
  const int written = statement.exec();
  const qint64 id = isNew ? connection_.lastInsertRowId() : rowId;
  // An update that changed no rows means the row was removed after it was locked.
  if (!isNew && written == 0)
    throw DbError(ErrorCode::RecordNotFound,
                  QStringLiteral("The record of table %1 was deleted by another user").arg(tableName_));
  rememberWritten(isNew, id, columns, params);
  return id;
}

void Table::rememberWritten(bool isNew, qint64 rowId, const QBitArray &columns, const QVariantList &params) {
  if (!written_) return;
  // An update leaves the other columns as the edit read them under its lock.
  const Row *before = isNew || !window_ ? nullptr : window_->current();
  // For an update, the rest of the row comes from the window's current row, which must be the
  // written row itself.
  if (!isNew && (!before || before->id != rowId)) return;
  try {
    writtenRow_ = written_->row(rowId, columns, params, before);
  } catch (const DbError &) {
    // The row is read back instead, as it always could be.
  }
}

void Table::removeRow(const Row &row) {
  std::optional<AuditReason> because;
  takeChangeReason(because);
  RecordLocks &locks = connection_.locks();
  const bool held = locks.holdsRow(tableName_, row.id, this);
  locks.lockRow(tableName_, row.id, this);
  try {
    // Busy counts as a lock here too, so a delete that cannot run reports the row as locked.
    busyCountsAsLock(tableName_, [&] { connection_.deletedRows().remove(tableName_, row.id); });
  } catch (...) {
    // A lock the table already held, for example from an edit, is kept when the delete fails; a
    // lock taken only for this delete is released.
    if (!held) locks.unlockRow(tableName_, row.id, this);
    throw;
  }
  locks.unlockRow(tableName_, row.id, this);
}

Row Table::rowAfterPost(qint64 rowId) const {
  std::optional<Row> row = source().byId(rowId, false);
  // A row byId does not return, for example one outside the filter, becomes a Row holding only its
  // id.
  return row ? std::move(*row) : Row(rowId);
}

qint64 Table::findRow(const Field &target, const QVariant &value, LocateOptions options) {
  const QString column = quoteIdentifier(target.name());
  expr::SqlFragment condition;
  const QVariant stored = encodeForType(valueType(target.type()), value);
  if (isEmptyValue(stored)) {
    condition.sql = column + QStringLiteral(" IS NULL");
  } else {
    QString left = column;
    QString right = QStringLiteral("?");
    // PartialKey compares the first characters of the column, as many as the value has: "Smi"
    // binds 3 and then "Smi". The length is bound first to match the order of the placeholders.
    if (options.testFlag(LocateOption::PartialKey)) {
      left = QStringLiteral("substr(%1, 1, ?)").arg(column);
      condition.params << stored.toString().size();
    }
    if (options.testFlag(LocateOption::CaseInsensitive)) {
      // CaseInsensitive uppercases both sides in SQL.
      left = QStringLiteral("upper(%1)").arg(left);
      right = QStringLiteral("upper(?)");
    }
    condition.sql = left + QStringLiteral(" = ") + right;
    condition.params << stored;
  }
  const std::optional<Row> row = source().firstWhere(condition);
  // 0 means no row matched.
  return row ? row->id : 0;
}

QVariant Table::lookupValue(const QList<Field *> &keys, const QVariantList &values, const Field &result) {
  if (result.kind() != FieldKind::Data)
    stateError(QStringLiteral("Cannot look up the calculated field %1").arg(result.name()));
  expr::SqlFragment condition;
  // keys and values are matched by position, so values needs at least as many entries as keys.
  for (int i = 0; i < keys.size(); ++i)
    appendEquals(condition, quoteIdentifier(keys[i]->name()), valueType(keys[i]->type()), values[i]);
  const std::optional<Row> row = source().firstWhere(condition);
  return row ? storedToValue(result, row->value(result.slot())) : QVariant();
}

void Table::initNewRecord() {
  // A detail's new row belongs to the master's current row.
  if (!master_ || masterFields_.isEmpty()) return;
  // Only key parts that are plain fields, paired with non-null master values, are copied into the
  // new row.
  for (int i = 0; i < appliedMasterValues_.size() && i < terms_.size(); ++i)
    if (terms_[i].field && !appliedMasterValues_[i].isNull())
      terms_[i].field->setValue(appliedMasterValues_[i]);
}

} // namespace quenda::db
