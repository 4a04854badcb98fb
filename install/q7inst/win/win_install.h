// The install entry's Windows edge: the registry, the process (WOW64, language, library file, the
// running event), the configuration's boxes and language groups, and the work file's path.
#pragma once

#include <windows.h>

#include "install_config.h"
#include "install_entry.h"

namespace q7 {

// Keys are created with the default security: no access list of ours, so administrators and the
// system write and users read, as for the rest of HKEY_LOCAL_MACHINE\SOFTWARE.
class CWinRegistry : public IRegistry {
 public:
  bool SetBinary(const std::string& key, const std::string& name, const std::vector<uint8_t>& data,
                 bool view64) override;
  bool SetString(const std::string& key, const std::string& name, const std::string& value, bool view64) override;
};

class CWinInstallProcess : public IInstallProcess {
 public:
  explicit CWinInstallProcess(HMODULE library) : library_(library) {}
  ~CWinInstallProcess() override { SetRunningEvent(false); }
  bool IsWow64() override;
  std::string UserLanguage() override;
  std::string LibraryPath() override;
  void SetRunningEvent(bool running) override;

 private:
  HMODULE library_;
  HANDLE running_ = nullptr;
};

class CWinConfigHost : public IConfigHost {
 public:
  void ShowMessage(const std::string& text, const std::string& caption, bool warning) override;
  std::vector<std::string> InstalledLanguageGroups() override;
  std::string UserLanguage() override;
};

// The user's UI language's abbreviated name ("ENU"), at most 20 characters.
std::string UserLanguageAbbreviation();
// The work file "q7inst.ini" in the temporary folder, fixed on first use.
const std::string& WorkFilePath();
// The current folder, without a closing backslash.
std::string CurrentFolderPath();

}  // namespace q7
