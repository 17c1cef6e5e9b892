#pragma once
#include "datasheets/sheet_fixture.h"
#include "trending/plot_set.h"

// A plant/unit with two pumps and a valve, their numeric and pass/fail exams with a test
// history, and two surveillances; the plot options as the options window leaves them.
class PlotFixture : public SheetFixture {
protected:
  // P-101 "Charging pump A": E1 (numeric, 6 tests rising 10..15), E2 (pass/fail). P-102:
  // E3 (numeric, one test). V-201 (valve): E4 (numeric, 3 tests). S1 runs E1, E2, E4, E1;
  // S2 only E2.
  quenda::TdmOps &plantWithHistory(const QList<int> &rights = {quenda::itPLRun}) {
    quenda::TdmOps &dm = preparedModule(rights);
    connect(dm);
    addPlant(dm, "ABC", "Abbey Creek");
    dm.SetPlant("ABC", "1", "Abbey Creek");
    prompter.answer(quenda::MsgButton::Yes);
    dm.OpenPlantDatabase();
    prompter.clear();
    component(dm, "C1", "P-101");
    component(dm, "C2", "P-102");
    insert(dm.adcPlant, "COMPONENTS", {{"COMP_ID", "C3"}, {"RECORD_TYPE", "V"}, {"Component_Number", "V-201"},
                                       {"Removed", false}});
    dm.adcPlant.exec("UPDATE COMPONENTS SET Description = ? WHERE COMP_ID = 'C1'", {"Charging pump A"});
    exam(dm, "E1", "C1");
    exam(dm, "E2", "C1", 2, 2);
    exam(dm, "E3", "C2");
    exam(dm, "E4", "C3");
    dm.adcOps.exec("UPDATE EXAMDEFINITION SET Y_AxisTitle = ? WHERE EXAMDEF_ID = 'DE1'", {"DISCH PRESS (psig"});
    for (int i = 0; i < 6; ++i) test(dm, "E1", "C1", 40000 + 30 * i, 10 + i);
    test(dm, "E3", "C2", 40000, 7);
    for (int i = 0; i < 3; ++i) test(dm, "E4", "C3", 40010 + 10 * i, 3 - 0.5 * i);
    surveillance(dm, "S1", "OP-1", {"E1", "E2", "E4", "E1"});
    surveillance(dm, "S2", "OP-2", {"E2"});
    return dm;
  }

  static void setPlotOption(quenda::TdmOps &dm, const char *field, const QVariant &value) {
    dm.tblOptions.edit();
    dm.tblOptions.fieldByName(field).setValue(value);
    dm.tblOptions.post();
  }

  // Puts keys into this session's record list, as the record selector's OK does.
  static void pick(quenda::TdmOps &dm, const QStringList &keys) {
    dm.ClearSessionRows(dm.tblRecordList);
    for (const QString &key : keys) {
      dm.tblRecordList.append();
      dm.tblRecordList.fieldByName("Rec_No").setValue(key);
      dm.tblRecordList.post();
    }
  }

  // The history keys of an exam, oldest first.
  static QStringList testKeys(quenda::TdmOps &dm, const QString &examId) {
    return column(dm, "SELECT REC_ID FROM HISTORY WHERE EXAM_ID = ? ORDER BY Test_Date", {examId});
  }
};
