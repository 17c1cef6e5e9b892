/*
 * Drives the options dialog through its three buttons against a connected module and checks the
 * dataset state, button labels and field colours after each step. Edit puts tblOptions into Edit
 * and relabels the buttons Save / Save && Close / Cancel; Save posts and stays open, Save && Close
 * posts and accepts, Cancel asks before dropping changes. The fixture's connected() must run
 * before a window is built, because it makes the module the one dmOps() returns, and the window's
 * saved values are read back through that. The tests also cover right checks per page, a locked
 * options file, an idle log-out during the cancel question, and range checks made before posting.
 */
#include "admin/windows/frm_options.h"
#include "base/prompts.h"
#include "db/field.h"
#include "shell/messages.h"
#include "shell/shell_fixture.h"
#include "widgets/db_spin_edit.h"
#include "widgets/field_look.h"
#include <QPushButton>

using namespace quenda;

namespace {

class OptionsWindowTest : public ShellFixture {
protected:
  // Builds a connected module with the given rights. With locked set, an empty CDF.TXT is written
  // into the data folder and SetupDataPath runs again before connecting, so the module reports
  // OptionsLocked. The prompter is cleared last, so each test sees only the prompts its own clicks
  // raise.
  TdmOps &connected(const QList<int> &rights, bool locked = false) {
    TdmOps &dm = preparedModule(rights);
    if (locked) {
      QFile marker(dm.DataPath() + "CDF.TXT");
      EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
      marker.close();
      EXPECT_TRUE(dm.SetupDataPath());
    }
    connect(dm);
    EXPECT_TRUE(dm.tblOptions.isActive());
    setDmOps(&dm);
    prompter.clear();
    return dm;
  }
  // Clears the dmOps() pointer before the base teardown, so no later code reaches this test's
  // module through it.
  void TearDown() override {
    setDmOps(nullptr);
    ShellFixture::TearDown();
  }

  // Returns null when no push button has that object name, so a renamed button makes the test
  // crash rather than fail.
  static QPushButton *button(QWidget &w, const char *name) { return w.findChild<QPushButton *>(name); }
};

} // namespace

TEST_F(OptionsWindowTest, EditSaveAndCloseUpdatesTheProgramOptions) {
  TdmOps &dm = connected({gpOPMod});
  TfrmOptions window(dm, TfrmOptions::ProgramPage, gpOPMod);
  EXPECT_EQ(window.windowTitle(), "Program Options");
  EXPECT_EQ(button(window, "Button1")->text(), "Edit");
  EXPECT_TRUE(button(window, "Button2")->isHidden());
  EXPECT_EQ(button(window, "Button3")->text(), "Close");
  QWidget *company = window.findChild<QWidget *>("edtCONAME");
  EXPECT_EQ(company->palette().color(QPalette::Base), widgets::fieldLookColor(widgets::FieldLook::ReadOnly));

  // In Browse, Button1 starts editing; Button2 stays hidden until the table is in Edit.
  window.button1Clicked();
  ASSERT_EQ(dm.tblOptions.state(), db::DatasetState::Edit);
  EXPECT_EQ(button(window, "Button1")->text(), "Save");
  EXPECT_FALSE(button(window, "Button2")->isHidden());
  EXPECT_EQ(button(window, "Button2")->text(), "Save && Close");
  EXPECT_EQ(button(window, "Button3")->text(), "Cancel");
  EXPECT_EQ(company->palette().color(QPalette::Base), widgets::fieldLookColor(widgets::FieldLook::Editing));

  // The company name is set on the field directly, while the idle minutes go through the spin
  // edit, so both routes into the record are posted by Save && Close.
  dm.tblOptions.fieldByName("CONAME").setValue("Acme Power");
  window.findChild<widgets::DbSpinEdit *>("edtAPIdleMins")->enterText("25");
  window.button2Clicked();
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Browse);
  EXPECT_EQ(dmOps().Options().companyName, "Acme Power");
  EXPECT_EQ(dmOps().Options().appIdleMinutes, 25);

  // Stored, not only loaded: a fresh open of the options reads the same values.
  dm.SetOpsTablesActive(false);
  dm.SetOpsTablesActive(true);
  EXPECT_EQ(dmOps().Options().companyName, "Acme Power");
  EXPECT_EQ(dmOps().Options().appIdleMinutes, 25);
  EXPECT_EQ(dm.tblOptions.recordCount(), 1);
}

// The plot page is opened requiring itPOMod while the user holds only gpOPMod, so Edit shows
// message k2002 and never leaves Browse.
TEST_F(OptionsWindowTest, PlotPageEditsThePlotOptionsUnderItsOwnRight) {
  TdmOps &dm = connected({gpOPMod});
  TfrmOptions refused(dm, TfrmOptions::PlotPage, itPOMod);
  EXPECT_EQ(refused.windowTitle(), "Plot Options");
  refused.button1Clicked();
  EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(msg::k2002)});
  EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Browse);
}

