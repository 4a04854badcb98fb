// CRovAzovezView: the gun-motion section of the side panel. While no target was recorded it shows
// the hub's sensor state on a large button (a click announces this computer to the trigger app),
// a button that starts the trigger app, and the sensor's three orientations; once recordings
// come, an owner-drawn list of them (each item owns its recording) and a slider that moves the
// shown trace in time against the shots.
//
//   CRovAzovezView view(owner);
//   view.Create(panel, nullptr, nullptr, WS_CHILD);
//   view.ShowConnectionState(0, 0);
//   view.SetRecording(std::move(recording));   // the list owns it from now on (else it comes back)
#pragma once
#include <windows.h>

#include <memory>

#include "foundation/win/message_section.h"
#include "gunmotion/rovazovez_view_core.h"
#include "gunmotion/trigger_app_beacon.h"
#include "platform/win/tooltip_dialog.h"
#include "platform/win/window_impl.h"
#include "sessions/win/card_graphics.h"

class CRovAzovezRecording;

// What the view asks of the main window.
class RovAzovezViewOwner {
 public:
  virtual ~RovAzovezViewOwner() = default;
  // The list's selection: the frame shows that recording's trace.
  virtual void ShowRovAzovezRecording(CRovAzovezRecording* recording) = 0;
  // The slider's position (0..2500): the shown recording moved by that many milliseconds.
  virtual void OnRovAzovezReplayTime(int timeMs) = 0;
  // The trigger configuration app can run on this computer (the frame's Bluetooth probe).
  virtual bool TriggerAppAvailable() = 0;
  virtual int SensorOrientation() = 0;
  virtual void SetSensorOrientation(int value) = 0;
};

// The view's fonts: the card's, and the status button's GUI font at height -18.
class RovAzovezViewFonts : public StepFonts {
 public:
  RovAzovezViewFonts();
  ~RovAzovezViewFonts() override;
  RovAzovezViewFonts(const RovAzovezViewFonts&) = delete;
  RovAzovezViewFonts& operator=(const RovAzovezViewFonts&) = delete;
  HFONT Get(int font) const override;

 private:
  CardFonts m_card;
  HFONT m_status = nullptr;
};

class CRovAzovezView : public CWindowImpl<CRovAzovezView>, public CToolTipDialog<CRovAzovezView> {
 public:
  DECLARE_WND_CLASS_EX(L"VkRovAzovezView", CS_HREDRAW | CS_VREDRAW, -1)

  // The owner must outlive the view.
  explicit CRovAzovezView(RovAzovezViewOwner& owner);
  ~CRovAzovezView() override;

  BEGIN_MSG_MAP(CRovAzovezView)
    CHAIN_MSG_MAP(CToolTipDialog<CRovAzovezView>)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PRINTCLIENT, OnPrintClient)
    MESSAGE_HANDLER(WM_MEASUREITEM, OnMeasureItem)
    MESSAGE_HANDLER(WM_DRAWITEM, OnDrawItem)
    MESSAGE_HANDLER(WM_DELETEITEM, OnDeleteItem)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_CTLCOLORBTN, OnCtlColor)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnCtlColor)
    COMMAND_HANDLER(kRovAzovezListId, LBN_SELCHANGE, OnSelChange)
    COMMAND_ID_HANDLER(kRovAzovezStatusId, OnStatusButton)
    COMMAND_ID_HANDLER(kRovAzovezTriggerAppId, OnTriggerApp)
    COMMAND_RANGE_HANDLER(kRovAzovezOrientation1Id, kRovAzovezOrientation4Id, OnOrientation)
  END_MSG_MAP()

  // Lists the recording (the list owns it) and shows the list and the slider; a recording the
  // list did not take (no list, or the item refused) is given back, else null.
  std::unique_ptr<CRovAzovezRecording> SetRecording(std::unique_ptr<CRovAzovezRecording> recording);
  // Empties the list (every recording deleted) and shows the status area again.
  void ClearRecordings();
  // The hub's sensor list (count negative: no answer). Window thread only.
  void ShowConnectionState(int count, int types);
  // Places the orientation radios, shows them for exactly one sensor of type bit 0 and checks
  // the current setting's.
  void LayoutOrientationButtons();

  // Where the status button's announcement goes (tests give 127.0.0.1 and their port).
  void SetBeaconTarget(const TriggerAppBeaconTarget& target) { m_beacon.SetTarget(target); }
  int RecordingCount() const;
  CRovAzovezRecording* RecordingAt(int index) const;
  const RovAzovezViewModel& Model() const { return m_model; }

 private:
  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPrintClient(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnMeasureItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDeleteItem(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCtlColor(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSelChange(WORD, WORD, HWND, BOOL&);
  LRESULT OnStatusButton(WORD, WORD, HWND, BOOL&);
  LRESULT OnTriggerApp(WORD, WORD, HWND, BOOL&);
  LRESULT OnOrientation(WORD, WORD id, HWND, BOOL&);

  // Shows and hides the controls as the model says, and sets the status text.
  void ApplyControls();
  void Place();
  int LineHeight(HDC dc) const;

  RovAzovezViewOwner& m_owner;
  RovAzovezViewModel m_model;
  TriggerAppBeacon m_beacon;
  CMessageSection m_section;
  RovAzovezViewFonts m_fonts;
  HBRUSH m_background = nullptr;
  HWND m_list = nullptr;
  HWND m_slider = nullptr;
  HWND m_status = nullptr;
  HWND m_triggerApp = nullptr;
  HWND m_orientation[3] = {};
};
