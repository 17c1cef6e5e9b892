/*
 * Runs translated filters against an in-memory SQLite table and compares the selected row IDs with
 * fixed expectations and with an in-memory evaluation of the same parsed filter. The fixture
 * creates table T with one column per test column and fills it from rows_, giving row i the ID
 * i+1. selectedBySql and selectedInMemory then answer the same question in two ways, and plan
 * reads the query plan to check index use. FilterGenerator supplies seeded random filters for the
 * agreement test. Tests that add rows push them onto rows_ before calling insertRow, so IDs and
 * row indices stay aligned.
 */
#include "db/expr/expression.h"
#include "db/expr/values.h"
#include "fixtures.h"
#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <array>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>

using namespace quenda::db::expr;
using quenda::db::expr::testing::programFilters;
using quenda::db::expr::testing::testColumn;
using quenda::db::expr::testing::testColumnTypes;

namespace {

using Row = QMap<QString, QVariant>;  // upper-case column name -> typed value (absent = NULL)

// Converts a typed fixture value into the form written to the table: a date becomes yyyy-MM-dd
// text, a timestamp gets milliseconds, and a bool becomes 0 or 1; for example QDate(2005, 3, 15)
// is stored as '2005-03-15'.
QVariant stored(const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  case QMetaType::Bool: return qlonglong(v.toBool());
  default: return v;
  }
}

// Binds one parameter according to its QVariant type, and any type not listed binds SQL NULL.
// SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed when the
// case block ends.
void bind(sqlite3_stmt *stmt, int index, const QVariant &v) {
  switch (v.typeId()) {
  case QMetaType::LongLong: case QMetaType::Int: sqlite3_bind_int64(stmt, index, v.toLongLong()); break;
  case QMetaType::Double: sqlite3_bind_double(stmt, index, v.toDouble()); break;
  case QMetaType::QString: {
    const QByteArray utf8 = v.toString().toUtf8();
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    break;
  }
  default: sqlite3_bind_null(stmt, index); break;
  }
}

// A small component table holding the awkward values: empty and NULL texts, NULL logicals,
// numbers and dates, a memo with trailing blanks, lower case and non-ASCII letters.
class SqliteFilterTest : public ::testing::Test {
protected:
  // Every fixture column gets a table column, even when no row sets it, so filters on any known
  // name prepare; ID INTEGER PRIMARY KEY makes ID the rowid.
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    QStringList columns{QStringLiteral("ID INTEGER PRIMARY KEY")};
    // The affinities the engine gives these types: a real shows as "-1.0" when SQLite makes it text.
    for (auto it = testColumnTypes().begin(); it != testColumnTypes().end(); ++it) {
      const ValueType type = it.value();
      // Logical columns take INTEGER affinity because stored() writes bools as 0/1; Date,
      // Timestamp, Memo and Text all fall through to TEXT.
      const char *affinity = type == ValueType::Integer || type == ValueType::Logical ? "INTEGER"
                             : type == ValueType::Float                               ? "REAL"
                             : type == ValueType::Decimal                             ? "NUMERIC"
                                                                                      : "TEXT";
      columns << QStringLiteral("\"%1\" %2").arg(it.key(), QLatin1String(affinity));
    }
    exec(QStringLiteral("CREATE TABLE T (%1)").arg(columns.join(QStringLiteral(", "))));

