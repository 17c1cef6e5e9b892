#pragma once
#include "db/field_def.h"
#include <QVariant>

namespace quenda::db {

// Converts between the program's values and what is stored in a field's column.
//
// Stored forms (null is always allowed and stays null):
//  CHARACTER n, VARCHAR n  text, right-trimmed; longer than n refused; an empty text is
//                          stored as null, so "empty" has one form for SQL and filters
//  MEMO                    text as given
//  LOGICAL                 0 / 1
//  INTEGER, AUTOINC        32-bit integer, out of range refused
//  SHORTINT                16-bit integer, out of range refused
//  NUMERIC p,s, MONEY      an SQL number (whole values as INTEGER, others as REAL), rounded
//                          half away from zero to s decimals (MONEY: 4); more than p - s
//                          digits before the point refused; a value with decimals that a
//                          REAL cannot give back exactly (beyond about 15 significant digits)
//                          refused rather than silently changed
//  DOUBLE, CURDOUBLE       REAL
//  DATE, COMPACTDATE       'YYYY-MM-DD'
//  TIME                    'HH:MM:SS.zzz'
//  TIMESTAMP               'YYYY-MM-DD HH:MM:SS.zzz', the date and time fields as given (no
//                          zone conversion; callers pass UTC where UTC is wanted)
//  BINARY, RAW n           BLOB (RAW longer than n refused)
//
// Accepted program values: the natural type of the field (QString, bool, integer types,
// quenda::Decimal or double, QDate, QTime, QDateTime, QByteArray), numbers for numeric fields
// also as text that is entirely a number, any number or date for text fields (written as
// text). Anything else is refused. Every refusal is a DbError ValueRefused naming the field.

// The stored form of value for field; table (optional) is named in error texts.
QVariant encodeValue(const FieldDef &field, const QVariant &value, const QString &table = {});

// The program value of a stored column value: QString (CHARACTER, VARCHAR, MEMO), bool,
// int (INTEGER, SHORTINT, AUTOINC), quenda::Decimal (NUMERIC, MONEY), double (DOUBLE,
// CURDOUBLE), QDate, QTime, QDateTime (UTC spec, so no daylight-saving gap alters it),
// QByteArray. Null stays a null QVariant.
QVariant decodeValue(const FieldDef &field, const QVariant &stored);

// The stored form of a value compared with an expression term of the given type (key
// searches, ranges): text right-trimmed, dates as text, logical as 0/1. No width checks.
QVariant encodeForType(expr::ValueType type, const QVariant &value);

} // namespace quenda::db
