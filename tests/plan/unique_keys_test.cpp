#include "db/transaction.h"
#include "plan/unique_key_rules.h"
#include "plan_fixture.h"
#include <functional>

using namespace quenda;

namespace {

// Numbers and codes that must be unique, posted here while another workstation, on its own
// connection, has just committed the same one.
class UniqueKeysTest : public PlanFixture {
protected:
  void theirs(const QString &folder, const QString &sql, const QVariantList &values) {
    db::Connection other;
    other.setPath(folder);
    other.connectDatabase();
    other.exec(sql, values);
  }

  // Posts, expecting the refusal of a duplicate key; the record stays in edit for another one.
  void expectRefused(db::Table &table, const QString &key) {
    const db::DatasetState state = table.state();
    try {
      table.post();
      ADD_FAILURE() << "posted a duplicate " << key.toStdString();
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), plan::NotUniqueMessage(key));
    }
    EXPECT_EQ(table.state(), state);
  }
};

} // namespace

TEST_F(UniqueKeysTest, AKeyAnotherWorkstationCommittedMeanwhileIsRefusedWhenPostingOrChanging) {
  struct Case {
    const char *name;
    db::Table &table;
    QString keyField, key, folder, theirSql;
    std::function<void()> startInsert;
  };
  const Case cases[] = {
      {"component number, whatever the type", dm->tblComponents, "Component_Number", "P-999", dm->PlantPath(),
       "INSERT INTO COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, Removed) VALUES (?, 'V', ?, 0)",
       [this] { dm->tblComponents.append(); }},
      {"exam code of the same record type", dm->tblExamDefinition, "EXAM_CODE", "VIB", dm->DataPath(),
       "INSERT INTO EXAMDEFINITION (EXAMDEF_ID, RECORD_TYPE, EXAM_CODE, Exam_Name, Test_Type) VALUES (?, 'P', ?, "
       "'Theirs', 2)",
       [this] {
         dm->InsertExamDefinition();
         dm->tblExamDefinition.fieldByName("Exam_Name").setValue("Ours");
         dm->tblExamDefinition.fieldByName("Test_Type").setValue(2);
       }},
      {"surveillance number", dm->tblSurveillance, "Procedure", "ST-1", dm->PlantPath(),
       "INSERT INTO SURVEILLANCE (SURV_ID, Procedure) VALUES (?, ?)", [this] { dm->tblSurveillance.append(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.startInsert();
    c.table.fieldByName(c.keyField).setValue(c.key);
    theirs(c.folder, c.theirSql, {"THEIRS", c.key});
    expectRefused(c.table, c.key);

    c.table.fieldByName(c.keyField).setValue(c.key + "A");
    c.table.post();
    // Changing the number of a stored record to theirs is refused the same way.
    c.table.edit();
    c.table.fieldByName(c.keyField).setValue(c.key);
    expectRefused(c.table, c.key);
    c.table.cancel();
    // A change that leaves the number alone is not checked against anything.
    c.table.edit();
    c.table.fieldByName(c.keyField).setValue(c.key + "A");
    c.table.post();
  }
  // Inside a transaction already open (a bulk import, a rule) the check runs all the same.
  {
    db::Transaction transaction(dm->adcPlant);
    dm->tblComponents.append();
    dm->tblComponents.fieldByName("Component_Number").setValue("P-999");
    expectRefused(dm->tblComponents, "P-999");
    dm->tblComponents.cancel();
    transaction.commit();
  }
  EXPECT_EQ(count("COMPONENTS WHERE Component_Number = 'P-999'"), 1);
  EXPECT_EQ(count("SURVEILLANCE WHERE Procedure = 'ST-1'"), 1);
}

TEST_F(UniqueKeysTest, PumpAndValveDefinitionsMayShareACode) {
  theirs(dm->DataPath(),
         "INSERT INTO EXAMDEFINITION (EXAMDEF_ID, RECORD_TYPE, EXAM_CODE, Exam_Name, Test_Type) VALUES ('THEIRS', "
         "'V', 'VIB', 'Valve vibration', 2)",
         {});
  dm->InsertExamDefinition();  // in the pump view
  for (const auto &[field, value] : {std::pair{"EXAM_CODE", QVariant("VIB")}, std::pair{"Exam_Name", QVariant("Vibration")},
                                     std::pair{"Test_Type", QVariant(2)}})
    dm->tblExamDefinition.fieldByName(field).setValue(value);
  dm->tblExamDefinition.post();
  EXPECT_EQ(dm->tblExamDefinition.state(), db::DatasetState::Browse);
}
