/*
 * Turns the script's text arguments into the numbers, lists and recovery plan that service
 * configuration takes. A null text is accepted and gives the default: 0, automatic start, no
 * dependency list or no action.
 */
#include "plugin_values.h"

#include <cstdlib>

#include "common/ascii.h"

namespace zeb {

namespace {

// A missing text is no word.
bool EqualNoCase(const char* a, const char* b) { return a && vk::EqualNoCase(a, b); }

}  // namespace

int ParseNumber(const char* text) {
  if (!text) return 0;
  // Reading stops at the first character that does not fit, so "12x" gives 12 and "010" gives 8.
  return static_cast<int>(std::strtol(text, nullptr, 0));
}

int StartTypeOf(const char* text) { return EqualNoCase(text, "manual") ? 3 : 2; }

std::string DependencyList(const char* text, bool* keep) {
  *keep = EqualNoCase(text, "nochange");
  std::string list;
  // The result here lacks even the closing terminator, unlike the one for an empty text.
  if (*keep || !text) return list;
  std::string name;
  // For "Tcpip, Afd" the comma stores the first name, the blank finds nothing collected, and the
  // end of the text stores the second: 11 characters with all three terminators.
  for (const char* p = text;; ++p) {
    if (*p == ' ' || *p == ',' || *p == '\0') {
      if (!name.empty()) {
        list += name;
        list += '\0';
        name.clear();
      }
      if (*p == '\0') break;
    } else {
      name += *p;
    }
  }
  list += '\0';  // the empty name that ends the list; an empty text clears the dependencies
  return list;
}

FailureAction FailureActionOf(const char* text) {
  if (EqualNoCase(text, "restart")) return kActionRestart;
  if (EqualNoCase(text, "reboot")) return kActionReboot;
  return kActionNone;
}

RecoveryPlan RecoveryPlanOf(const char* first, const char* second, const char* subsequent, const char* resetDays,
                            const char* delayMinutes) {
  RecoveryPlan plan{};
  plan.resetPeriodSeconds = static_cast<uint32_t>(ParseNumber(resetDays)) * 86400u;
  const uint32_t delay = static_cast<uint32_t>(ParseNumber(delayMinutes)) * 60000u;
  const char* texts[3] = {first, second, subsequent};
  for (int i = 0; i < 3; ++i) {
    plan.actions[i] = FailureActionOf(texts[i]);
    plan.delaysMs[i] = plan.actions[i] == kActionRestart ? delay : 0;
    // One reboot among the three is enough, as Windows demands this privilege for setting that
    // action.
    if (plan.actions[i] == kActionReboot) plan.needsShutdownPrivilege = true;
  }
  return plan;
}

}  // namespace zeb
