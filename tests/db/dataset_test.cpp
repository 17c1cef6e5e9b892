/*
 * Exercises Table over the fixture's COMPONENTS and EXAMS tables: navigation, the order of editing
 * events, aborts raised by before-handlers, field rules and typed access, calculated and lookup
 * fields, bookmarks, locate and DataSource notifications. Each test fills COMPONENTS with
 * addComponents, opens a Table (mostly on ByCompNo, which orders rows by Component_Number) and
 * checks the cursor against rows read back with column(). Row n has key Kn, number C000n and
 * system S(n mod 3), none when n is a multiple of 3, and many expected values below follow from
 * that numbering.
 */
#include "dataset_fixture.h"

using namespace quenda::db;

// The same checks run for 0, 1 and 3 rows. The table is emptied first because the database is
// shared by every pass of the loop. On an empty table bof and eof both hold and recNo is 0;
// otherwise recNo counts from 1.
TEST_F(DatasetTest, NavigationOnEmptyAndFilledTables) {
  for (int rows : {0, 1, 3}) {
    SCOPED_TRACE(rows);
    db.exec("DELETE FROM COMPONENTS");
    addComponents(rows);
    Table table(db, "COMPONENTS.adt");
    table.setIndexName("ByCompNo");
    table.open();
    EXPECT_TRUE(table.bof());
    EXPECT_EQ(table.eof(), rows == 0);
    EXPECT_EQ(table.isEmpty(), rows == 0);
    EXPECT_EQ(table.recordCount(), rows);
    EXPECT_EQ(table.recNo(), rows == 0 ? 0 : 1);

    int forward = 0;
    for (; !table.eof(); table.next()) ++forward;
    EXPECT_EQ(forward, rows);
    // After last() the test expects eof still set and recNo equal to the row count. The backward
    // loop then ends on the first row, so the lower-case field name, matched without regard to
    // case, reads C0001, or empty text when there are no rows.
    table.last();
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.recNo(), rows);
    int backward = 0;
    for (; !table.bof(); table.prior()) ++backward;
    EXPECT_EQ(backward, rows);
    EXPECT_EQ(table.fieldByName("component_number").asString(), rows ? "C0001" : "");

    table.first();
    // moveBy returns how many rows it really moved: from the first of 3 rows a request for 5 stops
    // after 2, with 0 or 1 row it moves 0, and in every pass eof is set afterwards.
    EXPECT_EQ(table.moveBy(5), std::max(rows - 1, 0));
    EXPECT_EQ(table.eof(), true);
  }
}

TEST_F(DatasetTest, EditingRunsEventsInOrderAndCancelRestores) {
  addComponents(2);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  QStringList log;
  // note builds a handler that only records its own name. The full log is compared at the end,
  // which fixes both the before/after pairing of each operation and their overall order.
  auto note = [&log](const char *name) { return [&log, name](Dataset &) { log << name; }; };
  table.beforeInsert = note("beforeInsert");
  table.onNewRecord = note("onNewRecord");
  table.afterInsert = [&log](Dataset &d) {
    log << "afterInsert";
    d.fieldByName("COMP_ID").setAsString("NEW");  // defaults go here
  };
  table.beforeEdit = note("beforeEdit");
  table.afterEdit = note("afterEdit");
  table.beforePost = note("beforePost");
  table.afterPost = note("afterPost");
  table.beforeCancel = note("beforeCancel");
  table.afterCancel = note("afterCancel");
  table.beforeDelete = note("beforeDelete");
  table.afterDelete = note("afterDelete");
  table.open();
  table.next();

  // Appending and then cancelling adds no row and returns the cursor to the row it was on before,
  // C0002.
  table.append();
  EXPECT_EQ(table.state(), DatasetState::Insert);
  table.cancel();
  EXPECT_EQ(table.fieldByName("Component_Number").asString(), "C0002");  // back where it was
  EXPECT_EQ(table.recordCount(), 2);

  // C0000 sorts ahead of C0001 under ByCompNo, so the posted row becomes record 1. Its COMP_ID
  // comes from afterInsert.
  table.insert();
  table.fieldByName("Component_Number").setAsString("C0000");
  table.post();
  EXPECT_EQ(table.state(), DatasetState::Browse);
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "NEW");  // the posted row is current
  EXPECT_EQ(table.recNo(), 1);

  table.edit();
  table.fieldByName("System").setAsString("S9");
  table.post();
  EXPECT_EQ(column("SELECT System FROM COMPONENTS WHERE COMP_ID = 'NEW'"), QStringList{"S9"});

  // Deleting NEW moves the cursor to the following row, and the count drops from 3 back to 2.
  table.deleteRecord();
  EXPECT_EQ(table.fieldByName("Component_Number").asString(), "C0001");  // the next row
  EXPECT_EQ(table.recordCount(), 2);

  EXPECT_EQ(log, (QStringList{"beforeInsert", "onNewRecord", "afterInsert", "beforeCancel", "afterCancel",
                              "beforeInsert", "onNewRecord", "afterInsert", "beforePost", "afterPost",
                              "beforeEdit", "afterEdit", "beforePost", "afterPost", "beforeDelete", "afterDelete"}));
}

