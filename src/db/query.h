#pragma once
#include "db/dataset.h"
#include "db/sql_params.h"
#include "db/statement.h"
#include <QMap>
#include <optional>

namespace quenda::db {

class Connection;
class QueryRows;

// SQL text with named parameters (":name") on one connection. A statement that returns rows
// is opened as a read-only dataset whose fields take their types from the catalog where a
// column is a table's field, else from the values SQLite returns; others run with execSql().
//
// A parameter declared with a type (the D/S/I/N letters of the stored scripts) converts the
// value it is given and refuses one of another kind (DbError 7210); an undeclared parameter
// takes any value as it is. Every parameter of the statement needs a value.
class Query : public Dataset {
  Q_OBJECT
public:
  explicit Query(Connection &connection, QObject *parent = nullptr);
  ~Query() override;

  Connection &connection() const { return *connection_; }
  // Only while closed.
  void setConnection(Connection &connection);

  // Closes and unprepares the query; parameter values are kept.
  void setSql(const QString &sql);
  QString sql() const { return sql_; }

  void clearParams();
  void declareParam(const QString &name, ParamType type);
  // Declares the parameters of a stored script's list ("name=D..." lines).
  void declareParams(const QList<ParamDecl> &params);
  QList<ParamDecl> declaredParams() const;
  void setParam(const QString &name, const QVariant &value);
  QVariant param(const QString &name) const;

  // Compiles the statement now (errors show before any value is bound).
  void prepare();
  void unprepare();
  bool isPrepared() const { return statement_.isValid(); }
  // Runs the SQL (one statement or a script of several) and returns the rows it changed.
  int execSql();

protected:
  std::unique_ptr<DatasetCursor> openCursor() override;
  void closeCursor() override;
  qint64 findRow(const Field &field, const QVariant &value, LocateOptions options) override;
  QVariant lookupValue(const QList<Field *> &keys, const QVariantList &values,
                       const Field &result) override;

private:
  struct Param {
    QString name;
    std::optional<ParamType> type;
    QVariant value;
    bool assigned = false;
  };
  void bindParams(Statement &statement) const;
  bool matches(const Field &field, const Row &row, const QVariant &value, LocateOptions options) const;

  Connection *connection_;
  QString sql_;
  QMap<QString, Param> params_;  // by lower-case name
  Statement statement_;
  QueryRows *rows_ = nullptr;  // the cursor, owned by the dataset
};

} // namespace quenda::db
