// The competition store's Windows edge: the thread's ANSI code page and the system's random
// source for the export's vector.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sessions/competition.h"

class ThreadAnsiCodePage : public AnsiCodePage {
 public:
  std::string ToAnsi(const CString& text) override;
  CString FromAnsi(std::string_view bytes) override;
};

// BCryptGenRandom from the system's preferred generator; false when it failed.
bool SystemRandomBytes(std::uint8_t* buffer, std::size_t count);
