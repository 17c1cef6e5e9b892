/*
 * A modal editor for a report template, made of a field tree, a graphics scene of bands and items,
 * and a property table. Every edit goes through change(), which applies an edit lambda to a copy
 * of report_ and pushes a SnapshotCommand. QUndoStack::push runs redo at once, so restore()
 * installs the copy and rebuild() regenerates the scene and the table from report_. selection_
 * holds item names rather than pointers, so a selection outlives each rebuild. filling_ mutes the
 * scene's selection signal and the table's cellChanged while they are being refilled. designReport
 * copies the template back only when Save is pressed.
 */
#include "reports/engine/windows/report_designer_window.h"
#include "base/prompter.h"
#include "db/field.h"
#include "reports/engine/item_registry.h"
#include "reports/engine/report_error.h"
#include "reports/engine/report_layout.h"
#include "reports/engine/windows/design_scene.h"
#include "reports/engine/windows/report_preview_window.h"
#include <QDialogButtonBox>
#include <QGraphicsView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace quenda::reports {

// One change of the template, undone and redone by swapping whole templates: simple, and a
// template is small.
class SnapshotCommand : public QUndoCommand {
public:
  // Holds full copies of the template before and after the edit, so undo and redo just hand one of
  // them back to the designer.
  SnapshotCommand(ReportDesignerWindow &designer, ReportTemplate before, ReportTemplate after, const QString &text, int id)
      : QUndoCommand(text), designer_(designer), before_(std::move(before)), after_(std::move(after)), id_(id) {}
  void undo() override { designer_.restore(before_); }
  void redo() override { designer_.restore(after_); }
  int id() const override { return id_; }
  // Folds a following command with the same non-negative id into this one: before_ is kept and
  // after_ is replaced. Five arrow-key moves in a row therefore undo as a single step back to the
  // first position.
  bool mergeWith(const QUndoCommand *other) override {
    if (other->id() != id_ || id_ < 0) return false;
    after_ = static_cast<const SnapshotCommand *>(other)->after_;
    return true;
  }

private:
  // undo_ is a child of the window, so the stack and its commands are destroyed with the window
  // and this reference is not used after that.
  ReportDesignerWindow &designer_;
  ReportTemplate before_, after_;
  int id_;
};

namespace {

// Undo merge ids. Move and resize differ, so a run of arrow moves followed by Shift+arrow resizes
// stays two separate undo steps.
enum MergeId { kArrowMove = 1, kArrowResize = 2 };

// Dragging a field from the tree carries its pipeline and name.
class FieldTree : public QTreeWidget {
public:
  using QTreeWidget::QTreeWidget;

protected:
  // Only child rows, which are fields, start a drag; pipeline rows have no parent and give no
  // data. Only the first selected row is carried, as "pipeline\nfield" in UTF-8, for example
  // "Orders\nTotal".
  QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override {
    if (items.isEmpty() || !items.first()->parent()) return nullptr;
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(kFieldMimeType), (items.first()->parent()->text(0) + QLatin1Char('\n') + items.first()->text(0)).toUtf8());
    return mime;
  }
};

// Booleans show as "True"/"False" in the property table. textBool accepts "true" in any case or
// "1"; any other text, "yes" included, reads as false.
QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
bool textBool(const QString &text) { return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"); }

// Trims before parsing, so " 12.5 " gives 12.5. Unparsable text, infinity and NaN throw
// ReportError, which change() reports before it rebuilds the table back to the stored value.
double number(const QString &text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) throw ReportError(QStringLiteral("\"%1\" is not a number.").arg(text));
  return value;
}

} // namespace

// data may be null: the field tree then stays empty and Preview is disabled. The undo stack must
// exist before buildUi, which creates the Undo/Redo actions from it, and buildUi must run before
// rebuild, which needs scene_.
ReportDesignerWindow::ReportDesignerWindow(const ReportTemplate &report, const ReportData *data, QWidget *parent)
    : QDialog(parent), report_(report), data_(data) {
  setObjectName(QStringLiteral("ReportDesignerWindow"));
  setWindowTitle(QStringLiteral("Report Designer - %1").arg(report.name));
  undo_ = new QUndoStack(this);
  buildUi();
  fillFieldTree();
  rebuild();
  resize(1100, 750);
}

ReportDesignerWindow::~ReportDesignerWindow() {
  // The scene clears its items while it is destroyed after the property table: stop listening.
  disconnect(scene_, nullptr, this, nullptr);
  if (preview_) preview_->close();
}

