// Wave files made byte by byte for the tests and the fuzzer's seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vk::sound::testing {

// Builds RIFF images in memory by appending little-endian fields to a byte vector. Chunk bodies
// come first, Chunk frames and concatenates them, and File wraps the result last because its size
// field needs the finished length. Sizes are taken from the real bodies, so a test that wants a
// false one patches the bytes afterwards.
struct WaveBuilder {
  std::vector<uint8_t> bytes;
  // Needs at least four readable characters; the terminator of a literal is not copied.
  void Text(const char* four) { bytes.insert(bytes.end(), four, four + 4); }
  void U32(uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Chunk(const char* id, const std::vector<uint8_t>& body, bool pad = true) {
    Text(id);
    // The size leaves out the pad byte: a 3-byte body says 3 but takes 8 + 3 + 1 = 12 bytes.
    U32(static_cast<uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) bytes.push_back(0);
  }
  static std::vector<uint8_t> Format(uint16_t tag = 1, uint16_t channels = 1, uint32_t rate = 44100,
                                     uint32_t perSecond = 88200, uint16_t align = 2, uint16_t bits = 16) {
    WaveBuilder f;
    f.U16(tag);
    f.U16(channels);
    f.U32(rate);
    f.U32(perSecond);
    f.U16(align);
    f.U16(bits);
    return f.bytes;
  }
  static std::vector<uint8_t> Samples(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
      b[2 * i] = static_cast<uint8_t>(s[i]);
      b[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s[i]) >> 8);
    }
    return b;
  }
  // "RIFF", its size, "WAVE", then the chunks given.
  static std::vector<uint8_t> File(const std::vector<uint8_t>& chunks) {
    WaveBuilder w;
    w.Text("RIFF");
    // The 4 is for "WAVE", which the RIFF size counts: two samples give 24 + 12 + 4 = 40.
    w.U32(static_cast<uint32_t>(chunks.size() + 4));
    w.Text("WAVE");
    w.bytes.insert(w.bytes.end(), chunks.begin(), chunks.end());
    return w.bytes;
  }
  static std::vector<uint8_t> Plain(const std::vector<int16_t>& samples) {
    WaveBuilder c;
    c.Chunk("fmt ", Format());
    c.Chunk("data", Samples(samples));
    return File(c.bytes);
  }
};

}  // namespace vk::sound::testing
