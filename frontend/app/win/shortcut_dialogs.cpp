/*
 * Runs the modal dialogs that save and choose keyboard shortcuts, opens the shortcut files and
 * offers both dialogs to the frame. FrameShortcutDialogs runs a dialog over the active window and
 * copies its answer out after DoModal. The save dialog checks its entry against a CShortcutStore
 * before closing; the select dialog owns a store and loads the chosen record into it. While the
 * select dialog is open, a keyboard hook posts key presses to it, so the hook and its target
 * window, both process-wide, must be set and cleared with the dialog.
 */
#include "app/win/shortcut_dialogs.h"

#include "foundation/app_data.h"
#include "foundation/win/show_help.h"

namespace {

constexpr wchar_t kShortcutsSection[] = L"Shortcuts";
constexpr wchar_t kShortcutsHelpPage[] = L"Shortcuts";
// Messages of section "Shortcuts".
enum ShortcutMessage : UINT {
  kShortcutCaption = 1,
  kShortcutAcceleratorEntry = 110,  // !1 the accelerator's number
  kShortcutNoAccelerator = 111,
  kShortcutDefaultName = 120,       // !1 layout, !2 target, !3 shooter, !4 gun
  kShortcutAcceleratorTaken = 130,  // !1 the shortcut holding it
  kShortcutReplace = 131,           // !1 the shortcut stored under the key
  kShortcutEmptyButton = 132,
};
constexpr int kShortcutKeyFontHeight = 32;
constexpr int kShortcutTextMargin = 3;
constexpr COLORREF kShortcutButtonColour = RGB(0xC0, 0xC0, 0xC0);

// The one keyboard hook of the process and the dialog it reports to.
HHOOK g_shortcutHook = nullptr;
HWND g_shortcutHookTarget = nullptr;

// Each press of a shortcut key goes to the dialog; every event goes on to the next hook.
LRESULT CALLBACK ShortcutKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  // Bit 31 of a keyboard hook's lParam is 0 for a press and 1 for a release, so releases are
  // filtered out; a held key repeats as presses.
  const bool pressed = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
  // Key messages go to the focused button, not to the dialog, hence the hook. Posting lets the
  // hook return at once, before any record is loaded.
  if (code == HC_ACTION && pressed && g_shortcutHookTarget != nullptr && IsShortcutKey(static_cast<int>(wParam)))
    ::PostMessageW(g_shortcutHookTarget, kShortcutKeyMessage, wParam, lParam);
  return ::CallNextHookEx(g_shortcutHook, code, wParam, lParam);
}

// The text word-wrapped and centred vertically in the rectangle (and horizontally with center).
void DrawWrappedCentred(HDC dc, const CString& text, RECT box, UINT center) {
  RECT measured = box;
  ::DrawTextW(dc, text, -1, &measured, DT_WORDBREAK | DT_CALCRECT | center);
  const int height = measured.bottom - measured.top;
  // Text 20 high in a box 60 high moves the top down by (60 - 20) / 2 = 20. Taller text keeps the
  // top, so its beginning stays visible.
  if (height < box.bottom - box.top) box.top += (box.bottom - box.top - height) / 2;
  ::DrawTextW(dc, text, -1, &box, DT_WORDBREAK | center);
}

}  // namespace

// ---- the save dialog -------------------------------------------------------------------------

LRESULT CSaveShortcutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, kShortcutsSection);
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kShortcutCaption));
  // Items 1 to 4 fill !1 to !4 of the default name, so they must be set before GetTextWithItems
  // builds it.
  m_section.SetStringItem(1, m_shown.layout);
  m_section.SetStringItem(2, m_shown.target);
  m_section.SetStringItem(3, m_shown.shooter);
  m_section.SetStringItem(4, m_shown.gun);
  SetDlgItemText(IDC_SHORTCUT_NAME, m_section.GetTextWithItems(kShortcutDefaultName));
  m_helper.AddComboItem(IDC_SHORTCUT_ACCELERATOR, m_section.GetText(kShortcutNoAccelerator), 0);
  // The item data carries the accelerator number, so OnOk reads that number and not the position
  // in the list. Item 1 is reused for each entry's text.
  for (int n = 1; n <= 10; ++n) {
    m_section.SetIntItem(1, n);
    m_helper.AddComboItem(IDC_SHORTCUT_ACCELERATOR, m_section.GetTextWithItems(kShortcutAcceleratorEntry), n);
  }
  SendDlgItemMessage(IDC_SHORTCUT_ACCELERATOR, CB_SETCURSEL, 0, 0);
  SendDlgItemMessage(IDC_SHORTCUT_KEY, EM_LIMITTEXT, 1, 0);
  SetDlgItemText(IDC_SHORTCUT_KEY, L"A");
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CSaveShortcutDlg::OnKeyChanged(WORD, WORD, HWND, BOOL&) {
  m_helper.EnableItem(IDOK, m_helper.GetItemTextLength(IDC_SHORTCUT_KEY) == 1);
  return 0;
}

