#pragma once
#include "db/dataset_cursor.h"
#include "db/field.h"
#include <QBitArray>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quenda::db {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// A position that survives refreshes and re-reads: the row's hidden identity.
struct Bookmark {
  qint64 rowId = 0;
  bool isValid() const { return rowId != 0; }
  bool operator==(const Bookmark &) const = default;
};

// A row as a grid shows it, read by Dataset::peekRows.
struct PeekedRow {
  Bookmark bookmark;
  QVector<QVariant> values;  // per field, in field order, as Field::value() gives it
  QStringList texts;         // per field, as Field::displayText() gives it
};

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// The cursor model shared by tables and queries: one current record, a state (inactive,
// browse, edit, insert), navigation with Bof/Eof, editing through a record buffer, fields with
// typed access, calculated and look-up fields, and events.
//
// Events are assignable handlers. A before* handler (and onNewRecord) may throw Abort: the
// action is abandoned, the dataset stays as it was, and the Abort travels on to the caller,
// whose code after the call must not run as if the action had happened (the outermost
// handler ignores Abort, so the user sees nothing).
//
// Controls learn of changes through the signals, usually via a DataSource. Between
// disableControls() and the matching enableControls() no signal is sent; the last
// enableControls() then announces the state and the record once. Events still run.
class Dataset : public QObject {
  Q_OBJECT
public:
  using Event = std::function<void(Dataset &)>;

  ~Dataset() override;

  void open();
  void close();
  void setActive(bool active) { active ? open() : close(); }
  bool isActive() const { return state_ != DatasetState::Inactive; }
  DatasetState state() const { return state_; }
  bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }

  void first();
  void last();
  void next();
  void prior();
  // Moves up to |distance| rows; returns how many rows it moved (negative backwards).
  int moveBy(int distance);
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  bool isEmpty() const { return cursor_ == nullptr || cursor_->current() == nullptr; }
  // Visible rows; counted on demand.
  int recordCount();
  // 1-based position of the current row; 0 when empty or inserting.
  int recNo();

  Bookmark bookmark() const;
  // False when the row is gone or outside the current view; the position is then unchanged.
  bool gotoBookmark(const Bookmark &bookmark);
  bool bookmarkValid(const Bookmark &bookmark);
  // Up to count rows from the 0-based position `from` in the current order, as they show when
  // current (calculated and look-up fields included), read without moving the current record
  // and without events or signals: grids paint the rows they show this way. While a record is
  // edited or inserted, the other rows show their stored values.
  QVector<PeekedRow> peekRows(int from, int count);

  // Moves to the first row (in the current order) whose field equals value; false leaves
  // the position unchanged.
  bool locate(const QString &fieldName, const QVariant &value, LocateOptions options = {});
  // The value of resultField in the first row whose keyFields ("A;B") equal keyValues,
  // without moving; null when there is none.
  QVariant lookup(const QString &keyFields, const QVariantList &keyValues,
                  const QString &resultField);

  // Reads the rows again; stays on the current row (or the one that now follows its place).
  void refresh();
  // Refreshes while browsing when the data changed since the rows were read (another
  // workstation committed, a change through this connection elsewhere, a rollback); true when
  // it did. Grids call it now and then, so what they show follows other workstations.
  bool refreshIfChanged();

  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disableCount_ > 0; }

  void append();
  void insert();
  // Editing an empty dataset inserts, as users expect of an empty grid.
  void edit();
  void post();
  void cancel();
  void deleteRecord();
  // Whether the record being edited or inserted has changes.
  bool isModified() const { return modified_; }
  // Whether the field's value was set since the edit began.
  bool isChanged(const Field &field) const;
  virtual bool isReadOnly() const { return true; }
  bool canModify() const { return isActive() && !isReadOnly(); }

  int fieldCount() const { return int(fields_.size()); }
  Field &field(int index) const { return *fields_.at(size_t(index)); }
  Field *findField(const QString &name) const;
  // DbError FieldNotFound for an unknown name.
  Field &fieldByName(const QString &name) const;
  // Calculated and look-up fields live as long as the dataset (also across close and open);
  // they can be added only while it is closed.
  Field &addCalculatedField(const QString &name, FieldType type, int length = 0,
                            int decimals = 0);
  Field &addLookupField(const QString &name, FieldType type, int length,
                        const LookupDef &lookup);

  // A number for the program's own bookkeeping (e.g. the sticky edit mark).
  int tag = 0;

  Event beforeOpen, afterOpen, beforeClose, afterClose;
  Event beforeInsert, afterInsert, onNewRecord;
  Event beforeEdit, afterEdit, beforePost, afterPost, beforeCancel, afterCancel;
  Event beforeDelete, afterDelete, beforeScroll, afterScroll;
  // Fills the calculated fields of the current record (Field::setValue is allowed there).
  Event onCalcFields;

