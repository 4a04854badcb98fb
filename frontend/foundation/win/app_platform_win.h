// WindowsAppPlatform: the configuration object's system on Windows: the program's folder
// (GetModuleFileNameW), the common application-data folder (CSIDL_COMMON_APPDATA), the user's
// locale (GetLocaleInfoW), the files (WinFileSystem), texts below the root message section,
// and message boxes through the modal seam. TheAppData is built on it before main.
#pragma once
#include "foundation/app_platform.h"
#include "foundation/win/win_file_system.h"

class WindowsAppPlatform : public AppPlatform {
 public:
  static WindowsAppPlatform& Instance();

  CString ProgramFolder() override;
  bool CommonDataFolder(CString& folder, CString& problem) override;
  CString UserLanguage() override;
  int UserCountry() override;
  bool UsesImperialMeasures() override;
  int CurrentYear() override;
  void LocalDate(int& day, int& month, int& year) override;
  FileSystem& Files() override { return m_files; }
  CString SectionText(const wchar_t* section, unsigned n) override;
  int ShowMessageBox(void* owner, const CString& text, const CString& caption, unsigned style) override;
  bool RandomBytes(void* out, size_t count) override;
  std::string AnsiBytes(const CString& text) override;
  void ReportSaveFailure(const SaveResult& result) override;
  void ReportDamagedLines(const CString& path, const std::vector<FileLineProblem>& problems) override;

  // The texts the reports show (section "FileErrors" below the root section; plain English
  // when the section is not loaded).
  static CString SaveFailureText(const SaveResult& result);
  static CString DamagedLinesText(const CString& path, const std::vector<FileLineProblem>& problems);

 private:
  WinFileSystem m_files;
};

// Makes the helpers that read settings read TheAppData's (the dialog helper's units follow
// ImperialMeasures). Done before main; again after a test has put its own source in place.
void UseAppDataSettings();
