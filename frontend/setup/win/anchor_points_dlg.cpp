/*
 * Shows the anchor points of a layout in a list whose wall, position and height cells can be
 * edited in place, and passes each change to an AnchorPointsCore. OnInitDialog makes the core,
 * fills the controls and removes the groups that do not apply. A change then takes one path: the
 * controls are read into the core, the core recalculates, and the list and the preferred distance
 * text are shown again from its rows. The core stays after the window has closed, so ApplyChanges
 * can still write the result into a layout.
 */
#include "setup/win/anchor_points_dlg.h"

#include <commctrl.h>

#include <cmath>
#include <utility>
#include <vector>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "foundation/win/show_help.h"

namespace {

constexpr int kAnchorCaption = 1;
constexpr int kAnchorMetricUnit = 50;
constexpr int kAnchorImperialUnit = 70;
constexpr int kAnchorYardsEntry = 125;
constexpr int kAnchorNameColumn = 130;
constexpr int kAnchorWallColumn = 131;
constexpr int kAnchorPositionColumn = 132;
constexpr int kAnchorMetricHeightColumn = 133;
constexpr int kAnchorImperialHeightColumn = 134;
constexpr int kAnchorPointsHeading = 141;
constexpr int kAnchorRoomStandsHeading = 150;
constexpr int kAnchorDistanceColumn = 151;
constexpr int kAnchorNameWidth = 200;
constexpr int kAnchorColumnWidth = 100;
// The wall choices of the list's drop list: message and wall.
constexpr std::pair<int, int> kAnchorWallChoices[] = {{138, 0}, {139, 2}, {137, 3}};

// Gives the child's rectangle in the dialog's client coordinates, the ones SetWindowPos takes for
// a child window. Both corners are mapped in one call, as the two points of the RECT.
RECT ChildRect(HWND dialog, HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

CAnchorPointsDlg::CAnchorPointsDlg(CAppData& app, CWorldDefinition& layout, LayoutEngine& engine,
                                   AnchorPointsCore::Loader loader, LaserAnchorRunner laserAnchors, bool simulatorOpen)
    : m_app(app),
      m_layout(layout),
      m_engine(engine),
      m_loader(std::move(loader)),
      m_laserAnchors(std::move(laserAnchors)),
      m_simulatorOpen(simulatorOpen) {}

INT_PTR CAnchorPointsDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_ANCHOR_POINTS), owner,
                                           StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  // The cell controls were bound to windows that no longer exist; they are released so that the
  // next opening can bind them again.
  m_cellEdit.LetGo();
  m_cellList.LetGo();
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

// Can be called after DoModal has returned, as the core is kept. Before the first opening there is
// no core and the result is 0.
int CAnchorPointsDlg::ApplyChanges(CWorldDefinition& layout) { return m_core ? m_core->ApplyChanges(layout) : 0; }

// Needs the open dialog: TakeControls reads its controls, and m_core is made in OnInitDialog. The
// height and yardage on screen are taken first, so the distance is applied with the current
// values.
int CAnchorPointsDlg::ApplyPreferredDistance(double metres) {
  TakeControls();
  return m_core->ApplyPreferredDistance(metres);
}

LRESULT CAnchorPointsDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"AnchorPoints");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kAnchorCaption));
  m_imperial = !m_helper.UsesMetricUnits(true);
  // Each opening makes a new core, which drops the edits of an earlier one. The unit system must
  // be known by now, because the core gets it here.
  m_core = std::make_unique<AnchorPointsCore>(m_app, m_layout, m_engine, *this, m_imperial, m_loader);

  for (const auto& entry : m_core->ModeEntries())
    m_helper.AddComboItem(kAnchorModeList, m_section.GetText(static_cast<UINT>(entry.first)), entry.second);
  SendDlgItemMessage(kAnchorModeList, CB_SETCURSEL, static_cast<WPARAM>(m_core->ModeSelection()), 0);
  SetDlgItemText(kAnchorHeightEdit, m_core->ShooterHeightText());
  SetDlgItemText(kAnchorHeightUnit, m_section.GetText(m_imperial ? kAnchorImperialUnit : kAnchorMetricUnit));
  // Each entry carries its yardage as item data, which SelectedYards reads back, so the position
  // in the list does not matter there.
  for (int yards = AnchorPointsCore::kFirstYards; yards <= AnchorPointsCore::kLastYards; ++yards) {
    m_section.SetIntItem(1, yards);
    m_helper.AddComboItem(kAnchorHandicapList, m_section.GetTextWithItems(kAnchorYardsEntry), yards);
  }
  SendDlgItemMessage(kAnchorHandicapList, CB_SETCURSEL, static_cast<WPARAM>(m_core->HandicapSelection()), 0);

  SendDlgItemMessage(kAnchorList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
                     LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  RECT list{};
  ::GetClientRect(GetDlgItem(kAnchorList), &list);
  m_helper.AddListColumn(kAnchorList, m_section.GetText(kAnchorNameColumn), kAnchorNameWidth);
  m_helper.AddListColumn(kAnchorList, m_section.GetText(kAnchorWallColumn), kAnchorColumnWidth);
  // The height column exists only with anchors. FillList and OnListClick test the same condition
  // before they use column 3.
  if (m_core->HasAnchors()) {
    m_helper.AddListColumn(kAnchorList, m_section.GetText(kAnchorPositionColumn), kAnchorColumnWidth);
    m_helper.AddListColumn(kAnchorList,
                           m_section.GetText(m_imperial ? kAnchorImperialHeightColumn : kAnchorMetricHeightColumn),
                           kAnchorColumnWidth);
  } else {
    // Without a height column the position column takes the remaining width, but at least 100. A
    // client width of 500 leaves 500 - 200 - 100 = 200; one of 350 leaves 50, so 100 is used.
    const int rest = static_cast<int>(list.right) - kAnchorNameWidth - kAnchorColumnWidth;
    m_helper.AddListColumn(kAnchorList, m_section.GetText(kAnchorPositionColumn),
                           rest > kAnchorColumnWidth ? rest : kAnchorColumnWidth);
  }
  // The target anchors and room stands, filled though never shown.
  for (const int heading : {kAnchorNameColumn, kAnchorPointsHeading, kAnchorRoomStandsHeading})
    m_helper.AddListColumn(kAnchorTargetList, m_section.GetText(heading), kAnchorColumnWidth);
  for (const int heading : {kAnchorNameColumn, kAnchorPositionColumn, kAnchorDistanceColumn})
    m_helper.AddListColumn(kAnchorStandList, m_section.GetText(heading), kAnchorColumnWidth);
  m_core->Open();
  FillList();

  // The target anchors and room stands are kept but not shown.
  Collapse(kAnchorStandGroup);
  Collapse(kAnchorTargetGroup);
  // This group is hidden where it stands; unlike Collapse, that moves nothing and leaves the
  // dialog's size alone.
  if (!m_core->HasAnchors() && !m_core->IsAmericanTrap()) m_helper.ShowItem(kAnchorShooterGroup, SW_HIDE);
  if (!m_core->HasAnchors())
    Collapse(kAnchorPreferredGroup);
  else
    ShowPreferredText();
  // Comes after the mode list has its selection, because the mode is read back from that list.
  SetEnabledStates();
  m_cellEdit.SubclassDlgItem(m_hWnd, kAnchorCellEdit);
  m_cellList.SubclassDlgItem(m_hWnd, kAnchorCellList);
  // Centred last, when the collapsed groups have given the dialog its final size.
  CenterWindow(GetParent());
  return TRUE;
}

