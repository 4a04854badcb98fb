/*
 * Drives three side bar pages for targets: a list page with the targets and their order, a picker
 * that collects clicks on the design view, and a final page for name, direction, mode and order.
 * The pages hold little logic: they pass input to the World or to a page object and refill their
 * controls from the result. They change pages by posting the next page's type. In the list and
 * final pages m_filling keeps refills from being taken for user input. Row r of the target list is
 * target number r + 1 in the World.
 */
#include "designer/win/target_pages.h"

#include <commctrl.h>

#include <algorithm>

#include "designer/trap.h"
#include "designer/world.h"
#include "platform/ui_seam.h"

namespace designer {

namespace {

CString TargetPageItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  const int length = ::GetWindowTextLengthW(item);
  CString text;
  // The buffer takes length + 1 characters for the terminator that GetWindowTextW writes: a field
  // holding Duo has length 3 and needs 4.
  wchar_t* buffer = text.GetBuffer(length + 1);
  ::GetWindowTextW(item, buffer, length + 1);
  text.ReleaseBuffer(length);
  return text;
}

void ShowItem(HWND dialog, int id, bool show) { ::ShowWindow(::GetDlgItem(dialog, id), show ? SW_SHOW : SW_HIDE); }
void EnableItem(HWND dialog, int id, bool enable) { ::EnableWindow(::GetDlgItem(dialog, id), enable ? TRUE : FALSE); }

// The side bar's window, where pages post the next page type; the parent before it exists.
void PostOpenPage(HWND page, SideBarPort& sideBar, int type) {
  // The message below is posted, not sent, so the button handler that called this returns before
  // the page change is handled.
  HWND target = static_cast<HWND>(sideBar.SideBarWindow());
  if (target == nullptr) target = ::GetParent(page);
  ::PostMessageW(target, kMsgOpenPanel, static_cast<WPARAM>(type), 0);
}

// A message number that is not found gives an empty text, so callers can pass the result on
// without a check.
CString MessageOr(CMessageSection& texts, int n) {
  const wchar_t* text = texts.GetText(static_cast<UINT>(n));
  return text != nullptr ? CString(text) : CString();
}

}  // namespace

// ---- scrolling ---------------------------------------------------------------------------------

void TargetPageScrolling::Remember(HWND page) {
  RECT r{};
  ::GetWindowRect(page, &r);
  m_scroller.SetFullHeight(r.bottom - r.top);
}

void TargetPageScrolling::ApplyBar(HWND page) {
  const PageScroller::Bar bar = m_scroller.GetBar();
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = bar.minimum;
  info.nMax = bar.maximum;
  info.nPage = static_cast<UINT>(bar.page);
  info.nPos = bar.position;
  ::SetScrollInfo(page, SB_VERT, &info, TRUE);
}

