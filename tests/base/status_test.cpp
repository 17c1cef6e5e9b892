/*
 * Checks how EvaluateStatus rates a measured value against four optional limits (UR, UA, LA, LR),
 * each counting only when its flag is set, and the helpers that format results and choose status
 * colours. The ratings are "N", "A" and "R"; test type 2 is a pass/fail test where only 1 is
 * normal.
 */
#include "base/status.h"
#include <gtest/gtest.h>

using namespace quenda;

namespace {

// A null text stands for an empty value.
std::optional<Decimal> n(const char *text) {
  if (!text)
    return std::nullopt;
  return Decimal::parse(text);
}

// Limits UR 120, UA 110, LA 90, LR 80, all flagged.
StatusValues numeric(const char *value) {
  StatusValues v;
  v.value = n(value);
  v.limits.flags = {true, true, true, true};
  v.limits.values = {n("120"), n("110"), n("90"), n("80")};
  return v;
}

} // namespace

// Each limit counts as reached when the value equals it: 110 is "A", 120 is "R", 90 is "A" and 80
// is "R", while 109.9999 and 90.0001 stay "N"; an empty value is "N".
TEST(EvaluateStatus, JudgesValuesOnAndBeyondTheLimits) {
  struct {
    const char *value;
    const char *expected;
  } cases[] = {
      {nullptr, "N"}, {"100", "N"},      {"109.9999", "N"}, {"110", "A"}, {"119.9999", "A"},
      {"120", "R"},   {"1000000", "R"},  {"90.0001", "N"},  {"90", "A"},  {"80.0001", "A"},
      {"80", "R"},    {"-5", "R"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(EvaluateStatus(numeric(c.value)), c.expected) << (c.value ? c.value : "empty");
}

TEST(EvaluateStatus, UnflaggedLimitsAreIgnored) {
  StatusValues v = numeric("1000");
  // With every flag cleared even 1000 is normal; flagging only UA makes it "A", and a very low
  // value cannot trip an unflagged lower limit.
  v.limits.flags = {};
  EXPECT_EQ(EvaluateStatus(v), "N");
  v.limits.flags[LimitKind::UA] = true;
  EXPECT_EQ(EvaluateStatus(v), "A");
  v.value = n("-1000");
  EXPECT_EQ(EvaluateStatus(v), "N");
}

// For pass/fail, 1 is "N" and anything else, including 1.0001, is "R".
TEST(EvaluateStatus, PassFailIsNormalOnlyForOne) {
  StatusValues v = numeric("1");
  v.testType = 2;
  EXPECT_EQ(EvaluateStatus(v), "N");
  for (const char *other : {"0", "2", "1.0001", "-1"}) {
    v.value = n(other);
    EXPECT_EQ(EvaluateStatus(v), "R") << other;  // never "A", whatever the limits
  }
  v.value.reset();
  EXPECT_EQ(EvaluateStatus(v), "N");
}

// A flagged limit with no value is taken as 0: with UR flagged, 5 and 0 are "R" but -5 is "N";
// with LR flagged, -1 is "R" but 1 is "N".
TEST(EvaluateStatus, FlaggedLimitWithoutValueCountsAsZero) {
  struct Case {
    LimitKind flag;
    const char *value;
    const char *expected;
  };
  const Case cases[] = {
      {LimitKind::UR, "5", "R"},  {LimitKind::UR, "0", "R"},     {LimitKind::UR, "-5", "N"},
      {LimitKind::UA, "0.001", "A"}, {LimitKind::LR, "-1", "R"}, {LimitKind::LR, "1", "N"},
      {LimitKind::LA, "0", "A"},
  };
  for (const Case &c : cases) {
    StatusValues v;
    v.value = n(c.value);
    v.limits.flags[c.flag] = true;  // flagged, its limit left empty
    EXPECT_EQ(EvaluateStatus(v), c.expected) << c.value;
  }
}

TEST(StatusHelpers, FormatListAndColours) {
  // Type 1 results show three decimals, so 12.34567 rounds to "12.346"; type 2 shows "Pass" for 1
  // and "Fail" for 0; no value gives an empty text for both.
  EXPECT_EQ(FormatResult(std::nullopt, 1), "");
  EXPECT_EQ(FormatResult(n("12.34567"), 1), "12.346");
  EXPECT_EQ(FormatResult(n("-0.5"), 1), "-0.500");
  EXPECT_EQ(FormatResult(n("1"), 2), "Pass");
  EXPECT_EQ(FormatResult(n("0"), 2), "Fail");
  EXPECT_EQ(FormatResult(std::nullopt, 2), "");

  QStringList list{"stale"};
  // Earlier contents are replaced; each entry is the label, a tab and the status code.
  FillStatusList(list);
  EXPECT_EQ(list, QStringList({"Normal\tN", "Alert\tA", "Action Req\tR"}));

  QColor c(Qt::white);
  // "N" leaves the colour as it was; "A" sets yellow and "R" red.
  StatusColor("N", c);
  EXPECT_EQ(c, QColor(Qt::white));
  StatusColor("A", c);
  EXPECT_EQ(c, QColor(255, 255, 0));
  StatusColor("R", c);
  EXPECT_EQ(c, QColor(255, 0, 0));

  // Dark backgrounds, including mid grey 0x808080, get white text; light ones, including 0x7F7F7F,
  // get black.
  for (QRgb dark : {0x000000u, 0x800000u, 0xFF0000u, 0x008000u, 0x808000u, 0x000080u, 0x800080u,
                    0x008080u, 0x808080u, 0x0000FFu, 0xFF00FFu})
    EXPECT_EQ(ContrastColor(QColor::fromRgb(dark)), QColor(Qt::white)) << std::hex << dark;
  for (QRgb light : {0xFFFFFFu, 0xFFFF00u, 0x00FF00u, 0x00FFFFu, 0xC0C0C0u, 0xC0DCC0u, 0x7F7F7Fu})
    EXPECT_EQ(ContrastColor(QColor::fromRgb(light)), QColor(Qt::black)) << std::hex << light;
}
