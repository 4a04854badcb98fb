// The install dialog's pages: "q7inst://" links, the page commands, the pages' localisation and
// their language list, the timers that drive it and the auxiliary-installer watch. Portable over
// the page (IPageHost: the browser's document) and the dialog window (IPageWindow).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "install_command.h"
#include "install_config.h"

namespace q7 {

// The current page's document.
class IPageHost {
 public:
  virtual ~IPageHost() = default;
  virtual bool HasDocument() = 0;  // false while a page loads
  virtual bool HasLanguageList() = 0;
  // Adds an option to the "lang" list (and makes it the list's value when selected).
  virtual void AddLanguage(const std::string& display, const std::string& code, bool selected) = 0;
  virtual std::string LanguageValue() = 0;
  virtual void SetLanguageValue(const std::string& code) = 0;
  virtual std::vector<std::string> ElementIds() = 0;
  virtual void SetInnerHtml(const std::string& id, const std::string& html) = 0;
  virtual void ShowElement(const std::string& id, bool show) = 0;  // display "block" or "none"
  virtual void Navigate(const std::string& address) = 0;           // relative to the current page
};

// The dialog window around the pages.
class IPageWindow {
 public:
  virtual ~IPageWindow() = default;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void StartTimer(unsigned id, unsigned periodMs) = 0;
  virtual void StopTimer(unsigned id) = 0;
  virtual void PostDetectKx2270(bool other) = 0;  // 0 after "install.drivers.kx2270", else 1
  virtual void PostDeviceConnected(int wParam, int lParam) = 0;
  virtual bool PdfViewerRegistered() = 0;      // a default value of ".pdf" under the classes root
  virtual bool ScannerSupportInstalled() = 0;  // the TWAIN search, or the scanner's install key
  virtual std::string AuxInstallerMark() = 0;  // "AuxInstaller" of the product's vendor key
  virtual void SetWaitCursor(bool on) = 0;
};

// What the pages hand on to device detection.
class IDeviceDetection {
 public:
  virtual ~IDeviceDetection() = default;
  virtual void Arm(bool armed) = 0;  // armed only after "install.drivers.usb"
  virtual void SetLastPageCommand(const std::string& name) = 0;
  virtual void WritePortLists() = 0;
  virtual void SetPortDeviceFlag() = 0;
};

// The name of a "q7inst://" link (the prefix in any case; the name ends at the first "/"), or
// false for another address.
bool PageLinkName(const std::string& address, std::string* name);

// An address taken relative to the page at current: one with a scheme, a drive or a leading
// separator as it is, else in the page's folder.
std::string PageAddress(const std::string& current, const std::string& address);

// The text of an element id "t<digits>": [Strings.<language>] under the id without its "t", at
// most 512 characters (empty when missing); false for another id.
bool LocalisedText(const IProfile& profile, const std::string& language, const std::string& id, std::string* text);

// The TWAIN message path's search: every "*.ini" of "twain_32\telqn" in the Windows folder whose
// [Config] "sTelquinPath" names a folder holding "<[Device] Bav or Bav32>.dev".
class ITwainFolder {
 public:
  virtual ~ITwainFolder() = default;
  virtual std::vector<std::string> IniFiles(const std::string& folder) = 0;  // full paths
  virtual std::string Read(const std::string& file, const std::string& section, const std::string& key,
                           size_t size) = 0;
  virtual bool Exists(const std::string& path) = 0;
};
bool FindTwainMessagePath(ITwainFolder& files, const std::string& windowsFolder);

class CInstallPages {
 public:
  static constexpr unsigned kLocaliseTimer = 10, kAuxTimer = 15;
  static constexpr unsigned kLocalisePeriodMs = 10;

  CInstallPages(CInstallConfig& config, CDeviceInstallInfo& info, IPageWindow& window, IDeviceDetection& devices,
                IInstallDialog& dialog, CommandEnvironment& commands, uintptr_t owner);

  // The dialog's start: the user's language resolved and written, the title.
  void Start(const std::string& userLanguage);
  // Browser events: before navigating, navigation complete.
  enum class Navigation { Go, Cancel, NewPage };  // NewPage: the host lets its document go
  Navigation BeforeNavigate(const std::string& address, IPageHost* page);
  void NavigateComplete(const std::string& address);
  // Timer 10: the page's language list and texts once it has loaded.
  void LocaliseTick(IPageHost& page);
  // Timer 15: runs the pending auxiliary action once the auxiliary installer has marked its run.
  void AuxTick(std::unique_ptr<InstallCommand>& pending, ICommandHost& host);
  void RunPageCommand(const std::string& name, IPageHost* page);

  const std::string& Language() const { return language_; }

 private:
  void Localise(IPageHost& page);
  void WriteLanguage();

  CInstallConfig& config_;
  CDeviceInstallInfo& info_;
  IPageWindow& window_;
  IDeviceDetection& devices_;
  IInstallDialog& dialog_;
  CommandEnvironment& commands_;
  uintptr_t owner_;
  std::string language_;
};

}  // namespace q7
