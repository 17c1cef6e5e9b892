/*
 * Keeps one component editor for the process in a QPointer, so once that window is destroyed the
 * pointer reads null and the next command builds a new editor.
 */
#include "plan/windows/plan_commands.h"
#include "plan/windows/frm_ist_plan.h"
#include "plan/windows/window_placement.h"
#include <QPointer>

namespace quenda {

namespace {
QPointer<TfrmISTPlan> &editor() {
  static QPointer<TfrmISTPlan> window;
  return window;
}
} // namespace

void ExecuteEditComponents(TdmOps &dm, QWidget *parent) {
  if (!editor()) {
    editor() = new TfrmISTPlan(dm, parent);
    editor()->setWindowFlag(Qt::Window);
  }
  plan::BringForward(*editor());
}

TfrmISTPlan *ComponentEditor() { return editor(); }

} // namespace quenda
