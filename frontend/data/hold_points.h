// A shooter's two hold points per stand of a layout, kept in the layout's ".custom" settings in
// the section named after the shooter, and in the shooter's table of 25 pairs.
#pragma once

class CWorldDefinition;
class CUserDetails;

// Constructed around a hold-point read or write.
class CHoldPointScope {
 public:
  CHoldPointScope() {}   // NOLINT(modernize-use-equals-default): a scope object, never "unused"
  ~CHoldPointScope() {}  // NOLINT(modernize-use-equals-default)
  CHoldPointScope(const CHoldPointScope&) = delete;
  CHoldPointScope& operator=(const CHoldPointScope&) = delete;
};

// "HoldPoint_<stand>.<n>" (a stand below 1 is taken as 1); -1.0 when the key is missing.
double ReadHoldPointSetting(const CWorldDefinition& layout, int stand, int n, const CUserDetails& user);
// A value above 0 is written, any other removes the key. The shooter's table takes the value
// for stands 1..25 and entries 1 and 2 only.
void WriteHoldPointSetting(CWorldDefinition& layout, int stand, int n, CUserDetails& user, double value);
