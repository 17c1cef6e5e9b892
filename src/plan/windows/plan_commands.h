#pragma once

class QWidget;

namespace quenda {

class TdmOps;
class TfrmISTPlan;

// The main window's plan commands. The component editor is not modal: it is created on first
// use and brought to the front (restored when minimised) afterwards.
void ExecuteEditComponents(TdmOps &dm, QWidget *parent);

// The component editor while it exists, else null.
TfrmISTPlan *ComponentEditor();

} // namespace quenda