TEST_F(OptionsWindowTest, SavingThePlotOptionsChangesTheNextPlots) {
  TdmOps &dm = connected({itPOMod});
  TfrmOptions window(dm, TfrmOptions::PlotPage, itPOMod);
  window.button1Clicked();
  ASSERT_EQ(dm.tblOptions.state(), db::DatasetState::Edit);
  window.findChild<widgets::DbSpinEdit *>("edtP_PlotLastN")->enterText("12");
  // With the table in Edit, Button1 means Save: it posts but does not close, so result() keeps its
  // starting value of Rejected.
  window.button1Clicked();  // Save keeps the window open
  EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Browse);
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_EQ(dmOps().Options().plotLastN, 12);
}

TEST_F(OptionsWindowTest, CancelAsksBeforeThrowingChangesAway) {
  TdmOps &dm = connected({gpOPMod});
  TfrmOptions window(dm, TfrmOptions::ProgramPage, gpOPMod);
  window.button1Clicked();
  dm.tblOptions.fieldByName("CONAME").setValue("Changed");

  // Answering No to the question leaves the edit running; only Yes cancels it, which restores the
  // prepared company name and resets the table's tag to 0.
  prompter.answer(MsgButton::No);
  window.button3Clicked();
  EXPECT_EQ(prompter.texts().last(), "Cancel changes?");
  EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Edit);

  prompter.answer(MsgButton::Yes);
  window.button3Clicked();
  EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Browse);
  EXPECT_EQ(dm.tblOptions.fieldByName("CONAME").asString(), "Generic Power & Light");
  EXPECT_EQ(button(window, "Button3")->text(), "Close");
  EXPECT_EQ(dm.tblOptions.tag, 0);
}

TEST_F(OptionsWindowTest, LockedOptionsCannotBeEdited) {
  // Locked options disable Edit and Save && Close, and even a direct call to button1Clicked
  // neither edits nor prompts.
  TdmOps &dm = connected({gpOPMod}, true);
  ASSERT_TRUE(dm.OptionsLocked());
  TfrmOptions window(dm, TfrmOptions::ProgramPage, gpOPMod);
  EXPECT_FALSE(button(window, "Button1")->isEnabled());
  EXPECT_FALSE(button(window, "Button2")->isEnabled());
  window.button1Clicked();
  EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Browse);
  EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(OptionsWindowTest, IdleLogOutDuringTheCancelQuestionDropsTheEdit) {
  TdmOps &dm = connected({gpOPMod});
  const QString company = dm.Options().companyName;
  TfrmOptions window(dm, TfrmOptions::ProgramPage, gpOPMod);
  window.show();
  window.button1Clicked();
  dm.tblOptions.fieldByName("CONAME").setValue("Half typed");

  // Cancel asks; the log-out closes the question and the window the way the main window does.
  AskingPrompter asking;
  PrompterScope scope(asking);
  asking.whileAsked = [&] {
    AnswerOpenCancelQuestionsYes();
    window.closeForLogout();
  };
  asking.answer(MsgButton::No);
  window.button3Clicked();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Browse);
  EXPECT_EQ(dm.Options().companyName, company);
  // Reopening the tables shows the half-typed name was never posted.
  dm.SetOpsTablesActive(false);
  dm.SetOpsTablesActive(true);
  EXPECT_EQ(dm.Options().companyName, company);
}

TEST_F(OptionsWindowTest, ValuesOutOfRangeAreRefusedBeforeSaving) {
  TdmOps &dm = connected({gpOPMod});
  TfrmOptions window(dm, TfrmOptions::ProgramPage, gpOPMod);
  const struct Case {
    const char *field;
    QVariant value;
    QString message;
  } cases[] = {
      {"CONAME", QString("   "), "Enter the company name."},
      {"DBIDLEMINS", 0, "Post open records after 1 to 9999 minutes."},
      {"APIDLEMINS", 1, "Close windows and Logout after 2 to 9999 minutes."},
  };
  // Each case enters Edit, writes an out-of-range value straight into the field past the entry's
  // own limits, and tries Save && Close. The message must appear and the table must stay in Edit;
  // cancel() then resets it before the next case. For example, APIDLEMINS = 1 is below the minimum
  // of 2.
  for (const Case &c : cases) {
    prompter.clear();
    window.button1Clicked();
    ASSERT_EQ(dm.tblOptions.state(), db::DatasetState::Edit);
    dm.tblOptions.fieldByName(c.field).setValue(c.value);
    window.button2Clicked();  // Save && Close
    EXPECT_EQ(prompter.texts(), QStringList{c.message}) << c.field;
    EXPECT_EQ(dm.tblOptions.state(), db::DatasetState::Edit) << c.field;
    dm.tblOptions.cancel();
  }
  // The entries themselves take only values in range.
  window.button1Clicked();
  // enterText returns false for text outside the spin edit's range: 1 for the application idle
  // time and 0 for the record idle time.
  EXPECT_FALSE(window.findChild<widgets::DbSpinEdit *>("edtAPIdleMins")->enterText("1"));
  EXPECT_FALSE(window.findChild<widgets::DbSpinEdit *>("edtDBIdleMins")->enterText("0"));
  EXPECT_TRUE(window.findChild<widgets::DbSpinEdit *>("edtAPIdleMins")->enterText("2"));
  // Every change was cancelled, so the record idle time keeps its prepared value of 5.
  dm.tblOptions.cancel();
  EXPECT_EQ(dm.Options().recordIdleMinutes, 5);
}
