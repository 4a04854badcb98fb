/*
 * Runs the layout editor's window, whose picture is built off screen and copied out in one step. A
 * resize rebuilds the back buffer, hands the new area to the child windows and ends in Refresh,
 * which updates transforms, scroll bars and child positions before painting. Painting goes through
 * Compose: background, canvas, then the overlay's pixels blended on top and wiped for the next
 * round. Input handlers change the World first and then refresh or invalidate the view.
 * SideBarRelay stands between the World and a side bar that may not be attached yet, so its calls
 * work from construction on.
 */
#include "designer/win/layout_design_view.h"

#include <optional>

#include "designer/layout_design_view_core.h"
#include "designer/scenery_kinds.h"
#include "platform/ui_seam.h"

namespace designer {

namespace {

constexpr COLORREF kViewBackground = RGB(112, 112, 112);
constexpr int kDesignAccelerators = 314;

// The region handle travels in the enumeration's LPARAM, and each visible child gets the same one
// to take its own area out of. EnumChildWindows also visits nested children. Returning TRUE keeps
// the enumeration going.
BOOL CALLBACK ClipOverlayChild(HWND child, LPARAM region) {
  if (::IsWindowVisible(child)) ::SendMessageW(child, kMsgClipRegion, 0, region);
  return TRUE;
}

BOOL CALLBACK PlaceCanvasChild(HWND child, LPARAM) {
  ::SendMessageW(child, kMsgObjectMoved, 0, 0);
  return TRUE;
}

}  // namespace

// ---- the overlay ------------------------------------------------------------------------------

Overlay::~Overlay() {
  Release();
  if (m_hWnd != nullptr) DestroyWindow();
}

LRESULT Overlay::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The creation parameter is a void pointer made from a CLayoutDesignView*, so the cast must name
  // exactly that type: the view has several bases, and a cast to one of them would give a wrong
  // address.
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  m_view = static_cast<CLayoutDesignView*>(create->lpCreateParams);
  return 0;
}

// Only marks the window as painted, or Windows would keep sending WM_PAINT. The pixels reach the
// screen through the view's Compose.
LRESULT Overlay::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  ::ValidateRect(m_hWnd, nullptr);
  return 0;
}

// Takes the surface down from the top: the Graphics draws on the Bitmap, and the Bitmap uses the
// DIB's memory, so both go before the DIB. The DIB is selected out of its DC first, because GDI
// does not delete a bitmap that is still selected. Cleared handles let this run again from the
// destructor or the next layout.
void Overlay::Release() {
  m_graphics.reset();
  m_surface.reset();
  if (m_dc != nullptr) {
    ::SelectObject(m_dc, m_oldBitmap);
    ::DeleteDC(m_dc);
    m_dc = nullptr;
  }
  if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
  m_bitmap = nullptr;
}

// lParam points to the view's client rectangle; null is ignored. Each call builds a new surface,
// so a DC or Graphics fetched earlier is no longer valid afterwards. An empty area leaves no
// surface, and GetDc and GetGraphics then return null.
LRESULT Overlay::OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const auto* r = reinterpret_cast<const RECT*>(lParam);
  if (r == nullptr) return 0;
  const int width = r->right - r->left;
  const int height = r->bottom - r->top;
  MoveWindow(r->left, r->top, width, height, FALSE);
  Release();
  if (width <= 0 || height <= 0) return 0;
  // A top-down 32-bit premultiplied surface: GDI+ draws with alpha, the view blends it per pixel.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(m_hWnd);
  m_bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  m_dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(m_hWnd, screen);
  // One failed part drops the others too, so the surface exists whole or not at all.
  if (m_bitmap == nullptr || m_dc == nullptr || bits == nullptr) {
    Release();
    return 0;
  }
  m_oldBitmap = ::SelectObject(m_dc, m_bitmap);
  // The GDI+ bitmap wraps the DIB's own memory, so drawing through m_dc and through m_graphics
  // lands in the same pixels. The stride is four bytes per pixel: a width of 800 gives 3200 bytes
  // per row, with no padding needed.
  m_surface =
      std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
  m_graphics = std::make_unique<Gdiplus::Graphics>(m_surface.get());
  Clear();
  return 0;
}

