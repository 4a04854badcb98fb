// WinProfileFile: a profile file through the system's profile functions
// (GetPrivateProfileStringW, WritePrivateProfileStringW), by its full path.
#pragma once
#include "foundation/profile_file.h"

class WinProfileFile : public ProfileFile {
 public:
  explicit WinProfileFile(const CString& path) : m_path(path) {}
  const CString& Path() const { return m_path; }

  CString ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) override;
  bool WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
  bool RemoveKey(const wchar_t* section, const wchar_t* key) override;
  std::vector<CString> SectionKeys(const wchar_t* section) override;

 private:
  CString m_path;
};
