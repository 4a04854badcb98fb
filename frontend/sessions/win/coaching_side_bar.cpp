// The coaching side bar: the page's controls, pictures, scroll bar and release countdown; and the
// media player of the coaching sounds.
#include "sessions/win/coaching_side_bar.h"

#include <windows.h>

#include <objidl.h>
#include <gdiplus.h>
#include <mmsystem.h>

#include "foundation/controls/win/gdiplus_session.h"
#include "sessions/coaching_side_bar_layout.h"

namespace {

// A provisional height for text controls: they are created this tall, then FitText shrinks or
// stretches them to the measured text.
constexpr int kCoachingTextHeight = 300;

RECT CoachingRect(const CoachingPlace& p) { return RECT{p.left, p.top, p.right, p.bottom}; }

}  // namespace

CCoachingSideBar::CCoachingSideBar() : m_panelHelper(std::make_unique<CPanelViewHelper>()) {
  m_messages.LoadSubSection(RootMessageSection, L"Coaching");
  LOGFONTW lf{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  m_font = ::CreateFontIndirectW(&lf);
  lf.lfWeight = FW_BOLD;
  // One and a half times the GUI font's height. The sign survives, so a character height stays
  // one: -12 becomes -18, and -11 becomes -17 because the shift rounds down.
  lf.lfHeight = (lf.lfHeight * 3) >> 1;
  m_boldFont = ::CreateFontIndirectW(&lf);
}

CCoachingSideBar::~CCoachingSideBar() {
  // GDI+ images must be deleted while GDI+ is still running, so the side bar has to be gone before
  // the session ends.
  for (Gdiplus::Image*& picture : m_pictures) {
    delete picture;
    picture = nullptr;
  }
  if (m_font) ::DeleteObject(m_font);
  if (m_boldFont) ::DeleteObject(m_boldFont);
}

int CCoachingSideBar::ClientWidth() const {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  // A client rectangle starts at 0, 0, so its right edge is the width, just as its bottom is the
  // height in ClientHeight.
  return r.right;
}

int CCoachingSideBar::ClientHeight() const {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  return r.bottom;
}

LRESULT CCoachingSideBar::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_messages.LoadSubSection(RootMessageSection, L"Coaching");
  m_messages.SetDialogTexts(m_hWnd);
  m_panelHelper->Attach(m_hWnd);
  return TRUE;
}

LRESULT CCoachingSideBar::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  // Only the scroll range follows a new size. Controls keep the width they were built with until
  // the page is built again.
  UpdateScrollBar();
  return 0;
}

LRESULT CCoachingSideBar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  ::KillTimer(m_hWnd, kCoachReleaseTimer);
  // Left unhandled so that the message goes on to the default processing.
  handled = FALSE;
  return 0;
}

// ---- page building ------------------------------------------------------------------------------

