// HeightSliderDialog: the window of an object's HeightSlider (template 308): a vertical trackbar
// under the label "!200" of section "LayoutDesign", a child of the design view's overlay, with a
// tracking tool tip showing the value while it changes. It reports each value to the owner's
// window (WM_USER+9: the value, 1 when the change is complete), as the slider's end latch says.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "designer/designer_messages.h"
#include "designer/height_slider.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

namespace designer {

class World;

class HeightSliderDialog : public CDialogImpl<HeightSliderDialog>, public HeightSliderWindow {
 public:
  enum { IDD = 308 };
  static constexpr int kTrackbar = 1585;
  static constexpr int kExcludeRegion = kUser + 4;

  // slider: the model it shows; world: the canvas whose client pixels the anchor is in; owner:
  // the object's window, which gets WM_USER+9.
  HeightSliderDialog(HeightSlider& slider, World& world, HWND worldWindow, HWND owner);
  ~HeightSliderDialog() override;
  HeightSliderDialog(const HeightSliderDialog&) = delete;
  HeightSliderDialog& operator=(const HeightSliderDialog&) = delete;

  // A child of the parent (the overlay), hidden until the owner is the selection.
  HWND CreateIn(HWND parent);
  HWND GetTip() const { return m_tip; }

  // HeightSliderWindow
  void SetRange(int minimum, int maximum) override;
  void SetPosition(int position) override;
  void SetTipText(const CString& text) override;
  void MoveTo(ClientPoint point) override;
  void Show(bool show) override;

  BEGIN_MSG_MAP(HeightSliderDialog)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(kMsgObjectMoved, OnMovedMessage)
    MESSAGE_HANDLER(kExcludeRegion, OnExcludeRegion)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&);
  LRESULT OnMovedMessage(UINT, WPARAM wParam, LPARAM lParam, BOOL&);
  LRESULT OnExcludeRegion(UINT, WPARAM, LPARAM lParam, BOOL&);
  HWND Trackbar() const { return GetDlgItem(kTrackbar); }
  void ToolInfo(TOOLINFOW& info, UINT flags) const;
  static bool IsCompositionOn();

  HeightSlider& m_slider;
  World& m_world;
  HWND m_worldWindow;
  HWND m_owner;
  CMessageSection m_texts;
  HWND m_tip = nullptr;
};

}  // namespace designer