    // In row 1, 'A' sits at positions 5 to 8, inside SUBSTR(..., 1, 12). 'P' sits at position 73
    // (12 + 60 + 1), the single character that SUBSTR(..., 73, 1) reads.
    const QString planStatus = QStringLiteral("NNNNAAAANNNN") + QString(60, QLatin1Char('N')) + QStringLiteral("P");
    // Row order fixes IDs 1 to 6, and the expected sets below depend on it; row 3 leaves every
    // column except RECORD_TYPE and NOTES NULL.
    rows_ = {
        {{"RECORD_TYPE", "P"}, {"REMOVED", false}, {"SYSTEM", "ABC"}, {"COMP_TYPE", "Pump"}, {"COMPONENT_NUMBER", "P-1"},
         {"SEQNO", 5LL}, {"MEASURED_VALUE", 7.5}, {"TEST_DATE", QDate(2005, 3, 15)},
         {"MODIFIED", QDateTime(QDate(2005, 3, 15), QTime(10, 0))}, {"NOTES", "checked  "}, {"PLAN_STATUS", planStatus},
         {"SHEETNO", 12LL}, {"LOGGED", true}, {"NAME", "Alpha"}, {"STATUS", "N"}, {"SESSIONID", 123LL},
         {"REPORTGROUP", "rgPlan"}, {"MENUGROUP", "Plan Reports"}},
        {{"RECORD_TYPE", "V"}, {"REMOVED", true}, {"SYSTEM", "ab"}, {"COMP_TYPE", "Valve"}, {"COMPONENT_NUMBER", "V-20"},
         {"SEQNO", 3LL}, {"MEASURED_VALUE", 12.0}, {"TEST_DATE", QDate(2004, 12, 31)},
         {"MODIFIED", QDateTime(QDate(2005, 3, 16), QTime(0, 0))}, {"PLAN_STATUS", QStringLiteral("BNNN")},
         {"SHEETNO", 3LL}, {"LOGGED", false}, {"NAME", "Beta"}, {"STATUS", "A"}, {"SESSIONID", 7LL}, {"REPORTGROUP", "rgTestSheet"}},
        {{"RECORD_TYPE", "P"}, {"NOTES", ""}},  // everything else NULL
        {{"RECORD_TYPE", "V"}, {"REMOVED", false}, {"SYSTEM", "AB"}, {"COMP_TYPE", "X-Valve"}, {"COMPONENT_NUMBER", "A-1"},
         {"SEQNO", 7LL}, {"MEASURED_VALUE", 5.0}, {"TEST_DATE", QDate(2005, 12, 31)}, {"LOGGED", false},
         {"NAME", "Pump A"}, {"STATUS", "R"}, {"REPORTGROUP", "rgPlan"}, {"MENUGROUP", "Other"}},
        {{"RECORD_TYPE", "P"}, {"REMOVED", true}, {"SYSTEM", ""}, {"COMP_TYPE", QStringLiteral("pump \u00e4x")},
         {"COMPONENT_NUMBER", "m-9"}, {"SEQNO", 10LL}, {"MEASURED_VALUE", -1.0}, {"TEST_DATE", QDate(2006, 1, 1)},
         {"NAME", ""}, {"STATUS", "N"}},
        {{"RECORD_TYPE", "P"}, {"REMOVED", false}, {"SYSTEM", "ABZ"}, {"COMPONENT_NUMBER", "AB"}, {"SEQNO", 0LL},
         {"MEASURED_VALUE", 0.0}, {"TEST_DATE", QDate(2005, 1, 1)}, {"NAME", "Pump"}},
    };
    for (int i = 0; i < int(rows_.size()); ++i) insertRow(i);
  }

  // Inserts rows_[i] with ID i+1, naming only the columns the row sets so that absent ones stay
  // NULL; values pass through stored() and are bound, never spliced into the SQL.
  void insertRow(int i) {
    QStringList names{QStringLiteral("ID")}, marks{QStringLiteral("?")};
    QVariantList values{qlonglong(i + 1)};
    for (auto it = rows_[i].begin(); it != rows_[i].end(); ++it) {
      names << QStringLiteral("\"%1\"").arg(it.key());
      marks << QStringLiteral("?");
      values << stored(it.value());
    }
    exec(QStringLiteral("INSERT INTO T (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), values);
  }

  void TearDown() override { sqlite3_close(db_); }

  // Prepares the statement, binds parameters from position 1, steps to the end and collects column
  // 0 of each result row as an integer; statements that return no rows give an empty vector.
  // Failures are reported with EXPECT, so the statement is still finalized.
  std::vector<qlonglong> exec(const QString &sql, const QVariantList &params = {}) {
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db_, utf8.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_) << " in " << sql.toStdString();
    for (int i = 0; i < params.size(); ++i) bind(stmt, i + 1, params[i]);
    std::vector<qlonglong> ids;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(stmt, 0));
    // Stepping must end with SQLITE_DONE; any other code means the statement stopped with an error
    // partway through the rows.
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return ids;
  }

  // The fragment's text goes after WHERE and its params are bound in order; an ExprError from
  // translation propagates to the caller, which the random test catches.
  std::set<qlonglong> selectedBySql(const QString &filter) {
    const SqlFragment where = filterToSql(filter, testColumn);
    const auto ids = exec(QStringLiteral("SELECT ID FROM T WHERE %1 ORDER BY ID").arg(where.sql), where.params);
    return {ids.begin(), ids.end()};
  }

  // Evaluates the parsed tree once per fixture row through a lookup that upper-cases names, as
  // testColumn does. A true result adds ID i+1, matching insertRow's numbering. Exceptions from
  // parse or evaluate propagate.
  std::set<qlonglong> selectedInMemory(const QString &filter) {
    const NodePtr node = parse(filter);
    std::set<qlonglong> ids;
    for (int i = 0; i < int(rows_.size()); ++i) {
      const Row &row = rows_[i];
      // A NULL column reaches the evaluation as an empty value of the column's type.
      const QVariant result = evaluate(node, [&row](const QString &name) {
        const QString column = name.toUpper();
        return row.contains(column) ? row.value(column) : emptyOf(kindOfColumn(testColumnTypes().value(column)));
      });
      // A result that does not convert to true, including an invalid QVariant, leaves the row out.
      if (result.toBool()) ids.insert(i + 1);
    }
    return ids;
  }

  // Binds like selectedBySql but prefixes EXPLAIN QUERY PLAN; column 3 of each plan row is its
  // detail text, and the details are joined so a test can search them for an index name.
  QString plan(const QString &filter) {
    const SqlFragment where = filterToSql(filter, testColumn);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QStringLiteral("EXPLAIN QUERY PLAN SELECT ID FROM T WHERE %1").arg(where.sql).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    for (int i = 0; i < where.params.size(); ++i) bind(stmt, i + 1, where.params[i]);
    QString text;
    while (sqlite3_step(stmt) == SQLITE_ROW) text += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    return text;
  }

  sqlite3 *db_ = nullptr;
  // The rows in ID order, shared by insertRow and selectedInMemory: index i holds the row with ID
  // i+1.
  std::vector<Row> rows_;
};

