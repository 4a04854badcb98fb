/*
 * Turns Intel-hex text into two 64 KB images and reads a firmware description out of one of them.
 * ParseHexImage drives ParseHexDigits, which moves a shared read position through the text, and a
 * record's checksum is verified before its data reaches an image. Whether data lands in the code
 * or the information image depends on the record's address and on the data records before it.
 * DescribeHexImage works on the finished images.
 */
#include "hex_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/hex.h"

namespace vk::link {

namespace {

enum class Mode { kNone, kCode, kInfo };

}  // namespace

uint16_t ParseHexDigits(const uint8_t* text, size_t length, size_t* at, uint32_t count, uint32_t* value) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < count; ++i) {
    while (*at < length && text[*at] <= ' ') ++*at;
    if (*at >= length) return kFirmwareFileIsInvalid;
    int digit = HexDigit(text[(*at)++]);
    if (digit < 0) return kFirmwareFileIsInvalid;
    v = (v << 4) | static_cast<uint32_t>(digit);
  }
  *value = v;
  return 0;
}

uint16_t ParseHexImage(const uint8_t* text, size_t length, HexImage* image) {
  try {
    image->code.assign(kHexImageSize, 0xFF);
    image->info.assign(kHexImageSize, 0x00);
  } catch (const std::bad_alloc&) {
    return kInsufficientMemory;
  }
  image->codeSize = 0;
  Mode mode = Mode::kNone;
  uint32_t base = 0;
  bool ended = false;
  // A two-digit count is at most 0xFF, so one record always fits.
  uint8_t data[255];
  for (size_t at = 0; at < length;) {
    if (text[at++] != ':') continue;  // anything outside a record is passed over
    // Text after the end record is tolerated as long as it holds no further colon.
    if (ended) return kFirmwareFileIsInvalid;
    uint32_t count, address, type, checksum;
    if (uint16_t e = ParseHexDigits(text, length, &at, 2, &count)) return e;
    if (uint16_t e = ParseHexDigits(text, length, &at, 4, &address)) return e;
    if (uint16_t e = ParseHexDigits(text, length, &at, 2, &type)) return e;
    uint32_t sum = count + (address >> 8) + (address & 0xFF) + type;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t byte;
      if (uint16_t e = ParseHexDigits(text, length, &at, 2, &byte)) return e;
      data[i] = static_cast<uint8_t>(byte);
      sum += byte;
    }
    if (uint16_t e = ParseHexDigits(text, length, &at, 2, &checksum)) return e;
    // All bytes plus the checksum must add up to a multiple of 256: 01 0000 00 05 sums to 6 and
    // needs FA.
    if (((sum + checksum) & 0xFF) != 0) return kFirmwareChecksumIsIncorrect;

    if (type == 1) {
      ended = true;
      continue;
    }
    if (type != 0) continue;  // other record types are checked and left alone
    // Address 0 selects the code image for the rest of the text. A first data record elsewhere
    // opens the information image and its address becomes offset 0: after a start at 0x1000, a
    // record at 0x1010 goes to info[16].
    if (address == 0)
      mode = Mode::kCode;
    else if (mode == Mode::kNone) {
      mode = Mode::kInfo;
      base = address;
    }
    // Addresses are 16-bit: a record that runs past the top would wrap into other data.
    if (address + count > kHexImageSize) return kFirmwareFileIsInvalid;
    if (mode == Mode::kCode) {
      std::copy(data, data + count, image->code.begin() + address);
      if (count > 0) image->codeSize = std::max(image->codeSize, address + count);
    } else {
      // A record below the base would give a negative offset.
      if (address < base) return kFirmwareFileIsInvalid;
      std::copy(data, data + count, image->info.begin() + (address - base));
    }
  }
  return ended ? 0 : kFirmwareFileIsInvalid;
}

void DescribeHexImage(const HexImage& image, FirmwareInfoRecord* info) {
  info->type = image.type();
  info->version = image.version();
  // A full image has size 0x10000, which 16 bits would turn into 0.
  info->codeSize = static_cast<uint16_t>(std::min<uint32_t>(image.codeSize, 0xFFFF));
  const size_t room = image.info.size() > 2 ? image.info.size() - 2 : 0;
  const char* text = room > 0 ? reinterpret_cast<const char*>(image.info.data() + 2) : "";
  // The text may lack a terminator, so the search stops at the image's end or one short of the
  // field.
  const size_t n = strnlen(text, std::min<size_t>(room, sizeof info->description - 1));
  std::memcpy(info->description, text, n);
  info->description[n] = 0;
  std::memset(info->description + n + 1, ' ', sizeof info->description - n - 1);
}

}  // namespace vk::link
