// CTextFile: the front-end's text files, opened the way the program's run-time library opens
// them in UTF-8 text mode ("r, ccs=UTF-8" and "w, ccs=UTF-8"), but portable and exact:
//
//   - reading skips a leading UTF-8 byte-order mark and turns each CR LF into "\n"; a lone CR
//     or LF stays as it is;
//   - writing starts a new file with the byte-order mark and turns each "\n" into CR LF;
//   - a line whose bytes are not UTF-8 is still read (each bad byte becomes U+FFFD) and is
//     reported by LastLineMalformed, so a reader can warn about it and go on with the rest.
//
// A file that was written this way reads back and writes again byte for byte.
//
//   CTextFile f;
//   if (f.Open(path, CTextFile::Read))
//       for (CString line; f.ReadLine(line);) { ... }   // line ends with "\n" when it had one
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"

class CTextFile {
 public:
  enum Mode { Read, Write, Append };

  CTextFile() = default;
  ~CTextFile() { Close(); }
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  // Read loads the whole file; Write replaces it; Append adds (the mark only to an empty file).
  bool Open(const wchar_t* path, Mode mode);
  // Reading from text already in memory (the file's bytes).
  void OpenBytes(std::string_view bytes);
  // Writing into memory: WrittenBytes then holds what a new file would (the mark first), for a
  // caller that saves the file whole itself.
  void OpenMemory();
  const std::string& WrittenBytes() const { return m_written; }
  bool IsOpen() const { return m_reading || m_file != nullptr || m_memory; }
  // False when a write failed or the data could not be flushed.
  bool Close();

  // The next line with its "\n" (the last line may have none); false at the end.
  bool ReadLine(CString& line);
  int LineNumber() const { return m_lineNumber; }  // of the last line read, from 1
  bool LastLineMalformed() const { return m_lastMalformed; }
  const std::vector<int>& MalformedLines() const { return m_malformed; }

  bool WriteString(const wchar_t* text);
  bool WriteString(const CString& text) { return WriteString(text.GetString()); }
  bool Failed() const { return m_failed; }

  // The bytes a text becomes in the file (without the mark), and back.
  static std::string Encode(std::wstring_view text);

 private:
  std::FILE* m_file = nullptr;
  bool m_reading = false;
  bool m_memory = false;
  std::string m_written;  // written into memory
  bool m_failed = false;
  std::string m_bytes;  // whole file while reading
  size_t m_pos = 0;
  int m_lineNumber = 0;
  bool m_lastMalformed = false;
  std::vector<int> m_malformed;
};
