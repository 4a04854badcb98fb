// The TrueType reader and subset writer on any bytes: no read outside them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "results/font_subset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> font(data, data + size);
  FontSubsetter subsetter;
  for (const char16_t c : std::u16string_view(u" A\u00e9\u0141\u03a9")) subsetter.AddCharacter(c);
  std::vector<uint8_t> out;
  SubsetFont(font, subsetter, out);
  return 0;
}
