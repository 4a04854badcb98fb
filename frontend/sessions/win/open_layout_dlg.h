// COpenLayoutDlg: the layout chooser (template 306, section "OpenLayout"). Every layout of the
// layout index in one owner-drawn list under collapsible headers (LayoutChooserList), a search
// box, the selected layout's description and its 3D preview; OK or a double click accepts the
// layout (it heads the recent layouts), New Layout and Edit ask for the course designer (open
// mode 2), Delete removes an own layout's file. The dialog loads nothing into the main window:
// the caller reads the choice.
//
//   COpenLayoutDlg dlg(app, preview);
//   dlg.m_currentPath = frame.currentLayoutPath;
//   if (dlg.DoModal(owner, true, 7) == 1) ... dlg.m_chosenPath, dlg.m_chosenKind, dlg.m_openMode ...
#pragma once
#include <windows.h>

#include <memory>

#include "designer/layout_index.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/layout_chooser.h"

class CAppData;
class CWorldDefinition;

enum OpenLayoutControls : int {
  IDD_OPEN_LAYOUT = 306,
  IDC_OPEN_NEW = 1003,
  IDC_OPEN_EDIT = 1004,
  IDC_OPEN_PREVIEW_PLACE = 1187,
  IDC_OPEN_DESCRIPTION = 1188,
  IDC_OPEN_LIST = 1189,
  IDC_OPEN_FILTER = 1378,
  IDC_OPEN_DELETE = 1385,
  IDC_OPEN_MORE_LAYOUTS = 1789,
  IDC_OPEN_HELP = 9,
};
// The list box posts it to the dialog after every click released on it.
inline constexpr UINT kToggleHeaderMessage = WM_USER + 50;

// The chooser's 3D preview: a view of its own in the dialog (the program's is the engine's 3D
// view; a test may give another).
class LayoutPreview {
 public:
  virtual ~LayoutPreview() = default;
  // A visible bordered child of the dialog over the area (dialog coordinates).
  virtual void Create(HWND dialog, const RECT& area) = 0;
  // The layout shown from the front, within its extent, in the scene of the "ViewScene" setting;
  // false when the view cannot take the file.
  virtual bool Show(const CString& path, const CWorldDefinition& layout) = 0;
  virtual void Destroy() = 0;
};

// The list control's subclass: every click released on it asks the dialog to toggle the
// selected header.
class COpenLayoutListBox {
 public:
  static void Attach(HWND list);
};

class COpenLayoutDlg : public CDialogImpl<COpenLayoutDlg> {
 public:
  enum { IDD = IDD_OPEN_LAYOUT };

  COpenLayoutDlg(CAppData& app, LayoutPreview& preview);
  // Deletes "Layouts4\open.tmp" of the data folder.
  ~COpenLayoutDlg() override;
  COpenLayoutDlg(const COpenLayoutDlg&) = delete;
  COpenLayoutDlg& operator=(const COpenLayoutDlg&) = delete;

  CString m_currentPath;  // in: the layout loaded now (may be empty)
  CString m_chosenPath;   // in/out: the accepted layout
  int m_chosenKind = 0;   // out: its folder kind (1, 2 or 4)
  int m_openMode = 0;     // out: 0 load it, 2 open it in the course designer

  // 1 when a layout was accepted, 2 when cancelled. Without a frame New Layout, Edit and Delete
  // stay disabled; the mode is kept and not consulted.
  INT_PTR DoModal(HWND owner, bool hasFrame, int mode);

  BEGIN_MSG_MAP(COpenLayoutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
    MESSAGE_HANDLER(kToggleHeaderMessage, OnToggleHeader)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDOK, OnCloseButton)
    COMMAND_ID_HANDLER(IDCANCEL, OnCloseButton)
    COMMAND_ID_HANDLER(IDC_OPEN_HELP, OnHelp)
    COMMAND_ID_HANDLER(IDC_OPEN_NEW, OnNewLayout)
    COMMAND_ID_HANDLER(IDC_OPEN_EDIT, OnEditLayout)
    COMMAND_ID_HANDLER(IDC_OPEN_DELETE, OnDeleteLayout)
    COMMAND_ID_HANDLER(IDC_OPEN_MORE_LAYOUTS, OnMoreLayouts)
    COMMAND_HANDLER(IDC_OPEN_LIST, LBN_SELCHANGE, OnSelectionChanged)
    COMMAND_HANDLER(IDC_OPEN_LIST, LBN_DBLCLK, OnListDoubleClick)
    COMMAND_HANDLER(IDC_OPEN_FILTER, EN_UPDATE, OnFilterChanged)
  END_MSG_MAP()

  const CLayoutIndex& Index() const { return *m_index; }
  bool PreviewValid() const { return m_previewValid; }
  const CString& LastPreviewed() const { return m_lastPreviewed; }

 private:
  CAppData& m_app;
  LayoutPreview& m_preview;
  CDialogHelper m_helper;
  CMessageSection m_section;
  bool m_hasFrame = false;
  int m_mode = 3;
  std::unique_ptr<CLayoutIndex> m_index;
  std::unique_ptr<LayoutChooserList> m_list;
  CString m_filter;
  CString m_lastPreviewed;
  bool m_previewValid = true;
  CString m_temporaryFile;
  HFONT m_font = nullptr;

  // Fills the list control from the model's rows; the layouts counted.
  int FillList(const wchar_t* filter);
  void ShowRows();
  // The selected row's layout (the index's entry), null for a header or nothing.
  LayoutIndexEntry* SelectedLayout() const;
  int SelectedHeader() const;
  void UpdateButtons();
  void Choose(const LayoutIndexEntry& entry);
  void AcceptLayout();
  int Ask(UINT message, UINT type);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnMeasureItem(UINT, WPARAM, LPARAM, BOOL&) { return TRUE; }
  LRESULT OnToggleHeader(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCloseButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  LRESULT OnNewLayout(WORD, WORD, HWND, BOOL&);
  LRESULT OnEditLayout(WORD, WORD, HWND, BOOL&);
  LRESULT OnDeleteLayout(WORD, WORD, HWND, BOOL&);
  LRESULT OnMoreLayouts(WORD, WORD, HWND, BOOL&);
  LRESULT OnSelectionChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnListDoubleClick(WORD, WORD, HWND, BOOL&);
  LRESULT OnFilterChanged(WORD, WORD, HWND, BOOL&);
};
