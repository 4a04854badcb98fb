// The service exports: install, remove, start, stop, change and recover services through the
// service control manager.
#include <windows.h>

#include "plugin_call.h"
#include "plugin_values.h"
#include "service_wait.h"
#include "win_clock.h"

namespace zeb {

namespace {

// A service handle closed with its scope.
class ScHandle {
 public:
  // Takes over h, and null means the open call failed, since the service functions report failure
  // with a null handle.
  explicit ScHandle(SC_HANDLE h = nullptr) : h_(h) {}
  ~ScHandle() {
    if (h_) CloseServiceHandle(h_);
  }
  // A copy would close the same handle a second time when its scope ended.
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  SC_HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  SC_HANDLE h_;
};

// Borrows the handle without closing it, so the caller's ScHandle must outlive the wait that polls
// through this object.
class ServiceStatusOf : public IServiceStatusSource {
 public:
  explicit ServiceStatusOf(SC_HANDLE service) : service_(service) {}
  // Returns 0 or the Win32 error; on failure *status keeps what it held before.
  uint32_t Query(ServiceStatus* status) override {
    SERVICE_STATUS_PROCESS s{};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service_, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&s), sizeof s, &needed))
      return GetLastError();
    *status = ServiceStatus{s.dwCurrentState, s.dwCheckPoint, s.dwWaitHint};
    return 0;
  }

 private:
  SC_HANDLE service_;
};

// The error is the thread's last error at the moment of the call, so any Windows call made in
// between can replace it.
int Result(bool ok) { return ok ? 0 : NegatedError(GetLastError()); }

// Polls the service through ServiceStatusOf, paced by the tick-count clock, and turns a positive
// Win32 error into the negative number the exports push: error 5 becomes -5.
int WaitResult(SC_HANDLE service, uint32_t pending, uint32_t wanted) {
  ServiceStatusOf status(service);
  CWinWaitClock clock;
  const uint32_t error = WaitForServiceState(status, clock, pending, wanted);
  return error == 0 ? 0 : -static_cast<int>(error);
}

// The shutdown privilege of the thread's token, or of the process's when the thread has none.
bool EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  // The thread's token comes first because it is the one in force while the thread impersonates;
  // the process token is opened only if that call fails.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, FALSE, &token) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges returns TRUE even when the token doesn't hold the privilege and then
  // sets ERROR_NOT_ALL_ASSIGNED, so success also needs a last error of ERROR_SUCCESS.
  bool ok = LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid) &&
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
  // Saved across CloseHandle, which may change the last error; ZebSetServiceRecovery reads it
  // after a false return.
  const DWORD error = GetLastError();
  CloseHandle(token);
  SetLastError(error);
  return ok;
}

}  // namespace

}  // namespace zeb

using namespace zeb;

ZEB_EXPORT(ZebInstallService) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[32], display[64], description[256], path[256], start[32];
  // Each buffer goes with its own size, which would be lost once the array decays to a pointer.
  const PopTarget args[] = {{name, sizeof name},
                            {display, sizeof display},
                            {description, sizeof description},
                            {path, sizeof path},
                            {start, sizeof start}};
  if (!PopArguments(call.stack, args, 5)) return;
  // Declared before the service handles, so it is destroyed, and therefore closed, after them.
  ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) {
    call.stack.PushNumber(NegatedError(GetLastError()));
    return;
  }
  const DWORD startType = static_cast<DWORD>(StartTypeOf(start));
  // The null account name makes the service run as LocalSystem, and the null dependency list gives
  // it no dependencies.
  ScHandle service(CreateServiceA(manager.get(), name, display, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                  startType, SERVICE_ERROR_NORMAL, path, nullptr, nullptr, nullptr, nullptr, nullptr));
  bool ok = static_cast<bool>(service);
  // An existing service is reconfigured instead of failing the install. The last error is still
  // that of CreateServiceA here, because wrapping a null handle makes no Windows call.
  if (!service && GetLastError() == ERROR_SERVICE_EXISTS) {
    ScHandle existing(OpenServiceA(manager.get(), name, SERVICE_CHANGE_CONFIG));
    // The null arguments leave those settings as they are, so an existing service keeps its
    // account, password, load group and dependencies while its path, start type and display name
    // are replaced.
    ok = existing && ChangeServiceConfigA(existing.get(), SERVICE_WIN32_OWN_PROCESS, startType, SERVICE_ERROR_NORMAL,
                                          path, nullptr, nullptr, nullptr, nullptr, nullptr, display);
    if (ok) {
      SERVICE_DESCRIPTIONA text{description};
      ok = ChangeServiceConfig2A(existing.get(), SERVICE_CONFIG_DESCRIPTION, &text);
    }
  } else if (ok) {
    // The description isn't a parameter of CreateServiceA, so it takes a second call on the new
    // handle.
    SERVICE_DESCRIPTIONA text{description};
    ok = ChangeServiceConfig2A(service.get(), SERVICE_CONFIG_DESCRIPTION, &text);
  }
  call.stack.PushNumber(Result(ok));
}

