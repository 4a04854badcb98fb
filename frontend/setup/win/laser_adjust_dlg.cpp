/*
 * Gives LaserAdjustCore its window: user actions arrive as messages and are passed to the core,
 * and the core answers through the LaserAdjustWindow methods, which fill the list, the drop lists
 * and the texts. OnInitDialog prepares the texts, units and list columns before it creates and
 * opens the core, because opening may already write to them. The anchor dialog reuses all of this
 * and changes only the template, the core, the caption, the help page and a few commands, through
 * virtual methods. Each core lives as long as its dialog object or until the next opening replaces
 * it.
 */
#include "setup/win/laser_adjust_dlg.h"

#include <commctrl.h>

#include <utility>

#include "foundation/app_data.h"
#include "foundation/win/show_help.h"
#include "platform/ui_seam.h"
#include "foundation/win/dialog_helper.h"

namespace {

constexpr int kLaserCaption = 1;
constexpr int kLaserSmallFontHeight = 13;
constexpr int kLaserLargeFontHeight = 26;
// List 1554's columns: message and width (0: the rest of the list).
constexpr std::pair<int, int> kLaserColumns[] = {{120, 110}, {121, 100}, {124, 100}, {122, 140}, {123, 0}};

bool LaserSystemLeftButton() {
  // GetAsyncKeyState reports the physical buttons, so with swapped buttons the user's left button
  // is VK_RBUTTON. The high bit tells whether it is down now.
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (::GetAsyncKeyState(button) & 0x8000) != 0;
}

// One probe serves all the dialogs, including one opened by RunAdvanced.
CLaserAdjustDlg::ButtonProbe g_laserButtonProbe = nullptr;

}  // namespace

CLaserAdjustDlg::CLaserAdjustDlg(CAppData& app, GraphView& view, LayoutEngine& engine)
    : m_app(app), m_view(view), m_engine(engine) {}

CLaserAdjustDlg::~CLaserAdjustDlg() {
  // WM_SETFONT does not pass ownership to a button, so the dialog object has to delete the fonts,
  // and it does so only after the modal loop is over.
  if (m_smallFont != nullptr) ::DeleteObject(m_smallFont);
  if (m_largeFont != nullptr) ::DeleteObject(m_largeFont);
}

void CLaserAdjustDlg::SetLeftButtonProbe(ButtonProbe probe) { g_laserButtonProbe = probe; }

INT_PTR CLaserAdjustDlg::DoModal(HWND owner) {
  if (m_hWnd != nullptr) return -1;
  m_bModal = true;
  vk::win::ParkCreatingObject(static_cast<CDialogImplBase*>(this));
  const INT_PTR r =
      vk::ui::RunModalDialog(CWindow::InstanceOfThisModule(), MAKEINTRESOURCEW(m_template), owner, StartDialogProc, 0);
  vk::win::ParkCreatingObject(nullptr);
  // Detaches the arrows that still hold a window, so that none keeps a handle of the finished
  // dialog.
  for (CRepeatingButton& arrow : m_arrows)
    if (arrow.m_hWnd != nullptr) arrow.UnsubclassWindow();
  m_hWnd = nullptr;
  m_bModal = false;
  return r;
}

std::unique_ptr<LaserAdjustCore> CLaserAdjustDlg::MakeCore() {
  return std::make_unique<LaserAdjustCore>(m_app, m_view, m_engine, *this, m_imperial);
}

void CLaserAdjustDlg::AfterOpen() {}

LRESULT CLaserAdjustDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"LaserAdjust");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(kLaserCaption));
  // Must be set before MakeCore, which passes it to the core.
  m_imperial = !m_helper.UsesMetricUnits(true);
  if (HWND list = GetDlgItem(kLaserList)) {
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT r{};
    ::GetClientRect(list, &r);
    int used = 0;
    for (const auto& [message, width] : kLaserColumns) {
      // The last column takes what the others leave, but at least 60 pixels. They use 110 + 100 +
      // 100 + 140 = 450, so a list 600 wide gives it 150, while one 480 wide leaves 30 and it gets
      // 60.
      const int w = width > 0 ? width : (r.right - used > 60 ? r.right - used : 60);
      m_helper.AddListColumn(kLaserList, Text(message), w);
      used += width;
    }
  }
  // Made here and not in the constructor, where a virtual call would not reach the anchor dialog's
  // MakeCore.
  m_core = MakeCore();
  m_core->Open();
  MakeArrowButtons();
  AfterOpen();
  CenterWindow(GetParent());
  return TRUE;
}

