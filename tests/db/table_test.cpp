/*
 * Tests Table, a dataset over one stored table. The index tag chosen before or after open sets the
 * walk order, and findKey and setRange work on the leading parts of that index's key. Further
 * tests cover filters, master-detail links through a DataSource, record locks between datasets,
 * posting, and deleted rows, each checked against what SQL sees through the fixture's column and
 * walk helpers. Each test opens its tables on the fixture's connection, and disconnecting that
 * connection closes them.
 */
#include "dataset_fixture.h"
#include "db/expr/expression.h"
#include <algorithm>

using namespace quenda::db;

using TableTest = DatasetTest;

TEST_F(TableTest, IndexOrderAndSwitchingKeepsTheRecord) {
  addComponents(6);
  // A name with a file extension opens the same rows as the bare table name.
  Table table(db, "COMPONENTS.ADT");
  table.setIndexName("BySystem");
  table.open();
  // Empty systems sort first, then by system and number.
  EXPECT_EQ(walk(table, "COMP_ID"), (QStringList{"K3", "K6", "K1", "K4", "K2", "K5"}));
  // first then moveBy(3) lands on the fourth row in BySystem order, which is K4.
  table.first();
  table.moveBy(3);
  // The tag name matches without regard to case. K4 stays current and is fourth in
  // component-number order (K1 to K6), so recNo becomes 4.
  table.setIndexName("bycompno");
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K4");
  EXPECT_EQ(table.recNo(), 4);
  table.setIndexName("");  // the order rows were added in
  EXPECT_EQ(walk(table, "COMP_ID"), (QStringList{"K1", "K2", "K3", "K4", "K5", "K6"}));
  // A missing tag throws and leaves the previous, empty, tag selected.
  EXPECT_EQ(errorCode([&] { table.setIndexName("NOSUCH"); }), ErrorCode::IndexTagNotFound);
  EXPECT_EQ(table.indexName(), "");
}

TEST_F(TableTest, FindKeyAndRangeOnTheIndexPrefix) {
  addComponents(9);
  Table table(db, "COMPONENTS");
  table.setIndexName("BySystem");
  table.open();
  // A key with fewer parts than the index matches the first row with that system, here K2.
  EXPECT_TRUE(table.findKey({"S2"}));
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K2");
  EXPECT_TRUE(table.findKey({"S1", "C0004"}));
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K4");
  // A failed findKey leaves the current row where it was.
  EXPECT_FALSE(table.findKey({"S1", "C0005"}));
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K4");  // unchanged
  // A null key part finds the rows whose system is empty; those sort first.
  EXPECT_TRUE(table.findKey({QVariant()}));                   // the empty system
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K3");

  // The range limits walking, recordCount and findKey to keys that start with S1.
  table.setRange({"S1"});
  EXPECT_EQ(walk(table, "COMP_ID"), (QStringList{"K1", "K4", "K7"}));
  EXPECT_EQ(table.recordCount(), 3);
  EXPECT_FALSE(table.findKey({"S2"}));  // outside the range
  table.cancelRange();
  EXPECT_EQ(table.recordCount(), 9);
}

TEST_F(TableTest, DetailFollowsTheMasterRow) {
  addComponents(3);
  addExam("K1", 2, "B");
  addExam("K1", 1, "A");
  addExam("K3", 1, "C");
  Table components(db, "COMPONENTS");
  components.setIndexName("PRIMARY");
  DataSource componentSource(&components);
  Table exams(db, "EXAMS");
  exams.setIndexName("BYSEQNO");
  // The exams show only the rows whose COMP_ID equals the current component's, in BYSEQNO order.
  exams.setMasterSource(&componentSource);
  exams.setMasterFields("COMP_ID");
  int detailScrolls = 0;
  // The handler counts how many times the detail scrolls.
  exams.afterScroll = [&](Dataset &) { ++detailScrolls; };
  exams.open();
  EXPECT_TRUE(exams.isEmpty());  // the master is closed
  components.open();
  // K1's exams come in SeqNo order, A (1) before B (2), although B was added first.
  EXPECT_EQ(walk(exams, "EXAM_CODE"), (QStringList{"A", "B"}));
  components.next();
  // K2 has no exams.
  EXPECT_TRUE(exams.isEmpty());
  detailScrolls = 0;
  components.next();
  EXPECT_EQ(exams.fieldByName("EXAM_CODE").asString(), "C");
  // One master move scrolls the detail exactly once.
  EXPECT_EQ(detailScrolls, 1);

  exams.insert();  // a new detail row belongs to the master row
  // The master's key value is copied into the new row.
  EXPECT_EQ(exams.fieldByName("COMP_ID").asString(), "K3");
  exams.fieldByName("SeqNo").setAsInteger(2);
  exams.post();
  EXPECT_EQ(exams.recordCount(), 2);

  components.disableControls();  // while the master's controls are off the detail stays
  components.first();
  EXPECT_EQ(exams.recordCount(), 2);
  // Turning the master's controls back on brings the detail in line with K1, showing K1's first
  // exam, A.
  components.enableControls();
  EXPECT_EQ(exams.recordCount(), 2);
  EXPECT_EQ(exams.fieldByName("EXAM_CODE").asString(), "A");

  // A filtered detail keeps its filter while it follows the master.
  exams.setFilter("SeqNo = 2");
  exams.setFiltered(true);
  // Under SeqNo = 2, K1 shows only B, and after the move below K3 shows only the row posted above.
  EXPECT_EQ(walk(exams, "EXAM_CODE"), QStringList{"B"});
  components.last();
  EXPECT_EQ(exams.recordCount(), 1);
  EXPECT_EQ(exams.fieldByName("SeqNo").asInteger(), 2);
  components.first();
  EXPECT_EQ(walk(exams, "EXAM_CODE"), QStringList{"B"});
}

