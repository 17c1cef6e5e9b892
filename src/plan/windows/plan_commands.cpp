#include "plan/windows/plan_commands.h"
#include "plan/windows/frm_ist_plan.h"
#include <QPointer>

namespace quenda {

namespace {
QPointer<TfrmISTPlan> &editor() {
  static QPointer<TfrmISTPlan> window;
  return window;
}

void bringForward(QWidget &window) {
  if (window.isMinimized()) window.showNormal();
  else window.show();
  window.raise();
  window.activateWindow();
}
} // namespace

void ExecuteEditComponents(TdmOps &dm, QWidget *parent) {
  if (!editor()) {
    editor() = new TfrmISTPlan(dm, parent);
    editor()->setWindowFlag(Qt::Window);
  }
  bringForward(*editor());
}

TfrmISTPlan *ComponentEditor() { return editor(); }

} // namespace quenda