void TargetPageScrolling::OnSize(HWND page, LPARAM sideBarSize) {
  const int width = LOWORD(sideBarSize);
  // Fit comes first: it takes the side bar's new height and gives back how far the contents must
  // shift, and MoveWindow then uses the height the scroller now holds.
  const int delta = m_scroller.Fit(HIWORD(sideBarSize));
  ::MoveWindow(page, kPageLeft, kPageTop, width, m_scroller.GetAvailable(), TRUE);
  ApplyBar(page);
  // Setting the bar does not move the contents. SW_SCROLLCHILDREN shifts the child controls by
  // delta pixels, and SW_INVALIDATE marks the uncovered strip for painting.
  if (delta != 0)
    ::ScrollWindowEx(page, 0, delta, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
}

void TargetPageScrolling::OnScroll(HWND page, WPARAM request) {
  const int delta = m_scroller.Scroll(LOWORD(request), static_cast<short>(HIWORD(request)));
  ApplyBar(page);
  if (delta != 0)
    ::ScrollWindowEx(page, 0, delta, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
}

// ---- the target list ---------------------------------------------------------------------------

HWND TargetListDialog::Create(HWND sideBar, World& world) {
  return CDialogImpl<TargetListDialog>::Create(sideBar, reinterpret_cast<LPARAM>(&world));
}

LRESULT TargetListDialog::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_world = reinterpret_cast<World*>(lParam);
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_texts.SetDialogTexts(m_hWnd);
  HWND order = GetDlgItem(IDC_ORDER_LIST);
  ListView_SetExtendedListViewStyle(order, LVS_EX_FULLROWSELECT);
  const struct {
    const wchar_t* name;
    int width;
  } columns[] = {{L"Name", 75}, {L"Times", 40}};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(columns[i].name);
    column.cx = columns[i].width;
    ListView_InsertColumn(order, i, &column);
  }
  // The times editor is a control of the dialog template taken over by m_editor; OnEditTimes later
  // lays it over a cell of the order list.
  m_editor.SubclassDlgItem(m_hWnd, IDC_ORDER_EDITOR);
  m_scrolling.Remember(m_hWnd);
  if (m_world == nullptr) return TRUE;
  m_sideBar = &m_world->GetSideBar();
  if (m_world->GetTargetCount() > 0) {
    FillTargets();
    ShowItem(m_hWnd, IDC_ORDER_CAPTION, true);
    ShowItem(m_hWnd, IDC_ORDER_LIST, true);
    SyncWithSelection();
  }
  if (m_world->GetTargetOrder().GetCount() > 0) FillOrder();
  // SyncWithSelection may just have set or cleared the current target. If one is set, its row is
  // selected and the buttons follow: target number 3 is row 2. A number of 0 gives row -1 and is
  // passed over.
  if (LayoutTarget* current = m_world->GetSelection().GetCurrentTarget()) {
    const int row = m_world->GetTargetNumber(current) - 1;
    if (row >= 0) {
      SelectTargetRow(row);
      UpdateTargetButtons();
      m_world->GetSelection().SetCurrentTarget(current);
    }
  }
  CheckDlgButton(IDC_ORDER_SHUFFLE, m_world->GetTargetOrder().IsShuffled() != 0 ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void TargetListDialog::FillTargets() {
  // While this is raised OnTargetSelChange does nothing. The refill drops the selected row, so a
  // caller that wants one must select it again afterwards.
  m_filling = true;
  SendDlgItemMessage(IDC_TARGETS_LIST, LB_RESETCONTENT, 0, 0);
  for (LayoutTarget* t : m_world->GetTargets())
    SendDlgItemMessage(IDC_TARGETS_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t->GetName().GetString()));
  m_filling = false;
}

void TargetListDialog::FillOrder() {
  m_filling = true;
  HWND list = GetDlgItem(IDC_ORDER_LIST);
  ListView_DeleteAllItems(list);
  const CTargetRoundList& order = m_world->GetTargetOrder();
  for (int i = 0; i < order.GetCount(); ++i) {
    const TargetRoundEntry* entry = order.GetEntry(i);
    CString name = entry->target != nullptr ? entry->target->GetName() : CString();
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(name.GetString());
    ListView_InsertItem(list, &item);
    // The name came in with the item as column 0. The count is the subitem in column 1 and can be
    // set only once the row exists.
    CString times = RepeatText(entry->repeat);
    ListView_SetItemText(list, i, 1, const_cast<wchar_t*>(times.GetString()));
  }
  m_filling = false;
}

int TargetListDialog::SelectedTarget() const {
  const auto row = static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_TARGETS_LIST, LB_GETCURSEL, 0, 0));
  // With no row selected the result is -1. OnPreview and OnAddToOrder then ask the World for
  // target 0 and check the answer for null.
  return row == LB_ERR ? -1 : row;
}

int TargetListDialog::SelectedEntry() const {
  return ListView_GetNextItem(::GetDlgItem(m_hWnd, IDC_ORDER_LIST), -1, LVNI_SELECTED);
}

// A row of -1 clears the selection. LB_SETCURSEL raises no LBN_SELCHANGE, so m_filling is not
// needed here.
void TargetListDialog::SelectTargetRow(int row) { SendDlgItemMessage(IDC_TARGETS_LIST, LB_SETCURSEL, row, 0); }

void TargetListDialog::SelectEntryRow(int row) {
  HWND list = GetDlgItem(IDC_ORDER_LIST);
  // Unlike the list box, a list view also reports selection changes made by code, so the flag
  // holds back OnOrderItemChanged.
  m_filling = true;
  // Item -1 stands for every row, so the old selection is cleared first; a negative row then
  // leaves nothing selected.
  ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0) ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_filling = false;
}

