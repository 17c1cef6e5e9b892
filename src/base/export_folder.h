#pragma once
#include <QString>

namespace quenda {

// The file dialogs that save exports (reports, plots, backups) start where the user saved the
// last one, or else in the documents folder: never in the program's folder, which is the
// working folder a bare file name would land in.

// The path to propose for a file of this name: in the folder used last this session, else
// in the user's documents folder (the home folder when there is none).
QString ExportDialogPath(const QString &fileName);
// Remembers the folder of a file the user chose in such a dialog.
void RememberExportFolder(const QString &chosenPath);

} // namespace quenda
