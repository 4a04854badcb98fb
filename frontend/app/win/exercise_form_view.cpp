/*
 * Shows who shoots what while a session runs, and turns clicks and selections into calls on the
 * frame. Little is stored here: each refill asks the frame afresh for the user, gun, exercise,
 * plan or layout, and the combos carry pointers or numbers as item data that the change handlers
 * read back. Controls can be written only between creation and destruction of the window, so the
 * setters test m_hWnd first. m_squad decides whether the targets combo lists stands or exercises,
 * and m_lastExerciseIndex keeps the entry to return to when a change is refused.
 */
#include "app/win/exercise_form_view.h"

#include <vector>

#include "data/exercise.h"
#include "data/exercise_plan.h"
#include "data/multi_shooter_training.h"
#include "data/user_details.h"
#include "data/win/exercise_editor_dlgs.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/panels/win/message_window.h"
#include "foundation/win/message_section.h"
#include "platform/ui_seam.h"

namespace {

namespace ef = exercise_form;

constexpr int kExerciseFormPictureIds[2] = {kExerciseFormAddGun, kExerciseFormEditGun};
constexpr const wchar_t* kExerciseFormPictureFiles[2] = {L"Images\\addgun24.png", L"Images\\edit24.png"};
constexpr UINT kExerciseFormGunTips[2] = {732, 733};
// WM_USER+112's codes.
constexpr int kExerciseFormShooterCodes = 2 | 4;
// Tested apart from the shooter bits, so a wParam of 10 (8 | 2) refreshes both the shooter and the
// combo.
constexpr int kExerciseFormComboCode = 8;
constexpr int kExerciseFormGap = 8;
constexpr int kExerciseFormComboWidth = 96;  // per cent of the group
constexpr int kExerciseFormPictureSize = 24;
// Per cent of a column, not pixels: Layout takes column * 2 / 100.
constexpr int kExerciseFormInset = 2;

CString ExerciseFormRoot(UINT n) { return CString(RootMessageSection.GetText(n)); }

// The RECT is mapped as two POINTs, which moves both corners from screen to panel coordinates. For
// an id without a control it has no width.
RECT ExerciseFormRect(HWND panel, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(panel, id), &r);
  ::MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

CExerciseFormView::CExerciseFormView(ExerciseFormFrame& frame, CAppData& app, ExerciseEditorDialogs& editors)
    : m_frame(frame), m_app(app), m_editors(editors) {}

// WM_SETFONT does not hand over ownership, so the font made in OnInitDialog is deleted here.
CExerciseFormView::~CExerciseFormView() {
  if (m_roundFont) ::DeleteObject(m_roundFont);
}

// The tooltip sees only what is relayed to it. Clearing handled afterwards lets the message go on
// to its normal processing.
LRESULT CExerciseFormView::OnMouse(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (m_tip.IsWindow()) {
    MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
    m_tip.RelayEvent(&msg);
  }
  handled = FALSE;
  return 0;
}

// The order matters: TTInit makes the tools whose texts are replaced further down, and m_panel
// must be attached before it can reach a control. The closing SetPlanMode(false) overwrites a mode
// set before Create, so a squad has to be chosen after the window exists.
LRESULT CExerciseFormView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  // Every child's tool text is the string resource numbered like it.
  TTInit();
  TTActivate(TRUE);
  m_panel.Attach(m_hWnd);
  m_roundFont = CDialogHelper::CreateGuiFont(14, FW_BOLD);
  m_panel.SetItemFont(kExerciseFormRound, m_roundFont);
  for (int i = 0; i < 2; ++i) {
    m_pictures[i] = CInteractivePictureControl::FromHandle(GetDlgItem(kExerciseFormPictureIds[i]));
    // FromHandle may give null, and the form then goes on without that picture.
    if (m_pictures[i]) m_pictures[i]->LoadImageFile(m_app.InstallFilePath(kExerciseFormPictureFiles[i]), true);
  }
  m_lamp.SetSecondColour(RGB(0, 255, 0));
  UpdateModeText();
  const UINT tipMessages[3] = {kExerciseFormGunTips[0], kExerciseFormGunTips[1], ef::kAutoReleaseTip};
  const int tipIds[3] = {kExerciseFormAddGun, kExerciseFormEditGun, kExerciseFormLamp};
  static_assert(sizeof tipIds / sizeof tipIds[0] == 3, "three root tool tips");
  // A tool is found by hwnd and uId together, and uId here is the child's window handle, not its
  // control number. The texts are kept in members, so the pointers passed on outlive this loop.
  for (int i = 0; i < 3; ++i) {
    CString& text = i < 2 ? m_tipTexts[i] : m_autoReleaseTip;
    text = ExerciseFormRoot(tipMessages[i]);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(tipIds[i]));
    ti.lpszText = const_cast<LPWSTR>(text.GetString());
    m_tip.SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  SetShooter(m_frame.FormUser(), m_frame.FormGun());
  SetPlanMode(false);
  return TRUE;
}

