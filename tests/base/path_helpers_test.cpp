/*
 * Exercises the path and folder helpers: splitting and joining paths, telling local paths from
 * network mounts, choosing the per-user state folder, and copying files between folders. The tests
 * that need an answer from the user install a ScriptedPrompter through PrompterScope, queue its
 * answers in order and then read back the questions it recorded. TestDir supplies throwaway
 * folders whose path ends in a separator, so a file name can be appended to it directly.
 */
#include "base/path_helpers.h"
#include "base/scripted_prompter.h"
#include "support/temp_dir.h"
#include "test_files.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quenda;

using testfiles::writeBytes;

namespace {

// Returns a marker text for a file that cannot be opened, so a missing file never compares equal
// to expected content, even empty content.
QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(PathHelpers, SplitAndJoinPaths) {
  EXPECT_EQ(IncludeBackslash("/data/plant"), "/data/plant/");
  EXPECT_EQ(IncludeBackslash("/data/plant/"), "/data/plant/");
  // An empty path still yields the root separator.
  EXPECT_EQ(IncludeBackslash(""), "/");
  EXPECT_EQ(StripFileName("/data/plant/file.adt"), "/data/plant");
  EXPECT_EQ(StripFileName("/data/plant/"), "/data/plant");
  // A name with no separator comes back unchanged rather than as an empty folder.
  EXPECT_EQ(StripFileName("file.adt"), "file.adt");
  // Only the last extension is removed; earlier dots stay part of the name.
  EXPECT_EQ(BaseName("/data/plant/Quenda.Backup.qbk"), "Quenda.Backup");
  EXPECT_EQ(BaseName("report"), "report");
}

TEST(PathHelpers, NetworkPathsAreNotLocal) {
  EXPECT_FALSE(IsLocalPath("//server/share/data/"));
  TestDir dir;
  EXPECT_TRUE(IsLocalPath(dir.path()));
  // A path that does not exist yet still counts as local.
  EXPECT_TRUE(IsLocalPath(dir.path() + "not/yet/there/"));
  EXPECT_TRUE(IsLocalPath("relative/folder"));

  // Each magic number is the filesystem type from linux/magic.h; for FUSE mounts the subtype
  // string decides, so sshfs counts as network while gvfsd-fuse does not.
  EXPECT_TRUE(IsNetworkFileSystemType(NFS_SUPER_MAGIC, ""));
  EXPECT_TRUE(IsNetworkFileSystemType(CIFS_SUPER_MAGIC, ""));
  EXPECT_TRUE(IsNetworkFileSystemType(SMB2_SUPER_MAGIC, ""));
  EXPECT_TRUE(IsNetworkFileSystemType(FUSE_SUPER_MAGIC, "fuse.sshfs"));
  EXPECT_FALSE(IsNetworkFileSystemType(FUSE_SUPER_MAGIC, "fuse.gvfsd-fuse"));
  EXPECT_FALSE(IsNetworkFileSystemType(EXT4_SUPER_MAGIC, ""));
  EXPECT_FALSE(IsNetworkFileSystemType(TMPFS_MAGIC, ""));
}

TEST(PathHelpers, TempFolderIsThePerUserStateFolder) {
  // The variable is saved first and restored at the end so that later tests see the environment
  // they started with.
  const QByteArray saved = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", "/custom/state");
  EXPECT_EQ(GetTempFolder(), "/custom/state/");
  // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require absolute paths,
  // and the default under the home folder is used.
  qputenv("XDG_STATE_HOME", "relative/ignored");
  EXPECT_EQ(GetTempFolder(), QDir::homePath() + "/.local/state/");
  qunsetenv("XDG_STATE_HOME");
  EXPECT_EQ(GetTempFolder(), QDir::homePath() + "/.local/state/");
  // Restored only if it had been set; otherwise it stays unset, as it was after the qunsetenv
  // above.
  if (!saved.isNull())
    qputenv("XDG_STATE_HOME", saved);
}

TEST(CheckDataFolder, AsksBeforeCreatingAMissingFolder) {
  TestDir dir;
  ScriptedPrompter p;
  PrompterScope scope(p);
  // An existing folder passes without asking anything.
  EXPECT_TRUE(CheckDataFolder(dir.path()));
  EXPECT_TRUE(p.questions().empty());

  const QString missing = dir.path() + "a/b/";
  p.answer(MsgButton::No);
  EXPECT_FALSE(CheckDataFolder(missing));
  EXPECT_FALSE(QDir(missing).exists());
  ASSERT_EQ(p.questions().size(), 1u);
  // The question shows the path without its trailing separator.
  EXPECT_EQ(p.questions()[0].text, "Data folder [" + dir.path() + "a/b] does not exist. Create it?");
  EXPECT_EQ(p.questions()[0].icon, MsgIcon::Confirmation);
  EXPECT_EQ(p.questions()[0].buttons, MsgButton::Yes | MsgButton::No);

  p.answer(MsgButton::Yes);
  EXPECT_TRUE(CheckDataFolder(missing));
  EXPECT_TRUE(QDir(missing).exists());

  // A file in the way: creation fails and the answer is false, not an exception.
  writeBytes(dir.file("blocker"), "x");
  // The scripted answer is queued again because each question consumes one.
  p.answer(MsgButton::Yes);
  EXPECT_FALSE(CheckDataFolder(dir.path() + "blocker/sub/"));
}

TEST(BrowseForFolder, ChosenFolderGetsTheSeparator) {
  TestDir dir;
  ScriptedPrompter p;
  PrompterScope scope(p);
  QString path = dir.path();
  // A queued folder stands for the user's choice; std::nullopt below stands for cancelling the
  // dialog.
  p.answerFolder(QString("/chosen/folder"));
  EXPECT_TRUE(BrowseForFolder("Pick", path));
  EXPECT_EQ(path, "/chosen/folder/");
  EXPECT_EQ(p.questions()[0].initial, dir.path());
  p.answerFolder(std::nullopt);
  // On cancel the function returns false and leaves the path as it was.
  EXPECT_FALSE(BrowseForFolder("Pick", path));
  EXPECT_EQ(path, "/chosen/folder/");
  EXPECT_EQ(p.questions()[1].initial, "");  // a path that does not exist is not preselected
}

// Each test starts with three source files and one older copy of a.adt in the target.
class CopyFolderFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    writeBytes(source.file("a.adt"), "new a");
    // The upper-case name checks that the "*.adt" pattern matches regardless of case.
    writeBytes(source.file("B.ADT"), "new b");
    writeBytes(source.file("notes.txt"), "notes");
    writeBytes(target.file("a.adt"), "old a");
  }
  TestDir source, target;
};