TEST_F(TableTest, FilterOnAndOff) {
  addComponents(6);
  // K5 is the one removed row.
  db.exec("UPDATE COMPONENTS SET REMOVED = 1 WHERE COMP_ID = 'K5'");
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.setFilter("(Record_Type=\"P\") AND (! REMOVED)");
  table.open();
  EXPECT_EQ(walk(table, "COMP_ID"), QStringList({"K1", "K2", "K3", "K4", "K5", "K6"}));  // not yet on
  table.setFiltered(true);
  // K1 and K3 are the only rows that are of type P and not removed.
  EXPECT_EQ(walk(table, "COMP_ID"), QStringList({"K1", "K3"}));
  EXPECT_EQ(table.recordCount(), 2);
  // A filter that does not parse throws ExprError, and the earlier filter stays in force.
  EXPECT_THROW(table.setFilter("(Record_Type= AND"), expr::ExprError);
  EXPECT_EQ(walk(table, "COMP_ID"), QStringList({"K1", "K3"}));  // the view stays as it was
  // Filtering is still on, so the new expression applies at once. It replaces the old conditions,
  // so the removed K5 shows again beside K2.
  table.setFilter("System = 'S2*'");
  EXPECT_EQ(walk(table, "COMP_ID"), QStringList({"K2", "K5"}));
  table.setFiltered(false);
  EXPECT_EQ(table.recordCount(), 6);
}

TEST_F(TableTest, DuplicateKeyAndTooWideValueWriteNothing) {
  addComponents(2);
  Table table(db, "COMPONENTS");
  table.open();
  table.append();
  table.fieldByName("COMP_ID").setAsString("K9");
  // C0001 is K1's number, so this post breaks the unique component-number key.
  table.fieldByName("Component_Number").setAsString("C0001");
  try {
    table.post();
    FAIL() << "duplicate accepted";
  } catch (const DbError &e) {
    EXPECT_EQ(e.code(), ErrorCode::UniqueKeyViolation);
    // The error text must carry the string "Error 7057".
    EXPECT_TRUE(e.text().contains("Error 7057"));
  }
  EXPECT_EQ(table.state(), DatasetState::Insert);  // the user can correct and post again
  table.fieldByName("Component_Number").setAsString("C0009");
  table.post();
  EXPECT_EQ(table.recordCount(), 3);

  table.edit();
  // Both setters throw, so the fields keep their old values and the post writes neither value.
  EXPECT_EQ(errorCode([&] { table.fieldByName("RECORD_TYPE").setAsString("PV"); }), ErrorCode::ValueRefused);
  EXPECT_EQ(errorCode([&] { table.fieldByName("Rating").setAsString("twelve"); }), ErrorCode::ValueRefused);
  table.post();
  EXPECT_EQ(column("SELECT count(*) FROM COMPONENTS WHERE RECORD_TYPE = 'PV' OR Rating IS NOT NULL"), QStringList{"0"});
}

