// libFuzzer target: a layout package and a stored index "layouts.idx" from outside. Reading never
// fails; whatever the package names, nothing is written outside the data folder's "Imported\";
// the index written again reads back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <vector>
#include <cstring>
#include <string>

#include "designer/layout_import.h"
#include "designer/layout_index.h"
#include "fuzz_input.h"
#include "memory_platform.h"

namespace {

class BytesPackage : public PackageStream {
 public:
  explicit BytesPackage(const std::string& bytes) : m_bytes(bytes) {}
  std::size_t Read(void* out, std::size_t size) override {
    const std::size_t n = size < m_bytes.size() - m_at ? size : m_bytes.size() - m_at;
    std::memcpy(out, m_bytes.data() + m_at, n);
    m_at += n;
    return n;
  }

 private:
  const std::string& m_bytes;
  std::size_t m_at = 0;
};

class FuzzPort : public LayoutImportPort {
 public:
  explicit FuzzPort(const std::string& bytes) : m_bytes(bytes) {}
  std::unique_ptr<PackageStream> OpenPackage(const CString&, int*) override {
    return std::make_unique<BytesPackage>(m_bytes);
  }
  CString FromAnsi(std::string_view bytes) override {
    CString text;
    for (const char c : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return text;
  }
  bool ChooseFile(void*, const CString&, const CString&, CString*) override { return false; }
  bool AddCompetition(const std::uint8_t (&)[20], const CString&) override { return true; }

 private:
  const std::string& m_bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  // As a package: with the magic put in front, so the records are reached.
  const std::string package = std::string("WRC0\0\0\0\0", 8) + std::string(8, '\0') + bytes;
  FuzzPort port(package);
  const std::vector<CString> before = started.platform.files.FilePaths();
  CLayoutImport import(app, port);
  import.ImportPackage(nullptr, L"C:\\fuzzed.wrc");
  const CString imported = app.dataFolder + L"Imported\\";
  for (const CString& path : started.platform.files.FilePaths()) {
    if (std::find(before.begin(), before.end(), path) != before.end()) continue;
    VK_FUZZ_CHECK(path.Left(imported.GetLength()).CompareNoCase(imported) == 0);
  }
  // As a stored index.
  CLayoutIndex index(app);
  index.ReadIndexBytes(bytes);
  for (int i = 0; i < index.Count(); ++i) index.Get(i)->kind = kLayoutShipped;
  const std::string written = index.IndexBytes();
  CLayoutIndex again(app);
  again.ReadIndexBytes(written);
  for (int i = 0; i < again.Count(); ++i) again.Get(i)->kind = kLayoutShipped;
  VK_FUZZ_CHECK(again.IndexBytes() == written);
  return 0;
}
