// CExposureDlg: the imager exposure dialog (template 331, section "AutoExposure", Help page
// "Exposure"). The unit's laser points at one of nine places of the usable wall; the user sets
// the imagers' gain and exposure with two trackbars and watches what each head detects in its
// box, live, with the shot sound on each detection when asked. The logic is ExposureCore's
// (setup/exposure_core.h); this is its window.
//
//   ExposureResult r = RunExposure(frame, app, mainView, user, gun);
//   if (r.result == 1) ... r.gain, r.exposure ...
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "setup/exposure_core.h"

enum ExposureDialogIds {
  IDD_EXPOSURE = 331,
  IDC_EXPOSURE_HELP = 9,
};

// GetTickCount.
class SystemExposureClock : public ExposureClock {
 public:
  std::uint32_t Milliseconds() override { return ::GetTickCount(); }
};

class CExposureDlg : public CDialogImpl<CExposureDlg> {
 public:
  enum { IDD = IDD_EXPOSURE };

  CExposureDlg(CAppData& app, GraphView& view, ExposureClock& clock, CUserDetails* user, CGunDetails* gun);

  // 1 after OK, 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  // After OK: CameraGain takes the gain, CameraExposure and CameraExposure2 the exposure.
  int Gain() const { return m_core.Gain(); }
  int Exposure() const { return m_core.Exposure(); }
  const ExposureCore& Core() const { return m_core; }

  BEGIN_MSG_MAP(CExposureDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(SimEventState::kShot, OnShot)
    MESSAGE_HANDLER(SimEventState::kImagerReport, OnImagerReport)
    COMMAND_RANGE_HANDLER(kExposureFirstTarget, kExposureLastTarget, OnTargetButton)
    COMMAND_ID_HANDLER(IDOK, OnCloseButton)
    COMMAND_ID_HANDLER(IDCANCEL, OnCloseButton)
    COMMAND_ID_HANDLER(IDC_EXPOSURE_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  ExposureCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnImagerReport(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTargetButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnCloseButton(WORD, WORD id, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
  bool SoundChecked() const;
  void ShowSpot(int head);
  void RedrawBox(int head);
  void ShowIndicators();
};

// The dialog over the owner on the view's engine, with the system's clock; its answer and, after
// OK, the gain and exposure chosen.
struct ExposureResult {
  INT_PTR result = 2;
  int gain = 0;
  int exposure = 0;
};
ExposureResult RunExposure(HWND owner, CAppData& app, GraphView& view, CUserDetails* user, CGunDetails* gun);