TEST_F(DatasetTest, ScrollingAwayPostsChangesAndCancelsUntouchedInserts) {
  addComponents(2);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.open();
  table.edit();
  table.fieldByName("System").setAsString("SX");
  // Moving away while in Edit posts the pending change, as the SELECT against K1 shows.
  table.next();
  EXPECT_EQ(column("SELECT System FROM COMPONENTS WHERE COMP_ID = 'K1'"), QStringList{"SX"});

  // The default that onNewRecord sets does not make the record modified. first() therefore drops
  // the untouched insert and no row is added.
  table.onNewRecord = [](Dataset &d) { d.fieldByName("COMP_ID").setAsString("DEFAULT"); };
  table.insert();
  EXPECT_FALSE(table.isModified());  // defaults of a new record are not the user's changes
  table.first();
  EXPECT_EQ(table.recordCount(), 2);
}

TEST_F(DatasetTest, AbortInBeforeHandlerCancelsSilently) {
  addComponents(1);
  struct Case {
    const char *name;
    // The member pointer picks which before-event throws Abort in each case.
    Dataset::Event Dataset::*handler;
    std::function<void(Table &)> action;
    DatasetState stateAfter;
  };
  const std::vector<Case> cases = {
      {"insert", &Dataset::beforeInsert, [](Table &t) { t.insert(); }, DatasetState::Browse},
      {"edit", &Dataset::beforeEdit, [](Table &t) { t.edit(); }, DatasetState::Browse},
      {"post", &Dataset::beforePost,
       [](Table &t) {
         t.edit();
         t.fieldByName("System").setAsString("CHANGED");
         t.post();
       },
       DatasetState::Edit},
      {"delete", &Dataset::beforeDelete, [](Table &t) { t.deleteRecord(); }, DatasetState::Browse},
      {"scroll", &Dataset::beforeScroll, [](Table &t) { t.last(); }, DatasetState::Browse},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case uses a fresh Table. Abort must reach the caller, and only the post case stays in
    // Edit, because edit() had already succeeded before beforePost threw. cancel() runs in every
    // case, and the query proves nothing was written.
    Table table(db, "COMPONENTS");
    table.open();
    table.*(c.handler) = [](Dataset &) { throw Abort(); };
    EXPECT_THROW(c.action(table), Abort);
    EXPECT_EQ(table.state(), c.stateAfter);
    table.cancel();
    EXPECT_EQ(column("SELECT COMP_ID || '/' || System FROM COMPONENTS"), QStringList{"K1/S1"});
  }
}

TEST_F(DatasetTest, FieldChangeEventsValidationAndWriteRules) {
  addComponents(1);
  Table table(db, "COMPONENTS");
  table.open();
  Field &system = table.fieldByName("System");
  Field &number = table.fieldByName("Component_Number");
  QStringList changes;
  system.onChange = [&](Field &f) { changes << f.asString(); };
  system.onValidate = [](Field &f) {
    if (f.asString() == "BAD") throw std::runtime_error("no");
  };

  // A value set outside Edit or Insert is refused with DatasetStateError.
  EXPECT_EQ(errorCode([&] { system.setAsString("S2"); }), ErrorCode::DatasetStateError);  // not editing
  table.edit();
  system.setAsString("S2");
  // The validator's own exception reaches the caller, and the field keeps its previous value S2.
  EXPECT_THROW(system.setAsString("BAD"), std::runtime_error);
  EXPECT_EQ(system.asString(), "S2");  // a refused value puts the old one back
  // System is CHARACTER 10 wide. This 21-character text is refused with ValueRefused rather than
  // cut short.
  EXPECT_EQ(errorCode([&] { system.setAsString("MUCH TOO LONG FOR TEN"); }), ErrorCode::ValueRefused);
  EXPECT_EQ(system.asString(), "S2");
  number.setReadOnly(true);
  EXPECT_EQ(errorCode([&] { number.setAsString("X"); }), ErrorCode::DatasetStateError);
  // onChange fired only for the accepted S2. The validator refusal, the length refusal and the
  // read-only refusal fire nothing.
  EXPECT_EQ(changes, QStringList{"S2"});
  table.post();
  EXPECT_EQ(column("SELECT System FROM COMPONENTS"), QStringList{"S2"});
}

