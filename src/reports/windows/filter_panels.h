#pragma once
#include "reports/filters/char_filter.h"
#include "reports/filters/date_filter.h"
#include "reports/filters/range_filters.h"
#include <QFrame>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quenda::reports {

// One filter panel of the report dialog: a caption and the controls of one filter, kept in
// step with it both ways. The panel listens to the filter's changes; its own writes into the
// controls are guarded so they do not echo back.
class FilterPanelWidget : public QFrame {
  Q_OBJECT
public:
  FilterPanelWidget(const QString &slot, const QString &designCaption, TkfFilter &filter, QWidget *parent);
  ~FilterPanelWidget() override;
  void setCaption(const QString &caption);
  QLabel *label() const { return label_; }
  // Shows the filter's state in the controls.
  void refresh();
  // The field list box, for the kinds that offer one (sfNF1, sfCF1 ...).
  void setFieldListVisible(bool visible);

protected:
  virtual void updateControls() = 0;
  // Runs a control handler unless the panel itself is writing into the controls.
  template <typename F> void fromControl(F f) {
    if (!updating_) f();
  }
  void addControl(QWidget *w, int stretch = 0);
  QComboBox *makeFieldList(const QString &name);
  static void setEnabledLook(QWidget *w, bool enabled);
  TkfFilter &filter_;
  QComboBox *fieldList_ = nullptr;

private:
  QLabel *label_;
  QHBoxLayout *layout_;
  bool updating_ = false;
};

class DateFilterPanel : public FilterPanelWidget {
public:
  DateFilterPanel(TkfDateFilter &f, QWidget *parent);
  QComboBox *operators, *ranges;
  QLabel *countLabel;
  QSpinBox *count;
  QDateEdit *from, *to;

protected:
  void updateControls() override;
  TkfDateFilter &f_;
};

class DatePickPanel : public FilterPanelWidget {
public:
  DatePickPanel(TkfDateFilter &f, QWidget *parent);
  QComboBox *dates;

protected:
  void updateControls() override;
  TkfDateFilter &f_;
};

class NumericFilterPanel : public FilterPanelWidget {
public:
  NumericFilterPanel(int n, TkfNumericFilter &f, QWidget *parent);
  QComboBox *operators;
  QDoubleSpinBox *value1, *value2;

protected:
  void updateControls() override;
  TkfNumericFilter &f_;
};

class CharFilterPanel : public FilterPanelWidget {
public:
  CharFilterPanel(int n, TkfCharFilter &f, QWidget *parent);
  QComboBox *operators;
  QLineEdit *searchText;

protected:
  void updateControls() override;
  TkfCharFilter &f_;
};

class MappedKeyPanel : public FilterPanelWidget {
public:
  MappedKeyPanel(int n, TkfMappedKeyFilter &f, QWidget *parent);
  QComboBox *keys;
  // The dialog may lock the box (a sheet's own report); a refresh enables it again.
  void setKeyListEnabled(bool enabled);

protected:
  void updateControls() override;
  TkfMappedKeyFilter &f_;
};

class PlanStatusPanel : public FilterPanelWidget {
public:
  PlanStatusPanel(TkfPlanStatusFilter &f, QWidget *parent);
  QComboBox *terms;
  QLineEdit *searchText;

protected:
  void updateControls() override;
  TkfPlanStatusFilter &f_;
};

class CharRangePanel : public FilterPanelWidget {
public:
  CharRangePanel(TkfCharRangeFilter &f, QWidget *parent);
  QComboBox *operators, *value1, *value2;
  void setPickList(const QStringList &values, bool enabled);

protected:
  void updateControls() override;
  TkfCharRangeFilter &f_;
};

} // namespace quenda::reports
