#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmWorking;
}

namespace quenda {

// The animations the working window can show.
enum class WorkingAnimation { None = 0, Search = 1 };

// The small window that tells the user a long operation is under way: from top to bottom a
// status line, an animation, a progress bar and an "Abort" button, each hidden until first
// used. It sizes itself to the parts in use and paints every change at once, since the
// operation it reports on keeps the event loop busy. Use it through ShowWorking and friends.
class TfrmWorking : public QDialog {
  Q_OBJECT

public:
  TfrmWorking(const QString &caption, const QString &status, bool showProgress,
              WorkingAnimation animation, bool showAbort);
  ~TfrmWorking() override;

  void setStatus(const QString &text);
  void setProgress(int percent);
  bool abortClicked() const { return abortClicked_; }

  QString status() const;
  int progress() const;

private:
  void abort();
  // Places the visible parts below one another and fits the window around them.
  void arrange();
  void refresh();

  std::unique_ptr<Ui::TfrmWorking> ui_;
  bool abortClicked_ = false;
};

// The one working window of the program. ShowWorking replaces any open one.
void ShowWorking(const QString &caption = QString(), const QString &status = QString(),
                 bool showProgress = false, WorkingAnimation animation = WorkingAnimation::None,
                 bool showAbort = false);
void SetWorkingStatus(const QString &text);
void SetWorkingProgress(int percent);
void HideWorking();
// True once the user pressed "Abort" in the open working window.
bool WorkingAbortClicked();
// The open working window, or nullptr.
TfrmWorking *CurrentWorkingWindow();

} // namespace quenda