// Rebuilds the visible list from the core's rows and then the hidden ones. Items are added in the
// order of Rows(), and the edits use the item's index as the core's row number, so the list must
// not be sorted on its own.
void CAnchorPointsDlg::FillList() {
  m_helper.ClearList(kAnchorList);
  const std::vector<AnchorRow> rows = m_core->Rows();
  for (size_t n = 0; n < rows.size(); ++n) {
    const AnchorRow& row = rows[n];
    const int item = m_helper.AddListItem(kAnchorList, row.name, static_cast<LPARAM>(n));
    m_helper.SetListSubItemText(kAnchorList, item, 1, m_section.GetText(static_cast<UINT>(row.wallMessage)));
    m_helper.SetListSubItemText(kAnchorList, item, 2, row.position);
    if (m_core->HasAnchors()) m_helper.SetListSubItemText(kAnchorList, item, 3, row.height);
  }
  FillHiddenLists();
}

void CAnchorPointsDlg::FillHiddenLists() {
  m_helper.ClearList(kAnchorTargetList);
  for (const TargetAnchorRow& row : m_core->TargetAnchorRows()) {
    const int item = m_helper.AddListItem(kAnchorTargetList, row.target, 0);
    m_helper.SetListSubItemText(kAnchorTargetList, item, 1, row.anchors);
    m_helper.SetListSubItemText(kAnchorTargetList, item, 2, row.roomStand);
  }
  m_helper.ClearList(kAnchorStandList);
  for (const RoomStandRow& row : m_core->RoomStandRows()) {
    const int item = m_helper.AddListItem(kAnchorStandList, row.name, 0);
    m_helper.SetListSubItemText(kAnchorStandList, item, 1, row.position);
    m_helper.SetListSubItemText(kAnchorStandList, item, 2, row.distance);
  }
}

