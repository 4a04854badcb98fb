// What the scene language needs of the operating system: whole files, a millisecond clock and
// the error box. The library installs its Windows implementation; native tests use a fake or
// NativeWorldPlatform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vk::engine {

enum class FileRead { kOk, kCantOpen, kCantRead, kTooLarge };

// The character sets in which a face's TrueType fonts are installed.
struct FontCharSets {
  bool ansi = false, symbol = false;
};

class WorldPlatform {
 public:
  virtual ~WorldPlatform() = default;
  // The whole file, opened for reading while others may not write it; files above limit bytes
  // are not read (kTooLarge).
  virtual FileRead ReadWholeFile(const std::string& name, size_t limit, std::vector<uint8_t>* bytes) = 0;
  // Milliseconds of the system timer (wrapping at 2^32).
  virtual uint32_t Milliseconds() = 0;
  // Shows the scene language's error box over owner (which may be null).
  virtual void ShowWorldError(void* owner, const std::string& text) = 0;
  // The installed TrueType fonts of a face; without a font system, every face is taken to have
  // an ANSI set.
  virtual FontCharSets FontCharacterSets(const std::string& face) {
    FontCharSets sets;
    sets.ansi = true;
    return sets;
  }
};

// Files through the C library, reading "\" in names as the folder separator; a steady clock;
// no box (the error is still returned).
class NativeWorldPlatform : public WorldPlatform {
 public:
  FileRead ReadWholeFile(const std::string& name, size_t limit, std::vector<uint8_t>* bytes) override;
  uint32_t Milliseconds() override;
  void ShowWorldError(void*, const std::string&) override {}
};

}  // namespace vk::engine
