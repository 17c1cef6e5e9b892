/*
 * Tests the update commands of the command line and the rules that pick an offer from a reports
 * description. Each test runs the CLI in-process through run(), which logs in to a data folder
 * made in SetUp and captures the exit code and both output streams as strings. The command tests
 * publish files into the local server folder, start the server, and then run "update" subcommands
 * in the order a user would. They compare the exact text printed. The last test calls
 * EvaluateReportDescription and EvaluateProgramDescription directly on parsed INI text, with no
 * server.
 */
#include "admin/report_update.h"
#include "admin/update_description.h"
#include "cli/cli_context.h"
#include "update_fixture.h"
#include <QDir>
#include <QTextStream>

using namespace quenda;

namespace {

class UpdateCommandsTest : public UpdateFixture {
public:
  struct Result {
    int code = -1;
    QString out, err;
  };

  void SetUp() override {
    UpdateFixture::SetUp();
    data = preparedModule({apUUOpn}).DataPath();
    // Only the data folder's path is kept; the prepared module is dropped, so every run opens the
    // folder from disk as a separate program would.
    module.reset();
  }

  // Returns the exit code of cli::RunCli with everything it wrote to out and err. When logIn is
  // true, run() appends the data folder and user options. The password then comes from the env
  // callback.
  Result run(QStringList args, bool logIn = true) {
    // Commands that need no data folder, such as keygen and sign, pass logIn false so no login
    // options are added.
    if (logIn) args << "--data" << data << "--user" << "JSMITH";
    Result result;
    QTextStream out(&result.out), err(&result.err);
    // The env callback answers only the password variable and gives an empty string for every
    // other name; readSecret is left empty and progress output is off, so the captured text holds
    // only messages.
    cli::CliContext context{
        .programDir = home,
        .out = out,
        .err = err,
        .env = [](const char *name) { return QString(name) == "QUENDA_PASSWORD" ? QString("SECRET") : QString(); },
        .readSecret = {},
        .progress = false,
    };
    result.code = cli::RunCli(args, context);
    // QTextStream buffers its writes, so both streams are flushed before the strings are returned;
    // without this the comparisons could see partial output.
    out.flush();
    err.flush();
    return result;
  }

  QString data;
};

} // namespace

TEST_F(UpdateCommandsTest, CheckAndDownloadFetchOnlySignedFiles) {
  publish(kProgramDescription, ProgramDescription(4, "quenda_10.0.4_amd64.deb", "1"));
  publish("quenda_10.0.4_amd64.deb", "package");
  startServer();

  Result check = run({"update", "check"});
  EXPECT_EQ(check.code, 0) << check.err.toStdString();
  // Release 4 in the description is shown as version 10.04, and "1 KB" is the SizeKB value that
  // was published.
  EXPECT_EQ(check.out, "A new version is available: 10.04 (1 KB)\n");

  Result download = run({"update", "download"});
  EXPECT_EQ(download.code, 0) << download.err.toStdString();
  EXPECT_TRUE(download.out.endsWith("Update file received: quenda_10.0.4_amd64.deb\nThis file is located at: " + data +
                                    "Updates/\n"));
  EXPECT_TRUE(QFile::exists(data + "Updates/quenda_10.0.4_amd64.deb"));

  // Publishing with sign false deletes the earlier .sig file, so the server now offers a package
  // that has no signature.
  publish("quenda_10.0.4_amd64.deb", "another package", false);
  // The first download is removed so that the second download actually fetches the file again; it
  // must then fail with exit code 1 and leave nothing behind.
  QFile::remove(data + "Updates/quenda_10.0.4_amd64.deb");
  download = run({"update", "download"});
  EXPECT_EQ(download.code, 1);
  EXPECT_TRUE(download.err.contains("The file [quenda_10.0.4_amd64.deb] does not carry a valid Tarnwick signature."));
  EXPECT_FALSE(QFile::exists(data + "Updates/quenda_10.0.4_amd64.deb"));
}

