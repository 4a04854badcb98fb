/*
 * Builds the side panel's gun-motion section from plain Windows controls and keeps them in step
 * with m_model. Whatever changes the model (a recording added, the list cleared, a new connection
 * state) is followed by ApplyControls and then LayoutOrientationButtons, since the radios are
 * handled only in the latter. The list box is the only store of the recordings: its item data are
 * the owning pointers, and OnDeleteItem frees them. User actions go out through m_owner, the
 * beacon or the shell.
 */
#include "gunmotion/win/rovazovez_view.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "gunmotion/rovazovez_recording.h"
#include "platform/win/controls.h"

namespace {

// Without LBS_HASSTRINGS an owner-drawn list keeps the pointer given to LB_ADDSTRING as the item's
// data, which the ownership of recordings rests on. Without LBS_SORT items stay in the order they
// were added. WS_VISIBLE is left out, so the list stays hidden until ApplyControls shows it.
constexpr DWORD kRecordingListStyle = WS_CHILD | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
constexpr wchar_t kTriggerAppText[] = L"Run Trigger Configuration app";
constexpr wchar_t kTriggerAppUri[] = L"velkoratrigger://";
constexpr COLORREF kViewGrey = RGB(224, 224, 224);
// The orientation radios' texts in section "RovAzovez", in the order of their ids.
constexpr UINT kOrientationTexts[3] = {102, 104, 103};

// The 10 by 10 size is only a start; Place gives the real rectangle. For a child window the menu
// argument carries the control id.
HWND MakeViewChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int id) {
  return ::CreateWindowExW(0, className, text, style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), CWindow::InstanceOfThisModule(), nullptr);
}

void PlaceViewChild(HWND child, const RovAzovezRect& r) {
  if (child != nullptr) ::SetWindowPos(child, nullptr, r.x, r.y, r.w, r.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowViewChild(HWND child, bool show) {
  // SW_SHOWNA shows the control without activating it, so a state change does not pull the user
  // away from another window.
  if (child != nullptr) ::ShowWindow(child, show ? SW_SHOWNA : SW_HIDE);
}

void DrawViewSteps(HDC dc, const std::vector<DrawStep>& steps, const StepFonts& fonts) {
  Gdiplus::Graphics graphics(dc);
  DrawCardSteps(graphics, dc, steps, fonts);
}

}  // namespace

RovAzovezViewFonts::RovAzovezViewFonts() {
  LOGFONTW font{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // A negative height asks for the height of the characters, here 18 units, and not of the whole
  // line cell.
  font.lfHeight = -18;
  m_status = ::CreateFontIndirectW(&font);
}

RovAzovezViewFonts::~RovAzovezViewFonts() {
  if (m_status != nullptr) ::DeleteObject(m_status);
}

HFONT RovAzovezViewFonts::Get(int font) const {
  // If the status font could not be made, the request falls through to the card's fonts.
  if (font == kRovAzovezStatusFont && m_status != nullptr) return m_status;
  return m_card.Get(font);
}

CRovAzovezView::CRovAzovezView(RovAzovezViewOwner& owner) : m_owner(owner) {
  EnsureGdiplus();
  m_background = ::CreateSolidBrush(kViewGrey);
}

CRovAzovezView::~CRovAzovezView() {
  // The list's items are deleted with it, while the view's handlers still run.
  if (m_list != nullptr && IsWindow()) ::DestroyWindow(m_list);
  if (m_background != nullptr) ::DeleteObject(m_background);
}

// The controls must exist before ApplyControls and Place, which show, fill and position them.
// EnsureCommonControls comes before the trackbar, whose window class belongs to the common
// controls.
LRESULT CRovAzovezView::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_section.LoadSubSection(RootMessageSection, L"RovAzovez");
  EnsureCommonControls();
  // The list sends WM_MEASUREITEM while it is being created, so OnMeasureItem runs before m_list
  // is set and must not depend on it.
  m_list = MakeViewChild(m_hWnd, L"LISTBOX", nullptr, kRecordingListStyle, kRovAzovezListId);
  m_status = MakeViewChild(m_hWnd, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kRovAzovezStatusId);
  m_triggerApp =
      MakeViewChild(m_hWnd, L"BUTTON", kTriggerAppText, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, kRovAzovezTriggerAppId);
  for (int i = 0; i < 3; ++i) {
    const CString text = m_section.GetText(kOrientationTexts[i]);
    // WS_GROUP on the first radio alone makes the three one group, in which checking one clears
    // the others.
    m_orientation[i] = MakeViewChild(m_hWnd, L"BUTTON", text, WS_CHILD | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0),
                                     kRovAzovezOrientation1Id + i);
  }
  m_slider = MakeViewChild(m_hWnd, TRACKBAR_CLASSW, nullptr, WS_CHILD | TBS_HORZ | TBS_NOTICKS, kRovAzovezSliderId);
  ::SendMessageW(m_slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, kRovAzovezSliderMax));
  ::SendMessageW(m_slider, TBM_SETPOS, TRUE, kRovAzovezSliderStart);
  const HFONT gui = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The status button is not in this loop because OnDrawItem paints it with m_fonts.
  for (HWND child : {m_triggerApp, m_orientation[0], m_orientation[1], m_orientation[2]})
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(gui), FALSE);
  TTInit();
  TTActivate(TRUE);
  ApplyControls();
  Place();
  return 0;
}

