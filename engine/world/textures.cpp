/*
 * Loads texture files into numbered slots and carries out the statement that defines, selects or
 * switches off a texture. The string form turns its name into a full name, doubles the texture
 * number into a slot and calls the loader unless that slot already holds the file. The loader
 * empties the slot, validates the file and sets the kind last, so a nonzero kind is the mark of a
 * usable slot that the other functions test. The numeric form changes only the drawing state and
 * needs a slot loaded earlier.
 */
#include "textures.h"

#include <cstring>
#include <new>

#include "common/little_endian.h"
#include "world_error.h"
#include "world_number.h"
#include "world_run.h"

namespace vk::engine {

namespace {

constexpr size_t kTextureHeader = 32;

// Makes the slot index valid, with spare entries: slot 30 in a smaller table gives 50 entries. The
// resize may move the table, so references to slots must be taken afterwards.
bool GrowTextures(WorldState& w, uint32_t slot) {
  if (slot < w.textures.size()) return true;
  try {
    w.textures.resize(size_t{slot} + 20);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

// Kinds 1 to 5 take one byte, 6 two, 7 three and 8 four. The loader uses the 0 as its test for an
// unsupported kind.
uint32_t TextureBytesPerPixel(uint16_t kind) {
  static const uint8_t kBytes[9] = {0, 1, 1, 1, 1, 1, 2, 3, 4};
  return kind < 9 ? kBytes[kind] : 0;
}

// Folds only the ASCII letters, independent of locale; other bytes, accented letters among them,
// must match exactly.
bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

uint32_t FindLoadedTexture(const WorldState& w, const std::string& fullName) {
  // Starts at 1 because 0 is the answer for "not found". The kind test passes over slots whose
  // load failed, which still carry a name.
  for (size_t i = 1; i < w.textures.size(); ++i)
    if (w.textures[i].kind != 0 && SameFileName(w.textures[i].fullName, fullName)) return static_cast<uint32_t>(i);
  return 0;
}

uint16_t LoadTextureFile(WorldState& w, WorldPlatform& platform, uint32_t slot, const std::string& fullName) {
  if (!GrowTextures(w, slot)) return kErrInsufficientMemory;
  TextureSlot& s = w.textures[slot];
  // The old pixels are released before the new file is read, so the two images are not held in
  // memory together.
  s.image.clear();
  s.image.shrink_to_fit();
  s.kind = 0;
  s.fullName = fullName;
  std::vector<uint8_t> bytes;
  switch (platform.ReadWholeFile(fullName, w.limits.fileBytes, &bytes)) {
    case FileRead::kOk:
      break;
    case FileRead::kCantOpen:
      return kErrTextureOpen;
    case FileRead::kCantRead:
      return kErrTextureRead;
    case FileRead::kTooLarge:
      return kErrInsufficientMemory;
  }
  // A file with nothing but a header is refused too, and the check makes the fixed header offsets
  // below readable.
  if (bytes.size() <= kTextureHeader) return kErrTextureCorrupt;
  if (std::memcmp(bytes.data(), "VKTX", 4) != 0) return kErrTextureCorrupt;
  uint16_t kind = ReadLe16(&bytes[6]);
  if (bytes[5] != 0 || TextureBytesPerPixel(kind) == 0) return kErrTextureVersion;
  // Widened before multiplying: 65535 x 65535 x 4 is about 17.2 billion, beyond 32 bits.
  uint64_t pixels = uint64_t{ReadLe16(&bytes[8])} * ReadLe16(&bytes[10]) * TextureBytesPerPixel(kind);
  // The size must match exactly: 4 x 2 pixels of kind 7 need 32 + 24 = 56 bytes.
  if (bytes.size() != kTextureHeader + pixels) return kErrTextureCorrupt;
  // The whole file is kept, so the pixels of image start behind the 32 header bytes.
  s.image.swap(bytes);
  s.kind = kind;
  w.store.pending |= kPendingBackgroundLists | kPendingObjectLists | kPendingTextures;
  return 0;
}

bool WorldRun::TextureStatement() {
  uint16_t t = NextToken();
  if (t == kTokFailed) return false;
  if (t == kTokOff) {
    // The end is checked before the state changes, so a malformed statement leaves the texture
    // selected.
    if (!EndStatement()) return false;
    world_.drawing.texture = 0;
    return true;
  }
  PushBack(t);
  if (!EvaluateExpression(true)) return false;
  if (stringFlag_) {
    std::string name = str_;
    if (name.empty() || name.size() > 256) return Fail(kErrInvalidTextureName);
    std::string full = SourceRelativeName(name, ".TEX");
    t = NextToken();
    if (t == kTokFailed) return false;
    if (t != kTokAs) return Fail(kErrExpectingAsTexture);
    float n = 0;
    if (!ReadValue(&n)) return false;
    if (!(n >= 1 && n < 65536)) return Fail(kErrInvalidTextureValue);
    uint32_t slot = 2 * static_cast<uint32_t>(n);
    if (!GrowTextures(world_, slot)) return Fail(kErrInsufficientMemory);
    const TextureSlot& s = world_.textures[slot];
    // Defining the same file again does not reread it. After a failed load the kind is 0, so
    // repeating the statement tries again.
    if (s.kind != 0 && SameFileName(s.fullName, full)) return true;
    if (uint16_t e = LoadTextureFile(world_, platform_, slot, full)) return Fail(e);
    return true;
  }
  float n = value_;
  if (!(n >= 1 && n < 65536)) return Fail(kErrInvalidTextureValue);
  uint32_t slot = 2 * static_cast<uint32_t>(n);
  if (slot >= world_.textures.size() || world_.textures[slot].kind == 0) return Fail(kErrUndefinedTexture);
  bool more = false;
  bool select = true;
  if (!OptionalComma(&more, kErrExpectingDelimiter)) return false;
  if (more) {
    float flags = 0, ignored = 0;
    if (!ReadValue(&flags)) return false;
    // Only the lowest bit counts: 1 or 3 selects the texture, 0 or 2 leaves the current one.
    // Without flags it is selected.
    select = (TruncateToU32(flags) & 1) != 0;
    // Further values are read and have no effect: one, or three.
    if (!OptionalComma(&more, kErrExpectingDelimiter)) return false;
    if (more) {
      if (!ReadValue(&ignored)) return false;
      if (!OptionalComma(&more, kErrExpectingDelimiter)) return false;
      if (more && (!ReadValue(&ignored) || !ExpectComma(kErrExpectingComma) || !ReadValue(&ignored))) return false;
    }
    if (!EndStatement()) return false;
  }
  // Stores the slot, not the statement's number: texture 3 is kept as 6.
  if (select) world_.drawing.texture = slot;
  return true;
}

}  // namespace vk::engine
