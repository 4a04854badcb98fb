#include "message_file.h"

#include <cerrno>
#include <cstring>

#include "common/hex.h"
#include "platform.h"
#include "text_util.h"

namespace textor {

const char* const kLoadFailureCaption = "Textor.DLL Section Load Failure";

namespace {

bool BelowBang(char c) { return static_cast<unsigned char>(c) < static_cast<unsigned char>('!'); }

std::string Reason(ParseError error, const std::string& a, const std::string& b) {
  switch (error) {
    case ParseError::kMessageBeforeHeaders:
      return "Message defined before any headers";
    case ParseError::kEqualsExpected:
      return "'=' expected after message number";
    case ParseError::kMessageAlreadyDefined:
      return "Message " + a + " already defined in section " + b;
    case ParseError::kTopLevelFirst:
      return "Top level section must be defined before sub-sections";
    case ParseError::kPathSeparatorInName:
      return "Section name '" + a + "' contains the path separator '.'";
    case ParseError::kHeaderNameEmpty:
      return "Header name is empty";
    case ParseError::kMissingLevel:
      return "'" + a + "' must be defined before a sub-section";
    case ParseError::kSectionAlreadyDefined:
      return "Section '" + a + "' already defined";
    case ParseError::kBracketBeforeBase:
      return "'[' missing before base section name";
    case ParseError::kBaseNameEmpty:
      return "Base section name is empty";
    case ParseError::kBaseNotFound:
      return "Base section '" + a + "' not found";
    case ParseError::kBaseIsSelf:
      return "Base section cannot be the same as defined section";
    case ParseError::kJunkAfterDeclaration:
      return "Junk found after section declaration";
    case ParseError::kNoNumber:
      return "Message definition doesn't start with a number";
  }
  return std::string();
}

// The path without its last component (cut at the last "."), or empty.
std::string WithoutLastComponent(const std::string& path) {
  std::size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

}  // namespace

CMessageFile::CMessageFile(Platform& platform, std::string fullPath)
    : platform_(platform), path_(std::move(fullPath)), root_(std::string(), nullptr) {}

void CMessageFile::ShowError(const std::string& text) {
  platform_.ShowBox(nullptr, Cut(text, kErrorBufferSize), kLoadFailureCaption, kBoxIconError);
}

bool CMessageFile::Fail(ParseError error, const std::string& a, const std::string& b) {
  ShowError(FormatText(kErrorBufferSize, "Error on line %u of %s\n", static_cast<unsigned>(lineCount_), path_.c_str()) +
            Reason(error, a, b));
  return false;
}

bool CMessageFile::Open(bool showErrors) {
  file_ = std::fopen(path_.c_str(), "rb");
  if (file_) return true;
  int error = errno;
  if (showErrors) ShowError(path_ + "\n\n" + std::strerror(error));
  return false;
}

bool CMessageFile::ReadPhysicalLine(std::string* line) {
  // As a 2048-byte line buffer reads: up to the line end, or 2047 characters of a longer line.
  line->clear();
  int c;
  while (line->size() < kLineBufferSize - 1 && (c = std::getc(file_)) != EOF) {
    line->push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line->empty();
}

std::size_t CMessageFile::ReadLogicalLine(std::string* processed) {
  std::string logical, raw;
  std::size_t appended = 0;
  while (ReadPhysicalLine(&raw)) {
    ++lineCount_;
    std::size_t first = 0, end = raw.size();
    while (first < end && BelowBang(raw[first])) ++first;
    while (end > first && BelowBang(raw[end - 1])) --end;
    std::string_view line(raw.data() + first, end - first);
    if ((line.empty() && appended == 0) || (!line.empty() && line[0] == ';')) continue;
    ++appended;

    // A final "\" continues the line, unless it is the second byte of a double-byte character.
    bool continued = false;
    if (!line.empty()) {
      std::size_t i = 0, last = 0;
      while (i < line.size()) {
        last = i;
        i += CharLength(line, i, platform_);
      }
      continued = last == line.size() - 1 && line[last] == '\\';
    }
    if (continued) line.remove_suffix(1);
    std::size_t room = kLineBufferSize - 1 - logical.size();
    logical.append(line.data(), line.size() < room ? line.size() : room);
    if (!continued) break;
  }
  if (appended == 0) return 0;

  bool quoteOpen = false;
  *processed = ProcessLogicalLine(logical, platform_, &quoteOpen);
  if (quoteOpen) {
    ShowError(FormatText(kErrorBufferSize, "Error on line %u of %s\nMessage requires closing \"",
                         static_cast<unsigned>(lineCount_), path_.c_str()));
  }
  return appended;
}

std::string CMessageFile::ProcessLogicalLine(std::string_view s, const Platform& platform, bool* quoteOpen) {
  std::string out;
  bool quoting = false;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    char c = s[i];
    if (CharLength(s, i, platform) == 2) {
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    if (!quoting && c == ';') break;
    if (c == '"') {
      if (i + 1 < n && s[i + 1] == '"') {
        out.push_back('"');
        i += 2;
      } else {
        quoting = !quoting;
        ++i;
      }
      continue;
    }
    if (!quoting && IsBlank(c)) {
      std::size_t j = i;
      while (j < n && IsBlank(s[j])) ++j;
      if (j < n && s[j] != ';') out.append(j - i, ' ');
      i = j;
      continue;
    }
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Backslash escapes.
    if (i + 1 >= n) {
      ++i;
      continue;
    }
    char e = s[i + 1];
    if (CharLength(s, i + 1, platform) == 2) {
      out.append(s.substr(i + 1, 2));
      i += 3;
      continue;
    }
    if (e == '0') {
      std::size_t pos = i + 1;
      out.push_back(static_cast<char>(ReadNumber(s, &pos) & 0xFF));
      i = pos;
      continue;
    }
    if ((e == 'x' || e == 'X') && i + 2 < n && vk::HexDigit(s[i + 2]) >= 0) {
      std::size_t pos = i + 2;
      std::uint32_t value = 0;
      while (pos < n && vk::HexDigit(s[pos]) >= 0) {
        value = ((value << 4) | static_cast<std::uint32_t>(vk::HexDigit(s[pos]))) & 0xFFFF;  // one byte is kept
        ++pos;
      }
      out.push_back(static_cast<char>(value & 0xFF));
      i = pos;
      continue;
    }
    switch (e) {
      case 'a':
        out.push_back('\a');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'e':
        out.push_back('\x1B');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'v':
        out.push_back('\v');
        break;
      case '~':
        out.append("\\~");
        break;  // left for the tilde substitution: a literal tilde
      default:
        out.push_back(e);
        break;  // other letters, "\\", "\"", "\;" and the rest
    }
    i += 2;
  }
  if (quoteOpen) *quoteOpen = quoting;
  return out;
}

bool CMessageFile::Parse(bool showErrors) {
  if (!Open(showErrors)) return false;
  lineCount_ = 0;
  currentPath_.clear();
  current_ = nullptr;
  currentDepth_ = -1;
  bool ok = true;
  std::string line;
  while (ReadLogicalLine(&line) > 0) {
    if (line.empty()) continue;
    if (!ParseLine(line)) {
      ok = false;
      break;
    }
  }
  std::fclose(file_);
  file_ = nullptr;
  return ok;
}

bool CMessageFile::ParseLine(const std::string& line) {
  if (IsDigit(line[0])) return ParseMessage(line);
  if (line[0] == '[' || line[0] == '<') return ParseHeader(line);
  return Fail(ParseError::kNoNumber);
}

bool CMessageFile::ParseMessage(const std::string& line) {
  if (currentDepth_ < 0) return Fail(ParseError::kMessageBeforeHeaders);
  std::size_t pos = 0;
  std::uint16_t number = static_cast<std::uint16_t>(ReadNumber(line, &pos));
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos >= line.size() || line[pos] != '=') return Fail(ParseError::kEqualsExpected);
  if (!current_->AddMessage(number, line.substr(pos + 1)))
    return Fail(ParseError::kMessageAlreadyDefined, std::to_string(number), currentPath_);
  return true;
}

bool CMessageFile::ParseHeader(const std::string& line) {
  if (currentDepth_ < 0 && line[0] == '<') return Fail(ParseError::kTopLevelFirst);
  std::size_t i = 0;
  while (i < line.size() && (line[i] == '[' || line[i] == '<')) ++i;
  int depth = static_cast<int>(i) - (line[0] == '[' ? 1 : 0);

  std::size_t start = i;
  bool hasDot = false;
  while (i < line.size() && line[i] != ']' && line[i] != '>') {
    std::size_t len = CharLength(line, i, platform_);
    if (len == 1 && line[i] == '.') hasDot = true;
    i += len;
  }
  std::string name = line.substr(start, i - start);
  while (i < line.size() && (IsBlank(line[i]) || line[i] == ']' || line[i] == '>')) ++i;
  if (hasDot) return Fail(ParseError::kPathSeparatorInName, name);
  if (name.empty()) return Fail(ParseError::kHeaderNameEmpty);
  name = UpperCase(name, platform_);

  // The parent: the current section one level up, or as many levels up as the header climbs.
  CSection* parent = &root_;
  if (currentDepth_ >= 0) {
    if (depth > currentDepth_ + 1) {
      // Names the section that would own the missing level.
      std::string owner = WithoutLastComponent(currentPath_);
      return Fail(ParseError::kMissingLevel, owner.empty() ? currentPath_ : owner);
    }
    parent = current_;
    for (int drop = depth <= currentDepth_ ? currentDepth_ - depth + 1 : 0; drop > 0; --drop) {
      currentPath_ = WithoutLastComponent(currentPath_);
      if (parent->parent()) parent = parent->parent();
    }
  }

  std::string fullPath = currentPath_.empty() ? name : currentPath_ + "." + name;
  CSection* section = parent->AddSubSection(name);
  if (!section) return Fail(ParseError::kSectionAlreadyDefined, fullPath);
  if (!ParseBases(line, i, section)) return false;

  currentPath_ = fullPath;
  current_ = section;
  currentDepth_ = depth;
  return true;
}

bool CMessageFile::ParseBases(const std::string& line, std::size_t pos, CSection* section) {
  auto skipBlanks = [&] {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
  };
  skipBlanks();
  while (pos < line.size()) {
    if (line[pos] != ',' && line[pos] != ':') return Fail(ParseError::kJunkAfterDeclaration);
    ++pos;
    skipBlanks();
    if (pos >= line.size() || line[pos] != '[') return Fail(ParseError::kBracketBeforeBase);
    std::size_t start = ++pos;
    while (pos < line.size() && line[pos] != ']') pos += CharLength(line, pos, platform_);
    std::string basePath = UpperCase(line.substr(start, pos - start), platform_);
    if (pos < line.size()) ++pos;
    if (basePath.empty()) return Fail(ParseError::kBaseNameEmpty);
    CSection* base = FindSection(&root_, basePath, true);
    if (!base) return Fail(ParseError::kBaseNotFound, basePath);
    if (base == section) return Fail(ParseError::kBaseIsSelf);
    if (!section->AddBase(base)) {
      ShowError(FormatText(kErrorBufferSize, "Too many base sections defined for %s\nUp to %d bases are allowed",
                           section->name().c_str(), static_cast<int>(kMaxBases)));
    }
    skipBlanks();
  }
  return true;
}

CSection* CMessageFile::FindSection(CSection* start, std::string_view path, bool showErrors) {
  CSection* section = start;
  std::size_t pos = 0;
  while (pos <= path.size() && !path.empty()) {
    std::size_t end = pos;
    while (end < path.size() && path[end] != '.') end += CharLength(path, end, platform_);
    std::string name = UpperCase(path.substr(pos, end - pos), platform_);
    CSection* next = section->SubSection(name);
    if (!next) {
      if (showErrors) {
        if (section == &root_)
          ShowError(
              FormatText(kErrorBufferSize, "Top level section '%s' not found in %s", name.c_str(), path_.c_str()));
        else
          ShowError(FormatText(kErrorBufferSize, "Sub-section '%s' not found in section '%s', in file %s", name.c_str(),
                               section->name().c_str(), path_.c_str()));
      }
      return nullptr;
    }
    section = next;
    pos = end + 1;
  }
  return section;
}

}  // namespace textor
