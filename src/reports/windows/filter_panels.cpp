/*
 * Builds the report dialog's filter panels and keeps each one in step with the filter it edits.
 * The base class lays out a caption and a row of controls, and sets the filter's onChanged to
 * refresh. Refresh raises updating_ while updateControls writes the filter's state into the
 * controls, and fromControl drops the signals those writes raise, so a value flows from control to
 * filter once without echoing back. Each subclass creates its controls, routes their signals
 * through fromControl to the filter's setters, and ends its constructor with refresh.
 */
#include "reports/windows/filter_panels.h"
#include "base/day_numbers.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace quenda::reports {

// --- base ---

FilterPanelWidget::FilterPanelWidget(const QString &slot, const QString &designCaption, TkfFilter &filter,
                                     QWidget *parent)
    : QFrame(parent), filter_(filter) {
  // The object name is "pnl" plus the slot, so slot "NF2" gives "pnlNF2"; the subclasses name
  // their controls from the same slot.
  setObjectName("pnl" + slot);
  setFrameShape(QFrame::StyledPanel);
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(5, 2, 5, 2);
  layout_->setSpacing(5);
  label_ = new QLabel(designCaption, this);
  label_->setMinimumWidth(110);
  layout_->addWidget(label_);
  // The filter holds one callback, so only one panel can listen to it: a second panel on the same
  // filter replaces this one, and the destructor clears the callback whichever panel set it.
  filter_.onChanged = [this] { refresh(); };
}

FilterPanelWidget::~FilterPanelWidget() { filter_.onChanged = nullptr; }

void FilterPanelWidget::setCaption(const QString &caption) { label_->setText(caption); }

void FilterPanelWidget::addControl(QWidget *w, int stretch) { layout_->addWidget(w, stretch); }

