/*
 * Tests of the data folder dialog, which is built from a prompt, a proposed data folder and the
 * program folder, and returns the chosen path. They cover the standard prompt, cleaning of a typed
 * path, paths it refuses while staying open, and browsing through the scripted prompter. The
 * program folder is passed in so the dialog can refuse it however it is spelled.
 */
#include "base/scripted_prompter.h"
#include "shell/windows/dlg_get_path.h"
#include "support/temp_dir.h"
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace quenda;

namespace {

class DataPathDialog : public ::testing::Test {
protected:
  void SetUp() override {
    setPrompter(&prompter);
    QDir().mkpath(dir.path() + "program");
    QDir().mkpath(dir.path() + "data");
  }
  void TearDown() override { setPrompter(nullptr); }

  QString programFolder() const { return dir.path() + "program/"; }
  QString dataFolder() const { return dir.path() + "data/"; }
  // The path entry is found by its object name, edtPath.
  static QLineEdit *pathEdit(TdlgGetPath &dialog) { return dialog.findChild<QLineEdit *>("edtPath"); }

  ScriptedPrompter prompter;
  TestDir dir;
};

} // namespace

TEST_F(DataPathDialog, StandardPromptWhenTheCallerGivesNone) {
  // A null prompt falls back to the standard text, and the window title stays empty.
  TdlgGetPath dialog(QString(), dataFolder(), programFolder());
  EXPECT_EQ(dialog.prompt(), "Enter or select the Data Folder path for Quenda 10.");
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  TdlgGetPath own("Where?", dataFolder(), programFolder());
  EXPECT_EQ(own.prompt(), "Where?");
}

TEST_F(DataPathDialog, TypedPathReplacesTheProposalAndGetsItsFinalSeparatorBack) {
  TdlgGetPath dialog(QString(), dataFolder(), programFolder());
  dialog.show();
  QLineEdit *edit = pathEdit(dialog);
  // The surrounding spaces and the missing final separator are both corrected: the entry and
  // path() must read "/srv/quenda/data/".
  QTest::keyClicks(edit, "  /srv/quenda/data  ");
  QTest::keyClick(edit, Qt::Key_Return);  // leaves the edit and presses the default OK
  EXPECT_EQ(edit->text(), "/srv/quenda/data/");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.path(), "/srv/quenda/data/");
}

TEST_F(DataPathDialog, RefusedPathsKeepTheDialogOpen) {
  const QString programRefused = "Data cannot be stored in the program folder. Choose another path.";
  const QString emptyRefused = "Enter or select a folder for the data.";
  // The program folder also when written another way than the program's own spelling.
  const std::pair<QString, QString> cases[] = {
      {programFolder(), programRefused},
      {programFolder().chopped(1), programRefused},
      {dataFolder() + "../program", programRefused},
      {"", emptyRefused},
      {"   ", emptyRefused},
  };
  for (const auto &[typed, message] : cases) {
    prompter.clear();
    TdlgGetPath dialog(QString(), QString(), programFolder());
    dialog.show();
    pathEdit(dialog)->setText(typed);
    // OK is called directly, and each refusal must show one message and leave the dialog open and
    // not accepted.
    dialog.okClicked();
    EXPECT_EQ(prompter.texts(), QStringList{message}) << typed.toStdString();
    EXPECT_TRUE(dialog.isVisible()) << typed.toStdString();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << typed.toStdString();
  }
}

TEST_F(DataPathDialog, BrowseStartsAtTheTypedPathAndShowsTheChoice) {
  TdlgGetPath dialog("Choose the data", dataFolder(), programFolder());
  // The chosen folder keeps its ".." as given, with only a separator appended.
  prompter.answerFolder(dir.path() + "program/..");
  dialog.browseClicked();
  ASSERT_EQ(prompter.questions().size(), 1u);
  // The browse question uses the dialog's prompt as its text and the current path as its starting
  // folder.
  EXPECT_EQ(prompter.questions()[0].text, "Choose the data");
  EXPECT_EQ(prompter.questions()[0].initial, dataFolder());
  EXPECT_EQ(dialog.path(), dir.path() + "program/../");

  prompter.answerFolder(std::nullopt);  // cancelled browsing keeps the text
  dialog.browseClicked();
  EXPECT_EQ(dialog.path(), dir.path() + "program/../");
}