void ReportDesignerWindow::buildUi() {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("tbDesigner"));
  layout->addWidget(bar);
  // Adds a toolbar action with an object name and an optional shortcut. Connecting with this as
  // context drops the connection when the window goes away.
  auto action = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
    QAction *a = bar->addAction(text);
    a->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  // Actions made by the stack enable themselves and carry the command text, for example "Undo
  // Move".
  QAction *undo = undo_->createUndoAction(this, QStringLiteral("Undo"));
  undo->setObjectName(QStringLiteral("actUndo"));
  undo->setShortcut(QKeySequence::Undo);
  QAction *redo = undo_->createRedoAction(this, QStringLiteral("Redo"));
  redo->setObjectName(QStringLiteral("actRedo"));
  redo->setShortcut(QKeySequence::Redo);
  bar->addAction(undo);
  bar->addAction(redo);
  bar->addSeparator();

  auto *bandButton = new QToolButton(bar);
  bandButton->setObjectName(QStringLiteral("btnAddBand"));
  bandButton->setText(QStringLiteral("Add Band"));
  bandButton->setPopupMode(QToolButton::InstantPopup);
  auto *bandMenu = new QMenu(bandButton);
  // One menu entry per band type. The caption is the default Band caption cut before the first "
  // [", so "Detail [x]" would read "Detail".
  for (BandType type : allBandTypes()) {
    if (type == BandType::GroupFooter) continue;  // comes with its header
    Band sample;
    sample.type = type;
    const QString caption = sample.caption().section(QLatin1String(" ["), 0, 0);
    bandMenu->addAction(caption, this, [this, type] { addBandAsked(type); });
  }
  bandButton->setMenu(bandMenu);
  bar->addWidget(bandButton);
  auto *itemButton = new QToolButton(bar);
  itemButton->setObjectName(QStringLiteral("btnAddItem"));
  itemButton->setText(QStringLiteral("Add Item"));
  itemButton->setPopupMode(QToolButton::InstantPopup);
  auto *itemMenu = new QMenu(itemButton);
  // One entry per item type known to the registry, in the order names() returns them.
  for (const QString &type : ItemRegistry::instance().names()) itemMenu->addAction(type, this, [this, type] { addItem(type); });
  itemButton->setMenu(itemMenu);
  bar->addWidget(itemButton);
  action("actDelete", QStringLiteral("Delete"), QKeySequence::Delete, [this] { deleteSelected(); });
  bar->addSeparator();
  action("actAlignLeft", QStringLiteral("Align Left"), {}, [this] { alignSelected(Align::Left); });
  action("actAlignRight", QStringLiteral("Align Right"), {}, [this] { alignSelected(Align::Right); });
  action("actAlignTop", QStringLiteral("Align Top"), {}, [this] { alignSelected(Align::Top); });
  action("actAlignBottom", QStringLiteral("Align Bottom"), {}, [this] { alignSelected(Align::Bottom); });
  action("actSpaceAcross", QStringLiteral("Space Across"), {}, [this] { distributeSelected(Qt::Horizontal); });
  action("actSpaceDown", QStringLiteral("Space Down"), {}, [this] { distributeSelected(Qt::Vertical); });
  // The triggered signal carries the new checked state, which goes straight to the scene's
  // snapping flag.
  QAction *snap = action("actSnapToGrid", QStringLiteral("Snap to Grid"), {}, [this](bool on) { scene_->snapToGrid = on; });
  snap->setCheckable(true);
  snap->setChecked(true);
  bar->addSeparator();
  QAction *previewAction = action("actPreview", QStringLiteral("Preview"), QKeySequence(Qt::Key_F9), [this] { preview(); });
  previewAction->setEnabled(data_ != nullptr);

  auto *splitter = new QSplitter(this);
  layout->addWidget(splitter, 1);
  fields_ = new FieldTree(splitter);
  fields_->setObjectName(QStringLiteral("tvFields"));
  fields_->setHeaderLabel(QStringLiteral("Data"));
  fields_->setDragEnabled(true);
  fields_->setDragDropMode(QAbstractItemView::DragOnly);
  scene_ = new DesignScene(this);
  view_ = new QGraphicsView(scene_, splitter);
  view_->setObjectName(QStringLiteral("gvDesign"));
  view_->setAcceptDrops(true);
  view_->setDragMode(QGraphicsView::RubberBandDrag);
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setBackgroundBrush(QColor(160, 160, 160));
  // Draws the scene at four times its own units so that small items can be handled.
  view_->scale(4, 4);
  properties_ = new QTableWidget(0, 2, splitter);
  properties_->setObjectName(QStringLiteral("tblProperties"));
  properties_->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  properties_->horizontalHeader()->setStretchLastSection(true);
  properties_->verticalHeader()->hide();
  splitter->setSizes({200, 650, 250});
  // setItem and setText inside fillProperties also emit cellChanged. filling_ keeps those from
  // being applied as edits.
  connect(properties_, &QTableWidget::cellChanged, this, [this](int row, int) {
    if (!filling_) applyProperty(row);
  });

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("btnsDesigner"));
  buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("btnSave"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ReportDesignerWindow::reject);
  layout->addWidget(buttons);

  // rebuild() reselects graphics while filling_ is set, so those signals are ignored here. Only a
  // selection made by the user rewrites selection_.
  connect(scene_, &QGraphicsScene::selectionChanged, this, [this] {
    if (filling_) return;
    selection_.clear();
    for (ItemGraphic *g : scene_->selectedGraphics()) selection_ << g->name();
    fillProperties();
  });
  // The band is recorded but selection_ is kept. fillProperties shows band rows only while no item
  // is selected.
  connect(scene_, &DesignScene::bandClicked, this, [this](int band) {
    selectedBand_ = band;
    fillProperties();
  });
  connect(scene_, &DesignScene::itemsDragged, this, [this] { commitDrag(); });
  connect(scene_, &DesignScene::itemResized, this, [this](const QString &name, const QSizeF &size) {
    change(QStringLiteral("Resize"), [&](ReportTemplate &r) {
      if (ReportItem *item = findItem(r, name)) item->rect.setSize(size);
    });
  });
  connect(scene_, &DesignScene::fieldDropped, this,
          [this](const QString &pipeline, const QString &field, QPointF pos) { dropField(pipeline, field, pos); });
}