// A plain GDI fill with black writes zero to all four bytes of a pixel, alpha included, and that
// is what makes the surface transparent.
void Overlay::Clear() {
  if (m_dc == nullptr) return;
  RECT r{};
  GetClientRect(&r);
  ::FillRect(m_dc, &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

// ---- the side bar relay -----------------------------------------------------------------------

void SideBarRelay::SelectionChanged(Selection& selection) {
  if (m_sideBar != nullptr) m_sideBar->SelectionChanged(selection);
}
void SideBarRelay::ShowTarget(LayoutTarget* target) {
  if (m_sideBar != nullptr) m_sideBar->ShowTarget(target);
}
void SideBarRelay::Refresh() {
  if (m_sideBar != nullptr) m_sideBar->Refresh();
}
// Without a side bar the queries give neutral answers: kPaneNone here, null for the editing target
// and the window, -1 for PreviewTarget and LaunchTarget.
int SideBarRelay::OpenPane() const { return m_sideBar != nullptr ? m_sideBar->OpenPane() : kPaneNone; }
void SideBarRelay::ClosePane() {
  if (m_sideBar != nullptr) m_sideBar->ClosePane();
}
void SideBarRelay::ShowPane(int id) {
  if (m_sideBar != nullptr) m_sideBar->ShowPane(id);
}
void SideBarRelay::ShowChangingValue(int control, const CString& text) {
  if (m_sideBar != nullptr) m_sideBar->ShowChangingValue(control, text);
}
void SideBarRelay::ShowChangingNumber(int control, int value) {
  if (m_sideBar != nullptr) m_sideBar->ShowChangingNumber(control, value);
}
void SideBarRelay::ValueFinal(int control) {
  if (m_sideBar != nullptr) m_sideBar->ValueFinal(control);
}
void SideBarRelay::TargetsDeleted() {
  if (m_sideBar != nullptr) m_sideBar->TargetsDeleted();
}
void SideBarRelay::TrapFlightChanged(WorldObject& trap) {
  if (m_sideBar != nullptr) m_sideBar->TrapFlightChanged(trap);
}
LayoutTarget* SideBarRelay::EditingTarget() { return m_sideBar != nullptr ? m_sideBar->EditingTarget() : nullptr; }
void SideBarRelay::RebuildPreview() {
  if (m_sideBar != nullptr) m_sideBar->RebuildPreview();
}
void SideBarRelay::PreviewTraps(const std::vector<WorldObject*>& objects) {
  if (m_sideBar != nullptr) m_sideBar->PreviewTraps(objects);
}
void SideBarRelay::PreviewGames(const std::vector<WorldObject*>& objects) {
  if (m_sideBar != nullptr) m_sideBar->PreviewGames(objects);
}
void SideBarRelay::PreviewTrap(WorldObject* trap) {
  if (m_sideBar != nullptr) m_sideBar->PreviewTrap(trap);
}
void SideBarRelay::ClearPreview() {
  if (m_sideBar != nullptr) m_sideBar->ClearPreview();
}
void SideBarRelay::ShowGamePreview(WorldObject& game) {
  if (m_sideBar != nullptr) m_sideBar->ShowGamePreview(game);
}
void SideBarRelay::SelectGamePoint(int point) {
  if (m_sideBar != nullptr) m_sideBar->SelectGamePoint(point);
}
void SideBarRelay::ClearCreatingTarget() {
  if (m_sideBar != nullptr) m_sideBar->ClearCreatingTarget();
}
int SideBarRelay::PreviewTarget(LayoutTarget& target) {
  return m_sideBar != nullptr ? m_sideBar->PreviewTarget(target) : -1;
}
int SideBarRelay::LaunchTarget(LayoutTarget& target) {
  return m_sideBar != nullptr ? m_sideBar->LaunchTarget(target) : -1;
}
void* SideBarRelay::SideBarWindow() { return m_sideBar != nullptr ? m_sideBar->SideBarWindow() : nullptr; }

// ---- the view ---------------------------------------------------------------------------------

CLayoutDesignView::CLayoutDesignView(const LayoutDesignViewSetup& setup) : m_setup(setup), m_imperial(setup.imperial) {
  // The kinds are registered before the World is built, since its constructor is already given the
  // layout to open.
  RegisterSceneryKinds();
  // setup.files must not be null, as it is dereferenced here. The World receives this view as its
  // host before any window exists, which is why several host methods test m_hWnd.
  m_world = std::make_unique<World>(WorldServices{*setup.files, setup.layoutsFolder, *this, m_sideBar},
                                    setup.nameOrPath, setup.text, setup.mode);
  m_canvas = std::make_unique<WorldWindow>(*m_world, *this);
}

CLayoutDesignView::~CLayoutDesignView() {
  // The window goes first, while m_canvas still exists, because destroying it runs OnDestroy,
  // which uses the canvas.
  if (m_hWnd != nullptr) DestroyWindow();
  m_canvas.reset();  // the World outlives its window
  m_world.reset();
  ReleaseBackBuffer();
}

HWND CLayoutDesignView::CreateIn(HWND parent, const RECT& rect) {
  // GDI+ must be running before the first WM_SIZE, when the overlay creates its GDI+ objects.
  vk::controls::EnsureGdiplusStarted();
  return Create(parent, const_cast<RECT*>(&rect), nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0U,
                this);
}

LRESULT CLayoutDesignView::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_setup.frame != nullptr) m_setup.frame->SetLayoutTitle(m_world->GetLayoutName());
  m_texts.LoadSubSection(RootMessageSection, L"LayoutDesign");
  m_accelerators = ::LoadAcceleratorsW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kDesignAccelerators));
  RECT client{};
  GetClientRect(&client);
  // A new child window starts at the bottom of the z-order, so creating the overlay before the
  // canvas leaves the overlay on top.
  m_overlay.Create(m_hWnd, &client, nullptr, WS_CHILD | WS_VISIBLE, 0, 0U, this);
  m_canvas->CreateIn(m_hWnd, client);
  // The view composes its children itself: its painting must not be clipped by them.
  ModifyStyle(WS_CLIPCHILDREN, 0);
  return 0;
}

