/*
 * Opens a manual page or web address by choosing a target, finding the program for its file and
 * starting that program with the target's parameters. The convenience functions fill in the
 * application's folder, language and files and end in ShowHelpPageIn. All system calls go through
 * one replaceable shell. A failed start is reported in a message box before false is returned.
 */
#include "foundation/win/show_help.h"

#include <windows.h>
#include <shellapi.h>

#include "foundation/app_data.h"
#include "foundation/help_page.h"
#include "foundation/win/message_section.h"
#include "platform/ui_seam.h"

namespace {

// The root message shown when no program opens the manual's pages (!1 the page's file).
constexpr UINT kNoHelpProgramMessage = 973;

class WindowsHelpShell : public HelpShell {
 public:
  CString FindBrowser(const CString& file) override {
    wchar_t program[MAX_PATH] = L"";
    HINSTANCE r = FindExecutableW(file, nullptr, program);
    // FindExecutableW returns a number above 32 on success; lower values are error codes, not
    // handles.
    return reinterpret_cast<INT_PTR>(r) > 32 ? CString(program) : CString();
  }
  std::intptr_t Open(const CString& program, const CString& parameters) override {
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", program, parameters, nullptr, SW_SHOWNORMAL));
  }
};

// Not owned: a shell set here must live until it is replaced.
HelpShell* g_shell = nullptr;

}  // namespace

HelpShell& SystemHelpShell() {
  static WindowsHelpShell shell;
  return shell;
}

void SetHelpShell(HelpShell* shell) { g_shell = shell; }

bool ShowHelpPageIn(const CString& installFolder, const CString& language, FileSystem& files, const wchar_t* page,
                    const wchar_t* address, const wchar_t* anchor) {
  HelpShell& shell = g_shell ? *g_shell : SystemHelpShell();
  HelpTarget t = ChooseHelpTarget(installFolder, language, page, address, anchor,
                                  [&files](const CString& path) { return files.Exists(path); });
  CString browser = shell.FindBrowser(t.file);
  const bool associated = !browser.IsEmpty();
  // Started by name alone, with the same parameters.
  if (!associated) browser = L"LaunchWinApp.exe";
  std::intptr_t result = shell.Open(browser, t.parameters);
  if (result > 31) return true;
  CString text;
  // No program of the page's kind and no launcher: the user is told what is missing and where
  // the page is, rather than given the system's error number.
  if (!associated && RootMessageSection.IsLoaded()) {
    RootMessageSection.SetStringItem(1, t.file);
    text = RootMessageSection.GetTextWithItems(kNoHelpProgramMessage);
  }
  // Empty when a program was associated but did not start, when the root section is not loaded, or
  // when it lacks the message.
  if (text.IsEmpty()) {
    text.Format(L"ShellExecute returned error %d running %ls", static_cast<int>(result), browser.GetString());
    vk::ui::ShowMessageBoxW(nullptr, text, L"ShowPage", MB_ICONINFORMATION);
  } else {
    // The caption may overwrite GetText's buffer, as text is a separate string.
    vk::ui::ShowMessageBoxW(nullptr, text, RootMessageSection.GetText(1), MB_ICONINFORMATION);
  }
  return false;
}

bool ShowHelpPage(const wchar_t* page, const wchar_t* address, const wchar_t* anchor) {
  return ShowHelpPageIn(TheAppData.installFolder, TheAppData.language, TheAppData.Platform().Files(), page, address,
                        anchor);
}

bool ShowUserGuide() { return ShowHelpPage(L"guide"); }
