#include "format.h"

#include <cstdio>

#include "platform.h"
#include "text_util.h"

namespace textor {

namespace {

constexpr std::size_t kArea = kFormatOutputSize - 1;
constexpr unsigned kMaxField = kArea;  // wider fields could never be shown

// Flags, width and precision of one directive, parsed from its flag characters.
struct Spec {
  bool valid = true;
  bool left = false, alternate = false, zero = false;
  unsigned width = 0;
  bool hasPrecision = false;
  unsigned precision = 0;
};

unsigned ReadField(std::string_view s, std::size_t* i) {
  unsigned value = 0;
  while (*i < s.size() && IsDigit(s[*i])) {
    value = value * 10 + static_cast<unsigned>(s[*i] - '0');
    if (value > kMaxField) value = kMaxField;
    ++*i;
  }
  return value;
}

Spec ParseSpec(std::string_view flags) {
  Spec spec;
  std::size_t i = 0;
  for (; i < flags.size(); ++i) {
    if (flags[i] == '-')
      spec.left = true;
    else if (flags[i] == '#')
      spec.alternate = true;
    else if (flags[i] == '0')
      spec.zero = true;
    else
      break;
  }
  spec.width = ReadField(flags, &i);
  if (i < flags.size() && flags[i] == '.') {
    ++i;
    spec.hasPrecision = true;
    spec.precision = ReadField(flags, &i);
  }
  spec.valid = i == flags.size();  // "5-3" or "1.2.3" are no directive
  return spec;
}

std::string Pad(std::string body, const Spec& spec) {
  if (body.size() < spec.width) {
    std::string fill(spec.width - body.size(), ' ');
    body = spec.left ? body + fill : fill + body;
  }
  return body;
}

// An integer through the C formatter, with a directive rebuilt from the parsed spec so that only
// defined combinations reach it.
std::string FormatInteger(const Spec& spec, char conversion, std::uint32_t value) {
  std::string directive = "%";
  if (spec.left) directive += '-';
  if (spec.alternate && (conversion == 'x' || conversion == 'X')) directive += '#';
  if (spec.zero) directive += '0';
  if (spec.width) directive += std::to_string(spec.width);
  if (spec.hasPrecision) directive += "." + std::to_string(spec.precision);
  directive += conversion;
  char buffer[2 * kMaxField + 64];
  int n =
      (conversion == 'd' || conversion == 'i')
          ? std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<int>(static_cast<std::int32_t>(value)))
          : std::snprintf(buffer, sizeof buffer, directive.c_str(), static_cast<unsigned>(value));
  if (n < 0) return std::string();
  return std::string(buffer,
                     static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1);
}

}  // namespace

bool FormatPrintf(std::string_view text, ArgumentSource& args, const MessageLookup& message, const Platform& platform,
                  std::string* out) {
  out->clear();
  long budget = kFormatBudget;
  std::size_t pos = 0;
  auto emit = [&](const std::string& produced) {
    std::size_t room = kArea - out->size();
    out->append(produced, 0, produced.size() < room ? produced.size() : room);
    budget -= static_cast<long>(produced.size());
  };

  while (pos < text.size() && budget > 0) {
    // Literal text up to and including the next "%".
    std::size_t limit = text.size() - pos;
    if (static_cast<long>(limit) > budget) limit = static_cast<std::size_t>(budget);
    std::size_t percent = text.substr(pos, limit).find('%');
    if (percent == std::string_view::npos) {
      emit(std::string(text.substr(pos, limit)));
      break;
    }
    emit(std::string(text.substr(pos, percent)));
    budget -= 1;  // the "%" itself
    pos += percent + 1;

    std::size_t flagsStart = pos;
    while (pos < text.size() && (IsDigit(text[pos]) || text[pos] == '-' || text[pos] == '#' || text[pos] == '.')) ++pos;
    if (pos - flagsStart > kMaxFlagCharacters || pos >= text.size()) break;
    Spec spec = ParseSpec(text.substr(flagsStart, pos - flagsStart));
    char letter = text[pos++];
    char lower = static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter);

    Slot slot;
    switch (lower) {
      case '%':
        emit("%");
        break;
      case 'c':
        if (args.Next(&slot) && spec.valid) {
          char c = static_cast<char>(slot.number() & 0xFF);
          emit(c ? Pad(std::string(1, c), spec) : std::string());
        }
        break;
      case 'd':
      case 'i':
      case 'u':
      case 'x':
        if (args.Next(&slot) && spec.valid)
          emit(FormatInteger(spec, lower == 'x' ? letter : lower, slot.number() & 0xFFFF));
        break;
      case 'l': {
        // %ld %li %lu %lx %lX take all 32 bits; anything else after "l" (%ln, %ls, ...) is refused.
        char next = pos < text.size() ? text[pos] : '\0';
        if (pos < text.size()) ++pos;
        char conversion = static_cast<char>(next == 'D' || next == 'I' || next == 'U' ? next - 'A' + 'a' : next);
        if (conversion != 'd' && conversion != 'i' && conversion != 'u' && conversion != 'x' && conversion != 'X')
          break;
        if (args.Next(&slot) && spec.valid) emit(FormatInteger(spec, conversion, slot.number()));
        break;
      }
      case 'm':
      case 's': {
        if (!args.Next(&slot) || !spec.valid) break;
        std::string body;
        if (lower == 'm') {
          body = message(static_cast<std::uint16_t>(slot.number() & 0xFFFF));
        } else if (slot.text()) {
          std::size_t max = spec.hasPrecision && spec.precision < kArea ? spec.precision : kArea;
          body.assign(slot.text(), platform.ReadableLength(slot.text(), max));
        }
        if (spec.hasPrecision && body.size() > spec.precision) body.resize(spec.precision);
        if (static_cast<long>(body.size()) > budget) return false;
        emit(Pad(body, spec));
        break;
      }
      default:
        // Unknown letters print nothing and take no argument; a double-byte letter goes whole.
        if (pos < text.size() && platform.IsLeadByte(static_cast<unsigned char>(letter))) ++pos;
        break;
    }
  }
  return true;
}

}  // namespace textor