TEST_F(SqliteFilterTest, SelectsTheExpectedRows) {
  // Expected IDs are traced from the fixture rows. upper(SYSTEM)="AB*" picks ABC, ab, AB and ABZ
  // (1, 2, 4, 6), and the case-sensitive form drops ab (2). NAME = 'Pump A  ' finds row 4 because
  // trailing blanks are trimmed, and NAME = '*' matches all six rows, even NULL and empty names.
  const std::pair<const char *, std::set<qlonglong>> cases[] = {
      {"(Record_Type=\"P\") AND (! REMOVED)", {1, 3, 6}},
      {"(REMOVED)", {2, 5}},
      {"Logged = False", {2, 3, 4, 5, 6}},
      {"SessionID=123", {1}},
      {"(ReportGroup=\"rgPlan\") and (MenuGroup=\"Plan Reports\")", {1}},
      {"((TEST_DATE>=STOD(\"20050101\"))AND(TEST_DATE<=STOD(\"20051231\")))", {1, 4, 6}},
      {"(NOT((TEST_DATE>=STOD(\"20050101\"))AND(TEST_DATE<=STOD(\"20051231\"))))", {2, 3, 5}},
      {"(upper(SYSTEM)=\"AB*\")", {1, 2, 4, 6}},
      {"(SYSTEM=\"AB*\")", {1, 4, 6}},
      {"(NOT(upper(SYSTEM)=\"AB*\"))", {3, 5}},
      {"(upper(SYSTEM)=\"AB\")", {2, 4}},
      {"(LEN(RTRIM(SYSTEM))=0)", {3, 5}},
      {"((AT(\"PUMP\",upper(COMP_TYPE))>0)OR(AT(\"VALVE\",upper(COMP_TYPE))>0))", {1, 2, 4, 5}},
      {"(NOT(AT(\"X\",upper(COMP_TYPE))>0))", {1, 2, 3, 6}},
      {"(upper(SHEETNO)=\"12\")", {1}},
      {"((AT(\"A\",SUBSTR(upper(PLAN_STATUS),1,12))>0))", {1}},
      {"((AT(\"P\",SUBSTR(upper(PLAN_STATUS),73,1))>0))", {1}},
      {"(upper(COMPONENT_NUMBER)= Null)", {3}},
      {"((upper(COMPONENT_NUMBER)>='A')AND(upper(COMPONENT_NUMBER)<='M'))", {4, 6}},
      {"(upper(COMPONENT_NUMBER)<>'P-1')", {2, 3, 4, 5, 6}},
      {"((MEASURED_VALUE>=5)AND(MEASURED_VALUE<=10))", {1, 4}},
      {"(NOT((MEASURED_VALUE>=5)AND(MEASURED_VALUE<=10)))", {2, 3, 5, 6}},
      {"(MEASURED_VALUE= Null)", {3}},
      {"(SEQNO<>5)", {2, 3, 4, 5, 6}},
      {"NOTES = 'checked'", {1}},
      {"NOTES = Null", {2, 3, 4, 5, 6}},
      {"NAME = 'Pump A  '", {4}},
      {"NAME = '*'", {1, 2, 3, 4, 5, 6}},
      {"MODIFIED = STOD('20050315')", {1}},
      {"MODIFIED <= '2005-03-15'", {1}},
      {"MODIFIED > '03/15/2005'", {2}},
      {"TEST_DATE = '12/31/2005'", {4}},
      {"TEST_DATE + 1 = STOD('20060101')", {4}},
  };
  for (const auto &[filter, expected] : cases) {
    SCOPED_TRACE(filter);
    EXPECT_EQ(selectedBySql(QString::fromLatin1(filter)), expected);
  }
}

