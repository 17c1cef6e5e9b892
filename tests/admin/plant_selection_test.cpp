/*
 * Tests the plant selection dialog, which lists the plant register in a grid with a navigator and
 * sets the session plant, unit and name in the module. A plant's folder is the data path plus "~",
 * the plant code and the unit digit; OK is enabled only when that folder exists, and Make Folder
 * asks and then creates it. Insert asks for a code, normalises it and refuses duplicates or codes
 * longer than three characters. Insert, Edit and Delete each need their own right, otherwise
 * message k2002 is shown. Cancel and Escape ask before dropping an edit, and rejecting the dialog
 * leaves the session plant as it was.
 */
#include "admin/windows/dlg_sel_plant.h"
#include "db/field.h"
#include "shell/messages.h"
#include "shell/shell_fixture.h"
#include "widgets/db_grid.h"
#include "widgets/db_navigator.h"
#include "widgets/field_look.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace quenda;
using widgets::NavButton;

namespace {

class PlantSelectionTest : public ShellFixture {
protected:
  // A data folder with the plant register open, as after start-up with no plant selected.
  TdmOps &connected(const QList<int> &rights) {
    // Unlike the options fixture, this helper does not make the module the one dmOps() returns;
    // the dialog gets the module passed in.
    TdmOps &dm = preparedModule(rights);
    connect(dm);
    EXPECT_TRUE(dm.tblPlant.isActive());
    prompter.clear();
    return dm;
  }

  static QPushButton *button(QWidget &w, const char *name) { return w.findChild<QPushButton *>(name); }
  static QLabel *label(QWidget &w, const char *name) { return w.findChild<QLabel *>(name); }
  // Presses a navigator button as the user would, so the dialog's right checks and questions run
  // rather than the dataset calls alone.
  static void click(QWidget &w, NavButton b) { w.findChild<widgets::DbNavigator *>("navPlant")->click(b); }
};

// Message constants are UTF-8 byte strings, so they are converted before being compared with
// prompter texts.
QString text(const char *message) { return QString::fromUtf8(message); }

} // namespace

TEST_F(PlantSelectionTest, NewPlantGetsItsFolderAndBecomesTheSessionPlant) {
  TdmOps &dm = connected({gpPLIns});
  TdlgSelPlant dialog(dm);
  EXPECT_TRUE(label(dialog, "lblPlantCode")->text().isEmpty());
  EXPECT_FALSE(button(dialog, "btnOK")->isEnabled());
  EXPECT_FALSE(button(dialog, "btnMakeFolder")->isEnabled());

  // The scripted input " a b" becomes code "A_B": outer blanks go and the inner blank becomes "_".
  // The new record gets a default name that holds the code.
  prompter.answerInput(QString(" a b"));
  click(dialog, NavButton::Insert);
  ASSERT_EQ(dm.tblPlant.state(), db::DatasetState::Insert);
  EXPECT_EQ(dm.tblPlant.fieldByName("PLANT_CODE").asString(), "A_B");
  EXPECT_EQ(dm.tblPlant.fieldByName("PLANT_NAME").asString(), "Unnamed plant [A_B]");
  // While the insert is open, AllowPlantInsert is false and the grid takes the editing colour;
  // posting turns it back to the read-only colour.
  EXPECT_FALSE(dm.AllowPlantInsert);
  EXPECT_EQ(dialog.findChild<widgets::DbGrid *>("grdPlant")->palette().color(QPalette::Base),
            widgets::fieldLookColor(widgets::FieldLook::Editing));
  dm.tblPlant.fieldByName("PLANT_NAME").setValue("Alpha Station");
  click(dialog, NavButton::Post);
  ASSERT_EQ(dm.tblPlant.state(), db::DatasetState::Browse);
  EXPECT_EQ(dialog.findChild<widgets::DbGrid *>("grdPlant")->palette().color(QPalette::Base),
            widgets::fieldLookColor(widgets::FieldLook::ReadOnly));

  // Choosing the plant fills the labels. Its unit 1 folder "~A_B1" does not exist yet, so
  // lblExists stays hidden and OK stays disabled.
  dialog.chooseCurrentPlant();
  EXPECT_EQ(label(dialog, "lblPlantCode")->text(), "A_B");
  EXPECT_EQ(dialog.findChild<QLineEdit *>("edtPlantName")->text(), "Alpha Station");
  EXPECT_TRUE(label(dialog, "lblPlantPath")->text().endsWith("~A_B1/"));
  EXPECT_TRUE(label(dialog, "lblExists")->isHidden());
  EXPECT_FALSE(button(dialog, "btnOK")->isEnabled());

  // Make Folder asks with the code and unit in the text, creates the folder, then disables itself
  // and enables OK.
  prompter.answer(MsgButton::Yes);
  button(dialog, "btnMakeFolder")->click();
  EXPECT_EQ(prompter.texts().last(), "Create new folder for Plant A_B, Unit 1?");
  EXPECT_TRUE(QFileInfo(dm.DataPath() + "~A_B1").isDir());
  EXPECT_FALSE(label(dialog, "lblExists")->isHidden());
  EXPECT_FALSE(button(dialog, "btnMakeFolder")->isEnabled());

  button(dialog, "btnOK")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dm.PlantCode(), "A_B");
  EXPECT_EQ(dm.PlantUnit(), "1");
  EXPECT_EQ(dm.PlantName(), "Alpha Station");

  // Opening the plant database uses the folder of the chosen code and unit.
  dm.OpenPlantDatabase();
  EXPECT_TRUE(dm.PlantConnected());
  EXPECT_EQ(dm.PlantPath(), dm.DataPath() + "~A_B1/");
}

