// libFuzzer target: the bytes as the squad file. Whatever it reads, the list it makes is written,
// and what was written reads back into the same list: writing that again gives the same text.
#include <string>

#include "foundation/file_system.h"
#include "fuzz_input.h"
#include "sessions/squad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  SquadList first;
  const int count = ParseSquadFile(first, bytes);
  VK_FUZZ_CHECK(count == first.GetCount());
  for (const auto& squad : first.squads) {
    for (const auto& member : squad->members) VK_FUZZ_CHECK(member != nullptr);
  }
  const CString once = FormatSquadFile(first);

  // Lines the reader takes in pieces, and text it cannot hold, are outside the round trip.
  bool plain = bytes.find('\0') == std::string::npos;
  int length = 0;
  for (int i = 0; i < once.GetLength() && plain; ++i) {
    length = once[i] == L'\n' ? 0 : length + 1;
    plain = length < 290;
  }
  if (!plain) return 0;
  SquadList second;
  VK_FUZZ_CHECK(ParseSquadFile(second, Utf8TextFileBytes(once)) == count);
  VK_FUZZ_CHECK(FormatSquadFile(second) == once);
  FreeSquadList(second);
  VK_FUZZ_CHECK(second.GetCount() == 0);
  return 0;
}
