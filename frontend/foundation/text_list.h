// Small text routines of the front-end's readers and writers:
//
//   CTextList          a list of texts that splits and joins;
//   KeyedTextFile      "Key: value" lines of the front-end's own text files ('#' and '\''
//                      start comment lines), with value fields split at commas;
//   CTextFilter        the case-insensitive filter of the list search boxes;
//   CNumberedTextList  numbers with texts, as the layout definition loader keeps them.
//
// Portable. Files are CTextFile objects opened by the caller.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/text_file.h"
#include "platform/core/cstring.h"

class CTextList {
 public:
  std::vector<CString> items;
  CString joined;  // the result of the last Join

  // Replaces the items by the pieces of the text: a separator ends a piece (an empty one too,
  // so a leading separator gives an empty first item), a run of separators counts as one,
  // and a trailing separator gives no empty item. Quotation marks are ordinary characters.
  // Returns the number of items.
  int Split(const wchar_t* text, wchar_t separator);
  // The items with the separator between them (nothing between for null); kept in joined.
  const CString& Join(const wchar_t* separator);

  int GetCount() const { return static_cast<int>(items.size()); }
  const CString& operator[](int i) const { return items[static_cast<size_t>(i)]; }
  void Add(const CString& s) { items.push_back(s); }
  void RemoveAll() { items.clear(); }
};

// Loads the string resource of a number below 65536 (a key or a filter candidate given by
// number). The Windows build installs the loader; natively such numbers give empty texts.
using ResourceTextLoader = CString (*)(unsigned id);
void SetResourceTextLoader(ResourceTextLoader loader);
CString LoadResourceTextById(unsigned id);

class KeyedTextFile {
 public:
  // One line of a file as read by ReadLines.
  struct Line {
    enum Kind { Blank, Comment, KeyValue, Malformed };
    int number;    // from 1
    CString text;  // as read, with its "\n"
    Kind kind;
    CString key, value;
    bool badEncoding;  // the bytes were not UTF-8 (see CTextFile)
  };

  CTextFile* file;
  int keyWidth;  // written keys are padded to this width (0 or less: no padding)
  CString key;   // of the last parsed line
  CString value;

  KeyedTextFile(CTextFile* f, int keyColumnWidth) : file(f), keyWidth(keyColumnWidth) {}

  // True for a key and value line (leading spaces skipped; the key is the text before the
  // first separator, untrimmed; the value starts after the blanks that follow it and ends at
  // the line's end). Blank lines, comment lines and lines without the separator give false
  // and leave key and value as they were.
  bool ParseLine(const wchar_t* line, wchar_t separator);

  // The fields of a text (up to its first CR or LF): fields end at the separator; a field
  // that starts (after blanks) with a quotation mark runs to the next one, separators
  // included, without its quotes. Flag 1: a trailing separator gives an empty last field.
  static CTextList SplitValue(const wchar_t* text, wchar_t separator, int flags);
  CTextList SplitValueAtComma() const { return SplitValue(value, L',', 0); }

  // One line: the key, padded to the key width (by at most 25 blanks), ": ", the value.
  bool WriteString(const wchar_t* keyText, const wchar_t* valueText);
  bool WriteString(unsigned keyResourceId, const wchar_t* valueText) {
    return WriteString(LoadResourceTextById(keyResourceId).GetString(), valueText);
  }
  bool WriteInt(const wchar_t* keyText, int v);
  bool WriteUnsigned(const wchar_t* keyText, unsigned v);
  bool WriteDouble(const wchar_t* keyText, double v, const wchar_t* format);

  // Every remaining line of the file, classified; none is dropped. Malformed lines (not
  // blank, not a comment, no separator) and lines with bad bytes are reported in place.
  std::vector<Line> ReadLines(wchar_t separator);
  // A line as it stands (for writing back what was read).
  bool WriteRaw(const CString& text) { return file && file->WriteString(text); }
};

// Removes trailing line feeds, carriage returns and spaces in place, never the first
// character; returns the text.
CString& TrimLineEnd(CString& text);
// The position after the leading spaces.
const wchar_t* SkipBlanks(const wchar_t* text);
// True when the text ends with the ending, letters compared without case (".WDF" ends ".wdf").
bool EndsWithNoCase(const CString& text, const wchar_t* ending);
// A file dialog's filter from a message's "Name|*.ext|" form: each '|' a NUL, and the two NULs
// that end the list after it.
std::wstring FileDialogFilter(const CString& text);

class CTextFilter {
 public:
  explicit CTextFilter(const wchar_t* text);
  // Mode 1: the filter is a prefix of the candidate; other modes: the filter's characters
  // appear in the candidate in order. Case-insensitive; an empty filter matches everything.
  bool Matches(const wchar_t* candidate, int mode) const;
  bool Matches(unsigned candidateResourceId, int mode) const {
    return Matches(LoadResourceTextById(candidateResourceId).GetString(), mode);
  }
  const CString& Text() const { return m_filter; }

 private:
  CString m_filter;
};

class CNumberedTextList {
 public:
  std::vector<int> numbers;
  CTextList texts;

  // From a list of at least three texts: numbers from the second ("12/7/30"), texts from the
  // third on. A shorter list gives no numbers and no texts.
  explicit CNumberedTextList(const CTextList& list);
  const CTextList* FindTexts(int number) const;
};
