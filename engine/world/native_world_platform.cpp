/*
 * Loads whole files into memory under a size limit and supplies a millisecond clock, on nothing
 * but the standard library.
 */
#include <chrono>
#include <cstdio>
#include <new>

#include "world_platform.h"

namespace vk::engine {

FileRead NativeWorldPlatform::ReadWholeFile(const std::string& name, size_t limit, std::vector<uint8_t>* bytes) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return FileRead::kCantOpen;
  FileRead result = FileRead::kOk;
  long size = -1;
  // The size is taken before any memory is claimed, so an oversized file is refused without being
  // allocated.
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    result = FileRead::kCantRead;
  } else if (static_cast<unsigned long>(size) > limit) {
    result = FileRead::kTooLarge;
  } else {
    try {
      bytes->resize(static_cast<size_t>(size));
      if (std::fread(bytes->data(), 1, bytes->size(), f) != bytes->size()) result = FileRead::kCantRead;
    } catch (const std::bad_alloc&) {
      result = FileRead::kTooLarge;
    }
  }
  std::fclose(f);
  return result;
}

uint32_t NativeWorldPlatform::Milliseconds() {
  using namespace std::chrono;
  // Cutting to 32 bits wraps after about 49.7 days, so compare times by unsigned subtraction.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace vk::engine
