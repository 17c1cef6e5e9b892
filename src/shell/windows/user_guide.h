#pragma once
#include <QString>
#include <QUrl>

namespace quenda {

// The user guide ships as HTML pages in the program folder's docs/ and opens in the desktop's
// browser. programFolder ends with "/".
QUrl UserGuideUrl(const QString &programFolder, const QString &page = QStringLiteral("index.html"));
void OpenUserGuide(const QString &programFolder, const QString &page = QStringLiteral("index.html"));

} // namespace quenda
