#pragma once
#include "db/table.h"
#include "reports/engine/report_data.h"
#include "reports/engine/report_template.h"
#include "reports/rules/report_preparation.h"
#include "reports/rules/report_run.h"
#include "reports/rules/report_sql.h"
#include "reports/rules/template_store.h"
#include "reports/windows/dlg_rpt_templates.h"
#include "reports/engine/windows/report_designer_window.h"
#include "reports/engine/windows/report_preview_window.h"
#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace quenda {
class TdmOps;
}

namespace quenda::reports {

class CharFilterPanel;
class CharRangePanel;
class DateFilterPanel;
class DatePickPanel;
class FilterPanelWidget;
class MappedKeyPanel;
class NumericFilterPanel;
class PlanStatusPanel;

// What one report run needs to live as long as its preview: the report's own connections,
// its prepared queries, the template and the pipelines. It moves to the preview when the
// dialog closes before the preview does (a data sheet printed straight to the preview).
class ReportRunContext : public QObject {
public:
  std::unique_ptr<ReportRun> run;
  ReportTemplate report;
  ReportData data;
};

// The one window through which every standard report is run and designed: an editing window
// opens it for one report group and one report; the user may switch to another report of the
// group, adjust the report-wide values and the filters the definition offers, and run it.
class TdlgStdReport : public QDialog {
  Q_OBJECT
public:
  explicit TdlgStdReport(TdmOps &dm, QWidget *parent = nullptr);
  ~TdlgStdReport() override;

  // The dialog open at the time (the template list and the close-all request use it).
  static TdlgStdReport *current();

  void SelectReportGroup(const QString &group);
  void SelectReport(int recId);
  void PresetKeyFilter(const QString &text);
  // Prepares the data and shows the preview; "There are no records to print." when empty.
  // Errors of the report's SQL leave as exceptions.
  void RunReport();
  // The same run written to a file (the format by its suffix) without a window; false when
  // there were no records.
  bool RunReportToFile(const QString &path);
  void CurrentReport();
  // Loads the current definition's template into report; false (after a message) when the
  // stored layout cannot be read.
  LoadedTemplate LoadTemplate();
  TemplateSave SaveTemplate(const LoadedTemplate &loadedFrom, const ReportTemplate &edited);
  void DesignReport();
  void CloseForShutdown();

  // Flags the opener may change before showing the dialog.
  bool TemplateButtonEnabled = true;
  bool KeyList1Enabled = true;
  bool KeyList2Enabled = true;

  QString ReportGroup() const { return group_; }
  ReportPreparation &Preparation() { return *context_->run->prep; }
  const ReportTemplate &Report() const { return context_->report; }
  const LoadedTemplate &LoadedLayout() const { return loaded_; }
  ReportPreviewWindow *Preview() const { return preview_; }
  ReportDesignerWindow *Designer() const { return designer_; }
  TdlgRptTemplates *TemplateList() const { return templateList_; }
  // The report names offered, in MenuSeq order.
  QStringList ReportNames() const;
  // Chooses a report of the list by its position (as the user does in "Report Name").
  void ChooseReport(int index);
  FilterPanelWidget *panel(const QString &name) const;

protected:
  void showEvent(QShowEvent *event) override;

private:
  void buildUi();
  void LoadDefinition(const QString &recNo);
  void fillReportList();
  void arrangePanels();
  void editTemplates();
  void setDefault(const QString &column, const QString &what, QLineEdit *edit);
  void readGlobals();
  QString listName() const;

  TdmOps &dm_;
  QString group_;
  int recId_ = -1;
  ReportRunContext *context_;
  LoadedTemplate loaded_;
  QPointer<ReportPreviewWindow> preview_;
  QPointer<ReportDesignerWindow> designer_;
  QPointer<TdlgRptTemplates> templateList_;

  QComboBox *cbxTemplate = nullptr;
  QLineEdit *edtReportDescription = nullptr, *edtTitle = nullptr, *edtReportRevision = nullptr;
  QPushButton *btnSetDefaultTitle = nullptr, *btnSetDefaultRevision = nullptr, *btnEditTemplates = nullptr;
  QPushButton *btnRunReport = nullptr, *btnClose = nullptr, *btnHelp = nullptr;
  QDateEdit *edtReportDate = nullptr;
  QSpinBox *edtInitialPageNo = nullptr;
  QLabel *pnlHeading = nullptr;
  QVBoxLayout *panelsLayout_ = nullptr;
  DatePickPanel *pnlMD = nullptr;
  CharRangePanel *pnlCRF1 = nullptr;
  PlanStatusPanel *pnlPSF = nullptr;
  MappedKeyPanel *pnlMF1 = nullptr, *pnlMF2 = nullptr;
  DateFilterPanel *pnlDF1 = nullptr;
  NumericFilterPanel *pnlNF[3] = {};
  CharFilterPanel *pnlCF[3] = {};
  bool filling_ = false;
};

} // namespace quenda::reports
