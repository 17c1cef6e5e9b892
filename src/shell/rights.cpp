/*
 * Maps the numbered user rights to their users-table field names and builds a rights set from one
 * record by asking for each field in turn.
 */
#include "shell/rights.h"

namespace quenda {

namespace {
// Entry 0 is empty, so that the index equals the right's number: kFieldNames[1] is "gpPLIns",
// matching gpPLIns = 1.
constexpr std::array<const char *, kRightFieldCount + 1> kFieldNames = {
    "",
    "gpPLIns", "gpPLDel", "gpPLMod", "gpOPMod", "glRPMod",
    "itCOOpn", "itCOIns", "itCOMod", "itCORem", "itCODel", "itCOBat",
    "itEXIns", "itEXMod", "itEXDel",
    "itTTIns", "itTTMod", "itTTDel",
    "itPOMod", "itDLMod", "itCFMod", "itRPRun", "itPLRun",
    "sdSROpn", "sdSRIns", "sdSRMod", "sdSRDel", "sdRPRun",
    "edEDOpn", "edEDIns", "edEDMod", "edEDDel",
    "tsTSOpn", "tsTSIns", "tsTSMod", "tsTSDel", "tsTSLog", "tsRPRun",
    "apCLONE", "apMODDP", "apDMOpn", "apUUOpn",
    "tsTSRev",
};
} // namespace

QString RightFieldName(int n) {
  // Numbers outside 1..42 give an empty name.
  if (n < 1 || n > kRightFieldCount) return {};
  return QString::fromLatin1(kFieldNames[std::size_t(n)]);
}

Rights Rights::all() {
  Rights r;
  // Sets all 48 bits, including 0 and 43..47, which no table field grants.
  r.bits_.set();
  return r;
}

void Rights::set(int n, bool on) {
  // Numbers outside 0..47 are ignored without error.
  if (n >= 0 && n < kRightBitCount) bits_.set(std::size_t(n), on);
}

Rights BuildRights(const std::function<std::optional<bool>(const QString &field)> &fieldValue) {
  Rights rights;
  for (int n = 1; n <= kRightFieldCount; ++n) {
    const std::optional<bool> value = fieldValue(RightFieldName(n));
    // A field that is false or missing leaves its bit clear.
    if (value.value_or(false)) rights.set(n);
  }
  return rights;
}

} // namespace quenda
