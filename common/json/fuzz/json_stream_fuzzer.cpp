// libFuzzer target: a stream of JSON values as a peer sends it, read by the incremental parser in
// pieces as they arrive. However the stream is cut (whole, byte by byte, pieces of any length),
// the parser hands out the same values and stops at the same error.
#include <string>
#include <vector>

#include "common/json/json.h"
#include "fuzz_input.h"

namespace {

// The values read, each as its compact text, then "end" or "error". A piece lies in a buffer of its
// exact size, so that a read past it is caught.
std::vector<std::string> ReadStream(const std::string& bytes, const std::vector<size_t>& pieces) {
  std::vector<std::string> values;
  CJsonParser parser;
  auto take = [&]() {
    CJsonHelper tree;
    tree.SetRoot(parser.DetachRoot());
    values.push_back(tree.ToText().ToUtf8());
    parser.Reset();
  };
  size_t pos = 0;
  for (size_t n : pieces) {
    std::vector<char> piece(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + n));
    pos += n;
    size_t at = 0;
    int emptyValues = 0;
    while (at < n) {
      const int r = parser.Parse(piece.data() + at, static_cast<int>(n - at));
      if (r < 0) {
        VK_FUZZ_CHECK(parser.HasError());
        values.push_back("error");
        return values;
      }
      VK_FUZZ_CHECK(static_cast<size_t>(r) <= n - at);
      if (parser.IsComplete()) {
        // A value that took none of this piece's bytes ended with the piece before; two in a row
        // would be a value made of nothing.
        emptyValues = r == 0 ? emptyValues + 1 : 0;
        VK_FUZZ_CHECK(emptyValues < 2);
        take();
        at += static_cast<size_t>(r);
        continue;
      }
      VK_FUZZ_CHECK(static_cast<size_t>(r) == n - at);
      at = n;
    }
  }
  if (parser.Finish() < 0) {
    values.push_back("error");
    return values;
  }
  if (parser.IsComplete()) take();
  values.push_back("end");
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> whole = ReadStream(bytes, size ? std::vector<size_t>{size} : std::vector<size_t>{});
  VK_FUZZ_CHECK(ReadStream(bytes, std::vector<size_t>(size, 1)) == whole);
  vk::fuzz::Choices choices(vk::fuzz::Hash(data, size));
  for (int round = 0; round < 2; ++round) VK_FUZZ_CHECK(ReadStream(bytes, vk::fuzz::Pieces(size, choices)) == whole);
  return 0;
}
