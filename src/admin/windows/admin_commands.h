#pragma once

class QWidget;

namespace quenda {

class TdmOps;

// The administration commands of the main window. Each creates its window, shows it modally
// and destroys it again.

// The plant/unit selection. The caller closes the plant/unit database before and opens the
// one then selected (PlantCode/PlantUnit of dm) afterwards. True when closed with OK.
bool ExecuteSelectPlant(quenda::TdmOps &dm, QWidget *parent);

// The program options (company name and inactivity timeouts), editable with the right to
// modify program options.
void ExecuteOptions(quenda::TdmOps &dm, QWidget *parent);

// The user accounts window, guarded by the administration password. It opens its own
// connection to the data folder: the caller closes the windows and the databases before and
// reconnects (ConnectAndLogin(false)) afterwards.
void ExecuteUserAccounts(quenda::TdmOps &dm, QWidget *parent);

} // namespace quenda