LRESULT CLayoutDesignView::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  if (m_canvas && m_canvas->m_hWnd != nullptr) m_canvas->DestroyWindow();
  if (m_overlay.m_hWnd != nullptr) m_overlay.DestroyWindow();
  ReleaseBackBuffer();
  if (m_accelerators != nullptr) ::DestroyAcceleratorTable(m_accelerators);
  m_accelerators = nullptr;
  return 0;
}

void CLayoutDesignView::ReleaseBackBuffer() {
  if (m_backDc != nullptr) {
    ::SelectObject(m_backDc, m_oldBackBitmap);
    ::DeleteDC(m_backDc);
    m_backDc = nullptr;
  }
  if (m_backBitmap != nullptr) ::DeleteObject(m_backBitmap);
  m_backBitmap = nullptr;
  m_backSize = {0, 0};
}

// The bitmap is made compatible with the window's DC, not with m_backDc: a fresh memory DC holds a
// monochrome bitmap and would yield a monochrome buffer.
void CLayoutDesignView::RebuildBackBuffer(int width, int height) {
  ReleaseBackBuffer();
  HDC screen = ::GetDC(m_hWnd);
  m_backDc = ::CreateCompatibleDC(screen);
  m_backBitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(m_hWnd, screen);
  m_oldBackBitmap = ::SelectObject(m_backDc, m_backBitmap);
  m_backSize = {width, height};
}

