#pragma once
#include "base/decimal.h"
#include "db/field_def.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace quenda::db {

class Dataset;

// Where a field's value comes from: a stored column, a calculation per row (the dataset's
// onCalcFields fills it) or a look-up of a key in another dataset.
enum class FieldKind { Data, Calculated, Lookup };

// A look-up field shows resultField of the row of lookupDataset whose lookupKeyFields equal
// this row's keyFields (both lists "A;B").
struct LookupDef {
  QString keyFields;
  Dataset *lookupDataset = nullptr;
  QString lookupKeyFields;
  QString resultField;
};

// One field of a dataset's current record. Owned by its dataset; reading gives the current
// record's value, writing needs the dataset in edit or insert state (calculated fields are
// written only by the dataset's onCalcFields handler).
class Field {
public:
  using Handler = std::function<void(Field &)>;

  Field(Dataset &dataset, FieldKind kind, const FieldDef &def, int slot);
  Field(const Field &) = delete;
  Field &operator=(const Field &) = delete;

  Dataset &dataset() const { return dataset_; }
  FieldKind kind() const { return kind_; }
  const FieldDef &def() const { return def_; }
  QString name() const { return def_.name; }
  FieldType type() const { return def_.type; }
  int size() const { return def_.length; }
  int decimals() const { return def_.decimals; }
  bool isCalculated() const { return kind_ != FieldKind::Data; }
  const LookupDef &lookup() const { return lookup_; }
  void setLookup(const LookupDef &lookup) { lookup_ = lookup; }

  QString displayLabel() const { return displayLabel_.isEmpty() ? def_.name : displayLabel_; }
  void setDisplayLabel(const QString &label) { displayLabel_ = label; }
  // A number pattern such as "#######0.000" ("0" a digit always shown, "#" one shown when
  // needed, "," grouping); dates and other types ignore it.
  QString displayFormat() const { return displayFormat_; }
  void setDisplayFormat(const QString &format) { displayFormat_ = format; }
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool isVisible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }

  // The value in program form (QString, bool, int, Decimal, double, QDate, QDateTime, ...).
  QVariant value() const;
  bool isNull() const { return value().isNull(); }
  // Converted and checked against the field's type and width; a value that does not fit is
  // refused with DbError ValueRefused and the record keeps the old value.
  void setValue(const QVariant &value);
  void clear() { setValue(QVariant()); }

  // Empty or zero for a null value.
  QString asString() const;
  int asInteger() const;
  double asFloat() const;
  Decimal asDecimal() const;
  bool asBoolean() const;
  QDate asDate() const;
  QDateTime asDateTime() const;
  // An empty text clears the field; dates are read as 'YYYY-MM-DD' or in the short date format.
  void setAsString(const QString &text);
  void setAsInteger(int value) { setValue(value); }
  void setAsFloat(double value) { setValue(value); }
  void setAsDecimal(const Decimal &value) { setValue(QVariant::fromValue(value)); }
  void setAsBoolean(bool value) { setValue(value); }
  void setAsDate(const QDate &value) { setValue(value); }
  void setAsDateTime(const QDateTime &value) { setValue(value); }

  // The text a control shows: asString, with numbers shaped by the display format.
  QString displayText() const;

  // Called after a new value is in the record, before the change is announced; throwing
  // refuses it (the old value is put back).
  Handler onValidate;
  // Called after the value changed.
  Handler onChange;

  int slot() const { return slot_; }

private:
  Dataset &dataset_;
  FieldKind kind_;
  FieldDef def_;
  int slot_;  // data fields: column in the row; others: place among the calculated values
  LookupDef lookup_;
  QString displayLabel_;
  QString displayFormat_;
  bool readOnly_ = false;
  bool visible_ = true;
};

// A number written with a pattern such as "#######0.000" or "#,##0.00".
QString formatNumber(double value, const QString &pattern);

} // namespace quenda::db
