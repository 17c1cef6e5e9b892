/*
 * Checks the audit trail written by an import that gives a reason, the audit command's CSV output
 * and its filters, and the integrity check that compares each row with its stored hash.
 */
#include "cli_fixture.h"
#include <sqlite3.h>

using AuditCommandTest = CliFixture;

// An import made with a reason: the trail names the user, the reason and each component, the
// audit command writes it as CSV, narrowed by component and day, and check finds it intact
// until a row is edited behind the program's back.
TEST_F(AuditCommandTest, ImportWithAReasonIsListedAndCheckedAndTamperingIsFound) {
  preparePlant();
  const QString file = writeFile("components.csv", "RECORD_TYPE,Component_Number,System\nP,P-1,RHR\nV,V-2,CVCS\n");
  // A reason of only spaces counts as missing and is a usage error that names the option.
  Result r = runInPlant({"import", "components", file, "--reason", "  "});
  EXPECT_EQ(r.code, 2) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("--reason")) << r.err.toStdString();
  ASSERT_EQ(runInPlant({"import", "components", file, "--reason", "initial load"}).code, 0);

  r = runInPlant({"audit"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The CSV uses CRLF line ends; the first line is the header.
  const QStringList lines = r.out.trimmed().split("\r\n");
  EXPECT_TRUE(lines.first().startsWith("No.,Changed (UTC),User,Workstation,Operation,Table,Record,Field"))
      << lines.first().toStdString();
  QStringList components;
  for (const QString &line : lines)
    if (line.contains(",COMPONENTS,")) components << line;
  ASSERT_EQ(components.size(), 2) << r.out.toStdString();
  EXPECT_TRUE(components[0].contains(",ADMIN,") && components[0].contains(",insert,COMPONENTS,P-1,") &&
              components[0].contains(",initial load,"))
      << components[0].toStdString();

  r = runInPlant({"audit", "--component", "V-2"});
  // Filtering by component keeps the header and the one row for V-2.
  EXPECT_EQ(r.out.trimmed().split("\r\n").size(), 2) << r.out.toStdString();
  r = runInPlant({"audit", "--since", "2999-01-01"});
  // A date after every change leaves only the header; text that is not a date is a usage error.
  EXPECT_EQ(r.out.trimmed().split("\r\n").size(), 1) << r.out.toStdString();
  EXPECT_EQ(runInPlant({"audit", "--since", "yesterday"}).code, 2);

  r = runInPlant({"check"});
  EXPECT_EQ(r.code, 0) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Audit trail intact (")) << r.out.toStdString();

  // The database is edited directly through SQLite, bypassing the program, so the stored hash no
  // longer matches row 2.
  sqlite3 *raw = nullptr;
  ASSERT_EQ(sqlite3_open((data + "~TST1/quenda.db").toUtf8().constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "UPDATE AUDIT_TRAIL SET Reason = 'nothing to see' WHERE AuditNo = 2", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  r = runInPlant({"check"});
  // A broken trail makes check fail with code 1 and name the first row that does not match.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("AUDIT TRAIL BROKEN at row 2: audit row 2 does not match its hash")) << r.out.toStdString();
}