// Pipeline rows are only enabled, not selectable. A pipeline without a dataset is listed with no
// fields under it.
void ReportDesignerWindow::fillFieldTree() {
  fields_->clear();
  if (!data_) return;
  for (const Pipeline &p : data_->pipelines()) {
    auto *top = new QTreeWidgetItem(fields_, {p.name});
    top->setFlags(Qt::ItemIsEnabled);
    if (!p.dataset) continue;
    for (int f = 0; f < p.dataset->fieldCount(); ++f) new QTreeWidgetItem(top, {p.dataset->field(f).name()});
  }
  fields_->expandAll();
}

// The only place undo and redo change report_. Rebuilding keeps the scene and table in step with
// the restored template.
void ReportDesignerWindow::restore(const ReportTemplate &report) {
  report_ = report;
  rebuild();
}

// After a band is deleted or undone, selectedBand_ is clamped to the last band, or to -1 when none
// is left. For example, 4 becomes 2 when five bands shrink to three. Names of items that no longer
// exist are dropped before the scene rebuilds with the selection.
void ReportDesignerWindow::rebuild() {
  filling_ = true;
  if (selectedBand_ >= report_.bands.size()) selectedBand_ = int(report_.bands.size()) - 1;
  QStringList kept;
  for (const QString &name : selection_)
    if (report_.findItem(name)) kept << name;
  selection_ = kept;
  scene_->build(report_, selection_, selectedBand_);
  filling_ = false;
  fillProperties();
}

// The edit runs on a copy, so a ReportError thrown half-way leaves report_ untouched. The rebuild
// then resets dragged graphics and edited cells to match it. An edit that changes nothing adds no
// undo step. Otherwise push() calls redo, which makes the copy current.
void ReportDesignerWindow::change(const QString &text, const std::function<void(ReportTemplate &)> &edit, int mergeId) {
  ReportTemplate after = report_;
  try {
    edit(after);
  } catch (const ReportError &e) {
    prompter().message(windowTitle(), e.message(), MsgIcon::Error, MsgButton::Ok);
    rebuild();
    return;
  }
  if (after == report_) {
    rebuild();  // a drag that ended where it began still needs the graphics put back
    return;
  }
  undo_->push(new SnapshotCommand(*this, report_, after, text, mergeId));
}

// Linear search by name that returns the first match and, when band is given, that match's band
// index. The pointer points into report.bands and is only good until that band's item list or the
// band list changes.
ReportItem *ReportDesignerWindow::findItem(ReportTemplate &report, const QString &name, int *band) {
  for (int b = 0; b < report.bands.size(); ++b)
    for (ReportItem &item : report.bands[b].items)
      if (item.name == name) {
        if (band) *band = b;
        return &item;
      }
  return nullptr;
}

