// "_RunAsStdUser" on Windows: the token's elevation, the shell's start, and the one-shot task of
// the Task Scheduler 2.0.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <taskschd.h>

#include <string>

#include "plugin_call.h"
#include "run_as_user.h"
#include "win_clock.h"

namespace zeb {

namespace {

// The registration trigger's own interface, which MinGW's header lacks: ITrigger and its delay.
struct IRegistrationTrigger : public ITrigger {
  // The order of these two methods is part of the binary interface: calls go by position in the
  // table after ITrigger's methods, so swapping them or adding one before them would call the
  // wrong function.
  virtual HRESULT STDMETHODCALLTYPE get_Delay(BSTR* delay) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Delay(BSTR delay) = 0;
};
constexpr IID IID_IRegistrationTrigger = {0x4c8fec3a, 0xc218, 0x4e0c, {0xb2, 0x3d, 0x62, 0x90, 0x24, 0xdb, 0x91, 0xa2}};

// A BSTR made from ANSI text, freed with its scope.
class Bstr {
 public:
  // Converts in two passes, the first to learn the length. The count includes the terminator:
  // "PT0S" gives 5. If conversion fails, the BSTR is made from an empty string.
  explicit Bstr(const std::string& text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], n);
    b_ = SysAllocString(wide.c_str());
  }
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  // Lends the string; it stays owned by this object, so a receiver must not free it or keep it
  // beyond this scope.
  operator BSTR() const { return b_; }  // NOLINT(google-explicit-constructor): passed as the COM calls' BSTR

 private:
  BSTR b_;
};

// A COM pointer released with its scope.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // For calls that return an interface through a pointer. It releases what was held first, so
  // using the same object twice does not leak a reference.
  T** Out() {
    Reset();
    return &p_;
  }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The steps RunAsStandardUser works with. Connect has to succeed before DeleteTask or
// RegisterTask, which use service_ and folder_ unchecked. RegisterTask fills task_, and State and
// HasRun answer false as long as it is empty. COM must be initialised on the thread for the
// object's whole life.
class CWinRunAsHost : public IRunAsHost {
 public:
  explicit CWinRunAsHost(HWND owner) : owner_(owner) {}

  Elevation ProcessElevation() override {
    HANDLE token = nullptr;
    // A token that cannot be opened or queried is reported as unknown, kept apart from "not
    // elevated" so the caller can decide.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return Elevation::kUnknown;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool asked = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != FALSE;
    CloseHandle(token);
    if (!asked) return Elevation::kUnknown;
    return elevation.TokenIsElevated ? Elevation::kElevated : Elevation::kNotElevated;
  }

  bool StartDirectly(const RunRequest& r) override {
    const auto started = reinterpret_cast<INT_PTR>(
        ShellExecuteA(owner_, nullptr, r.program.c_str(), r.arguments.empty() ? nullptr : r.arguments.c_str(),
                      r.folder.empty() ? nullptr : r.folder.c_str(), SW_SHOWNORMAL));
    // ShellExecuteA returns a number dressed as a handle: values above 32 mean started, the rest
    // are error codes.
    return started > 32;
  }