LRESULT CRovAzovezView::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  Place();
  return 0;
}

// Works out every rectangle anew from the client size, so it can be called at any time after
// creation. The radios go through LayoutOrientationButtons, which also sets their visibility and
// checks.
void CRovAzovezView::Place() {
  RECT client{};
  GetClientRect(&client);
  const RovAzovezViewLayout layout = RovAzovezLayoutFor(client.right, client.bottom);
  PlaceViewChild(m_status, layout.status);
  PlaceViewChild(m_triggerApp, layout.triggerApp);
  PlaceViewChild(m_list, layout.list);
  PlaceViewChild(m_slider, layout.slider);
  LayoutOrientationButtons();
}

LRESULT CRovAzovezView::OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
  RECT client{};
  GetClientRect(&client);
  ::FillRect(reinterpret_cast<HDC>(wParam), &client, m_background);
  // Nonzero tells Windows that the background is done and needs no further erasing.
  return 1;
}

LRESULT CRovAzovezView::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  // Both messages carry the device context in wParam, so the erase handler can serve printing too.
  return OnEraseBackground(WM_ERASEBKGND, wParam, 0, handled);
}

LRESULT CRovAzovezView::OnMeasureItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (measure->CtlType != ODT_LISTBOX) {
    handled = FALSE;
    return 0;
  }
  measure->itemHeight = kRovAzovezItemHeight;
  return TRUE;
}

int CRovAzovezView::LineHeight(HDC dc) const {
  const HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  // The metrics start zeroed, so a failed query leaves 0 and the fallback of 13 is used.
  return metrics.tmHeight > 0 ? metrics.tmHeight : 13;
}

