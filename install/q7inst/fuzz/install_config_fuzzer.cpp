// libFuzzer target: an install configuration file as the medium carries it, read and looked up
// as the installer does.
#include <string>

#include "fuzz_input.h"
#include "install_config.h"

namespace {

class Host : public q7::IConfigHost {
 public:
  void ShowMessage(const std::string&, const std::string&, bool) override {}
  // Only groups 1 and 4 count as installed, so a [Languages] entry such as "Deutsch,1" is kept and
  // one ending in ",2" is dropped.
  std::vector<std::string> InstalledLanguageGroups() override { return {"1", "4"}; }
  std::string UserLanguage() override { return "DEU"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  q7::CIniText ini(bytes);
  Host host;
  q7::CInstallConfig config("velkora", "D:\\medium", ini, host);
  config.CheckOs();
  std::string language, model;
  config.ResolveLanguage("DEU", &language);
  config.MatchModel("USB\\VID_0403&PID_D8B2&REV_0600", language, &model);
  VK_FUZZ_CHECK(model.size() <= 4 * 159);
  // Twelve characters of fixed text, four of vendor id and the closing "&" make 17, whatever the
  // file gives as "UsbVendor".
  VK_FUZZ_CHECK(config.GetUsbDevicePrefix().size() == 17);
  for (const char* name : {"install", "drivers", "manual", "loop"}) {
    int chained = 0;
    for (auto command = config.ReadCommand(name, "x64"); command; command = std::move(command->chain)) ++chained;
    // The first command counts too, so a section that chains to itself ends after 16 commands in
    // all.
    VK_FUZZ_CHECK(chained <= q7::kMostChainedCommands);
  }
  return 0;
}
