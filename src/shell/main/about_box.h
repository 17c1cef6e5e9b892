#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAbout;
}

namespace quenda {

class TdmOps;

// The about box: program version and where this workstation keeps and finds its data.
// Not modal; it frees itself when closed.
class TfrmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAbout(TdmOps &dm, QWidget *parent = nullptr);
  ~TfrmAbout() override;

  // Shows the current session's folders and revisions.
  void refresh();

private:
  TdmOps &dm_;
  std::unique_ptr<Ui::TfrmAbout> ui_;
};

} // namespace quenda