// Turns the item into drawing steps, for the status button or for a recording, and paints both
// kinds through DrawViewSteps. Items of other controls are left unhandled.
LRESULT CRovAzovezView::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  const RECT& r = item->rcItem;
  std::vector<DrawStep> steps;
  if (item->CtlType == ODT_BUTTON && item->CtlID == kRovAzovezStatusId) {
    wchar_t text[kRovAzovezStatusMaxChars + 1] = {};
    ::GetWindowTextW(item->hwndItem, text, kRovAzovezStatusMaxChars + 1);
    AddRovAzovezStatusSteps(steps, r.right - r.left, r.bottom - r.top, CString(text));
    // The status steps are computed from width and height alone, as if the button began at 0,0.
    // With rcItem at left 5 and top 3, a step at 10,10 moves to 15,13. Recording steps need no
    // shift, as they get the full rectangle.
    for (DrawStep& s : steps) {
      s.x += static_cast<float>(r.left);
      s.y += static_cast<float>(r.top);
    }
  } else if (item->CtlType == ODT_LISTBOX && item->CtlID == kRovAzovezListId) {
    const auto* recording = reinterpret_cast<const CRovAzovezRecording*>(item->itemData);
    // An empty list that has the focus asks for item -1; there is no recording to read, so only
    // the background is painted.
    if (item->itemID == static_cast<UINT>(-1) || recording == nullptr) {
      ::FillRect(item->hDC, &r, m_background);
      return TRUE;
    }
    AddRecordingItemSteps(steps, *recording, RovAzovezRect{r.left, r.top, r.right - r.left, r.bottom - r.top},
                          (item->itemState & ODS_SELECTED) != 0, LineHeight(item->hDC));
  } else {
    handled = FALSE;
    return 0;
  }
  DrawViewSteps(item->hDC, steps, m_fonts);
  return TRUE;
}

// Frees a listed recording. Windows sends this message for each item on LB_RESETCONTENT and when
// the list is destroyed, so deleting a listed recording elsewhere would free it twice.
LRESULT CRovAzovezView::OnDeleteItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
  if (item->CtlType != ODT_LISTBOX || item->CtlID != kRovAzovezListId) {
    handled = FALSE;
    return 0;
  }
  delete reinterpret_cast<CRovAzovezRecording*>(item->itemData);
  return TRUE;
}

LRESULT CRovAzovezView::OnHScroll(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  // A trackbar passes its own handle in lParam, while a window's standard scroll bar passes null.
  // The second test keeps null from matching a slider that was not created.
  if (reinterpret_cast<HWND>(lParam) != m_slider || m_slider == nullptr) {
    handled = FALSE;
    return 0;
  }
  m_owner.OnRovAzovezReplayTime(static_cast<int>(::SendMessageW(m_slider, TBM_GETPOS, 0, 0)));
  return 0;
}

LRESULT CRovAzovezView::OnCtlColor(UINT, WPARAM wParam, LPARAM, BOOL&) {
  ::SetBkColor(reinterpret_cast<HDC>(wParam), kViewGrey);
  // The view keeps ownership of the brush; Windows only paints with it, so it must last as long as
  // the controls.
  return reinterpret_cast<LRESULT>(m_background);
}

LRESULT CRovAzovezView::OnSelChange(WORD, WORD, HWND, BOOL&) {
  const LRESULT index = ::SendMessageW(m_list, LB_GETCURSEL, 0, 0);
  // LB_ERR means nothing is selected. The owner gets a borrowed pointer, valid only while the item
  // stays in the list.
  if (index != LB_ERR) m_owner.ShowRovAzovezRecording(RecordingAt(static_cast<int>(index)));
  return 0;
}

LRESULT CRovAzovezView::OnStatusButton(WORD, WORD, HWND, BOOL&) {
  m_beacon.Start();
  return 0;
}

LRESULT CRovAzovezView::OnTriggerApp(WORD, WORD, HWND, BOOL&) {
  ::ShellExecuteW(m_hWnd, nullptr, kTriggerAppUri, nullptr, nullptr, SW_SHOWNORMAL);
  return 0;
}

