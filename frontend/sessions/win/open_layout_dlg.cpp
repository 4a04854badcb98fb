/*
 * Lets the user open, edit, create or delete a layout from a grouped list with a filter and a
 * preview. m_index holds the entries, m_list turns them into rows, and ShowRows puts these into a
 * list box whose item data is a header id or an entry's address. Selecting a layout loads its
 * details and tries the preview, and the outcome in m_previewValid feeds the button states. The
 * chosen path and kind are stored before the dialog ends, with 1 for a choice and 2 for Cancel.
 */
#include "sessions/win/open_layout_dlg.h"

#include <commctrl.h>

#include <cwchar>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"
#include "foundation/web_hosts.h"
#include "foundation/win/show_help.h"

namespace {

enum OpenLayoutMessages : UINT {
  kCaptionMessage = 1,
  kDeleteQuestion = 130,
  kDeleteFailed = 131,
  kCancelRefused = 132,
};

constexpr COLORREF kHeaderColour = RGB(24, 95, 33);
constexpr COLORREF kTriangleColour = RGB(192, 192, 192);
constexpr int kHeaderTextIndent = 20;
constexpr wchar_t kHelpPage[] = L"OpenLayout";
constexpr wchar_t kNewLayoutName[] = L"New Layout";
// Item data of a layout row is an entry's address; a smaller value is a header id.
constexpr LPARAM kFirstLayoutData = 0x10000;

// The toggle message is posted, not sent, so the list box has finished with the click before the
// dialog handles it.
LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_LBUTTONUP) ::PostMessageW(::GetParent(window), kToggleHeaderMessage, 0, 0);
  // The subclass must come off before the window is gone; the id 1 has to match the one Attach
  // uses.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, ListBoxProc, 1);
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void COpenLayoutListBox::Attach(HWND list) { ::SetWindowSubclass(list, ListBoxProc, 1, 0); }

COpenLayoutDlg::COpenLayoutDlg(CAppData& app, LayoutPreview& preview)
    : m_app(app),
      m_preview(preview),
      m_index(std::make_unique<CLayoutIndex>(app)),
      m_temporaryFile(app.dataFolder + L"Layouts4\\open.tmp") {
  NONCLIENTMETRICSW metrics{};
  // Windows needs the structure's size filled in before it returns the metrics.
  metrics.cbSize = sizeof metrics;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    m_font = ::CreateFontIndirectW(&metrics.lfMessageFont);
}

// The temporary file goes with the dialog object and not with its window, so closing the window
// does not remove it.
COpenLayoutDlg::~COpenLayoutDlg() {
  m_app.Platform().Files().Remove(m_temporaryFile);
  if (m_font != nullptr) ::DeleteObject(m_font);
}

INT_PTR COpenLayoutDlg::DoModal(HWND owner, bool hasFrame, int mode) {
  if (m_hWnd != nullptr) return -1;
  // Stored before the dialog runs, because OnInitDialog already needs m_hasFrame for the buttons.
  m_hasFrame = hasFrame;
  m_mode = mode;
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r = vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(IDD_OPEN_LAYOUT), owner,
                                           StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  // Cleared so that the object can run again; a window handle left here would make the next call
  // return -1.
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

LRESULT COpenLayoutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"OpenLayout");
  m_section.SetDialogTexts(m_hWnd);
  m_helper.Attach(m_hWnd);
  m_helper.SetCaption(m_section.GetText(kCaptionMessage));
  // The callback reads m_section whenever a text is wanted, so the section has to be loaded before
  // the list is filled.
  m_list = std::make_unique<LayoutChooserList>(*m_index, m_app,
                                               [this](unsigned n) { return CString(m_section.GetText(n)); });
  const HWND list = GetDlgItem(IDC_OPEN_LIST);
  COpenLayoutListBox::Attach(list);
  // The index must be built before FillList makes rows of it, and the buttons follow because they
  // depend on its count.
  m_index->Build();
  FillList(nullptr);
  UpdateButtons();
  RECT area{};
  ::GetWindowRect(GetDlgItem(IDC_OPEN_PREVIEW_PLACE), &area);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
  // The area is the placeholder's rectangle, turned from screen coordinates into those of this
  // window.
  m_preview.Create(m_hWnd, area);
  CenterWindow(GetParent());
  return TRUE;
}

// WM_DESTROY reaches the dialog before its child windows are destroyed, so the preview is taken
// down while its parent still exists. handled goes back FALSE to let the default processing run as
// well.
LRESULT COpenLayoutDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  m_preview.Destroy();
  handled = FALSE;
  return 0;
}

