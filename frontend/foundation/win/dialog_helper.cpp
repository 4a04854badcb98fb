/*
 * Wraps the window messages for a dialog's controls, found by id under the attached window, into
 * calls that set, read and check them. With no window attached the control handle is null. The
 * range, length and order checks put their items into the shared RootMessageSection before the
 * message is formatted from them, so that order matters. Group calls first refresh m_groupRect and
 * then compare the dialog's descendant windows with it. The units flag is read at construction and
 * afterwards changes only on request.
 */
#include "foundation/win/dialog_helper.h"

#include <cwchar>
#include <vector>

#include "foundation/win/message_section.h"
#include "platform/ui_seam.h"
#include "platform/win/window.h"

namespace {

ImperialMeasuresSource g_imperialSource = nullptr;

// A missing source, zero and negative settings all mean metric.
bool ReadImperial() { return g_imperialSource && g_imperialSource() > 0; }

// The two bold fonts shared by all helpers, made on first use.
HFONT g_boldFonts[2] = {nullptr, nullptr};

bool IsDialogButtonId(int id) { return id == IDOK || id == IDCANCEL || id == 9 /* Help */; }

}  // namespace

void SetImperialMeasuresSource(ImperialMeasuresSource source) { g_imperialSource = source; }

HFONT CreateArrowFont(int height) {
  LOGFONTW font{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // The symbol character set must go with the face name, or the font mapper may choose another
  // font; width 0 lets it pick the width that suits the height.
  lstrcpynW(font.lfFaceName, L"Wingdings", LF_FACESIZE);
  font.lfCharSet = SYMBOL_CHARSET;
  font.lfWeight = FW_NORMAL;
  font.lfHeight = height;
  font.lfWidth = 0;
  return ::CreateFontIndirectW(&font);
}

CDialogHelper::CDialogHelper(HWND window) : m_window(window), m_imperial(ReadImperial()) {}

CString CDialogHelper::GetItemText(int id) const { return CWindow(Item(id)).GetWindowText(); }

// Reads the number at the start of the text and ignores what follows, so "12.5 cm" gives 12.5;
// text without a leading number gives 0.
double CDialogHelper::GetItemDouble(int id) const { return std::wcstod(GetItemText(id).GetString(), nullptr); }

// A caller's format must take exactly one double.
void CDialogHelper::SetItemDouble(int id, double value, const wchar_t* format) {
  CString s;
  s.Format(format ? format : L"%0.2f", value);
  ::SetWindowTextW(Item(id), s);
}

void CDialogHelper::SetItemCountAndPercent(int id, int count, int total, const wchar_t* format) {
  // Without a positive total there is no percentage to divide out, so the count stands alone.
  if (total <= 0) {
    ::SetDlgItemInt(m_window, id, static_cast<UINT>(count), TRUE);
    return;
  }
  CString s;
  // The factor 100.0 makes the division a floating-point one: 3 of 8 shows as "3 (37.5%)". A
  // caller's format must take an int and then a double, in that order.
  s.Format(format ? format : L"%d (%0.1f%%)", count, count * 100.0 / total);
  ::SetWindowTextW(Item(id), s);
}

void CDialogHelper::SetWindowFontText(HWND window, HFONT font, const wchar_t* text) {
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  ::SetWindowTextW(window, text);
}

HFONT CDialogHelper::CreateGuiFont(int height, int weight) {
  LOGFONTW lf{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
  // A negative height asks for the height of the characters rather than of the whole cell. The
  // caller owns the font.
  lf.lfHeight = -height;
  lf.lfWeight = weight;
  return ::CreateFontIndirectW(&lf);
}

void CDialogHelper::SetItemFont(int id, int index) {
  if (index != 0 && index != 1) return;
  // Controls keep using the handle they are given and do not own it, so a shared font must outlive
  // every control that shows it.
  if (!g_boldFonts[index]) g_boldFonts[index] = CreateGuiFont(index == 0 ? 14 : 22, FW_BOLD);
  ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(g_boldFonts[index]), TRUE);
}

int CDialogHelper::AddComboItem(int id, const wchar_t* text, LPARAM data) {
  int i = static_cast<int>(::SendMessageW(Item(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L"")));
  // The list box part reports errors as negative numbers, and then there is no item to attach data
  // to. In a sorted combo box the returned index need not be the last one.
  if (i >= 0) ::SendMessageW(Item(id), CB_SETITEMDATA, static_cast<WPARAM>(i), data);
  return i;
}

LPARAM CDialogHelper::GetComboSelData(int id) const {
  int i = static_cast<int>(::SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
  // With nothing selected the answer is 0, which looks the same as an item whose data is 0.
  return i < 0 ? 0 : ::SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
}

LPARAM CDialogHelper::GetComboItemData(int id, int index, LPARAM defaultValue) const {
  return index == -1 ? defaultValue : ::SendMessageW(Item(id), CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

CString CDialogHelper::GetComboItemText(int id, int index) const {
  HWND h = Item(id);
  int n = static_cast<int>(::SendMessageW(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
  // A bad index gives a negative length, so it ends here together with an empty text.
  if (n <= 0) return CString();
  CString s;
  int got = static_cast<int>(
      ::SendMessageW(h, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.GetBuffer(n))));
  s.ReleaseBuffer(got > 0 ? got : 0);
  return s;
}

// Selects the first item with this data and returns its index; without a match it returns -1 and
// leaves the selection alone. Setting the selection by message sends the dialog no CBN_SELCHANGE.
int CDialogHelper::SelectComboByData(int id, LPARAM data) {
  HWND h = Item(id);
  int count = static_cast<int>(::SendMessageW(h, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (::SendMessageW(h, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      ::SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return i;
    }
  }
  return -1;
}

int CDialogHelper::AddListBoxItem(int id, const wchar_t* text, LPARAM data) {
  int i = static_cast<int>(::SendMessageW(Item(id), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : L"")));
  if (i >= 0) ::SendMessageW(Item(id), LB_SETITEMDATA, static_cast<WPARAM>(i), data);
  return i;
}

LPARAM CDialogHelper::GetListBoxSelData(int id) const {
  int i = static_cast<int>(::SendMessageW(Item(id), LB_GETCURSEL, 0, 0));
  return i < 0 ? 0 : ::SendMessageW(Item(id), LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
}

LPARAM CDialogHelper::GetListBoxItemData(int id, int index, LPARAM defaultValue) const {
  return index == -1 ? defaultValue : ::SendMessageW(Item(id), LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

int CDialogHelper::AddListColumn(int id, const wchar_t* title, int width) {
  HWND list = Item(id);
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  // A negative width asks for the room the existing columns leave: a client width of 300 with
  // columns of 120 and 80 gives 100. When 10 pixels or fewer remain, the column gets 100 instead.
  if (width < 0) {
    RECT r{};
    ::GetClientRect(list, &r);
    width = r.right - r.left;
    for (int c = 0; c < columns; ++c)
      width -= static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0));
    if (width <= 10) width = 100;
  }
  LVCOLUMNW col{};
  col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  col.fmt = LVCFMT_LEFT;
  col.cx = width;
  col.pszText = const_cast<LPWSTR>(title ? title : L"");
  // The new column goes after the existing ones, so the present count serves as both its position
  // and its sub-item number.
  col.iSubItem = columns;
  return static_cast<int>(
      ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(columns), reinterpret_cast<LPARAM>(&col)));
}

int CDialogHelper::AddListItem(int id, const wchar_t* text, LPARAM data) {
  HWND list = Item(id);
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  // The current count as index appends the row; the returned index is the one the list really
  // used, or -1 on failure.
  it.iItem = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  it.pszText = const_cast<LPWSTR>(text ? text : L"");
  it.lParam = data;
  return static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
}

void CDialogHelper::SetListSubItemText(int id, int row, int column, const wchar_t* text) {
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = const_cast<LPWSTR>(text ? text : L"");
  ::SendMessageW(Item(id), LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

CString CDialogHelper::GetListItemText(int id, int row, int column) const {
  wchar_t text[200] = L"";
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = text;
  // The limit includes the ending zero, so longer texts come back cut to 199 characters.
  it.cchTextMax = 200;
  ::SendMessageW(Item(id), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
  return CString(text);
}

LPARAM CDialogHelper::GetListItemData(int id, int row) const {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = row;
  return ::SendMessageW(Item(id), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it)) ? it.lParam : 0;
}

int CDialogHelper::GetListSelection(int id) const {
  // Starting from -1 includes row 0 in the search. The result is the first selected row, or -1
  // when there is none.
  return static_cast<int>(::SendMessageW(Item(id), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int CDialogHelper::GetListCheck(int id, int row) const {
  UINT state =
      static_cast<UINT>(::SendMessageW(Item(id), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
  // The check box is a state image held from bit 12 up: 1 is unchecked, 2 is checked. A state of
  // 0x2000 shifts to 2 and returns 1, unchecked returns 0, and a row without a check box returns
  // -1.
  return static_cast<int>(state >> 12) - 1;
}

void CDialogHelper::SetListCheck(int id, int row, bool checked) {
  LVITEMW it{};
  it.stateMask = LVIS_STATEIMAGEMASK;
  // The counterpart of GetListCheck: image 2 is stored as 0x2000, image 1 as 0x1000.
  it.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
  ::SendMessageW(Item(id), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
}

bool CDialogHelper::HitTestListCell(int id, int row, int column, POINT screenPoint) const {
  HWND list = Item(id);
  RECT r{};
  // The message takes its input in the rectangle itself: top holds the column and left the kind of
  // rectangle wanted. For column 0 the bounds would cover the whole row, so the label's rectangle
  // is asked for instead.
  r.top = column;
  r.left = column == 0 ? LVIR_LABEL : LVIR_BOUNDS;
  if (!::SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return false;
  ::ScreenToClient(list, &screenPoint);
  return ::PtInRect(&r, screenPoint) != FALSE;
}

// Exchanges the text of column 0, the item data and the selection; other columns and check marks
// stay where they are. Both rows are read completely before either is written, since the first
// write destroys rowA's values. The result is the row where rowA's item now stands.
int CDialogHelper::SwapListItems(int id, int rowA, int rowB) {
  HWND list = Item(id);
  CString textA = GetListItemText(id, rowA, 0), textB = GetListItemText(id, rowB, 0);
  LPARAM dataA = GetListItemData(id, rowA), dataB = GetListItemData(id, rowB);
  UINT selA = static_cast<UINT>(::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(rowA), LVIS_SELECTED));
  UINT selB = static_cast<UINT>(::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(rowB), LVIS_SELECTED));
  auto put = [&](int row, const CString& text, LPARAM data, UINT selected) {
    LVITEMW it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = row;
    it.pszText = const_cast<LPWSTR>(text.GetString());
    it.lParam = data;
    ::SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    // Selection goes in a separate message whose mask names only that bit, so focus and check
    // state are untouched.
    LVITEMW st{};
    st.stateMask = LVIS_SELECTED;
    st.state = selected;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&st));
  };
  put(rowA, textB, dataB, selB);
  put(rowB, textA, dataA, selA);
  return rowB;
}

bool CDialogHelper::UsesMetricUnits(bool refresh) {
  // A refresh also discards a choice made through SetMetricUnits.
  if (refresh) m_imperial = ReadImperial();
  return !m_imperial;
}

const wchar_t* CDialogHelper::FormatDistance(double metres, int unit) {
  // The text is kept in the member so that the returned pointer outlives this call.
  m_format = FormatDistanceText(metres, unit, m_imperial);
  return m_format.GetString();
}

RECT CDialogHelper::ClientRectIn(HWND window, HWND dialog) {
  RECT r{};
  ::GetClientRect(window, &r);
  ::MapWindowPoints(window, dialog, reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

// Measures the group control in the dialog's client coordinates. When the control does not exist,
// the previous rectangle stays and the caller must stop.
bool CDialogHelper::GroupRect(int id) {
  HWND group = Item(id);
  if (!group) return false;
  m_groupRect = ClientRectIn(group, m_window);
  return true;
}

namespace {

// Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND h, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
  return TRUE;
}

// Lists children at all depths, not just direct ones. Callers work on this finished list, so
// moving or hiding windows cannot disturb the enumeration.
std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> all;
  ::EnumChildWindows(window, CollectWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

// Rectangles that only touch do not meet: one ending at 100 and one starting at 100 have no common
// area. An empty rectangle meets nothing.
bool Meets(const RECT& a, const RECT& b) {
  RECT both;
  return ::IntersectRect(&both, &a, &b) != FALSE;
}

// Position of a window in its parent's client coordinates.
RECT RectInParent(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}

}  // namespace

// A negative show or enable leaves that property alone. The group control meets its own rectangle
// and so is treated like its contents. With collapse 1 the gap is closed: for a group from 100 to
// 160, a control at 170 moves to 110 and the dialog becomes 60 lower.
void CDialogHelper::ShowGroup(int id, int show, int enable, int collapse) {
  if (!GroupRect(id)) return;
  int height = m_groupRect.bottom - m_groupRect.top;
  for (HWND h : Descendants(m_window)) {
    bool inside = Meets(ClientRectIn(h, m_window), m_groupRect);
    if (inside) {
      if (show >= 0) ::ShowWindow(h, show);
      if (enable >= 0) ::EnableWindow(h, enable);
    } else if (collapse == 1 && ::GetParent(h) == m_window) {
      // Only the dialog's own children move: a control's inner windows move with it.
      RECT r = RectInParent(h);
      // Controls beside or above the group keep their place; only those starting at or below its
      // lower edge move up.
      if (r.top >= m_groupRect.bottom)
        ::SetWindowPos(h, nullptr, r.left, r.top - height, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  if (collapse == 1) {
    RECT w{};
    ::GetWindowRect(m_window, &w);
    ::SetWindowPos(m_window, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - height,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

void CDialogHelper::MoveGroup(int id, int x, int y) {
  if (!GroupRect(id)) return;
  // The target is the group's new upper left corner, and the same offset is applied to all its
  // controls, which keeps their arrangement: from (10, 20) to (50, 20) all move 40 to the right.
  int dx = x - m_groupRect.left, dy = y - m_groupRect.top;
  for (HWND h : Descendants(m_window)) {
    // Inner windows of a control are skipped because they travel with their parent and would
    // otherwise be shifted twice.
    if (::GetParent(h) != m_window || !Meets(ClientRectIn(h, m_window), m_groupRect)) continue;
    RECT r = RectInParent(h);
    ::SetWindowPos(h, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    ::InvalidateRect(h, nullptr, TRUE);
  }
  ::InvalidateRect(m_window, nullptr, TRUE);
}

void CDialogHelper::SetReadOnly() {
  for (HWND h : Descendants(m_window)) {
    if (IsDialogButtonId(::GetDlgCtrlID(h))) continue;
    wchar_t cls[64] = L"";
    ::GetClassNameW(h, cls, 64);
    // The comparison ignores case because Windows reports these classes as "Edit", "ComboBox" and
    // "Button". Check boxes, radio buttons and group boxes are of class button too, so they are
    // disabled as well.
    if (lstrcmpiW(cls, L"edit") == 0)
      ::SendMessageW(h, EM_SETREADONLY, TRUE, 0);
    else if (lstrcmpiW(cls, L"combobox") == 0 || lstrcmpiW(cls, L"button") == 0)
      ::EnableWindow(h, FALSE);
  }
}

int CDialogHelper::ShowMessage(const wchar_t* text, UINT type) {
  return vk::ui::ShowMessageBoxW(m_window, text, m_caption.IsEmpty() ? nullptr : m_caption.GetString(), type);
}

void CDialogHelper::ShowNotCompleted(HWND owner) {
  CString caption = RootMessageSection.GetText(1);
  vk::ui::ShowMessageBoxW(owner ? owner : m_window, L"This function has not been completed yet", caption,
                          MB_ICONWARNING);
}

// The caller must already have set the message's items in RootMessageSection.
void CDialogHelper::Warn(UINT message) {
  CString caption = RootMessageSection.GetAltText(540);
  CString text = RootMessageSection.GetTextWithItems(message);
  vk::ui::ShowMessageBoxW(m_window, text, caption, MB_ICONWARNING);
}

bool CDialogHelper::ValidateIntRange(int id, const wchar_t* label, int min, int max, bool warn) {
  // Text that is not a number reads as 0, so it is accepted exactly when 0 lies within the limits.
  int value = static_cast<int>(::GetDlgItemInt(m_window, id, nullptr, TRUE));
  if (value >= min && value <= max) return true;
  if (warn) ShowRangeWarning(id, label, min, max, true);
  return false;
}

bool CDialogHelper::ValidateFloatRange(int id, const wchar_t* label, double min, double max, bool warn) {
  double value = GetItemDouble(id);
  // Both limits are themselves acceptable values.
  if (!(value < min) && !(value > max)) return true;
  if (warn) ShowRangeWarning(id, label, min, max, false);
  return false;
}

// Integer limits arrive as doubles, which hold every 32-bit int exactly, so converting them back
// loses nothing.
void CDialogHelper::ShowRangeWarning(int id, const wchar_t* label, double min, double max, bool integer) {
  RootMessageSection.SetStringItem(1, MakeFieldLabel(label));
  if (integer) {
    RootMessageSection.SetIntItem(2, static_cast<int>(min));
    RootMessageSection.SetIntItem(3, static_cast<int>(max));
  } else {
    RootMessageSection.SetFloatItem(2, min, L"%0.4f");
    RootMessageSection.SetFloatItem(3, max, L"%0.4f");
  }
  Warn(541);
  ::SendMessageW(Item(id), EM_SETSEL, 0, -1);
  ::SetFocus(Item(id));
}

// Takes no control id, so unlike the range warning it leaves the focus alone.
void CDialogHelper::ShowLengthWarning(const wchar_t* label, int min, int max) {
  RootMessageSection.SetStringItem(1, MakeFieldLabel(label));
  RootMessageSection.SetIntItem(2, min);
  RootMessageSection.SetIntItem(3, max);
  Warn(542);
}

bool CDialogHelper::ValidateTextLength(int id, const wchar_t* label, int min, int max, bool warn) {
  int length = GetItemTextLength(id);
  if (length >= min && length <= max) return true;
  if (warn) ShowLengthWarning(label, min, max);
  return false;
}

// Returns whether a warning was shown, not whether the order is right: the caller has already
// compared the values. An empty message 545 shows nothing and gives false.
bool CDialogHelper::ShowOrderWarning(const wchar_t* label1, const wchar_t* label2) {
  RootMessageSection.SetStringItem(1, MakeFieldLabel(label1));
  RootMessageSection.SetStringItem(2, MakeFieldLabel(label2));
  CString text = RootMessageSection.GetTextWithItems(545);
  if (text.IsEmpty()) return false;
  CString caption = RootMessageSection.GetAltText(540);
  vk::ui::ShowMessageBoxW(m_window, text, caption, MB_ICONWARNING);
  return true;
}
