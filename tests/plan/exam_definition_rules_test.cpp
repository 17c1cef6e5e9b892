/*
 * Tests exam definition rules: the valve view and the defaults a new definition gets there, how
 * setting Test_Type adjusts Reference_Type, the refusal to erase a definition that an exam or a
 * test sheet line uses, and the list of definitions offered when adding exams to a component.
 */
#include "plan_fixture.h"

using namespace quenda;

TEST_F(PlanFixture, NewValveDefinitionAndItsReferenceTypeFollowingTheTestType) {
  addDefinition("P", "VIB", "Vibration", 1, 1);
  int viewChanges = 0;
  dm->ExamDefinitionOnViewChange = [&] { ++viewChanges; };
  dm->SetExamDefinitionView(evValve);
  EXPECT_EQ(viewChanges, 1);
  EXPECT_TRUE(dm->ExamDefinitionIsEmpty());  // the pump definition is not in the valve view

  db::Table &defs = dm->tblExamDefinition;
  // In the valve view, a new definition gets RECORD_TYPE V, TF_DM D and a 15-character EXAMDEF_ID.
  dm->InsertExamDefinition();
  EXPECT_EQ(defs.fieldByName("RECORD_TYPE").asString(), "V");
  EXPECT_EQ(defs.fieldByName("TF_DM").asString(), "D");
  EXPECT_EQ(defs.fieldByName("EXAMDEF_ID").asString().size(), 15);
  defs.fieldByName("EXAM_CODE").setValue(QString("STROKE"));
  defs.fieldByName("Exam_Name").setValue(QString("Stroke Time"));

  // Numeric -> pass/fail -> numeric.
  const std::pair<int, int> steps[] = {{1, 1}, {2, 0}, {1, 1}};
  // Pass/fail (2) forces Reference_Type to 0. Going back to numeric (1) turns that 0 into 1.
  for (const auto &[testType, referenceType] : steps) {
    defs.fieldByName("Test_Type").setValue(testType);
    EXPECT_EQ(defs.fieldByName("Reference_Type").asInteger(), referenceType) << testType;
  }
  // A numeric definition keeps a reference type it already has.
  defs.fieldByName("Reference_Type").setValue(3);
  defs.fieldByName("Test_Type").setValue(1);
  EXPECT_EQ(defs.fieldByName("Reference_Type").asInteger(), 3);
  defs.post();
  EXPECT_FALSE(dm->ExamDefinitionIsEmpty());
}

TEST_F(PlanFixture, DefinitionInUseIsNotErased) {
  const QString used = addDefinition("P", "VIB", "Vibration", 1, 1);
  const QString onSheet = addDefinition("P", "FLOW", "Flow", 1, 1);
  const QString free = addDefinition("P", "TEMP", "Temperature", 1, 1);
  addComponent("P-1A");
  dm->AddExamFromDefinition(used);
  // The sheet line names the definition directly, with no exam between them.
  dm->adcPlant.exec("INSERT INTO TESTSHEET_DATA (SheetNo, SeqNo, EXAMDEF_ID) VALUES (1, 1, ?)", {onSheet});
  dm->SetExamDefinitionView(evPump);

  // Both kinds of use raise the same runtime_error text, naming Component Exams even for the sheet
  // line.
  for (const QString &key : {used, onSheet}) {
    ASSERT_TRUE(dm->tblExamDefinition.locate("EXAMDEF_ID", key));
    try {
      dm->EraseExamDefinition();
      ADD_FAILURE() << "erased a definition in use";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Item is referenced in the Component Exams database. Unable to erase");
    }
  }
  ASSERT_TRUE(dm->tblExamDefinition.locate("EXAMDEF_ID", free));
  // Only the unused definition is erased, so three pump definitions become 2.
  EXPECT_TRUE(dm->EraseExamDefinition());
  EXPECT_EQ(dm->tblExamDefinition.recordCount(), 2);
}

TEST_F(PlanFixture, AddExamListOffersWhatTheComponentDoesNotCarryOfItsType) {
  const QString vib = addDefinition("P", "VIB", "Vibration", 1, 1);
  const QString flow = addDefinition("P", "FLOW", "Flow", 1, 1);
  const QString dp = addDefinition("P", "DP", "Differential Pressure", 1, 1);
  addDefinition("V", "STROKE", "Stroke Time", 1, 1);
  addComponent("P-1A");
  dm->AddExamFromDefinition(vib);
  const QString component = dm->tblComponents.fieldByName("COMP_ID").asString();

  // The list starts non-empty to show that each call replaces its contents. Entries read "[CODE]
  // Name" plus a tab and the id. VIB is left out because the component already carries it, and
  // STROKE is left out because it is a valve definition. With no component, all three pump
  // definitions are offered; with no type, none are.
  QStringList list{"stale"};
  dm->GetExamDefinitionList(list, component, "P");
  EXPECT_EQ(list, QStringList({"[DP] Differential Pressure\t" + dp, "[FLOW] Flow\t" + flow}));
  dm->GetExamDefinitionList(list, QString(), "P");
  EXPECT_EQ(list.size(), 3);
  dm->GetExamDefinitionList(list, component, QString());
  EXPECT_TRUE(list.isEmpty());
}
