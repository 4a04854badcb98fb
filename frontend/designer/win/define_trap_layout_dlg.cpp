/*
 * Runs the dialog that sets a trap layout's stand count, angle and distance, and redraws the
 * stands as markers in a 3D view on each change. OnInitDialog loads the training ground and fills
 * the controls from the public members; Preview reads the controls back and places the markers;
 * OnOk stores and checks the values. Distances are metres in the members, the user's unit in the
 * edit box and yards in the layout.
 */
#include "designer/win/define_trap_layout_dlg.h"

#include <cwchar>
#include <string>

#include "data/engine_id_source.h"
#include "data/exercise.h"
#include "designer/trap_layout.h"
#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"

CDefineTrapLayoutDlg::CDefineTrapLayoutDlg(CAppData& app, TrapLayoutView& view) : m_app(app), m_view(view) {}

// Runs even if the dialog was never opened, so the view must accept Destroy without an earlier
// Create, and must outlive the dialog.
CDefineTrapLayoutDlg::~CDefineTrapLayoutDlg() { m_view.Destroy(); }

int CDefineTrapLayoutDlg::ReadCount() const {
  // Reads the leading number of the combo's text, so an entry has to begin with its count; text
  // without one gives 0.
  return static_cast<int>(std::wcstol(m_helper.GetItemText(kCount).GetString(), nullptr, 10));
}

LRESULT CDefineTrapLayoutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"DefineTrapLayout");
  m_texts.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);

  RECT area{};
  const HWND place = GetDlgItem(kViewArea);
  ::GetClientRect(place, &area);
  ::MapWindowPoints(place, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  m_view.Create(m_hWnd, area);

  const CString path = m_app.InstallFilePath(kLayoutFile);
  m_layout = std::make_unique<CWorldDefinition>(m_app);
  // The view is asked only after the file has loaded. If either step fails the dialog still works,
  // and Preview falls back to the fixed trap position.
  m_layoutShown = m_layout->Load(path.GetString(), CWorldDefinition::kLoadKeepTilt) == CWorldDefinition::kLoadOk &&
                  m_view.ShowLayout(path, *m_layout);

  m_metric = m_helper.UsesMetricUnits(true);
  for (int i = 1; i <= designer::kTrapLayoutMaxStands; ++i) {
    m_texts.SetIntItem(1, i);
    m_helper.AddComboItem(kCount, m_texts.GetTextWithItems(designer::kTrapLayoutCountEntry), i);
  }
  // Count n is at index n - 1, so 5 selects index 4. A count outside the list starts at 1.
  const int count = m_standCount >= 1 && m_standCount <= designer::kTrapLayoutMaxStands ? m_standCount : 1;
  SendDlgItemMessageW(kCount, CB_SETCURSEL, static_cast<WPARAM>(count - 1), 0);
  m_helper.SetItemDouble(kAngle, m_standAngle, L"%0.2f");
  // kTrapLayoutYard is the metres in a yard: at 0.9144, a stored 14.63 m is shown as 16.00 yards.
  m_helper.SetItemDouble(kDistance, m_metric ? m_standDistance : m_standDistance / designer::kTrapLayoutYard, L"%0.2f");
  SetDlgItemTextW(kDistanceUnit, m_texts.GetText(m_metric ? designer::kTrapLayoutMetres : designer::kTrapLayoutYards));
  m_initialised = true;
  Preview();
  CenterWindow(GetParent());
  return 1;
}

void CDefineTrapLayoutDlg::Preview() {
  // The edits' own notices while the dialog fills them wait for the first whole preview.
  if (!m_initialised) return;
  const int count = ReadCount();
  const double angle = m_helper.GetItemDouble(kAngle);
  const double distance = m_helper.GetItemDouble(kDistance);
  // Values that are not allowed, as while a number is half typed, leave the last markers standing.
  // The distance is tested in the unit shown, not in metres.
  if (!designer::TrapLayoutPreviewAllowed(angle, distance)) return;
  m_view.RemoveStandMarkers();
  m_markers = 0;
  const double yards = m_metric ? distance / designer::kTrapLayoutYard : distance;
  // The stands stand behind the layout's trap (the training layouts' trap house).
  PlanPoint trap{static_cast<float>(exercise::kTrapX), static_cast<float>(exercise::kTrapY)};
  if (m_layoutShown && m_layout->GetTrapCount() > 0)
    trap = {static_cast<float>(m_layout->GetTrap(1)->x), static_cast<float>(m_layout->GetTrap(1)->y)};
  for (const double a : designer::TrapStandAngles(count, angle)) {
    // Markers need ids from m_objects; without it the view is left with no stands.
    if (m_objects == nullptr) break;
    const PlanPoint at = designer::TrapStandPoint(trap, a, yards);
    if (m_view.AddStandMarker(m_objects->NewId(), at.x, at.y)) ++m_markers;
  }
  m_view.Repaint();
}

LRESULT CDefineTrapLayoutDlg::OnValueChange(WORD, WORD, HWND, BOOL&) {
  Preview();
  return 0;
}

// The members are written before the check, so a caller may rely on them only after IDOK. A
// refused value shows a warning and leaves the dialog open.
LRESULT CDefineTrapLayoutDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  m_standCount = ReadCount();
  m_standAngle = m_helper.GetItemDouble(kAngle);
  const double distance = m_helper.GetItemDouble(kDistance);
  m_standDistance = m_metric ? distance : distance * designer::kTrapLayoutYard;
  const designer::TrapLayoutCheck check = designer::CheckTrapLayout(m_standCount, m_standAngle, distance);
  if (check.message == 0) {
    EndDialog(IDOK);
    return 0;
  }
  if (check.message == designer::kTrapLayoutAngleTooLarge) {
    m_texts.SetIntItem(1, check.largestAngle);
  } else {
    // Any other message is about the distance: items 1 and 2 are the limits, the same numbers in
    // either unit, and items 3 and 4 the unit's name for each.
    m_texts.SetIntItem(1, static_cast<int>(designer::kTrapLayoutMinDistance));
    m_texts.SetIntItem(2, static_cast<int>(designer::kTrapLayoutMaxDistance));
    const CString unit = m_texts.GetText(m_metric ? designer::kTrapLayoutMetres : designer::kTrapLayoutYards);
    // With length -1 the size includes the closing zero, so "m" needs 2 bytes. If the conversion
    // fails, the one zero byte kept here makes an empty unit name.
    const int size = ::WideCharToMultiByte(CP_THREAD_ACP, 0, unit.GetString(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, unit.GetString(), -1, ansi.data(), size, nullptr, nullptr);
    m_texts.SetRawStringItem(3, ansi.c_str());
    m_texts.SetRawStringItem(4, ansi.c_str());
  }
  // The items must be set before this call, which puts them into the text.
  const CString text = m_texts.GetTextWithItems(check.message);
  const CString caption = m_texts.GetText(designer::kTrapLayoutCaption);
  vk::ui::ShowMessageBoxW(m_hWnd, text.GetString(), caption.GetString(), MB_OK | MB_ICONWARNING);
  return 0;
}

LRESULT CDefineTrapLayoutDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CDefineTrapLayoutDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"DefineTrapLayout");
  return 0;
}