void TargetListDialog::UpdateTargetButtons() {
  const RowButtons b = RowButtonsFor(SelectedTarget(), m_world->GetTargetCount());
  if (!b.shown) {
    // While hidden, the move buttons are put back to enabled instead of keeping the state of the
    // last row.
    EnableItem(m_hWnd, IDC_TARGETS_UP, true);
    EnableItem(m_hWnd, IDC_TARGETS_DOWN, true);
  } else {
    EnableItem(m_hWnd, IDC_TARGETS_UP, b.upEnabled);
    EnableItem(m_hWnd, IDC_TARGETS_DOWN, b.downEnabled);
    // 1638 shares the place of 1002.
    ShowItem(m_hWnd, IDC_TARGETS_FROM_SELECTION, false);
  }
  for (int id : {IDC_TARGETS_EDIT, IDC_TARGETS_DELETE, IDC_TARGETS_UP, IDC_TARGETS_DOWN, IDC_TARGETS_PREVIEW})
    ShowItem(m_hWnd, id, b.shown);
  // The two button groups give way to each other: here the times button is hidden for a selected
  // target, and UpdateOrderButtons hides the add button for a selected order entry.
  if (b.shown) ShowItem(m_hWnd, IDC_ORDER_TIMES, false);
  ShowItem(m_hWnd, IDC_ORDER_ADD, b.shown);
}

void TargetListDialog::UpdateOrderButtons() {
  const RowButtons b = RowButtonsFor(SelectedEntry(), m_world->GetTargetOrder().GetCount());
  if (!b.shown) {
    EnableItem(m_hWnd, IDC_ORDER_UP, true);
    EnableItem(m_hWnd, IDC_ORDER_DOWN, true);
  } else {
    EnableItem(m_hWnd, IDC_ORDER_UP, b.upEnabled);
    EnableItem(m_hWnd, IDC_ORDER_DOWN, b.downEnabled);
    // 1646 shares the place of 1647.
    ShowItem(m_hWnd, IDC_ORDER_ADD, false);
  }
  for (int id : {IDC_ORDER_TIMES, IDC_ORDER_REMOVE, IDC_ORDER_UP, IDC_ORDER_DOWN}) ShowItem(m_hWnd, id, b.shown);
}

// Brings the page in line with the selection on the canvas: the matching target's row is selected
// and made current, or neither if there is none, and the order list loses its selection.
void TargetListDialog::SyncWithSelection() {
  const int row = FindSelectedTargetRow(*m_world);
  SelectTargetRow(row);
  m_world->GetSelection().SetCurrentTarget(row >= 0 ? m_world->GetTarget(row + 1) : nullptr);
  UpdateTargetButtons();
  // Must follow UpdateTargetButtons, which hides this button when a row is selected; the later
  // call decides.
  ShowItem(m_hWnd, IDC_TARGETS_FROM_SELECTION, CanMakeFromSelection(*m_world));
  SelectEntryRow(-1);
  UpdateOrderButtons();
}

void TargetListDialog::OpenPage(int page) { PostOpenPage(m_hWnd, *m_sideBar, page); }

LRESULT TargetListDialog::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
  m_scrolling.OnScroll(m_hWnd, wParam);
  return 0;
}

LRESULT TargetListDialog::OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_scrolling.OnSize(m_hWnd, lParam);
  return 0;
}

LRESULT TargetListDialog::OnSelectionChanged(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_world != nullptr) SyncWithSelection();
  return 0;
}

LRESULT TargetListDialog::OnTargetsChanged(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_world == nullptr) return 0;
  FillTargets();
  FillOrder();
  // The refills have dropped the selection in both lists, so both button groups are worked out
  // again.
  UpdateTargetButtons();
  UpdateOrderButtons();
  return 0;
}

void TargetListDialog::RemoveEntry(int row) {
  CTargetRoundList& order = m_world->GetTargetOrder();
  if (!order.RemoveAt(row, false)) return;
  FillOrder();
  // Worked out from the count after the removal; a negative result leaves no row selected.
  const int next = RowAfterRemoval(row, order.GetCount());
  if (next >= 0) {
    SelectEntryRow(next);
    ::SetFocus(GetDlgItem(IDC_ORDER_LIST));
  }
  UpdateOrderButtons();
}

