// libFuzzer target: the target history "targetrecord.dat". Every entry read has at most the
// shots its record can hold (a target group at most 20), and a layout record's path, when read,
// fits a 532-byte record.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "modes/history_pages.h"
#include "modes/target_history.h"
#include "results/page_items.h"

namespace {

class FuzzHistorySource : public HistoryPageSource {
 public:
  CString EntryDate(std::int64_t) override { return L"date"; }
  CString HeaderDate(std::int64_t) override { return L"header"; }
  bool FindTargetPicture(const TargetHistoryEntry&, HistoryTargetPicture& picture) override {
    picture = HistoryTargetPicture{L"picture.png", 3, 2, 1e-30, 1e30, -1e30};
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const TargetHistory entries = ReadTargetHistory(bytes);
  size_t shots = 0;
  for (const auto& entry : entries) {
    VK_FUZZ_CHECK(entry->Count() == entry->Capacity());
    VK_FUZZ_CHECK(!entry->fromTargetGroup || entry->Count() <= history::kMaxTargetShots);
    shots += static_cast<size_t>(entry->Count());
  }
  // Each entry takes a record of at least 32 bytes plus 8 a shot.
  VK_FUZZ_CHECK(entries.size() * 32 + shots * 8 <= size);
  // Their pages: one entry large, then up to eight.
  FuzzHistorySource source;
  std::vector<const TargetHistoryEntry*> shown;
  for (size_t i = 0; i < entries.size() && i < 8; ++i) shown.push_back(entries[i].get());
  PageItemList page;
  if (!shown.empty()) BuildHistoryPage(page, source, nullptr, shown.data(), nullptr, 1);
  BuildHistoryPage(page, source, nullptr, shown.data(), nullptr, static_cast<int>(shown.size()));
  CString path;
  if (LayoutPathOfRecord(bytes, path)) VK_FUZZ_CHECK(path.GetLength() <= 260);
  return 0;
}