LRESULT CLayoutDesignView::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const int width = LOWORD(lParam);
  const int height = HIWORD(lParam);
  if (width == 0 || height == 0) return 0;  // minimised: the picture stays as it is
  RebuildBackBuffer(width, height);
  // The children receive a pointer to this local, which is valid only during the call; SendMessage
  // returns after they have handled it.
  RECT client{0, 0, width, height};
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessageW(child, kMsgLayoutArea, 0, reinterpret_cast<LPARAM>(&client));
  Refresh();
  return 0;
}

// Does nothing until the canvas window exists. The transforms come first and the redraw last, so
// the picture shows the new scroll position and zoom with the canvas's children already told to
// move.
void CLayoutDesignView::Refresh() {
  if (m_canvas->m_hWnd == nullptr) return;
  m_canvas->ApplyTransforms();
  SetScrollBars();
  ::EnumChildWindows(m_canvas->m_hWnd, PlaceCanvasChild, 0);
  RedrawViewNow();
}

void CLayoutDesignView::SetScrollBars() {
  const ScrollBarSetting bars[2] = {HorizontalScrollBar(*m_world), VerticalScrollBar(*m_world)};
  const int kinds[2] = {SB_HORZ, SB_VERT};
  for (int i = 0; i < 2; ++i) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    // SIF_DISABLENOSCROLL greys out an unneeded bar instead of hiding it, so the client area keeps
    // its size and no WM_SIZE arises from here.
    info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    info.nMin = bars[i].minimum;
    info.nMax = bars[i].maximum;
    // nPage is unsigned, so a negative page is raised to 0; -5 would otherwise turn into
    // 4294967291.
    info.nPage = static_cast<UINT>(bars[i].page > 0 ? bars[i].page : 0);
    info.nPos = bars[i].position;
    ::SetScrollInfo(m_hWnd, kinds[i], &info, TRUE);
  }
}

void CLayoutDesignView::Compose(HDC target, bool clip) {
  if (m_backDc == nullptr) return;
  RECT client{0, 0, m_backSize.cx, m_backSize.cy};
  HBRUSH grey = ::CreateSolidBrush(kViewBackground);
  ::FillRect(m_backDc, &client, grey);
  ::DeleteObject(grey);
  // Sent, not posted, so the canvas has finished before the overlay is blended over it.
  if (m_canvas->m_hWnd != nullptr) m_canvas->SendMessage(WM_PAINT, 0, 0);
  if (m_overlay.m_hWnd != nullptr) m_overlay.SendMessage(WM_PAINT, 0, 0);
  // The region starts as the whole client area and the overlay's visible children reduce it, so
  // the final copy does not paint over them. SelectClipRgn keeps its own copy, so the region can
  // be deleted at once.
  if (clip && m_overlay.m_hWnd != nullptr) {
    HRGN region = ::CreateRectRgnIndirect(&client);
    ::EnumChildWindows(m_overlay.m_hWnd, ClipOverlayChild, reinterpret_cast<LPARAM>(region));
    ::SelectClipRgn(target, region);
    ::DeleteObject(region);
  }
  if (m_overlay.GetDc() != nullptr) {
    RECT o{};
    m_overlay.GetClientRect(&o);
    // Uses each pixel's own alpha, with colours already multiplied by it. Half-transparent red
    // (128, 0, 0, alpha 128) over the grey 112 gives about 128 + 112 * 127 / 255 = 184 for red and
    // 56 for green and blue.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(m_backDc, 0, 0, o.right, o.bottom, m_overlay.GetDc(), 0, 0, o.right, o.bottom, blend);
    m_overlay.Clear();
  }
  ::BitBlt(target, 0, 0, m_backSize.cx, m_backSize.cy, m_backDc, 0, 0, SRCCOPY);
}

LRESULT CLayoutDesignView::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  Compose(dc, true);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

