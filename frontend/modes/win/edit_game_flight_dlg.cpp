/*
 * Runs the modal editor for the flight paths of a layout's game targets. The plan control holds
 * the curve being edited, the sliders and text fields change its selected point, and the preview
 * flies a temporary target built from it. Before another target is loaded or OK saves, typed
 * values are applied first and the curve is then committed to its target, which is queued if its
 * text differs from the loaded one. OK writes the queue. m_plan is set at initialisation and
 * cleared at destruction, so the handlers test it before use.
 */
#include "modes/win/edit_game_flight_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "data/world_definition.h"
#include "foundation/win/show_help.h"
#include "modes/game_target.h"
#include "platform/ui_seam.h"

namespace {

constexpr UINT kFlightCaption = 1;  // the section's caption of its boxes
constexpr wchar_t kNotPossible[] = L"This trajectory is not possible - PrepareGameTrap returned error %d";

// A null flight gives empty text, so CommitCurrent can compare against a target that had no flight
// when loaded.
CString FlightText(const CGameFlight* flight) {
  return flight != nullptr ? flight->FormatInline(nullptr, nullptr, nullptr, 0) : CString();
}

}  // namespace

CEditGameFlightDlg::CEditGameFlightDlg(CWorldDefinition& layout, GameFlightPreview& preview, CAppData& app)
    : m_layout(layout), m_app(app), m_context(app, m_reporter, m_pictures), m_preview(preview) {}

CEditGameFlightDlg::~CEditGameFlightDlg() = default;

INT_PTR CEditGameFlightDlg::DoModal(HWND owner) {
  // A second call while the window exists is refused with -1.
  if (m_hWnd != nullptr) return -1;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  m_bModal = true;
  // The dialog procedure gets 0 as its parameter, so it has to find this object through the parked
  // pointer. Parking must come before the dialog is created, and the pointer is cleared again
  // after the run.
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_EDIT_GAME_FLIGHT),
                                           owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

int CEditGameFlightDlg::SliderPosition(int id) const {
  return static_cast<int>(::SendMessageW(GetDlgItem(id), TBM_GETPOS, 0, 0));
}

// A trackbar sends no scroll message for TBM_SETPOS, so setting a slider from code does not run
// OnSlider and showing a point does not write back into the flight.
void CEditGameFlightDlg::SetSlider(int id, int position) { ::SendMessageW(GetDlgItem(id), TBM_SETPOS, TRUE, position); }

LRESULT CEditGameFlightDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"GameFlight");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kFlightCaption));

  RECT area{};
  // The placeholder only marks where the preview goes. Its rectangle comes in screen coordinates
  // and is mapped to the dialog's client area as two points.
  HWND placeholder = GetDlgItem(IDC_FLIGHT_PREVIEW);
  ::GetWindowRect(placeholder, &area);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  m_preview.Create(m_hWnd, area.left, area.top, area.right, area.bottom, m_layout);
  m_plan = CGameFlightControl::FromWindow(GetDlgItem(IDC_FLIGHT_PLAN));

  for (int i = 0; i < m_layout.GetScoringRuleCount(); ++i) {
    GameRule* rule = m_layout.GetScoringRule(i);
    CGameTarget* target = rule != nullptr ? rule->AsGameTarget() : nullptr;
    // Scoring rules that are not game targets get no line, so a list index is not a rule index;
    // the target travels as the item's data instead.
    if (target == nullptr) continue;
    m_section.SetStringItem(1, target->GetName());
    m_section.SetIntItem(2, target->GetTargetNumber());
    m_section.SetIntItem(3, target->GetTrapNumber());
    m_helper.AddListBoxItem(IDC_FLIGHT_TARGETS, m_section.GetTextWithItems(kFlightListLine),
                            reinterpret_cast<LPARAM>(target));
  }
  // The range has to go before the position: a new trackbar runs from 0 to 100 and would clamp a
  // height position of 2000 to 100.
  auto range = [&](int id, int low, int high, int at) {
    ::SendMessageW(GetDlgItem(id), TBM_SETRANGE, FALSE, MAKELPARAM(low, high));
    SetSlider(id, at);
  };
  range(IDC_FLIGHT_HEIGHT, 0, 2000, 2000);
  range(IDC_FLIGHT_TENSION, 0, 200, 100);
  range(IDC_FLIGHT_BIAS, 0, 200, 100);
  range(IDC_FLIGHT_SCALE, 1, 40, 1);
  for (int id : {IDC_FLIGHT_REMOVE_POINT, IDC_FLIGHT_TIME, IDC_FLIGHT_HEIGHT, IDC_FLIGHT_VELOCITY, IDC_FLIGHT_TENSION,
                 IDC_FLIGHT_BIAS})
    m_helper.EnableItem(id, false);
  SetDlgItemText(IDC_FLIGHT_TIME, L"");
  SetDlgItemText(IDC_FLIGHT_VELOCITY, L"");
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CEditGameFlightDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  // With m_plan null, notifications that still arrive while the child windows go down return at
  // once.
  m_preview.Clear();
  m_plan = nullptr;
  return 0;
}

