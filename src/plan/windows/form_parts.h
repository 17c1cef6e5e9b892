#pragma once
#include "db/data_source.h"
#include "shell/record_stamp.h"
#include "widgets/db_navigator.h"
#include "widgets/grid_column.h"
#include "widgets/run_guarded.h"
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QString>
#include <QToolButton>

class QWidget;

namespace quenda::plan {

// Small pieces the plan windows build their forms from, so every window names, binds and
// labels its controls the same way.

// A child widget with its object name (the name tests and the settings know it by).
template <class W>
W *named(QWidget *parent, const QString &name) {
  auto *w = new W(parent);
  w->setObjectName(name);
  return w;
}

// A data-aware control bound to one field of a source.
template <class W>
W *bound(QWidget *parent, const QString &name, db::DataSource *source, const QString &field) {
  W *w = named<W>(parent, name);
  w->setDataSource(source);
  w->setFieldName(field);
  return w;
}

// A caption label with the control it names as buddy.
inline QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy = nullptr) {
  auto *label = new QLabel(text, parent);
  if (buddy) label->setBuddy(buddy);
  return label;
}

// A tool button with its text and hint.
inline QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, const QString &hint) {
  auto *button = named<QToolButton>(parent, name);
  button->setText(text);
  button->setToolTip(hint);
  return button;
}

using widgets::gridColumn;

// The navigator's "?" button: who changed the dataset's current record last.
inline void addStampButton(widgets::DbNavigator *navigator, db::Dataset *dataset) {
  navigator->addButton("btnStamp", "?", "Last modified by...",
                       [dataset] { RunGuarded([dataset] { ShowRecordStamp(*dataset); }); });
}

// Adds "caption  control" as the next row of a two-column grid.
inline void addRow(QGridLayout *grid, const QString &text, QWidget *control, int column = 0) {
  const int row = grid->rowCount();
  grid->addWidget(caption(control->parentWidget(), text, control), row, column);
  grid->addWidget(control, row, column + 1);
}

} // namespace quenda::plan