LRESULT CSaveShortcutDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  const CString key = m_helper.GetItemText(IDC_SHORTCUT_KEY);
  const int keyCode = key.IsEmpty() ? 0 : key[0];
  const int accelerator = static_cast<int>(m_helper.GetComboSelData(IDC_SHORTCUT_ACCELERATOR));
  CShortcutStore store(m_app, m_files);
  const SaveShortcutCheck check = CheckSaveShortcut(store, accelerator < 0 ? 0 : accelerator, keyCode);
  // Only kAccept, or Yes to the replace question, gets past this switch. The other outcomes return
  // with the dialog still open, so the user can change the entry.
  switch (check.kind) {
    case SaveShortcutCheck::kStayOpen:
      return 0;
    case SaveShortcutCheck::kAcceleratorTaken:
      m_section.SetStringItem(1, check.holder);
      m_section.ShowMessageBox(m_hWnd, kShortcutAcceleratorTaken, kShortcutCaption, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    case SaveShortcutCheck::kAskReplace:
      m_section.SetStringItem(1, check.holder);
      if (m_section.ShowMessageBox(m_hWnd, kShortcutReplace, kShortcutCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
      break;
    case SaveShortcutCheck::kAccept:
      break;
  }
  // The answer is copied into members before the dialog ends, because the caller reads it after
  // DoModal, when the controls are gone.
  m_name = m_helper.GetItemText(IDC_SHORTCUT_NAME);
  m_accelerator = accelerator < 0 ? 0 : accelerator;
  m_key = keyCode;
  EndDialog(1);
  return 0;
}

LRESULT CSaveShortcutDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CSaveShortcutDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kShortcutsHelpPage);
  return 0;
}

// ---- the select dialog -----------------------------------------------------------------------

CSelectShortcutDlg::~CSelectShortcutDlg() { Release(); }

HHOOK CSelectShortcutDlg::InstalledHook() { return g_shortcutHook; }

// Runs from OnDestroy and again from the destructor, so it must stand being repeated: the font is
// nulled after deletion, and the hook is removed only while this window is its target.
void CSelectShortcutDlg::Release() {
  m_entries.clear();
  if (m_keyFont != nullptr) ::DeleteObject(m_keyFont);
  m_keyFont = nullptr;
  if (m_hWnd == nullptr || g_shortcutHookTarget != m_hWnd) return;
  if (g_shortcutHook != nullptr) ::UnhookWindowsHookEx(g_shortcutHook);
  g_shortcutHook = nullptr;
  g_shortcutHookTarget = nullptr;
}

LRESULT CSelectShortcutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, kShortcutsSection);
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kShortcutCaption));
  const int count = m_store.ReadIndex();
  m_store.AssignKeys(m_entries, count < kShortcutButtonCount ? count : kShortcutButtonCount);
  // Filling leaves the last entry in the record: nothing is chosen until a click or a key.
  static_cast<ShortcutRecord&>(m_store) = ShortcutRecord();
  m_keyFont = CDialogHelper::CreateGuiFont(kShortcutKeyFontHeight, FW_BOLD);
  // A hook already installed is kept and only its target changes. The module is null because the
  // procedure belongs to this process and watches one of its own threads.
  if (g_shortcutHook == nullptr)
    g_shortcutHook = ::SetWindowsHookExW(WH_KEYBOARD, ShortcutKeyHook, nullptr, ::GetCurrentThreadId());
  g_shortcutHookTarget = m_hWnd;
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CSelectShortcutDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  Release();
  handled = FALSE;
  return 0;
}