HWND CCoachingSideBar::MakeControl(const wchar_t* className, const CString& text, DWORD style, int id,
                                   const RECT& place) {
  // The shared way to add a control to the page. A control is counted only once its window exists,
  // so the entries below controlCount are the ones Clear has to destroy. Null means the page is
  // full or the window could not be made.
  if (controlCount >= kMaxControls) return nullptr;
  HWND control =
      ::CreateWindowExW(0, className, text.GetString(), WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  m_controls[controlCount++] = control;
  return control;
}

void CCoachingSideBar::Clear() {
  // The countdown belongs to its page: a countdown left running would release whatever target
  // is current when it ran out.
  if (m_hWnd) ::KillTimer(m_hWnd, kCoachReleaseTimer);
  // KillTimer does not remove a timer message already in the queue; with the flag cleared, OnTimer
  // ignores it.
  m_counting = false;
  // The windows go before the pictures, so no picture button is left that could ask to be drawn
  // from a deleted image.
  for (int i = 0; i < controlCount; ++i) {
    if (m_controls[i]) ::DestroyWindow(m_controls[i]);
    m_controls[i] = nullptr;
  }
  for (int i = 0; i < pictureCount; ++i) {
    delete m_pictures[i];
    m_pictures[i] = nullptr;
  }
  controlCount = pictureCount = 0;
  nextTop = kCoachingFirstTop;
  contentHeight = 6;
  // Controls are placed in unscrolled page coordinates, so a new page has to be built at scroll
  // position 0.
  scrollPos = 0;
  nextAnswerId = kCoachFirstAnswer;
  previewSpeed = 0;
}

// Call this after the last control of a page: nextTop has by then moved below all of them and
// gives the content height. A page is built as Clear, the Add methods, then this.
void CCoachingSideBar::FinishPage() {
  contentHeight = CoachingContentHeight(nextTop);
  UpdateScrollBar();
}

void CCoachingSideBar::AddButton(const CString& text, int id) {
  if (controlCount >= kMaxControls) return;
  const CoachingPlace p = CoachingControlPlace(kCoachPlaceButton, nextTop, ClientWidth());
  // A negative id asks for the next answer number. The test for a full page comes first, so a
  // button that cannot be added uses up no number.
  if (id < 0) id = nextAnswerId++;
  HWND button = MakeControl(L"BUTTON", text, BS_PUSHBUTTON | WS_TABSTOP, id, CoachingRect(p));
  if (button) ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  nextTop = p.nextTop;
}

void CCoachingSideBar::AddPreviewButton(int speed) {
  int id = kCoachPreviewButton;
  // At speed 100, or at 0 and below, the button gets the plain id and a click calls Preview(0). At
  // 50 it gets the speed id and a click calls Preview(50). The page holds a single previewSpeed,
  // so the last speed button added decides it for all. A full page returns before the value is
  // changed.
  if (speed != 100 && speed > 0) {
    if (controlCount >= kMaxControls) return;
    previewSpeed = speed;
    id = kCoachSpeedButton;
  }
  AddButton(m_messages.GetText(kCoachPreviewText), id);
}

// A page that needs a choice first adds this button disabled; OnTrapChosen enables it.
void CCoachingSideBar::AddNextButton(bool enabled) {
  if (controlCount >= kMaxControls) return;
  const CoachingPlace p = CoachingControlPlace(kCoachPlaceNextButton, nextTop, ClientWidth());
  HWND button = MakeControl(L"BUTTON", m_messages.GetText(kCoachNextText), BS_PUSHBUTTON | WS_TABSTOP, kCoachNextButton,
                            CoachingRect(p));
  if (button) {
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    ::EnableWindow(button, enabled ? TRUE : FALSE);
  }
  nextTop = p.nextTop;
}

void CCoachingSideBar::AddCheckKillButton() {
  AddButton(m_messages.GetText(kCoachCheckKillText), kCoachCheckKillButton);
}
void CCoachingSideBar::AddCheckHoldButton() {
  AddButton(m_messages.GetText(kCoachCheckHoldText), kCoachCheckHoldButton);
}
void CCoachingSideBar::AddRestartButton() { AddButton(m_messages.GetText(kCoachRestartText), kCoachRestartButton); }

CString CCoachingSideBar::CountdownText(UINT message, int seconds) {
  // The number goes into item 1 of the shared message object, which must be set before the text is
  // fetched.
  m_messages.SetIntItem(1, seconds);
  return m_messages.GetTextWithItems(message);
}

void CCoachingSideBar::AddReleaseButton(const CString& seconds) {
  if (controlCount >= kMaxControls) return;
  // No text means 10 seconds, and a negative number counts as 0. The value is kept because OnTimer
  // measures the countdown against it and puts it back on the button afterwards.
  releaseSeconds = seconds.IsEmpty() ? 10 : CoachingNumber(seconds);
  if (releaseSeconds < 0) releaseSeconds = 0;
  AddButton(CountdownText(kCoachReleaseText, releaseSeconds), kCoachReleaseButton);
}

void CCoachingSideBar::AddTrapChoice(const CString& text, int id, bool group) {
  if (controlCount >= kMaxControls) return;
  const CoachingPlace p = CoachingControlPlace(kCoachPlaceTrapChoice, nextTop, ClientWidth());
  HWND radio =
      MakeControl(L"BUTTON", text, BS_AUTORADIOBUTTON | WS_TABSTOP | (group ? WS_GROUP : 0), id, CoachingRect(p));
  if (radio) ::SendMessageW(radio, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  nextTop = p.nextTop;
}

void CCoachingSideBar::AddTrapChoices(const CString& trapAText, const CString& trapBText) {
  // Only the first choice opens a group. Automatic radio buttons clear the others in their group,
  // so starting one at trap B as well would let both be selected.
  AddTrapChoice(trapAText, kCoachTrapAChoice, true);
  AddTrapChoice(trapBText, kCoachTrapBChoice, false);
}

void CCoachingSideBar::AddSlider() {
  if (controlCount >= kMaxControls) return;
  const CoachingPlace p = CoachingControlPlace(kCoachPlaceSlider, nextTop, ClientWidth());
  // The id is 0 because the slider is never looked up by id: OnHScroll gets its window handle with
  // the message.
  HWND slider = MakeControl(TRACKBAR_CLASSW, CString(), 0, 0, CoachingRect(p));
  if (slider) ::SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 1024));
  nextTop = p.nextTop;
}

