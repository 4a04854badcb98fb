/*
 * Shows the shots of a replay log in a list, narrows them by filters, and prints them, saves them
 * as PDF or passes them on for statistics. OnInitDialog starts a thread that reads the log while
 * the filter controls are disabled; OnLoadFinished joins it, fills the controls from the saved
 * filter and enables them. After that a filter change goes through Refresh, which has m_generator
 * choose the rows, refills the list and saves the filter. m_scanning, m_loading and m_ownChange
 * hold back handlers while the scan runs or the dialog itself changes its controls.
 */
#include "results/win/report_generator_dlg.h"

#include <commctrl.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cwchar>

#include "data/gun_details.h"
#include "foundation/app_data.h"
#include "data/user_details.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"
#include "results/win/pdf_file.h"

namespace {

// Section "ReportGenerator".
constexpr int kCaptionMessage = 1;
constexpr int kAllLayoutsItem = 123;
// The two numbers after it, 141 and 142, are the items for places 1 and 2.
constexpr int kFirstPlaceItem = 140;
constexpr int kAllStationsItem = 145;
constexpr int kAllGunsItem = 146;
constexpr int kPdfTitleMessage = 160;
constexpr int kPdfFilterMessage = 161;
constexpr int kSaveFailedMessage = 162;
constexpr int kPrintFailedMessage = 163;
constexpr int kDocumentNameMessage = 171;
// The header of column c is text 110 + c, so column 3 takes 113.
constexpr int kFirstHeaderMessage = 110;
constexpr int kProgressPeriodMs = 200;
constexpr int kStatisticsOptions = 8 | kReportFirstPage;

CString UserShortDatePattern() {
  wchar_t pattern[81] = L"";
  // The returned length includes the closing null: 0 is a failure and 1 an empty pattern, and both
  // fall back to the year-first form.
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, 80) <= 1) return L"yyyy-MM-dd";
  return pattern;
}

// The controls the scan keeps disabled.
constexpr int kFilterControls[] = {
    CReportGeneratorDlg::kFilterGroup,    CReportGeneratorDlg::kShooterCombo,  CReportGeneratorDlg::kLayoutCombo,
    CReportGeneratorDlg::kStationCombo,   CReportGeneratorDlg::kGunCombo,      CReportGeneratorDlg::kPlaceCombo,
    CReportGeneratorDlg::kFirstDayPicker, CReportGeneratorDlg::kLastDayPicker,
};

int AddComboItem(HWND combo, const CString& text, LPARAM data) {
  // The data is attached at the index the combo returns, which need not be the last one if the
  // combo sorts. A negative index means the text was not added.
  const auto index =
      static_cast<int>(::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString())));
  if (index >= 0) ::SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}

// The combo's item with the data, or 0.
void SelectComboData(HWND combo, LPARAM data) {
  const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  int found = 0;
  for (int i = 0; i < count; ++i) {
    // The loop runs to its end, so of several items with the same data the last is selected. Data
    // that no item holds selects item 0, which in the filter combos is the unrestricted choice.
    if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) found = i;
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

}  // namespace

// m_generator is handed m_log and m_stations as it is built, so both must be declared before it in
// the class: members are constructed in declaration order, whatever the order written here.
CReportGeneratorDlg::CReportGeneratorDlg(CAppData& app, ReportOutputs& outputs, ReportGeneratorHost& host,
                                         const CString& logPath)
    : m_outputs(outputs),
      m_host(host),
      m_log(logPath, &app),
      m_stations(app),
      m_generator(m_log, *this, m_stations, UserShortDatePattern()) {
  // The dialog template can use these controls only if their classes are registered before the
  // window is created.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_DATE_CLASSES | ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
}

// Destroying a std::thread that is still joinable ends the program, so the scan is joined even if
// the dialog never reached OnClose.
CReportGeneratorDlg::~CReportGeneratorDlg() { StopScan(); }

