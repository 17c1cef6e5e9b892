/*
 * Tests of the rules a logged-in session keeps on its tables and timers, each built on a
 * ShellFixture data folder whose one user, JSMITH, is logged in by connect. preparedModule must
 * run before connect, and a plant must be added, selected with SetPlant and opened with
 * OpenPlantDatabase (answered Yes) before any plant-database table is touched. The tests drive
 * TdmOps through its tables, through CheckIdleEdits and IdleTick (which the first idle test counts
 * in five-second ticks), and through the scripted prompter. They then check the selection, the
 * edit state, the session rows and the messages and beeps that result.
 */
#include "base/prompts.h"
#include "db/db_error.h"
#include "shell/record_stamp.h"
#include "shell/shell_fixture.h"

using namespace quenda;

// Only addPlant, which sets AllowPlantInsert around its append, may add a plant, so a plain append
// must raise Abort and leave the table empty.
TEST_F(ShellFixture, PlantTableRules) {
  TdmOps &dm = preparedModule();
  connect(dm);
  ASSERT_TRUE(dm.tblPlant.isActive());

  // Only the plant selection dialog may insert.
  EXPECT_THROW(dm.tblPlant.append(), db::Abort);
  EXPECT_TRUE(dm.PlantIsEmpty());

  addPlant(dm, "ABC", "Abbey Creek");
  addPlant(dm, "XYZ", "Xylo");
  // Renaming the selected plant's record must flow into PlantName; the record must first be found
  // by its key.
  dm.SetPlant("ABC", "1", "Abbey Creek");
  ASSERT_TRUE(dm.tblPlant.findKey({QString("ABC")}));

  dm.tblPlant.edit();
  dm.tblPlant.fieldByName("PLANT_NAME").setValue(QString("Abbey Creek North"));
  dm.tblPlant.post();
  EXPECT_EQ(dm.PlantName(), "Abbey Creek North");

  // Renaming another plant leaves the selection alone; deleting the selected one clears it.
  ASSERT_TRUE(dm.tblPlant.findKey({QString("XYZ")}));
  dm.tblPlant.edit();
  dm.tblPlant.fieldByName("PLANT_NAME").setValue(QString("Other"));
  dm.tblPlant.post();
  EXPECT_EQ(dm.PlantName(), "Abbey Creek North");
  ASSERT_TRUE(dm.tblPlant.findKey({QString("ABC")}));
  // Deleting the selected plant resets the selection to the "~" code and the placeholder unit
  // name.
  dm.tblPlant.deleteRecord();
  EXPECT_EQ(dm.PlantCode(), "~");
  EXPECT_EQ(dm.PlantUnitName(), "(Plant not selected.)");
}

TEST_F(ShellFixture, RecordLeftInEditIsPostedAfterTheIdleMinutes) {
  TdmOps &dm = preparedModule();
  connect(dm);
  addPlant(dm, "ABC", "Abbey Creek");
  dm.tblPlant.edit();
  dm.tblPlant.fieldByName("PLANT_NAME").setValue(QString("Changed"));

  // DBIDLEMINS 5: 60 ticks of five seconds pass; the 61st posts, with one beep.
  for (int i = 0; i < 60; ++i) dm.CheckIdleEdits();
  EXPECT_TRUE(dm.tblPlant.isEditing());
  dm.CheckIdleEdits();
  EXPECT_FALSE(dm.tblPlant.isEditing());
  EXPECT_EQ(prompter.beeps(), 1);
  dm.tblPlant.refresh();
  EXPECT_EQ(dm.tblPlant.fieldByName("PLANT_NAME").asString(), "Changed");

  // A post that fails is cancelled: the record is not left locked in edit state.
  dm.tblPlant.edit();
  // The hook makes every post fail with a duplicate error, so the 61 ticks must end the edit
  // without storing anything; the name keeps the value posted above.
  dm.tblPlant.beforePost = [](db::Dataset &) { throw db::DbError(7057, "Error 7057: duplicate"); };
  for (int i = 0; i < 61; ++i) dm.CheckIdleEdits();
  EXPECT_FALSE(dm.tblPlant.isEditing());
  EXPECT_EQ(dm.tblPlant.fieldByName("PLANT_NAME").asString(), "Changed");
}

