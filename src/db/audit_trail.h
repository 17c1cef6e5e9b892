#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

namespace quenda::db {

class Connection;

// The append-only table of every change made to a database, kept when the database has it.
inline constexpr const char *kAuditTable = "AUDIT_TRAIL";
// Its fields, in the order of auditRowValues().
QStringList auditFieldNames();

// How the rows of one table are named in the audit trail. Each expression is SQL over the
// changed row, whose fields are written "R.Field"; an empty expression leaves the column empty.
struct AuditedTable {
  QString table{};
  QString key{};        // the record key; empty: the row's hidden identity
  QString component{};  // the component number the row belongs to
  QStringList detail{};  // the rest of a readable identification (exam code, test date, ...)
  QString sheet{};      // the number of the data sheet the row belongs to
  QStringList secretFields{};  // a change is recorded, its values never (password hashes)
};

// Which tables are audited and how their rows are named. Tables not listed are audited with
// their hidden identity as record key.
struct AuditPlan {
  QList<AuditedTable> tables;
  QStringList skippedTables;  // work tables of a session, the structure revision
  QStringList skippedFields;  // record stamps that every change writes anew
};

// For connections made from now on.
void setAuditPlan(const AuditPlan &plan);
// Whether connections made from now on keep the trail (on unless switched off). Only the
// benchmarks switch it off, to measure what the trail costs.
void setAuditEnabled(bool enabled);
// The name written as the user of a change by every connection of this process that was
// given none of its own (the operating system's user until the program's user logs in).
void setAuditUser(const QString &user);
// The reason written with every change of this process that is given none of its own (the
// batch tool's --reason); empty: none.
void setAuditReason(const QString &reason);

// The audit trail of one connection. Every insert, update and delete of an audited table,
// whether a dataset posts it or SQL makes it, writes its audit rows in the same statement,
// so a rollback or a crash keeps both or neither. An insert writes one row holding the new
// record's fields, a delete one holding the old record's, an update one row per changed
// field. Each row carries a SHA-256 over itself and the previous row's hash; the previous row
// is read inside the writing transaction, which other workstations wait for, so they all
// extend one chain.
//
// The trail is active when the database has the audit table with every field of
// auditFieldNames() on connect; tables created later are audited from the next connect.
// Through this connection the audit rows can be neither changed nor deleted.
class AuditTrail {
public:
  explicit AuditTrail(Connection &connection);
  ~AuditTrail();
  AuditTrail(const AuditTrail &) = delete;
  AuditTrail &operator=(const AuditTrail &) = delete;

  // Registers the SQL functions and installs the triggers when the database has the table.
  void install();

  // This connection's user instead of the process's.
  void setUser(const QString &user);
  // The number of the last audit row this connection wrote; 0 before the first.
  qint64 lastWritten() const;
  // Whether an AuditCause lives: the changes now made are consequences of another.
  bool hasCause() const;

  struct Context;

private:
  friend class AuditReason;
  friend class AuditCause;
  void installTable(const QString &table, const AuditedTable &naming);

  Connection &connection_;
  std::shared_ptr<Context> context_;
  AuditPlan plan_;
};

// While it lives, the changes of the connection carry this reason. A reason of blanks only
// is refused (DbError ValueRefused): a reason asked for must say something.
class AuditReason {
public:
  AuditReason(Connection &connection, const QString &reason);
  ~AuditReason();
  AuditReason(const AuditReason &) = delete;
  AuditReason &operator=(const AuditReason &) = delete;

private:
  std::shared_ptr<AuditTrail::Context> context_;
  QString previous_;
};

// While it lives, the changes of the connection follow from the change whose audit row was
// written last when it began: they name that row as their cause, and updates are recorded
// as recalculations. Nested causes keep the outermost.
class AuditCause {
public:
  explicit AuditCause(Connection &connection);
  // The changes follow from the change whose (last) audit row has this number.
  AuditCause(Connection &connection, qint64 cause);
  ~AuditCause();
  AuditCause(const AuditCause &) = delete;
  AuditCause &operator=(const AuditCause &) = delete;

private:
  std::shared_ptr<AuditTrail::Context> context_;
  std::optional<qint64> previous_;
};

// A reason as a user typed it: trimmed; nullopt when nothing but blanks remains.
std::optional<QString> auditReasonText(const QString &typed);

} // namespace quenda::db
