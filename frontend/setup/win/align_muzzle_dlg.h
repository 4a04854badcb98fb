// CAlignMuzzleDlg: the muzzle alignment dialog (template 244, section "AlignMuzzle", Help page
// "AlignMuzzle"). The unit's laser holds a point; the shooter's first shots calibrate the gun's
// muzzle offsets, and in the check phase each shot shows on the ring target. The logic is
// AlignMuzzleCore's (setup/align_muzzle_core.h); this is its window.
//
//   CAlignMuzzleDlg dialog(app, view, frame, nullptr, userName, gunName);
//   dialog.Core().LoadGun(gun.muzzleAligned ? gun.muzzleCalibration : nullptr, x, y);
//   if (dialog.DoModal(owner) == 1) ... dialog.Core().Record() ...
#pragma once
#include <windows.h>

#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "setup/align_muzzle_core.h"

enum AlignMuzzleDialogIds {
  IDD_ALIGN_MUZZLE = 244,
  IDC_ALIGN_MUZZLE_HELP = 9,
};

class CAlignMuzzleDlg : public CDialogImpl<CAlignMuzzleDlg>, private AlignMuzzleWindow {
 public:
  enum { IDD = IDD_ALIGN_MUZZLE };

  CAlignMuzzleDlg(CAppData& app, GraphView& view, AlignMuzzleFrame& frame, AlignMuzzleProjector* projector,
                  const CString& userName, const CString& gunName);

  // 1 after OK, 2 after Cancel, -1 when the dialog cannot be made.
  INT_PTR DoModal(HWND owner);
  AlignMuzzleCore& Core() { return m_core; }

  BEGIN_MSG_MAP(CAlignMuzzleDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(SimEventState::kShot, OnShot)
    COMMAND_ID_HANDLER(kAlignMuzzleCheck, OnCheckPhase)
    COMMAND_ID_HANDLER(kAlignMuzzleAlignAgain, OnAlignPhase)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(IDC_ALIGN_MUZZLE_HELP, OnHelp)
  END_MSG_MAP()

 private:
  CAppData& m_app;
  AlignMuzzleCore m_core;
  CString m_userName, m_gunName;
  CMessageSection m_section;
  CMessageSection m_root;
  CDialogHelper m_helper;

  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCheckPhase(WORD, WORD, HWND, BOOL&);
  LRESULT OnAlignPhase(WORD, WORD, HWND, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);

  // AlignMuzzleWindow
  void StartTimer(unsigned id, unsigned milliseconds) override;
  void StopTimer(unsigned id) override;
  CString Text(int n) override;
  CString RootText(int n) override;
  void SetItemText(int id, const CString& text) override;
  void EnableItem(int id, bool enabled) override;
  void ShowPhase(int phase) override;
  void AddHit(int x, int y) override;
  void ClearHits() override;
  void PostCommand(int id) override;
  void Close(int result) override;
};