// Reads the radios' states and not the command's id. The value is stored with the owner, and the
// next LayoutOrientationButtons reads it back from there to set the checks.
LRESULT CRovAzovezView::OnOrientation(WORD, WORD, HWND, BOOL&) {
  // The first checked radio decides (11413 first).
  for (int i = 0; i < 3; ++i) {
    if (::SendMessageW(m_orientation[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
      m_owner.SetSensorOrientation(RovAzovezOrientationForViewButton(kRovAzovezOrientation1Id + i));
      break;
    }
  }
  return 0;
}

// Ownership passes to the list only once the item is in; on each earlier return the caller gets
// the same pointer back.
std::unique_ptr<CRovAzovezRecording> CRovAzovezView::SetRecording(std::unique_ptr<CRovAzovezRecording> recording) {
  if (recording == nullptr || m_list == nullptr || !::IsWindow(m_list)) return recording;
  const LRESULT index = ::SendMessageW(m_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(recording.get()));
  // LB_ERR (-1) and LB_ERRSPACE (-2) are both negative; a valid index starts at 0.
  if (index < 0) return recording;  // not listed: the caller keeps it
  // From here OnDeleteItem is responsible for the object. Without the release it would be deleted
  // when this function returns, and the list would hold a dead pointer.
  recording.release();
  m_model.RecordingAdded();
  ::SendMessageW(m_list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  ApplyControls();
  LayoutOrientationButtons();
  return nullptr;
}

void CRovAzovezView::ClearRecordings() {
  // The reset makes the list send WM_DELETEITEM for its items, which deletes the recordings, so
  // pointers got from RecordingAt are dead after this.
  if (m_list != nullptr) ::SendMessageW(m_list, LB_RESETCONTENT, 0, 0);
  m_model.ListCleared();
  ApplyControls();
  LayoutOrientationButtons();
}

void CRovAzovezView::ShowConnectionState(int count, int types) {
  // When the model answers false, the controls stay untouched and the status button is not
  // redrawn.
  if (!m_model.ShowConnectionState(count, types)) return;
  ApplyControls();
  LayoutOrientationButtons();
}

void CRovAzovezView::ApplyControls() {
  const RovAzovezControls shown = m_model.Controls(m_owner.TriggerAppAvailable(), m_owner.SensorOrientation());
  ShowViewChild(m_list, shown.list);
  ShowViewChild(m_slider, shown.slider);
  ShowViewChild(m_status, shown.status);
  ShowViewChild(m_triggerApp, shown.triggerApp);
  // The window text is where OnDrawItem later finds the status, so it is set first and the button
  // then invalidated to be painted with it.
  if (m_status != nullptr) {
    const CString text = RootMessageSection.GetText(static_cast<UINT>(shown.statusMessage));
    ::SetWindowTextW(m_status, text);
    ::InvalidateRect(m_status, nullptr, FALSE);
  }
}

void CRovAzovezView::LayoutOrientationButtons() {
  // Without a window there is no client area to lay out; this lets the public methods be called
  // before creation.
  if (m_hWnd == nullptr) return;
  RECT client{};
  GetClientRect(&client);
  const RovAzovezViewLayout layout = RovAzovezLayoutFor(client.right, client.bottom);
  const RovAzovezControls shown = m_model.Controls(m_owner.TriggerAppAvailable(), m_owner.SensorOrientation());
  for (int i = 0; i < 3; ++i) {
    PlaceViewChild(m_orientation[i], layout.orientation[i]);
    ShowViewChild(m_orientation[i], shown.orientation);
    // Bit 0 decides whether the checks are touched: types 3 passes, types 2 does not, and the
    // radios then keep the checks they had.
    if ((m_model.SensorTypes() & 1) != 0)
      ::SendMessageW(m_orientation[i], BM_SETCHECK,
                     shown.checkedButton == kRovAzovezOrientation1Id + i ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

int CRovAzovezView::RecordingCount() const {
  if (m_list == nullptr) return 0;
  const LRESULT n = ::SendMessageW(m_list, LB_GETCOUNT, 0, 0);
  // LB_ERR is negative and so counts as an empty list.
  return n > 0 ? static_cast<int>(n) : 0;
}

// The list still owns what is returned. An index outside the list gives LB_ERR and thus null.
CRovAzovezRecording* CRovAzovezView::RecordingAt(int index) const {
  if (m_list == nullptr) return nullptr;
  const LRESULT data = ::SendMessageW(m_list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<CRovAzovezRecording*>(data);
}
