/*
 * Checks the structure-file reader. StructureFile::parse turns a text into tables with their
 * fields, index tags and password, and the table type comes from the ALIAS line. The test text
 * mixes CRLF and LF line endings and includes lines that are not statements. Malformed or
 * unsupported input must throw a StorageError, and its text is compared exactly, so the wording of
 * every message is part of what is tested. ReadStructureRevision reads a file written by
 * writeFile. It takes the first REVDATE in the file, or a day number derived from a date when the
 * file has none.
 */
#include "storage/storage_error.h"
#include "storage/structure_file.h"
#include "support/temp_dir.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace quenda::storage;

namespace {

// The first table ends its lines with CRLF and the second with LF only, so both styles are parsed.
// The free text and the comment line between fields must be skipped, because the test expects
// exactly two fields. Names in lower or mixed case are expected back upper-cased.
const QString kTwoTables = QStringLiteral(
    "Free text before the alias is ignored\r\n"
    "REVDATE 45000 \r\n"
    "ALIAS QUENDA||a\r\n"
    "TABLE_BEGIN\r\n"
    "TABLE plant.ADT\r\n"
    "FIELD PLANT_CODE|CHARACTER|3|0;\r\n"
    "comment between fields\r\n"
    "FIELD MODIFIED|DATE|4|0;\r\n"
    "FIELD_END\r\n"
    "INDEX PLANT|PLANT_CODE||[unique, compound]\r\n"
    "INDEX_END\r\n"
    "TABLE_BEGIN\n"
    "TABLE Users.adt|123\n"
    "FIELD NAME|CHARACTER|15|0;\n"
    "FIELD_END\n"
    "INDEX_END\n");

// Every call writes to the same T.ads, so each call replaces the file the previous one wrote. The
// QFile closes when the function returns, before the caller reads the path.
QString writeFile(const TestDir &dir, const QString &text) {
  const QString path = dir.file("T.ads");
  QFile f(path);
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.toUtf8());
  return path;
}

// A parse that succeeds returns "(no error)", so the comparison fails and shows a readable value.
// Exceptions other than StorageError are not caught here, so they fail the test.
QString parseError(const QString &text) {
  try {
    StructureFile::parse(text);
  } catch (const StorageError &e) {
    return e.text();
  }
  return QStringLiteral("(no error)");
}

} // namespace

TEST(StructureFile, ReadsTablesFieldsAndTags) {
  const StructureFile file = StructureFile::parse(kTwoTables);
  // The ALIAS line ends in a lower-case "a", but tableType is expected as 'A'.
  EXPECT_EQ(file.tableType, u'A');
  ASSERT_EQ(file.tables.size(), 2);

  const StructureTable &plant = file.tables[0];
  EXPECT_EQ(plant.name, "PLANT.ADT");
  EXPECT_EQ(plant.baseName(), "PLANT");
  EXPECT_TRUE(plant.password.isEmpty());
  // Fields come back in file order, with commas in place of the bars and each field still ending
  // in ";".
  EXPECT_EQ(plant.fieldText(), "PLANT_CODE,CHARACTER,3,0;MODIFIED,DATE,4,0;");
  ASSERT_EQ(plant.indexes.size(), 1);
  EXPECT_EQ(plant.indexes[0].keyFields(), QStringList{"PLANT_CODE"});
  // The options were written as "[unique, compound]" and are expected upper-cased, in alphabetical
  // order and without spaces.
  EXPECT_EQ(optionsText(plant.indexes[0].options), "[COMPOUND,UNIQUE]");

  const StructureTable &users = file.tables[1];
  EXPECT_EQ(users.name, "USERS.ADT");
  EXPECT_EQ(users.password, "123");
  EXPECT_TRUE(users.indexes.isEmpty());
  // The lookup ignores case, and it returns a pointer into tables rather than a copy.
  EXPECT_EQ(file.table("users"), &users);
}

