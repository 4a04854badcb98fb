// "_RunAsStdUser": a program started as the logged-on user without administrator rights. Not
// elevated, the installer starts it itself; elevated, it registers a one-shot task that runs it
// with the interactive user's own token, and may wait until the task has run.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "service_wait.h"

namespace zeb {

struct RunRequest {
  std::string program, arguments, folder;
  bool wait = false;  // the wait flag "1"
};

// What the task definition holds beyond the fixed items (author, principal, settings, trigger).
struct TaskDefinition {
  std::string program, arguments, folder;
  // Empty when the task is deleted by the call after its wait; else the end boundary after which
  // the scheduler deletes it itself ("delete when expired").
  std::string endBoundary;
};

enum class Elevation { kNotElevated, kElevated, kUnknown };

// The Windows side: the process token, the shell and the Task Scheduler.
class IRunAsHost : public ITaskStateSource {
 public:
  virtual Elevation ProcessElevation() = 0;
  // The shell's execute operation, owned by the installer's window; false when it fails.
  virtual bool StartDirectly(const RunRequest& request) = 0;
  // The service connected and its root folder "\" opened; false on failure.
  virtual bool Connect() = 0;
  virtual void DeleteTask(const std::string& name) = 0;  // result ignored
  virtual bool RegisterTask(const std::string& name, const TaskDefinition& definition) = 0;
  // The current time, for the end boundary.
  virtual std::time_t NowUtc() = 0;
};

// A task that removes itself expires this long after it was registered.
constexpr std::time_t kTaskLifetimeSeconds = 24 * 60 * 60;

// "YYYY-MM-DDTHH:MM:SSZ" for the time.
std::string TaskTime(std::time_t utc);

// 0 on success, 1 on failure (the pushed result): a waited-for task that never ran is a failure.
int RunAsStandardUser(IRunAsHost& host, IWaitClock& clock, const RunRequest& request);

}  // namespace zeb
