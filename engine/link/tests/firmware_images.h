// Firmware images made for these tests (never firmware from elsewhere) and their Intel-hex text:
// an information block at 0xF000 first, then the code from address 0, then the end record. The
// code starts with the stamp by which the emulated unit knows what it runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imager_programming.h"

namespace vk::link::testing {

inline std::string HexRecord(uint16_t address, uint8_t type, const uint8_t* data, size_t count) {
  char text[16];
  std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(count), address, type);
  std::string line = text;
  uint32_t sum = static_cast<uint32_t>(count) + (address >> 8) + (address & 0xFF) + type;
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, "%02X", data[i]);
    line += text;
    sum += data[i];
  }
  std::snprintf(text, sizeof text, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + text;
}

inline std::string HexEnd() { return ":00000001FF\n"; }

// Data records of bytes from address on, 16 a record.
inline std::string HexData(uint16_t address, const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 16) {
    const size_t n = bytes.size() - at < 16 ? bytes.size() - at : 16;
    text += HexRecord(static_cast<uint16_t>(address + at), 0, bytes.data() + at, n);
  }
  return text;
}

inline std::vector<uint8_t> InfoBlock(uint8_t type, uint8_t version, const std::string& description) {
  std::vector<uint8_t> info = {type, version};
  info.insert(info.end(), description.begin(), description.end());
  info.push_back(0);
  return info;
}

// A whole file: information block (when type or version is not 0) and code.
inline std::string HexFile(uint8_t type, uint8_t version, const std::string& description,
                           const std::vector<uint8_t>& code) {
  std::string text;
  if (type != 0 || version != 0) text += HexData(0xF000, InfoBlock(type, version, description));
  return text + HexData(0, code) + HexEnd();
}

// Code of size bytes: the stamp, then a pattern that differs from page to page.
inline std::vector<uint8_t> StampedCode(uint8_t type, uint8_t version, uint8_t third, uint8_t fourth, size_t size) {
  std::vector<uint8_t> code(size);
  for (size_t i = 0; i < size; ++i) code[i] = static_cast<uint8_t>((i * 7 + i / 16) & 0x7F);
  const uint8_t stamp[kImageStampLength] = {kImageStampMagic[0], kImageStampMagic[1], type, version, third, fourth};
  for (size_t i = 0; i < kImageStampLength && i < size; ++i) code[i] = stamp[i];
  return code;
}

inline std::vector<uint8_t> ImagerCode(uint8_t type, uint8_t version, uint16_t calibration, size_t size) {
  return StampedCode(type, version, static_cast<uint8_t>(calibration), static_cast<uint8_t>(calibration >> 8), size);
}

inline std::vector<uint8_t> ControllerCode(uint8_t version, uint8_t second, size_t size) {
  return StampedCode(128, version, second, 0, size);
}

inline bool WriteText(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace vk::link::testing