LRESULT CSelectShortcutDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Control 1003 gives index 2, the third entry; an id outside the sixteen buttons is left to
  // default handling.
  const int i = static_cast<int>(item->CtlID) - IDC_SHORTCUT_FIRST_BUTTON;
  if (i < 0 || i >= kShortcutButtonCount) {
    handled = FALSE;
    return 0;
  }
  HDC dc = item->hDC;
  RECT box = item->rcItem;
  HBRUSH fill = ::CreateSolidBrush(kShortcutButtonColour);
  ::FillRect(dc, &box, fill);
  ::DeleteObject(fill);
  ::FrameRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  const int height = box.bottom - box.top;
  if (i < static_cast<int>(m_entries.size())) {
    const ShortcutRecord& entry = m_entries[static_cast<size_t>(i)];
    ::SetTextColor(dc, RGB(0, 0, 0));
    // The key letter gets the left part of the button: with a height of 60 the name starts 40
    // pixels from the left edge.
    RECT nameBox{box.left + height * 2 / 3, box.top, box.right - kShortcutTextMargin, box.bottom};
    DrawWrappedCentred(dc, entry.name, nameBox, DT_LEFT);
    ::SelectObject(dc, m_keyFont);
    RECT keyBox{box.left + kShortcutTextMargin, box.top, box.right, box.bottom};
    const wchar_t key[2] = {static_cast<wchar_t>(entry.key), 0};
    ::DrawTextW(dc, key, 1, &keyBox, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  } else {
    ::SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    DrawWrappedCentred(dc, m_section.GetText(kShortcutEmptyButton), box, DT_CENTER);
  }
  ::SelectObject(dc, oldFont);
  return TRUE;
}

LRESULT CSelectShortcutDlg::OnShortcutKey(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // Only a result of 0 from Load closes the dialog; after another result it stays open for a
  // further choice.
  if (m_store.Load(static_cast<int>(wParam)) == 0) EndDialog(1);
  return 0;
}

LRESULT CSelectShortcutDlg::OnButton(WORD, WORD id, HWND, BOOL&) {
  const int i = id - IDC_SHORTCUT_FIRST_BUTTON;
  // Buttons past the last entry are drawn as empty and do nothing when clicked.
  if (i >= static_cast<int>(m_entries.size())) return 0;
  if (m_store.LoadSection(m_entries[static_cast<size_t>(i)].section) == 0) EndDialog(1);
  return 0;
}

LRESULT CSelectShortcutDlg::OnEnter(WORD, WORD, HWND, BOOL&) {
  EndDialog(1);
  return 0;
}

LRESULT CSelectShortcutDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CSelectShortcutDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kShortcutsHelpPage);
  return 0;
}

// ---- the shortcut files ------------------------------------------------------------------------

ProfileFile& ShortcutProfileFiles::Open(const CString& path) {
  CString key = path;
  // Lower-casing the map key makes spellings that differ only in case share one object; the file
  // itself keeps the path as given. The map holds pointers, so a returned reference stays valid
  // while other files are added.
  key.MakeLower();
  std::unique_ptr<UnicodeFile>& file = m_files[key.ToStdWString()];
  if (!file) file = std::make_unique<UnicodeFile>(path);
  return *file;
}

bool ShortcutProfileFiles::UnicodeFile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  // CREATE_NEW fails when the file exists, so the mark never overwrites stored entries. The file
  // is opened without sharing, so the handle must be closed before the entry is written below.
  HANDLE file = ::CreateFileW(Path(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    static const BYTE kByteOrderMark[2] = {0xFF, 0xFE};
    DWORD written = 0;
    ::WriteFile(file, kByteOrderMark, sizeof kByteOrderMark, &written, nullptr);
    ::CloseHandle(file);
  }
  return WinProfileFile::WriteString(section, key, value);
}

// ---- the frame's port ------------------------------------------------------------------------

HWND FrameShortcutDialogs::Owner() const {
  HWND active = ::GetActiveWindow();
  return active != nullptr ? active : m_frame;
}

ShortcutDialogs::NewShortcut FrameShortcutDialogs::RunSaveShortcut(const ShortcutFrame::SetupNames& shown) {
  CSaveShortcutDlg dlg(m_app, m_files);
  dlg.m_shown = shown;
  NewShortcut answer;
  // Unless the result is 1, the other fields keep the dialog's starting values: an empty name and
  // zeros.
  answer.result = static_cast<int>(dlg.DoModal(Owner()));
  answer.name = dlg.m_name;
  answer.accelerator = dlg.m_accelerator;
  answer.key = dlg.m_key;
  return answer;
}

int FrameShortcutDialogs::RunSelectShortcut(ShortcutRecord& chosen) {
  CSelectShortcutDlg dlg(m_app, m_files);
  const int result = static_cast<int>(dlg.DoModal(Owner()));
  // Only the record part of the store is copied, and this happens after Cancel too, so the caller
  // must check the result first.
  chosen = dlg.Store();
  return result;
}