TEST_F(ShellFixture, ApplicationIdleTimeOutHasAFloorOfTwoMinutes) {
  struct Case {
    int minutes;
    int ticks;
  };
  TdmOps &dm = preparedModule();
  connect(dm);
  int closes = 0;
  dm.onApplicationIdle = [&closes] { ++closes; };
  // The expected ticks are twelve per minute: 2 minutes gives 24 quiet ticks and a close on the
  // 25th, and 15 gives 180 and a close on the 181st. The values 0 and 1 expect the same 24 as 2,
  // which is the two-minute floor.
  for (const Case &c : {Case{0, 24}, Case{1, 24}, Case{2, 24}, Case{15, 180}}) {
    SCOPED_TRACE(c.minutes);
    dm.tblOptions.edit();
    dm.tblOptions.fieldByName("APIDLEMINS").setValue(c.minutes);
    dm.tblOptions.post();
    dm.ResetApplicationIdle();
    closes = 0;
    for (int i = 0; i < c.ticks; ++i) dm.IdleTick();
    EXPECT_EQ(closes, 0);
    dm.IdleTick();
    EXPECT_EQ(closes, 1);
  }
  // A long operation holds the time-out off.
  dm.Busy = true;
  closes = 0;
  for (int i = 0; i < 400; ++i) dm.IdleTick();
  EXPECT_EQ(closes, 0);
}

TEST_F(ShellFixture, SessionRowsOfTwoWorkstationsAreKeptApart) {
  TdmOps &dm = preparedModule();
  connect(dm);
  addPlant(dm, "ABC", "Abbey Creek");
  dm.SetPlant("ABC", "1", QString());
  prompter.answer(MsgButton::Yes);
  dm.OpenPlantDatabase();
  ASSERT_TRUE(dm.tblRecordList.isActive());

  // Another workstation's row, written straight into the shared table.
  const qint32 other = dm.SessionID() + 1;
  dm.adcPlant.exec("insert into T_RECORDLIST (SessionID, Rec_No) values (?, ?)",
                   {other, QString("THEIRS")});
  dm.tblRecordList.append();
  dm.tblRecordList.fieldByName("Rec_No").setValue(QString("MINE"));
  dm.tblRecordList.post();
  // The post fills SessionID with this session's number, though only Rec_No was set.
  EXPECT_EQ(dm.tblRecordList.fieldByName("SessionID").asInteger(), dm.SessionID());
  dm.tblRecordList.refresh();
  // The shared table now holds two rows, but after refresh this session's view must show only its
  // own.
  EXPECT_EQ(dm.tblRecordList.recordCount(), 1);
  EXPECT_EQ(dm.tblRecordList.fieldByName("Rec_No").asString(), "MINE");

  // Closing removes only this workstation's rows.
  dm.tblRecordList.close();
  // A raw select through the connection bypasses the session filter, so it sees every row left
  // after the close.
  db::Statement count = dm.adcPlant.prepare("select SessionID from T_RECORDLIST");
  QList<int> left;
  while (count.step()) left << count.value(0).toInt();
  EXPECT_EQ(left, QList<int>{other});
}

