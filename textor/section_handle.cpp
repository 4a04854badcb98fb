/*
 * Reads the scrambled details of an installation and produces the texts a section handle gives
 * out. Message texts come from the section's lookup, pass through the tilde substitution in
 * GetText, and go from there to item substitution or printf formatting. Each stage has its own
 * size limit, applied by Cut, and the caller's size is applied last. Text is walked by whole
 * characters, since the second byte of a double-byte character can equal "~" or a backslash.
 */
#include "section_handle.h"

#include <cstdio>
#include <cstring>

#include "message_file.h"
#include "platform.h"
#include "section.h"
#include "text_util.h"

namespace textor {

const char* const kDetailsFileName = "SYSTEM.@PI";

DetailsKey DefaultDetailsKey() { return {'T', 'e', 'x', 't', 'o', 'r', '3', '2'}; }

DetailsKey ParseDetailsKey(std::string_view setting) {
  while (!setting.empty() && IsBlank(setting.front())) setting.remove_prefix(1);
  while (!setting.empty() && (IsBlank(setting.back()) || setting.back() == '\r' || setting.back() == '\n'))
    setting.remove_suffix(1);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (setting.size() != 16) return DefaultDetailsKey();
  DetailsKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    // Two digits make one byte, high digit first: "1b" gives 1 * 16 + 11 = 27. One bad digit
    // discards the whole setting rather than leaving a partly set key.
    int hi = hex(setting[2 * i]), lo = hex(setting[2 * i + 1]);
    if (hi < 0 || lo < 0) return DefaultDetailsKey();
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

// The key starts again at its first byte on each call, so every field has to be passed separately
// and from its beginning.
std::string Scramble(std::string_view field, const DetailsKey& key) {
  std::string out(field);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ key[i % key.size()]);
  return out;
}

namespace {

// The text up to its first zero byte, as a zero-ended text reads.
std::string UpToZero(std::string text) {
  std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

// Size must be at least 1. Longer text is truncated to leave room for the zero: a 50-byte field
// takes 49 characters.
void CopyField(char* field, std::size_t size, const std::string& text) {
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

bool CSystemPI::ReadDetailsFile(const std::string& messageFilePath, const Platform& platform, const DetailsKey& key) {
  *this = CSystemPI();
  std::size_t slash = messageFilePath.find_last_of("\\/");
  // The slash stays in the folder, so a file name can be appended directly; with no slash the name
  // stays relative.
  std::string folder = slash == std::string::npos ? std::string() : messageFilePath.substr(0, slash + 1);
  std::string details = folder + kDetailsFileName;

  std::FILE* f = std::fopen(details.c_str(), "rb");
  if (!f) return false;
  unsigned char bytes[kDetailsFileBytes];
  std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  if (n <= 5) return false;

  // Both fields must lie whole in what was read; a damaged file gives no details.
  std::size_t nameLength = bytes[0] | (bytes[1] << 8);
  // The 4 covers both length fields. With a name of 3 bytes the second length lies at bytes 5 and
  // 6, so 7 bytes must have been read before it is looked at.
  if (nameLength >= kDetailsFileBytes || 4 + nameLength > n) return false;
  std::size_t fileLength = bytes[2 + nameLength] | (bytes[3 + nameLength] << 8);
  if (fileLength >= kDetailsFileBytes || 4 + nameLength + fileLength > n) return false;
  std::string name = Scramble(std::string_view(reinterpret_cast<char*>(bytes) + 2, nameLength), key);
  std::string file = Scramble(std::string_view(reinterpret_cast<char*>(bytes) + 4 + nameLength, fileLength), key);

  int error = 0;
  std::string fullFile, fullDetails;
  // The stored file name is taken relative to the message file's folder. When no full path can be
  // formed, the joined path is used as it is.
  if (!platform.FullPath(folder + UpToZero(file), false, &fullFile, &error)) fullFile = folder + UpToZero(file);
  if (!platform.FullPath(details, false, &fullDetails, &error)) fullDetails = details;
  // The members are set only after every check has passed, so a failed read leaves them as cleared
  // at the start.
  name_ = UpToZero(name);
  filePath_ = fullFile;
  detailsPath_ = fullDetails;
  loaded_ = true;
  return true;
}

bool CSystemPI::CopyDetails(SystemPIDetails* record) const {
  // Clearing comes first, so the caller gets a zeroed record even when the answer is false, and no
  // stale bytes follow the texts.
  std::memset(record, 0, sizeof *record);
  if (!loaded_) return false;
  CopyField(record->name, sizeof record->name, name_);
  CopyField(record->filePath, sizeof record->filePath, filePath_);
  CopyField(record->detailsPath, sizeof record->detailsPath, detailsPath_);
  return true;
}

std::string CSectionHandle::SubstituteDetails(std::string_view text, std::size_t size) const {
  std::string out;
  // The loop may overshoot, because a name is appended whole; the final Cut brings the result down
  // to size. An inserted name is not scanned again, so a "~" inside it stays.
  for (std::size_t i = 0; i < text.size() && out.size() < size;) {
    std::size_t len = CharLength(text, i, platform_);
    if (len == 1 && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '~') {
      out.push_back('~');
      i += 2;
    } else if (len == 1 && text[i] == '~') {
      out += name();
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return Cut(std::move(out), size);
}

std::string CSectionHandle::ItemText(const TextItem& item) const {
  std::uint16_t type = item.type;
  // Only the low 32 bits serve the number types. Text and pointer types go back to item.value,
  // which keeps the full pointer width.
  std::uint32_t value = static_cast<std::uint32_t>(item.value);
  if (type >= kItemPointerFirst && type <= kItemPointerLast) {
    // A pointer to a value of the type six below; read only what the caller's memory holds.
    type = static_cast<std::uint16_t>(type - 6);
    const void* p = reinterpret_cast<const void*>(item.value);
    std::size_t width = (type == kItemLong || type == kItemULong)     ? 4
                        : (type == kItemShort || type == kItemUShort) ? 2
                                                                      : 1;
    if (!p || !platform_.CanRead(p, width)) return std::string();
    std::uint8_t raw[4] = {0, 0, 0, 0};
    // Copied bytewise because the caller's pointer need not be aligned. The low byte comes first:
    // FE FF read as a signed short gives 0xFFFE, which is printed as -2.
    std::memcpy(raw, p, width);
    value = static_cast<std::uint32_t>(raw[0] | (raw[1] << 8) | (raw[2] << 16)) |
            (static_cast<std::uint32_t>(raw[3]) << 24);
  }
  switch (type) {
    case kItemText: {
      const char* text = reinterpret_cast<const char*>(item.value);
      if (!text) return std::string();
      return std::string(text, platform_.ReadableLength(text, kItemTextMax));
    }
    case kItemLong:
      return std::to_string(static_cast<std::int32_t>(value));
    case kItemShort:
      return std::to_string(static_cast<std::int16_t>(value & 0xFFFF));
    case kItemULong:
      return std::to_string(value);
    case kItemUShort:
      return std::to_string(value & 0xFFFF);
    case kItemChar:
      // A zero character adds nothing, since a zero byte would end the text early for a reader of
      // zero-ended text.
      return (value & 0xFF) ? std::string(1, static_cast<char>(value & 0xFF)) : std::string();
    case kItemByte:
      return std::to_string(value & 0xFF);
    default:
      return std::string();
  }
}

std::string CSectionHandle::SubstituteItems(std::string_view text, std::size_t size, const TextItem* items,
                                            std::size_t count) const {
  std::string out;
  for (std::size_t i = 0; i < text.size() && out.size() < kItemAreaSize - 1;) {
    std::size_t len = CharLength(text, i, platform_);
    if (len == 1 && text[i] == '!' && i + 1 < text.size() && IsDigit(text[i + 1])) {
      std::size_t pos = i + 1;
      std::uint32_t n = ReadNumber(text, &pos);
      // A reference past the end of the list is dropped from the text, and item text is not
      // scanned for further references. A "!" without a digit after it is kept.
      if (n < count) out += ItemText(items[n]);
      i = pos;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  // Two limits apply in turn: 2047 characters for the item area, then the caller's size, so a
  // larger size cannot get more than the area holds.
  return Cut(Cut(std::move(out), kItemAreaSize), size);
}

std::string CSectionHandle::GetText(std::uint16_t n, std::size_t size) const {
  return SubstituteDetails(section_->FindMessage(n), size);
}

std::string CSectionHandle::GetItemListText(std::uint16_t n, std::size_t size, const TextItem* items,
                                            std::size_t count) const {
  // The whole text is substituted before the caller's size cuts it: cut first, a reference
  // such as "!12" could lose a digit and name another item.
  return SubstituteItems(GetText(n, kItemAreaSize), size, items, count);
}

// Measures the text found after redirections but before "~" is replaced, so GetText may return a
// different length. An empty message gives 0, which sets it apart from a missing one.
int CSectionHandle::GetTextLength(std::uint16_t n) const {
  const std::string& text = section_->FindMessage(n);
  return CSection::IsMissing(text) ? -1 : static_cast<int>(text.size());
}

bool CSectionHandle::FormatPrintf(std::string_view text, ArgumentSource& args, std::string* out) const {
  MessageLookup message = [this](std::uint16_t n) { return GetText(n, kMessageArgSize); };
  // The namespace is needed: inside the class the plain name means this method, which hides the
  // free function.
  return textor::FormatPrintf(text, args, message, platform_, out);
}

bool CSectionHandle::GetPrintfText(std::uint16_t n, std::size_t size, ArgumentSource& args, std::string* out) const {
  // Formatting goes to a local string, so the caller's text is untouched on failure.
  std::string formatted;
  if (!FormatPrintf(GetText(n, kPrintfTextSize), args, &formatted)) return false;
  *out = Cut(std::move(formatted), size);
  return true;
}

bool CSectionHandle::BuildMessageBox(std::uint16_t textMessage, std::uint16_t captionMessage, ArgumentSource& args,
                                     std::string* text, std::string* caption) const {
  // Both calls draw on the same argument source, so swapping them would hand the caption's
  // arguments to the text. If the second call fails, the caption has already been written.
  if (!FormatPrintf(GetText(captionMessage, kBoxTextSize), args, caption)) return false;
  if (!FormatPrintf(GetText(textMessage, kBoxTextSize), args, text)) return false;
  *caption = Cut(std::move(*caption), kBoxTextMax + 1);
  *text = Cut(std::move(*text), kBoxTextMax + 1);
  return true;
}

// A leading "!12" replaces the entire text with message 12, and whatever follows the number is
// dropped.
bool CSectionHandle::PlaceholderText(std::string_view current, std::string* replacement) const {
  if (current.size() > 1 && current[0] == '!' && IsDigit(current[1])) {
    std::size_t pos = 1;
    *replacement = GetText(static_cast<std::uint16_t>(ReadNumber(current, &pos)), kPlaceholderSize);
    return true;
  }
  for (std::size_t i = 0; i < current.size(); i += CharLength(current, i, platform_)) {
    // An escaped tilde counts too: "a\~b" is replaced by "a~b", which removes the backslash.
    if (CharLength(current, i, platform_) == 1 && current[i] == '~') {
      *replacement = SubstituteDetails(current, kPlaceholderSize);
      return true;
    }
  }
  return false;
}

}  // namespace textor
