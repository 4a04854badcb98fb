// libFuzzer target: the bytes as a layout file, read from the layouts folder with its errors
// reported and its ".custom" settings applied, then the same text read again from memory. Every
// count stays within its table, every round names targets the layout has, and both reads give
// the same layout, its release delays within the configuration dialog's range.
#include <string>

#include "data/layout_services.h"
#include "data/world_definition.h"
#include "foundation/text_file.h"
#include "fuzz_input.h"
#include "memory_platform.h"
#include "data/random_source.h"

namespace {

class FixedRandom : public RandomSource {
 public:
  int Next() override {
    m_next = m_next * 1103515245u + 12345u;
    return static_cast<int>((m_next >> 16) & 0x7FFF);
  }
  void Reset() { m_next = 1; }

 private:
  unsigned m_next = 1;
};

void CheckBounds(const CWorldDefinition& layout) {
  VK_FUZZ_CHECK(layout.GetStandCount() >= 0 && layout.GetStandCount() <= layout::kMaxStands);
  VK_FUZZ_CHECK(layout.GetTrapCount() >= 0 && layout.GetTrapCount() <= layout::kMaxTraps);
  VK_FUZZ_CHECK(layout.GetTargetCount() >= 0 && layout.GetTargetCount() <= layout::kMaxTargets);
  VK_FUZZ_CHECK(layout.GetPreviewCount() <= layout::kMaxPreviews);
  VK_FUZZ_CHECK(layout.GetTrapImageCount() <= layout::kMaxTrapImages);
  VK_FUZZ_CHECK(layout.GetAnchorPointCount() <= layout::kMaxAnchorPoints);
  VK_FUZZ_CHECK(layout.GetRoomStandCount() <= layout::kMaxRoomStands);
  VK_FUZZ_CHECK(layout.GetRoundCount() <= layout::kMaxRounds);
  VK_FUZZ_CHECK(layout.GetOlympicAngleRows() <= layout::kAngleRows);
  VK_FUZZ_CHECK(layout.GetTrenchAngleRows() <= layout::kAngleRows);
  // The delays the frame sleeps before a launch, as the configuration dialog allows them.
  VK_FUZZ_CHECK(layout.GetMinimumDelay() >= 0 && layout.GetMinimumDelay() <= layout::kLongestMinimumDelay);
  VK_FUZZ_CHECK(layout.GetMaximumDelay() >= 0 && layout.GetMaximumDelay() <= layout::kLongestMaximumDelay);
}

// Every entry of every round read from the file names a target (completed layouts only).
void CheckRounds(CWorldDefinition& layout) {
  for (int r = 0; r < layout.GetRoundCount(); ++r) {
    const CTargetRound* round = layout.GetSquadOrder(r);
    VK_FUZZ_CHECK(round != nullptr);
    for (int target : round->Targets()) VK_FUZZ_CHECK(target >= 1 && target <= layout.GetTargetCount());
  }
  for (int t = 1; t <= layout.GetTargetCount(); ++t) {
    const LayoutTarget* target = layout.GetTarget(t);
    VK_FUZZ_CHECK(target != nullptr);
    const LayoutStand* stand = layout.GetTargetStand(t);
    VK_FUZZ_CHECK(stand == nullptr || (target->stand >= 1 && target->stand <= layout.GetStandCount()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vk::testing::StartedApp app;
  static MemoryProfileFileStore store;
  static FixedRandom random;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CString folder = app.app->installFolder + L"Layouts4";
  app.platform.files.AddFolder(folder);
  const CString path = folder + L"\\fuzzed.wdf";
  app.platform.files.AddFile(path, bytes);
  app.platform.boxes.clear();

  CWorldDefinition fromFile(*app.app);
  fromFile.SetProfileFiles(store);
  fromFile.SetRandomSource(random);
  random.Reset();
  const int fileResult = fromFile.Load(
      path, CWorldDefinition::kLoadReportErrors | CWorldDefinition::kLoadCustom | CWorldDefinition::kLoadKeepTilt);
  VK_FUZZ_CHECK(fileResult == CWorldDefinition::kLoadOk || fileResult == CWorldDefinition::kLoadOldVersion);
  CheckBounds(fromFile);
  if (fileResult == CWorldDefinition::kLoadOk) CheckRounds(fromFile);

  // The same text in memory: the file's lines joined with CR LF (long lines go on as the next
  // piece in a file but are cut in memory, so only texts of short lines must agree).
  CTextFile text;
  text.OpenBytes(bytes);
  std::wstring joined;
  bool shortLines = true;
  for (CString line; text.ReadLine(line);) {
    shortLines = shortLines && line.GetLength() < 1190 && line.Find(L'\r') < 0 && line.Find(L'\0') < 0;
    joined += line.ToStdWString();
  }
  CWorldDefinition fromText(*app.app);
  fromText.SetProfileFiles(store);
  fromText.SetRandomSource(random);
  fromText.SetPathAndNames(path);
  random.Reset();
  const int textResult = fromText.Load(
      joined.c_str(), CWorldDefinition::kLoadText | CWorldDefinition::kLoadCustom | CWorldDefinition::kLoadKeepTilt);
  CheckBounds(fromText);
  if (textResult == CWorldDefinition::kLoadOk) CheckRounds(fromText);
  if (shortLines && joined.find(L'\0') == std::wstring::npos) {
    VK_FUZZ_CHECK(textResult == fileResult);
    VK_FUZZ_CHECK(fromText.GetTargetCount() == fromFile.GetTargetCount());
    VK_FUZZ_CHECK(fromText.GetTrapCount() == fromFile.GetTrapCount());
    VK_FUZZ_CHECK(fromText.GetRoundCount() == fromFile.GetRoundCount());
  }
  return 0;
}