TEST_F(ShellFixture, StickyEditingFollowsTheUserFromRecordToRecord) {
  TdmOps &dm = preparedModule();
  connect(dm);
  addPlant(dm, "AAA", "First");
  addPlant(dm, "BBB", "Second");
  dm.tblPlant.first();
  dm.MultiRecordEdit = true;
  dm.tblPlant.edit();
  dm.SetStickyTag(dm.tblPlant, true);
  dm.tblPlant.next();  // posts the first record, then the next one is put into edit state
  EXPECT_EQ(dm.tblPlant.fieldByName("PLANT_CODE").asString(), "BBB");
  EXPECT_TRUE(dm.tblPlant.isEditing());
  dm.PostAndClearTag(dm.tblPlant);
  EXPECT_EQ(dm.tblPlant.tag, 0);
  dm.tblPlant.prior();
  EXPECT_FALSE(dm.tblPlant.isEditing());
}

TEST_F(ShellFixture, ValueExistsBindsTheValue) {
  TdmOps &dm = preparedModule();
  connect(dm);
  addPlant(dm, "ABC", "Abbey Creek");
  dm.SetPlant("ABC", "1", QString());
  prompter.answer(MsgButton::Yes);
  dm.OpenPlantDatabase();
  // The doubled quote in the SQL literal stores the value X'1.
  dm.adcPlant.exec("insert into T_RECORDLIST (SessionID, Rec_No) values (1, 'X''1')");
  // The padded value is found, so it is trimmed before the lookup. The quote inside it and the
  // injection-shaped text below are matched as plain values.
  EXPECT_TRUE(dm.ValueExists(" X'1 ", "T_RECORDLIST.adt", "Rec_No"));
  EXPECT_FALSE(dm.ValueExists("' or '1'='1", "T_RECORDLIST.adt", "Rec_No"));
  EXPECT_FALSE(dm.ValueExists("   ", "T_RECORDLIST.adt", "Rec_No"));
  // An unknown table gives false rather than an error.
  EXPECT_FALSE(dm.ValueExists("X", "NO_SUCH_TABLE", "Rec_No"));
}

TEST_F(ShellFixture, StoredScriptsAreLoadedWithTheirTypedParameters) {
  TdmOps &dm = preparedModule();
  // With the third argument true, a missing script returns false. With false, it raises the
  // message checked below, which names the script as it was given.
  EXPECT_TRUE(dm.LoadSQLScript(dm.qryPlant, "rsexamtrend", true));
  EXPECT_FALSE(dm.qryPlant.sql().isEmpty());
  EXPECT_FALSE(dm.qryPlant.declaredParams().isEmpty());
  EXPECT_FALSE(dm.LoadSQLScript(dm.qryPlant, "NOSUCHSCRIPT", true));
  try {
    dm.LoadSQLScript(dm.qryPlant, "NoSuchScript", false);
    FAIL() << "a missing script must raise";
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "SQL script [NoSuchScript] not found.");
  }
}

TEST_F(ShellFixture, SwapSequenceExchangesWithTheNeighbour) {
  TdmOps &dm = preparedModule();
  connect(dm);
  addPlant(dm, "ABC", "Abbey Creek");
  dm.SetPlant("ABC", "1", QString());
  prompter.answer(MsgButton::Yes);
  dm.OpenPlantDatabase();
  for (int seq : {1, 2, 3})
    dm.adcPlant.exec("insert into EXAMS (EXAM_ID, COMP_ID, SeqNo) values (?, 'C1', ?)",
                     {QString("E%1").arg(seq), seq});
  // The BYSEQNO index orders the rows by SeqNo, so order() lists the exam ids in sequence.
  db::Table exams(dm.adcPlant, "EXAMS.adt");
  exams.setIndexName("BYSEQNO");
  exams.open();
  auto order = [&exams] {
    QStringList ids;
    exams.first();
    for (; !exams.eof(); exams.next()) ids << exams.fieldByName("EXAM_ID").asString();
    return ids;
  };

  ASSERT_TRUE(exams.locate("EXAM_ID", QString("E2")));
  // E2 (SeqNo 2) moved by -1 exchanges numbers with E1, so the order becomes E2, E1, E3.
  dm.SwapSequence(exams, "SeqNo", -1);
  EXPECT_EQ(order(), (QStringList{"E2", "E1", "E3"}));

  // Nothing before the first: a beep and nothing changes.
  ASSERT_TRUE(exams.locate("EXAM_ID", QString("E2")));
  EXPECT_THROW(dm.SwapSequence(exams, "SeqNo", -1), db::Abort);
  EXPECT_EQ(prompter.beeps(), 1);
  EXPECT_EQ(order(), (QStringList{"E2", "E1", "E3"}));
  // A step of 2 is refused with Abort as well.
  EXPECT_THROW(dm.SwapSequence(exams, "SeqNo", 2), db::Abort);
}

