// libFuzzer target: the bytes as q7prinst's command line (one wide character per two bytes, as
// the installer hands it over). Every field stays within its size, at most five dependent files
// are kept, and the port and "Run" derived from any options keep their rules; the install steps
// over a system that refuses nothing end with 0 or an HRESULT of the Win32 facility.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "printer_install.h"

namespace {

class AcceptingSystem : public q7print::IPrinterSystem {
 public:
  int VersionClass() override { return 10; }
  bool IsWow64() override { return false; }
  std::wstring DriverDirectory() override { return L"C:\\d"; }
  std::wstring SystemDirectory() override { return L"C:\\s"; }
  uint32_t FileState(const std::wstring&) override { return 0; }
  bool CopyOneFile(const std::wstring&, const std::wstring&, bool) override { return true; }
  uint32_t InstallUnidrvFromNtprint(const std::wstring&) override { return 0; }
  uint32_t AddPortMonitor(const std::wstring&, const std::wstring&, const std::wstring&) override { return 0; }
  bool DriverInstalled(const std::wstring&) override { return false; }
  uint32_t AddDriver(const q7print::DriverRecord&) override { return 0; }
  uint32_t ConnectPrinter(const std::wstring&) override { return 0; }
  bool CopyOemInf(const std::wstring&) override { return true; }
  bool PrinterExists(const std::wstring&) override { return false; }
  uint32_t AddLocalPrinter(const q7print::PrinterRecord&) override { return 0; }
  uint32_t WritePrinterValues(const std::wstring&, const std::vector<q7print::PrinterValue>&,
                              uint32_t* attributes) override {
    *attributes = q7print::kPrinterAttributeBidirectional;
    return 0;
  }
  uint32_t RemovePrinter(const std::wstring&) override { return 0; }
  uint32_t SetInterceptSpoolKey(const std::wstring&) override { return 0; }
  std::vector<std::wstring> LocalPrinters() override { return {}; }
  std::wstring PrinterLoader(const std::wstring&) override { return L""; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring line;
  for (size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  // Seeds are plain text: take odd-sized input byte by byte too.
  if (size % 2 == 1) line.assign(data, data + size);
  const q7print::PrinterOptions o = q7print::ReadPrinterOptions(line, size > 0 ? data[0] % 10 : 0);
  for (const std::wstring* field :
       {&o.gpd, &o.installFolder, &o.initDir, &o.port, &o.name, &o.driver, &o.loader, &o.device, &o.language,
        &o.resource, &o.reqProp, &o.ui, &o.run, &o.net, &o.inf, &o.tempPath}) {
    VK_FUZZ_CHECK(field->size() <= q7print::kTextField);
  }
  VK_FUZZ_CHECK(o.flagsText.size() <= q7print::kFlagsField);
  VK_FUZZ_CHECK(o.outputFormat.size() <= q7print::kFormatField);
  VK_FUZZ_CHECK(o.dependentFiles.size() <= static_cast<size_t>(q7print::kMaxDependentFiles));
  const std::wstring port = q7print::PrinterPort(o.port);
  VK_FUZZ_CHECK(port.compare(0, o.port.size(), o.port) == 0 && port.size() <= o.port.size() + 1);
  if (o.run.empty()) {
    const std::wstring run = q7print::RunCommand(o);
    VK_FUZZ_CHECK(run.compare(0, 9, L"/print D=") == 0);
  }
  AcceptingSystem system;
  const long result = q7print::InstallPrinter(o, system);
  VK_FUZZ_CHECK(result == 0 || q7print::Win32FromHresult(result) != 0);
  return 0;
}