LRESULT TargetListDialog::OnCellEdited(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int row = CellRow(lParam);
  // At most three characters count, so 1234 is read as 123.
  const CString text = TargetPageItemText(m_hWnd, IDC_ORDER_EDITOR).Left(3);
  // Hidden before the checks below, so the editor disappears whatever the outcome.
  m_editor.ShowWindow(SW_HIDE);
  if (m_world == nullptr || m_world->GetTargetOrder().GetEntry(row) == nullptr) return 0;
  // A count of zero or less removes the entry instead of being stored.
  if (ReadRepeatCount(text) <= 0) {
    RemoveEntry(row);
    return 0;
  }
  // The cell shows the count that ApplyRepeatCount returns, not the typed text.
  const int count = ApplyRepeatCount(m_world->GetTargetOrder(), row, text);
  CString times = RepeatText(count);
  ListView_SetItemText(GetDlgItem(IDC_ORDER_LIST), row, 1, const_cast<wchar_t*>(times.GetString()));
  return 0;
}

LRESULT TargetListDialog::OnTargetSelChange(WORD, WORD, HWND, BOOL&) {
  if (m_world == nullptr || m_filling) return 0;
  UpdateTargetButtons();
  const int row = SelectedTarget();
  if (row < 0) {
    m_world->GetSelection().SetCurrentTarget(nullptr);
  } else {
    m_world->GetSelection().SelectTarget(m_world->GetTarget(row + 1));
  }
  m_world->GetView().InvalidateView();
  return 0;
}

LRESULT TargetListDialog::OnTargetFocus(WORD, WORD, HWND, BOOL&) {
  // Only one of the two lists keeps a selection: focus in the target list clears the order list's,
  // and OnOrderFocus does the reverse.
  SelectEntryRow(-1);
  if (m_world != nullptr) UpdateOrderButtons();
  return 0;
}

LRESULT TargetListDialog::OnNew(WORD, WORD, HWND, BOOL&) {
  if (m_world == nullptr) return 0;
  // The new target is handed to the World as a draft through a unique_ptr, so this page does not
  // own it, and it is selected before the picker page opens.
  m_world->GetSelection().SelectTarget(m_world->HoldDraft(std::make_unique<LayoutTarget>(m_world)));
  OpenPage(kPanelTargetPicker);
  return 0;
}

LRESULT TargetListDialog::OnFromSelection(WORD, WORD, HWND, BOOL&) {
  if (m_world == nullptr) return 0;
  LayoutTarget* made = MakeTargetFromSelection(*m_world);
  if (made == nullptr) return 0;
  m_world->GetSelection().SetCurrentTarget(made);
  OpenPage(kPanelTargetFinal);
  return 0;
}

LRESULT TargetListDialog::OnEdit(WORD, WORD, HWND, BOOL&) {
  if (m_world == nullptr || SelectedTarget() < 0) return 0;
  OpenPage(kPanelTargetFinal);
  return 0;
}

LRESULT TargetListDialog::OnDelete(WORD, WORD, HWND, BOOL&) {
  if (m_world == nullptr) return 0;
  const int row = SelectedTarget();
  if (row < 0) return 0;
  const int next = DeleteTargetRow(*m_world, row);
  if (next >= 0) {
    FillTargets();
    FillOrder();
    SelectTargetRow(next);
    UpdateTargetButtons();
    UpdateOrderButtons();
    m_world->GetSelection().SelectTarget(m_world->GetTarget(next + 1));
    m_world->GetView().InvalidateView();
  }
  m_world->GetView().FocusView();
  return 0;
}

LRESULT TargetListDialog::OnMoveTarget(WORD, WORD id, HWND, BOOL&) {
  if (m_world == nullptr) return 0;
  // Up moves by -1 and down by +1. A negative result means nothing moved; otherwise it is the
  // target's new row, which is selected again because the refill dropped it.
  const int moved = MoveTargetRow(*m_world, SelectedTarget(), id == IDC_TARGETS_UP ? -1 : +1);
  if (moved < 0) return 0;
  FillTargets();
  FillOrder();
  SelectTargetRow(moved);
  UpdateTargetButtons();
  m_world->GetView().FocusView();
  return 0;
}

