// The install configuration "<product key>.ins": the dialog's size, title and start page, the
// pre-install items, the OS check, the languages, the devices and models, and the commands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "profile.h"

namespace q7 {

// What the configuration needs around it: message boxes and the installed language groups.
class IConfigHost {
 public:
  virtual ~IConfigHost() = default;
  virtual void ShowMessage(const std::string& text, const std::string& caption, bool warning) = 0;
  virtual std::vector<std::string> InstalledLanguageGroups() = 0;  // decimal ids
  virtual std::string UserLanguage() = 0;                          // three-letter abbreviation
};

// An install command as read from its section.
struct InstallCommand {
  std::string name;
  std::string invoke;              // the program started (the list's last file), or "*page", "*close"
  std::vector<std::string> files;  // every file of the "Invoke" list, as full paths
  std::string cmdLine, page, preinstall, postExec, ifAddPrinter, ifAutoRun, auxInstallerRunning;
  bool hwq = false, removeConfigFlags = false;
  bool closed = false;  // set by a "close" page action
  std::unique_ptr<InstallCommand> chain;
  bool BuiltIn() const { return !invoke.empty() && invoke[0] == '*'; }
};

// The vendor id of the maker's other device family, the default of [Config] "UsbVendor".
constexpr char kDefaultUsbVendor[] = "fffe";
// A chain longer than this is taken as a loop and ends there.
constexpr int kMostChainedCommands = 16;

class CInstallConfig {
 public:
  // Reads the configuration of the product from the profile; folder is the configuration's
  // folder (the current folder), without a closing backslash.
  CInstallConfig(std::string productKey, const std::string& folder, const IProfile& profile, IConfigHost& host);

  // True when the install may run; otherwise shows message 25 and gives false.
  bool CheckOs();
  // The command of that name for the variant (then the suffix, then no variant), or none.
  std::unique_ptr<InstallCommand> ReadCommand(const std::string& name, const std::string& variant) const;
  // 1 and the language's code, or 0 and the default language; lower case.
  int ResolveLanguage(const std::string& code, std::string* language) const;
  // The model of a hardware or instance id (in the language when one is given); its length.
  size_t MatchModel(const std::string& id, const std::string& language, std::string* model) const;
  // "\\?\usb#vid_<vvvv>&" for the configured vendor.
  std::string GetUsbDevicePrefix() const;

  const std::string& ProductKey() const { return productKey_; }
  const IProfile& Profile() const { return profile_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Title() const { return title_; }
  const std::string& StartPage() const { return startPage_; }
  const std::vector<std::string>& InstallItems() const { return installItems_; }
  const std::vector<std::string>& Languages() const { return languages_; }
  const std::vector<std::string>& Devices() const { return devices_; }
  const std::string& Folder() const { return folder_; }
  const std::string& FilePath() const { return path_; }
  const std::string& OsList() const { return osList_; }
  void SetSuffix(const std::string& suffix) { suffix_ = suffix; }
  const std::string& Suffix() const { return suffix_; }

 private:
  std::unique_ptr<InstallCommand> ReadCommandChained(const std::string& name, const std::string& variant,
                                                     int depth) const;

  std::string productKey_;
  const IProfile& profile_;
  IConfigHost& host_;
  int width_ = 300, height_ = 300;
  std::string startPage_, title_;
  std::vector<std::string> installItems_, languages_, devices_, groups_;
  std::string suffix_, folder_, path_, osList_;
};

// The OS list's rule: empty passes; otherwise a blank-separated token "10" or "10.0" must be there.
bool OsListAllows(const std::string& list);

}  // namespace q7