// A group request of either type always adds a header and footer pair with the same trimmed group
// name, and only the header keeps the expression. Sub-detail bands must name a pipeline. A
// duplicate, an empty group name or a missing pipeline throws, so nothing is added. After sorting,
// the new band is looked up by type and key and selected. The method returns its index, or -1 when
// the change failed.
int ReportDesignerWindow::addBand(BandType type, const QString &key, const QString &groupExpression) {
  change(QStringLiteral("Add Band"), [&](ReportTemplate &r) {
    Band band;
    band.type = type;
    if (type == BandType::GroupHeader || type == BandType::GroupFooter) {
      if (key.trimmed().isEmpty()) throw ReportError(QStringLiteral("A group needs a name."));
      if (r.findBand(BandType::GroupHeader, key)) throw ReportError(QStringLiteral("There is a group \"%1\" already.").arg(key));
      band.group = key.trimmed();
      band.groupExpression = groupExpression.trimmed();
      band.type = BandType::GroupHeader;
      Band footer = band;
      footer.type = BandType::GroupFooter;
      footer.groupExpression.clear();
      r.bands << band << footer;
    } else {
      if (type == BandType::SubDetailHeader || type == BandType::SubDetail || type == BandType::SubDetailFooter) {
        if (key.trimmed().isEmpty()) throw ReportError(QStringLiteral("A sub-detail band needs a pipeline."));
        band.pipeline = key.trimmed();
      }
      if (r.findBand(type, key)) throw ReportError(QStringLiteral("The report has this band already."));
      r.bands << band;
    }
    r.sortBands();
  });
  for (int b = 0; b < report_.bands.size(); ++b) {
    const Band &band = report_.bands[b];
    // Group headers are matched by group name and other bands by pipeline; an empty key matches
    // the first band of the type.
    const bool keyed = type == BandType::GroupHeader ? band.group == key.trimmed() : band.pipeline == key.trimmed();
    if (band.type == type && (key.isEmpty() || keyed)) {
      selectBand(b);
      return b;
    }
  }
  return -1;
}

// Asks for whatever the band needs first. Cancelling or entering blank text adds nothing.
void ReportDesignerWindow::addBandAsked(BandType type) {
  QString key, expression;
  if (type == BandType::GroupHeader) {
    const auto answer = prompter().input(QStringLiteral("Add Group"), QStringLiteral("Group by (expression):"), QString());
    if (!answer || answer->trimmed().isEmpty()) return;
    expression = *answer;
    // Picks the first unused name: key starts empty, so the loop yields Group1, then Group2 if
    // Group1 exists, and so on.
    for (int n = 1; key.isEmpty() || report_.findBand(BandType::GroupHeader, key); ++n) key = QStringLiteral("Group%1").arg(n);
  } else if (type == BandType::SubDetailHeader || type == BandType::SubDetail || type == BandType::SubDetailFooter) {
    QString suggestion;
    // Suggests the first detail pipeline that has no band of this type yet, or nothing when there
    // is no data.
    if (data_)
      for (const Pipeline &p : data_->pipelines())
        if (p.isDetail() && !report_.findBand(type, p.name)) {
          suggestion = p.name;
          break;
        }
    const auto answer = prompter().input(QStringLiteral("Add Sub-Detail"), QStringLiteral("Pipeline:"), suggestion);
    if (!answer || answer->trimmed().isEmpty()) return;
    key = *answer;
  }
  addBand(type, key, expression);
}

// band defaults to the selected band. An unknown type or a band out of range returns an empty name
// and changes nothing. The returned name is the new item's name, which is also selected.
QString ReportDesignerWindow::addItem(const QString &typeName, int band) {
  const ItemType *type = ItemRegistry::instance().find(typeName);
  if (band < 0) band = selectedBand_;
  if (!type || band < 0 || band >= report_.bands.size()) return {};
  ReportItem item;
  item.type = type->name();
  item.name = report_.uniqueItemName(type->name());
  type->initItem(item);
  item.rect.moveTo(0, 0);
  // The item is put at the band's top-left corner and its height is capped by the band height, but
  // never below 1. A default height of 5 in a band 3 high becomes 3, and a band of height 0 gives
  // 1.
  item.rect.setHeight(std::min(item.rect.height(), std::max(1.0, report_.bands[band].height)));
  change(QStringLiteral("Add %1").arg(type->name()), [&](ReportTemplate &r) { r.bands[band].items << item; });
  selectItems({item.name});
  return item.name;
}

