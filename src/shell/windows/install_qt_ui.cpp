/*
 * Installs the Qt prompter, the Qt shell UI for the given program folder, an event-running lock
 * retry wait and the record edit lock retry.
 */
#include "shell/windows/install_qt_ui.h"
#include "base/prompter.h"
#include "shell/try_edit.h"
#include "shell/windows/qt_prompter.h"
#include "shell/windows/qt_shell_ui.h"
#include "widgets/record_edit.h"
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace quenda {

void WaitLettingEventsRun(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  // Repaints and timers run, but keyboard and mouse input is held back until the timer ends the
  // loop.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void installQtUi(const QString &programFolder) {
  // Statics keep both objects alive after this call, since the globals only store pointers to
  // them.
  static QtPrompter prompter;
  static std::unique_ptr<QtShellUi> ui;
  // A second call replaces the shell UI object and installs the new one.
  ui = std::make_unique<QtShellUi>(programFolder);
  setPrompter(&prompter);
  setShellUi(ui.get());
  setLockRetryWait(WaitLettingEventsRun);
  installRecordEditRetry();
}

void installRecordEditRetry() {
  // Each edit start tries kLockAttempts times and shows the lock message when every try fails.
  widgets::setRecordEditStarter([](db::Dataset &dataset) { return TryEdit(dataset, kLockAttempts, true); });
}

} // namespace quenda
