/*
 * Carries out one install command that CInstallConfig has read and, once its program has started,
 * the command chained to it. RunInstallCommand first has RunPreInstall refill the work folder and
 * register driver INF files, then either handles a built-in "*" command or starts the program and
 * lets DoPageAction apply the page action. CommandRun holds the started program and the case
 * picked for it, while the command itself takes the closed mark that RunInstall reads afterwards.
 * Disk, dialog and program work goes through interfaces, so the code here mainly decides the
 * order.
 */
#include "install_command.h"

#include <map>

#include "cpath.h"
#include "install_items.h"
#include "profile.h"

namespace q7 {

namespace {

constexpr int kSetupPrinterIndex = 7;

// The test also catches "." and "..", which a folder listing may hold and which would send the
// recursion round without end. Files are not tested: one named ".x" is still copied or deleted.
bool Hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// Creates the work folder and each level of the item's "dir" below it.
void CreateFolders(IInstallFiles& files, const std::string& base, const std::string& dir) {
  files.CreateFolder(base);
  size_t start = 0;
  while (start < dir.size()) {
    size_t end = dir.find_first_of("\\/", start);
    if (end == std::string::npos) end = dir.size();
    // For dir "a\b" this creates base\a and then base\a\b: each pass takes the text from its start
    // to the next separator, so a parent exists before its child.
    files.CreateFolder(JoinPath(base, dir.substr(0, end)));
    start = end + 1;
  }
}

}  // namespace

void CopyFolder(IInstallFiles& files, const std::string& from, const std::string& to) {
  for (const IInstallFiles::Entry& entry : files.List(from)) {
    if (!entry.folder) {
      files.CopyOneFile(JoinPath(from, entry.name), JoinPath(to, entry.name));
    } else if (!Hidden(entry.name)) {
      files.CreateFolder(JoinPath(to, entry.name));
      CopyFolder(files, JoinPath(from, entry.name), JoinPath(to, entry.name));
    }
  }
}

void DeleteFolderFiles(IInstallFiles& files, const std::string& folder) {
  for (const IInstallFiles::Entry& entry : files.List(folder)) {
    if (!entry.folder)
      files.DeleteOneFile(JoinPath(folder, entry.name));
    else if (!Hidden(entry.name))
      DeleteFolderFiles(files, JoinPath(folder, entry.name));
  }
}

int RunPreInstall(const std::string& text, const std::string& key, const CInstallConfig& config, IInstallFiles& files) {
  if (text.find('=') == std::string::npos) return 0;
  std::vector<std::string> items;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  int result = 0;
  for (const std::string& text : items) {
    std::map<std::string, std::string> item;
    // A missing "_key" reads as empty text, which cannot match, as RunInstallCommand passes only a
    // non-empty key.
    if (ParseInstallItem(text, &item) == 0 || item["_key"] != key) continue;
    const auto path = item.find("path");
    if (path == item.end()) continue;
    const auto dir = item.find("dir");
    const std::string subFolder = dir == item.end() ? std::string() : dir->second;
    std::string destination;
    // The destination is settled before any folder is created or emptied, so a refused "dir" is
    // never reached by the deletion below. The remaining items still run.
    if (!WorkFolderOf(files.TemporaryFolder(), config.ProductKey(), subFolder, &destination)) {
      result = -1;
      continue;
    }
    // Programs are started in the current folder, so the change made for the registration has to
    // be undone before the next step.
    const std::string current = files.CurrentFolder();
    std::string base;
    WorkFolderOf(files.TemporaryFolder(), config.ProductKey(), "", &base);
    CreateFolders(files, base, subFolder);
    // Emptied before the copy, so that files left by an earlier run do not stay beside the new
    // ones.
    DeleteFolderFiles(files, destination);
    CopyFolder(files, JoinPath(config.Folder(), path->second), destination);
    files.SetCurrentFolder(destination);
    const auto inf = item.find("setupinf");
    if (inf != item.end()) result = files.RegisterInf(JoinPath(destination, inf->second), destination) ? 1 : -1;
    files.SetCurrentFolder(current);
  }
  return result;
}

int RunInstallCommand(InstallCommand& command, CommandRun* run, uintptr_t owner, IInstallDialog* dialog,
                      CommandEnvironment& env) {
  if (!command.preinstall.empty() && dialog != nullptr) {
    env.host.SetWaitCursor(true);
    for (const std::string& item : env.config.InstallItems()) {
      // Every [Install] entry is searched, as items with this key may stand in several. The first
      // negative result ends the command, and the wait cursor is taken back on that way out too.
      if (RunPreInstall(item, command.preinstall, env.config, env.files) < 0) {
        env.host.SetWaitCursor(false);
        return -1;
      }
    }
    env.host.SetWaitCursor(false);
  }
  if (dialog != nullptr) dialog->SetResetInstallFlags(command.removeConfigFlags);

  // A built-in command starts no program and so never reaches the chain. Without a window, or with
  // another "*" name, nothing happens in this branch.
  if (command.BuiltIn()) {
    const bool window = dialog != nullptr && dialog->HasWindow();
    if (command.invoke == "*page" && window) {
      dialog->Navigate(command.page);
    } else if (command.invoke == "*close" && window) {
      dialog->Hide();
      dialog->StartCloseTimer();
    }
  } else {
    // Both cases are settled before the start, so the page action goes by the device values found
    // at this point.
    run->printerCase = !command.ifAddPrinter.empty() && !ReadDeviceValue(env.work, kSetupPrinterIndex).empty();
    run->autoRunCase = !ReadDeviceValue(env.work, kAutoRunIndex).empty();
    uint32_t error = 0;
    run->program = env.host.Start(owner, command.invoke, command.cmdLine, &error);
    if (run->program) {
      // The page action comes before the chain: if it waits, the chained program starts only after
      // this one has ended, otherwise right away.
      DoPageAction(command, run, dialog, 0, env.host);
      if (command.chain) {
        run->chain = std::make_unique<CommandRun>();
        RunInstallCommand(*command.chain, run->chain.get(), owner, dialog, env);
      }
    } else {
      env.host.ShowWarning(owner, env.host.ErrorText(error));
    }
  }

  if (!command.auxInstallerRunning.empty() && dialog != nullptr) {
    // The timer is started only when no command is pending yet; a later command just replaces the
    // pending one.
    if (!dialog->HasPendingAuxCommand()) dialog->StartAuxTimer();
    dialog->SetPendingAuxCommand(CopyForAuxiliary(command));
  }
  return 0;
}

void DoPageAction(InstallCommand& command, CommandRun* run, IInstallDialog* dialog, int kind, ICommandHost& host) {
  // Kind 1 is tested first because run may be null there. The printer case wins over the auto-run
  // case, and an auto-run value selects "IfAutoRun" even when that text is empty, so "PostExec" is
  // then not used.
  const std::string& text = kind == 1          ? command.auxInstallerRunning
                            : run->printerCase ? command.ifAddPrinter
                            : run->autoRunCase ? command.ifAutoRun
                                               : command.postExec;
  const PageActions actions = PageActionsOf(text);
  const bool window = dialog != nullptr && dialog->HasWindow();
  if (actions.hide && window) dialog->Hide();
  if (actions.wait && run && run->program) host.WaitFor(*run->program);
  if (actions.close) {
    // Marked even without a window, since RunInstall checks it to decide whether the dialog is
    // opened at all.
    command.closed = true;
    if (window) {
      dialog->Hide();
      dialog->StartCloseTimer();
    }
  }
  if (actions.home && window) dialog->Navigate("index.html");
  if (actions.show && window) dialog->Show();
}

std::unique_ptr<InstallCommand> CopyForAuxiliary(const InstallCommand& command) {
  auto copy = std::make_unique<InstallCommand>();
  copy->name = command.name;
  copy->page = command.page;
  copy->invoke = command.invoke;
  copy->cmdLine = command.cmdLine;
  copy->preinstall = command.preinstall;
  copy->postExec = command.postExec;
  copy->ifAddPrinter = command.ifAddPrinter;
  copy->ifAutoRun = command.ifAutoRun;
  copy->auxInstallerRunning = command.auxInstallerRunning;
  copy->closed = command.closed;
  copy->hwq = command.hwq;
  return copy;
}

}  // namespace q7