// Whatever a filter means, the database and the in-memory evaluation must agree on it.
TEST_F(SqliteFilterTest, DatabaseAndEvaluationAgreeOnEveryProgramFilter) {
  // Copies the shared list and then appends cases for field-to-field comparisons, IIF, IFNULL,
  // date arithmetic, odd SUBSTR starts and integer overflow, so each one runs on both paths.
  std::vector<const char *> filters = programFilters;
  for (const char *extra : {"NAME < 'B'", "NAME >= ''", "NAME <> ''", "SYSTEM = COMP_TYPE", "SYSTEM <> NAME",
                            "SEQNO = SHEETNO", "SEQNO <> SHEETNO", "TEST_DATE < MODIFIED", "TEST_DATE = MODIFIED",
                            "REMOVED = LOGGED", "IIF(REMOVED, SEQNO, -SEQNO) > 2", "UPPER(COMP_TYPE) = 'PUMP \u00e4X'",
                            "AT(STATUS, 'NA') > 0", "SUBSTR(NAME, 0, 3) = 'P'", "SUBSTR(NAME, -2) = 'mp'",
                            "YEAR(TEST_DATE) = 2005 AND MONTH(TEST_DATE) = 3", "DTOS(TEST_DATE) = '20051231'",
                            "NAME + SYSTEM = 'PumpABZ'", "SEQNO / 2 = 2.5", "TEST_DATE - STOD('20050101') = 364",
                            "IFNULL(SEQNO, 99) = 99", "NOT NOT (SEQNO > 4)", "(SEQNO = 5) < True", "(NAME = Null) = (SEQNO > 4)", "NAME = '*'",
                            "NAME <> 'Pu*'", "NOTES = 'checked'", "MODIFIED >= '2005-03-15 12:00'",
                            "SEQNO + 9223372036854775807 > 0", "SEQNO * -9223372036854775807 < 0"}) {
    filters.push_back(extra);
  }
  for (const char *filter : filters) {
    SCOPED_TRACE(filter);
    const QString text = QString::fromUtf8(filter);
    // Sets compare regardless of order; a difference fails only this filter, and the trace names
    // it.
    EXPECT_EQ(selectedBySql(text), selectedInMemory(text));
  }
}

