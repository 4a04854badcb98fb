// LaunchPointPropertiesDialog: the side bar's pane for a single selected trap (template 315,
// section "TrapPropertiesDialog"): its position and height, shown grey while they change, and
// its name, clay and clay colour, written into the trap at once. The swatch opens the colour
// chooser through the modal seam.
#pragma once
#include <windows.h>

#include "designer/designer_messages.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

namespace designer {

class Trap;

class LaunchPointPropertiesDialog : public CDialogImpl<LaunchPointPropertiesDialog> {
 public:
  enum { IDD = 315 };
  static constexpr int kName = 1433;
  static constexpr int kClay = 1138;
  static constexpr int kColourMode = 1139;
  static constexpr int kSwatch = 1712;

  // A child of the side bar with the trap as its creation parameter.
  HWND Create(HWND parent, Trap* trap);
  void Refresh();

  BEGIN_MSG_MAP(LaunchPointPropertiesDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_HANDLER(kClay, CBN_SELCHANGE, OnClay)
    COMMAND_HANDLER(kColourMode, CBN_SELCHANGE, OnColourMode)
    COMMAND_HANDLER(kSwatch, 1, OnSwatch)
    COMMAND_HANDLER(kName, EN_CHANGE, OnName)
    MESSAGE_HANDLER(kMsgValueChanging, OnValueChanging)
    MESSAGE_HANDLER(kMsgValueFinal, OnValueFinal)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&);
  LRESULT OnClay(WORD, WORD, HWND, BOOL&);
  LRESULT OnColourMode(WORD, WORD, HWND, BOOL&);
  LRESULT OnSwatch(WORD, WORD, HWND, BOOL&);
  LRESULT OnName(WORD, WORD, HWND, BOOL&);
  LRESULT OnValueChanging(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnValueFinal(UINT, WPARAM wParam, LPARAM, BOOL&);

  Trap* m_trap = nullptr;
  CMessageSection m_texts;
  // Refresh sets the name edit: its change notice is not the user's.
  bool m_refreshing = false;
};

}  // namespace designer
