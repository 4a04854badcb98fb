// CMessageFile: one loaded message file (".cmf"), its parser and its section tree.
//
// A file is byte text: numbered messages ("12 = text") under section headers ("[TOP]",
// "<SUB>" or "[[SUB]]", with up to five bases after ":" or ","), ";" comments, "\" at the end of
// a line to continue it, quotes to keep blanks and ";", and backslash escapes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "section.h"

namespace textor {

class Platform;

// Every reason a file is refused, named after its text.
enum class ParseError {
  kMessageBeforeHeaders,
  kEqualsExpected,
  kMessageAlreadyDefined,
  kTopLevelFirst,
  kPathSeparatorInName,
  kHeaderNameEmpty,
  kMissingLevel,
  kSectionAlreadyDefined,
  kBracketBeforeBase,
  kBaseNameEmpty,
  kBaseNotFound,
  kBaseIsSelf,
  kJunkAfterDeclaration,
  kNoNumber,
};

enum FileLimits {
  kLineBufferSize = 2048,  // physical and logical lines hold at most 2047 characters
  kErrorBufferSize = 512,  // every error text
};

extern const char* const kLoadFailureCaption;  // "Textor.DLL Section Load Failure"

class CMessageFile {
 public:
  CMessageFile(Platform& platform, std::string fullPath);
  CMessageFile(const CMessageFile&) = delete;
  CMessageFile& operator=(const CMessageFile&) = delete;

  // Reads and parses the file; the first error shows its box and ends the parse (false).
  bool Parse(bool showErrors);

  // The section at a dotted path below start (names in any case); an empty path is start.
  CSection* FindSection(CSection* start, std::string_view path, bool showErrors);

  void AddRef() { ++references_; }
  // One reference less; true at the last one (the caller then destroys the file).
  bool Release() { return --references_ == 0; }

  const std::string& path() const { return path_; }
  CSection* root() { return &root_; }

  // A logical line of raw text as the parser stores it (quotes, escapes, blanks, comment).
  // Exposed for the tests of the text rules; quoteOpen tells an unterminated quote.
  static std::string ProcessLogicalLine(std::string_view line, const Platform& platform, bool* quoteOpen);

 private:
  bool Open(bool showErrors);
  bool ReadPhysicalLine(std::string* line);
  std::size_t ReadLogicalLine(std::string* processed);
  bool ParseLine(const std::string& line);
  bool ParseMessage(const std::string& line);
  bool ParseHeader(const std::string& line);
  bool ParseBases(const std::string& line, std::size_t pos, CSection* section);
  bool Fail(ParseError error, const std::string& a = std::string(), const std::string& b = std::string());
  void ShowError(const std::string& text);

  Platform& platform_;
  std::string path_;
  CSection root_;
  std::uint32_t references_ = 1;
  std::FILE* file_ = nullptr;
  std::uint32_t lineCount_ = 0;
  std::string currentPath_;  // upper-case names from the top, joined by "."
  CSection* current_ = nullptr;
  int currentDepth_ = -1;  // -1: no section yet
};

}  // namespace textor