// Unit 0 maps to the folder "~ABC0/". With only that folder present, choosing unit 1 disables OK
// and choosing unit 0 enables it again; OK then stores unit "0".
TEST_F(PlantSelectionTest, UnitAllIsUnitZero) {
  TdmOps &dm = connected({});
  addPlant(dm, "ABC", "Alpha");
  TdlgSelPlant dialog(dm);
  dialog.chooseCurrentPlant();
  dialog.findChild<QRadioButton *>("rdoUnit0")->click();
  EXPECT_EQ(dialog.selection().plantFolder(), dm.DataPath() + "~ABC0/");
  QDir().mkpath(dm.DataPath() + "~ABC0");
  dialog.findChild<QRadioButton *>("rdoUnit1")->click();
  EXPECT_FALSE(button(dialog, "btnOK")->isEnabled());
  dialog.findChild<QRadioButton *>("rdoUnit0")->click();
  EXPECT_TRUE(button(dialog, "btnOK")->isEnabled());
  dialog.okClicked();
  EXPECT_EQ(dm.PlantUnit(), "0");
  EXPECT_EQ(dm.PlantPath(), dm.DataPath() + "~ABC0/");
}

TEST_F(PlantSelectionTest, EntriesThatCannotBeAddedAreRefused) {
  TdmOps &dm = connected({gpPLIns});
  addPlant(dm, "ABC", "Alpha");
  TdlgSelPlant dialog(dm);
  const struct {
    const char *entry;
    const char *error;
  } cases[] = {
      {"abc", "Plant Code [ABC] is already assigned."},
      {"abcd", "Plant Code [ABCD] is longer than 3 characters."},
  };
  // Each refused entry shows its own message and leaves the table in Browse with one record; a
  // null input means the user cancelled, and nothing is added.
  for (const auto &c : cases) {
    prompter.answerInput(QString(c.entry));
    click(dialog, NavButton::Insert);
    EXPECT_EQ(prompter.texts().last(), c.error);
    EXPECT_EQ(dm.tblPlant.state(), db::DatasetState::Browse);
    EXPECT_EQ(dm.tblPlant.recordCount(), 1);
  }
  prompter.answerInput(std::nullopt);  // Cancel adds nothing
  click(dialog, NavButton::Insert);
  EXPECT_EQ(dm.tblPlant.state(), db::DatasetState::Browse);
}