// Refreshes one row after an edit without rebuilding the list, which keeps the selection and
// scroll position. The wall text is written again whichever column was edited, and the hidden
// lists are refilled since their rows also come from the core.
void CAnchorPointsDlg::ShowCells(int row, int column, const CString& value) {
  m_helper.SetListSubItemText(kAnchorList, row, 1, m_section.GetText(static_cast<UINT>(m_core->WallMessageOf(row))));
  m_helper.SetListSubItemText(kAnchorList, row, column, value);
  FillHiddenLists();
}

void CAnchorPointsDlg::ShowPreferredText() {
  const CString unit = m_section.GetText(m_imperial ? kAnchorImperialUnit : kAnchorMetricUnit);
  m_section.SetStringItem(1, m_core->PreferredDistanceText());
  // The three items must be set before GetTextWithItems puts them into the message the core has
  // chosen.
  m_section.SetStringItem(2, unit);
  m_section.SetStringItem(3, m_core->ShooterDistanceText());
  SetDlgItemText(kAnchorPreferredText, m_section.GetTextWithItems(static_cast<UINT>(m_core->PreferredMessage())));
}

int CAnchorPointsDlg::SelectedMode() const { return static_cast<int>(m_helper.GetComboSelData(kAnchorModeList)); }

// With no selection the item data is CB_ERR (-1), which is below kFirstYards and so gives
// kFirstYards.
int CAnchorPointsDlg::SelectedYards() const {
  const LPARAM yards = m_helper.GetComboSelData(kAnchorHandicapList);
  return yards >= AnchorPointsCore::kFirstYards ? static_cast<int>(yards) : AnchorPointsCore::kFirstYards;
}

// Brings the core up to date with the height and yardage on screen; the handlers for cell edits,
// handicap and reload call it before they change anything. The height starts as the stored one,
// which stands if ParseLength writes no new value.
void CAnchorPointsDlg::TakeControls() {
  double height = m_core->StoredShooterHeight();
  m_core->ParseLength(m_helper.GetItemText(kAnchorHeightEdit), height);
  m_core->SetControls(height, SelectedYards());
}

// Mode 0 means the anchors are not in use: the list is hidden and the other controls are disabled.
// What the layout never needs is hidden in every mode: the handicap outside American trap, and the
// shooter's height without anchors.
void CAnchorPointsDlg::SetEnabledStates() {
  const bool on = SelectedMode() != 0;
  const bool anchors = m_core->HasAnchors();
  m_helper.ShowItem(kAnchorGroup, on ? SW_SHOW : SW_HIDE);
  m_helper.ShowItem(kAnchorList, on ? SW_SHOW : SW_HIDE);
  m_helper.EnableItem(kAnchorList, on);
  if (anchors) {
    for (int id : {kAnchorPreferredGroup, kAnchorPreferredText, kAnchorPreferredButton}) m_helper.EnableItem(id, on);
  }
  if (m_core->IsAmericanTrap()) {
    m_helper.EnableItem(kAnchorHandicapList, on);
    m_helper.EnableItem(kAnchorHandicapLabel, on);
  } else {
    m_helper.ShowItem(kAnchorHandicapList, SW_HIDE);
    m_helper.ShowItem(kAnchorHandicapLabel, SW_HIDE);
    m_helper.EnableItem(kAnchorHandicapList, false);
  }
  for (int id : {kAnchorHeightEdit, kAnchorHeightLabel, kAnchorHeightUnit}) {
    m_helper.EnableItem(id, anchors && on);
    m_helper.ShowItem(id, anchors ? SW_SHOW : SW_HIDE);
  }
  m_helper.EnableItem(kAnchorReload, on);
  // m_simulatorOpen was given at construction, so the button does not follow a unit opened or
  // closed later.
  m_helper.EnableItem(kAnchorLaserButton, on && m_simulatorOpen);
}