// The database takes chains longer than its own expression depth (1000), and agrees on them.
TEST_F(SqliteFilterTest, LongChainsRunInTheDatabase) {
  // Each chain is longer than that depth; its last term keeps some rows selected, for example row
  // 1 (SEQNO 5, NAME Alpha) in the first chain and rows 2 and 5 (REMOVED) in the second.
  const QString filters[] = {
      QStringLiteral("SEQNO > 2 AND ").repeated(1500) + QStringLiteral("NAME <> 'Beta'"),
      QStringLiteral("SEQNO = 99 OR ").repeated(1500) + QStringLiteral("REMOVED"),
      QStringLiteral("NAME + ").repeated(500) + QStringLiteral("'x' = 'x'"),
  };
  for (const QString &filter : filters) {
    SCOPED_TRACE(filter.right(30).toStdString());
    // Checking for a non-empty result first stops the agreement check from passing because both
    // sides select nothing.
    EXPECT_FALSE(selectedBySql(filter).empty());
    EXPECT_EQ(selectedBySql(filter), selectedInMemory(filter));
  }
}

// Indexes are created inside this test, so only plan() here sees them. Each check looks for 'INDEX
// name (' in the plan, which SQLite prints when it searches the index with a constraint rather
// than scanning. The prefix cases depend on the >= / < range form.
TEST_F(SqliteFilterTest, PlainComparisonsAndPrefixesCanUseAnIndex) {
  exec(QStringLiteral("CREATE INDEX BYNAME ON T(\"NAME\")"));
  // An expression index is used only when the filter's SQL contains the same upper("SYSTEM")
  // expression.
  exec(QStringLiteral("CREATE INDEX BYSYSTEM ON T(upper(\"SYSTEM\"))"));
  exec(QStringLiteral("CREATE INDEX BYSESSION ON T(\"SESSIONID\")"));
  EXPECT_TRUE(plan(QStringLiteral("NAME = 'Pump'")).contains(QLatin1String("INDEX BYNAME (")));
  EXPECT_TRUE(plan(QStringLiteral("NAME = 'Pu*'")).contains(QLatin1String("INDEX BYNAME (")));
  EXPECT_TRUE(plan(QStringLiteral("(upper(SYSTEM)=\"AB*\")")).contains(QLatin1String("INDEX BYSYSTEM (")));
  EXPECT_TRUE(plan(QStringLiteral("SessionID=123")).contains(QLatin1String("INDEX BYSESSION (")));
}

// indexKeyToSql splits a semicolon-separated key into SQL terms, and DESCEND marks a term as
// descending. Without row 3, the P rows come first, ordered by upper NAME ('' for 5, ALPHA for 1,
// PUMP for 6), then the V rows (BETA for 2, PUMP A for 4).
TEST_F(SqliteFilterTest, IndexKeyPartsBuildAnIndexAndAnOrder) {
  const auto parts = indexKeyToSql(QStringLiteral("RECORD_TYPE;UPPER(NAME);DESCEND(SEQNO)"), testColumn);
  QStringList terms;
  for (const auto &part : parts) terms << part.sql + (part.descending ? QStringLiteral(" DESC") : QString());
  exec(QStringLiteral("CREATE INDEX BYKEY ON T(%1)").arg(terms.join(QLatin1Char(','))));
  // The same terms serve as the ORDER BY, so the result shows the order the key parts define.
  const auto ids = exec(QStringLiteral("SELECT ID FROM T WHERE ID <> 3 ORDER BY %1").arg(terms.join(QLatin1Char(','))));
  EXPECT_EQ(ids, (std::vector<qlonglong>{5, 1, 6, 2, 4}));
}

} // namespace

namespace {

// Random filters over the fixture's fields: comparisons of fields, constants and function
// results, joined by AND, OR and NOT.
class FilterGenerator {
public:
  // Seeded, so one seed always yields the same sequence of filters.
  explicit FilterGenerator(quint32 seed) : random_(seed) {}

