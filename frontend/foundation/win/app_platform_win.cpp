/*
 * Answers the application's questions to the system through Windows calls: folders, locale, date,
 * random bytes, code page conversion and message boxes. It also defines the global TheAppData on
 * top of the single platform object and makes its imperial option the source for measures. Failure
 * reports are put together from numbered messages below the root section, with built-in English
 * wording where a message is missing, so they can be shown even when no message texts are loaded.
 */
#include "foundation/win/app_platform_win.h"

#include <windows.h>
#include <shlobj.h>
#include <bcrypt.h>

#include "foundation/app_data.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/ui_seam.h"

// Instance() holds a function-local static, so the platform exists before this constructor uses
// it, whatever the order of static initialisation between source files, and it is destroyed after
// TheAppData.
CAppData TheAppData(WindowsAppPlatform::Instance());

namespace {

int ImperialMeasuresSetting() { return TheAppData.ImperialMeasures; }

// The initialiser is run for its side effect: the comma expression installs the source during
// static initialisation and then yields true. It stands below TheAppData because objects of one
// source file are initialised in order.
const bool kSettingsInstalled = (UseAppDataSettings(), true);

CString LocaleText(LCTYPE type) {
  wchar_t buffer[16];
  int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 16);
  // GetLocaleInfoW returns 0 on failure, also when the value does not fit the buffer; the callers
  // then get an empty text.
  return n > 0 ? CString(buffer) : CString();
}

// Message n of "FileErrors" with the items given; empty when the section has no such text.
CString FileErrorText(UINT n, std::initializer_list<CString> items) {
  CMessageSection texts;
  if (!RootMessageSection.IsLoaded() || !texts.LoadSubSection(RootMessageSection, L"FileErrors")) return CString();
  // Items are numbered from 1 in the order of the list, so callers must keep to the order the
  // message text expects.
  int i = 1;
  for (const CString& item : items) texts.SetStringItem(i++, item);
  return texts.GetTextWithItems(n);
}

CString Caption() {
  CString caption = RootMessageSection.IsLoaded() ? CString(RootMessageSection.GetText(1)) : CString();
  return caption.IsEmpty() ? CString(L"Velkora") : caption;
}

}  // namespace

void UseAppDataSettings() { SetImperialMeasuresSource(ImperialMeasuresSetting); }

WindowsAppPlatform& WindowsAppPlatform::Instance() {
  static WindowsAppPlatform platform;
  return platform;
}

CString WindowsAppPlatform::ProgramFolder() {
  std::wstring path(520, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return CString();
    // A result equal to the buffer size means that the path was cut off. The buffer then doubles,
    // from 520 to 1040 and so on, until the path fits with its terminating NUL.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  CString p(path.c_str());
  // The + 1 keeps the final backslash, so file names can be appended directly: "C:\App\x.exe"
  // gives "C:\App\".
  return p.Left(p.ReverseFind(L'\\') + 1);
}

bool WindowsAppPlatform::CommonDataFolder(CString& folder, CString& problem) {
  PIDLIST_ABSOLUTE list = nullptr;
  HRESULT hr = SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_APPDATA, &list);
  wchar_t path[MAX_PATH] = L"";
  bool ok = SUCCEEDED(hr) && list && SHGetPathFromIDListW(list, path) && path[0];
  // The shell allocates the item list and the caller must free it, whether or not the path could
  // be taken from it.
  if (list) CoTaskMemFree(list);
  if (!ok) {
    // The call can succeed and still give no usable path; E_FAIL then stands in, so that the
    // message does not show a success code.
    problem.Format(L"the shared application data folder of all users (the system does not give it: 0x%08lx)",
                   static_cast<unsigned long>(FAILED(hr) ? hr : E_FAIL));
    return false;
  }
  folder = path;
  return true;
}

CString WindowsAppPlatform::UserLanguage() { return LocaleText(LOCALE_SABBREVLANGNAME); }

// A failed locale query gives an empty text, which _wtoi turns into 0.
int WindowsAppPlatform::UserCountry() { return _wtoi(LocaleText(LOCALE_ICOUNTRY)); }

// Windows reports "1" for the U.S. system and "0" for metric; a failed query counts as metric.
bool WindowsAppPlatform::UsesImperialMeasures() { return LocaleText(LOCALE_IMEASURE) == L"1"; }

int WindowsAppPlatform::CurrentYear() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wYear;
}

void WindowsAppPlatform::LocalDate(int& day, int& month, int& year) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  day = now.wDay;
  month = now.wMonth;
  year = now.wYear;
}