LRESULT TargetListDialog::OnPreview(WORD, WORD, HWND, BOOL&) {
  if (m_world == nullptr) return 0;
  if (LayoutTarget* target = m_world->GetTarget(SelectedTarget() + 1)) m_sideBar->LaunchTarget(*target);
  return 0;
}

LRESULT TargetListDialog::OnAddToOrder(WORD, WORD, HWND, BOOL&) {
  if (m_world == nullptr) return 0;
  LayoutTarget* target = m_world->GetTarget(SelectedTarget() + 1);
  if (target == nullptr) return 0;
  m_world->GetTargetOrder().AddEntry(target, 1);
  FillOrder();
  return 0;
}

LRESULT TargetListDialog::OnEditTimes(WORD, WORD, HWND, BOOL&) {
  const int row = SelectedEntry();
  if (row < 0) return 0;
  m_editor.ShowAtCell(GetDlgItem(IDC_ORDER_LIST), row, 1);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return 0;
}

LRESULT TargetListDialog::OnRemoveFromOrder(WORD, WORD, HWND, BOOL&) {
  const int row = SelectedEntry();
  if (m_world != nullptr && row >= 0) RemoveEntry(row);
  return 0;
}

LRESULT TargetListDialog::OnMoveEntry(WORD, WORD id, HWND, BOOL&) {
  const int row = SelectedEntry();
  if (m_world == nullptr || row < 0) return 0;
  // Row 2 trades places with row 1 or row 3. If Swap turns the pair down, the list and its
  // selection stay as they are.
  const int other = row + (id == IDC_ORDER_UP ? -1 : +1);
  if (!m_world->GetTargetOrder().Swap(row, other)) return 0;
  FillOrder();
  SelectEntryRow(other);
  UpdateOrderButtons();
  if (id == IDC_ORDER_DOWN) ::SetFocus(GetDlgItem(IDC_ORDER_LIST));
  return 0;
}

LRESULT TargetListDialog::OnShuffle(WORD, WORD, HWND, BOOL&) {
  if (m_world != nullptr)
    m_world->GetTargetOrder().SetShuffled(IsDlgButtonChecked(IDC_ORDER_SHUFFLE) == BST_CHECKED ? 1 : 0);
  return 0;
}

LRESULT TargetListDialog::OnOrderFocus(int, LPNMHDR, BOOL&) {
  if (m_world == nullptr) return 0;
  SelectTargetRow(-1);
  m_world->GetSelection().SetCurrentTarget(nullptr);
  UpdateTargetButtons();
  return 0;
}

LRESULT TargetListDialog::OnOrderItemChanged(int, LPNMHDR header, BOOL&) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  // Notices caused by a refill, or by changes other than the item's state, are passed over.
  if (m_world == nullptr || m_filling || (change->uChanged & LVIF_STATE) == 0) return 0;
  // Only the step from unselected to selected counts; the notice for the row that loses its
  // selection does nothing.
  if ((change->uNewState & LVIS_SELECTED) != 0 && (change->uOldState & LVIS_SELECTED) == 0) {
    ::SetFocus(GetDlgItem(IDC_ORDER_LIST));
    UpdateOrderButtons();
  }
  return 0;
}

// ---- the picker --------------------------------------------------------------------------------

LRESULT TargetPickCatcher::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
  // The page is set only after the button has been subclassed, so a click before that does
  // nothing.
  if (page != nullptr) page->OnPick();
  return 0;
}

HWND TargetPickerDialog::Create(HWND sideBar, World& world, HWND designView) {
  // Stored before the dialog is created, because OnInitDialog runs inside Create and needs the
  // view as the catcher's parent.
  m_designView = designView;
  return CDialogImpl<TargetPickerDialog>::Create(sideBar, reinterpret_cast<LPARAM>(&world));
}

