/*
 * Runs an install from the entry point's arguments to the end of the dialog. RunInstall writes the
 * USB flags, checks the OS, sets the command suffix, completes the device information and writes
 * the registry values, and only then runs the auto-run command and the dialog. That order matters,
 * because the command lookup depends on the suffix and the dialog is handed the finished
 * configuration and device information. LauncherRecords stands apart and prepares a file's records
 * for handing on.
 */
#include "install_entry.h"

#include <cstdio>

#include "common/utf.h"
#include "profile.h"

namespace q7 {

namespace {

constexpr int kModelIndex = 1, kHardwareIdIndex = 0, kInstallerIndex = 4, kPackageIndex = 5, kPrintModelIndex = 6;

// The maker's other device family: its vendor (also the default "UsbVendor") and 15 products.
constexpr unsigned kFamilyProducts[15] = {0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088,
                                          0x0089, 0x008a, 0x008b, 0x008c, 0x008d, 0x008e, 0x008f};

}  // namespace

std::vector<std::string> OsDescriptorFlagKeys() {
  std::vector<std::string> keys;
  keys.reserve(15);
  for (unsigned product : kFamilyProducts) {
    char name[16];
    // Vendor "fffe" and product 0x0081 give "fffe00810100": twelve characters and the terminator,
    // which fit the buffer.
    std::snprintf(name, sizeof name, "%s%04x0100", kDefaultUsbVendor, product);
    keys.push_back(std::string(kUsbFlagsKey) + "\\" + name);
  }
  return keys;
}

void RunInstall(uintptr_t parent, const std::string& productKey, const uint8_t* records, size_t size,
                CInstallConfig& config, InstallEnvironment& env) {
  // Written ahead of the OS check, so the flags are set even when the install is then refused.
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
  // The model is looked up only when the records bring none but do bring a hardware id. The result
  // goes to its own index, and the model value stays as it was.
  if ((model == values.end() || model->second.empty()) && hardware != values.end() && !hardware->second.empty()) {
    std::string found;
    if (config.MatchModel(vk::Utf8(hardware->second), vk::AsciiLower(language), &found) > 0)
      info.Set(kPrintModelIndex, vk::Utf16(found));
  }
  const std::string library = env.process.LibraryPath();
  info.Set(kLanguageIndex, vk::Utf16(language));
  info.Set(kInstallerIndex, vk::Utf16(library));
  info.Set(kPackageIndex, vk::Utf16(productKey));

  const std::string vendor = kVendorKey;
  env.registry.SetString(vendor + "\\Q7coinst", "Installer", library, true);
  env.registry.SetString(vendor + "\\" + productKey, "InstallerPath", library, true);
  env.registry.SetString(vendor + "\\" + productKey, "AuxInstaller", "", true);

  env.process.SetRunningEvent(true);
  const std::u16string autoRun = ReadDeviceValue(env.work, kAutoRunIndex);
  if (!autoRun.empty()) {
    if (auto command = config.ReadCommand(vk::Utf8(autoRun), "")) {
      CommandEnvironment commands{config, env.files, env.commands, env.work};
      CommandRun run;
      env.commands.SetWaitCursor(true);
      // A failed pre-install step leaves closed unset, so the dialog still opens afterwards.
      RunInstallCommand(*command, &run, 0, &env.dialog, commands);
      env.commands.SetWaitCursor(false);
      // The command's own "close" action ends the install without the dialog. The running event
      // has to be reset here as well as at the normal end.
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
  // The first call, without a buffer, gives the size and the second fills it. Writing the values
  // anew, not copying the file, leaves out a cut-off record or bytes after the end marker.
  std::vector<uint8_t> records(WriteRecords(values, nullptr, 0));
  WriteRecords(values, records.data(), records.size());
  return records;
}

}  // namespace q7
