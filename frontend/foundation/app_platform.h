// AppPlatform: what the configuration object asks of the system: its folders, the user's
// locale, the year, its files, texts of the message file, the reports it shows and message
// boxes.
// WindowsAppPlatform (win/app_platform_win.h) is the real one; tests give a fake.
#pragma once
#include <cstddef>
#include <string>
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

// Styles and answers of AppPlatform::ShowMessageBox: the system's own numbers (MB_*, ID*), so
// portable code can ask without the system's headers.
namespace msgbox {
enum Style : unsigned {
  kOk = 0x0,
  kOkCancel = 0x1,
  kYesNo = 0x4,
  kRetryCancel = 0x5,
  kCancelTryContinue = 0x6,
  kIconError = 0x10,
  kIconQuestion = 0x20,
  kIconWarning = 0x30,
  kIconInformation = 0x40,
  kDefButton2 = 0x100,
};
enum Answer : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7, kIdTryAgain = 10, kIdContinue = 11 };
}  // namespace msgbox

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
  // Today's local date: day 1..31, month 1..12, year.
  virtual void LocalDate(int& day, int& month, int& year) = 0;

  virtual FileSystem& Files() = 0;

  // Message n of a section below the root message section, or of the root section itself when
  // section is null; empty when there is none.
  virtual CString SectionText(const wchar_t* section, unsigned n) = 0;
  // A message box (owner: a window or null; style: msgbox::Style bits); the button chosen.
  virtual int ShowMessageBox(void* owner, const CString& text, const CString& caption, unsigned style) = 0;

  // Bytes from the system's cryptographic random generator; false when it gives none.
  virtual bool RandomBytes(void* out, size_t count) = 0;
  // The text in the thread's ANSI code page, as older files digested passwords.
  virtual std::string AnsiBytes(const CString& text) = 0;

  // Tell the user that a file could not be saved (the file keeps its previous contents).
  virtual void ReportSaveFailure(const SaveResult& result) = 0;
  // Tell the user which lines of a data file could not be read as they stand.
  virtual void ReportDamagedLines(const CString& path, const std::vector<FileLineProblem>& problems) = 0;
};
