#pragma once
#include <QString>

namespace quenda {

// Makes every question, start-up dialog and lock retry of the program use real windows. The
// data path dialog refuses programFolder (empty: the data module's HomeDir). Call once, after
// the QApplication exists.
void installQtUi(const QString &programFolder = QString());

// Lets the screen repaint for the given time without taking commands from the user, so a
// retried record lock neither freezes the window nor starts another operation meanwhile.
void WaitLettingEventsRun(int milliseconds);

} // namespace quenda