void CLaserAdjustDlg::MakeArrowButtons() {
  m_smallFont = CreateArrowFont(kLaserSmallFontHeight);
  m_largeFont = CreateArrowFont(kLaserLargeFontHeight);
  const std::vector<LaserArrow>& arrows = LaserArrows();
  // The bound of 16 is the size of m_arrows.
  for (size_t i = 0; i < arrows.size() && i < 16; ++i) {
    const LaserArrow& a = arrows[i];
    // Each button is subclassed so that its CRepeatingButton receives its messages. The glyph is
    // set after the section's texts, so those cannot replace it.
    m_arrows[i].SubclassDlgItem(m_hWnd, a.id);
    HWND button = GetDlgItem(a.id);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(a.large ? m_largeFont : m_smallFont), FALSE);
    const wchar_t glyph[2] = {a.glyph, 0};
    ::SetWindowTextW(button, glyph);
  }
}

LRESULT CLaserAdjustDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // A derived dialog gets each command first; what it handles never reaches the shared cases.
  if (OnOwnCommand(id, code)) return 0;
  handled = TRUE;
  switch (id) {
    case IDOK:
      // When the core's Ok returns false, the dialog stays open.
      if (code == BN_CLICKED && m_core->Ok()) EndDialog(IDOK);
      return 0;
    case IDCANCEL:
      m_core->Cancel();
      EndDialog(IDCANCEL);
      return 0;
    case IDC_LASER_ADJUST_HELP:
      ShowHelpPage(HelpPage());
      return 0;
    case kLaserName:
      // An edit box also reports EN_CHANGE when the program sets its text, which can happen before
      // the core exists.
      if (code == EN_CHANGE && m_core) m_core->OnNameChanged();
      return 0;
    case kLaserSurface:
      if (code == CBN_SELCHANGE) m_core->OnSurfaceChanged();
      return 0;
    default:
      if (code == BN_CLICKED && m_core) m_core->OnCommand(id);
      return 0;
  }
}

bool CLaserAdjustDlg::OnOwnCommand(int, int) { return false; }

LRESULT CLaserAdjustDlg::OnRefusedRow(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // PostRefusal posts this message, so the core handles the refused row only after the list has
  // finished the selection change that caused it.
  m_core->OnRefusedSelection(static_cast<int>(wParam));
  return 0;
}

LRESULT CLaserAdjustDlg::OnListChanged(int, LPNMHDR header, BOOL&) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  if (m_core == nullptr || !(change->uChanged & LVIF_STATE)) return 0;
  // Only a row becoming selected counts; the rows losing it say nothing new.
  if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
    m_core->OnSelectionChanged(change->iItem, m_helper.GetListSelectedCount(kLaserList));
  return 0;
}

CString CLaserAdjustDlg::Text(int n) { return CString(m_section.GetText(static_cast<UINT>(n))); }

CString CLaserAdjustDlg::PointText(int n, const LaserPointItems& items) {
  const CString unit = Text(items.unitMessage);
  const CString side = Text(items.sideMessage);
  const CString surface = Text(items.surfaceMessage);
  // The numbers 2 to 7 are the item places in the message text, and all are filled before the text
  // is composed. Item 1 is not set here.
  m_section.SetStringItem(2, items.offset);
  m_section.SetStringItem(3, items.height);
  m_section.SetStringItem(4, unit);
  m_section.SetStringItem(5, side);
  m_section.SetStringItem(6, surface);
  m_section.SetIntItem(7, items.angle);
  return m_section.GetTextWithItems(static_cast<UINT>(n));
}

void CLaserAdjustDlg::FocusItem(int id) {
  // WM_NEXTDLGCTL lets the dialog manager move the focus, which keeps the default button's state
  // right where a plain SetFocus would not. TRUE says that the parameter is a window handle. The
  // selection from 0 to -1 then marks the whole text, so typing replaces it.
  HWND item = GetDlgItem(id);
  ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  ::SendMessageW(item, EM_SETSEL, 0, -1);
}

void CLaserAdjustDlg::FillDropList(int id, const std::vector<std::pair<CString, int>>& entries, int selectData) {
  // The old entries go first, so a refill does not add to them. The selection is made by the
  // entry's data and not by its position.
  SendDlgItemMessage(id, CB_RESETCONTENT, 0, 0);
  for (const auto& [text, data] : entries) m_helper.AddComboItem(id, text, data);
  SelectDropData(id, selectData);
}

void CLaserAdjustDlg::SelectDropData(int id, int data) { m_helper.SelectComboByData(id, data); }

int CLaserAdjustDlg::DropData(int id) {
  // With nothing selected there is no data to read, so -1 stands for no choice.
  if (SendDlgItemMessage(id, CB_GETCURSEL, 0, 0) < 0) return -1;
  return static_cast<int>(m_helper.GetComboSelData(id));
}

void CLaserAdjustDlg::InsertRow(int row, const LaserRow& content) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  // The structure wants a writable pointer, but an insertion only reads the text.
  item.pszText = const_cast<LPWSTR>(content.name.GetString());
  SendDlgItemMessage(kLaserList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // The insertion fills just the first column; SetRow writes the others.
  SetRow(row, content);
}

