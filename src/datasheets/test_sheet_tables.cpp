/*
 * Configures the sheet and row datasets of the data sheets: look-up fields read from the
 * surveillance, exam definition and component tables, a calculated text of the last result,
 * display labels and formats, and the field events that turn a typed result into a value and a
 * status. SetupTestSheetTables installs all of it. Formatting and field events are attached in
 * afterOpen, so they are applied each time a dataset opens. Two small helpers give the view filter
 * and the shown text of the current row's result.
 */
#include "datasheets/test_sheet_tables.h"
#include "base/status.h"
#include "datasheets/result_entry.h"
#include "db/db_error.h"
#include "db/table.h"

namespace quenda {

namespace {

// Three decimals with at least one digit before the point, so 2.5 shows as 2.500.
constexpr char kDecimalFormat[] = "#######0.000";

void lookup(db::Table &table, const QString &name, db::FieldType type, int length, const char *key,
            db::Table &from, const char *fromKey) {
  table.addLookupField(name, type, length, db::LookupDef{key, &from, fromKey, name});
}

void formatSheet(db::Dataset &sheets) {
  sheets.fieldByName("SheetNo").setDisplayLabel("Sheet #");
  sheets.fieldByName("Procedure").setDisplayLabel("Surveillance No");
}

void formatRows(db::Dataset &rows) {
  for (const char *name : {"Test_Value", "Reference_Value", "UR_Limit", "UA_Limit", "LA_Limit", "LR_Limit",
                           "LastTest_Value"})
    rows.fieldByName(name).setDisplayFormat(kDecimalFormat);
  rows.fieldByName("Test_Value").setDisplayLabel("Test Result");
  rows.fieldByName("IsReferenceTest").setDisplayLabel("Ref");
  rows.fieldByName("Test_MV").setDisplayLabel("Value");
  rows.fieldByName("LastTest_MV").setDisplayLabel("Value");
}

// Typed text -> value -> status, every time a text or a value is written into the row. A
// numeric step refuses text that is not a number before it is in the row.
void wireEntry(db::Dataset &rows) {
  // Only the conversion's refusal matters here, before the text reaches the row; the value itself
  // is computed again in onChange.
  rows.fieldByName("Test_MV").onValidate = [](db::Field &f) {
    TestValueFromText(f.asString(), f.dataset().fieldByName("Test_Type").asInteger());
  };
  rows.fieldByName("Test_MV").onChange = [](db::Field &f) {
    db::Dataset &row = f.dataset();
    // Text that gives no value clears Test_Value instead of leaving the previous number in the
    // row.
    const std::optional<Decimal> value = TestValueFromText(f.asString(), row.fieldByName("Test_Type").asInteger());
    db::Field &target = row.fieldByName("Test_Value");
    if (value) target.setAsDecimal(*value);
    else target.clear();
  };
  // Also runs when the Test_MV handler sets or clears the value, so one typed result updates both
  // the value and the status.
  rows.fieldByName("Test_Value").onChange = [](db::Field &f) {
    f.dataset().fieldByName("New_Status").setValue(EvaluateStatus(f.dataset(), "Test_Value"));
  };
}

} // namespace

void SetupTestSheetTables(const TestSheetTables &t) {
  using db::FieldType;
  lookup(t.sheets, "Procedure", FieldType::Character, 16, "SURV_ID", t.surveillanceLookup, "SURV_ID");
  lookup(t.sheets, "Revision_Number", FieldType::Character, 4, "SURV_ID", t.surveillanceLookup, "SURV_ID");
  lookup(t.sheets, "Revision_Date", FieldType::Date, 0, "SURV_ID", t.surveillanceLookup, "SURV_ID");
  // Every new sheet starts open, with Logged false.
  t.sheets.onNewRecord = [](db::Dataset &d) { d.fieldByName("Logged").setValue(false); };
  t.sheets.afterOpen = [](db::Dataset &d) { formatSheet(d); };

  lookup(t.rows, "Component_Number", FieldType::Character, 15, "COMP_ID", t.componentLookup, "COMP_ID");
  lookup(t.rows, "InputPrompt", FieldType::Character, 30, "EXAMDEF_ID", t.examDefinitionLookup, "EXAMDEF_ID");
  lookup(t.rows, "Units", FieldType::Character, 10, "EXAMDEF_ID", t.examDefinitionLookup, "EXAMDEF_ID");
  lookup(t.rows, "Exam_Name", FieldType::Character, 40, "EXAMDEF_ID", t.examDefinitionLookup, "EXAMDEF_ID");
  t.rows.addCalculatedField("LastTest_MV", FieldType::Character, 11);
  // LastTest_MV shows the previous result in the form of the row's test type; a null
  // LastTest_Value is passed on as empty.
  t.rows.onCalcFields = [](db::Dataset &d) {
    const db::Field &last = d.fieldByName("LastTest_Value");
    const std::optional<Decimal> value = last.isNull() ? std::nullopt : std::optional(last.asDecimal());
    d.fieldByName("LastTest_MV").setValue(FormatResult(value, d.fieldByName("Test_Type").asInteger()));
  };
  // Rows come from the steps of a new sheet only, never typed in.
  t.rows.beforeInsert = [](db::Dataset &) { throw db::Abort(); };
  // Formats and entry handlers are attached again on each open of the rows.
  t.rows.afterOpen = [](db::Dataset &d) {
    formatRows(d);
    wireEntry(d);
  };
}

// True and False are written as the dataset filter expects.
QString TestSheetViewFilter(bool logged) { return logged ? "Logged = True" : "Logged = False"; }

QString TestMVDisplayText(const db::Table &rows) {
  // Empty text for a closed or empty dataset, so no field is read without a current row.
  if (!rows.isActive() || rows.isEmpty()) return {};
  return TestResultText(rows.fieldByName("Test_MV").asString(), rows.fieldByName("Test_Type").asInteger());
}

} // namespace quenda
