// AppPlatform: what the configuration object asks of the system: its folders, the user's
// locale, the year, its files, texts of the message file and the reports it shows.
// WindowsAppPlatform (win/app_platform_win.h) is the real one; tests give a fake.
#pragma once
#include <vector>

#include "foundation/file_system.h"
#include "platform/core/cstring.h"

// A line of a data file that could not be read as it stands.
struct FileLineProblem {
  enum Kind {
    TooFewValues,   // the record was made with what the line holds, the rest 0 or empty
    NotANumber,     // a value is not a number and was read as 0
    TooManyValues,  // values beyond the record's room were left out
    BadCount,       // a list's count line is not a number
    ListTooShort,   // a list ended before the number of lines its count gives
    ListTooLong,    // a list holds more lines than its count gives (they were read)
    OutsideLists,   // a line that belongs to no list (ignored)
    BadEncoding,    // bytes that are not UTF-8 (read with replacement characters)
  };
  int line;  // from 1
  Kind kind;
  CString text;  // the line as read, without its line end
};

class AppPlatform {
 public:
  virtual ~AppPlatform() = default;

  // The folder of the running program, ending in '\'.
  virtual CString ProgramFolder() = 0;
  // The shared application-data folder of all users, ending in '\'. False, with a text that
  // says what could not be found, when the system does not give it.
  virtual bool CommonDataFolder(CString& folder, CString& problem) = 0;
  // The user's abbreviated language name ("eng", "fra", ...); empty when the system has none.
  virtual CString UserLanguage() = 0;
  // The telephone country code of the user's locale (1 for the USA, 44 for the UK).
  virtual int UserCountry() = 0;
  // True when the user's locale measures in the US system.
  virtual bool UsesImperialMeasures() = 0;
  virtual int CurrentYear() = 0;

  virtual FileSystem& Files() = 0;

  // Message n of a section below the root message section; empty when there is none.
  virtual CString SectionText(const wchar_t* section, unsigned n) = 0;

  // Tell the user that a file could not be saved (the file keeps its previous contents).
  virtual void ReportSaveFailure(const SaveResult& result) = 0;
  // Tell the user which lines of a data file could not be read as they stand.
  virtual void ReportDamagedLines(const CString& path, const std::vector<FileLineProblem>& problems) = 0;
};
