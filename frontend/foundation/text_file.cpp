/*
 * Reads and writes UTF-8 text files, in memory or on disk, with line ends converted at the border.
 * Reading loads all bytes first and ReadLine then walks through them with m_pos; writing encodes
 * each text and passes it to the file or to m_written. Opening in any way closes what was open
 * before, and a write error stays in m_failed until Close reports it.
 */
#include "foundation/text_file.h"

#include <cwchar>

namespace {

const char kMark[] = "\xEF\xBB\xBF";

std::FILE* OpenPath(const wchar_t* path, const char* mode) {
#ifdef _WIN32
  std::wstring m(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path, m.c_str());
#else
  return std::fopen(CString(path).ToUtf8().c_str(), mode);
#endif
}

}  // namespace

bool CTextFile::Open(const wchar_t* path, Mode mode) {
  Close();
  // Reset only after Close, which reads the flag but does not clear it.
  m_failed = false;
  m_lineNumber = 0;
  m_malformed.clear();
  if (!path) return false;
  if (mode == Read) {
    std::FILE* f = OpenPath(path, "rb");
    if (!f) return false;
    std::string bytes;
    char buf[16384];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    // The error state has to be read before fclose ends the stream; after an error, no part of the
    // file is offered for reading.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    OpenBytes(bytes);
    return true;
  }
  m_file = OpenPath(path, mode == Write ? "wb" : "ab");
  if (!m_file) return false;
  // In append mode the position before the first write is not fixed by the standard, so it is
  // moved to the end before ftell decides whether the file is empty.
  if (mode == Write || (std::fseek(m_file, 0, SEEK_END) == 0 && std::ftell(m_file) == 0))
    m_failed = std::fwrite(kMark, 1, 3, m_file) != 3;
  return true;
}

void CTextFile::OpenBytes(std::string_view bytes) {
  Close();
  m_bytes.assign(bytes.data(), bytes.size());
  // Fewer than three bytes never compare equal, so short and empty input starts at 0.
  m_pos = m_bytes.compare(0, 3, kMark) == 0 ? 3 : 0;
  m_reading = true;
  m_lineNumber = 0;
  m_malformed.clear();
}

void CTextFile::OpenMemory() {
  Close();
  m_failed = false;
  m_lineNumber = 0;
  m_malformed.clear();
  m_memory = true;
  m_written = kMark;
}

// Leaves m_written alone, so WrittenBytes can still be read after closing.
bool CTextFile::Close() {
  bool ok = !m_failed;
  m_memory = false;
  if (m_file) {
    if (std::fclose(m_file) != 0) ok = false;
    m_file = nullptr;
  }
  m_reading = false;
  m_bytes.clear();
  m_pos = 0;
  return ok;
}

bool CTextFile::ReadLine(CString& line) {
  if (!m_reading || m_pos >= m_bytes.size()) return false;
  // "a\r\nb" gives "a\n" and then "b". A line feed at the very end does not produce another, empty
  // line.
  size_t end = m_bytes.find('\n', m_pos);
  std::string raw = m_bytes.substr(m_pos, end == std::string::npos ? std::string::npos : end + 1 - m_pos);
  m_pos = end == std::string::npos ? m_bytes.size() : end + 1;
  // CR LF is one line feed; a CR elsewhere stays.
  if (raw.size() >= 2 && raw[raw.size() - 1] == '\n' && raw[raw.size() - 2] == '\r') raw.erase(raw.size() - 2, 1);
  line = CString::FromUtf8(raw);
  ++m_lineNumber;
  // Text that is UTF-8 converts back to the same bytes; anything else does not.
  m_lastMalformed = line.ToUtf8() != raw;
  if (m_lastMalformed) m_malformed.push_back(m_lineNumber);
  return true;
}

std::string CTextFile::Encode(std::wstring_view text) {
  std::string out;
  size_t start = 0;
  // Runs one step past the last character so that the piece after the final "\n" is added too,
  // without a line end.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == L'\n') {
      out += CString(text.substr(start, i - start)).ToUtf8();
      if (i < text.size()) out += "\r\n";
      start = i + 1;
    }
  }
  return out;
}

bool CTextFile::WriteString(const wchar_t* text) {
  if (m_memory && text) {
    m_written += Encode(text);
    return true;
  }
  if (!m_file || !text) return false;
  std::string bytes = Encode(text);
  // Once set, the flag makes each later write to this file return false, even if its own bytes
  // went out.
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) m_failed = true;
  return !m_failed;
}
