// In-place editors of a report list view's cells: an edit box and a combo box laid over the
// cell. Results go to the list's parent as posted messages with lParam = column × 65536 + row;
// the dialog reads the text, writes the cell and hides the editor.
//
//   CListViewCellEditor m_editor;                      // a member of the dialog
//   m_editor.ShowAtCell(list, row, column);            // on a click in the cell
//   MESSAGE_HANDLER(kCellEditDone, OnCellEdited)       // wParam the list, lParam the cell
#pragma once
#include "platform/win/window_impl.h"

// A window that outlives its editor object gets no more messages for it.
template <class T>
void LetGoOfWindow(T& editor) {
  if (editor.m_hWnd != nullptr && !editor.UnsubclassWindow()) {
    vk::win::UnbindObject(editor.m_hWnd);
    editor.m_hWnd = nullptr;
  }
}

enum CellEditorMessage {
  kCellEditDone = WM_USER + 50,       // Enter, or a click outside the box
  kCellEditCancelled = WM_USER + 51,  // Escape
  kCellDropListDone = WM_USER + 55,   // the combo box lost the focus (wParam: the combo box)
};

// The cell of a posted message.
inline int CellRow(LPARAM lParam) { return LOWORD(lParam); }
inline int CellColumn(LPARAM lParam) { return HIWORD(lParam); }

class CListViewCellEditor : public CWindowImpl<CListViewCellEditor, CWindow, CControlWinTraits> {
 public:
  DECLARE_WND_SUPERCLASS(L"VkListViewCellEditor", L"EDIT")
  static constexpr int kMaxText = 80;  // the cell's text, terminator included

  CListViewCellEditor() = default;
  // The window belongs to the dialog: it is not destroyed here, only let go of.
  ~CListViewCellEditor() override { LetGo(); }
  CListViewCellEditor(const CListViewCellEditor&) = delete;
  CListViewCellEditor& operator=(const CListViewCellEditor&) = delete;

  BOOL SubclassDlgItem(HWND dialog, int id) {
    // In parentheses: windowsx.h has a two-argument macro of that name.
    return (SubclassWindow)(::GetDlgItem(dialog, id));
  }
  // Lays the box over the cell with its text selected, focused and holding the mouse. Nothing
  // when it is already shown over that cell.
  void ShowAtCell(HWND list, int row, int column);
  // When visible: posts the message to the list's parent and releases the mouse.
  void PostEndEdit(UINT message);
  HWND List() const { return m_list; }
  int Row() const { return m_row; }
  int Column() const { return m_column; }
  void LetGo() { LetGoOfWindow(*this); }

  BEGIN_MSG_MAP(CListViewCellEditor)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
  END_MSG_MAP()

 private:
  HWND m_list = nullptr;
  int m_row = -1;
  int m_column = -1;

  LRESULT OnGetDlgCode(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnChar(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
  LRESULT OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& bHandled);
  LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&) { return 0; }  // the dialog decides
};

class CListViewCellDropList : public CWindowImpl<CListViewCellDropList, CWindow, CControlWinTraits> {
 public:
  DECLARE_WND_SUPERCLASS(L"VkListViewCellDropList", L"COMBOBOX")

  CListViewCellDropList() = default;
  ~CListViewCellDropList() override { LetGo(); }
  CListViewCellDropList(const CListViewCellDropList&) = delete;
  CListViewCellDropList& operator=(const CListViewCellDropList&) = delete;

  BOOL SubclassDlgItem(HWND dialog, int id) { return (SubclassWindow)(::GetDlgItem(dialog, id)); }
  // Lays the combo box over the cell, enabled, shown and focused. The dialog fills its choices.
  void ShowAtCell(HWND list, int row, int column);
  HWND List() const { return m_list; }
  int Row() const { return m_row; }
  int Column() const { return m_column; }
  void LetGo() { LetGoOfWindow(*this); }

  BEGIN_MSG_MAP(CListViewCellDropList)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
  END_MSG_MAP()

 private:
  HWND m_list = nullptr;
  int m_row = -1;
  int m_column = -1;

  LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled);
};
