/*
 * Edits one game object in place from a side bar page: fields are filled from the object, and what
 * is typed or picked goes straight back to it, with no OK step. For points, RefreshPoints rebuilds
 * the numbered list, SelectPoint sets the choice, and ShowPoint fills the fields and moves the
 * object's current point, slider and marker along. Filling a field raises the same change message
 * as typing, so m_showing is set meanwhile and the delay, time and velocity handlers then do
 * nothing.
 */
#include "modes/win/game_properties_dlg.h"

#include <richedit.h>

#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/units.h"
#include "modes/game_flight_plan.h"
#include "sessions/game_kinds.h"

namespace {

constexpr UINT kHintMessage = 300;

// The kind names of the page's section.
class SectionGameTexts : public GameListTexts {
 public:
  explicit SectionGameTexts(CMessageSection& section) : m_section(section) {}
  CString GetText(unsigned n) override { return m_section.GetText(n); }

 private:
  CMessageSection& m_section;
};

CString PageNumber(double value) {
  CString text;
  text.Format(L"%.2f", value);
  return text;
}

}  // namespace

// The library is loaded once and kept: the rich edit window class must be registered before the
// template is created, or the dialog cannot make its controls. The game pointer travels as the
// init parameter to OnInitDialog.
HWND GamePropertiesDialog::Create(HWND parent, GameObjectEditing* game) {
  // The page's rich edits.
  static const HMODULE richEdit = ::LoadLibraryW(L"riched20.dll");
  (void)richEdit;
  return CDialogImpl<GamePropertiesDialog>::Create(parent, reinterpret_cast<LPARAM>(game));
}

void GamePropertiesDialog::SetItemColour(int id, COLORREF colour) {
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  // The mask limits the change to the colour, so font and size stay as they are; SCF_ALL applies
  // it to the whole text.
  format.dwMask = CFM_COLOR;
  format.crTextColor = colour;
  ::SendDlgItemMessageW(m_hWnd, id, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
}

LRESULT GamePropertiesDialog::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_game = reinterpret_cast<GameObjectEditing*>(lParam);
  m_section.LoadSubSection(RootMessageSection, L"GamePropertiesDialog");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.UsesMetricUnits(true);  // the units as they are set when the page opens
  for (int id : {IDC_GAME_X, IDC_GAME_Y, IDC_GAME_HEIGHT}) SetItemColour(id, ::GetSysColor(COLOR_WINDOWTEXT));
  // Without a game object the page keeps its texts but stays unfilled, and the handlers that edit
  // the object check for null themselves.
  if (m_game == nullptr) return TRUE;
  SectionGameTexts texts(m_section);
  const GameList& kinds = m_game->KindList();
  // Each combo item carries its index in the kind list as data, which OnKindChosen reads back to
  // find the entry.
  for (int i = 0; i < kinds.Count(); ++i)
    m_helper.AddComboItem(IDC_GAME_KIND, kinds.Entry(i)->GetDisplayName(texts, TheAppData.language), i);
  SendDlgItemMessage(IDC_GAME_KIND, CB_SETDROPPEDWIDTH, 230, 0);
  RefreshPoints();
  SelectPoint(0);
  SetDlgItemText(IDC_GAME_HINT, m_section.GetText(kHintMessage));
  SetItemColour(IDC_GAME_HINT, kHintColour);
  const int kind = kinds.FindByImage(m_game->GetTargetName());
  SendDlgItemMessage(IDC_GAME_KIND, CB_SETCURSEL, kind >= 0 ? kind : 0, 0);
  return TRUE;
}

void GamePropertiesDialog::LoadKindPicture(const CString& image, int frames) {
  // The name comes from the layout file: never let it reach outside the game pictures' folder.
  if (!IsSafeGameName(image)) {
    m_picturePath.Empty();
    return;
  }
  CString file;
  // A kind with several frames shows its first one: an image named "duck" gives duck.png with one
  // frame and duck_1.png with three.
  file.Format(frames < 2 ? L"%ls%ls.png" : L"%ls%ls_1.png", kGameImageFolder, image.GetString());
  m_picturePath = TheAppData.InstallFilePath(file);
  if (CInteractivePictureControl* picture = CInteractivePictureControl::FromHandle(GetDlgItem(IDC_GAME_PICTURE)))
    picture->LoadImageFile(m_picturePath, true);
}

