/*
 * Connects the browser's events to the installer's commands and puts the pages into the chosen
 * language. A link with the installer's own prefix is cancelled as a navigation and run as a
 * command, while an ordinary page loads and starts a timer that fills in its texts once its
 * document exists. The current language is shared by all of these steps and is written to the
 * device information when it is set or changed. Start must come first, since it gives that
 * language its first value.
 */
#include "install_pages.h"

#include <cctype>

#include "profile.h"

namespace q7 {

namespace {

constexpr char kLinkPrefix[] = "q7inst://";

// Widens byte by byte, so the text must be ASCII to keep its meaning.
std::u16string Ascii16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// ".html" somewhere after the address's start.
bool IsPage(const std::string& address) {
  const size_t at = address.find(".html");
  return at != std::string::npos && at > 0;
}

}  // namespace

bool PageLinkName(const std::string& address, std::string* name) {
  if (!vk::StartsWithNoCase(address, kLinkPrefix)) return false;
  const std::string rest = address.substr(sizeof kLinkPrefix - 1);
  *name = rest.substr(0, rest.find('/'));
  return true;
}

std::string PageAddress(const std::string& current, const std::string& address) {
  const size_t colon = address.find(':');
  const size_t separator = address.find_first_of("/\\");
  // With no separator its position is npos, the largest value, so a colon anywhere then counts as
  // a scheme or drive. Otherwise the colon must come first: "a/b:c" is still relative. With
  // current "C:\m\index.html", "x.html" becomes "C:\m\x.html".
  if ((colon != std::string::npos && colon < separator) || separator == 0) return address;
  const size_t folder = current.find_last_of("/\\");
  return folder == std::string::npos ? address : current.substr(0, folder + 1) + address;
}

bool LocalisedText(const IProfile& profile, const std::string& language, const std::string& id, std::string* text) {
  // The id "t26" reads key "26". The cast is needed because isdigit is undefined for negative char
  // values.
  if (id.size() < 2 || id[0] != 't' || !std::isdigit(static_cast<unsigned char>(id[1]))) return false;
  *text = profile.String("Strings." + language, id.substr(1), "", 512);
  return true;
}

bool FindTwainMessagePath(ITwainFolder& files, const std::string& windowsFolder) {
  std::string folder = windowsFolder;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  for (const std::string& ini : files.IniFiles(folder + "twain_32\\telqn")) {
    std::string path = files.Read(ini, "Config", "sTelquinPath", 520);
    if (path.empty()) continue;
    std::string device = files.Read(ini, "Device", "Bav", 64);
    // "Bav32" is read only when "Bav" is empty. With path "C:\tw" and device "q7" the file looked
    // for is "C:\tw\q7.dev".
    if (device.empty()) device = files.Read(ini, "Device", "Bav32", 64);
    if (device.empty()) continue;
    if (path.back() != '\\') path += '\\';
    if (files.Exists(path + device + ".dev")) return true;
  }
  return false;
}

CInstallPages::CInstallPages(CInstallConfig& config, CDeviceInstallInfo& info, IPageWindow& window,
                             IDeviceDetection& devices, IInstallDialog& dialog, CommandEnvironment& commands,
                             uintptr_t owner)
    : config_(config),
      info_(info),
      window_(window),
      devices_(devices),
      dialog_(dialog),
      commands_(commands),
      owner_(owner) {}

void CInstallPages::Start(const std::string& userLanguage) {
  window_.SetTitle(config_.Title());
  config_.ResolveLanguage(userLanguage, &language_);
  WriteLanguage();
}

void CInstallPages::WriteLanguage() { info_.Set(kLanguageIndex, Ascii16(language_)); }

CInstallPages::Navigation CInstallPages::BeforeNavigate(const std::string& address, IPageHost* page) {
  std::string name;
  if (PageLinkName(address, &name)) {
    RunPageCommand(name, page);
    return Navigation::Cancel;  // the browser stays on its page
  }
  return IsPage(address) ? Navigation::NewPage : Navigation::Go;
}

void CInstallPages::NavigateComplete(const std::string& address) {
  if (IsPage(address)) window_.StartTimer(kLocaliseTimer, kLocalisePeriodMs);
}

void CInstallPages::LocaliseTick(IPageHost& page) {
  // The timer is left running here, so the next tick tries again.
  if (!page.HasDocument()) return;  // still loading
  page.ShowElement("kx2270", false);
  // A loaded page is localised once; one without the list (or without an installed language)
  // never will be, so the timer stops either way instead of ticking for ever.
  window_.StopTimer(kLocaliseTimer);
  if (!page.HasLanguageList()) return;
  int added = 0;
  for (const std::string& entry : config_.Languages()) {
    const size_t equals = entry.find('=');
    const std::string display = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
    // An entry with no "=" or nothing after it has no name to show and is skipped.
    if (display.empty()) continue;
    std::string code;
    config_.ResolveLanguage(entry.substr(0, equals), &code);
    // The match is by prefix, so more than one entry may be added as selected; SetLanguageValue
    // after the loop settles the list's value.
    page.AddLanguage(display, code, vk::StartsWithNoCase(code, language_));
    ++added;
  }
  if (added == 0) return;
  page.SetLanguageValue(language_);
  Localise(page);
  WriteLanguage();
  window_.SetTitle(config_.Profile().String("Strings." + language_, "Title", "", 260));
  if (!window_.PdfViewerRegistered()) page.ShowElement("acrobat", true);
}

void CInstallPages::Localise(IPageHost& page) {
  for (const std::string& id : page.ElementIds()) {
    std::string text;
    if (LocalisedText(config_.Profile(), language_, id, &text)) page.SetInnerHtml(id, text);
  }
}

void CInstallPages::AuxTick(std::unique_ptr<InstallCommand>& pending, ICommandHost& host) {
  // An empty mark leaves the timer running, so the check repeats until the other installer has
  // written it.
  if (window_.AuxInstallerMark().empty()) return;
  window_.StopTimer(kAuxTimer);
  if (!pending) return;
  DoPageAction(*pending, nullptr, &dialog_, 1, host);
  // Released only after the action, which works on the command by reference.
  pending.reset();
}

void CInstallPages::RunPageCommand(const std::string& name, IPageHost* page) {
  std::unique_ptr<InstallCommand> command = config_.ReadCommand(name, language_);
  window_.PostDetectKx2270(name != "install.drivers.kx2270");
  // Returns before detection is armed or disarmed and before the command runs, so the previous
  // arming stays as it was.
  if (name == "install.q7ocr" && page && !window_.ScannerSupportInstalled()) {
    page->Navigate("notwain.html");
    return;
  }
  // Any other command that gets this far disarms detection again.
  devices_.Arm(name == "install.drivers.usb");
  WriteLanguage();
  // A command found in the configuration takes precedence over the built-in "setlang" and
  // "discover.port" below.
  if (command) {
    window_.SetWaitCursor(true);
    // The port lists and the command's name are handed over before the command starts.
    devices_.WritePortLists();
    devices_.SetLastPageCommand(name);
    CommandRun run;
    RunInstallCommand(*command, &run, owner_, &dialog_, commands_);
    window_.SetWaitCursor(false);
    return;
  }
  if (name == "setlang" && page) {
    if (!page->HasLanguageList()) return;
    language_ = page->LanguageValue();
    Localise(*page);
    window_.SetTitle(config_.Profile().String("Strings." + language_, "Title", "", 260));
    WriteLanguage();
  } else if (name == "discover.port" && page) {
    window_.SetWaitCursor(true);
    devices_.SetPortDeviceFlag();
    // A device already recorded in the work file goes straight on to the connected step; otherwise
    // the user is asked for the port type.
    if (!ReadDeviceValue(commands_.work, 2).empty())
      window_.PostDeviceConnected(0, 0);
    else
      page->Navigate("porttype.html");
    window_.SetWaitCursor(false);
  }
}

}  // namespace q7
