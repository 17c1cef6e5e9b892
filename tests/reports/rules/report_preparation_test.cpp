/*
 * Tests ReportPreparation, which turns a stored report definition into open queries. SetupQueries
 * reads the SQL slots and SetupFilterPanels configures the filter panels from the definition's
 * flags. PrepareData then composes the filters, substitutes macros and parameters, checks the SQL
 * and runs it. The Preparation fixture writes four components with five tests and an OPTIONS row,
 * then opens report connections and hands them over through environment(). Tests call the three
 * steps in that order before reading FilterText, the descriptions, RunSql and the queries.
 * CheckReportSql, ResolveDefault, ApplyMacro and ParamList are also tested directly.
 */
#include "db/query.h"
#include "report_rules_fixture.h"
#include "reports/engine/report_error.h"
#include "reports/rules/report_preparation.h"
#include "reports/rules/report_sql.h"

namespace quenda::reports::test {
namespace {

// A plant with four components and their tests, an OPTIONS record, and report connections
// that cannot write.
class Preparation : public ReportRulesTest {
protected:
  // C1 has two tests and the others one each, five HISTORY rows in all. C1's description holds an
  // apostrophe and double quotes for the awkward-value test.
  void SetUp() override {
    ReportRulesTest::SetUp();
    addComponent("C1", "P-1", "ABC", "XPUMP", "O'NEIL \"X\"");
    addComponent("C2", "P-2", "ABD", "VALVE", "plain");
    addComponent("C3", "P-3", "ZZ", "MIXER", "other");
    addComponent("C4", "P-4", "QQ", "PUMP", "other");
    // REC_ID joins component and date, so C1's two tests still get distinct keys.
    for (const auto &[comp, date] : {std::pair{"C1", "2005-02-01"}, {"C2", "2005-06-30"}, {"C3", "2005-03-03"},
                                     {"C4", "2004-12-31"}, {"C1", "2006-01-01"}})
      plant.exec("insert into HISTORY (REC_ID, COMP_ID, EXAM_ID, Test_Date, Status) values (?, ?, 'E', ?, 'A')",
                 {QString(comp) + date, comp, date});
    ops.exec("insert into OPTIONS (CONAME) values ('Tarn Station')");
    // The report connections are opened on the same paths only after every row has been written
    // through ops and plant.
    reportOps.open(opsPath);
    reportPlant.open(plantPath);
    // OPTIONS is opened through the report connection and passed to the environment;
    // ResolveDefault reads CONAME from it.
    options = std::make_unique<db::Table>(reportOps.connection(), "OPTIONS.ADT");
    options->open();
  }
  void addComponent(const char *id, const char *number, const char *system, const char *type, const char *desc) {
    plant.exec("insert into COMPONENTS (COMP_ID, RECORD_TYPE, Component_Number, System, Comp_Type, Description) "
               "values (?, 'P', ?, ?, ?, ?)",
               {id, number, system, type, desc});
  }
  // Plant requests go to the plant report connection and every other ReportDb to the operations
  // one. Each show or hide of the working window is recorded in working as true or false.
  ReportEnvironment environment() {
    return {[this](ReportDb db) -> db::Connection & {
              return db == ReportDb::Plant ? reportPlant.connection() : reportOps.connection();
            },
            options.get(), [this](bool on) { working << on; }, {}};
  }
  // %orderby_expr% is replaced from OrderBy when the query runs; RunSql later shows it as
  // "Component_Number" in double quotes.
  static ReportDefinition historyReport() {
    return ReportDefinition({{"SQL_DB", "P"},
                             {"SQL", "select h.Test_Date as TEST_DATE, c.System as SYSTEM, c.Comp_Type as COMP_TYPE,\n"
                                     "  c.Component_Number, c.COMP_ID from HISTORY h join COMPONENTS c on c.COMP_ID = h.COMP_ID\n"
                                     "order by %orderby_expr%"},
                             {"OrderBy", "Component_Number"},
                             {"PipelineName", "History"}});
  }
  // Walks the whole result from its first row and leaves the query at its end.
  QStringList column(db::Query &q, const QString &name) {
    QStringList values;
    for (q.first(); !q.eof(); q.next()) values << q.fieldByName(name).asString();
    return values;
  }

