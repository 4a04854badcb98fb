// The forms of the plug-in's arguments: numbers with automatic base, the dependency list of a
// service, failure actions and the recovery plan made of them.
#pragma once

#include <cstdint>
#include <string>

namespace zeb {

// A C integer with automatic base: decimal, "0x" hexadecimal, leading "0" octal; what cannot be
// read counts as 0.
int ParseNumber(const char* text);

// The start type of "_InstallService": "manual" starts on demand (3), anything else automatically (2).
int StartTypeOf(const char* text);

// Dependencies as the service control manager takes them: names each ended by a terminator and one
// more terminator at the end. Blanks and commas separate names; empty names between separators
// are skipped, so "Tcpip, Afd" keeps both. *keep is set for "nochange" (any case): no change.
std::string DependencyList(const char* text, bool* keep);

enum FailureAction : int { kActionNone = 0, kActionRestart = 1, kActionReboot = 2 };
// "none", "restart", "reboot" without regard to case; anything else is "none".
FailureAction FailureActionOf(const char* text);

struct RecoveryPlan {
  uint32_t resetPeriodSeconds;
  FailureAction actions[3];
  uint32_t delaysMs[3];  // the restart delay for restart actions, else 0
  bool needsShutdownPrivilege;
};
RecoveryPlan RecoveryPlanOf(const char* first, const char* second, const char* subsequent, const char* resetDays,
                            const char* delayMinutes);

}  // namespace zeb
