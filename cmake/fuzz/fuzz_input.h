// What fuzz targets share: the input read as a few values and pieces, cut points for feeding a
// stream in pieces, and a check that makes a finding of a property that does not hold.
//
// A target's input is the outside data itself wherever it can be (a file, a stream of bytes), so
// that real files serve as seeds. What else a target varies (where a stream is cut, which
// lookups run) comes from a hash of the input, or from its own bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace vk::fuzz {

// A finding: the property stated by the message does not hold for this input.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

#define VK_FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::vk::fuzz::Fail(__FILE__, __LINE__, #condition))

// FNV-1a of the bytes: the same input always gets the same choices.
inline uint64_t Hash(const uint8_t* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// A small generator seeded from the input (xorshift).
class Choices {
 public:
  explicit Choices(uint64_t seed) : state_(seed | 1) {}
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // 0 .. n-1 (n > 0).
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;
};

// Lengths of pieces that add up to size, none empty: short ones, single bytes and long runs mixed.
inline std::vector<size_t> Pieces(size_t size, Choices& choices) {
  std::vector<size_t> pieces;
  while (size > 0) {
    size_t n;
    switch (choices.Below(4)) {
      case 0:
        n = 1;
        break;
      case 1:
        n = 1 + choices.Below(8);
        break;
      case 2:
        n = 1 + choices.Below(64);
        break;
      default:
        n = 1 + choices.Below(size);
        break;
    }
    if (n > size) n = size;
    pieces.push_back(n);
    size -= n;
  }
  return pieces;
}

// The input read front to back as values; reads past the end give zeros and empty pieces.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
  bool Bool() { return (Byte() & 1) != 0; }
  // At most n bytes.
  std::string_view Take(size_t n) {
    if (n > size_ - pos_) n = size_ - pos_;
    std::string_view piece(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return piece;
  }
  std::string_view Rest() { return Take(size_ - pos_); }
  size_t left() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace vk::fuzz