// Returns an empty name when the drop point lies outside every band.
QString ReportDesignerWindow::dropField(const QString &pipeline, const QString &fieldName, QPointF scenePos) {
  const int band = scene_->bandAt(scenePos);
  if (band < 0) return {};
  QString typeName = QStringLiteral("Field");
  if (data_) {
    if (const Pipeline *p = data_->pipeline(pipeline); p && p->dataset) {
      if (const db::Field *f = p->dataset->findField(fieldName)) {
        // The field's type picks the item: Memo for memo fields, CheckBox for logical, Image for
        // binary or raw. Everything else, and any field not found, gets a plain Field.
        if (f->type() == db::FieldType::Memo) typeName = QStringLiteral("Memo");
        else if (f->type() == db::FieldType::Logical) typeName = QStringLiteral("CheckBox");
        else if (f->type() == db::FieldType::Binary || f->type() == db::FieldType::Raw) typeName = QStringLiteral("Image");
      }
    }
  }
  const ItemType *type = ItemRegistry::instance().find(typeName);
  ReportItem item;
  item.type = typeName;
  // The name is the field name with only its first letter upper case, so "CUSTNAME" becomes
  // "Custname", made unique by the template.
  item.name = report_.uniqueItemName(fieldName.left(1).toUpper() + fieldName.mid(1).toLower());
  type->initItem(item);
  item.props[QStringLiteral("field")] = fieldName;
  const Band &target = report_.bands[band];
  // A field of the band's own pipeline needs no pipeline name.
  item.props[QStringLiteral("pipeline")] = report_.pipelineOf(target).compare(pipeline, Qt::CaseInsensitive) == 0 ? QString() : pipeline;
  const QRectF body = scene_->bandBody(band);
  // The drop point becomes band-relative, clamped at 0 on each axis and snapped. The band then
  // grows, if needed, so that the item's bottom fits inside it.
  item.rect.moveTo(scene_->snap(std::max(0.0, scenePos.x() - body.left())), scene_->snap(std::max(0.0, scenePos.y() - body.top())));
  change(QStringLiteral("Add %1").arg(fieldName), [&](ReportTemplate &r) {
    Band &b = r.bands[band];
    b.height = std::max(b.height, item.rect.bottom());
    b.items << item;
  });
  selectItems({item.name});
  return item.name;
}

// Goes through rebuild so the scene shows the new selection and missing names are dropped.
void ReportDesignerWindow::selectItems(const QStringList &names) {
  selection_ = names;
  rebuild();
}

QStringList ReportDesignerWindow::selectedItems() const { return selection_; }

void ReportDesignerWindow::selectBand(int band) {
  selectedBand_ = band;
  scene_->setSelectedBand(band);
  fillProperties();
}

int ReportDesignerWindow::selectedBand() const { return selectedBand_; }

// Puts dragged items where the mouse left them, in the band under their top-left corner.
void ReportDesignerWindow::commitDrag() {
  struct Move {
    QString name;
    int band;
    QPointF pos;
  };
  QVector<Move> moves;
  for (ItemGraphic *g : scene_->selectedGraphics()) {
    // Probes a hair below each graphic's top-left corner. A graphic left outside every band gets
    // -1 from bandAt, and std::max turns that into band 0. Positions are read before change()
    // because its rebuild replaces the graphics.
    const int band = std::max(0, scene_->bandAt(g->pos() + QPointF(0, 0.01)));
    moves.push_back({g->name(), band, g->pos() - scene_->bandBody(band).topLeft()});
  }
  change(QStringLiteral("Move"), [&](ReportTemplate &r) {
    for (const Move &m : moves) {
      int from = -1;
      ReportItem *item = findItem(r, m.name, &from);
      if (!item) continue;
      // Each item is copied, removed from its old band and appended to its new one, even when both
      // are the same band, so a moved item ends up last in its band's list.
      ReportItem moved = *item;
      moved.rect.moveTo(m.pos);
      r.bands[from].items.removeIf([&](const ReportItem &i) { return i.name == m.name; });
      r.bands[m.band].items << moved;
    }
  });
}

// Shares kArrowMove, so held or repeated arrow presses merge into one undo step.
void ReportDesignerWindow::moveSelected(double dx, double dy) {
  change(QStringLiteral("Move"), [&](ReportTemplate &r) {
    for (const QString &name : selection_) {
      int band = -1;
      if (ReportItem *item = findItem(r, name, &band)) {
        item->rect.translate(dx, dy);
        // x stays at or above 0, and y stays between 0 and just under the band height. With a band
        // 20 high, y 19 moved down by 5 ends at 19.99.
        item->rect.moveTo(std::max(0.0, item->rect.x()), std::clamp(item->rect.y(), 0.0, std::max(0.0, r.bands[band].height - 0.01)));
      }
    }
  }, kArrowMove);
}

// Width and height never drop below 1: a width of 1.5 shrunk by 1 gives 1.
void ReportDesignerWindow::resizeSelected(double dw, double dh) {
  change(QStringLiteral("Resize"), [&](ReportTemplate &r) {
    for (const QString &name : selection_)
      if (ReportItem *item = findItem(r, name))
        item->rect.setSize(QSizeF(std::max(1.0, item->rect.width() + dw), std::max(1.0, item->rect.height() + dh)));
  }, kArrowResize);
}

