#include "plugin_stack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zeb {
namespace {

// Blocks counted, so that a test sees every popped block freed.
int g_blocks = 0;
void* Allocate(size_t bytes) {
  ++g_blocks;
  return std::calloc(1, bytes);
}
void Release(void* block) {
  --g_blocks;
  std::free(block);
}

// An installer's stack built as the installer lays it out.
struct Installer {
  StackEntry* top = nullptr;
  CPluginStack stack;
  explicit Installer(int stringSize = 1024) : stack(&top, stringSize, {Allocate, Release}) {}
  ~Installer() {
    while (stack.Pop(nullptr, 0)) {
    }
  }
  // Pushed so that the first one given is popped first.
  void Arguments(const std::vector<std::string>& texts) {
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) stack.Push(it->c_str());
  }
  std::vector<std::string> Contents() const {
    std::vector<std::string> out;
    for (const StackEntry* e = top; e; e = e->next) out.push_back(e->text);
    return out;
  }
};

TEST(PluginStack, PopsInOrderAndFreesEachBlock) {
  const int before = g_blocks;
  {
    Installer in;
    in.Arguments({"first", "second"});
    EXPECT_EQ(g_blocks - before, 2);
    char a[32], b[32];
    const PopTarget targets[] = {{a, sizeof a}, {b, sizeof b}};
    ASSERT_TRUE(PopArguments(in.stack, targets, 2));
    EXPECT_STREQ(a, "first");
    EXPECT_STREQ(b, "second");
    EXPECT_EQ(in.top, nullptr);
    EXPECT_EQ(g_blocks, before);
  }
}

TEST(PluginStack, TooFewStringsPushMinus87) {
  // Every export's argument count with one string too few: -87 on top, nothing else left.
  for (int count : {1, 2, 3, 4, 5, 6}) {
    Installer in;
    std::vector<std::string> args;
    for (int i = 0; i + 1 < count; ++i) args.push_back("arg" + std::to_string(i));
    in.Arguments(args);
    std::vector<std::vector<char>> buffers(static_cast<size_t>(count), std::vector<char>(64));
    std::vector<PopTarget> targets;
    targets.reserve(buffers.size());
    for (auto& b : buffers) targets.push_back({b.data(), b.size()});
    EXPECT_FALSE(PopArguments(in.stack, targets.data(), targets.size())) << count;
    EXPECT_EQ(in.Contents(), std::vector<std::string>{"-87"}) << count;
  }
}

TEST(PluginStack, TextsAreCutToTheirLimits) {
  struct Case {
    int stringSize;
    size_t buffer;
    std::string pushed;
    std::string popped;
  } cases[] = {
      {1024, 33, std::string(40, 's'), std::string(32, 's')},  // a service name of 32
      {1024, 1024, "short", "short"},
      {16, 1024, "0123456789abcdefXYZ", "0123456789abcde"},  // pushed texts are cut to the string size
      {16, 8, "0123456789", "0123456"},
  };
  for (const Case& c : cases) {
    Installer in(c.stringSize);
    ASSERT_TRUE(in.stack.Push(c.pushed.c_str()));
    std::vector<char> buffer(c.buffer);
    ASSERT_TRUE(in.stack.Pop(buffer.data(), buffer.size()));
    EXPECT_EQ(std::string(buffer.data()), c.popped) << c.stringSize << " " << c.buffer;
  }
  Installer in;
  in.stack.PushNumber(-1223);
  EXPECT_EQ(in.Contents(), std::vector<std::string>{"-1223"});
}

}  // namespace
}  // namespace zeb
