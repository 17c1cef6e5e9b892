#include "db/audit_trail.h"
#include "db/audit_chain.h"
#include "db/catalog.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/error_codes.h"
#include "db/stored_time.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>
#include <mutex>
#include <sqlite3.h>

namespace quenda::db {

struct AuditTrail::Context {
  QString user;  // empty: the process's
  QString reason;
  std::optional<qint64> cause;
  qint64 lastWritten = 0;
  // The row being written follows this one (read by audit_next(), hashed by audit_hash()).
  QString previousHash;
  sqlite3_stmt *lastRow = nullptr;  // reads the last audit row; finalized before the close
};

namespace {

struct ProcessAudit {
  std::mutex mutex;
  AuditPlan plan;
  QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME", QStringLiteral("(unknown)")));
  QString reason;
  bool enabled = true;
  const QString workstation = QSysInfo::machineHostName();
};

ProcessAudit &processAudit() {
  static ProcessAudit audit;
  return audit;
}

using Context = AuditTrail::Context;

Context &contextOf(sqlite3_context *call) {
  return **static_cast<std::shared_ptr<Context> *>(sqlite3_user_data(call));
}

void resultText(sqlite3_context *call, const QString &text) {
  if (text.isEmpty()) {
    sqlite3_result_null(call);
    return;
  }
  const QByteArray utf8 = text.toUtf8();
  sqlite3_result_text(call, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A value as the trail shows it: blobs (report templates) by their size only.
QString valueText(sqlite3_value *value) {
  switch (sqlite3_value_type(value)) {
  case SQLITE_NULL:
    return {};
  case SQLITE_BLOB:
    return QStringLiteral("(binary, %1 bytes)").arg(sqlite3_value_bytes(value));
  default:
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
  }
}

void auditNow(sqlite3_context *call, int, sqlite3_value **) {
  resultText(call, storedTimestampText(QDateTime::currentDateTimeUtc()));
}

void auditUser(sqlite3_context *call, int, sqlite3_value **) {
  const QString &own = contextOf(call).user;
  if (!own.isEmpty()) return resultText(call, own);
  ProcessAudit &process = processAudit();
  const std::lock_guard lock(process.mutex);
  resultText(call, process.user);
}

void auditWorkstation(sqlite3_context *call, int, sqlite3_value **) {
  resultText(call, processAudit().workstation);
}

void auditReason(sqlite3_context *call, int, sqlite3_value **) {
  const QString &own = contextOf(call).reason;
  if (!own.isEmpty()) return resultText(call, own);
  ProcessAudit &process = processAudit();
  const std::lock_guard lock(process.mutex);
  resultText(call, process.reason);
}

void auditCause(sqlite3_context *call, int, sqlite3_value **) {
  const std::optional<qint64> cause = contextOf(call).cause;
  if (cause) sqlite3_result_int64(call, *cause);
  else sqlite3_result_null(call);
}

void auditUpdateOperation(sqlite3_context *call, int, sqlite3_value **) {
  resultText(call, contextOf(call).cause ? QStringLiteral("recalculation") : QStringLiteral("update"));
}

void auditText(sqlite3_context *call, int, sqlite3_value **args) {
  resultText(call, valueText(args[0]));
}

// "NAME=value; NAME=value" of the pairs (name, value) given whose value is not empty; a pair
// without a name brings a list made before.
void auditFields(sqlite3_context *call, int count, sqlite3_value **args) {
  QStringList parts;
  for (int i = 0; i + 1 < count; i += 2) {
    const QString value = valueText(args[i + 1]);
    if (value.isEmpty()) continue;
    if (sqlite3_value_type(args[i]) == SQLITE_NULL) parts << value;
    else parts << valueText(args[i]) + QLatin1Char('=') + value;
  }
  resultText(call, parts.join(QStringLiteral("; ")));
}

void auditJoin(sqlite3_context *call, int count, sqlite3_value **args) {
  QStringList parts;
  for (int i = 0; i < count; ++i) {
    const QString part = valueText(args[i]).trimmed();
    if (!part.isEmpty()) parts << part;
  }
  resultText(call, parts.join(QStringLiteral(" / ")));
}

// The number of the audit row about to be written: the last row's + 1, read inside the
// writing statement (so inside its transaction); its hash is kept for audit_hash(). Read by a
// statement of its own, because an INSERT that selects from its own table buffers every row.
void auditNext(sqlite3_context *call, int, sqlite3_value **) {
  Context &context = contextOf(call);
  if (!context.lastRow) {
    const QByteArray sql = QStringLiteral("SELECT AuditNo, Hash FROM %1 ORDER BY %2 DESC LIMIT 1")
                               .arg(QLatin1String(kAuditTable), QLatin1String(kRowIdColumn))
                               .toUtf8();
    if (sqlite3_prepare_v3(sqlite3_context_db_handle(call), sql.constData(), -1, SQLITE_PREPARE_PERSISTENT,
                           &context.lastRow, nullptr) != SQLITE_OK)
      return sqlite3_result_error(call, "cannot read the last audit row", -1);
  }
  qint64 next = 1;
  context.previousHash.clear();
  const int rc = sqlite3_step(context.lastRow);
  if (rc == SQLITE_ROW) {
    next = sqlite3_column_int64(context.lastRow, 0) + 1;
    context.previousHash = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(context.lastRow, 1)));
  }
  sqlite3_reset(context.lastRow);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite3_result_error(call, "cannot read the last audit row", -1);
  sqlite3_result_int64(call, next);
}

// (the row's values, its number first): the row's hash over the previous row's. Remembers the
// number as the last one this connection wrote.
void auditHash(sqlite3_context *call, int count, sqlite3_value **args) {
  QVariantList values;
  for (int i = 0; i < count; ++i) {
    switch (sqlite3_value_type(args[i])) {
    case SQLITE_NULL: values << QVariant(); break;
    case SQLITE_INTEGER: values << QVariant(qint64(sqlite3_value_int64(args[i]))); break;
    default: values << QVariant(valueText(args[i]));
    }
  }
  Context &context = contextOf(call);
  context.lastWritten = sqlite3_value_int64(args[0]);
  resultText(call, auditRowHash(context.previousHash, values));
}

void registerFunctions(sqlite3 *db, const std::shared_ptr<Context> &context) {
  struct Function {
    const char *name;
    int arguments;
    bool deterministic;
    void (*call)(sqlite3_context *, int, sqlite3_value **);
  };
  static constexpr Function functions[] = {
      {"audit_now", 0, false, auditNow},
      {"audit_user", 0, false, auditUser},
      {"audit_workstation", 0, false, auditWorkstation},
      {"audit_reason", 0, false, auditReason},
      {"audit_cause", 0, false, auditCause},
      {"audit_update_op", 0, false, auditUpdateOperation},
      {"audit_text", 1, true, auditText},
      {"audit_fields", -1, true, auditFields},
      {"audit_join", -1, true, auditJoin},
      {"audit_next", 0, false, auditNext},
      {"audit_hash", -1, false, auditHash},
  };
  for (const Function &f : functions) {
    const int rc = sqlite3_create_function_v2(
        db, f.name, f.arguments, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
        new std::shared_ptr<Context>(context), f.call, nullptr, nullptr,
        [](void *data) { delete static_cast<std::shared_ptr<Context> *>(data); });
    if (rc != SQLITE_OK)
      throw DbError(ErrorCode::SqlError, QStringLiteral("Cannot register the audit function %1").arg(QLatin1String(f.name)));
  }
}

QString rowExpression(const QString &expression, const QString &row) {
  static const QRegularExpression field(QStringLiteral("\\bR\\."));
  return QString(expression).replace(field, row + QLatin1Char('.'));
}

// Trigger bodies take no parameters: table and field names go in as literals.
QString literal(const QString &text) {
  return sqlLiteral(text);
}

struct Naming {
  QString key, component, detail, sheet;
};

// One trigger statement writing an audit row for the row "NEW" or "OLD" of table, when the
// condition where holds: it is tested before any value of the row is worked out.
QString auditInsert(const QString &table, const Naming &naming, const QString &field, const QString &oldValue,
                    const QString &newValue, const QString &operation, const QString &where = {}) {
  static const QString fields = auditFieldNames().join(QStringLiteral(", "));
  static const QString values = QStringLiteral("v.t, v.u, v.w, v.tb, v.k, v.c, v.s, audit_join(v.c, v.d), v.f, v.o, v.nv, v.op, v.r, v.cb");
  // Both LIMITs keep the values' subquery whole (not copied into each place it is used), so
  // every function in it (the time!) runs once per row. audit_next() gives the same number and
  // previous hash however often it runs before the row is inserted.
  return QStringLiteral("INSERT INTO %1 (%2) SELECT n.no, %3, audit_hash(n.no, %3) "
                        "FROM (SELECT audit_now() AS t, audit_user() AS u, audit_workstation() AS w, %4 AS tb, "
                        "audit_text(%5) AS k, audit_text(%6) AS c, CAST(%7 AS INTEGER) AS s, %8 AS d, %9 AS f, "
                        "%10 AS o, %11 AS nv, %12 AS op, audit_reason() AS r, audit_cause() AS cb%13 LIMIT 1) v, "
                        "(SELECT audit_next() AS no) n LIMIT 1;")
      .arg(QLatin1String(kAuditTable), fields, values, literal(table), naming.key, naming.component, naming.sheet,
           naming.detail, field, oldValue, newValue, operation,
           where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

// Whether every field the naming reads of the row ("R.Field") is one of fields.
bool readsOnly(const AuditedTable &naming, const QList<FieldDef> &fields) {
  static const QRegularExpression read(QStringLiteral("\\bR\\.(\\w+)"));
  QStringList have;
  for (const FieldDef &f : fields) have << f.name.toLower();
  for (const QString &e : QStringList{naming.key, naming.component, naming.sheet} + naming.detail)
    for (auto it = read.globalMatch(e); it.hasNext();)
      if (!have.contains(it.next().captured(1).toLower())) return false;
  return true;
}

QString triggerName(const QString &kind, const QString &table) {
  return quoteIdentifier(QStringLiteral("__audit_%1_%2").arg(kind, table));
}

} // namespace

QStringList auditFieldNames() {
  return {QStringLiteral("AuditNo"),        QStringLiteral("Changed_On"),   QStringLiteral("UserName"),
          QStringLiteral("Workstation"),    QStringLiteral("TableName"),    QStringLiteral("Record_Key"),
          QStringLiteral("Component_Number"), QStringLiteral("SheetNo"),  QStringLiteral("Identification"),
          QStringLiteral("Field_Name"),     QStringLiteral("Old_Value"),    QStringLiteral("New_Value"),
          QStringLiteral("Operation"),      QStringLiteral("Reason"),       QStringLiteral("Caused_By"),
          QStringLiteral("Hash")};
}

void setAuditPlan(const AuditPlan &plan) {
  ProcessAudit &process = processAudit();
  const std::lock_guard lock(process.mutex);
  process.plan = plan;
}

void setAuditEnabled(bool enabled) {
  ProcessAudit &process = processAudit();
  const std::lock_guard lock(process.mutex);
  process.enabled = enabled;
}

void setAuditUser(const QString &user) {
  ProcessAudit &process = processAudit();
  const std::lock_guard lock(process.mutex);
  process.user = user.trimmed();
}

void setAuditReason(const QString &reason) {
  ProcessAudit &process = processAudit();
  const std::lock_guard lock(process.mutex);
  process.reason = reason.trimmed();
}

std::optional<QString> auditReasonText(const QString &typed) {
  const QString reason = typed.trimmed();
  if (reason.isEmpty()) return std::nullopt;
  return reason;
}

AuditTrail::AuditTrail(Connection &connection)
    : connection_(connection), context_(std::make_shared<Context>()) {}

AuditTrail::~AuditTrail() {
  // Before the connection closes: an open statement would keep the file open.
  sqlite3_finalize(std::exchange(context_->lastRow, nullptr));
}

void AuditTrail::install() {
  bool enabled = true;
  {
    ProcessAudit &process = processAudit();
    const std::lock_guard lock(process.mutex);
    plan_ = process.plan;
    enabled = process.enabled;
  }
  registerFunctions(connection_.handle(), context_);
  Catalog &catalog = connection_.catalog();
  if (!enabled || !catalog.tableExists(QLatin1String(kAuditTable))) return;
  QStringList have;
  for (const FieldDef &f : catalog.fields(QLatin1String(kAuditTable))) have << f.name.toLower();
  for (const QString &name : auditFieldNames())
    if (!have.contains(name.toLower())) return;  // the structure check adds them; audited from the next connect

  const QString audit = quoteIdentifier(QLatin1String(kAuditTable));
  for (const char *event : {"UPDATE", "DELETE"})
    connection_.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE %2 ON main.%3 BEGIN "
                                    "SELECT RAISE(ABORT, 'The audit trail cannot be changed'); END")
                         .arg(triggerName(QStringLiteral("keep_%1").arg(QLatin1String(event)), QLatin1String(kAuditTable)),
                              QLatin1String(event), audit),
                     {}, QStringLiteral("Protecting the audit trail"));
  for (const QString &table : catalog.listTables()) {
    if (table.compare(QLatin1String(kAuditTable), Qt::CaseInsensitive) == 0 ||
        plan_.skippedTables.contains(table, Qt::CaseInsensitive))
      continue;
    AuditedTable naming{.table = table};
    for (const AuditedTable &t : plan_.tables)
      if (t.table.compare(table, Qt::CaseInsensitive) == 0) naming = t;
    // An older database whose structure check has not yet added a field the naming reads is
    // audited by the row's identity until the check runs and installs again.
    if (!readsOnly(naming, catalog.fields(table))) naming = AuditedTable{.table = table, .secretFields = naming.secretFields};
    installTable(table, naming);
  }
}

void AuditTrail::installTable(const QString &table, const AuditedTable &naming) {
  const auto named = [&](const QString &row) {
    const auto expr = [&](const QString &e) { return e.isEmpty() ? QStringLiteral("NULL") : rowExpression(e, row); };
    QStringList detail;
    for (const QString &part : naming.detail) detail << expr(part);
    return Naming{naming.key.isEmpty() ? row + QLatin1Char('.') + quoteIdentifier(QLatin1String(kRowIdColumn))
                                       : rowExpression(naming.key, row),
                  expr(naming.component),
                  detail.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("audit_join(%1)").arg(detail.join(QStringLiteral(", "))),
                  expr(naming.sheet)};
  };
  const QList<FieldDef> fields = connection_.catalog().fields(table);
  const auto fieldList = [&](const QString &row) {
    // SQL functions take at most 127 arguments: the pairs go in groups.
    QStringList groups, pairs;
    const auto flush = [&] {
      if (!pairs.isEmpty()) groups << QStringLiteral("NULL, audit_fields(%1)").arg(pairs.join(QStringLiteral(", ")));
      pairs.clear();
    };
    for (const FieldDef &f : fields) {
      if (naming.secretFields.contains(f.name, Qt::CaseInsensitive)) continue;
      pairs << literal(f.name) + QStringLiteral(", ") + row + QLatin1Char('.') + quoteIdentifier(f.name);
      if (pairs.size() == 60) flush();
    }
    flush();
    return QStringLiteral("audit_fields(%1)").arg(groups.join(QStringLiteral(", ")));
  };
  // An automatic number is given by an update just after the insert: the insert is recorded
  // then, numbered.
  QStringList numbered;
  for (const FieldDef &f : fields)
    if (f.type == FieldType::AutoInc) numbered << quoteIdentifier(f.name);
  const auto allSet = [&](const QString &row, const char *test) {
    QStringList parts;
    for (const QString &f : numbered) parts << row + QLatin1Char('.') + f + QLatin1String(test);
    return parts.join(QStringLiteral(" AND "));
  };

  const QString target = QStringLiteral("main.") + quoteIdentifier(table);
  const QString context = QStringLiteral("Auditing table ") + table;
  const auto create = [&](const QString &kind, const QString &event, const QString &when, const QString &body) {
    connection_.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(triggerName(kind, table)), {}, context);
    connection_.exec(QStringLiteral("CREATE TEMP TRIGGER %1 AFTER %2 ON %3%4 BEGIN %5 END")
                         .arg(triggerName(kind, table), event, target,
                              when.isEmpty() ? QString() : QStringLiteral(" WHEN ") + when, body),
                     {}, context);
  };
  const QString insertRow = auditInsert(table, named(QStringLiteral("NEW")), QStringLiteral("NULL"), QStringLiteral("NULL"),
                                        fieldList(QStringLiteral("NEW")), QStringLiteral("'insert'"));
  create(QStringLiteral("i"), QStringLiteral("INSERT"), numbered.isEmpty() ? QString() : allSet(QStringLiteral("NEW"), " IS NOT NULL"),
         insertRow);
  if (!numbered.isEmpty())
    create(QStringLiteral("n"), QStringLiteral("UPDATE"),
           QStringLiteral("(%1) AND NOT (%2)").arg(allSet(QStringLiteral("NEW"), " IS NOT NULL"), allSet(QStringLiteral("OLD"), " IS NOT NULL")),
           insertRow);