// Measures the text in the given font, sizes the control to it and moves nextTop below it. The
// rectangle starts at the control's top on the page, so its bottom is a page coordinate: text 30
// high at top 40 ends at 70, and that is what the next position is computed from.
void CCoachingSideBar::FitText(HWND control, HFONT font, const CString& text, int top) {
  RECT r{kCoachingMargin, top, ClientWidth() - kCoachingMargin, top + kCoachingTextHeight};
  HDC dc = ::GetDC(control);
  // A fresh device context holds the system font, so the control's font must be selected before
  // measuring, and the old one put back before the release.
  HGDIOBJ old = ::SelectObject(dc, font);
  ::DrawTextW(dc, text.GetString(), -1, &r, DT_CALCRECT | DT_WORDBREAK);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  ::SetWindowPos(control, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  nextTop = CoachingTextNextTop(r.bottom);
}

void CCoachingSideBar::AddText(const CString& text) {
  const RECT place{kCoachingMargin, nextTop, ClientWidth() - kCoachingMargin, nextTop + kCoachingTextHeight};
  // If the control cannot be made, FitText is skipped and nextTop stays, so the text leaves no
  // gap.
  HWND control = MakeControl(L"STATIC", text, SS_LEFT, -1, place);
  if (control) FitText(control, m_font, text, nextTop);
}

void CCoachingSideBar::AddTitle(const CString& text) {
  const RECT place{kCoachingMargin, nextTop, ClientWidth() - kCoachingMargin, nextTop + kCoachingTextHeight};
  HWND control = MakeControl(L"STATIC", text, SS_LEFT, -1, place);
  if (control) FitText(control, m_boldFont, text, nextTop);
}

void CCoachingSideBar::AddPicture(const CString& file) {
  if (controlCount >= kMaxControls || pictureCount >= kMaxPictures) return;
  const int top = nextTop;
  // Added before loading, so the early returns below leave just this gap. A picture that loads is
  // placed from the old top, and nextTop is then set anew.
  nextTop += kCoachingPictureGap;
  if (!vk::controls::EnsureGdiplusStarted()) return;
  auto* image = new Gdiplus::Image(file.GetString());
  // The image constructor does not report a failed load itself; the status does. A failure counts
  // as width 0 and takes the same way out as an empty picture.
  const int width = image->GetLastStatus() == Gdiplus::Ok ? static_cast<int>(image->GetWidth()) : 0;
  if (width < 1) {
    delete image;  // the 28 pixels stay as a gap
    return;
  }
  const CoachingPlace p = CoachingPicturePlace(top, ClientWidth(), width, static_cast<int>(image->GetHeight()));
  // The id carries the picture's index, and OnDrawItem subtracts the same base to find the image.
  // The index is therefore taken before pictureCount goes up.
  const int id = kCoachFirstPicture + pictureCount;
  m_pictures[pictureCount++] = image;
  MakeControl(L"BUTTON", CString(), BS_OWNERDRAW, id, CoachingRect(p));
  nextTop = p.nextTop;
}

void CCoachingSideBar::RepaintNow() {
  // Paints the page and its controls before returning instead of waiting for the message loop to
  // get to it.
  if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

LRESULT CCoachingSideBar::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  const int k = static_cast<int>(item->CtlID) - kCoachFirstPicture;
  // Items that are not one of this page's pictures are passed on unhandled.
  if (item->CtlType != ODT_BUTTON || k < 0 || k >= pictureCount || m_pictures[k] == nullptr) {
    handled = FALSE;
    return FALSE;
  }
  RECT client{};
  ::GetClientRect(item->hwndItem, &client);
  const int width = client.right, height = client.bottom;
  HDC memory = ::CreateCompatibleDC(item->hDC);
  // Made from the item's context, not the memory one: a new memory context holds a monochrome
  // bitmap, and a bitmap compatible with that would lose the colours. Drawing off screen first
  // keeps the background fill from flickering.
  HBITMAP bitmap = ::CreateCompatibleBitmap(item->hDC, width, height);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  // The panel's background colour behind a picture's transparent parts.
  COLORREF background = ::GetSysColor(COLOR_BTNFACE);
  HWND parent = ::GetParent(m_hWnd);
  // Asks the parent for its dialog background as if this window were being painted. The brush
  // remains the parent's and must not be deleted here. Without a parent or a readable brush, the
  // button face colour is used.
  auto brush =
      reinterpret_cast<HBRUSH>(parent ? ::SendMessageW(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(memory),
                                                       reinterpret_cast<LPARAM>(m_hWnd))
                                      : 0);
  LOGBRUSH lb{};
  if (brush != nullptr && ::GetObjectW(brush, sizeof lb, &lb) == sizeof lb) background = lb.lbColor;
  {
    // The graphics object lives in its own block so that it is finished and gone before the bitmap
    // is copied and the memory context deleted.
    Gdiplus::Graphics graphics(memory);
    Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(background), GetGValue(background), GetBValue(background)));
    graphics.FillRectangle(&fill, 0, 0, width, height);
    graphics.DrawImage(m_pictures[k], 0, 0, width, height);
  }
  ::BitBlt(item->hDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return TRUE;
}

