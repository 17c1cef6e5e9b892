/*
 * Tests IniFile, which loads, edits and saves INI text. Section and key lookups ignore case,
 * values keep their spaces, and output lines end with CR LF. Lines that are neither section
 * headers nor key=value pairs are skipped when reading but written back unchanged. setValue throws
 * IniFileError for names or values that would break the line structure. A save into a directory
 * that does not exist throws and leaves no file behind.
 */
#include "base/ini_file.h"
#include "support/temp_dir.h"
#include "test_files.h"
#include <QFile>
#include <gtest/gtest.h>

using quenda::IniFile;
using quenda::IniFileError;

using testfiles::fileBytes;
using testfiles::writeBytes;

TEST(IniFile, WritesCrLfAndMatchesNamesWithoutCase) {
  TestDir dir;
  const QString path = dir.file("S.INI");
  IniFile ini = IniFile::load(path); // missing file reads as empty
  EXPECT_FALSE(ini.value("frmMain", "Top"));
  ini.setValue("frmMain", "Top", "10");
  ini.setValue("FRMMAIN", "left", " 20 ");
  ini.setValue("Other", "Path", "/data/x=y");
  // Same section and key in another case: the existing Top line gets the new value and keeps its
  // first spelling, rather than a second line being added.
  ini.setValue("frmmain", "TOP", "11");
  ini.save(path);

  EXPECT_EQ(fileBytes(path), "[frmMain]\r\nTop=11\r\nleft= 20 \r\n[Other]\r\nPath=/data/x=y\r\n");
  const IniFile back = IniFile::load(path);
  EXPECT_EQ(back.value("FrmMain", "top"), "11");
  EXPECT_EQ(back.value("frmMain", "Left"), " 20 "); // values come back exactly as stored
  EXPECT_EQ(back.value("other", "path"), "/data/x=y");
  EXPECT_FALSE(back.value("Other", "Top"));
}

TEST(IniFile, MalformedLinesAreSkippedOnReadAndKeptOnWrite) {
  const QString text = "stray=before any section\n"
                       "garbage line\n"
                       "[Broken\n"
                       "[Main]\n"
                       "; Top=99\n"
                       "=no key\n"
                       "  Top = 5\n"
                       "noequals\n"
                       "\n"
                       "[Next]\r"
                       "Top=7";
  IniFile ini = IniFile::parse(text);
  // A pair before any section header cannot be read, not even under an empty section name.
  EXPECT_FALSE(ini.value("", "stray"));
  EXPECT_FALSE(ini.value("Broken", "Top"));
  // Blanks around the key are dropped, but the value keeps the space after the equals sign.
  EXPECT_EQ(ini.value("Main", "Top"), " 5");
  EXPECT_EQ(ini.value("Next", "Top"), "7");

  ini.setValue("Main", "Width", "3");
  // The new key goes after the section's last non-blank line, before the blank line that ends it,
  // and lone CR line ends become CR LF.
  EXPECT_EQ(ini.text(), "stray=before any section\r\ngarbage line\r\n[Broken\r\n[Main]\r\n"
                        "; Top=99\r\n=no key\r\n  Top = 5\r\nnoequals\r\nWidth=3\r\n\r\n"
                        "[Next]\r\nTop=7\r\n");
}

TEST(IniFile, BinaryGarbageDoesNotCrash) {
  TestDir dir;
  QByteArray junk;
  for (int i = 0; i < 4096; ++i)
    junk.append(char((i * 7919) % 256));
  writeBytes(dir.file("J.INI"), junk);
  IniFile ini = IniFile::load(dir.file("J.INI"));
  ini.setValue("A", "B", "C");
  ini.save(dir.file("J.INI"));
  EXPECT_EQ(IniFile::load(dir.file("J.INI")).value("a", "b"), "C");
}

TEST(IniFile, RefusesWhatWouldBreakTheLineStructure) {
  IniFile ini = IniFile::parse("[A]\r\nK=1\r\n");
  const QString before = ini.text();
  EXPECT_THROW(ini.setValue("A", "K", "1\r\n[B]\r\nX=2"), IniFileError);
  EXPECT_THROW(ini.setValue("A", "K=2", "1"), IniFileError);
  EXPECT_THROW(ini.setValue("A]", "K", "1"), IniFileError);
  EXPECT_THROW(ini.setValue("A", "", "1"), IniFileError);
  // Each refused call leaves the text exactly as it was.
  EXPECT_EQ(ini.text(), before);
}

TEST(IniFile, SaveFailureIsReportedAndKeepsNothingHalfWritten) {
  TestDir dir;
  // The parent directory does not exist, so the save fails.
  EXPECT_THROW(IniFile().save(dir.file("missing/S.INI")), IniFileError);
  EXPECT_FALSE(QFile::exists(dir.file("missing/S.INI")));
}
