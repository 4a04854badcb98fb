#include "launcher.h"

#include "install_entry.h"

namespace q7 {

std::string LauncherPath(const std::string& commandLine) {
  const size_t first = commandLine.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  std::string path = commandLine.substr(first, commandLine.find_last_not_of(" \t") - first + 1);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return path;
}

int RunLauncher(const std::string& commandLine, ILauncherSystem& system) {
  if (!system.LoadInstaller()) return 0;
  system.SetUsbSerialFlag();
  const std::string path = LauncherPath(commandLine);
  std::string bytes;
  // A file's records are handed on whole, with an end marker of the launcher's own, so a cut file
  // is never read past its end; an entry point the library lacks falls back to the plain one.
  const bool withRecords =
      !path.empty() && system.ReadWholeFile(path, &bytes) && system.InstallWithRecords(LauncherRecords(bytes));
  if (!withRecords) system.Install();
  system.FreeInstaller();
  return 0;
}

}  // namespace q7