void CLaserAdjustDlg::SetRow(int row, const LaserRow& content) {
  m_helper.SetListSubItemText(kLaserList, row, 0, content.name);
  m_helper.SetListSubItemText(kLaserList, row, 1, Text(content.surfaceMessage));
  // The three texts go to columns 2 to 4, after the name and the surface.
  for (int i = 0; i < 3; ++i) m_helper.SetListSubItemText(kLaserList, row, 2 + i, content.texts[i]);
}

void CLaserAdjustDlg::SelectRow(int row, bool selected) {
  LVITEMW item{};
  // The mask names both states, so a state of 0 clears them. Selecting a row that was not selected
  // makes the list send LVN_ITEMCHANGED at once, so the core's OnSelectionChanged can run before
  // this call returns.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = selected ? LVIS_SELECTED | LVIS_FOCUSED : 0;
  SendDlgItemMessage(kLaserList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void CLaserAdjustDlg::ShowMessage(int n) {
  m_section.ShowMessageBox(m_hWnd, static_cast<UINT>(n), kLaserCaption, MB_ICONEXCLAMATION);
}

bool CLaserAdjustDlg::AskYesNo(int n, const CString& item1) {
  m_section.SetStringItem(1, item1);
  return m_section.ShowMessageBox(m_hWnd, static_cast<UINT>(n), kLaserCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool CLaserAdjustDlg::LeftButtonDown() {
  // A probe that is set replaces the system's state completely.
  return g_laserButtonProbe != nullptr ? g_laserButtonProbe() : LaserSystemLeftButton();
}

int CLaserAdjustDlg::RunAdvanced() {
  // Opens the full dialog, with a core of its own on the same view and engine, modally over this
  // one. The caller waits here until it closes.
  CLaserAdjustDlg full(m_app, m_view, m_engine);
  return static_cast<int>(full.DoModal(m_hWnd));
}

// ---- the anchor dialog ----

CLaserAnchorAdjustDlg::CLaserAnchorAdjustDlg(CAppData& app, GraphView& view, LayoutEngine& engine,
                                             CWorldDefinition& layout, int mode, const std::vector<AnchorEdit>* pending)
    : CLaserAdjustDlg(app, view, engine), m_layout(layout), m_mode(mode), m_pending(pending) {
  // DoModal reads m_template, so setting it here is enough to make the base class open this
  // dialog.
  m_template = IDD_LASER_ANCHOR_ADJUST;
}

std::unique_ptr<LaserAdjustCore> CLaserAnchorAdjustDlg::MakeCore() {
  // AnchorCore casts m_core to this type without a check, so this method must keep returning a
  // LaserAnchorAdjustCore.
  return std::make_unique<LaserAnchorAdjustCore>(m_app, m_view, m_engine, *this, m_imperial, m_layout, m_mode,
                                                 m_pending);
}

void CLaserAnchorAdjustDlg::AfterOpen() {
  // Runs after the core is opened and replaces the general caption set in OnInitDialog.
  SetWindowText(m_section.GetText(static_cast<UINT>(AnchorCore()->CaptionMessage())));
}

const wchar_t* CLaserAnchorAdjustDlg::HelpPage() const {
  return m_mode != 0 ? L"LaserAdjustAnchors" : L"LaserAdjustBasic";
}

bool CLaserAnchorAdjustDlg::OnOwnCommand(int id, int code) {
  LaserAnchorAdjustCore* core = AnchorCore();
  // Commands sent while the dialog is still being set up find no core and fall through to the
  // shared handling.
  if (core == nullptr) return false;
  int close = 0;
  if (id == kLaserDirection) {
    if (code == CBN_SELCHANGE) core->OnAnchorCommand(id, close);
    // All of this drop list's notifications count as handled, though only a new selection is acted
    // on.
    return true;
  }
  if ((id == kLaserAnchorReset || id == kLaserAnchorAdvanced) && code == BN_CLICKED) {
    core->OnAnchorCommand(id, close);
    // The core sets close to a nonzero value when the dialog has to end. The edit is cancelled
    // first, and the value becomes DoModal's result.
    if (close != 0) {
      core->Cancel();
      EndDialog(close);
    }
    return true;
  }
  return false;
}

int ShowLaserAdjustNotice(HWND owner) {
  // Loads the section for itself, so the notice can be shown with no adjustment dialog open.
  CMessageSection section;
  section.LoadSubSection(RootMessageSection, L"LaserAdjust");
  const CString text = section.GetText(164);
  if (text.IsEmpty()) return IDCANCEL;
  return section.ShowMessageBox(owner, 164, kLaserCaption, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

int RunLaserAnchorAdjust(HWND owner, CAppData& app, GraphView& view, LayoutEngine& engine, CWorldDefinition& layout,
                         int mode, const std::vector<AnchorEdit>* pending) {
  // The layout and the pending edits are held by reference and pointer, so they must stay alive
  // until the dialog closes.
  CLaserAnchorAdjustDlg dialog(app, view, engine, layout, mode, pending);
  return static_cast<int>(dialog.DoModal(owner));
}