// ---- scrolling -----------------------------------------------------------------------------------

void CCoachingSideBar::UpdateScrollBar() {
  if (!m_hWnd) return;
  const CoachingScrollBar bar = CoachingScrollRange(contentHeight, ClientHeight());
  if (!bar.update) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // With SIF_DISABLENOSCROLL a bar that is not needed is greyed rather than hidden, so the client
  // width the controls are laid out to does not change with the page length.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = bar.maximum;
  info.nPage = static_cast<UINT>(bar.page);
  info.nPos = scrollPos;
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  ::EnableScrollBar(m_hWnd, SB_VERT, bar.enabled ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

LRESULT CCoachingSideBar::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // The thumb position in the message has 16 bits and is read as signed. The result is a
  // difference, not a new position: from 100, a change of 20 gives 120.
  const int d = CoachingScrollChange(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), scrollPos, contentHeight,
                                     ClientHeight());
  if (d != 0) {
    // The contents move against the scroll direction, hence -d below. The child windows move along
    // with them, so position and controls must change by the same amount.
    scrollPos += d;
    ::SetScrollPos(m_hWnd, SB_VERT, scrollPos, TRUE);
    ::ScrollWindowEx(m_hWnd, 0, -d, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  }
  return 0;
}

// ---- the user's actions --------------------------------------------------------------------------

LRESULT CCoachingSideBar::OnHScroll(UINT, WPARAM, LPARAM lParam, BOOL&) {
  HWND slider = reinterpret_cast<HWND>(lParam);
  // A null handle means the message came from the window's own scroll bar, not from a slider.
  if (slider == nullptr || script == nullptr) return 0;
  // The position is read from the slider itself, since the message carries it only for some kinds
  // of movement.
  script->OnSlider(static_cast<int>(::SendMessageW(slider, TBM_GETPOS, 0, 0)));
  return 0;
}

void CCoachingSideBar::OnReleaseClicked() {
  // The start time is what the countdown is measured from. The timer merely asks every 50 ms how
  // much is left, so late or dropped ticks do not lengthen it. The button is disabled meanwhile,
  // so a second click cannot start the count again.
  releaseStart = tickCount();
  m_counting = true;
  ::SetTimer(m_hWnd, kCoachReleaseTimer, 50, nullptr);
  ::EnableWindow(::GetDlgItem(m_hWnd, kCoachReleaseButton), FALSE);
  if (script != nullptr) script->StartRelease();
}

LRESULT CCoachingSideBar::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (wParam != kCoachReleaseTimer) {
    handled = FALSE;
    return 0;
  }
  if (!m_counting) {  // a tick of a countdown that has ended
    ::KillTimer(m_hWnd, kCoachReleaseTimer);
    return 0;
  }
  HWND button = ::GetDlgItem(m_hWnd, kCoachReleaseButton);
  const CoachingCountdown c = CoachingCountdownTick(tickCount(), releaseStart, releaseSeconds);
  if (!c.done) {
    if (button) ::SetWindowTextW(button, CountdownText(kCoachCountdownText, c.secondsLeft).GetString());
    return 0;
  }
  ::KillTimer(m_hWnd, kCoachReleaseTimer);
  // The countdown is ended before the script is called, so a tick that arrives during Release
  // cannot release a second time.
  m_counting = false;
  if (script != nullptr) script->Release();
  if (button) {
    ::SetWindowTextW(button, CountdownText(kCoachReleaseText, releaseSeconds).GetString());
    ::EnableWindow(button, TRUE);
  }
  return 0;
}