void CReportGeneratorDlg::StopScan() {
  // True before the scan has started and after it was joined, so OnClose and the destructor can
  // both call this.
  if (!m_scan.joinable()) return;
  // The scan stops after the line it reads; nothing touches the entries until it has ended.
  m_generator.CancelScan();
  // Blocks the calling thread until the scan returns. The worker only posts its finishing message
  // and never waits for the window, so the two cannot wait for each other.
  m_scan.join();
}

CString CReportGeneratorDlg::Text(int n) { return m_section.GetText(static_cast<UINT>(n)); }

bool CReportGeneratorDlg::Imperial() { return !m_helper.UsesMetricUnits(); }

CString CReportGeneratorDlg::ShotResult(const CReplayShot& shot, int message) {
  return m_host.ShotResult(shot, message);
}

LRESULT CReportGeneratorDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"ReportGenerator");
  m_section.SetDialogTexts(m_hWnd);
  ::SetWindowTextW(m_hWnd, Text(kCaptionMessage).GetString());
  m_helper.Attach(m_hWnd);

  HWND list = GetDlgItem(kShotList);
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                 LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  for (int c = 0; c < ReportGenerator::kColumnCount; ++c) {
    // The table holds widths in dialog units, and only their size matters here: 40 and -40 both
    // give 40. MapDialogRect turns them into pixels for the dialog's font.
    RECT units{0, 0, std::abs(ReportGenerator::kColumnWidths[c]), 8};
    ::MapDialogRect(m_hWnd, &units);
    // Held in a local because column.pszText points into it until the column has been inserted.
    const CString header = Text(kFirstHeaderMessage + c);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(header.GetString());
    column.cx = units.right;
    column.iSubItem = c;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }

  HWND place = GetDlgItem(kPlaceCombo);
  // The item data is the filter value itself: -1 for no restriction, otherwise the place.
  AddComboItem(place, Text(kFirstPlaceItem), -1);
  AddComboItem(place, Text(kFirstPlaceItem + 1), 1);
  AddComboItem(place, Text(kFirstPlaceItem + 2), 2);
  ::SendMessageW(place, CB_SETCURSEL, 0, 0);

  // These stay disabled until OnLoadFinished, because their handlers read the entries that the
  // worker is still filling.
  for (const int id : kFilterControls) ::EnableWindow(GetDlgItem(id), FALSE);
  for (const int id : {kPrintButton, kPdfButton, kStatisticsButton}) ::EnableWindow(GetDlgItem(id), FALSE);
  ::SendDlgItemMessageW(m_hWnd, kProgressBar, PBM_SETRANGE32, 0, 1000);
  ::SendDlgItemMessageW(m_hWnd, kProgressBar, PBM_SETPOS, 0, 0);

  m_scanning = true;
  // The worker gets its own copy of the handle and does not read m_hWnd. OnClose joins the thread
  // before it ends the dialog, so the window still exists when the message is posted.
  const HWND self = m_hWnd;
  m_scan = std::thread([this, self] {
    m_generator.Scan();
    ::PostMessageW(self, kLoadFinished, 0, 0);
  });
  // The worker does not touch the progress bar; this timer polls the generator every 200 ms. The
  // bar runs from 0 to 1000, so Progress is shown in thousandths.
  SetTimer(kProgressTimer, kProgressPeriodMs);
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CReportGeneratorDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  // Other timers go on to the default processing.
  if (wParam != kProgressTimer) {
    handled = FALSE;
    return 0;
  }
  ::SendDlgItemMessageW(m_hWnd, kProgressBar, PBM_SETPOS, static_cast<WPARAM>(m_generator.Progress()), 0);
  return 0;
}

