// The installer's string stack as a plug-in sees it: a chain of blocks, each the pointer to the
// next block and the text (ANSI, at most the installer's string size with the terminator). The
// plug-in pops its arguments from the top and pushes its results onto it.
#pragma once

#include <cstddef>

namespace zeb {

struct StackEntry {
  StackEntry* next;
  char text[1];  // string size characters in the real block
};

// The installer's allocator for stack blocks (the global heap on Windows), zero-filled.
struct StackAllocator {
  void* (*allocate)(size_t bytes);
  void (*release)(void* block);
};

// Result codes pushed as decimal text.
enum PluginResult : int { kPluginOk = 0, kPluginMissingArgument = -87 };

class CPluginStack {
 public:
  CPluginStack(StackEntry** top, int stringSize, StackAllocator allocator)
      : top_(top), stringSize_(stringSize > 0 ? static_cast<size_t>(stringSize) : 0), allocator_(allocator) {}
  // Copies the top string into the buffer (at most length characters with the terminator) and
  // frees its block; false when the stack is empty.
  bool Pop(char* buffer, size_t length);
  // A new block on top with the text, cut to the string size; false when no block can be had.
  bool Push(const char* text);
  bool PushNumber(int value);
  size_t StringSize() const { return stringSize_; }

 private:
  StackEntry** top_;
  size_t stringSize_;
  StackAllocator allocator_;
};

// One argument to pop: where it goes and its most characters with the terminator.
struct PopTarget {
  char* buffer;
  size_t length;
};
// Pops the arguments in order; on a missing one pushes -87 and answers false (what was popped
// before it stays popped, as the installer expects of a failed call).
bool PopArguments(CPluginStack& stack, const PopTarget* targets, size_t count);

}  // namespace zeb
