// libFuzzer target: a layout's text as the 3D view hands it to the engine. The text given stays
// its prefix; what is appended is the library or the two colour lines, or nothing.
#include <string>

#include "fuzz_input.h"
#include "simulator/graph_view_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string library = "\r\nLIBRARY\r\n";
  std::string text = input;
  graph_view::ApplyWorldOptions(text, library);
  VK_FUZZ_CHECK(text.compare(0, input.size(), input) == 0);
  const std::string added = text.substr(input.size());
  VK_FUZZ_CHECK(added.empty() || added == library || added == "\r\nrgb 200,200,200 as 13\r\nrgb 217,215,144 as 14\r\n");
  return 0;
}