LRESULT CReportGeneratorDlg::OnLoadFinished(UINT, WPARAM, LPARAM, BOOL&) {
  // The message is the worker's last act, so the wait is short. The join also makes all that the
  // scan wrote visible to this thread; the entries may be read only after it.
  if (m_scan.joinable()) m_scan.join();
  KillTimer(kProgressTimer);
  // Until this is cleared, OnDayChanged does not call Refresh, which would overwrite the saved
  // filter with half-filled controls.
  m_loading = true;
  const SavedReportFilter saved = TheSavedReportFilter();
  CUserDetails* current = m_host.CurrentShooter();
  HWND shooters = GetDlgItem(kShooterCombo);
  ::SendMessageW(shooters, CB_RESETCONTENT, 0, 0);
  // The newest and oldest shots of the log: the days when none was saved.
  std::int64_t first = -1, last = -1;
  if (!m_generator.Entries().empty()) {
    // Must be set before the three fill methods, which list only this shooter's entries. The
    // layouts come before the stations, because FillStations reads the selected layout.
    m_shooter = current;
    FillLayouts(saved.layout.IsEmpty() ? nullptr : &saved.layout);
    FillStations(saved.station);
    FillGuns(saved.gun);
    ReportFilter filter;
    filter.shooter = current;
    filter.layout = SelectedLayout();
    filter.first = ReportDayTime(saved.firstDay, false);
    filter.last = ReportDayTime(saved.lastDay, true);
    filter.place = saved.place;
    filter.station = ComboData(kStationCombo);
    filter.gun = ComboData(kGunCombo);
    m_generator.ApplyFilter(filter);
    first = m_generator.OldestTime();
    last = m_generator.NewestTime();

    bool found = false;
    for (CUserDetails* shooter : m_generator.Shooters()) {
      // The item carries the shooter's pointer, which SelectedShooter casts back, so the shooters
      // must exist as long as the combo holds them.
      const int index = AddComboItem(shooters, shooter->name, reinterpret_cast<LPARAM>(shooter));
      if (shooter == current) {
        ::SendMessageW(shooters, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        found = true;
      }
    }
    if (!found) {
      // The shooter has no shots here (or the saved filter is of someone else): the first one
      // found, with nothing else restricted.
      ::SendMessageW(shooters, CB_SETCURSEL, 0, 0);
      m_shooter = SelectedShooter();
      FillLayouts(nullptr);
      FillStations(-1);
      FillGuns(-1);
      ::SendDlgItemMessageW(m_hWnd, kPlaceCombo, CB_SETCURSEL, 0, 0);
      ReportFilter all;
      all.shooter = m_shooter;
      m_generator.ApplyFilter(all);
    } else {
      // The saved filter writes "any place" as 0, while the combo's first item has -1.
      SelectComboData(GetDlgItem(kPlaceCombo), saved.place > 0 ? saved.place : -1);
    }
  }
  // A saved day wins; 0 means none was saved, and the log's own limit is used instead. With an
  // empty log that limit is still -1, and SetPickerDay leaves the picker as it is.
  SetPickerDay(kFirstDayPicker, saved.firstDay != 0 ? ReportDayTime(saved.firstDay, false) : first);
  SetPickerDay(kLastDayPicker, saved.lastDay != 0 ? ReportDayTime(saved.lastDay, false) : last);
  FillList();

  ::ShowWindow(GetDlgItem(kProgressBar), SW_HIDE);
  ::ShowWindow(GetDlgItem(kProgressText), SW_HIDE);
  ::ShowWindow(GetDlgItem(kShotList), SW_SHOW);
  for (const int id : {kShotList, kPrintButton, kPdfButton, kStatisticsButton}) ::EnableWindow(GetDlgItem(id), TRUE);
  for (const int id : kFilterControls) ::EnableWindow(GetDlgItem(id), TRUE);
  // Cleared only after the controls are filled and enabled, so that day changes reach Refresh from
  // here on.
  m_scanning = false;
  m_loading = false;
  return 0;
}

// Lists each layout of the current shooter once, walking the entries from the back, and selects
// the given one. A null or unknown name selects the first item, all layouts. Names met as A, B, A
// give the items "all" with data -1, A with 0 and B with 1.
void CReportGeneratorDlg::FillLayouts(const CString* select) {
  HWND combo = GetDlgItem(kLayoutCombo);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  m_layouts.clear();
  AddComboItem(combo, Text(kAllLayoutsItem), -1);
  int selected = 0;
  const ReplayLogEntryList& entries = m_generator.Entries();
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    const ReplayLogEntry& entry = **e;
    if (entry.shooter != m_shooter || entry.layoutName.IsEmpty()) continue;
    bool known = false;
    for (const CString& name : m_layouts) known = known || name == entry.layoutName;
    if (known) continue;
    m_layouts.push_back(entry.layoutName);
    // The data is the index into m_layouts, so SelectedLayout finds the name whatever position the
    // combo gave the item.
    const int index = AddComboItem(combo, entry.layoutName, static_cast<LPARAM>(m_layouts.size() - 1));
    if (select != nullptr && *select == entry.layoutName) selected = index;
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Offers stations only when one layout is selected; with all layouts the combo has just the "all"
// item. A station number that the layout lacks also falls back to that item.
void CReportGeneratorDlg::FillStations(int select) {
  HWND combo = GetDlgItem(kStationCombo);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  AddComboItem(combo, Text(kAllStationsItem), -1);
  if (const CString* layout = SelectedLayout()) {
    const int place = m_stations.FindOrAddLayout(*layout);
    // Stations are numbered from 1, and the number is the item's data, so a layout with 3 targets
    // gives the data 1, 2 and 3 after the -1.
    for (int n = 1; n <= m_stations.GetTargetCount(place); ++n)
      AddComboItem(combo, *m_stations.GetTargetName(place, n), n);
  }
  SelectComboData(combo, select);
}

void CReportGeneratorDlg::FillGuns(int select) {
  HWND combo = GetDlgItem(kGunCombo);
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  AddComboItem(combo, Text(kAllGunsItem), -1);
  std::vector<int> guns;
  for (const auto& entry : m_generator.Entries()) {
    // Negative ids are left out: -1 is the data of the "all guns" item and could not be told apart
    // from it.
    if (entry->shooter != m_shooter || entry->gunId < 0) continue;
    bool known = false;
    for (const int id : guns) known = known || id == entry->gunId;
    if (known) continue;
    guns.push_back(entry->gunId);
    // A gun that the shooter no longer lists can still have shots in the log. It is then shown by
    // its number: id 7 becomes "7".
    const CGunDetails* gun = m_shooter != nullptr ? m_shooter->FindGunById(entry->gunId) : nullptr;
    CString name;
    if (gun != nullptr) {
      name = gun->name;
    } else {
      name.Format(L"%d", entry->gunId);
    }
    AddComboItem(combo, name, entry->gunId);
  }
  SelectComboData(combo, select);
}

CUserDetails* CReportGeneratorDlg::SelectedShooter() const {
  HWND combo = GetDlgItem(kShooterCombo);
  const auto index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // A negative index means nothing is selected, which is how an empty combo answers.
  if (index < 0) return nullptr;
  return reinterpret_cast<CUserDetails*>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

const CString* CReportGeneratorDlg::SelectedLayout() const {
  const int place = ComboData(kLayoutCombo);
  // Null stands for all layouts. Otherwise the pointer goes into m_layouts and holds only until
  // FillLayouts next clears it, so a caller that keeps the name must copy it.
  return place >= 0 && place < static_cast<int>(m_layouts.size()) ? &m_layouts[static_cast<size_t>(place)] : nullptr;
}

int CReportGeneratorDlg::ComboData(int id) const {
  HWND combo = GetDlgItem(id);
  const auto index = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
  // The same value as the "all" items carry, so a combo without a selection restricts nothing.
  if (index < 0) return -1;
  return static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

int CReportGeneratorDlg::PickerDay(int id) const {
  SYSTEMTIME day{};
  // A picker without a valid date gives 0, the value that stands for no day in the saved filter.
  if (::SendDlgItemMessageW(m_hWnd, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&day)) != GDT_VALID) return 0;
  return ReportDayCode(day.wYear, day.wMonth, day.wDay);
}

void CReportGeneratorDlg::SetPickerDay(int id, std::int64_t fileTime) {
  // Negative times mean that no day is known; the picker keeps what it shows.
  if (fileTime < 0) return;
  int year, month, dayOfMonth, hour, minute;
  ReportDateOfTime(fileTime, year, month, dayOfMonth, hour, minute);
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(year);
  day.wMonth = static_cast<WORD>(month);
  day.wDay = static_cast<WORD>(dayOfMonth);
  ::SendDlgItemMessageW(m_hWnd, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day));
}

// Reads the controls into a new filter, applies it, refills the list and remembers the choice for
// the next dialog. A handler that refills a combo must do so before calling this, since the combos
// are read back here.
void CReportGeneratorDlg::Refresh() {
  ReportFilter filter;
  filter.shooter = m_shooter;
  filter.layout = SelectedLayout();
  const int firstDay = PickerDay(kFirstDayPicker), lastDay = PickerDay(kLastDayPicker);
  filter.first = ReportDayTime(firstDay, false);
  filter.last = ReportDayTime(lastDay, true);
  filter.place = ComboData(kPlaceCombo);
  filter.station = ComboData(kStationCombo);
  filter.gun = ComboData(kGunCombo);
  m_generator.ApplyFilter(filter);
  FillList();

  SavedReportFilter& saved = TheSavedReportFilter();
  // Copies the name, because filter.layout points into m_layouts, which goes with the dialog.
  saved.layout = filter.layout != nullptr ? *filter.layout : CString();
  saved.gun = filter.gun;
  saved.station = filter.station;
  // "Any place" is stored as 0, whereas station and gun keep the combo's -1. OnLoadFinished turns
  // the 0 back.
  saved.place = filter.place > 0 ? filter.place : 0;
  saved.firstDay = firstDay;
  saved.lastDay = lastDay;
}

void CReportGeneratorDlg::FillList() {
  HWND list = GetDlgItem(kShotList);
  // Inserting items and setting their check marks sends LVN_ITEMCHANGED for each. Without this
  // flag OnListItemChanged would take them for clicks and write them back into the rows.
  m_ownChange = true;
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  const std::vector<ReportGenerator::Row>& rows = m_generator.Rows();
  // The rows go in by their own order, so that list item r stands for Rows()[r]. OnListItemChanged
  // relies on this when it passes an item's index to SetChecked; a sorted list would break it.
  for (size_t r = 0; r < rows.size(); ++r) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(r);
    item.pszText = const_cast<wchar_t*>(rows[r].cells[0].GetString());
    const auto index = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Column 0 is the item's own text and went in with the insertion; the others are set as
    // subitems.
    for (int c = 1; c < ReportGenerator::kColumnCount; ++c) {
      LVITEMW cell{};
      cell.iSubItem = c;
      cell.pszText = const_cast<wchar_t*>(rows[r].cells[c].GetString());
      ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&cell));
    }
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    // With LVS_EX_CHECKBOXES, state image 1 is an empty box and 2 a checked one.
    state.state = INDEXTOSTATEIMAGEMASK(rows[r].checked ? 2 : 1);
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&state));
  }
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  m_ownChange = false;
}

