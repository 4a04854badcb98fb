// The install configuration is read through the system's profile (INI) functions. This is the
// little the configuration needs of them, and a reader of INI text with their rules for the native
// tests: sections and keys without regard to case, ANSI or UTF-16LE with a byte-order mark, values
// trimmed and cut to the caller's buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/ascii.h"

namespace q7 {

class IProfile {
 public:
  virtual ~IProfile() = default;
  virtual bool Exists() const = 0;
  // The value, or the default when the key is missing; at most size - 1 characters (UTF-8 text
  // here; characters are counted as the profile functions count them).
  virtual std::string String(const std::string& section, const std::string& key, const std::string& byDefault,
                             size_t size) const = 0;
  // The value as a decimal integer (leading digits, sign allowed), else the default.
  virtual int Int(const std::string& section, const std::string& key, int byDefault) const = 0;
  // The keys of a section in file order, as many as fit a buffer of size characters.
  virtual std::vector<std::string> Keys(const std::string& section, size_t size) const = 0;
};

// The profile of INI text held in memory.
class CIniText : public IProfile {
 public:
  // The file's bytes: UTF-16LE with its byte-order mark, else ANSI (taken as Latin-1), UTF-8 with its mark.
  explicit CIniText(const std::string& bytes, bool exists = true);
  bool Exists() const override { return exists_; }
  std::string String(const std::string& section, const std::string& key, const std::string& byDefault,
                     size_t size) const override;
  int Int(const std::string& section, const std::string& key, int byDefault) const override;
  std::vector<std::string> Keys(const std::string& section, size_t size) const override;

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* Find(const std::string& section) const;

  bool exists_;
  std::vector<Section> sections_;
};

// Cuts UTF-8 text to at most count characters.
std::string CutToCharacters(const std::string& text, size_t count);
// Names of sections, keys, devices and files compare without regard to the case of ASCII letters.
using vk::EqualNoCase;

}  // namespace q7
