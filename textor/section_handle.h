// CSectionHandle: what a client's 16-bit section handle stands for (a section of a loaded file and
// the details of the installation), with the text operations: tilde and item substitution, the
// library's printf, the texts of dialogs, menus and message boxes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "format.h"
#include "records.h"

namespace textor {

class CMessageFile;
class CSection;
class Platform;

using DetailsKey = std::array<std::uint8_t, 8>;

// The key that unscrambles details files when the installation sets none.
DetailsKey DefaultDetailsKey();
// A key setting is 16 hex digits (blanks around them allowed); anything else gives the default.
DetailsKey ParseDetailsKey(std::string_view setting);
// XOR of each byte with the key (scrambling and unscrambling alike).
std::string Scramble(std::string_view field, const DetailsKey& key);

enum DetailsLimits {
  kDetailsFileBytes = 256,  // at most this much of the details file is read
};

extern const char* const kDetailsFileName;  // "SYSTEM.@PI"

// The details of an installation, read from the details file beside the message file.
class CSystemPI {
 public:
  // Reads "SYSTEM.@PI" from the folder of the message file (the current folder when the path
  // has none). A missing, short or malformed file leaves the details empty.
  bool ReadDetailsFile(const std::string& messageFilePath, const Platform& platform, const DetailsKey& key);
  bool CopyDetails(SystemPIDetails* record) const;
  void CopyFrom(const CSystemPI& other) { *this = other; }

  bool loaded() const { return loaded_; }
  const std::string& name() const { return name_; }
  const std::string& filePath() const { return filePath_; }
  const std::string& detailsPath() const { return detailsPath_; }

 private:
  bool loaded_ = false;
  std::string name_, filePath_, detailsPath_;
};

// A typed item as the core reads it: the value is as wide as a pointer (see Slot).
struct TextItem {
  std::uint16_t type = kItemText;
  std::uintptr_t value = 0;

  static TextItem Text(const char* text) { return {kItemText, reinterpret_cast<std::uintptr_t>(text)}; }
  static TextItem Number(std::uint16_t type, std::uint32_t value) { return {type, value}; }
  static TextItem Pointer(std::uint16_t type, const void* p) { return {type, reinterpret_cast<std::uintptr_t>(p)}; }
};

enum TextLimits {
  kItemAreaSize = 2048,     // item substitution result
  kItemTextMax = 511,       // characters of a text item
  kPrintfTextSize = 1024,   // message text before formatting
  kBoxTextSize = 256,       // caption or text message before formatting
  kBoxTextMax = 511,        // characters of a box's caption or text
  kPlaceholderSize = 1024,  // dialog and menu texts
  kMessageArgSize = 512,    // the text of a %m directive
};

class CSectionHandle : public CSystemPI {
 public:
  CSectionHandle(std::uint16_t number, CMessageFile* file, CSection* section, const Platform& platform)
      : number_(number), file_(file), section_(section), platform_(platform) {}

  std::uint16_t number() const { return number_; }
  CMessageFile* file() const { return file_; }
  CSection* section() const { return section_; }

  // The text with "~" replaced by the details name and "\~" by "~", cut to size - 1.
  std::string SubstituteDetails(std::string_view text, std::size_t size) const;
  // "!n" replaced by item n (nothing when n >= count), cut to size - 1.
  std::string SubstituteItems(std::string_view text, std::size_t size, const TextItem* items, std::size_t count) const;

  // Message n after the tilde substitution, cut to size - 1.
  std::string GetText(std::uint16_t n, std::size_t size) const;
  std::string GetItemListText(std::uint16_t n, std::size_t size, const TextItem* items, std::size_t count) const;
  // Length as stored, -1 for a missing message.
  int GetTextLength(std::uint16_t n) const;
  // Message n formatted with the arguments, cut to size - 1; false when a string did not fit.
  bool GetPrintfText(std::uint16_t n, std::size_t size, ArgumentSource& args, std::string* out) const;
  bool FormatPrintf(std::string_view text, ArgumentSource& args, std::string* out) const;
  // Caption and text of a message box; the caption's arguments come first.
  bool BuildMessageBox(std::uint16_t textMessage, std::uint16_t captionMessage, ArgumentSource& args, std::string* text,
                       std::string* caption) const;

  // The text a dialog item, tab or menu item gets in place of its own: "!n" (a number) gives
  // message n, a text with "~" gives itself substituted. False when it keeps its text.
  bool PlaceholderText(std::string_view current, std::string* replacement) const;

 private:
  std::string ItemText(const TextItem& item) const;

  std::uint16_t number_;
  CMessageFile* file_;
  CSection* section_;
  const Platform& platform_;
};

}  // namespace textor