// A null filter means none. The count is the one Fill reports, which OnFilterChanged uses to
// decide whether to select a layout.
int COpenLayoutDlg::FillList(const wchar_t* filter) {
  const int counted = m_list->Fill(filter);
  ShowRows();
  return counted;
}

// Rebuilds the list box from m_list's rows. The reset loses the selection and the scroll position,
// so a caller that wants them must save them first.
void COpenLayoutDlg::ShowRows() {
  const HWND list = GetDlgItem(IDC_OPEN_LIST);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const ChooserRow& row : m_list->Rows()) {
    // The list box must be owner-drawn without LBS_HASSTRINGS, so that the value given to
    // LB_ADDSTRING is kept as item data and not read as text.
    const LPARAM data = row.entry != nullptr ? reinterpret_cast<LPARAM>(row.entry) : row.header;
    ::SendMessageW(list, LB_ADDSTRING, 0, data);
  }
}

int COpenLayoutDlg::SelectedHeader() const {
  const LPARAM data = m_helper.GetListBoxSelData(IDC_OPEN_LIST);
  // Data 3 is header 3; an entry's address, from 0x10000 up, gives 0, as does no selection.
  return data > 0 && data < kFirstLayoutData ? static_cast<int>(data) : 0;
}

// Returns null for no selection or a header row. The row's entry is traced back to the index by
// its path, so callers get an entry of m_index that they may change or remove.
LayoutIndexEntry* COpenLayoutDlg::SelectedLayout() const {
  const HWND list = ::GetDlgItem(m_hWnd, IDC_OPEN_LIST);
  const LRESULT i = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (i < 0) return nullptr;
  const LPARAM data = static_cast<LPARAM>(::SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  if (data < kFirstLayoutData) return nullptr;
  const auto* shown = reinterpret_cast<const LayoutIndexEntry*>(data);
  return m_index->FindByPath(m_list->IndexEntryOf(shown)->path);
}

// Depends on m_previewValid, so OnSelectionChanged calls it only after the preview has been tried.
void COpenLayoutDlg::UpdateButtons() {
  const ChooserButtons b = ChooserButtonStates(m_hasFrame, m_previewValid, SelectedLayout(), m_index->Count());
  m_helper.EnableItem(IDOK, b.ok);
  m_helper.EnableItem(IDC_OPEN_NEW, b.newLayout);
  m_helper.EnableItem(IDC_OPEN_EDIT, b.edit);
  m_helper.EnableItem(IDC_OPEN_DELETE, b.remove);
}

LRESULT COpenLayoutDlg::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Windows sends item -1 for an empty list box that has the focus; there is no row to draw then.
  if (item == nullptr || item->itemID == static_cast<UINT>(-1) || item->itemData == 0) return TRUE;
  const LPARAM data = static_cast<LPARAM>(item->itemData);
  const bool header = data < kFirstLayoutData;
  // The row is put together again from the item data so that RowText can serve headers and layouts
  // alike.
  ChooserRow row;
  if (header)
    row.header = static_cast<int>(data);
  else
    row.entry = reinterpret_cast<const LayoutIndexEntry*>(data);
  const CString text = m_list->RowText(row);
  const HDC dc = item->hDC;
  RECT r = item->rcItem;
  COLORREF back = ::GetSysColor(COLOR_WINDOW);
  COLORREF fore = ::GetSysColor(COLOR_WINDOWTEXT);
  // A header keeps its colours when selected; only layout rows show the highlight.
  if (header) {
    back = kHeaderColour;
    fore = RGB(255, 255, 255);
  } else if ((item->itemState & ODS_SELECTED) != 0) {
    back = ::GetSysColor(COLOR_HIGHLIGHT);
    fore = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
  const HBRUSH fill = ::CreateSolidBrush(back);
  ::FillRect(dc, &r, fill);
  ::DeleteObject(fill);
  if (header) {
    // The triangle is centred on the row: top 40 and bottom 56 give c = 48. Its x values count
    // from the row's left edge, its y values are used as they come.
    const int c = (r.top + r.bottom) / 2;
    const auto points = ChooserTriangle(m_list->IsCollapsed(row.header), c);
    POINT triangle[3];
    for (int i = 0; i < 3; ++i)
      triangle[i] = POINT{r.left + points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y};
    const HBRUSH grey = ::CreateSolidBrush(kTriangleColour);
    const HPEN pen = ::CreatePen(PS_SOLID, 1, kTriangleColour);
    // The former brush and pen must be selected back before the new ones are deleted, because GDI
    // objects must not be deleted while a device context uses them.
    const HGDIOBJ oldBrush = ::SelectObject(dc, grey);
    const HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::Polygon(dc, triangle, 3);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(grey);
    ::DeleteObject(pen);
    r.left += kHeaderTextIndent;
  }
  const HGDIOBJ oldFont = m_font != nullptr ? ::SelectObject(dc, m_font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, fore);
  // Layout text starts 2 pixels in, header text 20 + 2 = 22, clear of the triangle.
  r.left += 2;
  ::DrawTextW(dc, text.GetString(), text.GetLength(), &r,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  if (oldFont != nullptr) ::SelectObject(dc, oldFont);
  return TRUE;
}

LRESULT COpenLayoutDlg::OnSelectionChanged(WORD, WORD, HWND, BOOL&) {
  const HWND list = GetDlgItem(IDC_OPEN_LIST);
  m_helper.EnableItem(IDOK, ::SendMessageW(list, LB_GETCURSEL, 0, 0) >= 0);
  LayoutIndexEntry* entry = SelectedLayout();
  if (entry == nullptr) return 0;
  // No options and no description are taken to mean that the details have not been loaded yet.
  if (entry->options == 0 && entry->description.IsEmpty()) {
    // The list keeps showing the index's name.
    const CString name = entry->name;
    m_index->LoadDetails(*entry);
    entry->name = name;
  }
  SetDlgItemText(IDC_OPEN_DESCRIPTION, entry->description);
  // Cleared first, so that a failure in any step below leaves the selected layout without a valid
  // preview.
  m_previewValid = false;
  if (!entry->path.IsEmpty()) {
    CWorldDefinition layout(m_app);
    if (layout.Load(entry->path, CWorldDefinition::kLoadKeepTilt) == CWorldDefinition::kLoadOk) {
      if (m_preview.Show(entry->path, layout)) {
        m_lastPreviewed = entry->path;
        m_previewValid = true;
      } else if (!m_lastPreviewed.IsEmpty()) {
        // The preview refused this layout, so the last one that worked is shown again;
        // m_previewValid stays false because the picture is not of the selected layout.
        CWorldDefinition last(m_app);
        if (last.Load(m_lastPreviewed, CWorldDefinition::kLoadKeepTilt) == CWorldDefinition::kLoadOk)
          m_preview.Show(m_lastPreviewed, last);
      }
    }
  }
  UpdateButtons();
  return 0;
}

LRESULT COpenLayoutDlg::OnToggleHeader(UINT, WPARAM, LPARAM, BOOL&) {
  const int header = SelectedHeader();
  // The message follows each click on the list, so a click on a layout row arrives here too and
  // ends with header 0.
  if (header < 1 || header > kLastCategoryHeader) return 0;
  const HWND list = GetDlgItem(IDC_OPEN_LIST);
  // Selection and scroll position are taken before the refill clears them and restored by index
  // after it, with redrawing off in between to avoid flicker.
  const LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
  const LRESULT top = ::SendMessageW(list, LB_GETTOPINDEX, 0, 0);
  m_list->Toggle(header);
  ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  FillList(m_filter.IsEmpty() ? nullptr : m_filter.GetString());
  ::SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
  if (selected >= 0) ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
  return 0;
}

LRESULT COpenLayoutDlg::OnFilterChanged(WORD, WORD, HWND, BOOL&) {
  wchar_t text[256] = L"";
  ::GetDlgItemTextW(m_hWnd, IDC_OPEN_FILTER, text, 256);
  // With the text unchanged a refill would only lose the selection.
  if (m_filter == text) return 0;
  m_filter = text;
  const int counted = FillList(m_filter.IsEmpty() ? nullptr : m_filter.GetString());
  if (counted > 0) {
    // The first layout row: a header leads the list.
    const auto& rows = m_list->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].IsLayout()) continue;
      SendDlgItemMessage(IDC_OPEN_LIST, LB_SETCURSEL, i, 0);
      BOOL handled = TRUE;
      // LB_SETCURSEL sends no selection notice, so the details and the preview are brought up to
      // date by a direct call.
      OnSelectionChanged(0, 0, nullptr, handled);
      break;
    }
  }
  // Without a match the refilled list has no selection, and the buttons must show that.
  UpdateButtons();
  return 0;
}

