#pragma once
#include <QString>
#include <array>
#include <bitset>
#include <functional>
#include <optional>

namespace quenda {

// The user rights. Right n (1..42) is the n-th rights field of the users table; bits 0 and
// 43..47 stand for no right and are held only by the service account.
enum Right : int {
  gpPLIns = 1, gpPLDel, gpPLMod, gpOPMod, glRPMod,
  itCOOpn, itCOIns, itCOMod, itCORem, itCODel, itCOBat,
  itEXIns, itEXMod, itEXDel,
  itTTIns, itTTMod, itTTDel,
  itPOMod, itDLMod, itCFMod, itRPRun, itPLRun,
  sdSROpn, sdSRIns, sdSRMod, sdSRDel, sdRPRun,
  edEDOpn, edEDIns, edEDMod, edEDDel,
  tsTSOpn, tsTSIns, tsTSMod, tsTSDel, tsTSLog, tsRPRun,
  apCLONE, apMODDP, apDMOpn, apUUOpn,
  tsTSRev,  // review logged data sheets
};

constexpr int kRightFieldCount = 42;
constexpr int kRightBitCount = 48;

// The users-table field name of right n (1..kRightFieldCount).
QString RightFieldName(int n);

class Rights {
public:
  static Rights none() { return Rights(); }
  static Rights all();

  // Numbers outside 0..47 are never granted.
  bool has(int n) const { return n >= 0 && n < kRightBitCount && bits_.test(std::size_t(n)); }
  void set(int n, bool on = true);
  bool operator==(const Rights &) const = default;

private:
  std::bitset<kRightBitCount> bits_;
};

// Builds a user's rights from a record: fieldValue returns the value of a logical field by
// name, or nullopt when the record has no such field (a missing field grants nothing).
Rights BuildRights(const std::function<std::optional<bool>(const QString &field)> &fieldValue);

// The right that runs the standard reports of a report group (rgPlan, rgSurveillance, ...).
int ReportRunRight(const QString &group);

} // namespace quenda