// What a post leaves current must be the row as stored, however it got stored: values taken
// as written, changed by a trigger added since the table opened, or hidden by the filter.
TEST_F(TableTest, PostedRowShowsWhatIsStored) {
  addComponents(3);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.setFilter("! REMOVED");
  table.setFiltered(true);
  table.open();
  // Reads the row from a fresh, unfiltered table and compares every field, by position, with the
  // current row of the table under test.
  auto sameAsStored = [&](const QString &key) {
    Table fresh(db, "COMPONENTS");
    fresh.open();
    ASSERT_TRUE(fresh.locate("COMP_ID", key));
    EXPECT_EQ(table.fieldByName("COMP_ID").asString(), key);
    for (int i = 0; i < fresh.fieldCount(); ++i)
      EXPECT_EQ(table.field(i).value(), fresh.field(i).value()) << fresh.field(i).name().toStdString();
  };
  auto add = [&](const QString &key, const QString &number, const QVariant &rating, bool removed) {
    table.append();
    table.fieldByName("COMP_ID").setValue(key);
    table.fieldByName("Component_Number").setValue(number);
    table.fieldByName("Rating").setValue(rating);
    table.fieldByName("Installed").setValue(QDate(2024, 2, 29));
    table.fieldByName("REMOVED").setValue(removed);
    table.post();
  };
  add("K7", "C0007", 12.5, false);
  sameAsStored("K7");
  // The 3 given for Rating is stored as an integer, and the check compares it field by field.
  add("K8", "C0008", 3, false);  // a whole number is stored as an integer
  sameAsStored("K8");

  table.locate("COMP_ID", "K2");
  table.edit();
  table.fieldByName("System").setValue(QString("S9"));
  table.post();
  sameAsStored("K2");

  db.exec("CREATE TRIGGER stamp AFTER INSERT ON COMPONENTS BEGIN "
          "UPDATE COMPONENTS SET System = 'T' || NEW.Component_Number WHERE COMP_ID = NEW.COMP_ID; END");
  add("K5", "C0005", QVariant(), false);
  // The trigger, added after the table was opened, rewrote System to 'T' followed by C0005. The
  // current row shows that stored value, not the value that was posted.
  EXPECT_EQ(table.fieldByName("System").asString(), "TC0005");
  sameAsStored("K5");

  // Hidden by the filter: the row after its place becomes current.
  add("K4", "C0004", QVariant(), true);
  // K4 sorts just before K5 by number and is hidden as removed, so K5 becomes current.
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K5");
}

TEST_F(TableTest, RecordLocksBetweenDatasetsAreReleasedByPostAndCancel) {
  addComponents(2);
  Table first(db, "COMPONENTS"), second(db, "COMPONENTS");
  first.open();
  second.open();
  first.edit();
  // first holds K1's lock, so second, on the same row, can neither edit nor delete it and stays in
  // Browse.
  EXPECT_EQ(errorCode([&] { second.edit(); }), ErrorCode::RecordLocked);
  EXPECT_EQ(errorCode([&] { second.deleteRecord(); }), ErrorCode::RecordLocked);
  EXPECT_EQ(second.state(), DatasetState::Browse);
  second.next();
  second.edit();  // another row is free
  second.cancel();
  second.first();

  // Posting releases first's lock. second can now lock the row, and first is refused in turn.
  first.post();
  second.edit();
  EXPECT_EQ(errorCode([&] { first.edit(); }), ErrorCode::RecordLocked);
  second.cancel();
  first.edit();
  first.cancel();
  first.close();  // closing also lets go
  second.edit();
  second.cancel();
}

TEST_F(TableTest, EditRereadsARowChangedByAnotherConnection) {
  addComponents(1);
  Table table(db, "COMPONENTS");
  table.open();
  Connection other;
  other.setPath(dir.path());
  other.connectDatabase();
  other.exec("UPDATE COMPONENTS SET System = 'NEW' WHERE COMP_ID = 'K1'");
  EXPECT_EQ(table.fieldByName("System").asString(), "S1");  // what was read
  table.edit();
  // edit rereads the row and picks up the other connection's change before any field is set.
  EXPECT_EQ(table.fieldByName("System").asString(), "NEW");
  table.fieldByName("RECORD_TYPE").setAsString("V");
  table.post();
  // Only RECORD_TYPE was written, so System keeps NEW and the text reads NEWV.
  EXPECT_EQ(column("SELECT System || RECORD_TYPE FROM COMPONENTS"), QStringList{"NEWV"});

  other.exec("DELETE FROM COMPONENTS");
  // Editing a row that no longer exists throws RecordNotFound and stays in Browse.
  EXPECT_EQ(errorCode([&] { table.edit(); }), ErrorCode::RecordNotFound);
  EXPECT_EQ(table.state(), DatasetState::Browse);
}

TEST_F(TableTest, DeletedRowsAreFoundByKeyAndRecalled) {
  addComponents(3);
  Table table(db, "COMPONENTS");
  table.setIndexName("ByCompNo");
  table.open();
  table.findKey({"C0002"});
  table.deleteRecord();
  // A deleted row is no longer found by findKey, but findDeletedKey still returns it. A key that
  // was never deleted gives an empty result, and recall restores the row and makes it current.
  EXPECT_FALSE(table.findKey({"C0002"}));
  const auto deleted = table.findDeletedKey({"C0002"});
  ASSERT_TRUE(deleted.has_value());
  EXPECT_FALSE(table.findDeletedKey({"C0003"}).has_value());
  table.recall(*deleted);
  EXPECT_EQ(table.fieldByName("COMP_ID").asString(), "K2");
  EXPECT_EQ(table.recordCount(), 3);
}

