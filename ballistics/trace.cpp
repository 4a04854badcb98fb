#include "ballistics/trace.h"

#include <cstdio>

namespace trajex {

void FormatTraceLine(char (&line)[kTraceBufferSize], const char* message) {
  int n = std::snprintf(line, sizeof line, "TRAJEX: %s\n", message);
  // A message too long for the buffer keeps its line end.
  if (n >= static_cast<int>(sizeof line)) line[sizeof line - 2] = '\n';
}

}  // namespace trajex
