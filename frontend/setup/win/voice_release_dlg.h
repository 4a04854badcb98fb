// CVoiceReleaseConfigDlg: the voice release set-up (template 340, section "VoiceRelease", Help
// "VoiceRelease"). The user chooses the microphone that hears the shooter's call, the unit's own
// or one of the computer's, and sets its sensitivity while each call heard shows live: the
// unit's through the simulator event window (WM_USER+20), the computer's through the dialog's
// own sound-level meter (message 1114).
//
//   CVoiceReleaseConfigDlg dlg(unit, endpoints, poster, clock, settings);
//   if (dlg.DoModal(frame) == 1) ... dlg.Settings() ...
#pragma once
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "setup/voice_release_core.h"

enum VoiceReleaseControls {
  IDD_VOICE_RELEASE = 340,
  IDC_VOICE_UNIT = 1778,
  IDC_VOICE_COMPUTER = 1779,
  IDC_VOICE_DEVICES = 1780,
  IDC_VOICE_DEVICES_LABEL = 1781,
  IDC_VOICE_LEVEL = 1782,
  IDC_VOICE_HEARD = 1783,
  IDC_VOICE_SENSITIVITY = 1585,
};

class CVoiceReleaseConfigDlg : public CDialogImpl<CVoiceReleaseConfigDlg> {
 public:
  enum { IDD = IDD_VOICE_RELEASE };

  // The unit, the devices, the meter's poster and clock must outlive the dialog.
  CVoiceReleaseConfigDlg(VoiceReleaseUnit& unit, AudioCaptureEndpoints& endpoints, SimulatorMessagePoster& poster,
                         WaitClock& clock, const VoiceReleaseSettings& settings);

  // 1 after OK (Settings() then holds the choice), 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  const VoiceReleaseSettings& Settings() const { return m_settings; }

  BEGIN_MSG_MAP(CVoiceReleaseConfigDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(CSoundLevelMeter::kLevelMessage, OnLevel)
    MESSAGE_HANDLER(SimEventState::kCallHeard, OnCallHeard)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDC_VOICE_UNIT, OnSourceChange)
    COMMAND_ID_HANDLER(IDC_VOICE_COMPUTER, OnSourceChange)
    COMMAND_HANDLER(IDC_VOICE_DEVICES, CBN_SELCHANGE, OnSourceChange)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(9, OnHelp)
  END_MSG_MAP()

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnLevel(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCallHeard(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSourceChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  int Position() const;
  void EnableDevices();
  void ShowDetection(int level);

  VoiceReleaseSettings m_settings;
  // Declared before the core: the core gives the event window back first, then the meter's
  // thread ends.
  CSoundLevelMeter m_meter;
  VoiceReleaseCore m_core;
  CMessageSection m_section;
  CDialogHelper m_helper;
};