// Finds the layout flight with exactly the target's name, case included. A flight without points
// is passed over, so the search may still find a later one of the same name.
CGameFlight* CEditGameFlightDlg::LayoutFlightOf(const CGameTarget& target) const {
  for (int i = 0; i < m_layout.CountFlights(); ++i) {
    GameFlightItem* item = m_layout.GetFlight(i);
    CGameFlight* flight = item != nullptr ? item->AsGameFlight() : nullptr;
    if (flight != nullptr && flight->GetName() == target.GetName() && flight->PointCount() > 0) return flight;
  }
  return nullptr;
}

// Moves the plan's points into a fresh flight of the current target, then queues the target if the
// text differs from m_loadedText. A point dragged away and back to the same text queues nothing,
// and a target already queued is not added twice.
void CEditGameFlightDlg::CommitCurrent() {
  if (m_current == nullptr || m_plan == nullptr) return;
  CGameFlight* flight = m_current->NewEmptyFlight();
  m_plan->Plan().CopyPointsTo(flight, false);
  if (FlightText(flight) != m_loadedText && std::find(m_changed.begin(), m_changed.end(), m_current) == m_changed.end())
    m_changed.push_back(m_current);
}

// Makes the target current and puts its flight into the plan. A null target still becomes current,
// which makes CommitCurrent and UpdatePreview do nothing.
void CEditGameFlightDlg::LoadTarget(CGameTarget* target) {
  m_current = target;
  if (m_plan == nullptr || target == nullptr) return;
  m_helper.EnableItem(IDC_FLIGHT_HEIGHT, false);
  m_helper.EnableItem(IDC_FLIGHT_REMOVE_POINT, false);
  m_helper.EnableItem(IDC_FLIGHT_CHOSEN, true);
  m_helper.EnableItem(IDC_FLIGHT_REVERT, false);
  // A target of the layout has its flight only once the frame has prepared it: one of the
  // layout's own "#Flight" lines is no file to read.
  if (target->GetFlight() == nullptr) target->AttachFlight(&m_layout);
  // This text is the baseline for CommitCurrent, so it must be taken before the user can edit the
  // plan.
  m_loadedText = FlightText(m_plan->Plan().SetTarget(*target));
  // No point is shown yet; otherwise the next selection would apply the former target's field
  // texts to a point of this flight.
  m_shownPoint = -1;
  EnablePointItems(-1);
  UpdatePreview(true);
}

// The order matters: typed values go into the plan's flight, the plan goes into the old target,
// and only then does LoadTarget replace the plan's contents.
LRESULT CEditGameFlightDlg::OnTargetChosen(WORD, WORD, HWND, BOOL&) {
  if (m_current != nullptr) {
    ApplyPointValues(-1);
    CommitCurrent();
  }
  LoadTarget(reinterpret_cast<CGameTarget*>(m_helper.GetListBoxSelData(IDC_FLIGHT_TARGETS)));
  return 0;
}

void CEditGameFlightDlg::EnablePointItems(int index) {
  const CGameFlight* flight = m_plan != nullptr ? m_plan->Plan().Flight() : nullptr;
  const int count = flight != nullptr ? flight->PointCount() : 0;
  // Removal needs three points so that two remain: with 3 points, index 1 or 2 can go and index 0
  // cannot; with 2 points none can. The first point has no editable time either.
  m_helper.EnableItem(IDC_FLIGHT_REMOVE_POINT, index > 0 && count >= 3);
  m_helper.EnableItem(IDC_FLIGHT_TIME, index > 0);
  for (int id : {IDC_FLIGHT_HEIGHT, IDC_FLIGHT_VELOCITY, IDC_FLIGHT_TENSION, IDC_FLIGHT_BIAS})
    m_helper.EnableItem(id, index >= 0);
  if (index < 0) {
    SetDlgItemText(IDC_FLIGHT_TIME, L"");
    SetDlgItemText(IDC_FLIGHT_VELOCITY, L"");
    SetSlider(IDC_FLIGHT_TENSION, 100);
    SetSlider(IDC_FLIGHT_BIAS, 100);
  }
}