  ReportConnection reportOps, reportPlant;
  std::unique_ptr<db::Table> options;
  QList<bool> working;
};

// With today at 2005-08-01 and the this-year option, the date filter covers 2005-01-01 to
// 2005-12-31. CF1 and CF2 both set OrGrp, so their tests join with OR inside one parenthesis, and
// that group joins the date filter with AND.
TEST_F(Preparation, DateAndOrGroupOfCharacterFiltersOnTheMaster) {
  ReportDefinition d = historyReport();
  // The label " Test Date " is trimmed and given a colon for the panel caption.
  d.set("DF_Flg", true); d.set("DF_Qry", 0); d.set("DF_Field", "TEST_DATE"); d.set("DF_Label", " Test Date ");
  d.set("DF_SO", 0); d.set("DF_DO", int(fdoThisYr));
  d.set("CF1_Flg", true); d.set("CF1_Qry", 0); d.set("CF1_Field", "SYSTEM"); d.set("CF1_Label", "System");
  d.set("CF1_FieldListDS", 0); d.set("CF1_SO", int(fcsoBeginsWith)); d.set("CF1_Default", "AB"); d.set("CF1_OrGrp", true);
  d.set("CF2_Flg", true); d.set("CF2_Qry", 0); d.set("CF2_Field", "COMP_TYPE"); d.set("CF2_Label", "Type");
  d.set("CF2_SO", int(fcsoContains)); d.set("CF2_Default", "X"); d.set("CF2_OrGrp", true);

  ReportPreparation prep(environment());
  // today is replaced so that the calendar year does not depend on when the test runs.
  prep.DF1.today = [] { return QDate(2005, 8, 1); };
  prep.SetupQueries(d);
  prep.SetupFilterPanels(d);
  EXPECT_EQ(prep.panels["pnlDF1"].caption, "Test Date:");
  EXPECT_TRUE(prep.panels["pnlCF2"].visible);
  EXPECT_FALSE(prep.panels["pnlNF1"].visible);
  prep.PrepareData();

  EXPECT_EQ(prep.FilterText(0), R"(((TEST_DATE>=STOD("20050101"))AND(TEST_DATE<=STOD("20051231"))))"
                                R"(AND((upper(SYSTEM)="AB*")OR(AT("X",upper(COMP_TYPE))>0)))");
  EXPECT_EQ(prep.FullDescription, (QStringList{"Test Date is within calendar year 2005.", "System begins with \"AB\"",
                                               "Type contains \"X\""}));
  // Three description lines give two newlines in the FilterDescription global.
  EXPECT_EQ(prep.globals["FilterDescription"].toString().count('\n'), 2);
  EXPECT_TRUE(prep.RunSql(0).contains("order by \"Component_Number\""));
  // The 2005 rows are C1 (February), C2 and C3; C1's 2006 row and C4's 2004 row drop out. C1 and
  // C2 have systems beginning AB, and C3 passes through the OR, so three rows remain, ordered by
  // Component_Number.
  EXPECT_EQ(column(prep.query(0), "COMP_ID"), (QStringList{"C1", "C2", "C3"}));  // MIXER contains X
  // One PrepareData shows the working window once and hides it once.
  EXPECT_EQ(working, (QList<bool>{true, false}));

  // Only the OR group: one parenthesis around both, no AND.
  prep.DF1.SetDateOp(fdoAll);
  // ComposeFilters alone rebuilds the filter text from the panels as they now stand.
  prep.ComposeFilters();
  EXPECT_EQ(prep.FilterText(0), R"(((upper(SYSTEM)="AB*")OR(AT("X",upper(COMP_TYPE))>0)))");
  // Nothing active: no filter and no descriptions.
  prep.CF1.SetSearchString("");
  prep.CF2.SetSearchString("");
  prep.PrepareData();
  EXPECT_EQ(prep.FilterText(0), "");
  EXPECT_TRUE(prep.FullDescription.isEmpty());
  // With no filter, all five HISTORY rows come back.
  EXPECT_EQ(prep.query(0).recordCount(), 5);
}

// Slot 1 is a detail with its own fixed D1_Filter, and the fixed-range date filter on slot 1 is
// ANDed after it. The MF1 key C1 restricts only the master, so the detail still returns the 2005
// tests of C1, C3 and C2 in Test_Date order.
TEST_F(Preparation, DetailsWithFixedFiltersAndMasterOnlySlots) {
  ReportDefinition d({{"SQL_DB", "P"}, {"SQL", "select COMP_ID, Component_Number from COMPONENTS order by COMP_ID"},
                      {"D1_Flg", true}, {"D1_SQL_DB", "P"}, {"D1_PipelineName", "Tests"}, {"D1_MasterFld", "COMP_ID"},
                      {"D1_SQL", "select COMP_ID, Test_Date from HISTORY order by Test_Date;"},
                      {"D1_Filter", "Test_Date>=STOD(\"20050101\")"}, {"D1_MasterQry", 1},
                      {"DF_Flg", true}, {"DF_Qry", 1}, {"DF_Field", "Test_Date"}, {"DF_DO", int(fdoFixedRange)},
                      {"MF1_Flg", true}, {"MF1_Field", "COMP_ID"}, {"MF1_Label", "Component"}, {"MF1_SQL_DB", "P"},
                      {"MF1_KeySQL", "select COMP_ID as KeyVal, Component_Number as Description from COMPONENTS"}});
  ReportPreparation prep(environment());
  prep.MF1.SetSearchString("C1");  // preset before the panels are set up, as a sheet number is
  prep.SetupQueries(d);
  prep.SetupFilterPanels(d);
  EXPECT_EQ(prep.MF1.KeyList.size(), 5);
  // DisplayText maps the preset key C1 to the KeySQL's Description column, which holds
  // Component_Number P-1.
  EXPECT_EQ(prep.MF1.DisplayText(), "P-1");
  prep.DF1.SetStartDate({2005, 1, 1});
  prep.DF1.SetEndDate({2005, 12, 31});
  prep.PrepareData();
  EXPECT_EQ(prep.FilterText(0), R"((upper(COMP_ID)="C1"))");
  // The fixed filter keeps its spelling, while the date field appears upper-cased as TEST_DATE.
  EXPECT_EQ(prep.FilterText(1), R"((Test_Date>=STOD("20050101"))AND((TEST_DATE>=STOD("20050101"))AND(TEST_DATE<=STOD("20051231"))))");
  // Without a DF_Label the date description names the field, and dates print as MM/dd/yyyy.
  EXPECT_EQ(prep.BriefDescription, (QStringList{"P-1", "TEST_DATE is between 01/01/2005 and 12/31/2005."}));
  EXPECT_EQ(column(prep.query(0), "COMP_ID"), QStringList{"C1"});
  EXPECT_EQ(column(prep.query(1), "COMP_ID"), (QStringList{"C1", "C3", "C2"}));
  const ReportData data = prep.Data();
  ASSERT_NE(data.pipeline("Tests"), nullptr);
  EXPECT_EQ(data.pipeline("Tests")->master, "Master");  // its own number means the master
  // Data also provides Globals and Options pipelines beside the queries.
  EXPECT_NE(data.pipeline("Globals"), nullptr);
  EXPECT_NE(data.pipeline("Options"), nullptr);
}

// Exactly-like matching ignores case and copes with the apostrophe and double quotes in C1's
// description, so both spellings find only C1.
TEST_F(Preparation, AwkwardFilterValuesFindTheirRows) {
  ReportDefinition d({{"SQL_DB", "P"}, {"SQL", "select COMP_ID, Description from COMPONENTS"},
                      {"CF1_Flg", true}, {"CF1_Qry", 0}, {"CF1_Field", "Description"}, {"CF1_SO", int(fcsoExactlyLike)}});
  ReportPreparation prep(environment());
  prep.SetupQueries(d);
  prep.SetupFilterPanels(d);
  for (const char *value : {"o'neil \"x\"", "O'NEIL \"X\""}) {
    prep.CF1.SetSearchString(value);
    prep.PrepareData();
    EXPECT_EQ(column(prep.query(0), "COMP_ID"), QStringList{"C1"}) << value;
  }
  // The SQL becomes one literal 2.5 and NF1 asks for equality with 2.5, so a decimal value must
  // compare equal; CF1 is cleared because this SQL has no Description column.
  d.set("NF1_Flg", true); d.set("NF1_Qry", 0); d.set("NF1_Field", "X"); d.set("NF1_SO", int(fnsoEqual));
  d.set("SQL", "select 2.5 as X");
  // Setup runs again so the changed definition takes effect in the same preparation.
  prep.SetupQueries(d);
  prep.SetupFilterPanels(d);
  prep.NF1.SetValue1(2.5);
  prep.CF1.SetSearchString("");
  prep.PrepareData();
  EXPECT_EQ(prep.query(0).recordCount(), 1);
}

// ResolveDefault looks the text up as an OPTIONS field, then as a global ignoring case. With a
// database code it runs the text as SQL and takes the Default column; otherwise it uses the text
// itself, as a number when numeric is set.
TEST_F(Preparation, DefaultsFromOptionsGlobalsQueriesOrText) {
  ReportPreparation prep(environment());
  prep.globals["Title"] = "Quarterly";
  // Each case gives the default text, the database code that makes it a query, whether a number is
  // wanted, and the expected value.
  struct Case {
    QString text, code;
    bool numeric;
    QVariant expected;
  };
  // "abc" with code P and numeric set yields 0.0, as does SQL text without a code.
  const Case cases[] = {
      {"CONAME", "", false, "Tarn Station"},
      {"title", "", false, "Quarterly"},
      {"select count(*) as \"Default\" from COMPONENTS", "P", true, 4.0},
      {"select count(*) as \"Default\" from COMPONENTS", "", true, 0.0},   // no code: text, not a number
      {"select Component_Number as \"Default\" from COMPONENTS where 0", "P", false, ""},  // no row
      {"select * from QUENDAPS", "C", false, ""},  // users' table refused
      {"12.5", "", true, 12.5},
      {"abc", "P", true, 0.0},
      {"abc", "", false, "abc"},
  };
  for (const auto &c : cases) EXPECT_EQ(prep.ResolveDefault(c.text, c.code, c.numeric), c.expected) << c.text.toStdString();
}

TEST_F(Preparation, StoredSqlOnlyReads) {
  // Settings that would outlive the statement (an exclusive lock held while the dialog stays
  // open, writing switched back on) and transactions are refused like writes.
  const QString refused[] = {"delete from COMPONENTS", "select 1; delete from COMPONENTS",
                             "update COMPONENTS set System = 'X'", "select USERNAME from QUENDAPS",
                             "attach database 'x.db' as x", "", "PRAGMA locking_mode=EXCLUSIVE",
                             "PRAGMA query_only=OFF", "pragma main.cache_size = 1", "begin", "select 1; -- x\nselect 2"};
  for (const QString &sql : refused) {
    EXPECT_THROW(CheckReportSql(reportPlant.connection(), sql), ReportError) << sql.toStdString();
  }
  // QUENDAPS is refused on the operations connection as well as on the plant one.
  EXPECT_THROW(CheckReportSql(reportOps.connection(), "select * from QUENDAPS"), ReportError);
  const QString accepted[][2] = {{"select * from COMPONENTS;\n", "select * from COMPONENTS"},
                                 {"select 1; -- the count\n", "select 1"},
                                 {"select 1 ; /* a */ ; \n", "select 1"},
                                 {"pragma table_info(COMPONENTS)", "pragma table_info(COMPONENTS)"}};
  for (const auto &[sql, statement] : accepted)
    EXPECT_EQ(CheckReportSql(reportPlant.connection(), sql), statement) << sql.toStdString();
  // Even a statement that slipped past the check cannot write on a report connection.
  EXPECT_ANY_THROW(reportPlant.connection().exec("delete from COMPONENTS"));

  ReportPreparation prep(environment());
  // PrepareData applies the same check, so stored SQL that writes throws ReportError; an unknown
  // column fails in the database instead.
  prep.SetupQueries(ReportDefinition({{"SQL_DB", "P"}, {"SQL", "delete from COMPONENTS"}}));
  EXPECT_THROW(prep.PrepareData(), ReportError);
  prep.SetupQueries(ReportDefinition({{"SQL_DB", "P"}, {"SQL", "select NOPE from COMPONENTS"}}));
  EXPECT_ANY_THROW(prep.PrepareData());
  EXPECT_EQ(working.count(true), working.count(false));  // the working window never stays up
  db::Table components(plant, "COMPONENTS.adt");
  components.open();
  // The plain plant connection still sees all four components, so the refused delete removed
  // nothing.
  EXPECT_EQ(components.recordCount(), 4);
}

// The SQL ends in a comment after its semicolon, and CF1's default "AB" applies with no search
// set. Only ABC and ABD come back, so the filter reached the statement rather than being lost in
// the comment.
TEST_F(Preparation, ACommentAfterTheStatementStaysOutOfTheFilteredQuery) {
  ReportDefinition d({{"SQL_DB", "P"}, {"SQL", "select System as SYSTEM from COMPONENTS; -- every component"}});
  d.set("CF1_Flg", true); d.set("CF1_Qry", 0); d.set("CF1_Field", "SYSTEM"); d.set("CF1_Label", "System");
  d.set("CF1_SO", int(fcsoBeginsWith)); d.set("CF1_Default", "AB");
  ReportPreparation prep(environment());
  prep.SetupQueries(d);
  prep.SetupFilterPanels(d);
  prep.PrepareData();
  EXPECT_EQ(column(prep.query(0), "SYSTEM"), (QStringList{"ABC", "ABD"}));
}

// cancelled is polled with the query's running time in milliseconds and returns true on its third
// call, which stops the endless recursive query with a ReportError.
TEST_F(Preparation, AQueryStopsWhenCancelled) {
  ReportEnvironment env = environment();
  QList<qint64> asked;
  env.cancelled = [&asked](qint64 runningMs) {
    asked << runningMs;
    return asked.size() == 3;
  };
  ReportPreparation prep(env);
  prep.SetupQueries(ReportDefinition(
      {{"SQL_DB", "P"}, {"SQL", "with recursive n(x) as (select 1 union all select x + 1 from n) select count(*) from n"}}));
  try {
    prep.PrepareData();
    FAIL() << "an endless query ended";
  } catch (const ReportError &e) {
    EXPECT_EQ(e.message(), "The report was cancelled.");
  }
  EXPECT_EQ(asked.size(), 3);
  // The running times passed in do not decrease from the first call to the third.
  EXPECT_LE(asked[0], asked[2]);
  EXPECT_EQ(working.count(true), working.count(false));
  // The connection works on.
  prep.SetupQueries(historyReport());
  prep.PrepareData();
  EXPECT_EQ(prep.query(0).recordCount(), 5);
}

// Only the first occurrence is replaced, matched regardless of case and with the given name
// trimmed. The orderby_expr value is quoted as an identifier in double quotes, while another
// string takes single quotes and a number goes in bare.
TEST_F(Preparation, MacrosAndParameterLists) {
  QStringList lines{"select * from T", "order by %OrderBy_Expr% , %orderby_expr%"};
  ReportPreparation::ApplyMacro(lines, " orderby_expr ", QString("Name"), 2);
  EXPECT_EQ(lines[1], "order by \"Name\" , %orderby_expr%");
  lines = QStringList{"where n = %n% and s = %s%"};
  ReportPreparation::ApplyMacro(lines, "n", 7, 1);
  ReportPreparation::ApplyMacro(lines, "s", QString("x"), 1);
  EXPECT_EQ(lines[0], "where n = 7 and s = 'x'");

  // Each line is name=type. Boolean and lower-case date are dropped, and String and Number become
  // Text and Float.
  const QList<db::ParamDecl> params = ReportPreparation::ParamList("pFrom=Date\npCount=Integer\npX=Boolean\npS=String\npN=Number\npL=date");
  EXPECT_EQ(params, (QList<db::ParamDecl>{{"pFrom", db::ParamType::Date}, {"pCount", db::ParamType::Integer},
                                          {"pS", db::ParamType::Text}, {"pN", db::ParamType::Float}}));

  // Each run substitutes into a fresh copy; a null OrderBy leaves the macro.
  ReportDefinition d = historyReport();
  ReportPreparation prep(environment());
  prep.SetupQueries(d);
  prep.PrepareData();
  prep.PrepareData();
  // Two runs still hold a single quoted Component_Number.
  EXPECT_EQ(prep.RunSql(0).count("\"Component_Number\""), 1);
  d.set("OrderBy", QVariant());
  // The macro sits in a trailing comment, so the statement runs with it left in; :ReportDate is
  // bound from SQLParamList as a Date.
  d.set("SQL", "select COMP_ID from COMPONENTS where :ReportDate is not null -- %orderby_expr%");
  d.set("SQLParamList", "ReportDate=Date");
  prep.SetupQueries(d);
  prep.PrepareData();
  EXPECT_TRUE(prep.RunSql(0).contains("%orderby_expr%"));
  EXPECT_EQ(prep.query(0).recordCount(), 4);  // the parameter took the report date
}

} // namespace
} // namespace quenda::reports::test