// No selection (LB_ERR, -1) counts as point 0, so callers get an index of 0 or more.
int GamePropertiesDialog::SelectedPoint() const {
  const auto selected = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_GAME_POINTS, LB_GETCURSEL, 0, 0));
  return selected < 0 ? 0 : selected;
}

void GamePropertiesDialog::RefreshPoints() {
  const int kind = m_game->KindList().FindByImage(m_game->GetTargetName());
  if (kind >= 0) SendDlgItemMessage(IDC_GAME_KIND, CB_SETCURSEL, kind, 0);
  LoadKindPicture(m_game->GetTargetName(), m_game->FrameCount());
  // Emptying the list drops its selection, so the old one is read first and set again at the end.
  const auto previous = static_cast<int>(SendDlgItemMessage(IDC_GAME_POINTS, LB_GETCURSEL, 0, 0));
  SendDlgItemMessage(IDC_GAME_POINTS, LB_RESETCONTENT, 0, 0);
  const CGameFlight* flight = m_game->Flight();
  // A target without a flight, or with an empty one, still has its own position, so the list holds
  // at least the entry 1. The entries count from 1, while their data and the point indices count
  // from 0.
  const int count = flight != nullptr && flight->PointCount() > 0 ? flight->PointCount() : 1;
  for (int i = 1; i <= count; ++i) {
    CString number;
    number.Format(L"%d", i);
    m_helper.AddListBoxItem(IDC_GAME_POINTS, number, i - 1);
  }
  if (previous >= 0) SendDlgItemMessage(IDC_GAME_POINTS, LB_SETCURSEL, previous, 0);
}

void GamePropertiesDialog::SelectPoint(int index) {
  SendDlgItemMessage(IDC_GAME_POINTS, LB_SETCURSEL, index, 0);
  // Setting the selection by message sends no LBN_SELCHANGE, so the fields must be filled here.
  ShowPoint(SelectedPoint());
}

// Fills the page for one point and brings the object's side in line with it. Without a flight the
// start delay is shown; with one, the point's time and velocity take its place.
void GamePropertiesDialog::ShowPoint(int index) {
  double x = 0, y = 0, z = 0;
  m_game->GetPoint(x, y, z, index);
  m_showing = true;
  SetDlgItemText(IDC_GAME_X, PageNumber(x));
  SetDlgItemText(IDC_GAME_Y, PageNumber(y));
  CString height;
  if (m_helper.UsesMetricUnits())
    height.Format(L"%0.2fm", z);
  else
    height.Format(L"%0.2f'", z / kMetresPerFoot);
  SetDlgItemText(IDC_GAME_HEIGHT, height);
  const CGameFlight* flight = m_game->Flight();
  const int withFlight = flight != nullptr ? SW_SHOW : SW_HIDE, withoutFlight = flight != nullptr ? SW_HIDE : SW_SHOW;
  for (int id : {IDC_GAME_DELAY, IDC_GAME_DELAY_LABEL, IDC_GAME_DELAY_UNIT}) m_helper.ShowItem(id, withoutFlight);
  for (int id : {IDC_GAME_TIME, IDC_GAME_TIME_LABEL, IDC_GAME_TIME_UNIT, IDC_GAME_VELOCITY, IDC_GAME_VELOCITY_LABEL,
                 IDC_GAME_VELOCITY_UNIT})
    m_helper.ShowItem(id, withFlight);
  if (const GameFlightPoint* p = flight != nullptr ? flight->Point(index) : nullptr) {
    SetDlgItemText(IDC_GAME_TIME, p->time == 0 ? CString() : PageNumber(p->time));
    // A velocity of 0 leaves the field empty, the same content that OnVelocityChanged takes as no
    // velocity of its own.
    SetDlgItemText(IDC_GAME_VELOCITY, p->speed == 0 ? CString() : PageNumber(p->speed));
  } else {
    SetDlgItemText(IDC_GAME_DELAY, PageNumber(m_game->GetDelay()));
  }
  m_showing = false;
  // The first point can be neither removed from here nor given a time.
  m_helper.ShowItem(IDC_GAME_REMOVE_POINT, index > 0 ? SW_SHOW : SW_HIDE);
  m_helper.EnableItem(IDC_GAME_TIME, index > 0);
  m_game->SetCurrentPoint(index);
  // The slider counts steps of 0.2 m from -2 m: a height of 0 gives 10 and a height of 1 m gives
  // 15.
  m_game->SetSliderPosition((z + 2) / 0.2);
  m_game->SetSliderMarker(x, y);
  m_game->Refresh();
  m_game->RepaintCanvas();
}

