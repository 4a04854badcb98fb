// libFuzzer target: a whole JSON document (a web service's answer, a hub message). Whatever the
// parser takes, its tree is written as pure ASCII that reads back to the same tree, compact or
// indented; lookups and number conversions run on every node.
#include <memory>
#include <string>
#include <vector>

#include "common/json/json.h"
#include "fuzz_input.h"

namespace {

// The value of a whole document, or null. The bytes sit in a buffer of their exact size, so that
// a read past them is caught.
std::unique_ptr<CJsonNode> ParseWhole(const std::string& bytes) {
  std::vector<char> exact(bytes.begin(), bytes.end());
  CJsonParser parser;
  int r = parser.Parse(exact.data(), static_cast<int>(exact.size()));
  VK_FUZZ_CHECK(r >= -1 && r <= static_cast<int>(exact.size()));
  if (r >= 0 && !parser.IsComplete()) r = parser.Finish();
  VK_FUZZ_CHECK(parser.IsComplete() || parser.HasError() || r == 0);
  return parser.IsComplete() ? parser.DetachRoot() : nullptr;
}

std::string Ascii(const CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) {
    VK_FUZZ_CHECK(text[i] > 0 && text[i] < 0x80);
    out += static_cast<char>(text[i]);
  }
  return out;
}

void Visit(const CJsonNode& node, int depth) {
  VK_FUZZ_CHECK(depth <= CJsonParser::kMaxDepth + 1);
  node.AsDouble();
  node.AsInt();
  node.AsLong();
  node.IsTrue();
  node.IsNull();
  for (int i = 0; i < node.GetChildCount(); ++i) {
    const CJsonNode* child = node.GetChild(static_cast<unsigned>(i));
    VK_FUZZ_CHECK(child != nullptr);
    if (node.GetType() == kJsonObject) {
      const CJsonNode* found = node.FindChild(child->GetName());
      VK_FUZZ_CHECK(found != nullptr && found->GetName() == child->GetName());
      node.GetString(child->GetName());
      node.GetDouble(child->GetName());
      node.GetInt(child->GetName());
      node.GetLong(child->GetName());
      node.GetBool(child->GetName());
    }
    Visit(*child, depth + 1);
  }
  VK_FUZZ_CHECK(node.GetChild(static_cast<unsigned>(node.GetChildCount())) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<CJsonNode> value = ParseWhole(std::string(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  Visit(*value, 0);
  CJsonHelper tree;
  tree.SetRoot(std::move(value));
  const std::string compact = Ascii(tree.ToText());
  const std::string pretty = Ascii(tree.ToPrettyText());
  for (const std::string& written : {compact, pretty}) {
    std::unique_ptr<CJsonNode> again = ParseWhole(written);
    VK_FUZZ_CHECK(again != nullptr);
    CJsonHelper copy;
    copy.SetRoot(std::move(again));
    VK_FUZZ_CHECK(Ascii(copy.ToText()) == compact);
  }
  return 0;
}