TEST_F(DatasetTest, TypedAccessAndDisplayText) {
  addComponents(1);
  Table table(db, "COMPONENTS");
  table.open();
  table.edit();
  table.fieldByName("Rating").setAsString("1234.5");
  table.fieldByName("Installed").setAsDate(QDate(2009, 12, 25));
  table.fieldByName("REMOVED").setAsString("True");
  table.post();

  const Field &rating = table.fieldByName("Rating");
  EXPECT_EQ(rating.asDecimal(), quenda::Decimal::parse("1234.5"));
  EXPECT_EQ(rating.asString(), "1234.5");
  // For 1234.5 asInteger gives 1234, and asFloat keeps the fraction.
  EXPECT_EQ(rating.asInteger(), 1234);
  EXPECT_DOUBLE_EQ(rating.asFloat(), 1234.5);
  // A display format changes only displayText, here adding a group separator and three fixed
  // decimals.
  table.fieldByName("Rating").setDisplayFormat("#,##0.000");
  EXPECT_EQ(rating.displayText(), "1,234.500");
  EXPECT_EQ(table.fieldByName("Installed").asDate(), QDate(2009, 12, 25));
  EXPECT_TRUE(table.fieldByName("REMOVED").asBoolean());
  EXPECT_EQ(table.fieldByName("REMOVED").asString(), "True");
  EXPECT_TRUE(table.fieldByName("System").isNull() == false);
  EXPECT_EQ(table.fieldByName("Component_Number").displayLabel(), "Component_Number");
  // -0.0004 rounds to zero at three decimals and is written without a sign. Each '#' decimal is
  // dropped when it is zero (4.0 gives "4"), and each '0' decimal is always written.
  EXPECT_EQ(formatNumber(-0.0004, "######0.000"), "0.000");
  EXPECT_EQ(formatNumber(-12.5, "######0.000"), "-12.500");
  EXPECT_EQ(formatNumber(4.89, "0.###"), "4.89");
  EXPECT_EQ(formatNumber(4.0, "0.###"), "4");
  EXPECT_EQ(formatNumber(4.5, "0.0##"), "4.5");
  EXPECT_EQ(formatNumber(-0.0001, "0.##"), "0");
  EXPECT_EQ(errorCode([&] { (void)table.fieldByName("NOPE"); }), ErrorCode::FieldNotFound);
}

TEST_F(DatasetTest, CalculatedAndLookupFieldsFollowTheRecord) {
  addComponents(2);
  addExam("K1", 1, "PD");
  addExam("K2", 1, "VT");
  Table components(db, "COMPONENTS");
  components.setIndexName("PRIMARY");
  components.open();
  Table exams(db, "EXAMS");
  exams.setIndexName("BYSEQNO");
  // CompNo takes this row's COMP_ID, finds the COMPONENTS row with the same COMP_ID and shows its
  // Component_Number.
  exams.addLookupField("CompNo", FieldType::Character, 20, {"COMP_ID", &components, "COMP_ID", "Component_Number"});
  exams.addCalculatedField("Label", FieldType::Character, 40);
  exams.onCalcFields = [](Dataset &d) {
    d.fieldByName("Label").setValue("[" + d.fieldByName("EXAM_CODE").asString() + "] " +
                                    d.fieldByName("CompNo").asString());
  };
  exams.open();
  EXPECT_EQ(walk(exams, "Label"), (QStringList{"[PD] C0001", "[VT] C0002"}));
  // A calculated field refuses setValue with DatasetStateError when it is set from outside
  // onCalcFields.
  EXPECT_EQ(errorCode([&] { exams.fieldByName("Label").setValue("x"); }), ErrorCode::DatasetStateError);

  exams.first();
  exams.edit();
  // Changing COMP_ID while editing reruns both the lookup and onCalcFields, so K2 yields C0002.
  // cancel then restores C0001.
  exams.fieldByName("COMP_ID").setAsString("K2");  // recalculated while editing
  EXPECT_EQ(exams.fieldByName("Label").asString(), "[PD] C0002");
  exams.cancel();
  EXPECT_EQ(exams.fieldByName("Label").asString(), "[PD] C0001");

  exams.close();
  exams.open();  // calculated fields live across close and open
  EXPECT_EQ(exams.fieldByName("CompNo").asString(), "C0001");
}

