// Running an install command: the pre-install copies and driver registration, the program's start,
// the page action that hides, waits, closes or goes home, and the chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device_install_info.h"
#include "install_config.h"

namespace q7 {

// The files the pre-install steps copy and delete (the Windows file functions).
class IInstallFiles {
 public:
  struct Entry {
    std::string name;
    bool folder;
  };
  virtual ~IInstallFiles() = default;
  virtual std::string TemporaryFolder() = 0;  // with its closing backslash
  virtual std::string CurrentFolder() = 0;
  virtual void SetCurrentFolder(const std::string& folder) = 0;
  virtual void CreateFolder(const std::string& folder) = 0;  // an existing one is fine
  virtual std::vector<Entry> List(const std::string& folder) = 0;
  virtual void CopyOneFile(const std::string& from, const std::string& to) = 0;  // overwriting
  virtual void DeleteOneFile(const std::string& path) = 0;                       // attributes cleared first
  // Registers a driver INF file from its folder (newer or same version); false on failure.
  virtual bool RegisterInf(const std::string& inf, const std::string& folder) = 0;
};

// Copies every file, overwriting, and every sub-folder whose name does not start with ".".
void CopyFolder(IInstallFiles& files, const std::string& from, const std::string& to);
// Deletes every file, recursing into sub-folders whose name does not start with "."; folders stay.
void DeleteFolderFiles(IInstallFiles& files, const std::string& folder);

// Runs the [Install] items of one text whose key is the given one: 1 when an INF file was
// registered by the last registration, -1 when it failed, 0 when none happened. An item whose
// "dir" would leave the work folder counts as a failed registration: nothing of it is copied.
int RunPreInstall(const std::string& text, const std::string& key, const CInstallConfig& config, IInstallFiles& files);

// What a command does to the install dialog (Win32: CMainDlg).
class IInstallDialog {
 public:
  virtual ~IInstallDialog() = default;
  virtual bool HasWindow() = 0;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  virtual void StartCloseTimer() = 0;  // closes the dialog 30 s later
  virtual void Navigate(const std::string& page) = 0;
  virtual void SetResetInstallFlags(bool reset) = 0;
  // The pending auxiliary command the auxiliary-installer watch runs once.
  virtual bool HasPendingAuxCommand() = 0;
  virtual void StartAuxTimer() = 0;
  virtual void SetPendingAuxCommand(std::unique_ptr<InstallCommand> command) = 0;  // replaces
};

// A started program; its handle is closed when this is destroyed.
class IStartedProgram {
 public:
  virtual ~IStartedProgram() = default;
};

// Starting programs and telling the user (Win32: the shell's execute, the modal seam's boxes).
class ICommandHost {
 public:
  virtual ~ICommandHost() = default;
  // Starts file with its parameters in the current folder; null and the error on failure.
  virtual std::unique_ptr<IStartedProgram> Start(uintptr_t owner, const std::string& file,
                                                 const std::string& parameters, uint32_t* error) = 0;
  // Waits for the program's end while the dialog's messages are handled.
  virtual void WaitFor(IStartedProgram& program) = 0;
  virtual std::string ErrorText(uint32_t error) = 0;
  virtual void ShowWarning(uintptr_t owner, const std::string& text) = 0;  // no caption
  virtual void SetWaitCursor(bool on) = 0;
};

// The state of one run of a command (and of its chain).
struct CommandRun {
  std::unique_ptr<IStartedProgram> program;
  bool printerCase = false, autoRunCase = false;
  std::unique_ptr<CommandRun> chain;
};

struct CommandEnvironment {
  const CInstallConfig& config;
  IInstallFiles& files;
  ICommandHost& host;
  IWorkFile& work;
};

// Runs the command (and its chain after a started program): 0, or -1 when a pre-install step
// failed and nothing was started. dialog may be null (no pre-install then, and no page action on
// a window).
int RunInstallCommand(InstallCommand& command, CommandRun* run, uintptr_t owner, IInstallDialog* dialog,
                      CommandEnvironment& env);

// The page action: kind 1 the auxiliary action (run may be null: it has no program), 0 the
// normal one.
void DoPageAction(InstallCommand& command, CommandRun* run, IInstallDialog* dialog, int kind, ICommandHost& host);

// What a pending auxiliary command keeps of a command: its texts and its closed and wizard-watch
// flags, no files or chain.
std::unique_ptr<InstallCommand> CopyForAuxiliary(const InstallCommand& command);

}  // namespace q7
