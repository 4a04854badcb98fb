/*
 * Derives a repeatable task name from the program and its arguments, so that a later call with the
 * same pair can address the task an earlier one registered.
 */
#include "task_name.h"

#include <cstdio>

namespace zeb {

namespace {

const uint32_t* Table() {
  // A function-local static is built once, on the first call, even when threads race for it.
  static const struct Built {
    uint32_t t[256];
    Built() : t() {
      for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
      }
    }
  } table;
  return table.t;
}

}  // namespace

uint32_t Crc32(const void* data, size_t size, uint32_t start) {
  uint32_t c = start;
  const auto* p = static_cast<const unsigned char*>(data);
  const uint32_t* t = Table();
  for (size_t i = 0; i < size; ++i) c = t[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string TaskNameOf(const std::string& program, const std::string& arguments) {
  const uint32_t first = Crc32(program.data(), program.size());
  // Empty arguments still alter the sum: no byte is processed, but the final inversion flips the
  // first result.
  const uint32_t sum = Crc32(arguments.data(), arguments.size(), first);  // started from the result itself
  char name[64];
  std::snprintf(name, sizeof name, "RunAsStdUser Task %lX", static_cast<unsigned long>(sum));
  return name;
}

}  // namespace zeb