void CCoachingSideBar::OnTrapChosen(int id) {
  // The script gets the trap as an offset from the first choice, so trap A is 0.
  if (script != nullptr) script->SelectTrap(id - kCoachTrapAChoice, true);
  ::EnableWindow(::GetDlgItem(m_hWnd, kCoachNextButton), TRUE);
}

LRESULT CCoachingSideBar::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  // Buttons send other notifications through the same message; only clicks act.
  if (HIWORD(wParam) != BN_CLICKED) {
    handled = FALSE;
    return 0;
  }
  const int id = LOWORD(wParam);
  switch (id) {
    case kCoachPreviewButton:
      if (script != nullptr) script->Preview(0);
      break;
    case kCoachSpeedButton:
      if (script != nullptr) script->Preview(previewSpeed);
      break;
    case kCoachNextButton:
    case kCoachCheckKillButton:
    case kCoachCheckHoldButton:
    // These answers do the same as Next and the two check buttons: the script is asked for the
    // next page and is not told which button was clicked.
    case kCoachFirstAnswer:
    case kCoachFirstAnswer + 1:
    case kCoachFirstAnswer + 2:
      if (script != nullptr) script->NextPage();
      break;
    case kCoachRestartButton:
      if (script != nullptr) script->Restart();
      break;
    case kCoachReleaseButton:
      OnReleaseClicked();
      break;
    case kCoachTrapAChoice:
    case kCoachTrapBChoice:
      OnTrapChosen(id);
      break;
    default:  // the pictures and the fourth and later answers do nothing
      handled = FALSE;
      break;
  }
  return 0;
}

// ---- the media player ----------------------------------------------------------------------------

void CMciMediaPlayer::PlayMedia(const CString& path) {
  wchar_t full[500] = {};
  // The player is given a full path, so the file is resolved against the current directory here. A
  // failure here or on opening sets lastResult to -1.
  if (::GetFullPathNameW(path.GetString(), 500, full, nullptr) == 0) {
    lastResult = -1;
    return;
  }
  MCI_OPEN_PARMSW open{};
  open.lpstrDeviceType = L"mpegvideo";
  open.lpstrElementName = full;
  // MCI_WAIT makes the command finish before it returns, so the device id read below is valid.
  if (::mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) !=
      0) {
    lastResult = -1;
    return;
  }
  const MCIDEVICEID device = open.wDeviceID;
  MCI_PLAY_PARMS play{};
  play.dwFrom = 0;
  // Waits until the sound has ended, which blocks the calling thread for its whole length. The
  // result is 1 when it played and -2 when the file opened but did not play.
  lastResult =
      ::mciSendCommandW(device, MCI_PLAY, MCI_FROM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&play)) == 0 ? 1 : -2;
  // Reached after a failed play too, since a device that was opened has to be closed either way.
  MCI_GENERIC_PARMS close{};
  ::mciSendCommandW(device, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
}
