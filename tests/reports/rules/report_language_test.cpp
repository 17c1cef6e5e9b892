/*
 * Lays out a one-band report over three rows whose CODE is 'Q1', empty and null, using an
 * expression that calls GetQualStatusName after RegisterReportLanguageFunctions. Each row prints
 * "[]", so the function returns empty text for every code, including null.
 */
#include "db/query.h"
#include "report_rules_fixture.h"
#include "reports/engine/report_layout.h"
#include "reports/rules/report_language.h"

namespace quenda::reports::test {
namespace {

TEST_F(ReportRulesTest, QualStatusNamePrintsNothingForAnyCode) {
  RegisterReportLanguageFunctions();
  db::Query rows(plant);
  rows.setSql("select 'Q1' as CODE union all select '' union all select null");
  rows.open();
  ReportData data;
  data.addPipeline("Master", &rows);
  ReportTemplate report;
  Band detail;
  detail.type = BandType::Detail;
  ReportItem item;
  item.type = "Expression";
  item.name = "Status";
  item.rect = QRectF(0, 0, 60, 6);
  item.props = {{"expression", "'[' + GetQualStatusName(CODE) + ']'"}};
  detail.items = {item};
  report.bands = {detail};
  const LaidOutReport laid = layoutReport(report, data);
  QStringList texts;
  for (const Page &page : laid.pages)
    for (const DrawItem &d : page.items) texts << d.text;
  EXPECT_EQ(texts, (QStringList{"[]", "[]", "[]"}));
}

} // namespace
} // namespace quenda::reports::test
