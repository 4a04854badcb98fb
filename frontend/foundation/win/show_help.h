// Pages of the HTML manual installed beside the program, opened in the user's browser.
//
//   ShowHelpPage(L"Room");                       // the page of a dialog, in the language
//   ShowHelpPage(nullptr, shareLink);            // a web address, in the same browser
//   ShowUserGuide();
//
// The browser is the program the system associates with the page (else "LaunchWinApp.exe");
// a failure to start it is shown in a box: when no program is associated, what is missing and
// where the page is, else the system's error. Tests put their own shell in place of the system's
// so nothing is started.
#pragma once
#include <cstdint>

#include "platform/core/cstring.h"

class FileSystem;

// Placed around a help request by its callers.
class CHelpScope {
 public:
  CHelpScope() {}
  ~CHelpScope() {}
};

class HelpShell {
 public:
  virtual ~HelpShell() = default;
  // The program that opens the file; empty when there is none.
  virtual CString FindBrowser(const CString& file) = 0;
  // Starts the program; the system's result (31 or less: it failed).
  virtual std::intptr_t Open(const CString& program, const CString& parameters) = 0;
};

// The system's shell (FindExecutableW, ShellExecuteW).
HelpShell& SystemHelpShell();
// Null: the system's shell again.
void SetHelpShell(HelpShell* shell);

// The page (or the guide), opened from the manual below TheAppData's install folder in its
// language. False when the browser could not be started.
bool ShowHelpPage(const wchar_t* page, const wchar_t* address = nullptr, const wchar_t* anchor = nullptr);
bool ShowUserGuide();
// The same for any install folder, language and files.
bool ShowHelpPageIn(const CString& installFolder, const CString& language, FileSystem& files, const wchar_t* page,
                    const wchar_t* address, const wchar_t* anchor);