// Needs at least two selected items. Only the one edge moves; each item keeps its size.
void ReportDesignerWindow::alignSelected(Align edge) {
  if (selection_.size() < 2) return;
  change(QStringLiteral("Align"), [&](ReportTemplate &r) {
    // The first selected item is the one the others line up with.
    const QRectF anchor = findItem(r, selection_.first())->rect;
    for (const QString &name : selection_) {
      ReportItem *item = findItem(r, name);
      switch (edge) {
      case Align::Left: item->rect.moveLeft(anchor.left()); break;
      case Align::Right: item->rect.moveRight(anchor.right()); break;
      case Align::Top: item->rect.moveTop(anchor.top()); break;
      case Align::Bottom: item->rect.moveBottom(anchor.bottom()); break;
      }
    }
  });
}

// Needs at least three items. They are sorted by leading edge; the first and last keep their
// places and the gaps between neighbours become equal. For items at 0, 30 and 50, each 10 long,
// the span is 0..60, the items use 30, the gap is (60 - 0 - 30) / 2 = 15, and the items end at 0,
// 25 and 50.
void ReportDesignerWindow::distributeSelected(Qt::Orientation orientation) {
  if (selection_.size() < 3) return;
  change(QStringLiteral("Space Evenly"), [&](ReportTemplate &r) {
    QVector<ReportItem *> items;
    for (const QString &name : selection_) items << findItem(r, name);
    const bool across = orientation == Qt::Horizontal;
    auto start = [&](ReportItem *i) { return across ? i->rect.left() : i->rect.top(); };
    auto length = [&](ReportItem *i) { return across ? i->rect.width() : i->rect.height(); };
    std::sort(items.begin(), items.end(), [&](ReportItem *a, ReportItem *b) { return start(a) < start(b); });
    double used = 0;
    for (ReportItem *i : items) used += length(i);
    const double first = start(items.first());
    const double gap = (start(items.last()) + length(items.last()) - first - used) / (items.size() - 1);
    double at = first;
    for (ReportItem *i : items) {
      across ? i->rect.moveLeft(at) : i->rect.moveTop(at);
      at += length(i) + gap;
    }
  });
}

// With items selected only those items are deleted. Otherwise the selected band goes, and a group
// header or footer takes its partner band of the same group with it.
void ReportDesignerWindow::deleteSelected() {
  if (!selection_.isEmpty()) {
    const QStringList names = selection_;
    change(QStringLiteral("Delete"), [&](ReportTemplate &r) {
      for (Band &b : r.bands) b.items.removeIf([&](const ReportItem &i) { return names.contains(i.name); });
    });
    selection_.clear();
    fillProperties();
    return;
  }
  if (selectedBand_ < 0 || selectedBand_ >= report_.bands.size()) return;
  const Band band = report_.bands[selectedBand_];
  change(QStringLiteral("Delete Band"), [&](ReportTemplate &r) {
    r.bands.removeIf([&](const Band &b) {
      const bool sameGroup = !band.group.isEmpty() && b.group == band.group &&
                             (b.type == BandType::GroupHeader || b.type == BandType::GroupFooter);
      return b == band || sameGroup;
    });
  });
  selectBand(-1);
}

void ReportDesignerWindow::keyPressEvent(QKeyEvent *event) {
  // Arrow keys step by the grid size while snapping is on and by 0.5 otherwise. Shift resizes
  // instead of moving. Other keys, and arrows with nothing selected, go to QDialog so Escape and
  // Return keep working.
  const double step = scene_->snapToGrid ? scene_->grid : 0.5;
  double dx = 0, dy = 0;
  switch (event->key()) {
  case Qt::Key_Left: dx = -step; break;
  case Qt::Key_Right: dx = step; break;
  case Qt::Key_Up: dy = -step; break;
  case Qt::Key_Down: dy = step; break;
  default: QDialog::keyPressEvent(event); return;
  }
  if (selection_.isEmpty()) return QDialog::keyPressEvent(event);
  if (event->modifiers() & Qt::ShiftModifier) resizeSelected(dx, dy);
  else moveSelected(dx, dy);
}

