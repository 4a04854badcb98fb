/*
 * Turns the World's state into pixels on a back buffer and passes window messages on to the World,
 * which holds the view rectangle and zoom that the drawing reads. A paint message draws nothing on
 * the screen itself: it fills the back buffer and then has the child windows draw over it. The
 * GDI+ drawing object is tied to one back buffer, so it is made again after each layout pass.
 * Objects keep plain pointers to their windows, so the World is detached before those windows are
 * freed.
 */
#include "designer/win/world_window.h"

#include <cmath>

#include "designer/win/draw_list_gdiplus.h"

namespace designer {

namespace {

constexpr COLORREF kGridColour = RGB(178, 178, 178);
constexpr Gdiplus::ARGB kBandFill = 0x647498E1;
constexpr Gdiplus::ARGB kBandOutline = 0xFF3399FF;
constexpr UINT kAnchorText = 100;
constexpr UINT kAnchorCaption = 101;

}  // namespace

WorldWindow::WorldWindow(World& world, DesignSurface& surface)
    : m_world(world), m_surface(surface), m_selectionWindow(world.GetSelection(), surface, *this) {}

WorldWindow::~WorldWindow() {
  // Detaching comes first: it clears each object's host pointer and the World's pointer to this
  // window, which would otherwise dangle once the next line frees the objects' windows.
  m_world.DetachWindows();
  m_objectWindows.clear();
  if (m_hWnd != nullptr) DestroyWindow();
}

HWND WorldWindow::CreateIn(HWND view, const RECT& rect) {
  // GDI+ must be running before Create, because WM_CREATE arrives inside that call and already
  // makes a Graphics object.
  vk::controls::EnsureGdiplusStarted();
  return Create(view, &rect, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
}

// ---- the canvas window's life ----------------------------------------------------------------

LRESULT WorldWindow::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_texts.LoadSubSection(RootMessageSection, L"CourseDesigner");
  m_selectionWindow.Create(m_hWnd, nullptr, nullptr, WS_CHILD);
  CreateGraphics();
  // Makes windows for the objects the World already holds, as children of this one. The result
  // does not report success: it is true when the layout's anchor value is not 0, which calls for
  // the warning.
  const bool anchored = m_world.AttachWindows(this);
  if (anchored) m_texts.ShowMessageBox(m_hWnd, kAnchorText, kAnchorCaption, MB_ICONWARNING);
  return 0;
}

void WorldWindow::OnFinalMessage(HWND) {
  // The objects' windows went before this one's last message.
  m_world.DetachWindows();
  m_objectWindows.clear();
  m_graphics.reset();
}

void WorldWindow::CreateGraphics() {
  // The old object goes first, so it is not kept for a buffer that has been replaced. Without a
  // back buffer m_graphics stays null, which ApplyTransforms allows for.
  m_graphics.reset();
  HDC backBuffer = m_surface.GetBackBuffer();
  if (backBuffer == nullptr) return;
  m_graphics = std::make_unique<Gdiplus::Graphics>(backBuffer);
  ApplyTransform(*m_graphics);
}

void WorldWindow::ApplyTransform(Gdiplus::Graphics& graphics) const {
  const ViewRect& v = m_world.GetViewRect();
  // Appended steps run in the order written: flip y, move the view's top left corner to the
  // origin, zoom; the page scale then turns metres into pixels. With view left -50, top 40, zoom 2
  // and 4 pixels per metre, the point (-40, 30) becomes (-40, -30), (10, 10), (20, 20) and lastly
  // pixel (80, 80). This must agree with World::WorldToClient, which places the grid.
  graphics.ResetTransform();
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  graphics.SetPageScale(static_cast<Gdiplus::REAL>(m_world.GetPixelsPerMetre()));
  graphics.ScaleTransform(1, -1, Gdiplus::MatrixOrderAppend);
  graphics.TranslateTransform(-v.left, v.top, Gdiplus::MatrixOrderAppend);
  graphics.ScaleTransform(m_world.GetZoom(), m_world.GetZoom(), Gdiplus::MatrixOrderAppend);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

void WorldWindow::ApplyTransforms() {
  if (m_graphics) ApplyTransform(*m_graphics);
  if (Gdiplus::Graphics* overlay = m_surface.GetOverlayGraphics()) ApplyTransform(*overlay);
}

// ---- painting --------------------------------------------------------------------------------

void WorldWindow::Draw(const DrawList& list) {
  ExecuteDrawList(list, m_graphics.get(), m_surface.GetOverlayGraphics(), m_world.PixelsToWorld(1));
}

void WorldWindow::DrawPreview(const WorldObject& object, PlanPoint at) {
  DrawList list;
  object.DrawPreviewAt(list, at);
  Draw(list);
}

void WorldWindow::PaintGrid(HDC dc, const RECT& client) const {
  const ViewRect& v = m_world.GetViewRect();
  // Plain GDI works in client pixels and knows nothing of the GDI+ transform, so each line is
  // converted by hand. A pen of width 0 draws one pixel wide at any zoom.
  HPEN pen = ::CreatePen(PS_SOLID, 0, kGridColour);
  HGDIOBJ old = ::SelectObject(dc, pen);
  for (float x : m_world.GridXs()) {
    const ClientPoint p = m_world.WorldToClient(x, v.top);
    ::MoveToEx(dc, p.x, p.y, nullptr);
    ::LineTo(dc, p.x, client.bottom);
  }
  for (float y : m_world.GridYs()) {
    const ClientPoint p = m_world.WorldToClient(v.left, y);
    ::MoveToEx(dc, p.x, p.y, nullptr);
    ::LineTo(dc, client.right, p.y);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(pen);
}

void WorldWindow::PaintBand() {
  HWND overlayWindow = m_surface.GetOverlayWindow();
  Gdiplus::Graphics* overlay = m_surface.GetOverlayGraphics();
  const auto anchor = m_world.GetBandAnchor();
  const auto point = m_world.GetBandPoint();
  // Both ends exist only between the press and the end of the drag. The black fill below wipes the
  // band of the previous paint.
  if (overlayWindow == nullptr || overlay == nullptr || !anchor || !point) return;
  RECT r{};
  ::GetClientRect(overlayWindow, &r);
  ::FillRect(m_surface.GetOverlayDc(), &r, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // The ends are client pixels, but the overlay's drawing object carries the world transform, so
  // they go back to world units first.
  const PlanPoint a = m_world.ClientToWorld(anchor->x, anchor->y);
  const PlanPoint b = m_world.ClientToWorld(point->x, point->y);
  const PlanRect band = NormaliseRect(a.x, a.y, b.x, b.y);
  const Gdiplus::RectF rect(band.left, band.top, band.width, band.height);
  Gdiplus::SolidBrush fill{Gdiplus::Color(kBandFill)};
  overlay->FillRectangle(&fill, rect);
  // The transform scales pen widths too, hence one pixel expressed in world units.
  Gdiplus::Pen outline(Gdiplus::Color(kBandOutline), m_world.PixelsToWorld(1));
  overlay->DrawRectangle(&outline, rect);
}

LRESULT WorldWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  // The empty BeginPaint and EndPaint pair marks the window as painted; without it Windows would
  // keep sending WM_PAINT. The white fill wipes the whole buffer, so each child is then sent
  // WM_PAINT directly, whether or not it has an invalid area.
  PAINTSTRUCT ps;
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  HDC dc = m_surface.GetBackBuffer();
  if (dc == nullptr) return 0;
  RECT client{};
  GetClientRect(&client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  PaintGrid(dc, client);
  // The topmost object is drawn last.
  for (HWND child = ::GetWindow(::GetWindow(m_hWnd, GW_CHILD), GW_HWNDLAST); child != nullptr;
       child = ::GetWindow(child, GW_HWNDPREV)) {
    ::SendMessageW(child, WM_PAINT, 0, 0);
  }
  if (WorldHasCapture()) PaintBand();
  return 0;
}

// ---- the mouse and the layout pass -----------------------------------------------------------

LRESULT WorldWindow::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
  m_world.OnMouseMove();
  return 0;
}

LRESULT WorldWindow::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
  m_world.OnLButtonDown();
  return 0;
}

LRESULT WorldWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
  m_world.OnLButtonUp();
  return 0;
}

LRESULT WorldWindow::OnLayoutArea(UINT, WPARAM, LPARAM lParam, BOOL&) {
  // The pointer belongs to the sender, so this message has to be sent, not posted.
  const auto* area = reinterpret_cast<const RECT*>(lParam);
  if (area == nullptr) return 0;
  const ClientRect r = m_world.OnLayoutArea({area->left, area->top, area->right, area->bottom});
  HDWP positions = ::BeginDeferWindowPos(1);
  positions = ::DeferWindowPos(positions, m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
  ::EndDeferWindowPos(positions);
  // Comes after the World's layout pass, because the transform is built from the view rectangle
  // which that pass has just changed.
  CreateGraphics();
  return 0;
}

// ---- the windows of the objects and of the selection -------------------------------------------

void WorldWindow::CreateObjectWindow(WorldObject& object) {
  if (m_hWnd == nullptr) return;
  auto window = std::make_unique<ObjectWindow>(object, *this, *this);
  // Host and map entry are set before Create, so messages that arrive during creation already find
  // them.
  object.SetHost(window.get());
  m_objectWindows[&object] = std::move(window);
  RECT none{0, 0, 0, 0};
  m_objectWindows[&object]->Create(m_hWnd, &none, nullptr, WS_CHILD | WS_VISIBLE);
}

void WorldWindow::DestroyObjectWindow(WorldObject& object) {
  // The object lets go of its host before the window is freed. Erasing an object that has no
  // window does nothing.
  object.SetHost(nullptr);
  m_objectWindows.erase(&object);
}

HWND WorldWindow::WindowOf(const WorldObject& object) const {
  const auto found = m_objectWindows.find(&object);
  return found == m_objectWindows.end() ? nullptr : found->second->m_hWnd;
}

void WorldWindow::NotifyZoomChanged() {
  // Reaches the selection's window as well, since it is a child of the canvas like the objects'
  // windows.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessageW(child, kMsgZoomChanged, 0, 0);
}

void WorldWindow::SetObjectZOrder(WorldObject& object, bool bottom) {
  // OnPaint follows the z-order, so this decides which object covers which. Nothing is redrawn
  // here; the new order shows at the next paint.
  HWND window = WindowOf(object);
  if (window == nullptr) return;
  ::SetWindowPos(window, bottom ? HWND_BOTTOM : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void WorldWindow::CaptureForSelection() {
  if (m_selectionWindow.m_hWnd != nullptr) ::SetCapture(m_selectionWindow.m_hWnd);
}

bool WorldWindow::SelectionHasCapture() {
  // Asks Windows instead of keeping a flag, so the answer turns false as soon as another window
  // takes the mouse.
  return m_selectionWindow.m_hWnd != nullptr && ::GetCapture() == m_selectionWindow.m_hWnd;
}

void WorldWindow::CaptureForWorld() {
  if (m_hWnd != nullptr) ::SetCapture(m_hWnd);
}

bool WorldWindow::WorldHasCapture() { return m_hWnd != nullptr && ::GetCapture() == m_hWnd; }

// The leading :: picks the Windows function; without it the method would call itself.
void WorldWindow::ReleaseCapture() { ::ReleaseCapture(); }

}  // namespace designer
