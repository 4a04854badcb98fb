#include "run_as_user.h"

#include <cstdio>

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
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day, rest / 3600,
                rest / 60 % 60, rest % 60);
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