// Besides enabling, this switches the background role, so a disabled box takes the button colour
// instead of the edit-field colour.
void FilterPanelWidget::setEnabledLook(QWidget *w, bool enabled) {
  w->setEnabled(enabled);
  w->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

// The box is inserted at position 1, right after the caption, and starts hidden until
// setFieldListVisible shows it; each item's data is a field name, which the handler passes to
// SetFieldName.
QComboBox *FilterPanelWidget::makeFieldList(const QString &name) {
  fieldList_ = new QComboBox(this);
  fieldList_->setObjectName(name);
  fieldList_->setVisible(false);
  layout_->insertWidget(1, fieldList_);
  connect(fieldList_, &QComboBox::activated, this, [this](int index) {
    fromControl([&] { filter_.SetFieldName(fieldList_->itemData(index).toString()); });
  });
  return fieldList_;
}

void FilterPanelWidget::setFieldListVisible(bool visible) {
  if (!fieldList_) return;
  fieldList_->setVisible(visible);
  // Refreshing is needed here because refresh fills the box only while it is visible to the panel.
  refresh();
}

void FilterPanelWidget::refresh() {
  updating_ = true;
  if (fieldList_ && fieldList_->isVisibleTo(this)) {
    fieldList_->clear();
    // Each FieldList entry is tab-separated: the text before the first tab is shown, and the rest
    // is the field name kept as item data. For "Amount\tAMT" the box shows Amount and findData
    // finds it by AMT.
    for (const QString &entry : filter_.FieldList)
      fieldList_->addItem(entry.section('\t', 0, 0), entry.section('\t', 1));
    // When the filter's field name is not in the list, findData gives -1 and the box shows no
    // selection; only a match copies the shown text, trimmed, into the filter's user name.
    const int at = fieldList_->findData(filter_.FieldName());
    fieldList_->setCurrentIndex(at);
    if (at >= 0) filter_.SetFieldUserName(fieldList_->itemText(at).trimmed());
  }
  // updateControls runs whether or not the field list is shown; updating_ is cleared only after
  // it, so signals raised by these writes are ignored.
  updateControls();
  updating_ = false;
}

// --- date ---

DateFilterPanel::DateFilterPanel(TkfDateFilter &f, QWidget *parent)
    : FilterPanelWidget("DF1", "Date Field:", f, parent), f_(f) {
  label()->setObjectName("lblDFField");
  operators = new QComboBox(this);
  operators->setObjectName("soDate");
  operators->addItems(f.SearchOpNames());
  ranges = new QComboBox(this);
  ranges->setObjectName("doDate");
  ranges->addItems(TkfDateFilter::DateOpNames());
  countLabel = new QLabel("Months", this);
  countLabel->setObjectName("clDate");
  count = new QSpinBox(this);
  count->setObjectName("dcDate");
  count->setRange(-9999, 9999);
  from = new QDateEdit(this);
  from->setObjectName("frDate");
  from->setCalendarPopup(true);
  auto *dash = new QLabel("-", this);
  dash->setObjectName("bvDate");
  to = new QDateEdit(this);
  to->setObjectName("toDate");
  to->setCalendarPopup(true);
  for (QWidget *w : std::initializer_list<QWidget *>{operators, ranges, countLabel, count, from, dash, to}) addControl(w);
  // The combo index is cast straight to the filter's enum, so SearchOpNames and DateOpNames must
  // list their items in enum order.
  connect(operators, &QComboBox::activated, this, [this](int i) { fromControl([&] { f_.SetSearchOp(TkfDateSrchOp(i)); }); });
  connect(ranges, &QComboBox::activated, this, [this](int i) { fromControl([&] { f_.SetDateOp(TkfDateOp(i)); }); });
  // valueChanged fires on every step or keystroke, so the filter sees each intermediate count; the
  // combo boxes report only user choices, through activated.
  connect(count, &QSpinBox::valueChanged, this, [this](int v) { fromControl([&] { f_.SetNCount(v); }); });
  connect(from, &QDateEdit::dateChanged, this, [this](QDate d) { fromControl([&] { f_.SetStartDate(d); }); });
  connect(to, &QDateEdit::dateChanged, this, [this](QDate d) { fromControl([&] { f_.SetEndDate(d); }); });
  refresh();
}

void DateFilterPanel::updateControls() {
  const bool field = !f_.IsFieldNameEmpty();
  operators->setCurrentIndex(f_.SearchOp());
  // fdoPickDate has no entry in the range box, so it shows as no selection (-1); every other
  // DateOp is used as its own index.
  ranges->setCurrentIndex(f_.DateOp() == fdoPickDate ? -1 : f_.DateOp());
  setEnabledLook(operators, field);
  setEnabledLook(ranges, field);
  count->setValue(f_.NCount());
  // The count caption follows the chosen range, and the spin box is enabled only when the filter
  // says the count applies.
  countLabel->setText(TkfDateFilter::CountLabel(f_.DateOp()));
  setEnabledLook(count, f_.CountEnabled());
  from->setDate(f_.StartDate());
  to->setDate(f_.EndDate());
  // Dates can be typed only for a fixed range or a picked date. For other ranges they stay enabled
  // but read-only and show the dates the filter holds; fdoAll disables both.
  const bool editable = f_.DateOp() == fdoFixedRange || f_.DateOp() == fdoPickDate;
  for (QDateEdit *d : {from, to}) {
    setEnabledLook(d, f_.DateOp() != fdoAll);
    d->setReadOnly(!editable);
  }
}

DatePickPanel::DatePickPanel(TkfDateFilter &f, QWidget *parent)
    : FilterPanelWidget("MD", "Mapped Date:", f, parent), f_(f) {
  label()->setObjectName("lblMD");
  dates = new QComboBox(this);
  dates->setObjectName("pdMD");
  addControl(dates, 1);
  // The chosen position goes to PickListEntry, so the box must list entries in the same order as
  // DateList.
  connect(dates, &QComboBox::activated, this, [this](int i) { fromControl([&] { f_.PickListEntry(i); }); });
  refresh();
}

void DatePickPanel::updateControls() {
  dates->clear();
  // The box is rebuilt on every refresh from the text before the first tab of each entry; ListIdx
  // selects the entry, and -1 shows none.
  for (const QString &entry : f_.DateList) dates->addItem(entry.section('\t', 0, 0));
  dates->setCurrentIndex(f_.ListIdx());
}

// --- numeric ---

NumericFilterPanel::NumericFilterPanel(int n, TkfNumericFilter &f, QWidget *parent)
    : FilterPanelWidget(QString("NF%1").arg(n), QString("Num Field %1:").arg(n), f, parent), f_(f) {
  label()->setObjectName(QString("lblNF%1").arg(n));
  // Only the numeric and character panels create a field list box; on the other panels
  // setFieldListVisible returns at once.
  makeFieldList(QString("sfNF%1").arg(n));
  operators = new QComboBox(this);
  operators->setObjectName(QString("soNF%1").arg(n));
  operators->addItems(f.SearchOpNames());
  value1 = new QDoubleSpinBox(this);
  value1->setObjectName(QString("nv1NF%1").arg(n));
  value2 = new QDoubleSpinBox(this);
  value2->setObjectName(QString("nv2NF%1").arg(n));
  for (QDoubleSpinBox *v : {value1, value2}) {
    // Both boxes accept -999999999 to 999999999 with 4 decimals; a filter value outside that range
    // is clamped when shown.
    v->setRange(-999999999, 999999999);
    v->setDecimals(4);
  }
  addControl(operators);
  addControl(value1);
  addControl(value2);
  connect(operators, &QComboBox::activated, this, [this](int i) { fromControl([&] { f_.SetSearchOpIndex(i); }); });
  connect(value1, &QDoubleSpinBox::valueChanged, this, [this](double v) { fromControl([&] { f_.SetValue1(v); }); });
  connect(value2, &QDoubleSpinBox::valueChanged, this, [this](double v) { fromControl([&] { f_.SetValue2(v); }); });
  refresh();
}

void NumericFilterPanel::updateControls() {
  operators->setCurrentIndex(f_.GetSearchOpIndex());
  setEnabledLook(operators, !f_.IsFieldNameEmpty());
  value1->setValue(f_.Value1());
  value2->setValue(f_.Value2());
  // value1 is greyed out when not used, while value2 is hidden outright when the operator needs
  // only one value.
  setEnabledLook(value1, f_.Value1Enabled());
  value2->setVisible(f_.Value2Visible());
}

// --- character ---

CharFilterPanel::CharFilterPanel(int n, TkfCharFilter &f, QWidget *parent)
    : FilterPanelWidget(QString("CF%1").arg(n), QString("Char Field %1:").arg(n), f, parent), f_(f) {
  label()->setObjectName(QString("lblCF%1").arg(n));
  makeFieldList(QString("sfCF%1").arg(n));
  operators = new QComboBox(this);
  operators->setObjectName(QString("soCF%1").arg(n));
  operators->addItems(f.SearchOpNames());
  searchText = new QLineEdit(this);
  searchText->setObjectName(QString("ssCF%1").arg(n));
  addControl(operators);
  addControl(searchText, 1);
  connect(operators, &QComboBox::activated, this, [this](int i) { fromControl([&] { f_.SetSearchOpIndex(i); }); });
  // The search text reaches the filter on editingFinished (Enter or leaving the box), not on every
  // keystroke.
  connect(searchText, &QLineEdit::editingFinished, this,
          [this] { fromControl([&] { f_.SetSearchString(searchText->text()); }); });
  refresh();
}

void CharFilterPanel::updateControls() {
  operators->setCurrentIndex(f_.GetSearchOpIndex());
  setEnabledLook(operators, !f_.IsFieldNameEmpty());
  searchText->setText(f_.SearchString());
  setEnabledLook(searchText, f_.SearchTextEnabled());
}

// --- mapped key ---

MappedKeyPanel::MappedKeyPanel(int n, TkfMappedKeyFilter &f, QWidget *parent)
    : FilterPanelWidget(QString("MF%1").arg(n), QString("Key Field %1:").arg(n), f, parent), f_(f) {
  label()->setObjectName(QString("lblMF%1").arg(n));
  keys = new QComboBox(this);
  keys->setObjectName(QString("klMF%1").arg(n));
  // The box is editable, but NoInsert keeps typed text out of the item list; the filter hears only
  // activated, which passes an item's position to ChooseKey.
  keys->setEditable(true);
  keys->setInsertPolicy(QComboBox::NoInsert);
  addControl(keys, 1);
  connect(keys, &QComboBox::activated, this, [this](int i) { fromControl([&] { f_.ChooseKey(i); }); });
  refresh();
}

void MappedKeyPanel::setKeyListEnabled(bool enabled) { setEnabledLook(keys, enabled); }

void MappedKeyPanel::updateControls() {
  keys->clear();
  for (const QString &entry : f_.KeyList) keys->addItem(entry.section('\t', 0, 0));
  // SelectCurrentKey gives the index to show; when it is negative, the box shows the filter's
  // search string as free text instead.
  keys->setCurrentIndex(f_.SelectCurrentKey());
  if (keys->currentIndex() < 0) keys->setEditText(f_.SearchString());
  // Every refresh enables the box again, undoing setKeyListEnabled(false), so a lock must be
  // applied after any refresh.
  setEnabledLook(keys, true);
}

// --- plan status ---

PlanStatusPanel::PlanStatusPanel(TkfPlanStatusFilter &f, QWidget *parent)
    : FilterPanelWidget("PSF", "Plan Status:", f, parent), f_(f) {
  label()->setObjectName("lblPSF");
  terms = new QComboBox(this);
  terms->setObjectName("ptPSF");
  terms->addItems(TkfPlanStatusFilter::PlanStatusTermNames());
  searchText = new QLineEdit(this);
  searchText->setObjectName("ssPSF");
  addControl(terms);
  addControl(searchText, 1);
  connect(terms, &QComboBox::activated, this,
          [this](int i) { fromControl([&] { f_.SetPlanStatusTerm(TkfPlanStatusTerm(i)); }); });
  connect(searchText, &QLineEdit::editingFinished, this,
          [this] { fromControl([&] { f_.SetSearchString(searchText->text()); }); });
  refresh();
}

void PlanStatusPanel::updateControls() {
  terms->setCurrentIndex(f_.PlanStatusTerm());
  searchText->setText(f_.SearchString());
  // The search text is editable only when the filter has a field and the term is not
  // fpstAllStatus.
  setEnabledLook(searchText, !f_.IsFieldNameEmpty() && f_.PlanStatusTerm() != fpstAllStatus);
}

// --- character range ---

CharRangePanel::CharRangePanel(TkfCharRangeFilter &f, QWidget *parent)
    : FilterPanelWidget("CRF1", "ChrRng Field 1:", f, parent), f_(f) {
  label()->setObjectName("lblCRF1");
  operators = new QComboBox(this);
  operators->setObjectName("soCRF1");
  operators->addItems(f.SearchOpNames());
  value1 = new QComboBox(this);
  value1->setObjectName("sv1CRF1");
  value2 = new QComboBox(this);
  value2->setObjectName("sv2CRF1");
  addControl(operators);
  for (QComboBox *v : {value1, value2}) {
    v->setEditable(true);
    v->setInsertPolicy(QComboBox::NoInsert);
    addControl(v, 1);
  }
  connect(operators, &QComboBox::activated, this, [this](int i) { fromControl([&] { f_.SetSearchOpIndex(i); }); });
  connect(value1, &QComboBox::currentTextChanged, this, [this](const QString &t) { fromControl([&] { f_.SetValue1(t); }); });
  connect(value2, &QComboBox::currentTextChanged, this, [this](const QString &t) { fromControl([&] { f_.SetValue2(t); }); });
  // Starting with empty item lists, both boxes take typed values until setPickList supplies a
  // list.
  setPickList({}, false);
  refresh();
}

// The text each box shows is saved and restored around the clear; with enabled false the boxes
// keep no items, so values can only be typed.
void CharRangePanel::setPickList(const QStringList &values, bool enabled) {
  for (QComboBox *v : {value1, value2}) {
    const QString text = v->currentText();
    v->clear();
    if (enabled) v->addItems(values);
    v->setEditText(text);
  }
  refresh();
}

void CharRangePanel::updateControls() {
  operators->setCurrentIndex(f_.GetSearchOpIndex());
  setEnabledLook(operators, !f_.IsFieldNameEmpty());
  // Values are set as edit text, not by index, so a value need not be one of the pick list items.
  value1->setEditText(f_.Value1());
  value2->setEditText(f_.Value2());
  setEnabledLook(value1, f_.Value1Enabled());
  setEnabledLook(value2, f_.Value2Enabled());
}

} // namespace quenda::reports
