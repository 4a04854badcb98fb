/*
 * Moves strings between caller buffers and the linked blocks of the installer's stack, using the
 * installer's own allocator for both directions. Pop unlinks a block before freeing it, and Push
 * fills a block before making it the top.
 */
#include "plugin_stack.h"

#include <cstdio>
#include <cstring>

namespace zeb {

bool CPluginStack::Pop(char* buffer, size_t length) {
  if (!top_ || !*top_) return false;
  StackEntry* entry = *top_;
  // Without a usable buffer the string is discarded, but its block is still popped and freed.
  if (buffer && length > 0) {
    // The block holds at most the string size; a text without its terminator there is cut.
    size_t most = length - 1;
    if (stringSize_ > 0 && stringSize_ - 1 < most) most = stringSize_ - 1;
    size_t n = 0;
    while (n < most && entry->text[n] != '\0') ++n;
    std::memcpy(buffer, entry->text, n);
    buffer[n] = '\0';
  }
  *top_ = entry->next;
  allocator_.release(entry);
  return true;
}

bool CPluginStack::Push(const char* text) {
  if (!top_ || stringSize_ == 0) return false;
  auto* entry = static_cast<StackEntry*>(allocator_.allocate(offsetof(StackEntry, text) + stringSize_ + 8));
  if (!entry) return false;
  // One place is kept for the terminator: with a string size of 1024 at most 1023 characters are
  // copied. A null text pushes an empty string.
  const size_t n = text ? strnlen(text, stringSize_ - 1) : 0;
  std::memcpy(entry->text, text, n);
  entry->text[n] = '\0';
  entry->next = *top_;
  *top_ = entry;
  return true;
}

bool CPluginStack::PushNumber(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return Push(text);
}

bool PopArguments(CPluginStack& stack, const PopTarget* targets, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!stack.Pop(targets[i].buffer, targets[i].length)) {
      stack.PushNumber(kPluginMissingArgument);
      return false;
    }
  }
  return true;
}

}  // namespace zeb
