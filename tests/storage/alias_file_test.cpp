/*
 * Tests the alias file kept in a home folder: WriteAlias stores a name with a folder and a table
 * type, and ReadAlias looks the name up without regard to case. ReadAlias fills the path and type
 * arguments only from entries that carry them. The second test writes the ini text by hand to
 * cover a "~" folder, an entry with no type, and lowercase or unknown type letters.
 */
#include "storage/alias_file.h"
#include "support/temp_dir.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace quenda::storage;

TEST(AliasFile, WritesAndReadsPathAndType) {
  TestDir home;
  QString path = "unchanged";
  int type = -1;
  // Before any alias is written the lookup fails and leaves the output arguments as they were.
  EXPECT_FALSE(ReadAlias(home.path(), "QUENDA", path, type)); // no file yet
  EXPECT_EQ(path, "unchanged");

  WriteAlias(home.path(), "QUENDA", "/srv/quenda/data/", kTypeAdt);
  WriteAlias(home.path(), "DICT", "/srv/dd", kTypeDictionary, "plant");
  EXPECT_TRUE(ReadAlias(home.path(), "quenda", path, type)); // names ignore case
  EXPECT_EQ(path, "/srv/quenda/data/");
  EXPECT_EQ(type, kTypeAdt);
  EXPECT_TRUE(ReadAlias(home.path(), "DICT", path, type));
  // The dictionary alias was written with the file name "plant", but reading gives back only its
  // folder with a trailing slash, while the stored entry keeps the full file path and the "D" type
  // letter.
  EXPECT_EQ(path, "/srv/dd/"); // the dictionary's folder
  EXPECT_EQ(type, kTypeDictionary);

  QFile f(aliasFilePath(home.path()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("DICT=/srv/dd/plant.add;D"));
}

TEST(AliasFile, MissingMarkAndEntriesWithoutType) {
  TestDir home;
  QFile f(home.file("ads.ini"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A "~" folder reads as no alias; "BARE" has no ";type" part; "c" is a lowercase type letter and
  // "Q" is a letter with no type of its own.
  f.write("[Databases]\r\nGONE=~\r\nBARE=/elsewhere/\r\nLOWER=/x/y/;c\r\nODD=/x/;Q\r\n");
  f.close();

  QString path = "/kept/";
  int type = kTypeNtx;
  EXPECT_FALSE(ReadAlias(home.path(), "GONE", path, type));
  EXPECT_TRUE(ReadAlias(home.path(), "BARE", path, type));
  // The entry without a type still reads as found, yet both the path and the type keep their
  // earlier values.
  EXPECT_EQ(path, "/kept/");
  EXPECT_EQ(type, kTypeNtx);
  EXPECT_TRUE(ReadAlias(home.path(), "LOWER", path, type));
  EXPECT_EQ(type, kTypeCdx);
  EXPECT_TRUE(ReadAlias(home.path(), "ODD", path, type));
  // The unknown letter "Q" is read as the dictionary type.
  EXPECT_EQ(type, kTypeDictionary);
}
