/*
 * Keeps two caches for the whole process and registers them as its layout services. One holds an
 * open profile file per path, the other a short list of message sections, most recently used
 * first. Keys are lower-cased, so spellings that differ only in case share an entry.
 */
#include "data/win/layout_services_win.h"

#include <windows.h>

ProfileFile& WinProfileFileStore::Open(const CString& path) {
  CString key = path;
  key.MakeLower();
  std::unique_ptr<WinProfileFile>& file = m_files[key.ToStdWString()];
  if (!file) file = std::make_unique<WinProfileFile>(path);
  return *file;
}

CMessageSection* TextorLayoutTexts::Find(const CString& file, const CString& section) {
  // A Windows file name cannot hold "|", so file and section cannot run together into another
  // pair's key.
  CString key = file + L"|" + section;
  key.MakeLower();
  const std::wstring k = key.ToStdWString();
  for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it) {
    if (it->key != k) continue;
    m_loaded.splice(m_loaded.begin(), m_loaded, it);
    return m_loaded.front().section.get();
  }
  std::unique_ptr<CMessageSection> loaded;
  const DWORD attributes = GetFileAttributesW(file);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    loaded = std::make_unique<CMessageSection>();
    // Quietly: a layout's file need not hold every kind of section.
    if (!loaded->LoadUtf8(file, section, 0)) loaded.reset();
  }
  // A failed load is kept as null too, so repeated requests do not probe the disk again until the
  // entry drops out.
  m_loaded.push_front({k, std::move(loaded)});
  if (m_loaded.size() > kKeptSections) m_loaded.pop_back();
  return m_loaded.front().section.get();
}

bool TextorLayoutTexts::GetText(const CString& file, const CString& section, unsigned n, CString& out) {
  if (n > 0xFFFF) return false;
  CMessageSection* texts = Find(file, section);
  if (texts == nullptr) return false;
  const CString text = texts->GetText(n);
  if (text.IsEmpty()) return false;
  out = text;
  return true;
}

void InstallSystemLayoutServices() {
  static WinProfileFileStore store;
  static TextorLayoutTexts texts;
  InstallLayoutServices(&store, &texts);
}
