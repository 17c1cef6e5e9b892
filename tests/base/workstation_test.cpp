/*
 * Checks the workstation number, a hash of machine and user names that names files in the data
 * folder, and the semaphore files that mark each connected workstation there. Creating and
 * deleting a semaphore file are both repeatable, and AnyUserConnected reports whether any such
 * file remains. The options lock date is read from the modification time of the marker file
 * CDF.TXT.
 */
#include "base/workstation.h"
#include "support/temp_dir.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace quenda;

TEST(Workstation, NumberIsStablePerMachineAndUser) {
  EXPECT_EQ(WorkstationNumber(), WorkstationNumber());
  // The number must not change between program versions: it names files in the data folder.
  const quint32 alice = WorkstationNumberOf("m1", "alice");
  EXPECT_EQ(alice, 0x59E292F5u);
  EXPECT_EQ(alice, WorkstationNumberOf("m1", "alice"));
  EXPECT_NE(alice, WorkstationNumberOf("m1", "bob"));
  EXPECT_NE(alice, WorkstationNumberOf("m2", "alice"));
  // Shifting a character between the two names must change the number, so they are not simply
  // concatenated.
  EXPECT_NE(WorkstationNumberOf("ab", "c"), WorkstationNumberOf("a", "bc"));
  EXPECT_EQ(WorkstationNumberOf("", ""), 0x0F0C6CDDu);  // the hash of a lone "\n"
}

TEST(SemaphoreFiles, MarkConnectedWorkstations) {
  TestDir dir;
  EXPECT_FALSE(AnyUserConnected(dir.path()));
  EXPECT_TRUE(CreateSemaphoreFile(dir.path(), 42));
  EXPECT_TRUE(QFile::exists(SemaphoreFilePath(dir.path(), 42)));
  EXPECT_TRUE(CreateSemaphoreFile(dir.path(), 42));  // already there is fine
  EXPECT_TRUE(AnyUserConnected(dir.path()));
  EXPECT_TRUE(CreateSemaphoreFile(dir.path(), 7));
  DeleteSemaphoreFile(dir.path(), 42);
  EXPECT_FALSE(QFile::exists(SemaphoreFilePath(dir.path(), 42)));
  EXPECT_TRUE(AnyUserConnected(dir.path()));
  DeleteSemaphoreFile(dir.path(), 7);
  DeleteSemaphoreFile(dir.path(), 7);  // already gone is fine
  EXPECT_FALSE(AnyUserConnected(dir.path()));
  // A folder that does not exist makes creation fail with false rather than creating the folder.
  EXPECT_FALSE(CreateSemaphoreFile(dir.path() + "missing/", 42));
}

TEST(SemaphoreFiles, OptionsLockDateIsTheMarkerFileDate) {
  TestDir dir;
  QDate date(2000, 1, 1);
  // Without the marker file the call returns false and leaves the date untouched.
  EXPECT_FALSE(ReadOptionsLockDate(dir.path(), date));
  EXPECT_EQ(date, QDate(2000, 1, 1));
  QFile marker(dir.file("CDF.TXT"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  const QDateTime stamp(QDate(2021, 6, 15), QTime(10, 0));
  // The file's modification time is what the lock date is read from, not its contents.
  ASSERT_TRUE(marker.setFileTime(stamp, QFileDevice::FileModificationTime));
  marker.close();
  EXPECT_TRUE(ReadOptionsLockDate(dir.path(), date));
  EXPECT_EQ(date, QDate(2021, 6, 15));
}