void CExerciseFormView::UpdateModeText() {
  if (!m_hWnd) return;
  SetDlgItemText(kExerciseFormUnit, ExerciseFormRoot(m_app.ImperialMeasures > 0 ? ef::kImperialUnit : ef::kMetricUnit));
}

// Changes texts, the edit button and the layout, but not the contents of the targets combo;
// FillTargetCombo or FillStandCombo must follow for that.
void CExerciseFormView::SetPlanMode(bool squad) {
  m_squad = squad;
  if (!m_hWnd) return;
  const ExerciseFormModeTexts texts = ExerciseFormMode(squad);
  SetDlgItemText(kExerciseFormTitle, ExerciseFormRoot(texts.title));
  SetDlgItemText(kExerciseFormClose, ExerciseFormRoot(texts.close));
  m_panel.ShowItem(kExerciseFormEdit, texts.editShown ? SW_SHOW : SW_HIDE);
  // Hiding alone would leave the button's keyboard mnemonic working, so it is disabled as well.
  m_panel.EnableItem(kExerciseFormEdit, texts.editShown);
  Layout();
}

// The copy is made once and refilled on later calls. This happens before the window test, so the
// exercise is kept even when there is no window to show it.
void CExerciseFormView::ShowExercise(const CExercise& exercise) {
  if (!m_copy) m_copy = std::make_unique<CExercise>(exercise.Settings(), m_noRandom);
  m_copy->CopyFrom(exercise);
  if (!m_hWnd) return;
  SetDlgItemText(kExerciseFormSpeed, ExerciseFormSpeedText(*m_copy));
  SetDlgItemText(kExerciseFormAngle, ExerciseFormAngleText(*m_copy));
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so a refill does not raise the change question of
// OnExerciseChosen. A negative lastExerciseIndex leaves the remembered entry as it was.
void CExerciseFormView::FillTargetCombo() {
  if (!m_hWnd) return;
  const ExerciseComboFill fill = ExerciseTargetCombo(m_frame.FormExercise(), m_frame.FormPlan(), m_frame.FormLayout());
  SendDlgItemMessage(kExerciseFormTargets, CB_RESETCONTENT, 0, 0);
  for (const ExerciseComboEntry& entry : fill.entries)
    m_panel.AddComboItem(kExerciseFormTargets, entry.text, static_cast<LPARAM>(entry.data));
  SendDlgItemMessage(kExerciseFormTargets, CB_SETCURSEL, static_cast<WPARAM>(fill.selected), 0);
  if (fill.lastExerciseIndex >= 0) m_lastExerciseIndex = fill.lastExerciseIndex;
}

void CExerciseFormView::FillStandCombo() {
  if (!m_hWnd) return;
  const CWorldDefinition* layout = m_frame.FormLayout();
  std::vector<CString> stands, views;
  if (layout != nullptr) {
    // Stands count from 1 and views from 0. The views are passed as empty strings, so only their
    // number reaches the helper; without a layout both lists are empty.
    for (int i = 1; i <= layout->GetStandCount(); ++i) stands.emplace_back(layout->GetStand(i)->name);
    for (int i = 0; i < layout->GetViewCount(); ++i) views.emplace_back();
  }
  m_panel.FillStandCombo(stands, views);
  SelectStation(m_frame.FormStation());
}

// Station 3 looks for item data -3; a station below 1 leaves the selection alone.
void CExerciseFormView::SelectStation(int station) {
  // Stand i (from 1) is the entry whose data is -i.
  if (m_hWnd && station >= 1) m_panel.SelectComboByData(kExerciseFormTargets, -station);
}

void CExerciseFormView::SelectTargetEntry(int index) {
  if (m_hWnd) SendDlgItemMessage(kExerciseFormTargets, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The item data are raw pointers to the user and the guns, so the combos must be refilled before
// any of these objects goes away. A null user leaves both combos empty.
void CExerciseFormView::SetShooter(CUserDetails* user, CGunDetails* gun) {
  if (!m_hWnd) return;
  SendDlgItemMessage(kExerciseFormUsers, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(kExerciseFormGuns, CB_RESETCONTENT, 0, 0);
  if (user == nullptr) {
    m_panel.EnableItem(kExerciseFormAlignMuzzle, false);
    return;
  }
  m_panel.AddComboItem(kExerciseFormUsers, user->name, reinterpret_cast<LPARAM>(user));
  SendDlgItemMessage(kExerciseFormUsers, CB_SETCURSEL, 0, 0);
  int selected = -1;
  for (const auto& own : user->guns) {
    const int index = m_panel.AddComboItem(kExerciseFormGuns, own->name, reinterpret_cast<LPARAM>(own.get()));
    if (own.get() == gun) selected = index;
  }
  // Another shooter's shared gun in use is listed too.
  if (gun != nullptr && selected < 0 && gun->Sharing == 1 && !user->guns.Contains(gun))
    selected = m_panel.AddComboItem(kExerciseFormGuns, gun->name, reinterpret_cast<LPARAM>(gun));
  // Falls back to the first entry for display only; the frame is not told. Without any gun, -1
  // stays and CB_SETCURSEL clears the selection.
  if (selected < 0 && user->guns.GetCount() > 0) selected = 0;
  SendDlgItemMessage(kExerciseFormGuns, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  m_panel.EnableItem(kExerciseFormAlignMuzzle, user->guns.GetCount() > 0);
}

void CExerciseFormView::SetShotNumber(int n) {
  // TRUE has the number read as signed, so the cast to UINT does not spoil a negative one.
  if (m_hWnd) SetDlgItemInt(kExerciseFormRound, static_cast<UINT>(n), TRUE);
}

// Takes the rounds already done and shows the one under way: 0 is shown as 1.
void CExerciseFormView::ShowRound(int rounds) { SetShotNumber(rounds + 1); }

void CExerciseFormView::ClearRound() {
  if (m_hWnd) SetDlgItemText(kExerciseFormRound, L"");
}

void CExerciseFormView::SetProgressLamp(COLORREF colour, int value) {
  if (m_hWnd) m_panel.SetProgressLamp(&m_lamp, colour, value);
}

void CExerciseFormView::SetItemValue(double value) {
  if (m_hWnd) m_panel.SetItemValue(kExerciseFormValue, value);
}

void CExerciseFormView::SetItemValuePair(double first, double second) {
  if (m_hWnd) m_panel.SetItemValuePair(kExerciseFormValue, first, second);
}

LRESULT CExerciseFormView::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  Layout();
  return 0;
}

// Places the groups from left to right, starting at the title's right edge; each PlaceControlX
// result is the right edge from which the next left is counted. With client.right 900 and
// secondLeft 300, column is (900 - 300 - 16) / 2 = 292: the shooter's group spans 300 to 592 and
// the gun's 600 to 892, which leaves 8 pixels at the right.
void CExerciseFormView::Layout() {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  const int titleRight = m_panel.GetWindowRight(GetDlgItem(kExerciseFormTitle));
  const RECT second = ExerciseFormRect(m_hWnd, kExerciseFormSecondGroup);
  const int secondLeft =
      m_panel.PlaceControlX(kExerciseFormSecondGroup, titleRight + kExerciseFormGap, second.right - second.left) +
      kExerciseFormGap;
  // The shooter's and the gun's groups share the rest, 8 pixels apart.
  const int column = (client.right - secondLeft - 2 * kExerciseFormGap) / 2;
  // At 48 pixels or less the two pictures would not fit side by side, so both groups and their
  // controls keep their last places.
  if (column <= 2 * kExerciseFormPictureSize) return;
  const int gunLeft = m_panel.PlaceControlX(kExerciseFormShooterGroup, secondLeft, column) + kExerciseFormGap;
  m_panel.PlaceControlX(kExerciseFormGunGroup, gunLeft, column);
  m_panel.PlaceInColumn(kExerciseFormUsers, kExerciseFormShooterGroup, kExerciseFormInset, kExerciseFormComboWidth, 0);
  m_panel.PlaceInColumn(kExerciseFormGuns, kExerciseFormGunGroup, kExerciseFormInset, kExerciseFormComboWidth, 0);
  const int inset = column * kExerciseFormInset / 100;
  const int x = m_panel.PlaceControl(kExerciseFormAddGun, gunLeft + inset, kExerciseFormPictureSize, -1,
                                     kExerciseFormPictureSize);
  m_panel.PlaceControl(kExerciseFormEditGun, x, kExerciseFormPictureSize, -1, kExerciseFormPictureSize);
  // Takes the right half of the gun's group: with gunLeft 600 and column 292 the inset is 5, so
  // the button starts at 746 and is 141 wide, ending 5 pixels inside the group.
  m_panel.PlaceControlX(kExerciseFormAlignMuzzle, gunLeft + column / 2, column / 2 - inset);
  Invalidate();
}

// The picture controls report kPictureButtonUp instead of BN_CLICKED. A known id leaves handled
// untouched even when its code is ignored; only an unknown id clears it.
LRESULT CExerciseFormView::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  const bool clicked = code == BN_CLICKED;
  const bool pictureClicked = code == kPictureButtonUp;
  switch (id) {
    case kExerciseFormStart:
      if (clicked) m_frame.StartOrStopSession(m_squad ? ef::kSquadSession : ef::kExerciseSession);
      break;
    case kExerciseFormEdit:
      if (clicked) OnEditExercise();
      break;
    case kExerciseFormClose:
      if (clicked) m_frame.CloseFormSession();
      break;
    case kExerciseFormGuns:
      if (code == CBN_SELCHANGE) OnGunChanged();
      break;
    case kExerciseFormTargets:
      // In a squad the entries are stands, and choosing one must not be read as a change of
      // exercise.
      if (code == CBN_SELCHANGE && !m_squad) OnExerciseChosen();
      break;
    case kExerciseFormAlignMuzzle:
      if (clicked) m_frame.FormAlignMuzzle();
      break;
    case kExerciseFormAddGun:
      if (pictureClicked) m_frame.FormAddGun();
      break;
    case kExerciseFormEditGun:
      if (pictureClicked) m_frame.FormEditGun();
      break;
    case kExerciseFormLamp:
      if (clicked) m_frame.FormAutoRelease();
      break;
    default:
      handled = FALSE;
      break;
  }
  return 0;
}

// A trap exercise is edited in place on the frame's own object. For a layout-target exercise
// ShowExercise must have run on the current one, because an existing copy is not refreshed here.
void CExerciseFormView::OnEditExercise() {
  CExercise* current = m_frame.FormExercise();
  if (current == nullptr) return;
  if (current->ExerciseType != exercise::kLayoutTargets) {
    CEditTrapExercisesDlg editor(m_app, m_editors);
    editor.RunForExercise(m_hWnd, *current, m_frame.FormEngineObjects());
    return;
  }
  // The layout-target editor works on the form's copy; the frame takes it back only after OK.
  if (!m_copy) ShowExercise(*current);
  CEditExercisesDlg editor(m_app, m_editors);
  if (editor.RunForExercise(m_hWnd, *m_copy, m_copy->LayoutFile) == 1) m_frame.ApplyEditedExercise(*m_copy);
}

void CExerciseFormView::OnGunChanged() {
  if (m_squad) return;
  auto* user = reinterpret_cast<CUserDetails*>(m_panel.GetComboSelData(kExerciseFormUsers));
  auto* gun = reinterpret_cast<CGunDetails*>(m_panel.GetComboSelData(kExerciseFormGuns));
  // GetComboSelData gives CB_ERR when nothing is selected, which as a pointer is not null, so both
  // values need testing before use.
  if (reinterpret_cast<LPARAM>(user) == CB_ERR || reinterpret_cast<LPARAM>(gun) == CB_ERR || !user || !gun) return;
  if (MultiShooterTraining* training = m_frame.FormTraining()) {
    // The training's entry gets the gun before the frame is called, so code run by SetFormShooter
    // already finds it there.
    if (TrainingShooter* entry = training->GetCurrentEntry()) entry->gun = gun;
  }
  m_frame.SetFormShooter(user, gun);
}

// The combo has moved to the new entry by the time this runs, so each refusal must set the old one
// again.
void CExerciseFormView::OnExerciseChosen() {
  const int index = static_cast<int>(SendDlgItemMessage(kExerciseFormTargets, CB_GETCURSEL, 0, 0));
  if (index < 0) return;
  const auto data = static_cast<long long>(SendDlgItemMessage(kExerciseFormTargets, CB_GETITEMDATA, index, 0));
  ExercisePlan* plan = m_frame.FormPlan();
  // A missing plan has to come back negative here, since plan is dereferenced below without a
  // test.
  const int exerciseIndex = PlanExerciseIndex(plan, data);
  if (exerciseIndex < 0) {
    // Not one of the plan's exercises: the current entry again.
    SelectTargetEntry(m_lastExerciseIndex >= 0 ? m_lastExerciseIndex : 0);
    return;
  }
  CUserDetails* user = m_frame.FormUser();
  MultiShooterTraining* training = m_frame.FormTraining();
  const std::vector<CString> items =
      ExerciseChangeItems(user ? user->name : CString(), plan->GetExercise(exerciseIndex)->Name,
                          training ? training->GetRoundInExercise() : 0);
  // String items count from 1 and must be set before GetTextWithItems puts them into the question.
  for (size_t i = 0; i < items.size(); ++i) RootMessageSection.SetStringItem(static_cast<int>(i) + 1, items[i]);
  const CString question = RootMessageSection.GetTextWithItems(ef::kChangeQuestion);
  const CString caption = ExerciseFormRoot(ef::kChangeCaption);
  if (vk::ui::ShowMessageBoxW(m_hWnd, question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    SelectTargetEntry(m_lastExerciseIndex);
    return;
  }
  // index is the position in the combo and exerciseIndex the one in the plan; the two must not be
  // exchanged.
  m_lastExerciseIndex = index;
  m_frame.SwitchToExercise(exerciseIndex);
}

// Windows sends this before WM_INITDIALOG for a combo with fixed-height items, so measuring cannot
// rely on m_panel being attached.
LRESULT CExerciseFormView::OnMeasureItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  if (wParam != static_cast<WPARAM>(kExerciseFormTargets)) {
    handled = FALSE;
    return 0;
  }
  m_panel.MeasureComboItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  return TRUE;
}

LRESULT CExerciseFormView::OnDrawItem(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (wParam == static_cast<WPARAM>(kExerciseFormLamp)) {
    m_lamp.Draw(item);
  } else if (wParam == static_cast<WPARAM>(kExerciseFormTargets)) {
    m_panel.DrawComboItem(item);
  } else {
    handled = FALSE;
    return 0;
  }
  return TRUE;
}

// Codes are offsets from WM_USER. For 112, a wParam of 10 runs SetShooter and then refills the
// combo that suits the mode. For 113, lParam points to the sender's PanelMessage, which must stay
// alive until the handler has run; null is ignored.
LRESULT CExerciseFormView::OnPanelMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  switch (message - WM_USER) {
    case 110:
      SetProgressLamp(static_cast<COLORREF>(wParam), static_cast<int>(lParam));
      break;
    case 111:
      m_lamp.SetTotal(static_cast<int>(wParam));
      break;
    case 112:
      if ((wParam & kExerciseFormShooterCodes) != 0) SetShooter(m_frame.FormUser(), m_frame.FormGun());
      if ((wParam & kExerciseFormComboCode) != 0) {
        if (m_squad) {
          FillStandCombo();
        } else {
          FillTargetCombo();
        }
      }
      break;
    case 113:
      if (lParam) m_panel.ShowPanelMessage(m_hWnd, *reinterpret_cast<const PanelMessage*>(lParam));
      break;
    default:
      break;
  }
  return 0;
}
