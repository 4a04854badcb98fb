/*
 * Holds a profile file as sections and entries in vectors, in file order, and answers lookups by
 * walking them from the front without regard to case. The constructor parses text into these
 * vectors and Text() writes them out again; comments, blank lines and lines without a key are
 * dropped on the way in, so they do not come back. Reads and writes share FindSection, whose
 * pointer holds only until m_sections grows.
 */
#include "foundation/profile_file.h"

#include <algorithm>

namespace {

CString Trimmed(const CString& s) {
  CString t = s;
  return t.Trim(L" \t\r\n");
}

}  // namespace

MemoryProfileFile::MemoryProfileFile(const std::wstring& text) {
  Section* current = nullptr;
  size_t start = 0;
  // With "<=" an empty text, or one ending in a line break, yields one last blank line, which is
  // skipped; start then passes the size and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const CString line = Trimmed(CString(std::wstring_view(text).substr(start, end - start)));
    start = end + 1;
    if (line.IsEmpty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      int close = line.Find(L']');
      // Without a "]" the rest of the line is the name: "[Voices" has 7 characters, so 6 are taken
      // from position 1.
      CString name = line.Mid(1, close < 0 ? line.GetLength() - 1 : close - 1);
      // A header that comes again continues the section it named first.
      current = FindSection(name);
      if (!current) {
        m_sections.push_back({name, {}});
        current = &m_sections.back();
      }
      continue;
    }
    int eq = line.Find(L'=');
    // Drops a line without "=" (-1) and one with an empty key (0).
    if (!current || eq <= 0) continue;
    current->entries.push_back({Trimmed(line.Left(eq)), Trimmed(line.Mid(eq + 1))});
  }
}

MemoryProfileFile::Section* MemoryProfileFile::FindSection(const wchar_t* name) {
  for (Section& s : m_sections)
    if (s.name.CompareNoCase(name) == 0) return &s;
  return nullptr;
}

CString MemoryProfileFile::ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->entries)
      if (e.key.CompareNoCase(key) == 0) return e.value;
  return fallback ? CString(fallback) : CString();
}

bool MemoryProfileFile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (failWrites) return false;
  Section* s = FindSection(section);
  if (!s) {
    m_sections.push_back({section, {}});
    // Taken after push_back, which may move the sections.
    s = &m_sections.back();
  }
  for (Entry& e : s->entries)
    if (e.key.CompareNoCase(key) == 0) {
      e.value = value;
      return true;
    }
  s->entries.push_back({key, value});
  return true;
}

bool MemoryProfileFile::RemoveKey(const wchar_t* section, const wchar_t* key) {
  if (failWrites) return false;
  if (Section* s = FindSection(section))
    s->entries.erase(std::remove_if(s->entries.begin(), s->entries.end(),
                                    [key](const Entry& e) { return e.key.CompareNoCase(key) == 0; }),
                     s->entries.end());
  return true;
}

std::vector<CString> MemoryProfileFile::SectionKeys(const wchar_t* section) {
  std::vector<CString> keys;
  if (const Section* s = FindSection(section))
    for (const Entry& e : s->entries) keys.push_back(e.key);
  return keys;
}

std::wstring MemoryProfileFile::Text() const {
  std::wstring text;
  for (const Section& s : m_sections) {
    text += L"[" + s.name.ToStdWString() + L"]\r\n";
    for (const Entry& e : s.entries) text += e.key.ToStdWString() + L"=" + e.value.ToStdWString() + L"\r\n";
  }
  return text;
}
