/*
 * Fills and reads the two start-up dialogs. The room dialog edits its own copy of the distances,
 * and one table drives both showing and parsing them, so a field is added in one place; saving the
 * result is left to the caller. Each dialog loads its message subsection before setting any text
 * from it.
 */
#include "app/win/first_start_dialogs.h"

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/show_help.h"

namespace {

struct DistanceControl {
  int edit, unit;
  double RoomMetrics::*value;
  UINT label;  // the field's label message
};
// The order decides which field is reported first when several are wrong.
constexpr DistanceControl kDistances[] = {
    {IDC_ROOM_SIMULATOR, IDC_ROOM_SIMULATOR_UNIT, &RoomMetrics::simulatorToWall, 101},
    {IDC_ROOM_HEIGHT, IDC_ROOM_HEIGHT_UNIT, &RoomMetrics::simulatorHeight, 102},
    {IDC_ROOM_SHOOTER, IDC_ROOM_SHOOTER_UNIT, &RoomMetrics::shooterToWall, 103},
    {IDC_ROOM_CEILING, IDC_ROOM_CEILING_UNIT, &RoomMetrics::ceilingHeight, 104},
};
constexpr UINT kMetresLabel = 50, kInchesLabel = 70;
constexpr UINT kRoomCaption = 1, kNotADistance = 120;

void LoadPicture(HWND dialog, int id, const CString& path) {
  // Does nothing when the control is missing or is not a picture control.
  if (CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(::GetDlgItem(dialog, id)))
    picture->LoadImageFile(path.GetString(), true);
}

}  // namespace

CRoomMetricsDlg::CRoomMetricsDlg(CAppData& app) : m_room(RoomMetricsOf(app)), m_app(&app) {}

// Read from the settings on each call, so showing and parsing use the same unit only while the
// setting stays unchanged.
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

// A typo, an empty edit or a value of 0 or less would become the engine's room: the field is
// named, focused, and nothing is taken until every value is a distance.
LRESULT CRoomMetricsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // Parsing goes into a copy, so m_room keeps its old values when a later field fails.
  RoomMetrics typed = m_room;
  for (const DistanceControl& d : kDistances) {
    if (ParseRoomDistance(GetDlgItemText(d.edit), Imperial(), typed.*d.value)) continue;
    CString label = m_section.GetText(d.label);
    // Turns a label such as "Height: " into "Height" for use inside the message.
    label.TrimRight(L": ");
    m_section.SetStringItem(1, label);
    m_section.ShowMessageBox(m_hWnd, kNotADistance, kRoomCaption, MB_OK | MB_ICONWARNING);
    ::SetFocus(GetDlgItem(d.edit));
    // Selects the whole text, so typing replaces the wrong value.
    SendDlgItemMessage(d.edit, EM_SETSEL, 0, -1);
    return 0;
  }
  m_room = typed;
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
  // Closing by Esc also arrives as IDCANCEL and gives 2.
  EndDialog(id == IDOK ? 1 : 2);
  return 0;
}

LRESULT CFirstRunDlg::OnGuide(WORD, WORD, HWND, BOOL&) {
  // Without EndDialog the button can be pressed again, so the count may pass 1.
  ++guideOpened;
  ShowUserGuide();
  return 0;
}