LRESULT TargetPickerDialog::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_world = reinterpret_cast<World*>(lParam);
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_texts.SetDialogTexts(m_hWnd);
  m_scrolling.Remember(m_hWnd);
  if (m_world == nullptr) return TRUE;
  m_picker = std::make_unique<TargetPicker>(*m_world);
  m_picker->Open();
  if (m_picker->IsChanging()) SetDlgItemText(IDC_PICK_NEXT, MessageOr(m_texts, kPickChangeButton));
  ShowState();
  if (m_designView != nullptr) {
    // Owner-drawn, so it paints nothing over the canvas.
    HWND catcher = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_OWNERDRAW, 0, 0, 0, 0, m_designView, nullptr,
                                     nullptr, nullptr);
    // The button starts without size and hidden; FitCatcher lays it over the design view before it
    // is shown. If subclassing fails, the bare button is destroyed at once, since m_catcher does
    // not hold it and OnDestroy would leave it behind.
    if (catcher != nullptr && m_catcher.SubclassWindow(catcher)) {
      m_catcher.page = this;
      FitCatcher();
      m_catcher.ShowWindow(SW_SHOW);
    } else if (catcher != nullptr) {
      ::DestroyWindow(catcher);
    }
  }
  return TRUE;
}

void TargetPickerDialog::FitCatcher() {
  if (m_catcher.m_hWnd == nullptr || m_designView == nullptr) return;
  RECT client{};
  ::GetClientRect(m_designView, &client);
  // A client rectangle starts at 0, 0, so right and bottom are its size. HWND_TOP puts the catcher
  // above the view's other children, so that it gets the clicks.
  m_catcher.SetWindowPos(HWND_TOP, 0, 0, client.right, client.bottom, SWP_NOACTIVATE);
}

void TargetPickerDialog::ShowState() {
  SetDlgItemText(IDC_PICK_STAND, MessageOr(m_texts, m_picker->GetStandText()));
  SetDlgItemText(IDC_PICK_FIRST, MessageOr(m_texts, m_picker->GetFirstText()));
  SetDlgItemText(IDC_PICK_SECOND, MessageOr(m_texts, m_picker->GetSecondText()));
  EnableItem(m_hWnd, IDC_PICK_NEXT, m_picker->CanGoNext());
}

void TargetPickerDialog::OnPick() {
  if (m_picker == nullptr) return;
  m_picker->Pick();
  ShowState();
}

LRESULT TargetPickerDialog::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_catcher.m_hWnd != nullptr) {
    // The catcher is a child of the design view, not of this page, so it does not go with the page
    // and has to be removed here. Unsubclassing first detaches m_catcher from the handle.
    HWND catcher = m_catcher.UnsubclassWindow();
    ::DestroyWindow(catcher);
  }
  return 0;
}

LRESULT TargetPickerDialog::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
  m_scrolling.OnScroll(m_hWnd, wParam);
  return 0;
}

LRESULT TargetPickerDialog::OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_scrolling.OnSize(m_hWnd, lParam);
  // The catcher does not follow the view's size by itself, so it is fitted again with each layout.
  FitCatcher();
  return 0;
}

LRESULT TargetPickerDialog::OnNext(WORD, WORD, HWND, BOOL&) {
  if (m_picker == nullptr || !m_picker->CanGoNext()) return 0;
  PostOpenPage(m_hWnd, m_world->GetSideBar(), m_picker->Next());
  return 0;
}

LRESULT TargetPickerDialog::OnCancel(WORD, WORD, HWND, BOOL&) {
  if (m_picker == nullptr) return 0;
  PostOpenPage(m_hWnd, m_world->GetSideBar(), m_picker->Cancel());
  return 0;
}

// ---- the final page ----------------------------------------------------------------------------

HWND TargetCreationFinalDialog::Create(HWND sideBar, World& world) {
  return CDialogImpl<TargetCreationFinalDialog>::Create(sideBar, reinterpret_cast<LPARAM>(&world));
}