  // One trigger per field, taken only when an UPDATE sets the field and changes it: an update
  // of a few fields costs a few tests, not a statement per field of the table.
  for (const FieldDef &f : fields) {
    if (f.type == FieldType::AutoInc || plan_.skippedFields.contains(f.name, Qt::CaseInsensitive)) continue;
    const QString column = quoteIdentifier(f.name);
    const bool secret = naming.secretFields.contains(f.name, Qt::CaseInsensitive);
    QString when = QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(column);
    if (!numbered.isEmpty()) when += QStringLiteral(" AND NOT (%1)").arg(allSet(QStringLiteral("OLD"), " IS NULL"));
    create(QStringLiteral("u_") + f.name, QStringLiteral("UPDATE OF ") + column, when,
           auditInsert(table, named(QStringLiteral("NEW")), literal(f.name),
                       secret ? QStringLiteral("NULL") : QStringLiteral("audit_text(OLD.%1)").arg(column),
                       secret ? QStringLiteral("NULL") : QStringLiteral("audit_text(NEW.%1)").arg(column),
                       QStringLiteral("audit_update_op()")));
  }
  create(QStringLiteral("d"), QStringLiteral("DELETE"), {},
         auditInsert(table, named(QStringLiteral("OLD")), QStringLiteral("NULL"), fieldList(QStringLiteral("OLD")),
                     QStringLiteral("NULL"), QStringLiteral("'delete'")));
}

void AuditTrail::setUser(const QString &user) {
  context_->user = user.trimmed();
}

qint64 AuditTrail::lastWritten() const {
  return context_->lastWritten;
}

bool AuditTrail::hasCause() const {
  return context_->cause.has_value();
}

AuditReason::AuditReason(Connection &connection, const QString &reason)
    : context_(connection.audit().context_), previous_(context_->reason) {
  const std::optional<QString> text = auditReasonText(reason);
  if (!text) throw DbError(ErrorCode::ValueRefused, QStringLiteral("A reason for the change is required"));
  context_->reason = *text;
}

AuditReason::~AuditReason() {
  context_->reason = previous_;
}

AuditCause::AuditCause(Connection &connection)
    : context_(connection.audit().context_), previous_(context_->cause) {
  if (!context_->cause) context_->cause = context_->lastWritten;
}

AuditCause::AuditCause(Connection &connection, qint64 cause)
    : context_(connection.audit().context_), previous_(context_->cause) {
  if (!context_->cause) context_->cause = cause;
}

AuditCause::~AuditCause() {
  context_->cause = previous_;
}

} // namespace quenda::db
