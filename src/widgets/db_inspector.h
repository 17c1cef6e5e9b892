#pragma once
#include "db/data_source.h"
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>

namespace quenda::widgets {

// One line of an inspector: a caption and, beside it, an entry bound to a field. A line with
// children is a group line: it expands and collapses, and its children are shown indented
// below it.
struct InspectorRow {
  enum class Kind { Caption, Text, Check, Choice };
  QString caption;
  QString fieldName;
  Kind kind = Kind::Check;
  QStringList choices;  // Choice: "display text<TAB>stored code"
  QString valueChecked = QStringLiteral("True");    // Check on a text field
  QString valueUnchecked = QStringLiteral("False");
  QList<InspectorRow> children;
};

// The choices of a group line that summarises the rights below it.
QStringList groupSummaryChoices();

// A two-column list of captioned entries over one data source: check boxes, choice lists and
// text entries, each written straight into its field (starting an edit when the data source
// edits automatically) and shown again when the record changes.
class DbInspector : public QTreeWidget {
  Q_OBJECT
public:
  explicit DbInspector(QWidget *parent = nullptr);

  void setDataSource(db::DataSource *source);
  db::DataSource *dataSource() const { return source_; }
  // Replaces the lines; group lines start expanded.
  void setRows(const QList<InspectorRow> &rows);

  // The line and the entry of a field; null when there is none.
  QTreeWidgetItem *itemFor(const QString &fieldName) const;
  QWidget *editorFor(const QString &fieldName) const;

private:
  void addRow(const InspectorRow &row, QTreeWidgetItem *parent);
  QWidget *createEditor(const InspectorRow &row);

  QPointer<db::DataSource> source_;
  QList<InspectorRow> rows_;
};

} // namespace quenda::widgets
