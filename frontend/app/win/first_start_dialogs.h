// The dialogs of a first start (no settings file was read): the room's distances, then a welcome.
//
//   CRoomMetricsDlg room(TheAppData);             // the distances from the settings
//   if (room.DoModal(frame) == IDOK) StoreRoomMetrics(TheAppData, room.m_room);
//   CFirstRunDlg(TheAppData).DoModal(frame);      // 1 OK, 2 Cancel; the guide button keeps it open
#pragma once
#include "app/first_start.h"
#include "foundation/win/message_section.h"
#include "platform/win/dialog_impl.h"

class CAppData;

enum FirstStartControls {
  IDD_ROOM_METRICS = 241,
  IDD_FIRST_RUN = 242,
  IDC_ROOM_CEILING = 1028,
  IDC_ROOM_HEIGHT_UNIT = 1233,
  IDC_ROOM_SHOOTER_UNIT = 1234,
  IDC_ROOM_CEILING_UNIT = 1235,
  IDC_ROOM_SIMULATOR = 1236,
  IDC_ROOM_SIMULATOR_UNIT = 1237,
  IDC_ROOM_HEIGHT = 1238,
  IDC_ROOM_PICTURE = 1239,
  IDC_ROOM_SHOOTER = 1241,
  IDC_FIRST_RUN_GUIDE = 1001,
  IDC_FIRST_RUN_PICTURE = 1246,
};

// Template 241, section "Room": four distances in metres, or in inches with imperial measures.
class CRoomMetricsDlg : public CDialogImpl<CRoomMetricsDlg> {
 public:
  enum { IDD = IDD_ROOM_METRICS };
  explicit CRoomMetricsDlg(CAppData& app);

  RoomMetrics m_room;  // from the settings at construction; the typed values after OK

  // DoModal (owner): IDOK or IDCANCEL; -1 when the dialog cannot be made.

  BEGIN_MSG_MAP(CRoomMetricsDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_ID_HANDLER(9, OnHelp)
  END_MSG_MAP()

 private:
  CAppData* m_app;
  CMessageSection m_section;
  bool Imperial() const;
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnOk(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(WORD, WORD, HWND, BOOL&);
};

// Template 242, section "FirstRun": the welcome picture ("Images\welcome.png"), a text and the
// user guide's button, which keeps the dialog open.
class CFirstRunDlg : public CDialogImpl<CFirstRunDlg> {
 public:
  enum { IDD = IDD_FIRST_RUN };
  explicit CFirstRunDlg(CAppData& app);

  // DoModal (owner): 1 after OK, 2 after Cancel; -1 when the dialog cannot be made.
  int guideOpened = 0;  // times the user guide was asked for

  BEGIN_MSG_MAP(CFirstRunDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnEnd)
    COMMAND_ID_HANDLER(IDCANCEL, OnEnd)
    COMMAND_ID_HANDLER(IDC_FIRST_RUN_GUIDE, OnGuide)
  END_MSG_MAP()

 private:
  CAppData* m_app;
  CMessageSection m_section;
  LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEnd(WORD, WORD id, HWND, BOOL&);
  LRESULT OnGuide(WORD, WORD, HWND, BOOL&);
};
