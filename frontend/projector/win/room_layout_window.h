// The main window's room plan panel (template 271, section "RoomLayout"): the plan of the current
// layout's room (control 1425) with the anchor points button (1001) below it, and balloon tips.
//
//   CRoomLayoutWindow room(host);        // the main window's services
//   room.Create(sidePanel);              // a child dialog; WM_SIZE lays it out
//   room.Refresh();                      // after a layout or its anchors changed
#pragma once
#include <windows.h>

#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"
#include "projector/room_layout_control.h"

class CWorldDefinition;

enum RoomLayoutWindowIds { IDD_ROOM_LAYOUT = 271, IDC_ROOM_LAYOUT_PLAN = 1425, IDC_ROOM_ANCHOR_POINTS = 1001 };

// What the panel asks of the main window besides what the plan does.
class RoomLayoutWindowHost : public RoomLayoutHost {
 public:
  virtual const CWorldDefinition& Layout() = 0;
  // The main 3D view's laser; null before the view exists.
  virtual RoomLaserView* LaserView() = 0;
  virtual double SimulatorToWall() = 0;  // metres
  // The anchor points command; true when something changed.
  virtual bool RunAnchorPoints() = 0;
};

class CRoomLayoutWindow : public CDialogImpl<CRoomLayoutWindow> {
 public:
  enum { IDD = IDD_ROOM_LAYOUT };
  explicit CRoomLayoutWindow(RoomLayoutWindowHost& host) : m_host(&host) {}

  // Click-to-aim on or off, with the plan's tip or none.
  void ShowHint(bool show);
  // The anchor button may be used (applied by the next Refresh).
  void SetLocked(bool allowed) { m_anchorButtonAllowed = allowed; }
  void Refresh();
  // The layout's room stand of the station (its first when it has none) becomes the selection.
  void SelectStationStand(int station);
  void SetShowProjection(bool show);
  // The plan's object; null before the window exists.
  CRoomLayoutControl* Plan() const { return m_plan; }

  BEGIN_MSG_MAP(CRoomLayoutWindow)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_ID_HANDLER(IDC_ROOM_ANCHOR_POINTS, OnAnchorPoints)
  END_MSG_MAP()

 private:
  HWND m_tooltip = nullptr;
  CMessageSection m_section;
  RoomLayoutWindowHost* m_host;
  CRoomLayoutControl* m_plan = nullptr;
  bool m_anchorButtonAllowed = true;
  CString m_tipText;  // the tools keep a pointer to it

  void SetPlanTip(const CString& text);
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnAnchorPoints(WORD, WORD, HWND, BOOL&);
};