TEST_F(UpdateCommandsTest, ASiteSignsAndInstallsItsOwnReportUpdate) {
  const QString secret = root.path() + "site.key", pub = root.path() + "site.pub";
  Result keygen = run({"update", "keygen", "--key", secret, "--public", pub}, false);
  ASSERT_EQ(keygen.code, 0) << keygen.err.toStdString();
  // The secret key file must have no group or other read permission.
  EXPECT_EQ(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

  Result pack = run({"update", "pack-reports", serverFile("SiteReports.zip")});
  ASSERT_EQ(pack.code, 0) << pack.err.toStdString();
  // The reports description goes up unsigned because the next command signs both files with the
  // site's own key, not with the fixture's key.
  publish(kReportsDescription, "[ACME]\r\nRevDate=06/01/2031\r\nFileName=SiteReports.zip\r\nSizeKB=20\r\n", false);
  Result sign = run({"update", "sign", "--key", secret, serverFile("SiteReports.zip"), serverFile(kReportsDescription)}, false);
  ASSERT_EQ(sign.code, 0) << sign.err.toStdString();

  startServer();
  // Only once the workstation trusts the site's key are its files taken.
  Result refused = run({"update", "check", "--reports"});
  // The check is refused because the workstation does not yet list the site's public key.
  EXPECT_EQ(refused.code, 1);
  // Keys is a comma-separated list; it keeps the fixture's trusted key file and adds the site's
  // key.
  writeUpdateSettings({{"Keys", "QuendaUpdate.pub," + pub}});
  Result download = run({"update", "download", "--reports"});
  ASSERT_EQ(download.code, 0) << download.err.toStdString();
  EXPECT_TRUE(download.out.startsWith("An update is available: 06/01/2031 (20 KB)\n"));

  Result install = run({"update", "install-reports"});
  ASSERT_EQ(install.code, 0) << install.err.toStdString();
  // The install summary goes to out and the completion notice goes to err.
  EXPECT_EQ(install.out, "0 report(s) added, 0 replaced\n");
  EXPECT_TRUE(install.err.contains("Reports update completed!"));
  Result again = run({"update", "check", "--reports"});
  // After the install, the stored report date equals the offered one, so checking again offers
  // nothing.
  EXPECT_EQ(again.out, "You have the most recent version\n");
}

// RevDate is read month first, as the expected dates show. The installation's own section wins
// over Generic, and "[acme]" matches the upper-case installation name. When neither section
// exists, nothing is offered and the date stays the installed one. An equal installed date offers
// nothing, but the file name is still returned. A missing RevDate counts as today.
TEST(ReportDescription, TheInstallationsSectionComesFirstThenGeneric) {
  struct Case {
    const char *name;
    QString text;
    QDate installed;
    bool available;
    QString file;
    QDate date;
  };
  const QDate today(2030, 1, 1);
  const QString generic = "[Generic]\nRevDate=02/01/2030\nFileName=generic.zip\nSizeKB=5\n";
  const QString acme = "[acme]\nRevDate=03/01/2030\nFileName=acme.zip\nSizeKB=6\n";
  const Case cases[] = {
      {"own section", generic + acme, {}, true, "acme.zip", QDate(2030, 3, 1)},
      {"generic", generic, {}, true, "generic.zip", QDate(2030, 2, 1)},
      {"neither", "[OTHER]\nRevDate=02/01/2030\nFileName=o.zip\n", QDate(2029, 5, 5), false, "", QDate(2029, 5, 5)},
      {"installed already", acme, QDate(2030, 3, 1), false, "acme.zip", QDate(2030, 3, 1)},
      {"no date is today", "[Generic]\nFileName=g.zip\n", QDate(2029, 12, 31), true, "g.zip", today},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const UpdateOffer offer = EvaluateReportDescription(IniFile::parse(c.text), "ACME", c.installed, today, {10, 0, 3});
    EXPECT_EQ(offer.available, c.available);
    EXPECT_EQ(offer.fileName, c.file);
    EXPECT_EQ(offer.date, c.date);
  }
  // A day and month of 31 do not form a valid date, so the evaluation throws instead of offering
  // anything.
  EXPECT_THROW(EvaluateReportDescription(IniFile::parse("[Generic]\nRevDate=31/31/2030\nFileName=g.zip\n"), "ACME", {},
                                         today, {10, 0, 3}),
               std::runtime_error);
  // A program FileName that leaves the update folder through ".." is rejected with an exception.
  EXPECT_THROW(EvaluateProgramDescription(IniFile::parse("[updates]\nMajVer=11\nFileName=../../bin/quenda\n"), {10, 0, 3}),
               std::runtime_error);
}
