// The target tools panel (237) in the frame's side panel and the test-plate form (203) in its form
// pane. Their cores are TargetToolsPanel and TestPlateForm; the main window gives each its port at
// construction.
#pragma once
#include <windows.h>

#include <cstdint>

#include "data/user_details.h"
#include "foundation/panels/win/panel_view_helper.h"
#include "foundation/win/message_section.h"
#include "modes/target_tools.h"
#include "modes/test_plate.h"
#include "platform/win/dialog_impl.h"
#include "platform/win/tooltip_dialog.h"

class CGunDetails;
class CInteractivePictureControl;
class CUserDetails;
class CUserDetailsArray;

// A dialog's child controls by id.
class DialogControls : public PanelControls {
 public:
  void Attach(HWND dialog) { m_dialog = dialog; }
  void SetText(int id, const CString& text) override;
  CString Text(int id) override;
  void Enable(int id, bool enabled) override;
  void Check(int id, bool checked) override;
  bool Checked(int id) override;
  void SetPosition(int id, int position) override;
  int Position(int id) override;

 private:
  HWND m_dialog = nullptr;
};

class CTargetToolsPanelForm : public CDialogImpl<CTargetToolsPanelForm> {
 public:
  enum { IDD = 237 };

  explicit CTargetToolsPanelForm(TargetToolsFrame& frame) : m_panel(frame, m_controls) {}

  BEGIN_MSG_MAP(CTargetToolsPanelForm)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

  TargetToolsPanel& Panel() { return m_panel; }
  // The main form's slider moved: this one follows it and the stop motion is updated.
  void FollowStopMotion(int position);

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  void ScrollTo(int position);

  DialogControls m_controls;
  TargetToolsPanel m_panel;
  CMessageSection m_section;
  CPanelViewHelper m_helper;
  int m_shownScroll = 0;  // the contents' offset as last scrolled
};

// What the test-plate form needs of the main window beyond its core's port.
class TestPlateHost : public TestPlateFrame {
 public:
  // The simulator's events (WM_USER+22) go to the window, and "SimAngle" is kept, until given back.
  virtual void TakeSimulatorEvents(HWND window) = 0;
  virtual void GiveBackSimulatorEvents() = 0;
  // The shot record a posted event names (its lParam), copied whole; false when there is none.
  virtual bool CopyShotRecord(LPARAM posted, std::uint8_t (&record)[460]) = 0;
  virtual CUserDetailsArray* Users() = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual CGunDetails* CurrentGun() = 0;
  virtual CString InstallFilePath(const wchar_t* name) = 0;
};

// Its shooter and gun lists hold shooters and guns of the users list, which it watches from its
// first filling: a removal there fills them again at once, so the plate never reads a freed gun.
class CTestPlateFormView : public CDialogImpl<CTestPlateFormView>,
                           public CToolTipDialog<CTestPlateFormView>,
                           public TestPlateWindow,
                           private UserListWatcher {
 public:
  enum { IDD = 203 };
  static constexpr UINT kShotMessage = WM_USER + 22;

  explicit CTestPlateFormView(TestPlateHost& host) : m_host(host), m_form(host, *this, m_controls) {}

  BEGIN_MSG_MAP(CTestPlateFormView)
    CHAIN_MSG_MAP(CToolTipDialog<CTestPlateFormView>)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_HSCROLL, OnHScroll)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kShotMessage, OnShot)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
  END_MSG_MAP()

  TestPlateForm& Form() { return m_form; }
  // The users and the guns again (the current ones chosen) and the gun's distance.
  void FillLists() override;
  CGunDetails* ChosenGun() override;
  void SetSliderTicks(int value) override;
  // Tab, Enter and the arrows among its controls, for the frame's message loop: true when taken.
  BOOL PreTranslateMessage(MSG* msg);

 private:
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnHScroll(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnShot(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
  CUserDetails* ChosenUser();
  void OnShooterChanged();
  // The users list's removals (the frame, which watched it first, has let go of them already).
  void OnUserLeaving(CUserDetails& user) override;
  void OnGunLeaving(CUserDetails& owner, CGunDetails& gun) override;
  void RefillLists();

  TestPlateHost& m_host;
  DialogControls m_controls;
  TestPlateForm m_form;
  CPanelViewHelper m_helper;
  CInteractivePictureControl* m_pictures[4] = {};
  CString m_tipTexts[4];
  bool m_tookEvents = false;
};
