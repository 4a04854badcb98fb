// libFuzzer target: the bytes as "velkora.dua". The header is read, every record searched, the
// highest id found, passwords checked against old records and records of small counts, and the
// counters of a found record read; nothing may read outside the file or stall.
#include <string>

#include "data/user_access_file.h"
#include "memory_platform.h"

namespace {

class FuzzPlatform : public vk::testing::FakePlatform {
 public:
  FuzzPlatform() { files.AddFolder(L"C:\\Data"); }
  bool RandomBytes(void* out, size_t count) override {
    auto* p = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPlatform platform;
  const CString path = L"C:\\Data\\velkora.dua";
  platform.files.AddFile(path, std::string(reinterpret_cast<const char*>(data), size));
  UserAccessFile::ResetCache();
  const AccessShooter shooter{7, L"Ann"};
  UserAccessFile access(platform, path, &shooter);
  access.GetAccessMode();
  access.ShootersPay();
  access.GetChargeMode(2);
  access.HighestUserId();
  UserAccessRecord r{};
  const int blocks = static_cast<int>(size / kUserAccessBlock);
  for (int n = 1; n < blocks && n < 64; ++n) {
    if (!access.ReadRecord(&r, n)) break;
    // Checks of large counts are slow by design; the fuzzer keeps to small ones.
    if (r.scheme != kAccessKeyScheme || r.iterations <= 16) access.ComparePassword(r, L"quorbix");
  }
  for (int level : {0, 1, 2}) {
    if (access.FindRecord(&r, 7, level)) {
      access.GetCredits();
      access.GetBalance();
      access.GetCharge(1, 2);
    }
  }
  return 0;
}
