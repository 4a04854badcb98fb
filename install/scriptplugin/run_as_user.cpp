#include "run_as_user.h"

#include <cstdio>

#include "common/civil_days.h"
#include "task_name.h"

namespace zeb {

std::string TaskTime(std::time_t utc) {
  // Civil date from days since 1970-01-01 (proleptic Gregorian), so no time zone is involved.
  const long long seconds = static_cast<long long>(utc);
  long long days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const vk::CivilDate date = vk::CivilFromDays(days);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ", static_cast<long long>(date.year),
                date.month, date.day, rest / 3600, rest / 60 % 60, rest % 60);
  return text;
}

int RunAsStandardUser(IRunAsHost& host, IWaitClock& clock, const RunRequest& request) {
  const std::string name = TaskNameOf(request.program, request.arguments);
  if (host.ProcessElevation() == Elevation::kNotElevated) return host.StartDirectly(request) ? 0 : 1;

  if (!host.Connect()) return 1;
  host.DeleteTask(name);
  TaskDefinition definition{request.program, request.arguments, request.folder, std::string()};
  // A task nobody waits for removes itself; one waited for is deleted by this call.
  if (!request.wait) definition.endBoundary = TaskTime(host.NowUtc() + kTaskLifetimeSeconds);
  if (!host.RegisterTask(name, definition)) return 1;
  if (!request.wait) return 0;
  const bool ran = WaitForTaskRun(host, clock);
  host.DeleteTask(name);
  return ran ? 0 : 1;
}

}  // namespace zeb