TEST_F(ShellFixture, RecordStampNamesTheLastUserAndDay) {
  TdmOps &dm = preparedModule();
  connect(dm);
  addPlant(dm, "ABC", "Abbey Creek");
  prompter.clear();
  // The stamp names the user who posted the record (JSMITH, from connect) and the current UTC date
  // as yyyy-MM-dd.
  ShowRecordStamp(dm.tblPlant);
  EXPECT_EQ(prompter.texts(),
            QStringList{"Record last modified by JSMITH on " +
                        QDateTime::currentDateTimeUtc().date().toString("yyyy-MM-dd")});
  prompter.clear();
  ShowRecordStamp(dm.tblUsers);  // closed, no stamp fields: nothing to say
  EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ShellFixture, CancelChangesQuestionHoldsTheIdlePostAndALogOutDropsTheEdit) {
  TdmOps &dm = preparedModule();
  connect(dm);
  addPlant(dm, "ABC", "Abbey Creek");
  // This reads through a second connection, so it returns only what has been posted, never the
  // pending edit.
  const auto storedName = [&] {
    db::Connection other;
    other.setPath(dm.DataPath());
    other.connectDatabase();
    db::Table plants(other, "plant.ADT");
    plants.open();
    return plants.fieldByName("PLANT_NAME").asString();
  };
  // This is twelve ticks per minute plus five. With the 5 idle minutes of the earlier test, it
  // gives 65 ticks, past the 61 that post.
  const int pastTheLimit = dm.Options().recordIdleMinutes * 12 + 5;

  // The idle post waits while the user is asked; answered No, the next tick posts.
  AskingPrompter asking;
  PrompterScope scope(asking);
  dm.tblPlant.edit();
  dm.tblPlant.fieldByName("PLANT_NAME").setValue(QString("Renamed"));
  // AskingPrompter runs this once, while the cancel question is on screen, the way timers run
  // inside a real message box.
  asking.whileAsked = [&] {
    for (int i = 0; i < pastTheLimit; ++i) dm.IdleTick();
  };
  asking.answer(MsgButton::No);
  // Answered No, the edit survives the question, and the idle post that fell due meanwhile is held
  // until the next tick.
  EXPECT_FALSE(ConfirmCancelChanges());
  EXPECT_TRUE(dm.tblPlant.isEditing());
  EXPECT_EQ(storedName(), "Abbey Creek");
  dm.IdleTick();
  EXPECT_FALSE(dm.tblPlant.isEditing());
  EXPECT_EQ(storedName(), "Renamed");

  // A log-out that closes the question drops the edit: the question counts as Yes.
  dm.tblPlant.edit();
  dm.tblPlant.fieldByName("PLANT_NAME").setValue(QString("Dropped"));
  // A log-out arriving while the question is open answers it Yes and settles the table.
  // ConfirmCancelChanges then reports true despite the scripted No, the edit is dropped and the
  // stored name stays "Renamed".
  asking.whileAsked = [&] {
    AnswerOpenCancelQuestionsYes();
    dm.SettlePending(dm.tblPlant);
  };
  asking.answer(MsgButton::No);
  EXPECT_TRUE(ConfirmCancelChanges());
  EXPECT_FALSE(dm.tblPlant.isEditing());
  EXPECT_EQ(storedName(), "Renamed");
  EXPECT_FALSE(CancelChangesQuestionOpen());
}
