// The keyboard shortcut dialogs (section "Shortcuts", help page "Shortcuts"):
//
//   CSaveShortcutDlg (template 298): the name, the accelerator (Shift+Alt+F1..F10 or none) and
//   the key of a new shortcut, checked against the stored ones on OK.
//   CSelectShortcutDlg (template 299): the stored shortcuts as a grid of sixteen big buttons; a
//   click or the shortcut's key chooses one.
//
//   CSelectShortcutDlg dlg(app, files);
//   if (dlg.DoModal(frame) == 1 && dlg.Store().key != 0) ... dlg.Store().layout ...
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shortcut_commands.h"
#include "app/shortcut_store.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "foundation/win/profile_file_win.h"
#include "data/layout_services.h"
#include "platform/win/dialog_impl.h"

class CAppData;

enum ShortcutDialogControls {
  IDD_SAVE_SHORTCUT = 298,
  IDD_SELECT_SHORTCUT = 299,
  IDC_SHORTCUT_HELP = 9,
  IDC_SHORTCUT_FIRST_BUTTON = 1001,
  IDC_SHORTCUT_LAST_BUTTON = 1016,
  IDC_SHORTCUT_ACCELERATOR = 1138,
  IDC_SHORTCUT_NAME = 1378,
  IDC_SHORTCUT_KEY = 1433,
};
// The key pressed while the select dialog is open (wParam the virtual key, lParam its data).
inline constexpr UINT kShortcutKeyMessage = WM_USER + 36;
inline constexpr int kShortcutButtonCount = 16;

class CSaveShortcutDlg : public CDialogImpl<CSaveShortcutDlg> {
 public:
  enum { IDD = IDD_SAVE_SHORTCUT };
  CSaveShortcutDlg(CAppData& app, ProfileFileStore& files) : m_app(app), m_files(files) {}

  // Set by the caller: the main window's layout, target, shooter and gun (empty when none).
  ShortcutFrame::SetupNames m_shown;
  // After 1: the name, the accelerator (0 none, 1..10) and the key's character code.
  CString m_name;
  int m_accelerator = 0;
  int m_key = 0;

  // DoModal (owner): 1 after OK, 2 after Cancel; -1 when the dialog cannot be made.

  BEGIN_MSG_MAP(CSaveShortcutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_SHORTCUT_HELP, OnHelp)
    COMMAND_HANDLER(IDC_SHORTCUT_KEY, EN_CHANGE, OnKeyChanged)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ProfileFileStore& m_files;
  CMessageSection m_section;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnKeyChanged(WORD, WORD, HWND, BOOL&);
};

class CSelectShortcutDlg : public CDialogImpl<CSelectShortcutDlg> {
 public:
  enum { IDD = IDD_SELECT_SHORTCUT };
  CSelectShortcutDlg(CAppData& app, ProfileFileStore& files) : m_store(app, files) {}
  ~CSelectShortcutDlg() override;

  // After 1: the chosen shortcut (key 0 when the dialog was ended with Enter and no choice).
  const CShortcutStore& Store() const { return m_store; }
  // The shortcuts shown, in key order (while the dialog is open).
  const std::vector<ShortcutRecord>& Entries() const { return m_entries; }
  // The process's keyboard hook while a select dialog is open (null otherwise).
  static HHOOK InstalledHook();

  // DoModal (owner): 1 after a choice or Enter, 2 after Cancel; -1 when the dialog cannot be made.

  BEGIN_MSG_MAP(CSelectShortcutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(kShortcutKeyMessage, OnShortcutKey)
    COMMAND_RANGE_HANDLER(IDC_SHORTCUT_FIRST_BUTTON, IDC_SHORTCUT_LAST_BUTTON, OnButton)
    COMMAND_ID_HANDLER(IDOK, OnEnter)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_SHORTCUT_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CShortcutStore m_store;
  CMessageSection m_section;
  CDialogHelper m_helper;
  std::vector<ShortcutRecord> m_entries;
  HFONT m_keyFont = nullptr;

  void Release();
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShortcutKey(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnEnter(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

// The shortcut files through the profile functions. A file that does not exist yet is made in
// their Unicode form (UTF-16 with its byte-order mark) before the first entry is written, so that
// names outside the system's code page keep their characters; a file written before keeps its
// encoding.
class ShortcutProfileFiles : public ProfileFileStore {
 public:
  ProfileFile& Open(const CString& path) override;

 private:
  class UnicodeFile : public WinProfileFile {
   public:
    using WinProfileFile::WinProfileFile;
    bool WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
  };
  std::map<std::wstring, std::unique_ptr<UnicodeFile>> m_files;
};

// The frame's shortcut dialogs, modal over the active window (the frame when none is active).
class FrameShortcutDialogs : public ShortcutDialogs {
 public:
  FrameShortcutDialogs(CAppData& app, ProfileFileStore& files, HWND& frame)
      : m_app(app), m_files(files), m_frame(frame) {}
  NewShortcut RunSaveShortcut(const ShortcutFrame::SetupNames& shown) override;
  int RunSelectShortcut(ShortcutRecord& chosen) override;

 private:
  CAppData& m_app;
  ProfileFileStore& m_files;
  HWND& m_frame;  // the frame's window handle, set once it exists
  HWND Owner() const;
};