// The group and what lies in it are hidden; everything below moves up and the dialog shrinks.
void CAnchorPointsDlg::Collapse(int group) {
  HWND box = GetDlgItem(group);
  // The dialog is not shown yet while it opens: the group's own style says whether it is.
  if (box == nullptr || (::GetWindowLongW(box, GWL_STYLE) & WS_VISIBLE) == 0) return;
  const RECT band = ChildRect(m_hWnd, box);
  // The shift is the group's height plus 4. A group from 200 to 296 moves a control at 310 up to
  // 210 and makes the dialog 100 lower. Positions are read anew on each call, so the shifts of
  // several collapsed groups add up.
  const int shift = band.bottom - band.top + 4;
  // The children are collected first, so that hiding and moving them cannot disturb the walk
  // through the sibling windows.
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  for (HWND child : children) {
    const RECT r = ChildRect(m_hWnd, child);
    // Only controls that lie wholly inside the group are hidden with it; one that crosses its edge
    // is neither hidden nor moved. Those below move even if they are hidden now, so they are in
    // place when shown later.
    if (child == box ||
        (r.top >= band.top && r.bottom <= band.bottom && r.left >= band.left && r.right <= band.right)) {
      ::ShowWindow(child, SW_HIDE);
    } else if (r.top >= band.bottom) {
      ::SetWindowPos(child, nullptr, r.left, r.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  RECT window{};
  GetWindowRect(&window);
  // The rectangle is in screen coordinates, but only its size is used: SWP_NOMOVE ignores the
  // position.
  SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top - shift,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CAnchorPointsDlg::OnListClick(int, LPNMHDR header, BOOL&) {
  const auto* item = reinterpret_cast<const NMITEMACTIVATE*>(header);
  LVHITTESTINFO hit{};
  hit.pt = item->ptAction;
  HWND list = GetDlgItem(kAnchorList);
  // The message returns -1 when no cell lies under the point. Such a click leaves here, before an
  // open edit is ended.
  if (::SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0 || hit.iItem < 0) return 0;
  EndCellEdits();
  if (hit.iSubItem == 1) {
    ::SendMessageW(m_cellList.m_hWnd, CB_RESETCONTENT, 0, 0);
    const CString current = m_helper.GetListItemText(kAnchorList, hit.iItem, 1);
    // The current wall is found by comparing the cell's text with each choice's text. If none
    // matches, the drop list opens without a selection.
    for (const auto& choice : kAnchorWallChoices) {
      const int index =
          m_helper.AddComboItem(kAnchorCellList, m_section.GetText(static_cast<UINT>(choice.first)), choice.second);
      if (current == m_section.GetText(static_cast<UINT>(choice.first)))
        ::SendMessageW(m_cellList.m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    m_cellList.ShowAtCell(list, hit.iItem, 1);
  } else if (hit.iSubItem == 2 || (hit.iSubItem == 3 && m_core->HasAnchors())) {
    // Positions can be edited in every layout, heights only with anchors; a click on the name
    // opens nothing.
    m_cellEdit.ShowAtCell(list, hit.iItem, hit.iSubItem);
  }
  return 0;
}

LRESULT CAnchorPointsDlg::OnListChanged(int, LPNMHDR header, BOOL&) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // The list also notifies when an item loses its selection or changes focus; only an item that
  // becomes selected ends the edit.
  if ((change->uChanged & LVIF_STATE) != 0 && (change->uNewState & LVIS_SELECTED) != 0) EndCellEdits();
  return 0;
}

// A selection elsewhere ends an open cell edit as Enter would.
void CAnchorPointsDlg::EndCellEdits() {
  // The handle is still null while OnInitDialog fills the list, since the edit box is bound after
  // that, and a notification may already arrive then.
  if (m_cellEdit.m_hWnd != nullptr && m_cellEdit.IsWindowVisible()) m_cellEdit.PostEndEdit(kCellEditDone);
}

LRESULT CAnchorPointsDlg::OnCellEdited(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The cell comes with the message, so the text goes to the row it was typed for, whatever is
  // selected now.
  const int row = CellRow(lParam), column = CellColumn(lParam);
  const CString text = m_helper.GetItemText(kAnchorCellEdit);
  m_cellEdit.ShowWindow(SW_HIDE);
  TakeControls();
  CString shown;
  if (column == 2)
    m_core->EditPosition(row, text, shown);
  else if (column == 3)
    m_core->EditHeight(row, text, shown);
  else
    return 0;
  // The text shown is the one the core gave back, not the one typed.
  ShowCells(row, column, shown);
  return 0;
}

LRESULT CAnchorPointsDlg::OnCellCancelled(UINT, WPARAM, LPARAM, BOOL&) {
  m_cellEdit.ShowWindow(SW_HIDE);
  return 0;
}

LRESULT CAnchorPointsDlg::OnWallChosen(UINT, WPARAM, LPARAM, BOOL&) {
  const int row = m_cellList.Row();
  // The item data is the wall number from kAnchorWallChoices: the entry with message 139 gives
  // wall 2. With nothing selected it is CB_ERR, and the row stays as it was.
  const LPARAM wall = m_helper.GetComboSelData(kAnchorCellList);
  m_cellList.ShowWindow(SW_HIDE);
  if (row < 0 || wall == CB_ERR) return 0;
  TakeControls();
  CString shown;
  m_core->EditWall(row, static_cast<int>(wall), shown);
  // The core gives back the text for the position column; ShowCells writes the new wall name
  // itself.
  ShowCells(row, 2, shown);
  return 0;
}

LRESULT CAnchorPointsDlg::OnModeChanged(WORD, WORD, HWND, BOOL&) {
  // The core is not told of the mode here: OnOk and OnLaserAnchors read it from the list when they
  // need it.
  SetEnabledStates();
  return 0;
}

LRESULT CAnchorPointsDlg::OnHandicapChanged(WORD, WORD, HWND, BOOL&) {
  TakeControls();
  m_core->HandicapChanged(SelectedYards());
  FillList();
  ShowPreferredText();
  return 0;
}

LRESULT CAnchorPointsDlg::OnHeightLeft(WORD, WORD, HWND, BOOL&) {
  // The stored height is set again, not the typed one, so that ShooterHeightChanged alone decides
  // whether the new text is accepted.
  m_core->SetControls(m_core->StoredShooterHeight(), SelectedYards());
  // A text that is not a number is not a height: the last one is shown again.
  if (!m_core->ShooterHeightChanged(m_helper.GetItemText(kAnchorHeightEdit))) {
    SetDlgItemText(kAnchorHeightEdit, m_core->ShooterHeightText());
    return 0;
  }
  FillList();
  ShowPreferredText();
  return 0;
}

LRESULT CAnchorPointsDlg::OnReload(WORD, WORD, HWND, BOOL&) {
  TakeControls();
  // When nothing was reloaded the list keeps its present rows.
  if (m_core->Reload(true)) {
    FillList();
    ShowPreferredText();
  }
  return 0;
}

LRESULT CAnchorPointsDlg::OnPreferredDistance(WORD, WORD, HWND, BOOL&) {
  CPreferredDistanceDlg dialog(m_app, this);
  dialog.distance = m_core->Preferred();
  // A result other than 1 leaves the preferred distance and the list as they are.
  if (dialog.DoModal(m_hWnd) != 1) return 0;
  m_core->KeepPreferredDistance(dialog.distance);
  FillList();
  ShowPreferredText();
  return 0;
}

LRESULT CAnchorPointsDlg::OnLaserAnchors(WORD, WORD, HWND, BOOL&) {
  const int mode = SelectedMode();
  // The same check as for OK, but the dialog stays open afterwards. The mode was read once above,
  // so the check and the runner get the same one.
  if (m_core->Ok(mode, m_helper.GetItemText(kAnchorHeightEdit), SelectedYards()) != 1) return 0;
  // The edits go into the layout first, because the runner is handed that layout.
  m_core->ApplyChanges(m_core->Layout());
  if (m_laserAnchors) m_laserAnchors(m_core->Layout(), mode, *m_core);
  return 0;
}

LRESULT CAnchorPointsDlg::OnOk(WORD, WORD, HWND, BOOL&) {
  // If the core refuses the values the dialog stays open for correction. The edits are not written
  // to a layout here; that is left to ApplyChanges.
  if (m_core->Ok(SelectedMode(), m_helper.GetItemText(kAnchorHeightEdit), SelectedYards()) == 1) EndDialog(1);
  return 0;
}

LRESULT CAnchorPointsDlg::OnCancel(WORD, WORD, HWND, BOOL&) {
  EndDialog(2);
  return 0;
}

LRESULT CAnchorPointsDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"AnchorPoints");
  return 0;
}

void CAnchorPointsDlg::ShowMessage(int n) {
  m_section.ShowMessageBox(m_hWnd, static_cast<UINT>(n), kAnchorCaption, MB_ICONEXCLAMATION);
}