  QString filter(int depth = 0) {
    // Below depth 3 there are four choices: AND, OR, NOT, or a comparison for pick 0. From depth 3
    // on, bounded(1) always returns 0, which forces a comparison and caps the nesting.
    const int pick = int(random_.bounded(depth > 2 ? 1 : 4));
    if (pick == 1) return QStringLiteral("(%1 AND %2)").arg(filter(depth + 1), filter(depth + 1));
    if (pick == 2) return QStringLiteral("(%1 OR %2)").arg(filter(depth + 1), filter(depth + 1));
    if (pick == 3) return QStringLiteral("NOT %1").arg(filter(depth + 1));
    return comparison();
  }

private:
  template <typename T, size_t N>
  const T &any(const T (&items)[N]) { return items[random_.bounded(int(N))]; }

  // Five shapes: a text, number or date term against a constant, or a text or number term against
  // another term. The operator is drawn before the shape and does not depend on it.
  QString comparison() {
    static const char *const ops[] = {"=", "<>", "<", "<=", ">", ">="};
    const QString op = QString::fromLatin1(any(ops));
    switch (random_.bounded(5)) {
    case 0: return QStringLiteral("%1 %2 %3").arg(textTerm(), op, textConstant());
    case 1: return QStringLiteral("%1 %2 %3").arg(numberTerm(), op, numberConstant());
    case 2: return QStringLiteral("%1 %2 %3").arg(dateTerm(), op, dateConstant());
    case 3: return QStringLiteral("%1 %2 %3").arg(textTerm(), op, textTerm());
    default: return QStringLiteral("%1 %2 %3").arg(numberTerm(), op, numberTerm());
    }
  }

  QString textTerm() {
    // Terms mix functions with awkward arguments: zero or negative SUBSTR starts, IIF and IFNULL
    // fallbacks, concatenation, and UPPER or LEN applied to numeric fields.
    static const char *const terms[] = {"NAME", "SYSTEM", "NOTES", "UPPER(NAME)", "RTRIM(NOTES)", "SUBSTR(NAME, 2)",
                                        "SUBSTR(SYSTEM, 1, 2)", "SUBSTR(NAME, -5)", "SUBSTR(NOTES, 0)",
                                        "IIF(REMOVED, NAME, SYSTEM)", "IIF(REMOVED, NAME, 'ab  ')", "IFNULL(SYSTEM, NAME)",
                                        "IFNULL(NOTES, 'Pump  ')", "NAME + SYSTEM", "NOTES + NAME", "DTOS(TEST_DATE)",
                                        "UPPER(SEQNO)", "UPPER(MEASURED_VALUE)", "UPPER(READING)"};
    return QString::fromLatin1(any(terms));
  }
  QString textConstant() {
    // Text constants include trailing blanks, empty and single-blank text, a wildcard, Null and
    // digit strings.
    static const char *const texts[] = {"'Pump'", "'Pump  '", "''", "' '", "'AB'", "'ab'", "'Pu*'", "'P'", "Null", "'5'", "'-1'"};
    return QString::fromLatin1(any(texts));
  }
  QString numberTerm() {
    static const char *const terms[] = {"SEQNO", "MEASURED_VALUE", "READING", "SEQNO + 1", "SEQNO * 2", "MEASURED_VALUE / 2",
                                        "-SEQNO", "LEN(NAME)", "LEN(READING)", "IIF(REMOVED, SEQNO, MEASURED_VALUE)",
                                        "IFNULL(SEQNO, 0)", "AT('B', SYSTEM)", "AT('.', READING)",
                                        "SEQNO * 9223372036854775807"};
    return QString::fromLatin1(any(terms));
  }
  QString numberConstant() {
    // Includes an overflowing sum, and quoted or empty text where a number is expected, so
    // translation may throw for some filters.
    static const char *const numbers[] = {"0", "5", "-1", "2.5", "7.5", "Null", "9223372036854775807 + 1", "'5'", "''"};
    return QString::fromLatin1(any(numbers));
  }
  QString dateTerm() {
    static const char *const terms[] = {"TEST_DATE", "MODIFIED", "TEST_DATE + 1"};
    return QString::fromLatin1(any(terms));
  }
  QString dateConstant() {
    // Mixes day, timestamp and short date forms with empty and blank text and STOD of empty text.
    static const char *const dates[] = {"STOD('20050315')", "'2005-03-15'", "'12/31/2005'", "''", "Null",
                                        "'2005-03-15 10:00'", "STOD('')", "' '"};
    return QString::fromLatin1(any(dates));
  }

