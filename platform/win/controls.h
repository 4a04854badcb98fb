// Thin wrappers of the common controls: a CWindow whose methods are the control's messages.
// Only the messages the front-end sends are here; add one line when a new one is needed.
//
//   CComboBox kind(GetDlgItem(1047));
//   int i = kind.AddString(L"12");  kind.SetItemData(i, 0);  kind.SetCurSel(i);
//
// The common-control classes must be registered once per process (InitCommonControlsEx with
// ICC_WIN95_CLASSES | ICC_COOL_CLASSES) before such windows are created; EnsureCommonControls()
// does that.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/win/window.h"

// Wraps the Windows common controls as window classes whose methods send one control message and
// cast its result back to a usable type. The wrappers add no data members, so item counts,
// selections and texts live in the control itself and each getter asks it again. Error codes such
// as -1 mostly reach the caller unchanged, while the methods that return a string turn a failure
// into an empty one. Control classes have to be registered before their windows are created, so
// this function comes first; toolbars also need SetButtonStructSize before their first button.
inline void EnsureCommonControls() {
  // The initialiser of a function-local static runs once, even when several threads arrive
  // together, so repeated calls cost next to nothing. The outcome is stored but not reported to
  // the caller.
  static const bool done = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES};
    return ::InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)done;
}

class CStatic : public CWindow {
 public:
  using CWindow::CWindow;
  // Returns the icon shown before, or null. The control does not take over the new handle, so
  // whoever loaded it still has to release it.
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
  }
  // The image type in wParam must match the static's style, here SS_BITMAP. The returned previous
  // bitmap is the caller's to delete, since the control does not free it.
  HBITMAP SetBitmap(HBITMAP bmp) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)));
  }
};

class CButton : public CWindow {
 public:
  using CWindow::CWindow;
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  // Changes the mark without a BN_CLICKED to the parent, unlike Click, so code that reacts to the
  // change has to be called separately.
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  // Simulates a mouse press and release, so the parent's BN_CLICKED handler has run by the time
  // this returns.
  void Click() { SendMessage(BM_CLICK); }
};

class CEdit : public CWindow {
 public:
  using CWindow::CWindow;
  // Positions are character indexes with end exclusive: (2, 5) selects three characters. (0, -1)
  // selects the whole text, and a start of -1 removes the selection.
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    // EM_SETSEL does not scroll by itself, so without this message the caret could stay outside
    // the visible part.
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  void GetSel(int& start, int& end) const {
    // The positions are taken through pointers because the message's return value packs both into
    // 16 bits each, which is too small for long texts.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  // With an empty selection the text is inserted at the caret. Unless canUndo is set, the user
  // cannot undo the replacement.
  void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
    SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
  }
  // Limits what the user can type or paste; text already present, or set by the program, is not
  // cut.
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
};

class CComboBox : public CWindow {
 public:
  using CWindow::CWindow;
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // An index of -1 clears the selection, and the message then returns -1 too, so that result is
  // not a failure. No CBN_SELCHANGE is sent to the parent.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
  // Returns the index the entry received. In a sorted box that need not be the last one, so use it
  // for a following SetItemData.
  int AddString(LPCWSTR s) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  // An index of -1 appends. Unlike AddString, this does not sort, even in a box with CBS_SORT.
  int InsertString(int index, LPCWSTR s) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s)));
  }
  int DeleteString(int index) { return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index))); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  // A failure is returned as -1 converted to DWORD_PTR, which cannot be told from a stored value
  // of -1.
  DWORD_PTR GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
  }
  int SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
  }
  int GetLBTextLen(int index) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
  }
  // Asks for the length first, then copies. A bad index gives a length of -1 and an empty entry 0;
  // both skip the copy and return an empty string.
  CString GetLBText(int index) const {
    CString s;
    int n = GetLBTextLen(index);
    if (n > 0) {
      // The control also writes a terminator, so the buffer must hold n + 1 characters.
      int got = static_cast<int>(
          SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.GetBuffer(n))));
      // The length comes from the copy's own result because the length message may report more
      // than the text has. A failed copy (-1) becomes 0, leaving an empty string.
      s.ReleaseBuffer(got > 0 ? got : 0);
    }
    return s;
  }
  // The search begins after start and wraps round to the top, so -1 covers the list from its first
  // entry. Case is ignored, and the whole entry must match.
  int FindStringExact(int start, LPCWSTR s) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
  }
  // An index of -1 sets the height of the selection field instead of that of the list entries.
  int SetItemHeight(int index, UINT height) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
  }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
};

class CListBox : public CWindow {
 public:
  using CWindow::CWindow;
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // For single-selection lists; -1 clears the selection. The parent receives no LBN_SELCHANGE.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
  int AddString(LPCWSTR s) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
  int InsertString(int index, LPCWSTR s) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s)));
  }
  int DeleteString(int index) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index))); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  DWORD_PTR GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
  }
  int SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
  }
  // Works as CComboBox::GetLBText does: a bad index or an empty entry skips the copy and yields an
  // empty string.
  CString GetText(int index) const {
    CString s;
    int n = static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index)));
    if (n > 0) {
      int got = static_cast<int>(
          SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.GetBuffer(n))));
      s.ReleaseBuffer(got > 0 ? got : 0);
    }
    return s;
  }
};

class CListViewCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  int GetSelectedCount() const { return static_cast<int>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // The search excludes start itself, so begin with -1 and pass each result back in to walk, say,
  // the rows with LVNI_SELECTED until -1 is returned.
  int GetNextItem(int start, UINT flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
  }
  int InsertColumn(int index, const LVCOLUMNW* col) {
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(col)));
  }
  int GetColumnWidth(int col) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(col)));
  }
  HWND GetHeader() const { return reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER)); }
  // The list view has no message for its column count, so the header control is asked. Without a
  // header the count is 0.
  int GetColumnCount() const {
    HWND h = GetHeader();
    return h ? static_cast<int>(::SendMessageW(h, HDM_GETITEMCOUNT, 0, 0)) : 0;
  }
  int InsertItem(const LVITEMW* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
  }
  // The caller fills mask, iItem and iSubItem first. For text, read item->pszText afterwards, as
  // the control may point it at its own storage instead of filling the buffer.
  BOOL GetItem(LVITEMW* item) const {
    return static_cast<BOOL>(SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(const LVITEMW* item) {
    return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(item)));
  }
  // Column 0 is the item's own label, higher ones its sub-items. This message needs no mask, and
  // the cast is harmless because the control just reads the text.
  BOOL SetItemText(int row, int col, LPCWSTR text) {
    LVITEMW it{};
    it.iSubItem = col;
    it.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it)));
  }
  // Text longer than maxLength is cut, without a sign to the caller.
  CString GetItemText(int row, int col, int maxLength = 260) const {
    CString s;
    LVITEMW it{};
    it.iSubItem = col;
    // cchTextMax counts the terminator: the default of 260 characters is passed as 261.
    it.cchTextMax = maxLength + 1;
    it.pszText = s.GetBuffer(maxLength);
    int got = static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it)));
    s.ReleaseBuffer(got > 0 ? got : 0);
    return s;
  }
  UINT GetItemState(int row, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(row), mask));
  }
  // Only bits set in mask change. A row of -1 addresses all items, so SetItemState(-1, 0,
  // LVIS_SELECTED) clears the whole selection.
  BOOL SetItemState(int row, UINT state, UINT mask) {
    LVITEMW it{};
    it.state = state;
    it.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it)));
  }
  BOOL DeleteItem(int row) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(row))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  // The message takes the mask first, the reverse of the parameters here. A mask of 0 replaces the
  // entire extended style; otherwise just the masked bits change.
  DWORD SetExtendedListViewStyle(DWORD style, DWORD mask = 0) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, mask, style));
  }
  DWORD GetExtendedListViewStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  BOOL GetSubItemRect(int row, int col, int area, LPRECT r) const {
    // The rectangle carries the request in and the answer out: top holds the column and left the
    // wanted area (an LVIR_ value) until the control overwrites them.
    r->top = col;
    r->left = area;
    return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(r)));
  }
};

class CTabCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
  // Returns the previously selected tab, or -1. The parent gets no TCN_SELCHANGE, so the caller
  // has to switch the page shown.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
  int InsertItem(int index, LPCWSTR text) {
    TCITEMW it{};
    it.mask = TCIF_TEXT;
    it.pszText = const_cast<LPWSTR>(text);
    return static_cast<int>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)));
  }
  BOOL GetItem(int index, TCITEMW* item) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL SetItem(int index, const TCITEMW* item) {
    return static_cast<BOOL>(SendMessage(TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
};

class CProgressBarCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  void SetRange(int low, int high) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

class CTrackBarCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  // Both limits travel in 16-bit halves of one parameter, so they have to fit there; 70000 would
  // arrive as 4464.
  void SetRange(int low, int high, BOOL redraw = TRUE) { SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(low, high)); }
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
};

class CToolTipCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  // WS_POPUP is added to the caller's style, and the topmost style keeps tips above other windows.
  HWND Create(HWND parent, DWORD style) {
    return CWindow::Create(TOOLTIPS_CLASSW, parent, nullptr, nullptr, WS_POPUP | style, WS_EX_TOPMOST);
  }
  BOOL AddTool(TTTOOLINFOW* info) {
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(info)));
  }
  void DelTool(TTTOOLINFOW* info) { SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(info)); }
  int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
  // Needed for tools added without TTF_SUBCLASS: the tip sees their mouse messages only when the
  // message loop passes them on.
  void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
  // Setting a width also lets tips break into several lines; -1 removes the limit. Returns the
  // previous width.
  int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
};

class CToolBarCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
  BOOL GetButton(int index, TBBUTTON* button) const {
    return static_cast<BOOL>(SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)));
  }
  // SetButtonStructSize must have been sent before, since the control uses that size to read the
  // array.
  BOOL AddButtons(int count, const TBBUTTON* buttons) {
    return static_cast<BOOL>(
        SendMessage(TB_ADDBUTTONSW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)));
  }
  // Takes a position, while EnableButton, CheckButton and GetState take a command id. Later
  // buttons move down by one, so clearing a bar means deleting position 0 repeatedly, as
  // CCommandBarCtrl::AttachMenu does.
  BOOL DeleteButton(int index) { return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index))); }
  BOOL EnableButton(int id, BOOL enable = TRUE) {
    return static_cast<BOOL>(SendMessage(TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enable, 0)));
  }
  BOOL CheckButton(int id, BOOL check = TRUE) {
    return static_cast<BOOL>(SendMessage(TB_CHECKBUTTON, static_cast<WPARAM>(id), MAKELPARAM(check, 0)));
  }
  BOOL IsButtonEnabled(int id) const {
    return static_cast<BOOL>(SendMessage(TB_ISBUTTONENABLED, static_cast<WPARAM>(id)));
  }
  BOOL IsButtonChecked(int id) const {
    return static_cast<BOOL>(SendMessage(TB_ISBUTTONCHECKED, static_cast<WPARAM>(id)));
  }
  int GetState(int id) const { return static_cast<int>(SendMessage(TB_GETSTATE, static_cast<WPARAM>(id))); }
  // The rectangle is in the toolbar's client coordinates; CCommandBarCtrl::OpenPopup maps it to
  // the screen before placing a menu.
  BOOL GetItemRect(int index, LPRECT r) const {
    return static_cast<BOOL>(SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(r)));
  }
  // Tells the control which TBBUTTON layout the program was built with. A toolbar created through
  // CreateWindowEx needs this before any button is added.
  void SetButtonStructSize() { SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON)); }
  DWORD SetExtendedStyle(DWORD style) { return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, style)); }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  BOOL GetMaxSize(LPSIZE size) const {
    return static_cast<BOOL>(SendMessage(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(size)));
  }
};

class CReBarCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  UINT GetBandCount() const { return static_cast<UINT>(SendMessage(RB_GETBANDCOUNT)); }
  // An index of -1 appends the band. The caller sets cbSize and marks the filled fields in fMask.
  BOOL InsertBand(int index, const REBARBANDINFOW* band) {
    return static_cast<BOOL>(SendMessage(RB_INSERTBANDW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(band)));
  }
  BOOL GetBandInfo(int index, REBARBANDINFOW* band) const {
    return static_cast<BOOL>(SendMessage(RB_GETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(band)));
  }
  BOOL SetBandInfo(int index, const REBARBANDINFOW* band) {
    return static_cast<BOOL>(SendMessage(RB_SETBANDINFOW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(band)));
  }
  // Band positions change when the user drags bands about, so look a band up by its id just before
  // using an index; -1 means no such band.
  int IdToIndex(UINT id) const { return static_cast<int>(SendMessage(RB_IDTOINDEX, id)); }
  BOOL ShowBand(int index, BOOL show) {
    return static_cast<BOOL>(SendMessage(RB_SHOWBAND, static_cast<WPARAM>(index), show));
  }
  BOOL SetBarInfo(REBARINFO* info) {
    return static_cast<BOOL>(SendMessage(RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(info)));
  }
};

class CStatusBarCtrl : public CWindow {
 public:
  using CWindow::CWindow;
  // Each entry is a part's right edge in client coordinates, and -1 extends that part to the
  // window's border: {100, -1} gives 100 pixels and then the rest.
  BOOL SetParts(int count, const int* rightEdges) {
    return static_cast<BOOL>(
        SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)));
  }
  // Returns the number of parts the bar has, even when count is smaller and fewer edges were
  // written.
  int GetParts(int count, int* rightEdges) const {
    return static_cast<int>(SendMessage(SB_GETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges)));
  }
  // The part sits in the low byte and the drawing type above it, so both share one parameter: part
  // 2 with SBT_NOBORDERS (0x0100) is sent as 0x0102.
  BOOL SetText(int part, LPCWSTR text, int type = 0) {
    return static_cast<BOOL>(
        SendMessage(SB_SETTEXTW, static_cast<WPARAM>(part | type), reinterpret_cast<LPARAM>(text)));
  }
  CString GetText(int part) const {
    CString s;
    // The low word is the text length; the high word holds the drawing type and would spoil the
    // count.
    int n = LOWORD(SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(part)));
    if (n > 0) {
      SendMessage(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(s.GetBuffer(n)));
      s.ReleaseBuffer(n);
    }
    return s;
  }
  // A null icon removes the present one. The bar does not destroy icons, so they remain the
  // caller's.
  BOOL SetIcon(int part, HICON icon) {
    return static_cast<BOOL>(SendMessage(SB_SETICON, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(icon)));
  }
  HICON GetIcon(int part) const { return reinterpret_cast<HICON>(SendMessage(SB_GETICON, static_cast<WPARAM>(part))); }
  void SetSimple(BOOL simple) { SendMessage(SB_SIMPLE, simple); }
  // The array must have room for three integers: the horizontal border, the vertical border and
  // the gap between parts.
  BOOL GetBorders(int* borders) const {
    return static_cast<BOOL>(SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
  }
};
