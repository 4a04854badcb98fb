// The install commands' Windows edge: the pre-install file steps and INF registration, programs
// started through the shell, the wait that keeps the dialog's messages flowing.
#pragma once

#include <windows.h>

#include "install_command.h"

namespace q7 {

class CWinInstallFiles : public IInstallFiles {
 public:
  std::string TemporaryFolder() override;
  std::string CurrentFolder() override;
  void SetCurrentFolder(const std::string& folder) override;
  void CreateFolder(const std::string& folder) override;
  std::vector<Entry> List(const std::string& folder) override;
  void CopyOneFile(const std::string& from, const std::string& to) override;
  void DeleteOneFile(const std::string& path) override;
  bool RegisterInf(const std::string& inf, const std::string& folder) override;
};

class CWinCommandHost : public ICommandHost {
 public:
  std::unique_ptr<IStartedProgram> Start(uintptr_t owner, const std::string& file, const std::string& parameters,
                                         uint32_t* error) override;
  void WaitFor(IStartedProgram& program) override;
  std::string ErrorText(uint32_t error) override;
  void ShowWarning(uintptr_t owner, const std::string& text) override;
  void SetWaitCursor(bool on) override;

 private:
  HCURSOR previous_ = nullptr;
};

// The process handle of a started program (null when the shell started it in another way).
HANDLE ProcessOf(IStartedProgram& program);

// Waits for a handle (at most timeoutMs) while this thread's window messages are dispatched; a
// WM_QUIT is posted again and ends the wait.
void WaitDispatching(HANDLE handle, DWORD timeoutMs = INFINITE);

}  // namespace q7
