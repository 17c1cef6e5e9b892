#include "shell/windows/user_guide.h"
#include "base/prompts.h"
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace quenda {

QUrl UserGuideUrl(const QString &programFolder, const QString &page) {
  return QUrl::fromLocalFile(programFolder + "docs/" + page);
}

namespace {
// True when the desktop names no program for web pages (and no $BROWSER is set).
bool noBrowserConfigured() {
  if (!qEnvironmentVariableIsEmpty("BROWSER")) return false;
  const QString mime = QStandardPaths::findExecutable("xdg-mime");
  if (mime.isEmpty()) return false;  // cannot tell: let the opener try
  QProcess query;
  query.start(mime, {"query", "default", "text/html"});
  if (!query.waitForFinished(3000)) return false;
  return query.readAllStandardOutput().trimmed().isEmpty();
}
} // namespace

bool OpenInBrowser(const QUrl &page) {
  if (noBrowserConfigured()) return false;
  return QDesktopServices::openUrl(page);
}

void OpenUserGuide(const QString &programFolder, const QString &page) {
  const QUrl url = UserGuideUrl(programFolder, page);
  if (!OpenInBrowser(url)) NoBrowserMessage(url);
}

void NoBrowserMessage(const QUrl &page) {
  InformationBox("No web browser could open the user guide. Open this file in a browser: " +
                 page.toLocalFile());
}

} // namespace quenda
