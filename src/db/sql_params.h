#pragma once
#include <QList>
#include <QString>
#include <QVariant>

namespace quenda::db {

class Statement;

// The types of an SQL script's input parameters, by their letters.
enum class ParamType { Date /* D */, Text /* S */, Integer /* I */, Float /* N */ };

struct ParamDecl {
  QString name;
  ParamType type;

  bool operator==(const ParamDecl &) const = default;
};

// Reads a script's parameter list: lines "name=value" whose value's first character is the
// type letter (D, S, I or N, either case). A line with another letter, without "=" or with an
// empty name declares no parameter. Blank lines and surrounding blanks are ignored.
QList<ParamDecl> parseParamList(const QString &text);

// The value converted to the parameter's type: Date -> QDate (from QDate, QDateTime or
// 'YYYY-MM-DD' text), Text -> QString, Integer -> qint64 (from integers, whole doubles or
// integer text), Float -> double (from numbers, Decimal or number text). A null value stays
// null. A value of another kind throws DbError ParameterError naming the parameter.
QVariant convertParam(const ParamDecl &param, const QVariant &value);

// Binds value to the statement's parameter of that name after convertParam.
void bindParam(Statement &statement, const ParamDecl &param, const QVariant &value);

} // namespace quenda::db