  bool Connect() override {
    if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                reinterpret_cast<void**>(service_.Out()))))
      return false;
    VARIANT none;
    VariantInit(&none);
    // Four empty variants select the local computer and the current user.
    if (FAILED(service_->Connect(none, none, none, none))) return false;
    Bstr root("\\");
    return SUCCEEDED(service_->GetFolder(root, folder_.Out()));
  }

  void DeleteTask(const std::string& name) override {
    Bstr task(name);
    // The result is not passed on, so a task that does not exist goes unnoticed by the caller.
    folder_->DeleteTask(task, 0);
  }

  // Builds the definition piece by piece and registers it at the end. Any failing step returns
  // false with nothing registered, and the local COM holders release what was created so far.
  bool RegisterTask(const std::string& name, const TaskDefinition& d) override {
    Com<ITaskDefinition> definition;
    if (FAILED(service_->NewTask(0, definition.Out()))) return false;
    Com<IRegistrationInfo> info;
    Bstr author("RunAsStdUser");
    if (FAILED(definition->get_RegistrationInfo(info.Out())) || FAILED(info->put_Author(author))) return false;
    Com<IPrincipal> principal;
    Bstr principalId("RunAsStdUser_Principal");
    // The interactive token together with the LUA run level makes the task run in the logged-on
    // user's session with ordinary rights, even when the installer is elevated.
    if (FAILED(definition->get_Principal(principal.Out())) || FAILED(principal->put_Id(principalId)) ||
        FAILED(principal->put_LogonType(TASK_LOGON_INTERACTIVE_TOKEN)) ||
        FAILED(principal->put_RunLevel(TASK_RUNLEVEL_LUA)))
      return false;
    Com<ITaskSettings> settings;
    if (FAILED(definition->get_Settings(settings.Out())) || FAILED(settings->put_StartWhenAvailable(VARIANT_TRUE)))
      return false;
    // Deletion after expiry needs a trigger with an end, so this setting and the end boundary
    // further down depend on the same test; setting just this one would make the registration
    // fail.
    if (!d.endBoundary.empty()) {
      Bstr now("PT0S");
      if (FAILED(settings->put_DeleteExpiredTaskAfter(now))) return false;
    }
    Com<ITriggerCollection> triggers;
    Com<ITrigger> trigger;
    Com<IRegistrationTrigger> registration;
    Bstr triggerId("RunAsStdUser_Trigger"), delay("PT0S");
    // A registration trigger with a delay of PT0S fires as soon as the task is registered, so
    // registering is also the start and no separate run call is needed.
    if (FAILED(definition->get_Triggers(triggers.Out())) ||
        FAILED(triggers->Create(TASK_TRIGGER_REGISTRATION, trigger.Out())) ||
        FAILED(trigger->QueryInterface(IID_IRegistrationTrigger, reinterpret_cast<void**>(registration.Out()))) ||
        FAILED(registration->put_Id(triggerId)) || FAILED(registration->put_Delay(delay)))
      return false;
    if (!d.endBoundary.empty()) {
      Bstr end(d.endBoundary);
      if (FAILED(registration->put_EndBoundary(end))) return false;
    }
    Com<IActionCollection> actions;
    Com<IAction> action;
    Com<IExecAction> exec;
    Bstr program(d.program), arguments(d.arguments), folder(d.folder);
    if (FAILED(definition->get_Actions(actions.Out())) || FAILED(actions->Create(TASK_ACTION_EXEC, action.Out())) ||
        FAILED(action->QueryInterface(IID_IExecAction, reinterpret_cast<void**>(exec.Out()))) ||
        FAILED(exec->put_Path(program)) || FAILED(exec->put_Arguments(arguments)) ||
        FAILED(exec->put_WorkingDirectory(folder)))
      return false;
    VARIANT none, descriptor;
    VariantInit(&none);
    VariantInit(&descriptor);
    Bstr emptyText("");
    descriptor.vt = VT_BSTR;
    // Borrowed from emptyText, which frees it. Calling VariantClear on descriptor would free the
    // same string twice.
    descriptor.bstrVal = emptyText;
    Bstr task(name);
    // TASK_CREATE_OR_UPDATE replaces a task of the same name instead of failing. The task object
    // returned is what State and HasRun ask later.
    return SUCCEEDED(folder_->RegisterTaskDefinition(task, definition.get(), TASK_CREATE_OR_UPDATE, none, none,
                                                     TASK_LOGON_INTERACTIVE_TOKEN, descriptor, task_.Out()));
  }

  std::time_t NowUtc() override { return std::time(nullptr); }

  bool State(int* state) override {
    TASK_STATE s = TASK_STATE_UNKNOWN;
    // On false, *state is left as it was.
    if (!task_ || FAILED(task_->get_State(&s))) return false;
    *state = static_cast<int>(s);
    return true;
  }

  bool HasRun() override {
    DATE last = 0;
    // Tests for S_OK and not SUCCEEDED, because a task that has not run yet answers with a success
    // code of its own, SCHED_S_TASK_HAS_NOT_RUN.
    return task_ && task_->get_LastRunTime(&last) == S_OK && last > 0;
  }

 private:
  HWND owner_;
  Com<ITaskService> service_;
  Com<ITaskFolder> folder_;
  Com<IRegisteredTask> task_;
};

}  // namespace

}  // namespace zeb

using namespace zeb;

ZEB_EXPORT(ZebRunAsStdUser) {
  PluginCall call = BeginCall(parent, stringSize, variables, top);
  char program[260], arguments[260], folder[260], wait[32];
  const PopTarget args[] = {
      {program, sizeof program}, {arguments, sizeof arguments}, {folder, sizeof folder}, {wait, sizeof wait}};
  if (!PopArguments(call.stack, args, 4)) return;
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int result = 1;
  {
    // The inner block makes host release its COM pointers before CoUninitialize; releasing them
    // afterwards would call into COM when it may already be shut down.
    CWinRunAsHost host(parent);
    CWinWaitClock clock;
    // Only the exact text "1" asks for waiting; anything else, such as "true" or an empty string,
    // does not.
    result = RunAsStandardUser(host, clock, RunRequest{program, arguments, folder, std::string(wait) == "1"});
  }
  // Balanced only if initialisation succeeded, S_FALSE included. If the thread already uses
  // another COM mode, the call failed and there is nothing to undo.
  if (SUCCEEDED(com)) CoUninitialize();
  call.stack.PushNumber(result);
}
