#include "app/win/first_start_dialogs.h"

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"

namespace {

struct DistanceControl {
  int edit, unit;
  double RoomMetrics::*value;
};
constexpr DistanceControl kDistances[] = {
    {IDC_ROOM_SIMULATOR, IDC_ROOM_SIMULATOR_UNIT, &RoomMetrics::simulatorToWall},
    {IDC_ROOM_HEIGHT, IDC_ROOM_HEIGHT_UNIT, &RoomMetrics::simulatorHeight},
    {IDC_ROOM_SHOOTER, IDC_ROOM_SHOOTER_UNIT, &RoomMetrics::shooterToWall},
    {IDC_ROOM_CEILING, IDC_ROOM_CEILING_UNIT, &RoomMetrics::ceilingHeight},
};
constexpr UINT kMetresLabel = 50, kInchesLabel = 70;

void LoadPicture(HWND dialog, int id, const CString& path) {
  if (CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(::GetDlgItem(dialog, id)))
    picture->LoadImageFile(path.GetString(), true);
}

}  // namespace

CRoomMetricsDlg::CRoomMetricsDlg(CAppData& app) : m_room(RoomMetricsOf(app)), m_app(&app) {}

bool CRoomMetricsDlg::Imperial() const { return m_app->ImperialMeasures != 0; }

LRESULT CRoomMetricsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"Room");
  m_section.SetDialogTexts(m_hWnd);
  const CString unit = m_section.GetText(Imperial() ? kInchesLabel : kMetresLabel);
  for (const DistanceControl& d : kDistances) {
    SetDlgItemText(d.edit, RoomDistanceText(m_room.*d.value, Imperial()));
    SetDlgItemText(d.unit, unit);
  }
  LoadPicture(m_hWnd, IDC_ROOM_PICTURE, m_app->installFolder + L"Images\\room.png");
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CRoomMetricsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  for (const DistanceControl& d : kDistances)
    m_room.*d.value = RoomDistanceFromText(GetDlgItemText(d.edit), Imperial());
  EndDialog(IDOK);
  return 0;
}

LRESULT CRoomMetricsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CRoomMetricsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"Room");
  return 0;
}

CFirstRunDlg::CFirstRunDlg(CAppData& app) : m_app(&app) {}

LRESULT CFirstRunDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"FirstRun");
  m_section.SetDialogTexts(m_hWnd);
  // A missing picture leaves the control empty; the dialog works without it.
  LoadPicture(m_hWnd, IDC_FIRST_RUN_PICTURE, m_app->installFolder + L"Images\\welcome.png");
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CFirstRunDlg::OnEnd(WORD, WORD id, HWND, BOOL&) {
  EndDialog(id == IDOK ? 1 : 2);
  return 0;
}

LRESULT CFirstRunDlg::OnGuide(WORD, WORD, HWND, BOOL&) {
  ++guideOpened;
  ShowUserGuide();
  return 0;
}