TEST_F(DatasetTest, BookmarksSurviveRefreshAndDeletion) {
  addComponents(5);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.open();
  // moveBy(2) from the first row lands on C0003, the third row.
  table.moveBy(2);
  const Bookmark third = table.bookmark();
  table.first();
  // K0/C0000 is inserted behind the table's back and sorts ahead of every other row. refresh keeps
  // the cursor on C0001, and the bookmarked C0003 is now record 4.
  db.exec("INSERT INTO COMPONENTS (COMP_ID, Component_Number) VALUES ('K0', 'C0000')");
  table.refresh();
  EXPECT_EQ(table.fieldByName("Component_Number").asString(), "C0001");  // refresh stays put
  ASSERT_TRUE(table.gotoBookmark(third));
  EXPECT_EQ(table.fieldByName("Component_Number").asString(), "C0003");
  EXPECT_EQ(table.recNo(), 4);

  // Deleting the bookmarked row makes the bookmark invalid. gotoBookmark then fails and leaves the
  // cursor on the following row, C0004.
  table.deleteRecord();
  EXPECT_FALSE(table.bookmarkValid(third));
  EXPECT_FALSE(table.gotoBookmark(third));
  EXPECT_EQ(table.fieldByName("Component_Number").asString(), "C0004");
}

TEST_F(DatasetTest, LocateByOneField) {
  // The four rows have systems S1, S2, none and S1, which fixes every expectation below.
  addComponents(4);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.open();
  EXPECT_TRUE(table.locate("System", "S2"));
  EXPECT_EQ(table.fieldByName("Component_Number").asString(), "C0002");
  EXPECT_TRUE(table.locate("component_number", "c0004", LocateOption::CaseInsensitive));
  EXPECT_EQ(table.recNo(), 4);
  // A partial key matches the first row in index order whose number starts with C000, which is
  // record 1.
  EXPECT_TRUE(table.locate("Component_Number", "C000", LocateOption::PartialKey));
  EXPECT_EQ(table.recNo(), 1);
  // A QVariant with no value matches a row whose System is empty, here C0003. The failed search
  // that follows leaves the cursor on that row.
  EXPECT_TRUE(table.locate("System", QVariant()));  // an empty field
  EXPECT_EQ(table.fieldByName("Component_Number").asString(), "C0003");
  EXPECT_FALSE(table.locate("System", "S9"));
  EXPECT_EQ(table.recNo(), 3);  // unchanged
}

TEST_F(DatasetTest, DataSourcePassesNotificationsAndDisabledControlsDeferThem) {
  addComponents(3);
  Table table(db, "COMPONENTS");
  table.open();
  DataSource source(&table);
  int states = 0, data = 0, fields = 0, updates = 0;
  QObject::connect(&source, &DataSource::stateChanged, [&] { ++states; });
  QObject::connect(&source, &DataSource::dataChanged, [&] { ++data; });
  QObject::connect(&source, &DataSource::fieldChanged, [&](Field *) { ++fields; });
  QObject::connect(&source, &DataSource::updateData, [&] { ++updates; });

  table.next();
  // Moving the cursor emits one dataChanged.
  EXPECT_EQ(data, 1);
  // With autoEdit off, source.edit() refuses. With it on, source.edit() puts the table into Edit.
  source.setAutoEdit(false);
  EXPECT_FALSE(source.edit());
  source.setAutoEdit(true);
  EXPECT_TRUE(source.edit());
  EXPECT_EQ(source.state(), DatasetState::Edit);
  table.fieldByName("System").setAsString("S7");
  EXPECT_EQ(fields, 1);
  table.post();
  // One fieldChanged is emitted per field set, and updateData fires once before the post.
  EXPECT_EQ(updates, 1);  // controls were asked for pending input before the post

  states = data = fields = 0;
  // disableControls nests, so the first enableControls keeps the silence. Only the last one
  // releases a single stateChanged and a single dataChanged, and no fieldChanged, for all the
  // moves, edits and posts in between.
  table.disableControls();
  table.disableControls();
  table.next();
  table.edit();
  table.fieldByName("System").setAsString("S8");
  table.post();
  table.enableControls();
  EXPECT_EQ(states + data + fields, 0);
  table.enableControls();
  EXPECT_EQ(states, 1);
  EXPECT_EQ(data, 1);
  EXPECT_EQ(fields, 0);

  // A disabled source reports Inactive and passes on no dataChanged.
  source.setEnabled(false);
  EXPECT_EQ(source.state(), DatasetState::Inactive);
  data = 0;
  table.next();
  EXPECT_EQ(data, 0);
}