// Fills the items from one point; an index without a point disables them instead.
void CEditGameFlightDlg::ShowPoint(int index) {
  const GameFlightPoint* p = m_plan != nullptr ? m_plan->Plan().GetPoint(index) : nullptr;
  if (p == nullptr) {
    EnablePointItems(-1);
    return;
  }
  SetSlider(IDC_FLIGHT_HEIGHT, HeightSliderPosition(p->position[2]));
  m_helper.EnableItem(IDC_FLIGHT_REVERT, true);
  CString text;
  // The timing kind decides which field gets text. A point timed by speed 12.5 shows an empty time
  // and "12.50" as velocity.
  if (p->kind == kGameTimingAbsolute || p->kind == kGameTimingRelative) text.Format(L"%0.2f", p->time);
  SetDlgItemText(IDC_FLIGHT_TIME, text);
  text.Empty();
  if (p->kind == kGameTimingSpeed) text.Format(L"%0.2f", p->speed);
  SetDlgItemText(IDC_FLIGHT_VELOCITY, text);
  SetSlider(IDC_FLIGHT_TENSION, CurveSliderPosition(p->tension));
  SetSlider(IDC_FLIGHT_BIAS, CurveSliderPosition(p->bias));
  EnablePointItems(index);
}

LRESULT CEditGameFlightDlg::OnPlanNotification(WORD code, WORD, HWND, BOOL&) {
  if (m_plan == nullptr) return 0;
  switch (code) {
    case kFlightSelectionChanged: {
      // The point the items show is the one the values belong to: a point added and dragged was
      // selected at the press, and is shown now.
      const int selected = m_plan->Plan().Selection();
      // Without this test a repeated notification would overwrite values typed but not yet
      // applied.
      if (selected == m_shownPoint) break;
      // The selection has already moved, so the old index is passed explicitly. Going from point 2
      // to point 4 applies the fields to 2, shows 4 and then records 4 as shown.
      if (m_shownPoint >= 0) ApplyPointValues(m_shownPoint);
      if (selected < 0)
        EnablePointItems(-1);
      else
        ShowPoint(selected);
      m_shownPoint = selected;
      break;
    }
    case kFlightDragEnded:
      m_helper.EnableItem(IDC_FLIGHT_REVERT, true);
      UpdatePreview(false);
      break;
    case kFlightPointMoved:
      UpdatePreview(false);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CEditGameFlightDlg::OnSlider(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // A zero lParam means the message came from a window's own scroll bar and not from a slider
  // control.
  if (m_plan == nullptr || lParam == 0) return 0;
  const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  const int position = SliderPosition(id);
  GameFlightPlan& plan = m_plan->Plan();
  CGameFlight* flight = plan.Flight();
  const int selected = plan.Selection();
  switch (id) {
    case IDC_FLIGHT_SCALE:
      // The scale changes only how the plan is drawn, so the preview is not flown again.
      plan.SetScale(ScaleFromSlider(position));
      break;
    case IDC_FLIGHT_TENSION:
    case IDC_FLIGHT_BIAS:
      if (flight == nullptr || selected < 0) break;
      if (id == IDC_FLIGHT_TENSION)
        flight->SetPointTension(selected, static_cast<float>(CurveFromSlider(position)));
      else
        flight->SetPointBias(selected, static_cast<float>(CurveFromSlider(position)));
      UpdatePreview(false);
      break;
    case IDC_FLIGHT_HEIGHT:
      if (flight == nullptr || selected < 0) break;
      flight->SetPointHeight(selected, static_cast<float>(HeightFromSlider(position)));
      m_helper.EnableItem(IDC_FLIGHT_REVERT, true);
      UpdatePreview(false);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CEditGameFlightDlg::OnRemovePoint(WORD, WORD, HWND, BOOL&) {
  // A nonzero answer means nothing was removed, and the items stay. After a removal the typed
  // texts are dropped without being applied, since their point is gone.
  if (m_plan == nullptr || m_plan->Plan().DeleteSelectedPoint() != 0) return 0;
  // The items showed the removed point; they show the one in its place now.
  m_shownPoint = m_plan->Plan().Selection();
  if (m_shownPoint >= 0)
    ShowPoint(m_shownPoint);
  else
    EnablePointItems(-1);
  UpdatePreview(false);
  return 0;
}

LRESULT CEditGameFlightDlg::OnRevert(WORD, WORD, HWND, BOOL&) {
  // Edits since the last load live in the plan alone until CommitCurrent runs, so loading the same
  // target again discards them.
  LoadTarget(m_current);
  return 0;
}

LRESULT CEditGameFlightDlg::OnViewButton(WORD, WORD id, HWND, BOOL&) {
  if (id == IDC_FLIGHT_FRONT_VIEW) {
    m_preview.FrontView();
    return 0;
  }
  // The stand of the current target (the first stand for a target of none).
  const LayoutTarget* record = m_current != nullptr ? m_current->GetTargetRecord() : nullptr;
  m_preview.StandView(m_layout, record != nullptr ? record->stand : 1);
  return 0;
}

LRESULT CEditGameFlightDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"GameFlight");
  return 0;
}

// Writes the time and velocity fields into a point; a negative index stands for the plan's current
// selection, and no selection means nothing to do.
void CEditGameFlightDlg::ApplyPointValues(int index) {
  if (m_plan == nullptr || m_plan->Plan().Flight() == nullptr) return;
  const int point = index < 0 ? m_plan->Plan().Selection() : index;
  if (point < 0) return;
  // The leading "::" picks the free function, which this member's name would otherwise hide.
  const PointValueAnswer answer =
      ::ApplyPointValues(*m_plan->Plan().Flight(), point, m_helper.GetItemText(IDC_FLIGHT_TIME),
                         m_helper.GetItemText(IDC_FLIGHT_VELOCITY));
  if (answer.message == 0) return;
  m_section.SetStringItem(1, answer.items[0]);
  m_section.SetStringItem(2, answer.items[1]);
  m_helper.ShowMessage(m_section.GetTextWithItems(answer.message), MB_ICONEXCLAMATION);
}

// Flies a temporary target with the current one's identity and the plan's points, so the real
// target keeps its flight until CommitCurrent. With fit set, the scale slider is also brought in
// line with the plan's scale.
void CEditGameFlightDlg::UpdatePreview(bool fit) {
  if (m_current == nullptr || m_plan == nullptr) return;
  CGameTarget preview(m_context, &m_layout, nullptr);
  preview.CopyIdentity(*m_current);
  m_plan->Plan().CopyPointsTo(preview.NewEmptyFlight(), fit);
  if (fit) SetSlider(IDC_FLIGHT_SCALE, ScaleSliderPosition(m_plan->Plan().Scale()));

  const int error = m_preview.Fly(preview);
  CString text;
  // On success the text stays empty, which clears an earlier error.
  if (error != 0) text.Format(kNotPossible, error);
  SetDlgItemText(IDC_FLIGHT_ERROR, text);
}

// Each finished target leaves the queue, so a failed write can be retried from where it stopped.
// If B fails in A, B, C, then A is done and the next OK starts at B.
bool CEditGameFlightDlg::SaveChangedFlights() {
  for (auto it = m_changed.begin(); it != m_changed.end();) {
    CGameTarget& target = **it;
    // Without a name or a flight there is nothing to write, so the entry is dropped silently.
    if (target.GetName().IsEmpty() || target.GetFlight() == nullptr) {
      it = m_changed.erase(it);
      continue;
    }
    // A flight of the layout's own "#Flight" line: the layout would never read a file of it.
    if (CGameFlight* own = LayoutFlightOf(target)) {
      own->CopyPoints(*target.GetFlight());
      // The notice appears once for this dialog object, however many targets have their flight in
      // the layout.
      if (!m_toldInLayout) {
        m_section.SetStringItem(1, target.GetName());
        m_helper.ShowMessage(m_section.GetTextWithItems(kFlightInLayout), MB_ICONINFORMATION);
        m_toldInLayout = true;
      }
      it = m_changed.erase(it);
      continue;
    }
    const int error = target.SaveFlight();
    if (error != 0) {
      CString file;
      file.Format(L"Game\\%ls.gam", target.GetName().GetString());
      m_section.SetStringItem(1, m_app.DataFilePath(file));
      m_section.SetIntItem(2, error);
      m_helper.ShowMessage(m_section.GetTextWithItems(kFlightNotWritten), MB_ICONEXCLAMATION);
      return false;
    }
    it = m_changed.erase(it);
  }
  return true;
}

LRESULT CEditGameFlightDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  ApplyPointValues(-1);
  CommitCurrent();
  // A failed write keeps the dialog open with the remaining targets still queued.
  if (!SaveChangedFlights()) return 0;
  EndDialog(IDOK);
  return 0;
}

LRESULT CEditGameFlightDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}