void GamePropertiesDialog::RefreshPreview() {
  m_game->ClearPreview();
  m_game->ShowGamePreview();
  m_game->RepaintCanvas();
}

LRESULT GamePropertiesDialog::OnPointChosen(WORD, WORD, HWND, BOOL&) {
  if (m_game != nullptr) ShowPoint(SelectedPoint());
  return 0;
}

LRESULT GamePropertiesDialog::OnAddPoint(WORD, WORD, HWND, BOOL&) {
  if (m_game == nullptr) return 0;
  double x = 0, y = 0, z = 0;
  m_game->GetLastPosition(x, y, z);
  // The new point is set off by 1 in x and y so that it does not lie hidden under the last one.
  m_game->AddFlightPoint(x + 1, y + 1, z);
  RefreshPoints();
  // The count is read after the rebuild, so the last entry, the added point, is chosen.
  SelectPoint(static_cast<int>(SendDlgItemMessage(IDC_GAME_POINTS, LB_GETCOUNT, 0, 0)) - 1);
  RefreshPreview();
  return 0;
}

LRESULT GamePropertiesDialog::OnRemovePoint(WORD, WORD, HWND, BOOL&) {
  if (m_game == nullptr) return 0;
  const int removed = SelectedPoint();
  m_game->RemoveFlightPoint(removed);
  RefreshPoints();
  // The choice moves to the point before the removed one: removing index 3 selects 2, and index 0
  // stays 0.
  SelectPoint(removed > 0 ? removed - 1 : 0);
  RefreshPreview();
  return 0;
}

LRESULT GamePropertiesDialog::OnDelayChanged(WORD, WORD, HWND, BOOL&) {
  if (m_game != nullptr && !m_showing) m_game->SetDelay(m_helper.GetItemDouble(IDC_GAME_DELAY));
  return 0;
}

LRESULT GamePropertiesDialog::OnTimeChanged(WORD, WORD, HWND, BOOL&) {
  CGameFlight* flight = m_game != nullptr && !m_showing ? m_game->Flight() : nullptr;
  if (flight == nullptr) return 0;
  // The preview is rebuilt only when ShiftPointTimes returns true.
  if (ShiftPointTimes(*flight, SelectedPoint(), m_helper.GetItemDouble(IDC_GAME_TIME))) RefreshPreview();
  return 0;
}

LRESULT GamePropertiesDialog::OnVelocityChanged(WORD, WORD, HWND, BOOL&) {
  CGameFlight* flight = m_game != nullptr && !m_showing ? m_game->Flight() : nullptr;
  if (flight == nullptr) return 0;
  const CString text = m_helper.GetItemText(IDC_GAME_VELOCITY);
  const int point = SelectedPoint();
  // The first character decides: "7.5" sets a velocity, while an empty field or "-3" clears it.
  if (!text.IsEmpty() && text[0] >= L'0' && text[0] <= L'9')
    flight->SetPointVelocity(point, static_cast<float>(m_helper.GetItemDouble(IDC_GAME_VELOCITY)));
  else
    flight->ClearPointVelocity(point);
  RefreshPreview();
  return 0;
}

LRESULT GamePropertiesDialog::OnKindChosen(WORD, WORD, HWND, BOOL&) {
  if (m_game == nullptr) return 0;
  const auto chosen = static_cast<int>(m_helper.GetComboSelData(IDC_GAME_KIND));
  const GameListEntry* entry = m_game->KindList().Entry(chosen);
  if (entry == nullptr) return 0;
  m_game->SetKind(*entry);
  LoadKindPicture(entry->image, entry->frames);
  return 0;
}

// The meaning of lParam depends on the item: for the point list it is a point index, for other
// items a text pointer, where null empties the field.
LRESULT GamePropertiesDialog::OnSelectOrGrey(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
  const int item = static_cast<int>(wParam);
  if (item == IDC_GAME_POINTS) {
    if (m_game != nullptr) SelectPoint(static_cast<int>(lParam));
    return 0;
  }
  SetItemColour(item, kGrey);
  m_showing = true;
  SetDlgItemText(item, lParam != 0 ? reinterpret_cast<const wchar_t*>(lParam) : L"");
  m_showing = false;
  ::RedrawWindow(GetDlgItem(item), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return 0;
}

LRESULT GamePropertiesDialog::OnNormalColour(UINT, WPARAM wParam, LPARAM, BOOL&) {
  SetItemColour(static_cast<int>(wParam), 0);
  return 0;
}
