/*
 * Builds a two-column tree of captioned lines from a list of InspectorRow values and puts a
 * field-bound editor widget in the second column of each line that names a field. setRows keeps a
 * copy of the rows so that setDataSource can rebuild every editor against the new source. addRow
 * recurses into the children, and createEditor picks the widget by kind. Each item stores its
 * field name under a private role, which itemFor searches and editorFor uses to return that line's
 * column-1 widget.
 */
#include "widgets/db_inspector.h"
#include "widgets/db_check_box.h"
#include "widgets/db_combo_box.h"
#include "widgets/db_edit.h"
#include <QHeaderView>

namespace quenda::widgets {

namespace {
// Item data role that holds the row's field name in column 0, separate from the displayed caption.
constexpr int kFieldRole = Qt::UserRole + 1;
}

QStringList groupSummaryChoices() {
  // Each entry is the display text, a tab, then the stored code, the form that Choice rows pass to
  // setCodeItems.
  return {QStringLiteral("(All)\tA"), QStringLiteral("(Selected)\tS"), QStringLiteral("(None)\tN")};
}

DbInspector::DbInspector(QWidget *parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  header()->setStretchLastSection(true);
}

void DbInspector::setDataSource(db::DataSource *source) {
  source_ = source;
  // Editors receive the source when they are created, so the stored rows are rebuilt to bind fresh
  // editors to the new one.
  setRows(rows_);
}

void DbInspector::setRows(const QList<InspectorRow> &rows) {
  rows_ = rows;
  clear();
  for (const InspectorRow &row : rows_)
    addRow(row, nullptr);
  // Groups start open. Column 0 is sized only after every caption exists, so the widest caption
  // sets the width, including the indented children.
  expandAll();
  resizeColumnToContents(0);
}

void DbInspector::addRow(const InspectorRow &row, QTreeWidgetItem *parent) {
  // A null parent makes the item top-level.
  auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, row.caption);
  item->setData(0, kFieldRole, row.fieldName);
  // Lines without a field, or of Kind::Caption, get no editor and show only their caption.
  if (QWidget *editor = createEditor(row))
    setItemWidget(item, 1, editor);
  for (const InspectorRow &child : row.children)
    addRow(child, item);
}

QWidget *DbInspector::createEditor(const InspectorRow &row) {
  if (row.fieldName.isEmpty() || row.kind == InspectorRow::Kind::Caption)
    return nullptr;
  switch (row.kind) {
  case InspectorRow::Kind::Check: {
    auto *box = new DbCheckBox;
    box->setValueChecked(row.valueChecked);
    box->setValueUnchecked(row.valueUnchecked);
    box->setFieldName(row.fieldName);
    box->setDataSource(source_);
    return box;
  }
  case InspectorRow::Kind::Choice: {
    auto *combo = new DbComboBox;
    combo->setCodeItems(row.choices);
    combo->setFieldName(row.fieldName);
    combo->setDataSource(source_);
    return combo;
  }
  case InspectorRow::Kind::Text: {
    auto *edit = new DbEdit;
    edit->setFieldName(row.fieldName);
    edit->setDataSource(source_);
    return edit;
  }
  case InspectorRow::Kind::Caption:
    break;
  }
  return nullptr;
}

QTreeWidgetItem *DbInspector::itemFor(const QString &fieldName) const {
  // Walks every item depth-first, including the children of groups, and compares names
  // case-insensitively. The first match wins, so a field named on two lines returns the earlier
  // one in tree order.
  for (QTreeWidgetItemIterator it(const_cast<DbInspector *>(this)); *it; ++it)
    if ((*it)->data(0, kFieldRole).toString().compare(fieldName, Qt::CaseInsensitive) == 0)
      return *it;
  return nullptr;
}

QWidget *DbInspector::editorFor(const QString &fieldName) const {
  QTreeWidgetItem *item = itemFor(fieldName);
  // Null when the field is unknown or when its line carries no editor.
  return item ? itemWidget(item, 1) : nullptr;
}

} // namespace quenda::widgets