static_assert(msgbox::kYesNo == MB_YESNO && msgbox::kCancelTryContinue == MB_CANCELTRYCONTINUE &&
                  msgbox::kIconError == MB_ICONERROR && msgbox::kIconQuestion == MB_ICONQUESTION &&
                  msgbox::kIconWarning == MB_ICONWARNING && msgbox::kIconInformation == MB_ICONINFORMATION,
              "box styles are the system's");
static_assert(msgbox::kIdOk == IDOK && msgbox::kIdCancel == IDCANCEL && msgbox::kIdRetry == IDRETRY &&
                  msgbox::kIdYes == IDYES && msgbox::kIdNo == IDNO && msgbox::kIdTryAgain == IDTRYAGAIN &&
                  msgbox::kIdContinue == IDCONTINUE,
              "box answers are the system's");

CString WindowsAppPlatform::SectionText(const wchar_t* section, unsigned n) {
  // A null section means the root section itself. An empty answer lets the caller use its own
  // wording, as CAppData::RootText does.
  if (section == nullptr) return RootMessageSection.IsLoaded() ? CString(RootMessageSection.GetText(n)) : CString();
  CMessageSection texts;
  if (!RootMessageSection.IsLoaded() || !texts.LoadSubSection(RootMessageSection, section)) return CString();
  return texts.GetText(n);
}

int WindowsAppPlatform::ShowMessageBox(void* owner, const CString& text, const CString& caption, unsigned style) {
  return vk::ui::ShowMessageBoxW(static_cast<HWND>(owner), text, caption, style);
}

CString WindowsAppPlatform::SaveFailureText(const SaveResult& r) {
  CString error;
  error.Format(L"%d", r.error);
  // The failed step has its own message, which becomes item 2 of message 1; the path is item 1 and
  // the error number item 3.
  CString step = FileErrorText(SaveFailureStepMessage(r.step), {r.stepPath});
  CString text = FileErrorText(1, {r.path.IsEmpty() ? CString(L"?") : r.path, step, error});
  // Both texts are needed: without the step's text the localised sentence would have a gap, so the
  // built-in one replaces it.
  if (!step.IsEmpty() && !text.IsEmpty()) return text;
  text.Format(L"%ls could not be saved (step %d, error %d). The file still holds what it held before.",
              r.path.GetString(), static_cast<int>(r.step), r.error);
  return text;
}

bool WindowsAppPlatform::RandomBytes(void* out, size_t count) {
  // The result is an NTSTATUS, where values from 0 up mean success.
  return BCryptGenRandom(nullptr, static_cast<PUCHAR>(out), static_cast<ULONG>(count),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
}

std::string WindowsAppPlatform::AnsiBytes(const CString& text) {
  // The first call only measures. With the length passed explicitly no terminating NUL is counted,
  // and an empty text gives n = 0 and so an empty string.
  const int n = WideCharToMultiByte(CP_THREAD_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_THREAD_ACP, 0, text.GetString(), text.GetLength(), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

void WindowsAppPlatform::ReportSaveFailure(const SaveResult& result) {
  vk::ui::ShowMessageBoxW(nullptr, SaveFailureText(result), Caption(), MB_ICONERROR | MB_OK);
}

CString WindowsAppPlatform::DamagedLinesText(const CString& path, const std::vector<FileLineProblem>& problems) {
  // Limits the height of the box: of 15 problems, 12 are listed and the closing line gives the
  // other 3 as a number.
  const size_t shown = 12;
  CString list;
  for (size_t i = 0; i < problems.size() && i < shown; ++i) {
    const FileLineProblem& p = problems[i];
    CString number;
    number.Format(L"%d", p.line);
    // The reasons are messages from 20 on, in the order of the problem kinds: kind 2 reads message
    // 22.
    CString why = FileErrorText(20 + static_cast<UINT>(p.kind), {});
    CString line = FileErrorText(11, {number, why, p.text});
    if (line.IsEmpty()) line.Format(L"Line %d (%d): %ls", p.line, static_cast<int>(p.kind), p.text.GetString());
    list += line + L"\n";
  }
  if (problems.size() > shown) {
    CString more;
    more.Format(L"%d", static_cast<int>(problems.size() - shown));
    CString moreText = FileErrorText(12, {more});
    list += (moreText.IsEmpty() ? L"... " + more : moreText) + L"\n";
  }
  CString text = FileErrorText(10, {path, list});
  // The fallback still carries the path and the full list, so no detail is lost when message 10 is
  // missing.
  if (text.IsEmpty()) text = L"Some lines of " + path + L" could not be read as they stand:\n\n" + list;
  return text;
}

void WindowsAppPlatform::ReportDamagedLines(const CString& path, const std::vector<FileLineProblem>& problems) {
  vk::ui::ShowMessageBoxW(nullptr, DamagedLinesText(path, problems), Caption(), MB_ICONWARNING | MB_OK);
}