LRESULT TargetCreationFinalDialog::OnInitDialog(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_world = reinterpret_cast<World*>(lParam);
  m_texts.LoadSubSection(RootMessageSection, L"TargetCreationFinalDialog");
  m_texts.SetDialogTexts(m_hWnd);
  // Measured before ShowMode narrows the box, since this is the width it restores. Mapping two
  // points turns the whole screen rectangle into page coordinates.
  HWND mode = GetDlgItem(IDC_FINAL_MODE);
  ::GetWindowRect(mode, &m_modeRect);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&m_modeRect), 2);
  m_scrolling.Remember(m_hWnd);
  if (m_world == nullptr) return TRUE;
  m_page = std::make_unique<TargetFinalPage>(*m_world);
  // Setting the name raises EN_CHANGE; the flag keeps OnNameChange from writing the text back into
  // the page object.
  m_filling = true;
  m_page->Open();
  SendDlgItemMessage(IDC_FINAL_DIRECTION, TBM_SETRANGE, TRUE, MAKELPARAM(0, 360));
  SendDlgItemMessage(IDC_FINAL_DIRECTION, TBM_SETPOS, TRUE, m_page->GetPosition());
  if (m_page->GetTarget() != nullptr) SetDlgItemText(IDC_FINAL_NAME, m_page->GetTarget()->GetName());
  SendDlgItemMessage(IDC_FINAL_MODE, CB_RESETCONTENT, 0, 0);
  for (const BoxEntry& e : m_page->ModeEntries())
    SendDlgItemMessage(IDC_FINAL_MODE, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(MessageOr(m_texts, e.message).GetString()));
  SendDlgItemMessage(IDC_FINAL_MODE, CB_SETCURSEL, m_page->GetModeEntry(), 0);
  EnableItem(m_hWnd, IDC_FINAL_MODE, m_page->IsModeBoxEnabled());
  // Lowered before ShowMode, which raises and lowers the flag itself around the delay text.
  m_filling = false;
  ShowMode();
  return TRUE;
}

void TargetCreationFinalDialog::ShowMode() {
  HWND mode = GetDlgItem(IDC_FINAL_MODE);
  const int height = m_modeRect.bottom - m_modeRect.top;
  // Makes room for the delay field by ending the mode box 4 pixels left of it: with the delay at
  // 150 and the box at 10 the width is 136, and never below 0. Both rectangles are read anew, so
  // their positions still match on a scrolled page.
  if (m_page->IsDelayShown()) {
    RECT delay{};
    ::GetWindowRect(GetDlgItem(IDC_FINAL_DELAY), &delay);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&delay), 2);
    RECT now{};
    ::GetWindowRect(mode, &now);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&now), 2);
    ::SetWindowPos(mode, nullptr, 0, 0, std::max(0, static_cast<int>(delay.left - 4 - now.left)), height,
                   SWP_NOMOVE | SWP_NOZORDER);
    // Keeps OnDelayChange from reading the text back while it is being set.
    m_filling = true;
    SetDlgItemText(IDC_FINAL_DELAY, m_page->GetDelayText());
    m_filling = false;
  } else {
    ::SetWindowPos(mode, nullptr, 0, 0, m_modeRect.right - m_modeRect.left, height, SWP_NOMOVE | SWP_NOZORDER);
  }
  ShowItem(m_hWnd, IDC_FINAL_DELAY, m_page->IsDelayShown());
  ShowItem(m_hWnd, IDC_FINAL_DELAY_UNIT, m_page->IsDelayShown());
  FillOrderBox();
}

void TargetCreationFinalDialog::FillOrderBox() {
  SendDlgItemMessage(IDC_FINAL_ORDER, CB_RESETCONTENT, 0, 0);
  for (const BoxEntry& e : m_page->GetOrderEntries())
    SendDlgItemMessage(IDC_FINAL_ORDER, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(MessageOr(m_texts, e.message).GetString()));
  SendDlgItemMessage(IDC_FINAL_ORDER, CB_SETCURSEL, m_page->GetOrderEntry(), 0);
  // Cleared first, so that an explanation number of 0 leaves the line empty.
  SetDlgItemText(IDC_FINAL_EXPLANATION, L"");
  if (m_page->GetExplanation() != 0)
    SetDlgItemText(IDC_FINAL_EXPLANATION, MessageOr(m_texts, m_page->GetExplanation()));
}

LRESULT TargetCreationFinalDialog::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
  m_scrolling.OnScroll(m_hWnd, wParam);
  return 0;
}

LRESULT TargetCreationFinalDialog::OnHScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // Other controls and scroll bars can send WM_HSCROLL too; only the direction slider's handle is
  // accepted.
  if (m_page == nullptr || reinterpret_cast<HWND>(lParam) != GetDlgItem(IDC_FINAL_DIRECTION)) return 0;
  m_page->SetPosition(static_cast<int>(SendDlgItemMessage(IDC_FINAL_DIRECTION, TBM_GETPOS, 0, 0)));
  return 0;
}

