#pragma once
#include <QString>

namespace quenda {

// Makes every question, start-up dialog and lock retry of the program use real windows. The
// data path dialog refuses programFolder (empty: the data module's HomeDir). Call once, after
// the QApplication exists.
void installQtUi(const QString &programFolder = QString());

// Makes typing into a record, double-clicking a grid cell and a navigator's Edit meet another
// user's lock with the retry and message of the program's Edit commands (installQtUi does it).
void installRecordEditRetry();

// Lets the screen repaint for the given time without taking commands from the user, so a
// retried record lock neither freezes the window nor starts another operation meanwhile.
void WaitLettingEventsRun(int milliseconds);

} // namespace quenda
