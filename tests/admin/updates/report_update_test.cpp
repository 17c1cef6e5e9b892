/*
 * Tests installing a signed report update archive into the operations database. makeUpdate builds
 * the archive from a copy of the core database, with one shipped report revised and one report
 * added, packs it and signs it. Install then checks the signature, unpacks, and merges: new
 * reports are always added, and existing ones are replaced only when asked and only when the
 * update's Modified time is newer. A successful install records the install day in the database
 * ini file and removes the unpacked folder. A bad signature deletes the archive, while unsafe or
 * malformed contents and a locked report stop the whole merge with one message.
 */
#include "admin/report_update.h"
#include "admin/update_signature.h"
#include "base/day_numbers.h"
#include "db/connection.h"
#include "db/table.h"
#include "shell/settings_file.h"
#include "update_fixture.h"
#include <QDir>
#include <sys/stat.h>
#include <zip.h>

using namespace quenda;

namespace {

// RecNo keys in the report table: kRevised names a shipped report that the update revises, kNew a
// report that only the update has.
constexpr char kRevised[] = "QSTD00000000003";
constexpr char kNew[] = "UPD000000000001";
// Base Modified time; the maker's changes are stamped 30 days after it, so they count as newer
// than the shipped rows.
const QDateTime kShipped(QDate(2026, 12, 20), QTime(0, 0));

struct ZipEntry {
  QString name;
  QByteArray content;
  // When set, writeZip marks the entry as a Unix symbolic link whose target is the entry's
  // content.
  bool link = false;
};

// Replaces any file at path with a zip of the given entries. The buffers are added without copying
// or freeing (last argument 0), so entries must stay alive until zip_close writes the archive.
// Link entries get S_IFLNK and mode bits in the high 16 bits of the external attributes, which is
// where zip tools store Unix modes.
void writeZip(const QString &path, const QList<ZipEntry> &entries) {
  QFile::remove(path);
  int error = 0;
  zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry &e : entries) {
    zip_source_t *source = zip_source_buffer(zip, e.content.constData(), zip_uint64_t(e.content.size()), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    if (e.link) zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

class ReportUpdateTest : public UpdateFixture {
public:
  void SetUp() override {
    UpdateFixture::SetUp();
    dm = &preparedModule({});
    connect(*dm);
    ASSERT_TRUE(dm->OpsConnected());
    // The archive sits in the module's update folder, so a failed signature check can be seen
    // deleting it there.
    archive = dm->UpdatePath() + "StdReports-2030.zip";
  }

  // The maker's report table: the shipped reports, one of them revised, and a new one.
  void makeUpdate() {
    const QString maker = root.path() + "maker/";
    QDir().mkpath(maker);
    QFile::copy(home + "CoreData/quenda.db", maker + "quenda.db");
    db::Connection connection;
    connection.setPath(maker);
    connection.connectDatabase();
    db::Table reports(connection, "STDREPORTS.ADT");
    reports.open();
    ASSERT_TRUE(reports.locate("RecNo", kRevised));
    reports.edit();
    reports.fieldByName("Title").setValue("Tests Due, revised");
    reports.fieldByName("Modified").setValue(kShipped.addDays(30));
    reports.post();
    reports.append();
    reports.fieldByName("RecNo").setValue(kNew);
    reports.fieldByName("ReportGroup").setValue("rgPlan");
    reports.fieldByName("MenuName").setValue("New Report");
    reports.fieldByName("Title").setValue("A new report");
    reports.fieldByName("Modified").setValue(kShipped.addDays(30));
    reports.post();
    reports.close();
    PackReportUpdate(connection, archive);
    connection.disconnectDatabase();
    WriteSignatureFile(archive, keys.secretKey);
  }

  // The date passed here is what installedDay later reads back, as its day number.
  std::optional<ReportMerge> install(bool replace) {
    return InstallReportUpdate(*dm, {archive, config().publicKeys(), QDate(2030, 3, 15), replace, nullptr, {}});
  }

  // Opens a fresh table on the module's connection each time, so it reads what is stored;
  // "(missing)" marks a RecNo that is not there.
  QString title(const QString &recNo) {
    db::Table reports(dm->adcOps, "STDREPORTS.ADT");
    reports.open();
    return reports.locate("RecNo", recNo) ? reports.fieldByName("Title").asString() : QString("(missing)");
  }

  // A value of 0 means no report update has been recorded.
  int installedDay() { return ReadIniInteger(dm->DBIniFile(), "Update", "Reports", 0); }

  TdmOps *dm = nullptr;
  QString archive;
};

} // namespace

TEST_F(ReportUpdateTest, NewReportsAreAddedAndRevisedOnesReplacedOnlyWhenAsked) {
  makeUpdate();
  const QString shippedTitle = title(kRevised);

  // Without replace, only the new report is added and the revised one keeps its shipped title.
  std::optional<ReportMerge> merge = install(false);
  ASSERT_TRUE(merge) << prompter.texts().join('\n').toStdString();
  EXPECT_EQ(merge->added, 1);
  EXPECT_EQ(merge->replaced, 0);
  EXPECT_EQ(title(kNew), "A new report");
  EXPECT_EQ(title(kRevised), shippedTitle);
  EXPECT_EQ(installedDay(), int(DateToDayNumber(QDate(2030, 3, 15))));
  EXPECT_TRUE(dm->ReportsChanged);
  EXPECT_FALSE(QFileInfo::exists(dm->UpdatePath() + "StdReports"));

  // With replace, the revised report is taken, and the new report is not counted again, since it
  // is already present.
  merge = install(true);
  ASSERT_TRUE(merge);
  EXPECT_EQ(merge->added, 0);
  EXPECT_EQ(merge->replaced, 1);
  EXPECT_EQ(title(kRevised), "Tests Due, revised");

  // A report changed here after the update's revision stays as it is.
  db::Table reports(dm->adcOps, "STDREPORTS.ADT");
  reports.open();
  ASSERT_TRUE(reports.locate("RecNo", kNew));
  reports.edit();
  reports.fieldByName("Title").setValue("Our own title");
  reports.fieldByName("Modified").setValue(kShipped.addDays(60));
  reports.post();
  // Our new report is now 60 days past the base and the revised one equals the update's time, so
  // neither is older than the update and nothing is replaced.
  merge = install(true);
  ASSERT_TRUE(merge);
  EXPECT_EQ(merge->replaced, 0);  // both are as new as the update's
  EXPECT_EQ(title(kNew), "Our own title");
}

TEST_F(ReportUpdateTest, AnArchiveThatCouldWriteElsewhereIsRefusedWhole) {
  makeUpdate();
  // Pulls the valid report database out of the signed archive, so each unsafe case below can carry
  // real report data next to its fault.
  const QByteArray database = [&] {
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    zip_stat_t stat;
    zip_stat(zip, kReportUpdateEntry, 0, &stat);
    QByteArray data(qsizetype(stat.size), 0);
    zip_file_t *f = zip_fopen(zip, kReportUpdateEntry, 0);
    zip_fread(f, data.data(), stat.size);
    zip_fclose(f);
    zip_discard(zip);
    return data;
  }();
  struct Case {
    const char *name;
    QList<ZipEntry> entries;
  };
  const Case cases[] = {
      {"parent folder", {{"StdReports.db", database}, {"../evil.txt", "x"}}},
      {"absolute path", {{"StdReports.db", database}, {"/tmp/evil.txt", "x"}}},
      {"parent inside a path", {{"StdReports.db", database}, {"a/../../evil.txt", "x"}}},
      {"link", {{"StdReports.db", "/etc/passwd", true}}},
      {"another report file", {{"StdReports.db", database}, {"StdReports.adt", "x"}}},
      {"no report database", {{"readme.txt", "x"}}},
      {"not a database", {{"StdReports.db", "not a database at all"}}},
  };
  const QString before = title(kRevised);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each archive is rebuilt and signed again, so the signature is valid and only its contents
    // can cause the refusal. Exactly one message must appear, nothing may be merged or dated, and
    // neither a file outside the update folder nor an unpacked folder may be left.
    writeZip(archive, c.entries);
    WriteSignatureFile(archive, keys.secretKey);
    prompter.clear();
    EXPECT_FALSE(install(true));
    ASSERT_EQ(prompter.questions().size(), 1u);
    EXPECT_TRUE(prompter.texts()[0].startsWith("An error occured while unpacking update file [StdReports-2030.zip]."))
        << prompter.texts()[0].toStdString();
    EXPECT_EQ(title(kNew), "(missing)");
    EXPECT_EQ(title(kRevised), before);
    EXPECT_EQ(installedDay(), 0);
    EXPECT_FALSE(QFileInfo::exists(root.path() + "evil.txt"));
    EXPECT_FALSE(QFileInfo::exists(dm->UpdatePath() + "StdReports"));
  }
}

TEST_F(ReportUpdateTest, AnArchiveChangedAfterSigningIsDeletedUnmerged) {
  makeUpdate();
  QFile f(archive);
  ASSERT_TRUE(f.open(QIODevice::Append));
  // Appending bytes after signing breaks the signature; the archive must be deleted before
  // anything is unpacked.
  f.write("tail");
  f.close();
  EXPECT_FALSE(install(true));
  EXPECT_EQ(prompter.texts(), QStringList{"The file [StdReports-2030.zip] does not carry a valid Tarnwick signature. It "
                                          "has been deleted; nothing from it will be installed."});
  EXPECT_FALSE(QFile::exists(archive));
  EXPECT_EQ(title(kNew), "(missing)");
}

TEST_F(ReportUpdateTest, AReportHeldByAnotherWorkstationStopsTheWholeMerge) {
  makeUpdate();
  ASSERT_TRUE(install(false));
  const QString shippedTitle = title(kRevised);
  // Our copy of the new report is older than the update's, so both would be replaced.
  db::Connection other;
  other.setPath(dm->DataPath());
  other.connectDatabase();
  db::Table held(other, "STDREPORTS.ADT");
  held.open();
  ASSERT_TRUE(held.locate("RecNo", kNew));
  held.edit();
  held.fieldByName("Modified").setValue(kShipped);
  held.post();
  held.edit();  // and the other workstation keeps it

  prompter.clear();
  EXPECT_FALSE(install(true));
  ASSERT_EQ(prompter.texts().size(), 1);
  EXPECT_TRUE(prompter.texts()[0].startsWith("Update Reports failed!")) << prompter.texts()[0].toStdString();
  EXPECT_EQ(title(kRevised), shippedTitle);
  EXPECT_EQ(dm->tblReportTemplates.state(), db::DatasetState::Browse);
  held.cancel();
}
