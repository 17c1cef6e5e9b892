#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

namespace quenda::widgets {

// One column of a data grid.
struct GridColumn {
  QString fieldName;
  // Empty: the field's display label. A "~" breaks the title into two lines.
  QString title;
  int width = 0;           // in pixels; 0 chooses one from the field's width
  bool readOnly = false;   // never edited in place, even in an editable grid
  bool checkBox = false;   // shows a check box (logical fields, or the checked/unchecked texts)
  QString valueChecked = QStringLiteral("True");
  QString valueUnchecked = QStringLiteral("False");
  QStringList codeItems;   // "display text<TAB>stored code": the cell shows the display text
};

// A grid column showing one field.
inline GridColumn gridColumn(const QString &field, const QString &title, int width = 0, bool readOnly = false) {
  GridColumn column;
  column.fieldName = field;
  column.title = title;
  column.width = width;
  column.readOnly = readOnly;
  return column;
}

// A column title as a header shows it: every "~" starts a new line.
inline QString gridTitleText(const QString &title) {
  QString text = title;
  return text.replace(QLatin1Char('~'), QLatin1Char('\n'));
}

// What a colour callback sees of the row being painted.
class GridRowValues {
public:
  GridRowValues(const QVector<QVariant> *values, std::function<int(const QString &)> indexOf)
      : values_(values), indexOf_(std::move(indexOf)) {}
  // The value of a field of this row; null for unknown fields.
  QVariant value(const QString &fieldName) const {
    const int i = indexOf_(fieldName);
    return values_ && i >= 0 && i < values_->size() ? values_->at(i) : QVariant();
  }
  QString text(const QString &fieldName) const { return value(fieldName).toString().trimmed(); }

private:
  const QVector<QVariant> *values_;
  std::function<int(const QString &)> indexOf_;
};

// Colours of one cell. The callback leaves a colour invalid to keep the grid's own; a
// background without a text colour gets white or black text, whichever reads on it.
struct CellColors {
  QColor background;
  QColor foreground;
};

using CellColorCallback =
    std::function<void(const GridRowValues &row, const QString &fieldName, CellColors &colors)>;

} // namespace quenda::widgets