TEST_F(PlantSelectionTest, MissingRightsRefuseAddRenameAndDelete) {
  TdmOps &dm = connected({});
  addPlant(dm, "ABC", "Alpha");
  TdlgSelPlant dialog(dm);
  // With no rights, Insert, Edit and Delete each show k2002 and change nothing.
  for (NavButton b : {NavButton::Insert, NavButton::Edit, NavButton::Delete}) {
    prompter.clear();
    click(dialog, b);
    EXPECT_EQ(prompter.texts(), QStringList{text(msg::k2002)});
    EXPECT_EQ(dm.tblPlant.state(), db::DatasetState::Browse);
    EXPECT_EQ(dm.tblPlant.recordCount(), 1);
  }
}

TEST_F(PlantSelectionTest, DeletingTheChosenPlantClearsTheChoiceAndKeepsItsFolder) {
  TdmOps &dm = connected({gpPLDel, gpPLIns});
  addPlant(dm, "ABC", "Alpha");
  QDir().mkpath(dm.DataPath() + "~ABC1");
  // The session plant is preset and its folder exists, so OK is enabled as soon as the dialog
  // opens.
  dm.SetPlant("ABC", "1", "Alpha");
  TdlgSelPlant dialog(dm);
  EXPECT_TRUE(button(dialog, "btnOK")->isEnabled());

  // Declining the delete question keeps both the record and the choice.
  prompter.answer(MsgButton::No);
  click(dialog, NavButton::Delete);
  EXPECT_EQ(dm.tblPlant.recordCount(), 1);
  EXPECT_EQ(dialog.selection().chosenCode(), "ABC");

  // Accepting deletes the record, empties the code and name and disables OK, but the plant's
  // folder on disk stays.
  prompter.answer(MsgButton::Yes);
  click(dialog, NavButton::Delete);
  EXPECT_EQ(dm.tblPlant.recordCount(), 0);
  EXPECT_TRUE(label(dialog, "lblPlantCode")->text().isEmpty());
  EXPECT_TRUE(dialog.findChild<QLineEdit *>("edtPlantName")->text().isEmpty());
  EXPECT_FALSE(button(dialog, "btnOK")->isEnabled());
  EXPECT_TRUE(QFileInfo(dm.DataPath() + "~ABC1").isDir());

  // The same code again brings the deleted plant back with its name.
  prompter.answerInput(QString("abc"));
  // Inserting the old code ends in Browse at once, with one record carrying the old name, instead
  // of opening a new insert.
  click(dialog, NavButton::Insert);
  EXPECT_EQ(dm.tblPlant.state(), db::DatasetState::Browse);
  EXPECT_EQ(dm.tblPlant.recordCount(), 1);
  EXPECT_EQ(dm.tblPlant.fieldByName("PLANT_NAME").asString(), "Alpha");
}

TEST_F(PlantSelectionTest, RenamingTheChosenPlantShowsTheNewName) {
  TdmOps &dm = connected({gpPLMod});
  addPlant(dm, "ABC", "Alpha");
  TdlgSelPlant dialog(dm);
  dialog.chooseCurrentPlant();

  // Edit sets the table's tag to 1 while the rename is open; posting sets it back to 0 and
  // refreshes the chosen name.
  click(dialog, NavButton::Edit);
  ASSERT_EQ(dm.tblPlant.state(), db::DatasetState::Edit);
  EXPECT_EQ(dm.tblPlant.tag, 1);
  dm.tblPlant.fieldByName("PLANT_NAME").setValue("Beta");

  prompter.answer(MsgButton::No);  // "Cancel changes?" No keeps editing
  click(dialog, NavButton::Cancel);
  EXPECT_EQ(prompter.texts().last(), "Cancel changes?");
  EXPECT_EQ(dm.tblPlant.state(), db::DatasetState::Edit);

  click(dialog, NavButton::Post);
  EXPECT_EQ(dm.tblPlant.tag, 0);
  EXPECT_EQ(dialog.findChild<QLineEdit *>("edtPlantName")->text(), "Beta");
}