// Copies the path and kind out of the entry, so they stay readable when the entry is gone.
void COpenLayoutDlg::Choose(const LayoutIndexEntry& entry) {
  m_chosenPath = entry.path;
  m_chosenKind = static_cast<int>(entry.kind);
}

// Shared by OK and the double click. It also puts the layout on the recent list, which the new and
// edit buttons do not.
void COpenLayoutDlg::AcceptLayout() {
  const LayoutIndexEntry* entry = SelectedLayout();
  if (entry == nullptr) return;
  Choose(*entry);
  wchar_t trace[128];
  std::swprintf(trace, 128, L"OpenLayout: practical %d, game %d options=%08x %08x\n", entry->IsPractical(),
                entry->IsGameLayout() ? 1 : 0, entry->options, entry->options2);
  ::OutputDebugStringW(trace);
  m_app.AddRecentLayout(m_chosenPath);
  EndDialog(1);
}

int COpenLayoutDlg::Ask(UINT message, UINT type) {
  return m_helper.ShowMessage(m_section.GetTextWithItems(message), type);
}

LRESULT COpenLayoutDlg::OnCloseButton(WORD, WORD id, HWND, BOOL&) {
  if (id == IDOK) {
    // A header row can be selected as well, so an enabled button alone does not prove that there
    // is a layout to open.
    if (SelectedLayout() != nullptr && ::IsWindowEnabled(GetDlgItem(IDOK))) AcceptLayout();
    return 0;
  }
  // An empty current path counts as existing, so the disk is not asked about it.
  const bool exists = m_currentPath.IsEmpty() || m_app.Platform().Files().Exists(m_currentPath);
  if (ChooserCancelRefused(m_currentPath, exists, *m_index)) {
    const LayoutIndexEntry* selected = SelectedLayout();
    // Without a selected layout the name is the part after the last backslash: in "Layouts4\x" it
    // is at 8, so Mid(9) gives "x". With no backslash, -1 + 1 = 0 keeps the whole path.
    const CString name = selected != nullptr ? selected->name : m_currentPath.Mid(m_currentPath.ReverseFind(L'\\') + 1);
    m_section.SetStringItem(1, name);
    Ask(kCancelRefused, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The selection is reported even on Cancel; the result 2 tells the caller that it was not
  // opened.
  if (const LayoutIndexEntry* selected = SelectedLayout()) Choose(*selected);
  EndDialog(2);
  return 0;
}

LRESULT COpenLayoutDlg::OnListDoubleClick(WORD, WORD, HWND, BOOL&) {
  if (SelectedLayout() != nullptr && ::IsWindowEnabled(GetDlgItem(IDOK))) AcceptLayout();
  return 0;
}

LRESULT COpenLayoutDlg::OnNewLayout(WORD, WORD, HWND, BOOL&) {
  if (!m_hasFrame) return 0;
  // The new layout starts from the index entry of this name; without such an entry the button does
  // nothing.
  const LayoutIndexEntry* entry = m_index->FindByName(kNewLayoutName);
  if (entry == nullptr) return 0;
  Choose(*entry);
  m_openMode = 2;
  EndDialog(1);
  return 0;
}

LRESULT COpenLayoutDlg::OnEditLayout(WORD, WORD, HWND, BOOL&) {
  const LayoutIndexEntry* entry = SelectedLayout();
  if (!m_hasFrame || entry == nullptr) return 0;
  Choose(*entry);
  // The dialog ends with 1 here as after OK; AcceptLayout does not set m_openMode, so this value
  // marks the edit.
  m_openMode = 2;
  EndDialog(1);
  return 0;
}

LRESULT COpenLayoutDlg::OnDeleteLayout(WORD, WORD, HWND, BOOL&) {
  LayoutIndexEntry* entry = SelectedLayout();
  if (entry == nullptr) return 0;
  m_section.SetStringItem(1, entry->name);
  // No is the default answer. The message box runs its own message loop, so the selection is
  // compared again before anything is deleted.
  if (Ask(kDeleteQuestion, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES || SelectedLayout() != entry) return 0;
  // Remove returns 0 on success. The file goes first, so a failure leaves the list and the index
  // as they were.
  if (m_app.Platform().Files().Remove(entry->path) != 0) {
    Ask(kDeleteFailed, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  // The rows go while the entry is still in the index, then the entry, and ShowRows last, so that
  // no list box item keeps its address.
  m_list->RemoveRowsOf(entry);
  m_index->Remove(entry);
  ShowRows();
  // The refill left nothing selected, so the buttons that act on a selection are switched off.
  m_helper.EnableItem(IDOK, false);
  m_helper.EnableItem(IDC_OPEN_EDIT, false);
  m_helper.EnableItem(IDC_OPEN_DELETE, false);
  return 0;
}

LRESULT COpenLayoutDlg::OnHelp(WORD, WORD, HWND, BOOL&) {
  ShowHelpPage(kHelpPage);
  return 0;
}

LRESULT COpenLayoutDlg::OnMoreLayouts(WORD, WORD, HWND, BOOL&) {
  CString host;
  // The page opens only when a host could be resolved; otherwise the button does nothing.
  if (ResolveWebHost(AppDataWebHosts(m_app), kLayoutShareHostKey, &host))
    ShowHelpPage(nullptr, L"https://" + host + L"/");
  return 0;
}
