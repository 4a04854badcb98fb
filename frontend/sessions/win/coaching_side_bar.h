// CCoachingSideBar: section 2 of the main frame's side panel, where the coaching pages appear. A
// scrolling child dialog (template 343, texts in section "Coaching") whose controls are made and
// destroyed page by page by its CCoachingScript: texts and titles, pictures, buttons, the trap
// choices, the stop-motion slider and the release button with its countdown. The places and the
// scroll steps come from sessions/coaching_side_bar_layout.h.
//
//   sideBar.Create(sidePanel);                       // then the script is made over it
//   CCoachingScript script(frame, sideBar, media, L"bh.dcs");
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "sessions/coaching_script.h"

namespace Gdiplus {
class Image;
}

enum CoachingSideBarId : int {
  kCoachingTemplate = 343,
  kCoachPreviewButton = 14000,
  kCoachNextButton = 14001,
  kCoachCheckKillButton = 14003,
  kCoachCheckHoldButton = 14004,
  kCoachRestartButton = 14005,
  kCoachReleaseButton = 14006,
  kCoachTrapAChoice = 14007,
  kCoachTrapBChoice = 14008,
  kCoachSpeedButton = 14009,
  kCoachFirstPicture = 14020,
  kCoachFirstAnswer = 14040,
  kCoachReleaseTimer = 70,
};

// Messages of the section "Coaching".
enum CoachingSideBarMessage : UINT {
  kCoachPreviewText = 100,
  kCoachNextText = 101,
  kCoachCheckKillText = 102,
  kCoachCheckHoldText = 103,
  kCoachRestartText = 104,
  kCoachReleaseText = 105,
  kCoachCountdownText = 106,
};

class CCoachingSideBar : public CDialogImpl<CCoachingSideBar>, public CoachingSideBarPort {
 public:
  enum { IDD = kCoachingTemplate };
  static constexpr int kMaxControls = 20;
  static constexpr int kMaxPictures = 5;

  CCoachingSideBar();
  ~CCoachingSideBar() override;
  CCoachingSideBar(const CCoachingSideBar&) = delete;
  CCoachingSideBar& operator=(const CCoachingSideBar&) = delete;

  BEGIN_MSG_MAP(CCoachingSideBar)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
  END_MSG_MAP()

  // ---- CoachingSideBarPort ----
  void SetScript(CCoachingScript* s) override { script = s; }
  void Clear() override;
  void FinishPage() override;
  void AddTitle(const CString& text) override;
  void AddText(const CString& text) override;
  void AddPicture(const CString& file) override;
  void AddPreviewButton(int speed) override;
  void AddNextButton(bool enabled) override;
  void AddCheckKillButton() override;
  void AddCheckHoldButton() override;
  void AddRestartButton() override;
  void AddReleaseButton(const CString& seconds) override;
  void AddButton(const CString& text, int id) override;
  void AddSlider() override;
  void AddTrapChoices(const CString& trapAText, const CString& trapBText) override;
  void RepaintNow() override;

  void UpdateScrollBar();
  void OnReleaseClicked();
  void OnTrapChosen(int id);

  // The tick count the countdown reads (tests give their own clock).
  std::function<std::uint32_t()> tickCount = [] { return static_cast<std::uint32_t>(::GetTickCount()); };

  CCoachingScript* script = nullptr;
  int controlCount = 0;
  int pictureCount = 0;
  int nextAnswerId = kCoachFirstAnswer;
  int nextTop = 6;
  int contentHeight = 6;
  int scrollPos = 0;
  int previewSpeed = 0;
  int releaseSeconds = 0;
  std::uint32_t releaseStart = 0;
  HWND Control(int i) const { return i >= 0 && i < controlCount ? m_controls[i] : nullptr; }
  HFONT Font() const { return m_font; }
  HFONT BoldFont() const { return m_boldFont; }
  CMessageSection& Messages() { return m_messages; }

 private:
  CMessageSection m_messages;
  std::unique_ptr<CPanelViewHelper> m_panelHelper;
  HWND m_controls[kMaxControls] = {};
  Gdiplus::Image* m_pictures[kMaxPictures] = {};
  HFONT m_font = nullptr;
  HFONT m_boldFont = nullptr;
  bool m_counting = false;  // the release countdown runs

  int ClientWidth() const;
  int ClientHeight() const;
  HWND MakeControl(const wchar_t* className, const CString& text, DWORD style, int id, const RECT& place);
  void FitText(HWND control, HFONT font, const CString& text, int top);
  CString CountdownText(UINT message, int seconds);
  void AddTrapChoice(const CString& text, int id, bool group);

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
};

// Plays a sound or video file through the multimedia control interface ("mpegvideo": open, play
// from 0 and close, each waiting); a file that does not open is passed over.
class CMciMediaPlayer : public CoachingMediaPort {
 public:
  void PlayMedia(const CString& path) override;
  // What the last PlayMedia did: 0 nothing yet, 1 played, -1 passed over (the open failed), -2
  // opened but the play failed.
  int lastResult = 0;
};
