/*
 * Turns a downloaded update description into an UpdateOffer. For a program update, the offer
 * depends on comparing the running version with the description's version. For a report update,
 * the installation's own section or "Generic" is chosen, and its revision date is compared with
 * the installed one. The small helpers read trimmed values with fallbacks, and checkFileName
 * refuses a file name that could leave the update folder before anything is fetched.
 */
#include "admin/update_description.h"
#include "base/ini_file.h"
#include "quenda_version.h"
#include <stdexcept>
#include <tuple>

namespace quenda {

namespace {

// "12 " reads as 12; a missing key or "x" gives the fallback.
int integer(const IniFile &ini, const QString &section, const char *key, int fallback) {
  bool ok = false;
  const int value = ini.value(section, key).value_or(QString()).trimmed().toInt(&ok);
  return ok ? value : fallback;
}

QString text(const IniFile &ini, const QString &section, const char *key) {
  return ini.value(section, key).value_or(QString()).trimmed();
}

bool hasSection(const IniFile &ini, const QString &section) {
  // A section is present when the file names it; IniFile answers keys only, so its header
  // is looked for in the text.
  for (const QString &line : ini.text().split("\r\n")) {
    const QString t = line.trimmed();
    if (t.startsWith('[') && t.endsWith(']') && t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// The update file lands in the update folder under this name: a plain file name only.
void checkFileName(const UpdateOffer &offer) {
  const QString &name = offer.fileName;
  // An offer that is not available may name no file; it is never fetched.
  if (!offer.available) return;
  // "../x" fails on '/', and ".hidden" fails on the leading dot.
  if (name.isEmpty() || name.startsWith('.') || name.contains('/') || name.contains('\\') || name.contains(QChar(0)))
    throw std::runtime_error(QString("The update description names no valid update file: \"%1\".").arg(name).toStdString());
}

} // namespace

bool UpdateVersion::olderThan(const UpdateVersion &other) const {
  // Tuples compare field by field: 10.0.4 is older than 10.1.0. A description missing its versions
  // gives -1s, which no running version is older than, so nothing is offered.
  return std::tie(major, minor, release) < std::tie(other.major, other.minor, other.release);
}

// Minor and release are run together with no dot: 10.0.4 shows "10.04", and 10.0.12 shows
// "10.012".
QString UpdateVersion::text() const { return QString("%1.%2%3").arg(major).arg(minor).arg(release); }

UpdateVersion UpdateVersion::running() {
  return {QUENDA_VERSION_MAJOR, QUENDA_VERSION_MINOR, QUENDA_VERSION_PATCH};
}

QString UpdateOffer::programText() const {
  return QString("A new version is available: %1 (%2 KB)").arg(version.text(), sizeKB);
}

QString UpdateOffer::reportsText() const {
  return QString("An update is available: %1 (%2 KB)").arg(date.toString("MM/dd/yyyy"), sizeKB);
}

UpdateOffer EvaluateProgramDescription(const IniFile &description, const UpdateVersion &running) {
  const QString section = "updates";
  UpdateOffer offer;
  offer.version = {integer(description, section, "MajVer", -1), integer(description, section, "MinVer", -1),
                   integer(description, section, "Release", -1)};
  offer.fileName = text(description, section, "FileName");
  offer.sizeKB = text(description, section, "SizeKB");
  offer.available = running.olderThan(offer.version);
  checkFileName(offer);
  return offer;
}

UpdateOffer EvaluateReportDescription(const IniFile &description, const QString &installation,
                                      const QDate &installed, const QDate &today, const UpdateVersion &running) {
  UpdateOffer offer;
  // These defaults are what is returned when neither section exists: not available, the installed
  // date, the running version.
  offer.version = running;
  offer.date = installed;
  QString section;
  // The installation's own section wins over "Generic" when both are present.
  if (!installation.isEmpty() && hasSection(description, installation)) section = installation;
  else if (hasSection(description, "Generic")) section = "Generic";
  if (section.isEmpty()) return offer;

  const QString revDate = text(description, section, "RevDate");
  // "M/d/yyyy" accepts one or two digits for day and month; a missing RevDate counts as today,
  // which is then offered when later than the installed date.
  offer.date = revDate.isEmpty() ? today : QDate::fromString(revDate, "M/d/yyyy");
  if (!offer.date.isValid())
    throw std::runtime_error(QString("The report update date \"%1\" is not a valid date.").arg(revDate).toStdString());
  offer.fileName = text(description, section, "FileName");
  offer.sizeKB = text(description, section, "SizeKB");
  offer.version = {integer(description, section, "MajVer", running.major),
                   integer(description, section, "MinVer", running.minor),
                   integer(description, section, "Release", running.release)};
  // The date must be strictly later: an update dated the same day as the installed one is not
  // offered.
  offer.available = !installed.isValid() || offer.date > installed;
  checkFileName(offer);
  return offer;
}

} // namespace quenda
