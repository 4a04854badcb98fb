// Ring-target practice's windows: the panel in the frame's form pane (template 267) with the
// settings and the buttons, the practice window (236) holding the ring-target control, and the
// one-window practice view (268) for a frame without its form pane. The cycle is RingPractice; the
// main window gives the engine, the simulator's events and the close.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "foundation/win/message_section.h"
#include "foundation/win/dialog_helper.h"
#include "modes/ring_practice.h"
#include "platform/win/dialog_impl.h"

class CAppData;
class CTargetControl;
class RandomSource;
class RifleClock;

enum TargetPracticeControl : int {
  kPracticeStop = 1003,
  kPracticeElapsed = 1006,
  kPracticeClose = 1009,
  kPracticeStart = 1139,
  kPracticeExactRings = 1193,
  kPracticeWidenedRings = 1194,
  kPracticeDiameter = 1195,
  kPracticeSpread = 1196,
  kPracticeRandomPoints = 1197,
  kPracticeShotLimit = 1198,
  kPracticeTimeLimit = 1199,
  kPracticeLimits = 1200,
  kPracticeShotLimitLabel = 1201,
  kPracticeTimeLimitLabel = 1202,
  kPracticeDiameterUnit = 1204,
  kPracticeScore = 1223,
  kPracticeReset = 1228,
  kPracticeTarget = 1362,
  kPracticeViewScore = 1410,
};

// What the practice asks of the main window.
class PracticeHost {
 public:
  virtual ~PracticeHost() = default;
  virtual RingPracticeEngine& PracticeEngine() = 0;
  // The simulator's events go to the window (WM_USER+22) until they are given back.
  virtual void TakeSimulatorEvents(HWND window) = 0;
  virtual void GiveBackSimulatorEvents() = 0;
  // The shot record a posted event names (its lParam), copied whole; false when there is none.
  virtual bool CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) = 0;
  // The main form back in the form pane; the practice window ends.
  virtual void CloseAuxiliaryViews() = 0;
  virtual void PlayShotSound() = 0;
};

class CTargetPracticeDlg;

class CTargetPracticePanelForm : public CDialogImpl<CTargetPracticePanelForm> {
 public:
  enum { IDD = 267 };

  BEGIN_MSG_MAP(CTargetPracticePanelForm)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    COMMAND_ID_HANDLER(kPracticeStart, OnStart)
    COMMAND_ID_HANDLER(kPracticeStop, OnStop)
    COMMAND_ID_HANDLER(kPracticeReset, OnReset)
    COMMAND_ID_HANDLER(kPracticeClose, OnClosePractice)
    COMMAND_ID_HANDLER(kPracticeLimits, OnLimits)
  END_MSG_MAP()

  void SetHost(PracticeHost* host) { m_host = host; }
  void SetPractice(CTargetPracticeDlg* practice) { m_practice = practice; }
  // The controls' starting values (the practice window fills them when it opens): the diameter
  // in centimetres, shown in inches with imperial measures.
  void FillInitialValues(int diameter, bool imperial);
  RingPracticeSettings ReadSettings() const;
  void EnableLimitControls();
  const CMessageSection& Section() const { return m_section; }
  // Tab, Enter and the arrows among its controls, for the frame's message loop: true when taken.
  BOOL PreTranslateMessage(MSG* msg);

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnStart(WORD, WORD, HWND, BOOL&);
  LRESULT OnStop(WORD, WORD, HWND, BOOL&);
  LRESULT OnReset(WORD, WORD, HWND, BOOL&);
  LRESULT OnClosePractice(WORD, WORD, HWND, BOOL&);
  LRESULT OnLimits(WORD, WORD, HWND, BOOL&);

  PracticeHost* m_host = nullptr;
  CTargetPracticeDlg* m_practice = nullptr;
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_imperial = false;  // the diameter shown in inches
};

class CTargetPracticeDlg : public CDialogImpl<CTargetPracticeDlg>, public RingPracticeWindow {
 public:
  enum { IDD = 236 };
  static constexpr UINT kTimer = 21;
  static constexpr UINT kShotMessage = WM_USER + 22;

  CTargetPracticeDlg(CAppData& app, PracticeHost& host, CTargetPracticePanelForm& panel, RandomSource& random,
                     RifleClock& clock);

  BEGIN_MSG_MAP(CTargetPracticeDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kShotMessage, OnShot)
    COMMAND_ID_HANDLER(IDOK, OnClose)
    COMMAND_ID_HANDLER(IDCANCEL, OnClose)
  END_MSG_MAP()

  // The panel's buttons.
  void Start();
  void Stop() { m_practice.Stop(); }
  void Reset() { m_practice.Reset(); }
  const RingPractice& Practice() const { return m_practice; }

  // RingPracticeWindow
  int ControlWidth() override;
  void AddHit(int x, int y) override;
  void ClearHits() override;
  void ShowScore(int total, int shots) override;
  void ShowElapsed(double seconds) override;
  void SetRunning(bool running) override;
  void StartTimer() override;
  void StopTimer() override;
  void PlayShotSound() override;
  void ShowNotReady() override;
  void RefuseDiameter() override;

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnClose(WORD, WORD, HWND, BOOL&);

  PracticeHost& m_host;
  CTargetPracticePanelForm& m_panel;
  RingPractice m_practice;
  CTargetControl* m_target = nullptr;
  CMessageSection m_section;
  bool m_imperial;  // the units setting when the window was made
};

// The practice in one window, in the frame's view pane: its own settings, buttons, score line and
// ring-target control; the first shot only keeps the spot; no limits or random points. It takes
// the simulator's events from Start until it closes.
class CTargetPracticeView : public CDialogImpl<CTargetPracticeView>, public RingPracticeWindow {
 public:
  enum { IDD = 268 };
  static constexpr UINT kShotMessage = WM_USER + 22;

  CTargetPracticeView(CAppData& app, PracticeHost& host, RandomSource& random, RifleClock& clock);

  BEGIN_MSG_MAP(CTargetPracticeView)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(kShotMessage, OnShot)
    COMMAND_ID_HANDLER(kPracticeStart, OnStart)
    COMMAND_ID_HANDLER(kPracticeStop, OnStop)
    COMMAND_ID_HANDLER(kPracticeReset, OnReset)
    COMMAND_ID_HANDLER(kPracticeClose, OnClosePractice)
  END_MSG_MAP()

  const RingPractice& Practice() const { return m_practice; }
  // Tab, Enter and the arrows among its controls, for the frame's message loop.
  BOOL PreTranslateMessage(MSG* msg);

  // RingPracticeWindow
  int ControlWidth() override;
  void AddHit(int x, int y) override;
  void ClearHits() override;
  void ShowScore(int total, int shots) override;
  void ShowElapsed(double) override {}  // the view keeps no time
  void SetRunning(bool running) override;
  void StartTimer() override {}  // the view keeps no time
  void StopTimer() override {}   // the view keeps no time
  void PlayShotSound() override { m_host.PlayShotSound(); }
  void ShowNotReady() override;
  void RefuseDiameter() override;

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnStart(WORD, WORD, HWND, BOOL&);
  LRESULT OnStop(WORD, WORD, HWND, BOOL&);
  LRESULT OnReset(WORD, WORD, HWND, BOOL&);
  LRESULT OnClosePractice(WORD, WORD, HWND, BOOL&);

  PracticeHost& m_host;
  RingPractice m_practice;
  CTargetControl* m_target = nullptr;
  CMessageSection m_section;
  CDialogHelper m_helper;
  bool m_imperial;  // the units setting when the view was made
};
