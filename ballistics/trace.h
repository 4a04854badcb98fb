// The developer trace: never shown to a user, written as "TRAJEX: <message>\n".
#pragma once

#include <cstddef>

namespace trajex {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Write(const char* line) = 0;
};

constexpr size_t kTraceBufferSize = 300;

// Formats one trace line into the 300-byte buffer, truncated to fit.
void FormatTraceLine(char (&line)[kTraceBufferSize], const char* message);

}  // namespace trajex