// wParam carries the caller's DC. No clipping here, so the picture also covers the places under
// the overlay's children.
LRESULT CLayoutDesignView::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
  Compose(reinterpret_cast<HDC>(wParam), false);
  return 0;
}

LRESULT CLayoutDesignView::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL&) {
  std::optional<KeyScroll> scroll;
  if (!PressViewKey(*m_world, static_cast<unsigned>(wParam), scroll)) return 0;
  // Keys that scroll are sent as ordinary scroll messages, so OnScroll moves the view and
  // refreshes it.
  if (scroll) SendMessage(scroll->vertical ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(scroll->code), 0);
  return 0;
}

LRESULT CLayoutDesignView::OnScroll(UINT message, WPARAM wParam, LPARAM, BOOL&) {
  // The thumb position is a signed 16-bit value: 0xFFF6 must arrive as -10, not 65526.
  ScrollView(*m_world, message == WM_VSCROLL, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
  Refresh();
  return 0;
}

LRESULT CLayoutDesignView::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&) {
  // An exact comparison: Ctrl together with Shift or a mouse button does not count. The wheel
  // distance below is signed, so 0xFF88 means -120, one notch back.
  const bool onlyCtrl = LOWORD(wParam) == MK_CONTROL;
  TurnWheel(*m_world, static_cast<short>(HIWORD(wParam)), onlyCtrl, GetCursorPoint());
  Refresh();
  return 0;
}

LRESULT CLayoutDesignView::OnUndoRedo(UINT message, WPARAM, LPARAM, BOOL&) {
  if (message == kMsgUndo) {
    m_world->Undo();
  } else {
    m_world->Redo();
  }
  // The World steps first, so the side bar and the panel hear of the change when it is already
  // done.
  if (HWND sideBar = static_cast<HWND>(m_sideBar.SideBarWindow())) ::SendMessageW(sideBar, message, 0, 0);
  if (m_panel != nullptr) ::SendMessageW(m_panel, message, 0, 0);
  InvalidateView();
  return 0;
}

LRESULT CLayoutDesignView::OnCopyPaste(UINT message, WPARAM, LPARAM, BOOL&) {
  HWND focus = ::GetFocus();
  wchar_t className[16] = {};
  if (focus != nullptr) ::GetClassNameW(focus, className, 16);
  // A focused edit control gets the text command; otherwise, also with no focus at all, the
  // World's selection is copied or pasted.
  if (_wcsicmp(className, L"Edit") == 0) {
    ::SendMessageW(focus, message == kMsgCopy ? WM_COPY : WM_PASTE, 0, 0);
  } else if (message == kMsgCopy) {
    m_world->GetSelection().Copy();
  } else {
    m_world->GetSelection().Paste();
  }
  return 0;
}

// ---- DesignViewHost ---------------------------------------------------------------------------

void CLayoutDesignView::InvalidateView() {
  if (m_hWnd != nullptr) Invalidate(FALSE);
}

void CLayoutDesignView::RedrawViewNow() {
  // Paints before returning, unlike InvalidateView, which leaves the paint to the message queue.
  if (m_hWnd != nullptr) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CLayoutDesignView::FocusView() {
  if (m_hWnd != nullptr) ::SetFocus(m_hWnd);
}

ClientPoint CLayoutDesignView::GetCursorPoint() {
  POINT p{};
  ::GetCursorPos(&p);
  // Coordinates are relative to the canvas, or to the view while the canvas has no window.
  HWND canvas = m_canvas->m_hWnd != nullptr ? m_canvas->m_hWnd : m_hWnd;
  ::ScreenToClient(canvas, &p);
  return {p.x, p.y};
}

// The high bit means the key is down, as of the message being handled.
bool CLayoutDesignView::IsCtrlDown() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

int CLayoutDesignView::ShowMessageBox(const CString& text, const CString& caption, unsigned style) {
  return vk::ui::ShowMessageBoxW(m_hWnd, text.GetString(), caption.GetString(), style);
}

}  // namespace designer
