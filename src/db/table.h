#pragma once
#include "db/data_source.h"
#include "db/dataset.h"
#include "db/expr/expression.h"
#include "db/statement.h"
#include "db/written_row.h"
#include <QPointer>
#include <functional>
#include <optional>
#include <unordered_map>

namespace quenda::db {

class AuditReason;
class Connection;
class RowWindow;
class TableRowSource;

// One table of a connection's database as a dataset, read in the order of an index tag and
// narrowed by an optional range on the index's leading key parts, a master link (the range
// follows the master's current row) and a filter expression.
//
// Editing takes the row's record lock (another owner: DbError 5035 at once) and re-reads the
// row under it, so nobody's change is lost; post and cancel release the lock. Post checks
// every value against its field and writes in one statement; a duplicate unique key is
// DbError 7057. Delete moves the row into the deleted store, from which a key search
// "including deleted" can recall it.
class Table : public Dataset {
  Q_OBJECT
public:
  explicit Table(Connection &connection, const QString &tableName = {}, QObject *parent = nullptr);
  ~Table() override;

  Connection &connection() const { return connection_; }

  // A table file name such as "COMPONENTS.adt" or a base name; matched without regard to
  // case. Only while closed.
  void setTableName(const QString &name);
  QString tableName() const { return tableName_; }

  // An index tag, or empty for the order rows were added in. Switching while open keeps the
  // current record; an unknown tag is DbError 7009.
  void setIndexName(const QString &tag);
  QString indexName() const { return indexName_; }

  // Open exclusive (nobody else may open the table) or shared. Only while closed.
  void setExclusive(bool exclusive);
  bool isExclusive() const { return exclusive_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool isReadOnly() const override { return readOnly_; }

  // A filter expression; applied while filtered is on. A malformed text is refused with the
  // expression error and the view stays as it was.
  void setFilter(const QString &text);
  QString filter() const { return filter_; }
  void setFiltered(bool filtered);
  bool isFiltered() const { return filtered_; }

  // Exact search on the current index: values for its first key parts. Moves to the first
  // matching row in the view; false leaves the position unchanged.
  bool findKey(const QVariantList &values);
  // Incremental search on the current index: moves to the first row of the view whose first
  // key part is at or after value in the index order; false leaves the position unchanged.
  bool findNearest(const QVariant &value);
  // The most recently deleted row whose key (current index) equals values.
  std::optional<Bookmark> findDeletedKey(const QVariantList &values);
  // Puts a deleted row back and moves to it when the view shows it.
  void recall(const Bookmark &deleted);

  // Narrows the view to rows whose first key parts equal values.
  void setRange(const QVariantList &values);
  void cancelRange();
  bool hasRange() const { return range_.has_value(); }

  // Detail link: the view is the range of the index's first key parts equal to the master
  // dataset's masterFields ("A;B") of its current row, and follows the master's scrolling.
  void setMasterSource(DataSource *source);
  DataSource *masterSource() const { return master_; }
  void setMasterFields(const QString &fields);
  QString masterFields() const { return masterFields_; }

  // The audit trail's reason for the next post or delete, forgotten once it is written or
  // fails.
  void setChangeReason(const QString &reason) { changeReason_ = reason; }

protected:
  std::unique_ptr<DatasetCursor> openCursor() override;
  void closeCursor() override;
  Row beginEdit(const Row &row) override;
  qint64 writeRecord(bool isNew, qint64 rowId, const QVector<QVariant> &values,
                     const QBitArray &changed) override;
  void endEdit(qint64 rowId) override;
  void removeRow(const Row &row) override;
  qint64 findRow(const Field &field, const QVariant &value, LocateOptions options) override;
  QVariant lookupValue(const QList<Field *> &keys, const QVariantList &values,
                       const Field &result) override;
  void initNewRecord() override;
  Row rowAfterPost(qint64 rowId) const override;
  std::optional<Row> takeWrittenRow() override { return std::exchange(writtenRow_, std::nullopt); }
  QString contextName() const override { return tableName_; }

private:
  struct KeyTerm {
    expr::KeyPart part;
    Field *field = nullptr;  // the field the term reads, when it is a plain field
  };
  void requireClosed(const char *what) const;
  // The reason set for this write, given to the audit trail while scope lives.
  void takeChangeReason(std::optional<AuditReason> &scope);
  qint64 write(bool isNew, qint64 rowId, const QVector<QVariant> &values, const QBitArray &changed);
  // The INSERT (or UPDATE) of exactly these columns, prepared once per open view.
  Statement &writeStatement(bool isNew, const QBitArray &columns);
  // Keeps the row just written when its stored values are known without reading it.
  void rememberWritten(bool isNew, qint64 rowId, const QBitArray &columns, const QVariantList &params);
  // Applies a change of the view to an open table; when the new view cannot be built the
  // change is undone and the error passed on.
  void changeView(const std::function<void()> &undo, bool keepCurrent);
  // The chosen index tag's definition; nullopt without one, DbError 7009 for an unknown tag.
  std::optional<IndexDef> chosenIndex() const;
  QList<KeyTerm> keyTerms(const IndexDef &index, const expr::ColumnResolver &columns);
  void requireKeyIndex() const;
  expr::SqlFragment prefixCondition(const QList<KeyTerm> &terms, const QVariantList &values) const;
  QVariantList masterValues() const;
  void masterChanged();
  // Points the open cursor at the master's new row when the view's SQL stays the same.
  bool followMaster(const QVariantList &values);
  void connectionRolledBack();
  void connectionClosing();
  void connectionClosed();
  TableRowSource &source() const;

  Connection &connection_;
  QString tableName_;
  QString indexName_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  QString filter_;
  bool filtered_ = false;
  std::optional<QVariantList> range_;
  QPointer<DataSource> master_;
  QString masterFields_;
  QVariantList appliedMasterValues_;
  QList<KeyTerm> terms_;  // of the open view
  QList<expr::SqlFragment> viewBase_;  // the open view's parts but the master's
  bool tableOpen_ = false;
  RowWindow *window_ = nullptr;  // the cursor, owned by the dataset
  // By statement kind and written columns; the field list they name holds until the next open.
  std::unordered_map<QByteArray, Statement> writeStatements_;
  // Set while the open view reads nothing but the fields.
  std::unique_ptr<WrittenRow> written_;
  std::optional<Row> writtenRow_;
  QString changeReason_;
};

} // namespace quenda::db
