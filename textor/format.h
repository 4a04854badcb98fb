// The library's own printf: message texts are the formats, so they come from files and are not
// trusted. Only the listed conversions are accepted (%c %d %i %u %x %X, %l followed by d i u x X,
// %s, %m for another message of the section, %%), never %n; every directive's output is bounded
// by the output area, and no more arguments are read than the caller passed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace textor {

class Platform;

// One argument slot. In the 32-bit library each argument is the caller's 32-bit stack slot, a
// number or a text pointer alike; natively a pointer needs 64 bits, so a slot is as wide as a
// pointer. Numbers use its low 32 bits.
struct Slot {
  std::uintptr_t bits = 0;

  static Slot Number(std::uint32_t value) { return Slot{value}; }
  static Slot Text(const char* text) { return Slot{reinterpret_cast<std::uintptr_t>(text)}; }
  std::uint32_t number() const { return static_cast<std::uint32_t>(bits); }
  const char* text() const { return reinterpret_cast<const char*>(bits); }
};

// The caller's arguments, taken one slot at a time in the order of the directives.
class ArgumentSource {
 public:
  virtual ~ArgumentSource() = default;
  // False when the caller passed no more.
  virtual bool Next(Slot* slot) = 0;
};

// Arguments with a known count: the core's own form.
class SlotList : public ArgumentSource {
 public:
  SlotList(const Slot* slots, std::size_t count) : slots_(slots), count_(count) {}
  bool Next(Slot* slot) override {
    if (next_ >= count_) return false;
    *slot = slots_[next_++];
    return true;
  }
  std::size_t used() const { return next_; }

 private:
  const Slot* slots_;
  std::size_t count_;
  std::size_t next_ = 0;
};

enum FormatLimits {
  kFormatOutputSize = 1024,  // output area, its ending zero included
  kFormatBudget = 255,       // characters a formatting may spend
  kMaxFlagCharacters = 19,
};

// The text of message n of the same section, after the tilde substitution (the %m directive).
using MessageLookup = std::function<std::string(std::uint16_t n)>;

// Formats text with the arguments into out (at most kFormatOutputSize - 1 characters). False
// when a string argument did not fit the budget (the output is then not to be used).
bool FormatPrintf(std::string_view text, ArgumentSource& args, const MessageLookup& message, const Platform& platform,
                  std::string* out);

}  // namespace textor
