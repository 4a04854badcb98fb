// LaunchConfigDlg: the side bar's launch configuration pane for a selected trap (template 317):
// the direction of the layout target the trap belongs to, the clay's bank, the trap's sway and
// the vertical range of its launch angles, and whether it throws a rabbit, with two small
// previews (the bank, the sway and range). Each change goes to the trap at once; the end of a
// slider's drag is an undo step that shows the pane and the side view again.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "designer/designer_messages.h"
#include "designer/trap_panels.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

namespace designer {

class LayoutTarget;
class Trap;
class World;

class LaunchConfigDlg : public CDialogImpl<LaunchConfigDlg> {
 public:
  enum { IDD = 317 };
  static constexpr int kTargetLabel = 1662;
  static constexpr int kTarget = 1587;
  static constexpr int kBankImage = 1656;
  static constexpr int kBankLabel = 1658;
  static constexpr int kBank = 1585;
  static constexpr int kSwayImage = 1659;
  static constexpr int kSway = 1586;
  static constexpr int kRange = 1445;
  static constexpr int kRabbit = 1444;
  static constexpr int kShowTarget = 1003;
  // WM_USER+10: wParam 1586, lParam the sway (the trap's handles are dragged); WM_USER+13: lParam
  // the trap whose flight was computed again.
  static constexpr unsigned kMsgChangingValue = kUser + 10;
  static constexpr unsigned kMsgFlightChanged = kUser + 13;

  LaunchConfigDlg(Trap& trap, World& world);
  ~LaunchConfigDlg() override;
  LaunchConfigDlg(const LaunchConfigDlg&) = delete;
  LaunchConfigDlg& operator=(const LaunchConfigDlg&) = delete;

  // A child of the side bar's window, the trap as its creation parameter.
  HWND CreateIn(HWND parent);
  HWND GetTip() const { return m_tip; }
  // The sliders, the check box and the previews from the trap.
  void Refresh();

  BEGIN_MSG_MAP(LaunchConfigDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    COMMAND_HANDLER(kShowTarget, BN_CLICKED, OnShowTarget)
    COMMAND_HANDLER(kRabbit, BN_CLICKED, OnRabbit)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(kMsgChangingValue, OnChangingValue)
    MESSAGE_HANDLER(kMsgFlightChanged, OnFlightChanged)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled);
  LRESULT OnShowTarget(WORD, WORD, HWND, BOOL&);
  LRESULT OnRabbit(WORD, WORD, HWND, BOOL&);
  LRESULT OnHScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnChangingValue(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnFlightChanged(UINT, WPARAM, LPARAM lParam, BOOL&);
  // The selection's current layout target when it holds the trap, else none.
  LayoutTarget* TrapTarget() const;
  int Position(int id) const;
  void Redraw(int id);
  CString Message(unsigned n);
  void ToolInfo(TOOLINFOW& info, HWND tool) const;

  Trap& m_trap;
  World& m_world;
  CMessageSection m_texts;
  HWND m_tip = nullptr;
  LaunchPanelRefresh m_refresh;
};

}  // namespace designer
