// ProfileFile: one file in the system's profile format ("[Section]" lines, then "Key=Value"
// lines), read and written through the system's profile functions (WinProfileFile,
// win/profile_file_win.h) or held in memory (MemoryProfileFile, for tests and for text that is
// not a file). Section and key names are compared without regard to case, as the system does.
//
//   WinProfileFile voices(installFolder + L"Sound\\voice.ini");
//   for (const CString& name : voices.SectionKeys(L"Voices")) ...
//   CString dir = voices.ReadString(name, L"Directory", L"");
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/cstring.h"

class ProfileFile {
 public:
  virtual ~ProfileFile() = default;
  // The value of the key, or `fallback` when the file, the section or the key is missing.
  virtual CString ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) = 0;
  // Sets the key (the file, section and key are made when missing); false when it cannot be written.
  virtual bool WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) = 0;
  // Removes the key; true when it is gone (also when it was not there).
  virtual bool RemoveKey(const wchar_t* section, const wchar_t* key) = 0;
  // The section's key names in file order; empty when the section or the file is missing.
  virtual std::vector<CString> SectionKeys(const wchar_t* section) = 0;
};

// A profile file in memory, in file order, with an optional failure of every write.
class MemoryProfileFile : public ProfileFile {
 public:
  MemoryProfileFile() = default;
  // Reads the text of a profile file: "[Section]", "Key=Value" (blanks around the key and the
  // value are cut), ";" comment lines; lines before the first section are ignored.
  explicit MemoryProfileFile(const std::wstring& text);

  bool failWrites = false;

  CString ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) override;
  bool WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
  bool RemoveKey(const wchar_t* section, const wchar_t* key) override;
  std::vector<CString> SectionKeys(const wchar_t* section) override;
  // The whole file as text ("[Section]\r\nKey=Value\r\n" ...).
  std::wstring Text() const;

 private:
  struct Entry {
    CString key, value;
  };
  struct Section {
    CString name;
    std::vector<Entry> entries;
  };
  std::vector<Section> m_sections;

  Section* FindSection(const wchar_t* name);
};
