// libFuzzer target: the game list file "velkora.game". Every entry kept has a name, and every
// entry's display name is its name, one of its language items' texts or a message's text.
#include <string>

#include "fuzz_input.h"
#include "modes/game_list.h"
#include "modes_test_support.h"

namespace {

class FuzzGameTexts : public GameListTexts {
 public:
  CString GetText(unsigned n) override { return n == 205 ? CString(L"Deer") : CString(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  GameList list;
  const int count = list.ReadText(bytes);
  VK_FUZZ_CHECK(count == list.Count() && count >= 0);
  FuzzGameTexts texts;
  for (int i = 0; i < count; ++i) {
    const GameListEntry& entry = *list.Entry(i);
    VK_FUZZ_CHECK(!entry.name.IsEmpty());
    VK_FUZZ_CHECK(list.FindByImage(entry.image) >= 0 && list.FindByImage(entry.image) <= i);
    const CString shown = entry.GetDisplayName(texts, L"eng");
    VK_FUZZ_CHECK(shown.GetLength() <= entry.name.GetLength() || shown == L"Deer");
  }
  return 0;
}