void ReportDesignerWindow::reject() {
  // Asks only when the stack is not at its clean state, which is where it started. Undoing every
  // change back to the start closes without a question.
  if (!undo_->isClean() &&
      prompter().message(windowTitle(), QStringLiteral("Discard the changes made to the report?"), MsgIcon::Confirmation,
                         MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
    return;
  QDialog::reject();
}

// Lays out the current template, not the saved one, and replaces any open preview. It returns the
// new preview window, or null when there is no data, no records, or a layout error, which is shown
// as a message.
ReportPreviewWindow *ReportDesignerWindow::preview() {
  if (!data_) return nullptr;
  try {
    LaidOutReport pages = layoutReport(report_, *data_);
    if (pages.noRecords) {
      prompter().message(windowTitle(), noRecordsText(), MsgIcon::Information, MsgButton::Ok);
      return nullptr;
    }
    if (preview_) preview_->close();
    preview_ = ReportPreviewWindow::showPreview(std::move(pages), windowTitle(), this, &report_, data_);
    return preview_;
  } catch (const ReportError &e) {
    prompter().message(windowTitle(), e.message(), MsgIcon::Error, MsgButton::Ok);
    return nullptr;
  }
}

// --- property table ---

void ReportDesignerWindow::fillProperties() {
  // The table is emptied and refilled under filling_. One selected item gives its rows; no
  // selected item and a valid band give that band's rows; several selected items leave the table
  // empty.
  filling_ = true;
  properties_->setRowCount(0);
  auto row = [&](const QString &name, const QString &value, bool editable = true) {
    const int r = properties_->rowCount();
    properties_->insertRow(r);
    auto *key = new QTableWidgetItem(name);
    key->setFlags(Qt::ItemIsEnabled);
    properties_->setItem(r, 0, key);
    auto *cell = new QTableWidgetItem(value);
    if (!editable) cell->setFlags(Qt::ItemIsEnabled);
    properties_->setItem(r, 1, cell);
  };
  if (selection_.size() == 1) {
    if (const ReportItem *item = report_.findItem(selection_.first())) {
      row(QStringLiteral("Name"), item->name);
      row(QStringLiteral("Type"), item->type, false);
      row(QStringLiteral("Left"), QString::number(item->rect.left()));
      row(QStringLiteral("Top"), QString::number(item->rect.top()));
      row(QStringLiteral("Width"), QString::number(item->rect.width()));
      row(QStringLiteral("Height"), QString::number(item->rect.height()));
      row(QStringLiteral("Stretch"), boolText(item->stretch));
      row(QStringLiteral("Shift"), boolText(item->shift));
      row(QStringLiteral("Font"), item->style.fontFamily);
      row(QStringLiteral("Font Size"), QString::number(item->style.fontSize));
      row(QStringLiteral("Bold"), boolText(item->style.bold));
      row(QStringLiteral("Italic"), boolText(item->style.italic));
      row(QStringLiteral("Color"), item->style.color.name());
      row(QStringLiteral("Background"), item->style.background.isValid() ? item->style.background.name() : QString());
      const Qt::Alignment h = item->style.alignment & Qt::AlignHorizontal_Mask;
      // Only the horizontal part is shown: AlignRight|AlignVCenter reads "Right", and no
      // horizontal flag reads "Left".
      row(QStringLiteral("Alignment"), h & Qt::AlignRight ? QStringLiteral("Right") : h & Qt::AlignHCenter ? QStringLiteral("Center") : QStringLiteral("Left"));
      row(QStringLiteral("Borders"), QString::number(item->style.borders));
      row(QStringLiteral("Word Wrap"), boolText(item->style.wordWrap));
      const ItemType *type = ItemRegistry::instance().find(item->type);
      // The type's default properties are listed with the item's own values written over them, so
      // every property the type knows has a row. Byte-array values show only their size, for
      // example "(120 bytes)", and are read-only.
      QVariantMap props = type ? type->defaultProps() : QVariantMap();
      for (auto it = item->props.cbegin(); it != item->props.cend(); ++it) props.insert(it.key(), it.value());
      for (auto it = props.cbegin(); it != props.cend(); ++it)
        row(it.key(), it.value().typeId() == QMetaType::QByteArray ? QStringLiteral("(%1 bytes)").arg(it.value().toByteArray().size()) : it.value().toString(),
            it.value().typeId() != QMetaType::QByteArray);
    }
  } else if (selection_.isEmpty() && selectedBand_ >= 0 && selectedBand_ < report_.bands.size()) {
    const Band &b = report_.bands[selectedBand_];
    row(QStringLiteral("Band"), b.caption(), false);
    row(QStringLiteral("Height"), QString::number(b.height));
    if (b.type == BandType::GroupHeader) {
      row(QStringLiteral("Group Expression"), b.groupExpression);
      row(QStringLiteral("New Page"), boolText(b.newPage));
    }
    row(QStringLiteral("Keep Together"), boolText(b.keepTogether));
    if (b.type == BandType::GroupHeader || b.type == BandType::SubDetailHeader)
      row(QStringLiteral("Reprint On New Page"), boolText(b.reprint));
  }
  filling_ = false;
}

// Setting the text raises cellChanged, which runs applyProperty just as a user edit would. A name
// with no row does nothing.
void ReportDesignerWindow::setProperty(const QString &name, const QString &value) {
  for (int r = 0; r < properties_->rowCount(); ++r) {
    if (properties_->item(r, 0)->text() == name) {
      properties_->item(r, 1)->setText(value);  // cellChanged applies it
      return;
    }
  }
}

// The cell text is applied to a copy through change(), so a bad value or a clashing name shows a
// message and the cell reverts. newName is captured by reference so that after a rename the
// selection follows the item under its new name.
void ReportDesignerWindow::applyProperty(int row) {
  const QString name = properties_->item(row, 0)->text();
  const QString value = properties_->item(row, 1)->text();
  if (selection_.size() == 1) {
    const QString itemName = selection_.first();
    QString newName = itemName;
    change(QStringLiteral("Set %1").arg(name), [&](ReportTemplate &r) {
      ReportItem *item = findItem(r, itemName);
      if (!item) return;
      if (name == QLatin1String("Name")) {
        if (value.trimmed().isEmpty()) throw ReportError(QStringLiteral("An item needs a name."));
        if (value.trimmed() != itemName && r.findItem(value.trimmed())) throw ReportError(QStringLiteral("There is an item \"%1\" already.").arg(value.trimmed()));
        item->name = newName = value.trimmed();
      } else if (name == QLatin1String("Left")) item->rect.moveLeft(number(value));
      else if (name == QLatin1String("Top")) item->rect.moveTop(number(value));
      else if (name == QLatin1String("Width")) item->rect.setWidth(std::max(0.0, number(value)));
      else if (name == QLatin1String("Height")) item->rect.setHeight(std::max(0.0, number(value)));
      else if (name == QLatin1String("Stretch")) item->stretch = textBool(value);
      else if (name == QLatin1String("Shift")) item->shift = textBool(value);
      else if (name == QLatin1String("Font")) item->style.fontFamily = value;
      else if (name == QLatin1String("Font Size")) item->style.fontSize = std::max(1.0, number(value));
      else if (name == QLatin1String("Bold")) item->style.bold = textBool(value);
      else if (name == QLatin1String("Italic")) item->style.italic = textBool(value);
      else if (name == QLatin1String("Color") || name == QLatin1String("Background")) {
        // An empty colour stores an invalid QColor, which fillProperties shows as an empty
        // Background cell. Other text must parse as a colour, for example "#ff0000" or "red".
        const QColor c = value.isEmpty() ? QColor() : QColor::fromString(value);
        if (!value.isEmpty() && !c.isValid()) throw ReportError(QStringLiteral("\"%1\" is not a colour.").arg(value));
        (name == QLatin1String("Color") ? item->style.color : item->style.background) = c;
      } else if (name == QLatin1String("Alignment")) {
        // Keeps the vertical alignment flags and replaces only the horizontal ones; unrecognised
        // text sets Left.
        const Qt::Alignment v = item->style.alignment & Qt::AlignVertical_Mask;
        const QString a = value.trimmed().toLower();
        item->style.alignment = v | (a == QLatin1String("right") ? Qt::AlignRight : a == QLatin1String("center") ? Qt::AlignHCenter : Qt::AlignLeft);
      } else if (name == QLatin1String("Borders")) item->style.borders = int(number(value)) & BorderAll;
      else if (name == QLatin1String("Word Wrap")) item->style.wordWrap = textBool(value);
      else {
        const QVariant old = item->props.value(name);
        // A property already stored as a bool is parsed with textBool. Anything else, including a
        // default not yet in item->props, is stored as the text typed.
        item->props[name] = old.typeId() == QMetaType::Bool ? QVariant(textBool(value)) : QVariant(value);
      }
    });
    if (newName != itemName) selectItems({newName});
    return;
  }
  if (selectedBand_ < 0 || selectedBand_ >= report_.bands.size()) return;
  const int band = selectedBand_;
  change(QStringLiteral("Set %1").arg(name), [&](ReportTemplate &r) {
    Band &b = r.bands[band];
    // Unknown names leave the band as it is, so change() finds no difference and only rebuilds.
    if (name == QLatin1String("Height")) b.height = std::max(0.0, number(value));
    else if (name == QLatin1String("Group Expression")) b.groupExpression = value;
    else if (name == QLatin1String("New Page")) b.newPage = textBool(value);
    else if (name == QLatin1String("Keep Together")) b.keepTogether = textBool(value);
    else if (name == QLatin1String("Reprint On New Page")) b.reprint = textBool(value);
  });
}

// Runs the designer modally. report is overwritten with the edited template only when the dialog
// is accepted with Save.
bool designReport(ReportTemplate &report, const ReportData *data, QWidget *parent) {
  ReportDesignerWindow designer(report, data, parent);
  if (designer.exec() != QDialog::Accepted) return false;
  report = designer.report();
  return true;
}

} // namespace quenda::reports
