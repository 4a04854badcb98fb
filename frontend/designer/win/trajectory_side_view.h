// TrajectorySideView: the panel beside a selected trap (template 309) with its flight drawn from
// the side and the sliders of its launch angle (or angle range) and speed. A child of the design
// view's overlay, made with the trap's window and destroyed with it; the trap decides when it
// shows and where (its anchor). A tracking tool tip shows a slider's value while it moves.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "designer/designer_messages.h"
#include "designer/trap_panels.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

namespace designer {

class Trap;
class World;

class TrajectorySideView : public CDialogImpl<TrajectorySideView>, public TrapSideViewWindow {
 public:
  enum { IDD = 309 };
  static constexpr int kDrawing = 1662;
  static constexpr int kAngleLabel = 1615;
  static constexpr int kAngle = 1585;
  static constexpr int kSpeed = 1589;
  static constexpr int kLowestLabel = 1616;
  static constexpr int kLowest = 1586;
  static constexpr int kRange = 1445;

  // trap: the owner (the creation parameter); worldWindow: the canvas whose client pixels the
  // anchor is given in.
  TrajectorySideView(Trap& trap, World& world, HWND worldWindow);
  ~TrajectorySideView() override;
  TrajectorySideView(const TrajectorySideView&) = delete;
  TrajectorySideView& operator=(const TrajectorySideView&) = delete;

  // A hidden child of the parent (the overlay), attached to the trap.
  HWND CreateIn(HWND parent);
  HWND GetTip() const { return m_tip; }

  // TrapSideViewWindow
  ClientPoint ClientSize() const override;
  void MoveTo(ClientPoint point) override;
  void Show(bool show) override;
  void Refresh() override;

  BEGIN_MSG_MAP(TrajectorySideView)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    COMMAND_HANDLER(kRange, BN_CLICKED, OnRangeClicked)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    NOTIFY_CODE_HANDLER(NM_RELEASEDCAPTURE, OnReleasedCapture)
    MESSAGE_HANDLER(kMsgObjectMoved, OnPlace)
    MESSAGE_HANDLER(kMsgClipRegion, OnClipRegion)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnRangeClicked(WORD, WORD, HWND, BOOL&);
  LRESULT OnHScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnReleasedCapture(int, LPNMHDR, BOOL&) { return 0; }
  LRESULT OnPlace(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClipRegion(UINT, WPARAM, LPARAM lParam, BOOL&);
  void ToolInfo(TOOLINFOW& info, HWND tool, UINT flags) const;
  void SetLabel(unsigned message);

  Trap& m_trap;
  World& m_world;
  HWND m_worldWindow;
  CMessageSection m_texts;
  HWND m_tip = nullptr;
};

// Draws a panel's draw list (pixels of the control) on a device context: GDI+ without a
// transform, antialiased when asked.
void DrawPanelList(HDC dc, const DrawList& list, bool antialias);
// The size of a text in Arial of the points given, as DrawPanelList draws it on the context.
TextSize MeasurePanelText(HDC dc, const CString& text, float points);

}  // namespace designer