TEST_F(TableTest, ReadOnlyAndExclusiveTables) {
  addComponents(1);
  Table readOnly(db, "COMPONENTS");
  readOnly.setReadOnly(true);
  readOnly.open();
  for (auto action : std::vector<std::function<void()>>{[&] { readOnly.edit(); }, [&] { readOnly.append(); },
                                                         [&] { readOnly.deleteRecord(); }})
    EXPECT_EQ(errorCode(action), ErrorCode::DatasetStateError);

  Table exclusive(db, "COMPONENTS");
  exclusive.setExclusive(true);
  // readOnly still has the table open, so the exclusive open fails and the dataset stays closed.
  EXPECT_EQ(errorCode([&] { exclusive.open(); }), ErrorCode::TableInUse);
  EXPECT_FALSE(exclusive.isActive());
  readOnly.close();
  exclusive.open();
  Table shared(db, "COMPONENTS");
  // While the exclusive open holds the table, an ordinary open is refused as well.
  EXPECT_EQ(errorCode([&] { shared.open(); }), ErrorCode::TableInUse);
  EXPECT_EQ(errorCode([&] { Table(db, "NOSUCH").open(); }), ErrorCode::TableNotFound);
}

// Pages are read by key: walking a few thousand rows with duplicate and empty keys, both
// ways and on an index with a descending part, gives exactly the order SQL gives.
TEST_F(TableTest, PagedWalkEqualsTheSqlOrder) {
  // The index sorts System ascending, then Rating descending.
  db.catalog().createIndex("COMPONENTS", parseIndexSpec("MIXED|System;DESCEND(Rating)||[]"));
  db.exec("BEGIN");
  // Every 7th row gets no system and every 11th gets no rating, so the keys repeat and many are
  // empty. For example, n=7 has no system and n=22 has no rating. The other rows get S(n mod 5)
  // and a rating of n mod 13.
  for (int n = 1; n <= 3000; ++n)
    db.exec("INSERT INTO COMPONENTS (COMP_ID, Component_Number, System, Rating) VALUES (?, ?, ?, ?)",
            {QString("K%1").arg(n), QString("C%1").arg(n), n % 7 ? QVariant(QString("S%1").arg(n % 5)) : QVariant(),
             n % 11 ? QVariant(n % 13) : QVariant()});
  db.exec("COMMIT");
  // Each tag is paired with the SQL ORDER BY it must match. __rid breaks ties, so rows with equal
  // keys follow insertion order.
  const QList<std::pair<QString, QString>> orders = {
      {"BySystem", "System, Component_Number, __rid"},
      {"MIXED", "System, Rating DESC, __rid"},
      {"", "__rid"},
  };
  for (const auto &[tag, orderBy] : orders) {
    SCOPED_TRACE(tag.toStdString());
    const QStringList expected = column("SELECT COMP_ID FROM COMPONENTS ORDER BY " + orderBy);
    Table table(db, "COMPONENTS");
    table.setIndexName(tag);
    table.open();
    EXPECT_EQ(walk(table, "COMP_ID"), expected);
    QStringList backward;
    // Walks back from the last row until bof, then reverses the list to compare it in forward
    // order.
    for (table.last(); !table.bof(); table.prior()) backward << table.fieldByName("COMP_ID").asString();
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
    table.first();
    // From recNo 1, moving 2500 reaches recNo 2501, which is index 2500 of the expected list.
    // Moving back 2000 reaches index 500.
    table.moveBy(2500);
    EXPECT_EQ(table.recNo(), 2501);
    EXPECT_EQ(table.fieldByName("COMP_ID").asString(), expected[2500]);
    table.moveBy(-2000);
    EXPECT_EQ(table.fieldByName("COMP_ID").asString(), expected[500]);
  }
}

TEST_F(TableTest, CloseHandlersRunWhileTheConnectionIsStillThere) {
  addComponents(3);
  quenda::db::Table table(db, "COMPONENTS.adt");
  int rowsSeenOnClose = -1;
  table.beforeClose = [&](quenda::db::Dataset &) {
    // The handler queries through db itself, so it only works while the connection is still open.
    quenda::db::Statement count = db.prepare("SELECT COUNT(*) FROM COMPONENTS");
    count.step();
    rowsSeenOnClose = count.value(0).toInt();
  };
  table.open();
  // Disconnecting closes the open table. The count of 3 shows that beforeClose ran before the
  // connection went away.
  db.disconnectDatabase();
  EXPECT_FALSE(table.isActive());
  EXPECT_EQ(rowsSeenOnClose, 3);
}
