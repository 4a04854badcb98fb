/*
 * Reads INI text from memory and answers lookups the way the Windows profile functions do. The
 * constructor turns the bytes into UTF-8 and parses them once into sections and entries in file
 * order; after that the lookups only read. Sizes are given as buffer sizes in characters,
 * terminator included, so cutting goes through one helper that counts characters and not bytes.
 */
#include "profile.h"

#include <cstdlib>

#include "common/little_endian.h"
#include "common/utf.h"

namespace q7 {

namespace {

std::string Decode(const std::string& bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string units;
    // An odd last byte is dropped, since it makes no whole unit.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>(vk::ReadLe16(reinterpret_cast<const uint8_t*>(bytes.data() + i)));
    return vk::Utf8(units);
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  std::string text;
  // The cast keeps bytes from 0x80 up positive: 0xE9 becomes the two UTF-8 bytes C3 A9.
  for (char b : bytes) vk::AppendUtf8(text, static_cast<unsigned char>(b));  // ANSI read as Latin-1
  return text;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::string CutToCharacters(const std::string& text, size_t count) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes do not count, so a cut falls just before a lead byte and never splits a
    // character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == count) return text.substr(0, i);
    ++chars;
  }
  return text;
}

CIniText::CIniText(const std::string& bytes, bool exists) : exists_(exists) {
  const std::string text = Decode(bytes);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    // When the last line has no newline, start ends up one past the size, which stops the loop.
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      sections_.push_back(
          Section{Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
      continue;
    }
    // Entries ahead of the first section header belong nowhere and are dropped.
    if (sections_.empty()) continue;
    const size_t eq = line.find('=');
    // A line without "=" is kept as a key with an empty value, so Keys still lists it.
    Entry entry{Trim(line.substr(0, eq)), eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1))};
    // A value in matching quotes loses them, as the profile functions do.
    if (entry.value.size() >= 2 && (entry.value[0] == '"' || entry.value[0] == '\'') &&
        entry.value.back() == entry.value[0])
      entry.value = entry.value.substr(1, entry.value.size() - 2);
    sections_.back().entries.push_back(std::move(entry));
  }
}

// The first section of a name wins; entries under a later one of the same name are not found.
const CIniText::Section* CIniText::Find(const std::string& section) const {
  for (const Section& s : sections_)
    if (EqualNoCase(s.name, section)) return &s;
  return nullptr;
}

std::string CIniText::String(const std::string& section, const std::string& key, const std::string& byDefault,
                             size_t size) const {
  // Without this, size - 1 would wrap round to a huge count.
  if (size == 0) return std::string();
  const Section* s = Find(section);
  if (s)
    for (const Entry& e : s->entries)
      if (EqualNoCase(e.key, key)) return CutToCharacters(e.value, size - 1);
  return CutToCharacters(byDefault, size - 1);
}

int CIniText::Int(const std::string& section, const std::string& key, int byDefault) const {
  const std::string value = String(section, key, std::string(), 64);
  if (value.empty()) return byDefault;
  char* end = nullptr;
  const long n = std::strtol(value.c_str(), &end, 10);
  // "12abc" gives 12, and a value that does not start with a number gives 0, not the default.
  return end == value.c_str() ? 0 : static_cast<int>(n);
}

std::vector<std::string> CIniText::Keys(const std::string& section, size_t size) const {
  std::vector<std::string> keys;
  const Section* s = Find(section);
  if (!s) return keys;
  size_t used = 1;  // the list's closing terminator
  for (const Entry& e : s->entries) {
    // Keys that do not fit the buffer are left out whole.
    const size_t chars = CutToCharacters(e.key, e.key.size()).size();
    // With size 8, the keys "abc" and "de" take 1 + 4 + 3 = 8 and just fit. The first key that
    // does not fit ends the list, even if a later one is shorter.
    if (used + chars + 1 > size) break;
    used += chars + 1;
    keys.push_back(e.key);
  }
  return keys;
}

}  // namespace q7