// The dialog starts from the session plant, unit 2. Choosing the other plant and unit 3 and then
// rejecting must leave the module's code, unit and name untouched.
TEST_F(PlantSelectionTest, CancelKeepsTheSessionPlant) {
  TdmOps &dm = connected({});
  addPlant(dm, "ABC", "Alpha");
  addPlant(dm, "XYZ", "Zulu");
  dm.SetPlant("ABC", "2", "Alpha");
  TdlgSelPlant dialog(dm);
  EXPECT_EQ(dialog.selection().chosenUnit(), 2);
  dm.tblPlant.last();
  dialog.chooseCurrentPlant();
  dialog.findChild<QRadioButton *>("rdoUnit3")->click();
  dialog.reject();
  EXPECT_EQ(dm.PlantCode(), "ABC");
  EXPECT_EQ(dm.PlantUnit(), "2");
  EXPECT_EQ(dm.PlantName(), "Alpha");
}

TEST_F(PlantSelectionTest, EscapeDuringAnInsertAsksAndKeepsEveryPlantListed) {
  TdmOps &dm = connected({gpPLIns});
  addPlant(dm, "ABC", "Alpha");
  addPlant(dm, "XYZ", "Xylo");
  dm.tblPlant.first();
  TdlgSelPlant dialog(dm);
  dialog.show();
  auto *grid = dialog.findChild<widgets::DbGrid *>("grdPlant");
  // Reads the codes shown in the grid's first column, to check that an insert cancelled by Escape
  // leaves no extra row or hides none.
  const auto listed = [&] {
    QStringList codes;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
      codes << grid->model()->index(row, 0).data().toString();
    return codes;
  };
  ASSERT_EQ(listed(), QStringList({"ABC", "XYZ"}));

  // In the first pass an insert is started and Escape answered No keeps it open; in the second
  // pass Escape answered Yes cancels that same insert. Both passes must ask the question.
  for (const MsgButton answer : {MsgButton::No, MsgButton::Yes}) {
    if (answer == MsgButton::No) {
      prompter.answerInput(QString("new"));
      click(dialog, NavButton::Insert);
      ASSERT_EQ(dm.tblPlant.state(), db::DatasetState::Insert);
    }
    prompter.clear();
    prompter.answer(answer);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(prompter.texts(), QStringList{"Cancel changes?"});
    EXPECT_EQ(dm.tblPlant.state(), answer == MsgButton::No ? db::DatasetState::Insert : db::DatasetState::Browse);
  }
  EXPECT_EQ(listed(), QStringList({"ABC", "XYZ"}));
  EXPECT_EQ(dm.tblPlant.recordCount(), 2);
}

// Enter on the grid chooses the current row, here the last one, XYZ. Because XYZ's unit 1 folder
// is missing, the next Enter makes it after a Yes, and only the third Enter accepts the dialog.
TEST_F(PlantSelectionTest, EnterOnARowChoosesItAndASecondEnterOpensIt) {
  TdmOps &dm = connected({});
  addPlant(dm, "ABC", "Alpha");
  addPlant(dm, "XYZ", "Zulu");
  TdlgSelPlant dialog(dm);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto *grid = dialog.findChild<widgets::DbGrid *>("grdPlant");
  grid->setFocus();
  dm.tblPlant.last();
  EXPECT_TRUE(label(dialog, "lblPlantCode")->text().isEmpty());
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(label(dialog, "lblPlantCode")->text(), "XYZ");
  // Its folder is missing: the next Enter makes it, and the one after opens the plant.
  prompter.answer(MsgButton::Yes);
  QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QDir(dm.DataPath() + "~XYZ1").exists());
  QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
