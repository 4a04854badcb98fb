/*
 * Reads and writes build their key through one helper, so a value is found again under the same
 * stand, entry and shooter name.
 */
#include "data/hold_points.h"

#include "data/user_details.h"
#include "data/world_definition.h"

namespace {

CString HoldPointKey(int stand, int n) {
  CString key;
  key.Format(L"HoldPoint_%d.%d", stand < 1 ? 1 : stand, n);
  return key;
}

}  // namespace

double ReadHoldPointSetting(const CWorldDefinition& layout, int stand, int n, const CUserDetails& user) {
  return layout.ReadSettingDouble(user.name, HoldPointKey(stand, n), -1.0);
}

void WriteHoldPointSetting(CWorldDefinition& layout, int stand, int n, CUserDetails& user, double value) {
  const CString key = HoldPointKey(stand, n);
  if (value > 0) {
    layout.WriteSettingDouble(user.name, key, value);
  } else {
    layout.WriteSetting(user.name, key);
  }
  // Clamped as in the key: stand 0 with n 2 goes to HoldPoint_1.2 and holdPoints[0][1]. A value of
  // 0 or below lands here too.
  const int s = stand < 1 ? 1 : stand;
  if (s <= users::kHoldPointTargets && (n == 1 || n == 2)) user.holdPoints[s - 1][n - 1] = value;
}
