// libFuzzer target: a "#Round" line of a layout file, read as the layout's round (its fields
// cut at blanks, tabs and commas) and as the designer's round list (the numbers after the
// keyword). A round holds only target numbers from 1; a shuffle keeps its targets; the list
// written back reads as the same sequence of targets.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "data/random_source.h"
#include "data/target_round.h"

// The designer's targets: only their identity matters.
namespace designer {
class LayoutTarget {
 public:
  int number = 0;
};
}  // namespace designer

namespace {

class World : public TargetRoundWorld {
 public:
  explicit World(int count) {
    for (int i = 1; i <= count; ++i) {
      auto target = std::make_unique<designer::LayoutTarget>();
      target->number = i;
      m_targets.push_back(std::move(target));
    }
  }
  int GetTargetNumber(const designer::LayoutTarget* target) const override {
    return target != nullptr ? target->number : 0;
  }
  designer::LayoutTarget* GetTarget(int number) const override {
    return number >= 1 && number <= static_cast<int>(m_targets.size())
               ? m_targets[static_cast<size_t>(number) - 1].get()
               : nullptr;
  }
  void PushUndoState() override {}

 private:
  std::vector<std::unique_ptr<designer::LayoutTarget>> m_targets;
};

class InputRandom : public RandomSource {
 public:
  explicit InputRandom(uint64_t seed) : m_choices(seed) {}
  int Next() override { return static_cast<int>(m_choices.Next() & 0x7FFF); }

 private:
  vk::fuzz::Choices m_choices;
};

std::vector<int> Expanded(const CTargetRoundList& list, const World& world) {
  std::vector<int> numbers;
  for (int i = 0; i < list.GetCount(); ++i) {
    const TargetRoundEntry* entry = list.GetEntry(i);
    VK_FUZZ_CHECK(entry->target != nullptr);
    VK_FUZZ_CHECK(entry->repeat >= 1);
    numbers.insert(numbers.end(), static_cast<size_t>(entry->repeat), world.GetTargetNumber(entry->target));
  }
  return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString line = CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const uint64_t hash = vk::fuzz::Hash(data, size);

  std::vector<CString> fields;
  int pos = 0;
  for (CString field = line.Tokenize(L" \t,\r\n", pos); pos >= 0; field = line.Tokenize(L" \t,\r\n", pos)) {
    fields.push_back(field);
  }
  CTargetRound round(fields);
  for (int32_t target : round.Targets()) {
    VK_FUZZ_CHECK(target >= 1);
  }
  std::vector<int32_t> before = round.Targets();
  InputRandom random(hash);
  round.Shuffle(random);
  std::vector<int32_t> after = round.Targets();
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  VK_FUZZ_CHECK(before == after);

  // The designer's list of the numbers after the keyword, in a world of up to 100 targets.
  const World world(static_cast<int>(hash % 101));
  const int space = line.Find(L' ');
  CTargetRoundList list;
  list.SetWorld(const_cast<World*>(&world));
  list.ParseLine(space >= 0 ? line.Mid(space + 1).GetString() : line.GetString());
  const std::vector<int> parsed = Expanded(list, world);
  const CString written = list.WriteLine();
  VK_FUZZ_CHECK(written.Left(7) == CString(L"#Round ") && written.Right(2) == CString(L"\r\n"));
  CTargetRoundList again;
  again.SetWorld(const_cast<World*>(&world));
  again.ParseLine(written.Mid(7).GetString());
  VK_FUZZ_CHECK(Expanded(again, world) == parsed);
  return 0;
}
