// The name of "_RunAsStdUser"'s task: the same program and arguments always give the same task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeb {

// The reflected CRC-32 (polynomial 0xEDB88320) with final inversion, its register started at the
// given value: the standard CRC with 0xFFFFFFFF.
uint32_t Crc32(const void* data, size_t size, uint32_t start = 0xFFFFFFFFu);
// "RunAsStdUser Task %lX": the standard CRC of the program's bytes, then the arguments' bytes with
// the register started from that result (not from its inverse, as a continued CRC would be).
std::string TaskNameOf(const std::string& program, const std::string& arguments);

}  // namespace zeb