  QRandomGenerator random_;
};

} // namespace

// Random rows and random filters: whatever the database selects, the evaluation in memory
// selects too. A filter that cannot be translated is refused by both paths.
// Fixed seeds, so a failure names a filter that fails again on the next run.
TEST_F(SqliteFilterTest, RandomFiltersSelectTheSameRowsBothWays) {
  // A fixed seed for row values as well, so rows repeat along with filters; the 30 added rows
  // follow the six fixture rows and take IDs 7 to 36.
  QRandomGenerator random(20240601);
  const QString names[] = {"Pump", "Pump  ", "", "AB", "ab", "Pu", QStringLiteral("\u00e4b")};
  for (int i = 0; i < 30; ++i) {
    Row row;
    // Sets a column when bounded(4) is not 0, three times in four; otherwise the column stays
    // NULL.
    auto maybe = [&](const char *column, const QVariant &value) {
      if (random.bounded(4) != 0) row.insert(QString::fromLatin1(column), value);
    };
    // CHARACTER fields are stored right-trimmed, memo text as typed.
    maybe("NAME", names[random.bounded(7)].trimmed());
    maybe("SYSTEM", names[random.bounded(7)].trimmed());
    maybe("NOTES", names[random.bounded(7)]);
    maybe("SEQNO", qlonglong(random.bounded(-3, 8)));
    // Halves from -4.0 to 7.5: bounded(-8, 16) gives -8 to 15, and dividing by 2 gives steps of
    // 0.5.
    maybe("MEASURED_VALUE", random.bounded(-8, 16) / 2.0);
    maybe("READING", std::array{-1.0, 0.0, 2.5, 0.1, 1e20, -7.0}[random.bounded(6)]);
    maybe("REMOVED", random.bounded(2) == 1);
    // Dates 2005-03-13 to 2005-03-17, around the 2005-03-15 constants, with timestamps below on
    // the 14th to 16th at 00:00 or 10:00.
    maybe("TEST_DATE", QDate(2005, 3, 13).addDays(random.bounded(5)));
    maybe("MODIFIED", QDateTime(QDate(2005, 3, 14).addDays(random.bounded(3)), QTime(random.bounded(2) * 10, 0)));
    rows_.push_back(row);
    // The row is pushed first, so insertRow's ID i+1 matches the row's index.
    insertRow(int(rows_.size()) - 1);
  }
  int compared = 0;
  // Three seeds with 400 filters each give 1200 filters, and more than 600 of them must translate
  // to be compared.
  for (const quint32 seed : {7u, 11u, 2024u}) {
    FilterGenerator generator(seed);
    for (int i = 0; i < 400; ++i) {
      const QString filter = generator.filter();
      SCOPED_TRACE(filter.toStdString());
      std::optional<std::set<qlonglong>> bySql, inMemory;
      try {
        bySql = selectedBySql(filter);
      } catch (const ExprError &) {
      }
      try {
        inMemory = selectedInMemory(filter);
      } catch (const ExprError &) {
      }
      if (!bySql) continue;  // refused when translated; evaluation may meet the fault only on some rows
      ++compared;
      // If SQL succeeded but evaluation threw, inMemory is empty and this check fails, so a filter
      // that translates must also evaluate on every row.
      EXPECT_EQ(bySql, inMemory);
    }
  }
  // Fails if the generator makes too few filters that translate, which would leave the agreement
  // checked on too few cases.
  EXPECT_GT(compared, 600);
}
