#include "shell/windows/user_guide.h"
#include "base/prompts.h"
#include <QDesktopServices>

namespace quenda {

QUrl UserGuideUrl(const QString &programFolder, const QString &page) {
  return QUrl::fromLocalFile(programFolder + "docs/" + page);
}

void OpenUserGuide(const QString &programFolder, const QString &page) {
  const QUrl url = UserGuideUrl(programFolder, page);
  if (!QDesktopServices::openUrl(url)) NoBrowserMessage(url);
}

void NoBrowserMessage(const QUrl &page) {
  InformationBox("No web browser could open the user guide. Open this file in a browser: " +
                 page.toLocalFile());
}

} // namespace quenda
