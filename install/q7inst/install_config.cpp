/*
 * Reads a product's install configuration from a profile and answers lookups in it. The
 * constructor takes the layout, install items, OS list, devices and usable languages once, while
 * models, aliases, the vendor id and commands are looked up in the profile on each call. The
 * profile and host are kept as references and must therefore outlive the object. SetSuffix has to
 * come before ReadCommand for the suffixed command sections to be found.
 */
#include "install_config.h"

#include <cctype>
#include <cstdlib>

#include "cpath.h"

namespace q7 {

namespace {

constexpr size_t kValueChars = 520;

// Empty items are dropped and blanks are kept: "a,,b" gives "a" and "b", and a text of commas
// alone gives an empty list.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

// The cast matters: isxdigit is undefined for a negative value, which a plain char above 127 can
// be.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool OsListAllows(const std::string& list) {
  bool any = false;
  size_t start = 0;
  while (start < list.size()) {
    while (start < list.size() && list[start] == ' ') ++start;
    size_t end = start;
    while (end < list.size() && list[end] != ' ') ++end;
    if (end > start) {
      // Set by the first token of whatever kind, so a list of blanks alone passes like an empty
      // one, while "6.1" alone does not.
      any = true;
      const std::string token = list.substr(start, end - start);
      const size_t dot = token.find('.');
      const std::string major = token.substr(0, dot);
      // The number after the first dot is read up to its first non-digit: "10", "10.0" and
      // "10.0.5" pass, "10.1" does not. The major part is compared as text, so "010" fails.
      const bool minorZero = dot == std::string::npos || std::strtol(token.c_str() + dot + 1, nullptr, 10) == 0;
      if (major == "10" && minorZero) return true;
    }
    start = end;
  }
  return !any;
}

CInstallConfig::CInstallConfig(std::string productKey, const std::string& folder, const IProfile& profile,
                               IConfigHost& host)
    : productKey_(std::move(productKey)), profile_(profile), host_(host), folder_(CutToCharacters(folder, 260)) {
  path_ = JoinPath(folder_, productKey_ + ".ins");
  // The message does not stop the reading; the lookups below carry on with their default values.
  if (!profile_.Exists()) host_.ShowMessage(path_, "Can't read configuration", false);

  width_ = profile_.Int("Layout", "Width", 300);
  height_ = profile_.Int("Layout", "Height", 300);
  title_ = profile_.String("Layout", "Title", "", 1024);
  startPage_ = profile_.String("Layout", "Page", "", 1024);
  // A colon as second character marks a path with a drive, which is kept. Anything else, such as
  // "index.html", is taken as relative to the configuration's folder.
  if (!startPage_.empty() && (startPage_.size() < 2 || startPage_[1] != ':'))
    startPage_ = JoinPath(folder_, startPage_);

  // Key and value are joined again because RunPreInstall takes whole "key=value" texts and ignores
  // one without "=".
  for (const std::string& key : profile_.Keys("Install", 8192))
    installItems_.push_back(key + "=" + profile_.String("Install", key, "", kValueChars));
  osList_ = vk::AsciiLower(profile_.String("Config", "OS", "", 1024));
  for (const std::string& key : profile_.Keys("Device", 8192))
    devices_.push_back(profile_.String("Device", key, "", kValueChars));

  groups_ = host_.InstalledLanguageGroups();
  for (const std::string& key : profile_.Keys("Languages", 8192)) {
    std::string name = profile_.String("Languages", key, "", kValueChars);
    const size_t comma = name.find(',');
    // The text after the comma is a language group that must be installed. With group 1 present,
    // DEU with "Deutsch,1" is listed as "DEU=Deutsch"; without it the language is left out.
    if (comma != std::string::npos) {
      const std::string group = name.substr(comma + 1);
      bool installed = false;
      for (const std::string& g : groups_) installed = installed || g == group;
      if (!installed) continue;
      name = name.substr(0, comma);
    }
    if (!name.empty() && name[0] == '*') continue;  // an alias
    languages_.push_back(key);
    languages_.back() += "=" + name;
  }
}

bool CInstallConfig::CheckOs() {
  if (OsListAllows(osList_)) return true;
  std::string language;
  // The result can be ignored, since a language is set either way, the default one if need be.
  ResolveLanguage(host_.UserLanguage(), &language);
  host_.ShowMessage(profile_.String("Strings." + language, "25", "", 200), "", true);
  return false;
}

int CInstallConfig::ResolveLanguage(const std::string& code, std::string* language) const {
  // "!" stands for a missing entry, so that an entry with an empty value still counts as a known
  // language.
  std::string value = profile_.String("Languages", code, "!", 260);
  std::string alias;
  // With ENU set to "*ENG", the entry ENG is looked up and "eng" is the result. Only one alias is
  // followed; if its target is missing, the default language applies.
  if (value.size() >= 2 && value.size() <= 19 && value[0] == '*') {
    alias = value.substr(1);
    value = profile_.String("Languages", alias, "!", 260);
  }
  if (value == "!") {
    *language = vk::AsciiLower(profile_.String("Config", "DefaultLanguage", "ENG", 260));
    return 0;
  }
  *language = vk::AsciiLower(alias.empty() ? code : alias);
  return 1;
}

size_t CInstallConfig::MatchModel(const std::string& id, const std::string& language, std::string* model) const {
  const std::string lowered = vk::AsciiLower(id);
  const size_t vid = lowered.find("vid_"), pid = lowered.find("pid_");
  if (vid != std::string::npos && pid != std::string::npos) {
    // Eight characters cover "vid_" or "pid_" and four digits, so "USB\VID_0403&PID_D8B2&REV_0600"
    // becomes "vid_0403.pid_d8b2". With language "deu" the key ending in ".deu" is tried first,
    // then the plain one. An id lacking either part is looked up whole, as given.
    const std::string key = lowered.substr(vid, 8) + "." + lowered.substr(pid, 8);
    *model = language.empty() ? std::string() : profile_.String("Models", key + "." + language, "", 160);
    if (model->empty()) *model = profile_.String("Models", key, "", 160);
  } else {
    *model = profile_.String("Models", id, "", 160);
  }
  return model->size();
}

std::string CInstallConfig::GetUsbDevicePrefix() const {
  std::string vendor = profile_.String("Config", "UsbVendor", kDefaultUsbVendor, 80);
  // Only a vendor id of four hex digits is taken; anything else would reshape the device path.
  if (vendor.size() != 4 || !IsHexDigit(vendor[0]) || !IsHexDigit(vendor[1]) || !IsHexDigit(vendor[2]) ||
      !IsHexDigit(vendor[3]))
    vendor = kDefaultUsbVendor;
  return "\\\\?\\usb#vid_" + vendor + "&";
}

std::unique_ptr<InstallCommand> CInstallConfig::ReadCommand(const std::string& name, const std::string& variant) const {
  return ReadCommandChained(name, variant, 0);
}

std::unique_ptr<InstallCommand> CInstallConfig::ReadCommandChained(const std::string& name, const std::string& variant,
                                                                   int depth) const {
  // An empty name is the normal end of a chain, since a section without "Chain" passes one on.
  // Depth starts at 0, so depths 0 to 15 give at most 16 commands.
  if (name.empty() || depth >= kMostChainedCommands) return nullptr;
  std::vector<std::string> sections;
  if (!variant.empty()) sections.push_back(CutToCharacters("Command." + name + "." + variant, 399));
  if (!suffix_.empty()) sections.push_back(CutToCharacters("Command." + name + "." + suffix_, 399));
  sections.push_back(CutToCharacters("Command." + name, 399));
  for (const std::string& section : sections) {
    const std::string invoke = profile_.String(section, "Invoke", "", 1024);
    // The first section with an "Invoke" supplies all the values. A key missing there is not
    // filled in from a more general section.
    if (invoke.empty()) continue;
    auto command = std::make_unique<InstallCommand>();
    command->name = name;
    if (invoke[0] == '*') {
      command->invoke = invoke;
    } else {
      // For "setup.dll,setup.exe" both files are listed with their full paths and the last,
      // setup.exe, is the one started.
      for (const std::string& item : SplitList(invoke)) command->files.push_back(JoinPath(folder_, item));
      if (!command->files.empty()) command->invoke = command->files.back();
    }
    command->cmdLine = profile_.String(section, "CmdLine", "", 1024);
    command->page = profile_.String(section, "Page", "", 1024);
    command->preinstall = profile_.String(section, "Preinstall", "", 1024);
    command->postExec = profile_.String(section, "PostExec", "", 1024);
    command->ifAddPrinter = profile_.String(section, "IfAddPrinter", "", 1024);
    command->ifAutoRun = profile_.String(section, "IfAutoRun", "", 1024);
    command->auxInstallerRunning = profile_.String(section, "AuxInstallerRunning", "", 1024);
    // Any non-empty text switches this flag on, "0" included; the same goes for
    // "RemoveConfigFlags".
    command->hwq = !profile_.String(section, "Hwq", "", 1024).empty();
    command->removeConfigFlags = !profile_.String(section, "RemoveConfigFlags", "", 1024).empty();
    const std::string chain = profile_.String(section, "Chain", "", 1024);
    command->chain = ReadCommandChained(chain, variant, depth + 1);
    return command;
  }
  return nullptr;
}

}  // namespace q7
