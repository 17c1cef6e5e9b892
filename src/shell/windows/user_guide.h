#pragma once
#include <QString>
#include <QUrl>

namespace quenda {

// The user guide ships as HTML pages in the program folder's docs/ and opens in the desktop's
// browser. programFolder ends with "/".
QUrl UserGuideUrl(const QString &programFolder, const QString &page = QStringLiteral("index.html"));
// Opens the page; when no browser takes it, the user is told where the file is.
void OpenUserGuide(const QString &programFolder, const QString &page = QStringLiteral("index.html"));
// Opens a page in the desktop's browser; false when none can take it. The desktop's opener
// reports success as soon as it starts, so a desktop without any program for web pages is
// asked first.
bool OpenInBrowser(const QUrl &page);
// Shows that no browser could open the page.
void NoBrowserMessage(const QUrl &page);

} // namespace quenda
