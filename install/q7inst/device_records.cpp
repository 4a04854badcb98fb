/*
 * Turns the device values into a flat byte sequence and back. Both directions go through ReadInt
 * and WriteInt, which handle single bytes, so the layout stays little-endian on any machine and
 * needs no alignment. A caller can ask WriteRecords for the size without a buffer first and then
 * call it again with one.
 */
#include "device_records.h"

#include <cstring>

namespace q7 {

namespace {

int32_t ReadInt(const uint8_t* p) {
  const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  int32_t s;
  std::memcpy(&s, &v, sizeof s);
  return s;
}

void WriteInt(uint8_t* p, int32_t value) {
  uint32_t v;
  std::memcpy(&v, &value, sizeof v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

const char* DeviceValueName(int index) {
  static const char* const kNames[kDeviceValueCount] = {
      "HardwareId", "Model", "Port", "Language", "Installer", "Package", "PrintModel", "SetupPrinter", "AutoRun"};
  return index >= 0 && index < kDeviceValueCount ? kNames[index] : nullptr;
}

size_t ReadRecords(const uint8_t* data, size_t size, DeviceValues* values, bool* ended) {
  if (ended) *ended = false;
  size_t at = 0;
  // Four bytes are enough to look for the end marker, which has no length or text; the 12 byte
  // header is checked after that.
  while (at + 4 <= size) {
    const int32_t index = ReadInt(data + at);
    if (index == kRecordsEnd) {
      if (ended) *ended = true;
      return at + 4;
    }
    if (at + 12 > size) break;
    const int32_t length = ReadInt(data + at + 4);
    // The header is known to fit here, so size - at - 12 cannot wrap below zero.
    if (length < 0 || length > kMostRecordBytes || static_cast<size_t>(length) > size - at - 12) break;
    const uint8_t* text = data + at + 12;
    if (index >= 0 && index < kDeviceValueCount) {
      // An odd length loses its last byte: 5 bytes give two characters, yet the reading still
      // moves on by 12 + 5.
      std::u16string value(static_cast<size_t>(length) / 2, u'\0');
      for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char16_t>(text[2 * i] | text[2 * i + 1] << 8);
      (*values)[index] = std::move(value);
    }
    at += 12 + static_cast<size_t>(length);
  }
  return at;
}

size_t WriteRecords(const DeviceValues& values, uint8_t* buffer, size_t size) {
  size_t needed = 4;
  for (const auto& [index, text] : values) needed += 12 + 2 * text.size();
  // One value "AB" needs 4 + 12 + 4 = 20 bytes; the same number is returned after writing, so the
  // caller must compare it with its own size.
  if (!buffer || size < needed) return needed;
  uint8_t* p = buffer;
  for (const auto& [index, text] : values) {
    WriteInt(p, index);
    WriteInt(p + 4, static_cast<int32_t>(2 * text.size()));
    WriteInt(p + 8, 0);
    p += 12;
    for (char16_t c : text) {
      *p++ = static_cast<uint8_t>(c & 0xFF);
      *p++ = static_cast<uint8_t>(c >> 8);
    }
  }
  WriteInt(p, kRecordsEnd);
  return needed;
}

}  // namespace q7
