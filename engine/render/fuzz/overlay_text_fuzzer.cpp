// libFuzzer target: overlay text as callers hand it in (ANSI, UTF-8 or UTF-16 bytes), laid out
// in rectangles and with flags chosen from a hash of the input, on metrics of varying widths.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "overlay_text.h"

namespace {

using namespace vk::engine;

const uint32_t kFlags[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x400, 0x40000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vk::fuzz::Choices choose(vk::fuzz::Hash(data, size));
  std::u16string text;
  switch (choose.Below(3)) {
    case 0: {  // UTF-8, stopping at the first NUL as the export does
      std::string bytes(reinterpret_cast<const char*>(data), size);
      if (!Utf8ToUtf16(bytes.c_str(), &text)) return 0;
      break;
    }
    case 1:  // ANSI: one character a byte
      for (size_t i = 0; i < size && data[i] != 0; ++i) text.push_back(data[i]);
      break;
    default:  // UTF-16
      for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
      }
  }
  uint32_t flags = 0;
  for (uint32_t f : kFlags)
    if (choose.Below(2)) flags |= f;
  const int widths[] = {0, 1, 7, 10, 300};
  const int width = widths[choose.Below(5)];
  LayoutFont font;
  font.advance = [width](char16_t c) { return c == u'W' ? width * 2 : width; };
  font.lineHeight = static_cast<int32_t>(choose.Below(40));
  font.ascent = font.lineHeight * 3 / 4;
  font.externalLeading = static_cast<int32_t>(choose.Below(4));
  const int32_t corners[] = {INT32_MIN, -100, 0, 5, 99, 640, INT32_MAX};
  TextRect rect{corners[choose.Below(7)], corners[choose.Below(7)], corners[choose.Below(7)], corners[choose.Below(7)]};
  const TextRect given = rect;
  std::vector<LaidOutLine> lines;
  const uint16_t error = LayoutText(text, font, &rect, static_cast<int32_t>(choose.Below(9)) - 4, flags, &lines);
  VK_FUZZ_CHECK(error == 0 || error == 132);
  if (error != 0 || text.empty()) return 0;
  VK_FUZZ_CHECK(rect.top == given.top);
  if (flags & 0x20) VK_FUZZ_CHECK(lines.size() <= 1);
  if (flags & 0x400) VK_FUZZ_CHECK(lines.empty());
  size_t drawn = 0;
  for (const LaidOutLine& line : lines) {
    VK_FUZZ_CHECK(line.x >= 0 || line.text.empty());  // nothing starts left of the window
    drawn += line.text.size();
  }
  VK_FUZZ_CHECK(drawn <= text.size());
  return 0;
}
