/*
 * Builds one panel per dataset row inside a scroll area and keeps them in step with a data source.
 * A data or state change tears all panels down and rebuilds them from a fresh copy of the rows,
 * with the current record's panel built live; the one exception is while the current record is
 * being edited. Clicks on a panel, seen through an event filter, and Enter keys move the dataset
 * by an offset from currentRow_. After a rebuild, currentRow_ is the dataset's record number minus
 * one, or -1.
 */
#include "widgets/db_control_grid.h"
#include "base/prompter.h"
#include "db/dataset.h"
#include "widgets/field_link.h"
#include "widgets/field_look.h"
#include "widgets/run_guarded.h"
#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace quenda::widgets {

DbControlGrid::DbControlGrid(QWidget *parent)
    : QScrollArea(parent), content_(new QWidget), layout_(new QVBoxLayout(content_)),
      currentColor_(moneyGreen()) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(1);
  // The stretch stays last because panels are inserted before it at index panels_.size(), so they
  // pack at the top.
  layout_->addStretch();
  setWidget(content_);
  setWidgetResizable(true);
}

void DbControlGrid::setDataSource(db::DataSource *source) {
  // Drops every connection from the old source to this grid before wiring the new one, so a switch
  // does not deliver signals twice.
  if (source_)
    disconnect(source_, nullptr, this, nullptr);
  source_ = source;
  if (source_) {
    connect(source_, &db::DataSource::dataChanged, this, &DbControlGrid::onDataChanged);
    connect(source_, &db::DataSource::stateChanged, this, &DbControlGrid::onDataChanged);
  }
  rebuild();
}

void DbControlGrid::setPanelFactory(PanelFactory factory) {
  factory_ = std::move(factory);
  rebuild();
}

void DbControlGrid::setPanelHeight(int height) {
  panelHeight_ = height;
  for (QWidget *p : panels_)
    p->setFixedHeight(height);
}

void DbControlGrid::setCurrentPanelColor(const QColor &color) {
  currentColor_ = color;
  for (int i = 0; i < panels_.size(); ++i)
    colourPanel(panels_[i], i == currentRow_);
}

int DbControlGrid::panelCount() const { return int(panels_.size()); }

QWidget *DbControlGrid::panel(int row) const { return panels_.value(row); }

int DbControlGrid::visiblePanelCount() const {
  // For example, a 200-pixel viewport with 66-pixel panels gives 3. The result is never less than
  // 1, and a height of 0 gives 1 rather than dividing by zero.
  return panelHeight_ > 0 ? qMax(1, viewport()->height() / panelHeight_) : 1;
}

void DbControlGrid::onDataChanged() {
  db::Dataset *ds = shownDataset(source_);
  // While the record is edited its live panel shows every change itself; rebuilding would
  // take the entry away from under the user's keystrokes.
  if (ds && ds->isEditing() && currentRow_ >= 0 && currentRow_ < panels_.size())
    return;
  rebuild();
}

void DbControlGrid::rebuild() {
  // The entry that had the focus in the live panel gets it back in the new live panel.
  QString focusName;
  // The entry is remembered by object name because the widget itself goes away with its panel
  // below.
  if (QWidget *focus = QApplication::focusWidget();
      focus && currentRow_ >= 0 && currentRow_ < panels_.size() && panels_[currentRow_]->isAncestorOf(focus))
    focusName = focus->objectName();

  for (QWidget *p : panels_) {
    p->hide();
    p->deleteLater();  // an event may still be travelling through one of its children
  }
  panels_.clear();
  rows_.clear();
  currentRow_ = -1;

  db::Dataset *ds = shownDataset(source_);
  if (!ds || !ds->isActive() || !factory_)
    return;
  // GridRowValues points into rows_, so rows_ is filled before any panel is built and is left
  // alone until the next rebuild.
  rows_ = ds->peekRows(0, ds->recordCount());
  // recNo counts from 1, so record 1 is panel 0.
  currentRow_ = ds->isEmpty() ? -1 : ds->recNo() - 1;
  QHash<QString, int> fieldIndex;  // upper-cased field name -> position in a row's values
  for (int i = 0; i < ds->fieldCount(); ++i)
    fieldIndex.insert(ds->field(i).name().toUpper(), i);
  for (int row = 0; row < rows_.size(); ++row)
    buildPanel(row, row == currentRow_, fieldIndex);

  if (currentRow_ >= 0) {
    QWidget *live = panels_[currentRow_];
    ensureWidgetVisible(live, 0, 0);
    if (!focusName.isEmpty())
      if (auto *target = live->findChild<QWidget *>(focusName))
        target->setFocus();
  }
}

void DbControlGrid::buildPanel(int row, bool live, const QHash<QString, int> &fieldIndex) {
  auto *panel = new QWidget(content_);
  panel->setFixedHeight(panelHeight_);
  // Field lookups ignore case because both sides are upper-cased. An unknown name gives -1.
  const GridRowValues values(&rows_[row].values, [fieldIndex](const QString &name) {
    return fieldIndex.value(name.toUpper(), -1);
  });
  factory_(panel, values, live);
  colourPanel(panel, live);
  // Presses that reach the panel go through eventFilter, which makes its row current.
  panel->installEventFilter(this);
  layout_->insertWidget(int(panels_.size()), panel);
  panels_.push_back(panel);
}

void DbControlGrid::colourPanel(QWidget *panel, bool current) {
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, current ? currentColor_ : QApplication::palette().color(QPalette::Window));
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
}

void DbControlGrid::moveTo(int row) {
  db::Dataset *ds = source_ ? source_->dataset() : nullptr;
  // moveBy is relative, so the offset comes from currentRow_. For example, clicking panel 5 while
  // on panel 2 moves by 3. With no current record there is nothing to move from.
  if (!ds || row == currentRow_ || currentRow_ < 0)
    return;
  RunGuarded([&] { ds->moveBy(row - currentRow_); });
}

void DbControlGrid::step(int delta) {
  const int target = currentRow_ + delta;
  // At either end, or with no current record, the grid beeps instead of moving.
  if (currentRow_ < 0 || target < 0 || target >= panels_.size()) {
    prompter().beep();
    return;
  }
  moveTo(target);
}

void DbControlGrid::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    step(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
    event->accept();
    return;
  }
  QScrollArea::keyPressEvent(event);
}

bool DbControlGrid::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) {
    // indexOf gives -1 for objects that are not panels. The event is handed on to
    // QScrollArea::eventFilter rather than ending here.
    const int row = int(panels_.indexOf(static_cast<QWidget *>(watched)));
    if (row >= 0 && row != currentRow_)
      moveTo(row);
  }
  return QScrollArea::eventFilter(watched, event);
}

} // namespace quenda::widgets
