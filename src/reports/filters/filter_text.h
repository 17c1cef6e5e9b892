#pragma once
#include <QString>
#include <QStringList>

namespace quenda::reports {

// A text constant of the expression language holding exactly `value`. The language has no
// escape character, so a value with both kinds of quote is written as a concatenation of
// pieces, each in the quote it does not contain. The result is a single quoted constant
// whenever the value allows; `preferred` is the quote tried first.
//
// A constant ending in "*" on the right of "=" asks the expression layer for a prefix match.
// Unless asPrefix is set, a value ending in "*" is therefore written so that it is compared
// as it is (a concatenation, which is no prefix pattern).
QString ExprConstant(const QString &value, QChar preferred = QLatin1Char('"'), bool asPrefix = false);

// A number in the expression language: general format, up to 15 significant digits, "." as
// the decimal separator whatever the workstation uses.
QString ExprNumber(double value);

// Items of a comma text: separated by commas or blanks; an item in double quotes may contain
// them, a doubled double quote standing for one.
QStringList SplitItems(const QString &text);
// Items joined with commas; an item with blanks, commas or double quotes is quoted.
QString JoinItems(const QStringList &items);

} // namespace quenda::reports
