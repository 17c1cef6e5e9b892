#pragma once
#include "db/data_source.h"
#include "db/query.h"
#include <QDate>
#include <QDialog>
#include <memory>

namespace Ui {
class TdlgRecordSelect;
}

namespace quenda {

class TdmOps;

// The record selector: the caller loads a stored script into SelectDataset() and sets its
// parameters and switches; the dialog shows the rows (the hidden "Rec_No" column names each
// one) and lets the user pick one row or many. In single-select mode the choice comes back in
// SelectedRecord(); otherwise OK writes the chosen keys into this session's rows of the
// record list table, which the caller then walks.
class TdlgRecordSelect : public QDialog {
  Q_OBJECT

public:
  static constexpr int kMinimumWidth = 500;
  static constexpr int kLastFifty = 50;

  explicit TdlgRecordSelect(TdmOps &dm, QWidget *parent = nullptr);
  ~TdlgRecordSelect() override;

  // The rows offered; on the plant/unit connection until the caller sets another.
  db::Query &SelectDataset() { return query_; }

  QString SelectCaption() const { return selectCaption_; }
  void setSelectCaption(const QString &caption) { selectCaption_ = caption; }
  bool SingleSelect() const { return singleSelect_; }
  void setSingleSelect(bool single);
  bool AutoSelectLastN() const { return autoSelectLastN_; }
  void setAutoSelectLastN(bool on) { autoSelectLastN_ = on; }
  bool ShowTestSelect() const;
  void setShowTestSelect(bool show);
  bool ShowPlotOptions() const;
  void setShowPlotOptions(bool show);
  bool ShowReportDate() const;
  void setShowReportDate(bool show);
  QString OKButtonCaption() const;
  void setOKButtonCaption(const QString &caption);
  int SelectCount() const { return selectCount_; }
  void setSelectCount(int count) { selectCount_ = count; }
  QDate ReportDate() const { return reportDate_; }
  void setReportDate(const QDate &date) { reportDate_ = date; }
  QString SelectedRecord() const { return selectedRecord_; }
  void setSelectedRecord(const QString &key) { selectedRecord_ = key; }

  // Opens the rows and applies the switches, as showing the dialog does. Public so that
  // callers and tests can prepare the list without an event loop; runs once.
  void prepareRows();

  // The selection helpers.
  void selectAllRows();
  void clearSelectedRows();
  // Clears the selection and selects the first count rows (the newest: the scripts list
  // them first).
  void selectLast(int count);
  // The rows chosen, top to bottom.
  QList<int> selectedRows() const;

  // The one selector open at the moment, or null (the inactivity logout closes it).
  static TdlgRecordSelect *openInstance();

  void accept() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void updateOkEnabling();
  void fitWidth();
  QString recNoAt(int row) const;
  void handOverSelection();

  TdmOps &dm_;
  std::unique_ptr<Ui::TdlgRecordSelect> ui_;
  db::Query query_;
  db::DataSource source_;
  QString selectCaption_ = QStringLiteral("Select Records...");
  bool singleSelect_ = false;
  bool autoSelectLastN_ = false;
  int selectCount_ = 0;
  QDate reportDate_;
  QString selectedRecord_;
  bool prepared_ = false;
  // Set while a helper changes the selection: its single-row events are ignored.
  bool bulkSelecting_ = false;
};

} // namespace quenda
