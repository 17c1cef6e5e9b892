/*
 * Tests the database side of trend plotting on the PlotFixture plant. ClearPlotTables removes only
 * this session's rows. AppendExamPlot then adds a numbered T_PLOTS row for an exam, with
 * T_PLOTPOINTS taken either from the newest N tests or from the tests picked into the record list.
 * loadPlotPoints reads the current tblPlots row, with the component, exam and surveillance texts
 * looked up. ConstructPlots stores one page per plot, leaving a plot with too few points as an
 * empty page. FillLastNScript puts only a bounded count into a query.
 */
#include "base/date_format.h"
#include "trending/plot_fixture.h"
#include <gtest/gtest.h>

using namespace quenda;

namespace {

class PlotData : public PlotFixture {
protected:
  // PlotNo, EXAM_ID, SURV_ID and the number of points of each of this session's plots.
  QStringList plotRows(TdmOps &dm) {
    // Each row reads "PlotNo EXAM_ID SURV_ID count", with "-" for no surveillance, and only this
    // session's plots are listed.
    return column(dm,
                  "SELECT p.PlotNo || ' ' || p.EXAM_ID || ' ' || IFNULL(p.SURV_ID, '-') || ' ' || "
                  "(SELECT COUNT(*) FROM T_PLOTPOINTS t WHERE t.SessionID = p.SessionID AND t.PlotNo = p.PlotNo) "
                  "FROM T_PLOTS p WHERE p.SessionID = ? ORDER BY p.PlotNo",
                  {dm.SessionID()});
  }
};

TEST_F(PlotData, LastTestsOfEachExamWithTheLookUps) {
  TdmOps &dm = plantWithHistory();
  // E1 has six tests, so four are kept. E4 has only three, so all three are kept.
  setPlotOption(dm, "P_PlotLastN", 4);
  dm.ClearPlotTables();
  // true takes the newest N tests. false takes the picked tests instead (see the second test).
  dm.AppendExamPlot("E1", true, "S1");
  dm.AppendExamPlot("E4", true);
  EXPECT_EQ(plotRows(dm), QStringList({"1 E1 S1 4", "2 E4 - 3"}));
  // The newest four tests of E1, in date order.
  EXPECT_EQ(column(dm, "SELECT Measured_Value FROM T_PLOTPOINTS WHERE PlotNo = 1 ORDER BY SeqNo"),
            QStringList({"12", "13", "14", "15"}));

  // loadPlotPoints reads the row tblPlots is on, so the cursor is moved before each call.
  dm.tblPlots.first();
  std::vector<trending::PlotPoint> points;
  trending::PlotInfo info;
  dm.Plots().loadPlotPoints(info, points);
  EXPECT_EQ(info.kind, trending::RecordKind::Pump);
  EXPECT_EQ(info.component, "P-101");
  EXPECT_EQ(info.description, "Charging pump A");
  EXPECT_EQ(info.exam, "XE1");
  EXPECT_EQ(info.yAxisTitle, "DISCH PRESS (psig");
  EXPECT_EQ(info.surveillance, "Run OP-1");
  EXPECT_EQ(info.limitFlags, (LimitFlags{true, true, true, true}));
  ASSERT_EQ(points.size(), 4u);
  // The oldest kept E1 test is the third one, at day 40000 + 30 * 2 = 40060.
  EXPECT_EQ(points.front().testDate, day(40060));
  EXPECT_DOUBLE_EQ(points.back().measuredValue, 15);
  EXPECT_EQ(points.back().limits, (PerLimit<double>{15, 13.5, 8, 5}));

  dm.tblPlots.next();
  dm.Plots().loadPlotPoints(info, points);
  EXPECT_EQ(info.kind, trending::RecordKind::Valve);
  EXPECT_EQ(info.surveillance, "");
  EXPECT_EQ(points.size(), 3u);
}

TEST_F(PlotData, PickedTestsAndClearingKeepOtherWorkstationsApart) {
  TdmOps &dm = plantWithHistory();
  const QStringList keys = testKeys(dm, "E1");
  // Another workstation's plot, and a picked test of another exam.
  insert(dm.adcPlant, "T_PLOTS", {{"SessionID", dm.SessionID() + 1}, {"PlotNo", 1}, {"EXAM_ID", "E3"}});
  // Two E1 tests are picked, newest and oldest, together with one E3 test that the E1 plot must
  // ignore.
  pick(dm, {keys[5], keys[0], testKeys(dm, "E3")[0]});
  dm.ClearPlotTables();
  dm.AppendExamPlot("E1", false);
  EXPECT_EQ(plotRows(dm), QStringList({"1 E1 - 2"}));

  dm.ClearPlotTables();
  EXPECT_EQ(plotRows(dm), QStringList());
  EXPECT_EQ(column(dm, "SELECT COUNT(*) FROM T_PLOTS"), QStringList{"1"});
  // Numbering starts again after clearing.
  dm.AppendExamPlot("E3", true);
  EXPECT_EQ(plotRows(dm), QStringList({"1 E3 - 1"}));
}

TEST_F(PlotData, SurveillanceExamsAreTheNumericStepsInOrderWithKeysBound) {
  TdmOps &dm = plantWithHistory();
  surveillance(dm, "S'3", "OP-3", {"E4", "E3"});
  // The pass/fail exam E2 is dropped, while the order and the repeated E1 are kept.
  EXPECT_EQ(dm.SurveillanceExams("S1"), QStringList({"E1", "E4", "E1"}));
  EXPECT_EQ(dm.SurveillanceExams("S2"), QStringList());
  EXPECT_EQ(dm.SurveillanceExams("S'3"), QStringList({"E4", "E3"}));
  // A key with quotes and OR is matched as a plain value and finds no surveillance.
  EXPECT_EQ(dm.SurveillanceExams("S1' OR '1'='1"), QStringList());
}

TEST_F(PlotData, ConstructPlotsStoresAPagePerPlotWithEnoughPoints) {
  TdmOps &dm = plantWithHistory();
  dm.ClearPlotTables();
  dm.AppendExamPlot("E1", true, "S1");
  dm.AppendExamPlot("E3", true); // one test: an empty page
  dm.AppendExamPlot("E4", true);
  const QDate reportDate(2024, 5, 17);
  // The count includes E3's plot, whose single test gives an empty page.
  EXPECT_EQ(dm.ConstructPlots(reportDate), 3);
  EXPECT_EQ(dm.Plots().plotCount(), 3);

  const QString first = QString::fromUtf8(dm.Plots().pageCommands(1));
  // Each page starts by selecting pen 1 and setting a fixed 0..1400 by 0..1000 scale, and ends by
  // putting the pen away before the page command.
  EXPECT_TRUE(first.startsWith("SP1;\nSC0.0000000,1400.0000000,0.0000000,1000.0000000;\n")) << first.left(80).toStdString();
  EXPECT_TRUE(first.endsWith("SP0;\nPG;"));
  for (const QString &label : {"DATE: " + FormatShortDate(reportDate), QString("STATION: (ABC) Abbey Creek -- Unit 1"),
                               QString("PUMP : P-101"), QString("DESC: Charging pump A"), QString("EXAM: XE1"),
                               QString("SURV: Run OP-1"), QString("DISCH PRESS (psig")})
    EXPECT_TRUE(first.contains("LB" + label)) << label.toStdString();
  EXPECT_TRUE(dm.Plots().pageCommands(2).isEmpty());
  EXPECT_TRUE(QString::fromUtf8(dm.Plots().pageCommands(3)).contains("LBVALVE: V-201"));
  // A page number past the last plot gives an empty page rather than an error.
  EXPECT_TRUE(dm.Plots().pageCommands(4).isEmpty());
  // allPages has one entry per plot, the empty page included.
  EXPECT_EQ(dm.Plots().allPages().size(), 3);
}

TEST(LastNScript, TheCountIsTheOnlyTextFilledIn) {
  const struct {
    int lastN;
    const char *limit;
  } cases[] = {{30, "LIMIT 30)"}, {1, "LIMIT 1)"}, {0, "LIMIT 1)"}, {-5, "LIMIT 1)"}, {999, "LIMIT 999)"},
               {100000, "LIMIT 999)"}};
  for (const auto &c : cases)
    EXPECT_EQ(trending::FillLastNScript("SELECT 1 FROM (SELECT 2 LIMIT %d)", c.lastN),
              QString("SELECT 1 FROM (SELECT 2 ") + c.limit)
        << c.lastN;
}

} // namespace