TEST(StructureFile, RefusesMissingStatementsAndWhatTheEngineCannotCreate) {
  const QString head = QStringLiteral("ALIAS X||A\nTABLE_BEGIN\nTABLE T.ADT\n");
  struct Case {
    const char *text;
    const char *error;
  } cases[] = {
      {"TABLE_BEGIN\nTABLE T.ADT\nFIELD A|LOGICAL|1|0;\nFIELD_END\nINDEX_END\n", "Invalid Structure File"},
      {"ALIAS X||A\nTABLE_BEGIN\nFIELD A|LOGICAL|1|0;\n", "Invalid Structure File"},
      {"FIELD A|LOGICAL|1|0;\n", "Invalid Structure File"},                      // no FIELD_END
      {"FIELD A|LOGICAL|1|0;\nFIELD_END\nINDEX I|A||[]\n", "Invalid Structure File"}, // no INDEX_END
      // the next table starts before this one ended
      {"FIELD A|LOGICAL|1|0;\nTABLE_BEGIN\nTABLE U.ADT\nFIELD_END\nINDEX_END\n", "Invalid Structure File"},
      {"FIELD A|TEXT|1|0;\nFIELD_END\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: field A has the unknown type \"TEXT\""},
      {"FIELD A|LOGICAL|1|0;\nFIELD a|INTEGER|4|0;\nFIELD_END\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: field a is listed twice"},
      {"FIELD A|LOGICAL|1|0;\nFIELD_END\nINDEX I|A;UPPER(B)||[]\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: index tag I names the missing field \"B\""},
      {"FIELD A|LOGICAL|1|0\nFIELD_END\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: \"A|LOGICAL|1|0\" does not end with \";\""},
      {"FIELD A|CHARACTER|x|0;\nFIELD_END\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: \"A|CHARACTER|x|0;\" has no valid width"},
      {"FIELD A|LOGICAL|1|0;\nFIELD_END\nINDEX I|A||[FAST]\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: tag I has the unknown option \"FAST\""},
      // what only the engine knows, checked before any table is touched
      {"FIELD __rid|INTEGER|4|0;\nFIELD_END\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: invalid field name \"__rid\""},
      {"FIELD A|CHARACTER|4|0;\nFIELD_END\nINDEX I|UPPER(A||[]\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: index tag I: Missing ')' for the '(' at position 5"},
      {"FIELD A|LOGICAL|1|0;\nFIELD_END\nINDEX I|A|A = 'x'|[]\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: index tag I: Cannot compare a logical value with text at position 4"},
      {"FIELD A|INTEGER|4|0;\nFIELD_END\nINDEX I|3||[]\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: index tag I: An index key part must read a field at position 0"},
      {"FIELD A|INTEGER|4|0;\nFIELD_END\nINDEX I|2+A||[]\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: index tag I: An index key part must read a field at position 0"},
      {"FIELD A|INTEGER|4|0;\nFIELD_END\nINDEX I|A;YEAR(STOD('20050101'))||[]\nINDEX_END\n",
       "Invalid Structure File: table T.ADT: index tag I: An index key part must read a field at position 2"},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // Only cases that begin at a FIELD line get the ALIAS, TABLE_BEGIN and TABLE head. The first
    // two cases test a missing head themselves.
    const QString full = text.startsWith(u"FIELD") ? head + text : text;
    // Streaming the case text names the failing case in the test output.
    EXPECT_EQ(parseError(full).toStdString(), c.error) << c.text;
  }
}

TEST(StructureFile, RevisionIsTheFirstRevdateOrToday) {
  TestDir dir;
  // The appended REVDATE 46000 comes after the file's own 45000, and the first one wins.
  EXPECT_EQ(ReadStructureRevision(writeFile(dir, kTwoTables + "REVDATE 46000\n")), 45000);
  const QDate today(2024, 3, 1);
  // A file without REVDATE gives the day number of the date passed in, here 45352.
  EXPECT_EQ(ReadStructureRevision(writeFile(dir, "ALIAS X||A\n"), today), 45352);
  // A REVDATE that is not a number throws rather than falling back to the date.
  EXPECT_THROW(ReadStructureRevision(writeFile(dir, "REVDATE soon\n")), StorageError);
  EXPECT_THROW(ReadStructureRevision(dir.file("missing.ads")), StorageError);
}