TEST_F(CopyFolderFilesTest, SkipsOrOverwritesExistingFiles) {
  // Without overwrite the existing a.adt is skipped, so only B.ADT is copied and the count is 1;
  // notes.txt does not match the pattern.
  EXPECT_EQ(CopyFolderFiles(source.path(), target.path(), "*.adt", false), 1);
  EXPECT_EQ(readFile(target.file("a.adt")), "old a");
  EXPECT_EQ(readFile(target.file("B.ADT")), "new b");
  EXPECT_FALSE(QFile::exists(target.file("notes.txt")));

  // With overwrite all three files match "*.*" and are copied, replacing the old a.adt.
  EXPECT_EQ(CopyFolderFiles(source.path(), target.path(), "*.*", true), 3);
  EXPECT_EQ(readFile(target.file("a.adt")), "new a");
  EXPECT_EQ(readFile(target.file("notes.txt")), "notes");

  // A missing source folder copies nothing and returns 0 rather than raising.
  EXPECT_EQ(CopyFolderFiles(source.path() + "missing/", target.path(), "*", true), 0);
}

TEST_F(CopyFolderFilesTest, UnreadableOrUnwritableFilesRaiseTheirText) {
  // Reading a process's memory at address 0 fails even for root, so this file can be listed
  // and opened but not read.
  ASSERT_TRUE(QFile::link("/proc/self/mem", source.file("mem.adt")));
  try {
    CopyFolderFiles(source.path(), target.path(), "mem.adt", true);
    FAIL() << "no error raised";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(QString(e.what()), "Cannot open file " + source.file("mem.adt"));
  }
  // A failed read leaves no partial file in the target.
  EXPECT_FALSE(QFile::exists(target.file("mem.adt")));

  // A folder where the copy should go cannot be replaced by a file.
  ASSERT_TRUE(QDir().mkpath(target.file("B.ADT")));
  try {
    CopyFolderFiles(source.path(), target.path(), "*.adt", true);
    FAIL() << "no error raised";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(QString(e.what()), "Cannot create file " + target.file("B.ADT"));
  }
}
