#pragma once
#include "admin/options_editing.h"
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmOptions;
}

namespace quenda {

class TdmOps;

// The options window over the data module's single options record. It is one of two dialogs
// by the page it shows: the program options (company name, inactivity timeouts) or the plot
// options. Its entries are bound to the data module's options, so a save changes the
// program-wide values at once.
class TfrmOptions : public QDialog {
  Q_OBJECT

public:
  enum Page { ProgramPage = 0, PlotPage = 1 };

  // right: the right the caller demands for editing the page.
  TfrmOptions(TdmOps &dm, Page page, int right, QWidget *parent = nullptr);
  ~TfrmOptions() override;

  // Creates the window on a page, shows it modally and destroys it.
  static void ShowOptions(TdmOps &dm, Page page, int right, QWidget *parent = nullptr);
  // The window while one is shown, else null (the inactivity logout closes it).
  static TfrmOptions *openInstance();

  Page page() const { return page_; }
  OptionsEditing &editing() { return editing_; }

  // Edit / Save.
  void button1Clicked();
  // Save & Close.
  void button2Clicked();
  // Close / Cancel.
  void button3Clicked();
  // Closes the window for the inactivity logout; pending changes are posted.
  Q_INVOKABLE void closeForLogout();

  void reject() override;

private:
  void selectPage(Page page);
  void showState();
  void guarded(const std::function<void()> &action);

  TdmOps &dm_;
  std::unique_ptr<Ui::TfrmOptions> ui_;
  OptionsEditing editing_;
  Page page_;
  bool previousAutoEdit_ = true;
};

} // namespace quenda