LRESULT TargetCreationFinalDialog::OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&) {
  m_scrolling.OnSize(m_hWnd, lParam);
  return 0;
}

LRESULT TargetCreationFinalDialog::OnModeChange(WORD, WORD, HWND, BOOL&) {
  if (m_page == nullptr || m_filling) return 0;
  m_page->ModeChanged(static_cast<int>(SendDlgItemMessage(IDC_FINAL_MODE, CB_GETCURSEL, 0, 0)));
  ShowMode();
  return 0;
}

LRESULT TargetCreationFinalDialog::OnOrderChange(WORD, WORD, HWND, BOOL&) {
  if (m_page == nullptr || m_filling) return 0;
  m_page->OrderChanged(static_cast<int>(SendDlgItemMessage(IDC_FINAL_ORDER, CB_GETCURSEL, 0, 0)));
  // Refilled from the page object, so the box and the explanation show what OrderChanged made of
  // the choice.
  FillOrderBox();
  return 0;
}

LRESULT TargetCreationFinalDialog::OnNameChange(WORD, WORD, HWND, BOOL&) {
  if (m_page != nullptr && !m_filling) m_page->SetName(TargetPageItemText(m_hWnd, IDC_FINAL_NAME));
  return 0;
}

LRESULT TargetCreationFinalDialog::OnDelayChange(WORD, WORD, HWND, BOOL&) {
  if (m_page != nullptr && !m_filling) m_page->SetDelayText(TargetPageItemText(m_hWnd, IDC_FINAL_DELAY));
  return 0;
}

LRESULT TargetCreationFinalDialog::OnPreview(WORD, WORD, HWND, BOOL&) {
  if (m_page != nullptr) m_page->Preview();
  return 0;
}

LRESULT TargetCreationFinalDialog::OnBack(WORD, WORD, HWND, BOOL&) {
  // Back runs before the message is posted, since its return value is the page to open; Cancel is
  // used the same way.
  if (m_page != nullptr) PostOpenPage(m_hWnd, m_world->GetSideBar(), m_page->Back());
  return 0;
}

LRESULT TargetCreationFinalDialog::OnCancel(WORD, WORD, HWND, BOOL&) {
  if (m_page != nullptr) PostOpenPage(m_hWnd, m_world->GetSideBar(), m_page->Cancel());
  return 0;
}

LRESULT TargetCreationFinalDialog::OnFinish(WORD, WORD, HWND, BOOL&) {
  if (m_page == nullptr) return 0;
  // Finish does the work and the switch only reports it. A missing name or a refusal keeps this
  // page open, an incomplete target goes to the page that Back names, and a finished one leads to
  // the target list.
  const TargetFinalPage::FinishResult result = m_page->Finish(Trap::GetEngineSource());
  switch (result.kind) {
    case TargetFinalPage::FinishResult::kNoName:
      vk::ui::ShowMessageBoxW(m_hWnd, MessageOr(m_texts, kFinalNoNameText), MessageOr(m_texts, kFinalNoNameCaption),
                              MB_OK | MB_ICONWARNING);
      break;
    case TargetFinalPage::FinishResult::kIncomplete:
      vk::ui::ShowMessageBoxW(m_hWnd, MessageOr(m_texts, kFinalIncompleteText), MessageOr(m_texts, kFinalNoNameCaption),
                              MB_OK | MB_ICONWARNING);
      PostOpenPage(m_hWnd, m_world->GetSideBar(), m_page->Back());
      break;
    case TargetFinalPage::FinishResult::kRefused:
      // Shows one box for each refused item. Its text is stored as string item 1 first, because
      // GetTextWithItems puts the stored items into the message.
      for (int item : result.refused) {
        m_texts.SetStringItem(1, MessageOr(m_texts, item));
        const CString text = m_texts.GetTextWithItems(kFinalRefusedText);
        vk::ui::ShowMessageBoxW(m_hWnd, text, MessageOr(m_texts, kFinalRefusedCaption), MB_OK | MB_ICONWARNING);
      }
      break;
    case TargetFinalPage::FinishResult::kDone:
      PostOpenPage(m_hWnd, m_world->GetSideBar(), kPanelTargetList);
      break;
  }
  return 0;
}

}  // namespace designer
