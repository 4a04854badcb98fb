/*
 * Serialises the unit's memories as one flat image: a magic, fixed-size blocks, four
 * length-prefixed strings, then the program memories. Load and Save walk the same order with no
 * block tags, so a change to one must be mirrored in the other. Attach picks the path that both
 * use, and changes made in memory reach the disk only when Save is called.
 */
#include "unit_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace simunit {

namespace {

constexpr char kMagic[8] = {'V', 'K', 'S', 'U', 'N', 'I', 'T', '1'};
constexpr size_t kFlashArea = 16384;

// One length byte precedes the characters, so a longer string is cut to its first 255 bytes.
void PutText(std::vector<uint8_t>& out, const std::string& s) {
  uint8_t n = static_cast<uint8_t>(std::min<size_t>(s.size(), 255));
  out.push_back(n);
  out.insert(out.end(), s.begin(), s.begin() + n);
}

// Fails when the length byte or the characters it promises run past the end; on success at never
// exceeds in.size().
bool GetText(const std::vector<uint8_t>& in, size_t& at, std::string& s) {
  if (at >= in.size()) return false;
  size_t n = in[at++];
  if (at + n > in.size()) return false;
  s.assign(reinterpret_cast<const char*>(in.data() + at), n);
  at += n;
  return true;
}

}  // namespace

UnitStore::UnitStore() { ResetContents(); }

void UnitStore::ResetContents() {
  std::memset(eeprom, 0, sizeof eeprom);
  std::memset(imagerEeprom, 0, sizeof imagerEeprom);
  flash.assign(kFlashArea, 0xFF);
  bridge = BridgeEeprom{};
  program.assign(kProgramSize, 0xFF);
  for (std::vector<uint8_t>& memory : imagerProgram) memory.assign(kImagerProgramSize, 0xFF);
}

bool UnitStore::Attach(const std::string& path) {
  path_ = path;
  if (path_.empty()) return true;
  // Load can fail on a string after it has already overwritten the earlier memories, hence the
  // full reset before a fresh image replaces whatever was at the path.
  if (Load()) return true;
  ResetContents();
  return Save();
}

bool UnitStore::Load() {
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<uint8_t> in;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) in.insert(in.end(), chunk, chunk + n);
  std::fclose(f);

  size_t at = sizeof kMagic;
  // The 5 is the programmed flag plus two 16-bit ids: 8 + 512 + 32 + 16384 + 5 = 16941 bytes,
  // checked once so the reads up to the strings need no checks.
  const size_t fixed = at + sizeof eeprom + sizeof imagerEeprom + kFlashArea + 5;
  if (in.size() < fixed || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) return false;
  std::memcpy(eeprom, in.data() + at, sizeof eeprom);
  at += sizeof eeprom;
  std::memcpy(imagerEeprom, in.data() + at, sizeof imagerEeprom);
  at += sizeof imagerEeprom;
  flash.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + kFlashArea));
  at += kFlashArea;
  bridge.programmed = in[at++] != 0;
  bridge.vendorId = static_cast<uint16_t>(in[at] | (in[at + 1] << 8));
  bridge.productId = static_cast<uint16_t>(in[at + 2] | (in[at + 3] << 8));
  at += 4;
  if (!(GetText(in, at, bridge.manufacturer) && GetText(in, at, bridge.manufacturerId) &&
        GetText(in, at, bridge.description) && GetText(in, at, bridge.serialNumber)))
    return false;
  // The program memories came later: a store without them keeps them erased.
  program.assign(kProgramSize, 0xFF);
  for (std::vector<uint8_t>& memory : imagerProgram) memory.assign(kImagerProgramSize, 0xFF);
  // The subtraction cannot wrap, as GetText keeps at within the data. Fewer than 16384 + 2 * 2048
  // = 20480 bytes left counts as no program memories.
  if (in.size() - at < kProgramSize + 2 * kImagerProgramSize) return true;
  program.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + kProgramSize));
  at += kProgramSize;
  for (std::vector<uint8_t>& memory : imagerProgram) {
    memory.assign(in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + kImagerProgramSize));
    at += kImagerProgramSize;
  }
  return true;
}

bool UnitStore::Save() {
  if (path_.empty()) return true;
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  out.insert(out.end(), eeprom, eeprom + sizeof eeprom);
  out.insert(out.end(), &imagerEeprom[0][0], &imagerEeprom[0][0] + sizeof imagerEeprom);
  // The vector is public and may have been resized; padding or cutting it keeps every later offset
  // where Load expects it.
  flash.resize(kFlashArea, 0xFF);
  out.insert(out.end(), flash.begin(), flash.end());
  out.push_back(bridge.programmed ? 1 : 0);
  out.push_back(static_cast<uint8_t>(bridge.vendorId));
  out.push_back(static_cast<uint8_t>(bridge.vendorId >> 8));
  out.push_back(static_cast<uint8_t>(bridge.productId));
  out.push_back(static_cast<uint8_t>(bridge.productId >> 8));
  PutText(out, bridge.manufacturer);
  PutText(out, bridge.manufacturerId);
  PutText(out, bridge.description);
  PutText(out, bridge.serialNumber);
  program.resize(kProgramSize, 0xFF);
  out.insert(out.end(), program.begin(), program.end());
  for (std::vector<uint8_t>& memory : imagerProgram) {
    memory.resize(kImagerProgramSize, 0xFF);
    out.insert(out.end(), memory.begin(), memory.end());
  }
  std::FILE* f = std::fopen(path_.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first so the file is closed even after a short write, and a failed final flush
  // also counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace simunit