signals:
  void stateChanged();
  // The current record is another one, or its contents changed as a whole.
  void dataChanged();
  void fieldChanged(quenda::db::Field *field);
  // Sent before a post: controls write what the user typed into the record.
  void updateRecordRequested();

protected:
  explicit Dataset(QObject *parent = nullptr);

  // --- what tables and queries provide ---
  // Creates the fields (setDataFields) and the cursor.
  virtual std::unique_ptr<DatasetCursor> openCursor() = 0;
  virtual void closeCursor() {}
  // Locks and re-reads the current row before editing; returns the fresh row.
  virtual Row beginEdit(const Row &row);
  // Writes the record buffer; returns the row's identity. isNew: an insert.
  virtual qint64 writeRecord(bool isNew, qint64 rowId, const QVector<QVariant> &values,
                             const QBitArray &changed);
  // Releases what beginEdit took.
  virtual void endEdit(qint64 rowId);
  virtual void removeRow(const Row &row);
  // The identity of the first row (current order) matching, or 0.
  virtual qint64 findRow(const Field &field, const QVariant &value, LocateOptions options) = 0;
  virtual QVariant lookupValue(const QList<Field *> &keys, const QVariantList &values,
                               const Field &result) = 0;
  // Names the data in error texts (the table name).
  virtual QString contextName() const { return objectName(); }
  // Sets fields of a new record before onNewRecord (e.g. a detail's link fields).
  virtual void initNewRecord() {}
  // The stored row of a posted record (identity and values), used to find its place.
  virtual Row rowAfterPost(qint64 rowId) const;
  // The row the last writeRecord() stored, when it is known without reading it; asked once
  // after each write.
  virtual std::optional<Row> takeWrittenRow() { return std::nullopt; }

  // Replaces the data fields (keeping Field objects whose name and definition stay the same,
  // so pointers held by controls survive a re-open).
  void setDataFields(const QList<FieldDef> &defs, const QVector<bool> &decodeAsStored = {});
  QList<Field *> fieldList(const QString &names) const;  // "A;B" -> fields, FieldNotFound
  // A data field's program value of a stored column value.
  QVariant storedToValue(const Field &field, const QVariant &stored) const;
  DatasetCursor *cursor() const { return cursor_.get(); }
  // Reopens the cursor's view after a change of index, range, filter or master row.
  // keepCurrent: stay on the current row when it is still visible; else go to the first.
  // retarget, when given, may point the open cursor at the new view instead (true when it
  // did); otherwise a new cursor is opened.
  void rebuild(bool keepCurrent, const std::function<bool()> &retarget = {});
  void requireActive(const char *action) const;
  void requireBrowse(const char *action);  // posts or cancels a pending edit first
  [[noreturn]] void stateError(const QString &message) const;
  // Moves to the row with this identity as a scroll (events and notifications); false when
  // the view does not show it.
  bool gotoRow(qint64 id);
  // For destructors: closes without events or signals.
  void shutdown();

private:
  friend class Field;
  QVariant fieldValue(const Field &field) const;
  // The current row's stored value of a data field while browsing; null otherwise.
  QVariant storedValue(const Field &field) const;
  void setFieldValue(Field &field, const QVariant &value);
  QVariant convertForField(const Field &field, const QVariant &value) const;

  void startInsert();
  // Back to browsing: the record buffer and the edited row's identity are dropped.
  void leaveEditing();
  void afterMove(bool moved);
  void calculateFields();
  void notifyState();
  void notifyData();
  void setState(DatasetState state);
  void fire(const Event &event);
  void checkBrowseMode();
  bool positionedOn(bool hasRow);

  DatasetState state_ = DatasetState::Inactive;
  std::unique_ptr<DatasetCursor> cursor_;
  std::vector<std::unique_ptr<Field>> fields_;
  int dataFieldCount_ = 0;
  QVector<bool> decodeAsStored_;  // per data field: no catalog definition, value as stored
  bool bof_ = true;
  bool eof_ = true;
  int disableCount_ = 0;
  bool pendingState_ = false;
  bool pendingData_ = false;

  QVector<QVariant> buffer_;  // data field values while editing or inserting
  QBitArray changed_;
  bool modified_ = false;
  qint64 editRowId_ = 0;
  Row insertReturn_;          // where an insert started, for cancel
  bool hadRowBeforeInsert_ = false;
  QVector<QVariant> calcValues_;
  bool calculating_ = false;
};

} // namespace quenda::db

Q_DECLARE_OPERATORS_FOR_FLAGS(quenda::db::LocateOptions)
