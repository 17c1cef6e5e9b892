#include "shell/windows/user_guide.h"
#include <QDesktopServices>

namespace quenda {

QUrl UserGuideUrl(const QString &programFolder, const QString &page) {
  return QUrl::fromLocalFile(programFolder + "docs/" + page);
}

void OpenUserGuide(const QString &programFolder, const QString &page) {
  QDesktopServices::openUrl(UserGuideUrl(programFolder, page));
}

} // namespace quenda
