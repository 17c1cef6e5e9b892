#pragma once
#include "db/field.h"
#include "db/query.h"
#include "db/table.h"
#include "shell/shell_fixture.h"

// A data folder with one user, logged in, and the plant/unit "ABC" unit 1 open: the state in
// which the plan windows are used.
class PlanFixture : public ShellFixture {
protected:
  quenda::TdmOps &plantOpen(const QList<int> &rights = allPlanRights()) {
    quenda::TdmOps &dm = preparedModule(rights);
    connect(dm);
    addPlant(dm, "ABC", "Alpha Station");
    dm.SetPlant("ABC", "1", "Alpha Station");
    prompter.answer(quenda::MsgButton::Yes);  // create the plant/unit folder
    dm.OpenPlantDatabase();
    EXPECT_TRUE(dm.PlantConnected());
    quenda::setDmOps(&dm);
    prompter.clear();
    return dm;
  }

  void TearDown() override {
    quenda::setDmOps(nullptr);
    ShellFixture::TearDown();
  }

  static QList<int> allPlanRights() {
    QList<int> rights;
    for (int r = quenda::itCOOpn; r <= quenda::edEDDel; ++r) rights << r;
    return rights;
  }

  // Rows written straight into a plant table, as another workstation (or an import) would.
  static void insertRows(quenda::db::Connection &connection, const QString &table,
                         const QList<QVariantMap> &rows) {
    quenda::db::Table t(connection, table);
    t.open();
    for (const QVariantMap &row : rows) {
      t.append();
      for (auto it = row.begin(); it != row.end(); ++it) t.fieldByName(it.key()).setValue(it.value());
      t.post();
    }
    t.close();
  }

  static QVariantMap pump(const QString &id, const QString &number) {
    return {{"COMP_ID", id}, {"RECORD_TYPE", "P"}, {"Component_Number", number}, {"Removed", false}};
  }
};