ZEB_EXPORT(ZebRemoveService) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[256];
  const PopTarget args[] = {{name, sizeof name}};
  if (!PopArguments(call.stack, args, 1)) return;
  ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager) {
    call.stack.PushNumber(NegatedError(GetLastError()));
    return;
  }
  ScHandle service(OpenServiceA(manager.get(), name, DELETE));
  // DeleteService only marks the service; the service control manager removes it once it has
  // stopped and all open handles to it are closed.
  bool ok = service && DeleteService(service.get());
  if (!ok) {
    const DWORD error = GetLastError();
    // Both errors mean the service is gone or going, which is what the caller asked for, so 0 is
    // pushed and removing twice succeeds.
    ok = error == ERROR_SERVICE_MARKED_FOR_DELETE || error == ERROR_SERVICE_DOES_NOT_EXIST;
  }
  call.stack.PushNumber(Result(ok));
}

ZEB_EXPORT(ZebStartService) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[256];
  const PopTarget args[] = {{name, sizeof name}};
  if (!PopArguments(call.stack, args, 1)) return;
  ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  // When the manager didn't open, OpenServiceA is skipped and the last error stays that of
  // OpenSCManagerA, so one check below reports either failure.
  ScHandle service(manager ? OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS) : nullptr);
  if (!service) {
    call.stack.PushNumber(NegatedError(GetLastError()));
    return;
  }
  if (!StartServiceA(service.get(), 0, nullptr)) {
    const DWORD error = GetLastError();
    // A service that already runs counts as started: 0 is pushed without waiting.
    call.stack.PushNumber(error == ERROR_SERVICE_ALREADY_RUNNING ? 0 : NegatedError(error));
    return;
  }
  // StartServiceA returns before the service is up, so the result comes from waiting for it to
  // leave the start-pending state and reach running.
  call.stack.PushNumber(WaitResult(service.get(), SERVICE_START_PENDING, SERVICE_RUNNING));
}

ZEB_EXPORT(ZebStopService) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[256];
  const PopTarget args[] = {{name, sizeof name}};
  if (!PopArguments(call.stack, args, 1)) return;
  ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  ScHandle service(manager ? OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS) : nullptr);
  if (!service) {
    call.stack.PushNumber(NegatedError(GetLastError()));
    return;
  }
  SERVICE_STATUS status{};
  // A successful call only means the stop request was delivered; the wait below decides the
  // result. A service that wasn't running fails here with ERROR_SERVICE_NOT_ACTIVE, which counts
  // as stopped and pushes 0.
  if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status)) {
    const DWORD error = GetLastError();
    call.stack.PushNumber(error == ERROR_SERVICE_NOT_ACTIVE ? 0 : NegatedError(error));
    return;
  }
  call.stack.PushNumber(WaitResult(service.get(), SERVICE_STOP_PENDING, SERVICE_STOPPED));
}

ZEB_EXPORT(ZebChangeServiceConfig) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[64], start[32], dependencies[255];
  const PopTarget args[] = {{name, sizeof name}, {start, sizeof start}, {dependencies, sizeof dependencies}};
  if (!PopArguments(call.stack, args, 3)) return;
  // A negative number leaves the start type alone: -1 becomes SERVICE_NO_CHANGE, while 3 is passed
  // on as 3.
  const int startType = ParseNumber(start);
  bool keep = false;
  // Held in a local so that the c_str() pointer stays valid through the call; when keep is set,
  // null is passed instead and the dependencies stay unchanged.
  const std::string list = DependencyList(dependencies, &keep);
  ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  ScHandle service(manager ? OpenServiceA(manager.get(), name, SERVICE_CHANGE_CONFIG) : nullptr);
  const bool ok = service && ChangeServiceConfigA(service.get(), SERVICE_NO_CHANGE,
                                                  startType < 0 ? SERVICE_NO_CHANGE : static_cast<DWORD>(startType),
                                                  SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                                                  keep ? nullptr : list.c_str(), nullptr, nullptr, nullptr);
  call.stack.PushNumber(Result(ok));
}

ZEB_EXPORT(ZebSetServiceRecovery) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char name[64], first[32], second[32], subsequent[32], days[32], minutes[32];
  const PopTarget args[] = {{name, sizeof name},     {first, sizeof first},
                            {second, sizeof second}, {subsequent, sizeof subsequent},
                            {days, sizeof days},     {minutes, sizeof minutes}};
  if (!PopArguments(call.stack, args, 6)) return;
  const RecoveryPlan plan = RecoveryPlanOf(first, second, subsequent, days, minutes);
  // Windows refuses a reboot action from a caller without the shutdown privilege, so it is enabled
  // before the configuration is written.
  if (plan.needsShutdownPrivilege && !EnableShutdownPrivilege()) {
    call.stack.PushNumber(NegatedError(GetLastError()));
    return;
  }
  ScHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  // Full access includes SERVICE_START, which Windows requires of the handle when an action
  // restarts the service.
  ScHandle service(manager ? OpenServiceA(manager.get(), name, SERVICE_ALL_ACCESS) : nullptr);
  SC_ACTION actions[3];
  // Entry 0 answers the first failure, entry 1 the second, and entry 2 the third and all later
  // ones, as Windows repeats the last action.
  for (int i = 0; i < 3; ++i) actions[i] = SC_ACTION{static_cast<SC_ACTION_TYPE>(plan.actions[i]), plan.delaysMs[i]};
  // The structure takes non-const char pointers, so a local array stands where a literal would not
  // convert.
  char empty[1] = "";
  SERVICE_FAILURE_ACTIONSA failure{plan.resetPeriodSeconds, empty, empty, 3, actions};
  const bool ok = service && ChangeServiceConfig2A(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
  call.stack.PushNumber(Result(ok));
}

// Handles opened by the exports above are closed before each returns, so none is left to release
// here.
ZEB_EXPORT(ZebUnload) {}
