// CPanelViewHelper: the helper each side-panel form embeds (a CDialogHelper with the panel's
// fonts and icons). It places controls proportionally inside the panel, sets titles, values and
// the status lamp, fills the record combos, and draws the owner-drawn stand combo (1362; the data
// layer fills it: data/win/panel_combos.h).
//
//   CPanelViewHelper m_panel;              // member of the form
//   m_panel.Attach(m_hWnd);                // in WM_INITDIALOG: texts, item font and height
//   m_panel.PlaceInColumn(1040, 1005, 50, 50, 0);
//   m_panel.DrawComboItem(item);           // WM_DRAWITEM of 1362; WM_MEASUREITEM: MeasureComboItem
//   m_panel.SetProgressLamp(&m_lamp, RGB(255, 0, 0), 3);
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "foundation/panels/win/message_window.h"
#include "foundation/win/dialog_helper.h"
#include "platform/core/cstring.h"

class StatusLamp;

class CPanelViewHelper : public CDialogHelper {
 public:
  static constexpr int kTitleId = 1005;
  static constexpr int kStandComboId = 1362;
  static constexpr int kLampId = 1522;
  static constexpr int kIconCount = 4;  // resources 203 to 206

  CPanelViewHelper();
  virtual ~CPanelViewHelper();
  CPanelViewHelper(const CPanelViewHelper&) = delete;
  CPanelViewHelper& operator=(const CPanelViewHelper&) = delete;

  // Attaches the panel, translates it with the root message section, takes the item font.
  void Attach(HWND panel);

  HFONT PanelFont() const { return m_panelFont; }
  HICON Icon(int i) const { return i >= 0 && i < kIconCount ? m_icons[i] : nullptr; }
  HFONT ItemFont() const { return m_itemFont; }
  int ItemHeight() const { return m_itemHeight; }

  // ---- layout (panel client coordinates) ----
  int PlaceControl(int id, int x, int width, int y, int height);
  int PlaceControlX(int id, int x, int width);
  int PlaceInColumn(int id, int referenceId, int leftPercent, int widthPercent, int heightPercent);
  // The window's right edge in panel coordinates.
  int GetWindowRight(HWND window) const;

  // ---- contents ----
  void SetTitle(const wchar_t* text);
  using CDialogHelper::SetItemFont;
  // WM_SETFONT with the font, or the panel font when none is given.
  void SetItemFont(int id, HFONT font);
  void SetItemValue(int id, double value);
  void SetItemValuePair(int id, double first, double second);
  // The lamp's colour and value, and control 1522 repainted at once.
  void SetProgressLamp(StatusLamp* lamp, COLORREF colour, int value);
  // The message pane across the top of the panel (y 95, 27 high, the parent's client width),
  // made on first use, shows the message.
  void ShowPanelMessage(HWND parent, const PanelMessage& message);
  CMessageWindow* GetMessagePane() const { return m_messagePane.get(); }
  // A record of a record combo: its name, the record itself (the entry's item data) and whether
  // its own list (a shooter's guns) holds anything.
  struct ComboRecord {
    const wchar_t* name;
    const void* record;
    bool hasItems;
  };
  // Empties the combo, then the records' names with the records as item data (with flags bit 0
  // those whose own list is empty are left out); the selected record chosen.
  void FillRecordCombo(int id, const std::vector<ComboRecord>& records, const void* selected, unsigned flags);
  // Combo 1362 as the layout's stand and view list: the stands (root message 701 for one without
  // a name; data -1 - index), a separator (data 0), the views (data 1, 2, ...); without stands
  // (no layout) the one entry 701 (data -1). Entry 0 chosen.
  void FillStandCombo(const std::vector<CString>& stands, const std::vector<CString>& views);
  void DrawComboItem(const DRAWITEMSTRUCT* item);
  void MeasureComboItem(MEASUREITEMSTRUCT* item);

 private:
  HFONT m_panelFont = nullptr;
  HICON m_icons[kIconCount] = {};
  HFONT m_itemFont = nullptr;
  int m_itemHeight = 0;
  std::unique_ptr<CMessageWindow> m_messagePane;

  RECT ControlRect(int id) const;
  void MoveControl(int id, int x, int y, int width, int height);
};
