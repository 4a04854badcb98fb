#include "install_entry.h"

#include <cstdio>

#include "profile.h"

namespace q7 {

namespace {

constexpr int kModelIndex = 1, kHardwareIdIndex = 0, kLanguageIndex = 3, kInstallerIndex = 4, kPackageIndex = 5,
              kPrintModelIndex = 6, kAutoRunIndex = 8;

// The maker's other device family: its vendor (also the default "UsbVendor") and 15 products.
constexpr unsigned kFamilyProducts[15] = {0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088,
                                          0x0089, 0x008a, 0x008b, 0x008c, 0x008d, 0x008e, 0x008f};

std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    uint32_t code = c;
    size_t n = 1;
    if (c >= 0xF0 && i + 3 < utf8.size() + 0) {
      code = (c & 0x07u) << 18 | (utf8[i + 1] & 0x3Fu) << 12 | (utf8[i + 2] & 0x3Fu) << 6 | (utf8[i + 3] & 0x3Fu);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < utf8.size()) {
      code = (c & 0x0Fu) << 12 | (utf8[i + 1] & 0x3Fu) << 6 | (utf8[i + 2] & 0x3Fu);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < utf8.size()) {
      code = (c & 0x1Fu) << 6 | (utf8[i + 1] & 0x3Fu);
      n = 2;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += n;
  }
  return out;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> OsDescriptorFlagKeys() {
  std::vector<std::string> keys;
  keys.reserve(15);
  for (unsigned product : kFamilyProducts) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%04x0100", kDefaultUsbVendor, product);
    keys.push_back(std::string(kUsbFlagsKey) + "\\" + name);
  }
  return keys;
}

void RunInstall(uintptr_t parent, const std::string& productKey, const uint8_t* records, size_t size,
                CInstallConfig& config, InstallEnvironment& env) {
  for (const std::string& key : OsDescriptorFlagKeys()) env.registry.SetBinary(key, "osvc", {0, 0}, false);
  if (!config.CheckOs()) return;

  // The version is 10.0 throughout; the suffix of the architecture first, then the plain one.
  const bool wow64 = env.process.IsWow64();
  std::string suffix =
      config.Profile().String("Config", std::string("Suffix10.0.") + (wow64 ? "x64" : "x86"), "", 1024);
  if (suffix.empty()) suffix = config.Profile().String("Config", "Suffix10.0", "", 1024);
  config.SetSuffix(suffix);

  CDeviceInstallInfo info(env.work);
  info.ReadRecords(records, size);
  const std::string language = CutToCharacters(env.process.UserLanguage(), 20);
  const auto values = info.Values();
  const auto model = values.find(kModelIndex);
  const auto hardware = values.find(kHardwareIdIndex);
  if ((model == values.end() || model->second.empty()) && hardware != values.end() && !hardware->second.empty()) {
    std::string found;
    if (config.MatchModel(Utf8(hardware->second), vk::AsciiLower(language), &found) > 0)
      info.Set(kPrintModelIndex, Utf16(found));
  }
  const std::string library = env.process.LibraryPath();
  info.Set(kLanguageIndex, Utf16(language));
  info.Set(kInstallerIndex, Utf16(library));
  info.Set(kPackageIndex, Utf16(productKey));

  const std::string vendor = kVendorKey;
  env.registry.SetString(vendor + "\\Q7coinst", "Installer", library, true);
  env.registry.SetString(vendor + "\\" + productKey, "InstallerPath", library, true);
  env.registry.SetString(vendor + "\\" + productKey, "AuxInstaller", "", true);

  env.process.SetRunningEvent(true);
  const std::u16string autoRun = ReadDeviceValue(env.work, kAutoRunIndex);
  if (!autoRun.empty()) {
    if (auto command = config.ReadCommand(Utf8(autoRun), "")) {
      CommandEnvironment commands{config, env.files, env.commands, env.work};
      CommandRun run;
      env.commands.SetWaitCursor(true);
      RunInstallCommand(*command, &run, 0, &env.dialog, commands);
      env.commands.SetWaitCursor(false);
      if (command->closed) {
        env.process.SetRunningEvent(false);
        return;
      }
    }
  }
  env.dialog.Run(parent, config, info);
  env.process.SetRunningEvent(false);
}

std::vector<uint8_t> LauncherRecords(const std::string& fileBytes) {
  DeviceValues values;
  ReadRecords(reinterpret_cast<const uint8_t*>(fileBytes.data()), fileBytes.size(), &values);
  std::vector<uint8_t> records(WriteRecords(values, nullptr, 0));
  WriteRecords(values, records.data(), records.size());
  return records;
}

}  // namespace q7
