// CDialogHelper: the helper every dialog and form view embeds. Attached to the dialog's window
// in WM_INITDIALOG, it gives one-line access to controls by id, combo/list chores, distances
// in metric or imperial units, range checks with localised warnings (root messages 540 to
// 545), groups of controls shown, hidden or moved together, and a read-only mode.
//
//   CDialogHelper helper;                 // member; reads the imperial setting
//   helper.Attach(m_hWnd);                // in WM_INITDIALOG
//   helper.SetItemDistance(1046, gun.length, kUnitInches);
//   if (!helper.ValidateFloatRange(1046, L"Barrel length", 0.5, 1.5, true)) return 0;
//
// The setting "ImperialMeasures" is read through SetImperialMeasuresSource (installed by the
// configuration object); without a source the units are metric.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "foundation/units.h"
#include "platform/core/cstring.h"

// Reads the setting "ImperialMeasures" (> 0: imperial).
using ImperialMeasuresSource = int (*)();
void SetImperialMeasuresSource(ImperialMeasuresSource source);

// The arrow buttons' font: Wingdings (arrows 0xE7 to 0xEA) at the height; the caller deletes it.
HFONT CreateArrowFont(int height);

class CDialogHelper {
 public:
  explicit CDialogHelper(HWND window = nullptr);
  void Attach(HWND window) { m_window = window; }
  HWND GetWindow() const { return m_window; }

  // Controls.
  void EnableItem(int id, bool enable) { ::EnableWindow(Item(id), enable); }
  void ShowItem(int id, int show) { ::ShowWindow(Item(id), show); }
  CString GetItemText(int id) const;
  int GetItemTextLength(int id) const { return ::GetWindowTextLengthW(Item(id)); }
  double GetItemDouble(int id) const;
  void SetItemDouble(int id, double value, const wchar_t* format);
  void SetItemDistance(int id, double metres, int unit) { ::SetWindowTextW(Item(id), FormatDistance(metres, unit)); }
  void SetItemCountAndPercent(int id, int count, int total, const wchar_t* format);
  void SetItemReadOnly(int id, bool readOnly) { ::SendMessageW(Item(id), EM_SETREADONLY, readOnly, 0); }
  static void SetWindowFontText(HWND window, HFONT font, const wchar_t* text);
  // The shared bold fonts: 0 (height 14) and 1 (height 22); other indexes do nothing.
  void SetItemFont(int id, int index);
  static HFONT CreateGuiFont(int height, int weight);

  // Combo boxes and list boxes.
  int AddComboItem(int id, const wchar_t* text, LPARAM data);
  LPARAM GetComboSelData(int id) const;
  LPARAM GetComboItemData(int id, int index, LPARAM defaultValue) const;
  CString GetComboItemText(int id, int index) const;
  int SelectComboByData(int id, LPARAM data);
  int AddListBoxItem(int id, const wchar_t* text, LPARAM data);
  LPARAM GetListBoxSelData(int id) const;
  LPARAM GetListBoxItemData(int id, int index, LPARAM defaultValue) const;

  // List views.
  int AddListColumn(int id, const wchar_t* title, int width);
  int AddListItem(int id, const wchar_t* text, LPARAM data);
  void SetListItemText(int id, int row, const wchar_t* text) { SetListSubItemText(id, row, 0, text); }
  void SetListSubItemText(int id, int row, int column, const wchar_t* text);
  CString GetListItemText(int id, int row, int column) const;
  LPARAM GetListItemData(int id, int row) const;
  int GetListItemCount(int id) const { return static_cast<int>(::SendMessageW(Item(id), LVM_GETITEMCOUNT, 0, 0)); }
  void ClearList(int id) { ::SendMessageW(Item(id), LVM_DELETEALLITEMS, 0, 0); }
  void DeleteListItem(int id, int row) { ::SendMessageW(Item(id), LVM_DELETEITEM, static_cast<WPARAM>(row), 0); }
  int GetListSelection(int id) const;
  int GetListSelectedCount(int id) const {
    return static_cast<int>(::SendMessageW(Item(id), LVM_GETSELECTEDCOUNT, 0, 0));
  }
  int GetListCheck(int id, int row) const;
  void SetListCheck(int id, int row, bool checked);
  void SetListFullRowStyle(int id) { SetListExStyle(id, LVS_EX_FULLROWSELECT); }
  void SetListGridStyle(int id) { SetListExStyle(id, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES); }
  void SetListCheckBoxStyle(int id) { SetListExStyle(id, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES); }
  bool HitTestListCell(int id, int row, int column, POINT screenPoint) const;
  int SwapListItems(int id, int rowA, int rowB);

  // Units.
  bool UsesMetricUnits(bool refresh = false);
  void SetMetricUnits(bool metric) { m_imperial = !metric; }
  // The distance as text in the current units; valid until the next call.
  const wchar_t* FormatDistance(double metres, int unit);

  // Groups: the controls whose rectangles meet the group control's.
  void ShowGroup(int id, int show, int enable, int collapse);
  void HideGroup(int id, int collapse) { ShowGroup(id, SW_HIDE, 0, collapse); }
  void MoveGroup(int id, int x, int y);
  const RECT& GetGroupRect() const { return m_groupRect; }

  // Everything but OK, Cancel and Help: edits read-only, combo boxes and buttons disabled.
  void SetReadOnly();

  // Messages (through the modal seam).
  void SetCaption(const wchar_t* text) { m_caption = text ? text : L""; }
  int ShowMessage(const wchar_t* text, UINT type);
  void ShowNotCompleted(HWND owner = nullptr);

  // Validation: true when the value is acceptable; with warn, a warning otherwise.
  bool ValidateIntRange(int id, const wchar_t* label, int min, int max, bool warn);
  bool ValidateFloatRange(int id, const wchar_t* label, double min, double max, bool warn);
  bool ValidateTextLength(int id, const wchar_t* label, int min, int max, bool warn);
  bool ShowOrderWarning(const wchar_t* label1, const wchar_t* label2);
  // The warning of a failed range check (integer limits or "%0.4f" ones), the field selected.
  void ShowRangeWarning(int id, const wchar_t* label, double min, double max, bool integer);
  // The warning of a text length outside its limits.
  void ShowLengthWarning(const wchar_t* label, int min, int max);

 private:
  HWND m_window = nullptr;
  bool m_imperial = false;
  CString m_caption;
  CString m_format;
  RECT m_groupRect{0, 0, 0, 0};

  HWND Item(int id) const { return m_window ? ::GetDlgItem(m_window, id) : nullptr; }
  void SetListExStyle(int id, DWORD style) {
    ::SendMessageW(Item(id), LVM_SETEXTENDEDLISTVIEWSTYLE, static_cast<WPARAM>(-1), style);
  }
  bool GroupRect(int id);
  void Warn(UINT message);
  static RECT ClientRectIn(HWND window, HWND dialog);
};
