#pragma once
#include <QDate>
#include <QString>

namespace quenda {

class IniFile;

// A program version as major, minor, release; shown "10.04" for 10.0.4.
struct UpdateVersion {
  int major = -1;
  int minor = -1;
  int release = -1;

  bool olderThan(const UpdateVersion &other) const;
  QString text() const;
  // The running program's version.
  static UpdateVersion running();
};

// What a description offers, as the dialog and the batch tool show it.
struct UpdateOffer {
  bool available = false;
  QString fileName;        // the update file in the server folder
  QString sizeKB;          // as the description writes it
  UpdateVersion version;   // program: the new version; reports: the oldest that may install it
  QDate date;              // reports: the update's date

  // State 2's text on the program tab and on the reports tab.
  QString programText() const;
  QString reportsText() const;
};

// The descriptions' names on the server and in the update folder.
constexpr char kProgramDescription[] = "QUENDA10Update.ini";
constexpr char kReportsDescription[] = "QUENDA10ReportUpdate.ini";

// Program description, section "updates": available when running is older than the
// description's MajVer, MinVer, Release (each -1 when missing).
UpdateOffer EvaluateProgramDescription(const IniFile &description, const UpdateVersion &running);

// Report description: the section named as the installation (ignoring case), else
// "Generic"; without either nothing is offered. Its "RevDate" ("mm/dd/yyyy", today when
// missing) must be later than the installed report date (null when none was installed);
// MajVer, MinVer, Release default to the running version. A RevDate that is no date throws
// std::runtime_error.
UpdateOffer EvaluateReportDescription(const IniFile &description, const QString &installation,
                                      const QDate &installed, const QDate &today, const UpdateVersion &running);

} // namespace quenda