LRESULT CReportGeneratorDlg::OnListItemChanged(int, LPNMHDR header, BOOL&) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (m_ownChange || change->iItem < 0 || (change->uChanged & LVIF_STATE) == 0) return 0;
  // Selecting or focusing a row sends the same notification, so only a change in the state image
  // bits counts. Going from image 1 to 2 changes 0x1000 to 0x2000; the exclusive or gives 0x3000,
  // and the handler goes on.
  if (((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK) == 0) return 0;
  const bool checked = (change->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
  if (change->iItem >= static_cast<int>(m_generator.Rows().size())) return 0;
  m_generator.SetChecked(change->iItem, checked);
  HWND list = GetDlgItem(kShotList);
  // If the clicked row is not selected, the check stays with that row alone.
  if ((::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(change->iItem), LVIS_SELECTED) & LVIS_SELECTED) == 0)
    return 0;
  // A check on one of the selected rows goes to all of them.
  m_ownChange = true;
  // Starting at -1 makes the search include row 0; each step then asks for the next selected row
  // after the last one, until -1 ends it. m_ownChange is set meanwhile, or each changed box would
  // start this handler again.
  for (int row = -1;
       (row = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0;) {
    if (row >= static_cast<int>(m_generator.Rows().size())) break;
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
    m_generator.SetChecked(row, checked);
  }
  m_ownChange = false;
  return 0;
}

LRESULT CReportGeneratorDlg::OnShooterChanged(WORD, WORD, HWND, BOOL&) {
  // Set first, because the fills list only this shooter's layouts and guns. Layout, station and
  // gun go back to "all", while place and days stay as chosen.
  m_shooter = SelectedShooter();
  FillLayouts(nullptr);
  FillStations(-1);
  FillGuns(-1);
  Refresh();
  return 0;
}

LRESULT CReportGeneratorDlg::OnLayoutChanged(WORD, WORD, HWND, BOOL&) {
  // Station numbers belong to one layout, so the old choice is dropped. The guns depend on the
  // shooter only and are left alone.
  FillStations(-1);
  Refresh();
  return 0;
}

LRESULT CReportGeneratorDlg::OnFilterChanged(WORD, WORD, HWND, BOOL&) {
  Refresh();
  return 0;
}

LRESULT CReportGeneratorDlg::OnDayChanged(int, LPNMHDR, BOOL&) {
  // During the scan, Refresh would read entries that the worker is writing; during loading, it
  // would save controls that are not yet set.
  if (!m_loading && !m_scanning) Refresh();
  return 0;
}

CString CReportGeneratorDlg::BuildTitle() const {
  HWND stations = GetDlgItem(kStationCombo);
  CString station;
  const bool oneStation = ComboData(kStationCombo) >= 0;
  if (oneStation) {
    const auto index = ::SendMessageW(stations, CB_GETCURSEL, 0, 0);
    const auto length = ::SendMessageW(stations, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // One character more than the reported length, for the closing null. A failed length query
    // gives a negative number and is treated as 0.
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    ::SendMessageW(stations, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    station = text.data();
  }
  const int place = ComboData(kPlaceCombo);
  return m_generator.BuildTitle(m_shooter != nullptr ? m_shooter->name : CString(), SelectedLayout(),
                                PickerDay(kFirstDayPicker), PickerDay(kLastDayPicker), place > 0 ? place : 0,
                                oneStation ? &station : nullptr);
}

bool CReportGeneratorDlg::WritePages(PageOutput& output, int tablePages) {
  if (!output.Begin(tablePages + 1)) return false;
  const bool written = WriteReportPages(output, tablePages);
  // Finish stands first so that it runs even when a page failed; with the operands swapped, a
  // failed page would leave the output begun but not ended.
  return output.Finish() && written;
}

// Writes the table pages and then one statistics page, without Begin or Finish. The PDF path calls
// it directly because WritePdfFile does both itself; the printer goes through WritePages. Stops at
// the first page that fails.
bool CReportGeneratorDlg::WriteReportPages(PageOutput& output, int tablePages) {
  std::unique_ptr<ResultsReportPages> report = m_host.MakeReport();
  if (report == nullptr) return false;
  const CString title = BuildTitle();
  const CString shooter = m_shooter != nullptr ? m_shooter->name : CString();
  for (int p = 0; p < tablePages; ++p) {
    PageItemList page;
    m_generator.BuildTablePage(page, p, shooter, title);
    if (!output.WritePage(page)) return false;
  }
  // The statistics of the shots the pages list.
  CShotLog shots = m_generator.CheckedShots(true);
  report->SetStatistics(&m_stations);
  PageItemList page;
  report->BuildPages(page, m_shooter, &shots, nullptr, &title, kStatisticsOptions);
  return output.WritePage(page);
}

void CReportGeneratorDlg::ReportFailure(int message, int error, const CString& path) {
  // The numbered items must be in place before the box is shown, because its text is built from
  // them.
  m_section.SetIntItem(1, error);
  m_section.SetStringItem(2, path.GetString());
  m_section.ShowMessageBox(m_hWnd, static_cast<UINT>(message), kCaptionMessage, MB_OK | MB_ICONWARNING);
}

LRESULT CReportGeneratorDlg::OnPrint(WORD, WORD, HWND, BOOL&) {
  // Counted once and used both for the range offered and for the pages written: 4 table pages make
  // a document of 5.
  const int tablePages = m_generator.CountPages();
  // The statistics page is the last one the dialog offers.
  std::unique_ptr<PageOutput> printer =
      m_outputs.ChoosePrinter(m_hWnd, Text(kDocumentNameMessage), tablePages + 1, nullptr);
  // No printer means there is nothing to do and no message. A failed print is reported as EIO with
  // an empty path, since the output tells only success or failure.
  if (printer == nullptr) return 0;
  if (!WritePages(*printer, tablePages)) ReportFailure(kPrintFailedMessage, EIO, CString());
  return 0;
}

LRESULT CReportGeneratorDlg::OnSavePdf(WORD, WORD, HWND, BOOL&) {
  CString path;
  if (!m_outputs.ChooseSavePath(m_hWnd, Text(kPdfTitleMessage), Text(kPdfFilterMessage), path)) return 0;
  // A name that no longer fits the system's paths is refused, not cut.
  if (const int error = AddPdfEnding(path)) {
    ReportFailure(kSaveFailedMessage, error, path);
    return 0;
  }
  // The count given to WritePdfFile includes the statistics page, so it must stay one more than
  // the number passed to WriteReportPages.
  const int tablePages = m_generator.CountPages();
  // Half a report is no report: nothing is left behind.
  const int error = WritePdfFile(
      path, [this](std::FILE* file) { return m_outputs.MakePdf(file); }, tablePages + 1,
      [this, tablePages](PageOutput& pdf) { return WriteReportPages(pdf, tablePages); });
  if (error != 0) ReportFailure(kSaveFailedMessage, error, path);
  return 0;
}

LRESULT CReportGeneratorDlg::OnStatistics(WORD, WORD, HWND, BOOL&) {
  const CShotLog shots = m_generator.CheckedShots(true);
  ReportStatisticsRequest request;
  request.shooter = m_shooter;
  request.title = BuildTitle();
  // A pointer to this handler's local, as stations is to a member: the shots end when the handler
  // returns, so the host must not keep the pointer after ShowStatistics.
  request.shots = &shots;
  request.stations = &m_stations;
  request.first = ReportDayTime(PickerDay(kFirstDayPicker), false);
  request.last = ReportDayTime(PickerDay(kLastDayPicker), true);
  m_host.ShowStatistics(m_hWnd, request);
  return 0;
}

LRESULT CReportGeneratorDlg::OnClose(WORD, WORD id, HWND, BOOL&) {
  // Comes before EndDialog, because the worker uses the generator and posts to this window.
  // Closing during a scan therefore waits until the scan has stopped.
  StopScan();
  KillTimer(kProgressTimer);
  // The command's own id becomes the result of the modal dialog.
  EndDialog(id);
  return 0;
}

LRESULT CReportGeneratorDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(L"ReportGenerator");
  return 0;
}
