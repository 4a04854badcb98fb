/*
 * Draws a picture stretched over the client area and turns mouse input into notifications or
 * selection changes. Pictures from a file, a bitmap or a resource all pass through CopyOf and
 * TakePicture. Once a selector exists, button and move messages go to it, and the control's own
 * click and drag notifications stop. The selector works in client pixels while the control stores
 * the selection in picture pixels, converting with the client and picture sizes of that moment.
 */
#include "foundation/controls/win/interactive_picture_control.h"

#include <windowsx.h>

namespace {

RECT ToRect(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }
PixelRect ToPixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A copy of the image in memory, so no file or resource stays tied to it.
std::unique_ptr<Gdiplus::Bitmap> CopyOf(Gdiplus::Image& image) {
  // GDI+ constructors report failure through the status, so a file that could not be decoded is
  // caught here and gives null.
  if (image.GetLastStatus() != Gdiplus::Ok) return nullptr;
  const UINT w = image.GetWidth();
  const UINT h = image.GetHeight();
  if (w == 0 || h == 0) return nullptr;
  auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics g(copy.get());
  if (g.DrawImage(&image, 0, 0, static_cast<INT>(w), static_cast<INT>(h)) != Gdiplus::Ok) return nullptr;
  return copy;
}

}  // namespace

// The geometry starts from the control's stored selection, read back in client pixels (mode 0), so
// the control must have set m_selection before it creates the selector.
CImageSelector::CImageSelector(CInteractivePictureControl* control)
    : m_control(control), m_geometry(control->ClientSize(), [control] {
        RECT scaled{};
        control->GetSelectionRect(&scaled, 0);
        return ToPixelRect(scaled);
      }()) {
  m_control->Repaint();
}

void CImageSelector::SetSelectionRect(const RECT* rect) {
  if (rect == nullptr) {
    m_geometry.SetSelection(nullptr);
  } else {
    const PixelRect r = ToPixelRect(*rect);
    m_geometry.SetSelection(&r);
  }
  m_control->Repaint();
}

void CImageSelector::PaintOverlay(Gdiplus::Graphics& graphics) {
  if (m_geometry.DragState() == kSelectorInactive) return;
  Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
  // The bars are in client pixels, which suits the graphics OnPaint passes in: it has no world
  // transform.
  for (const PixelRect& bar : m_geometry.OverlayBars()) {
    graphics.FillRectangle(&white, bar.left, bar.top, bar.Width(), bar.Height());
  }
}

LRESULT CImageSelector::OnLButtonDown(int x, int y) {
  // The capture is taken only for a press the geometry accepts; it keeps the moves and the release
  // coming when the pointer leaves the window.
  if (m_geometry.Press(x, y)) ::SetCapture(*m_control);
  return 0;
}

LRESULT CImageSelector::OnLButtonUp(int x, int y) {
  if (m_geometry.Release()) {
    // Released before the dialog is told, so its handler runs without the mouse held by this
    // window.
    if (::GetCapture() == *m_control) ::ReleaseCapture();
    m_control->SetSelectionFromClient(ToRect(m_geometry.Selection()));
  }
  m_control->Repaint();
  return 0;
}

LRESULT CImageSelector::OnMouseMove(int x, int y) {
  if (m_geometry.DragTo(x, y)) m_control->Repaint();
  return 0;
}

BOOL CImageSelector::OnSetCursor() {
  // WM_SETCURSOR carries no mouse position, so it is fetched and mapped to the client pixels the
  // geometry uses.
  POINT p{};
  ::GetCursorPos(&p);
  ::ScreenToClient(*m_control, &p);
  LPCWSTR cursor = nullptr;
  switch (m_geometry.CursorAt(p.x, p.y)) {
    case kCursorNotSet:
      // FALSE makes the control pass the message on, so the default cursor handling applies.
      return FALSE;
    case kCursorSizeNWSE:
      cursor = IDC_SIZENWSE;
      break;
    case kCursorSizeNESW:
      cursor = IDC_SIZENESW;
      break;
    default:
      cursor = IDC_ARROW;
      break;
  }
  ::SetCursor(::LoadCursorW(nullptr, cursor));
  return TRUE;
}

CInteractivePictureControl::CInteractivePictureControl(HWND hWnd) : CWindowsControl(hWnd) {
  vk::controls::EnsureGdiplusStarted();
}

// The window belongs to the control class, which deletes this object when it goes.
CInteractivePictureControl::~CInteractivePictureControl() = default;

CInteractivePictureControl* CInteractivePictureControl::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  wchar_t name[64] = {};
  ::GetClassNameW(hWnd, name, 64);
  // The user data holds a control object only for windows of this class; for another class the
  // cast would give a wild pointer. The comparison ignores case, as window class names do. If the
  // name cannot be read, the buffer stays empty and does not match.
  if (lstrcmpiW(name, GetControlClass().m_wc.lpszClassName) != 0) return nullptr;
  return reinterpret_cast<CInteractivePictureControl*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

// Every loader ends here, failures included: a null picture removes the old one, so a failed load
// leaves the background showing. The swap comes before the repaint, which draws synchronously from
// m_picture.
bool CInteractivePictureControl::TakePicture(std::unique_ptr<Gdiplus::Bitmap> picture, bool repaint) {
  const bool ok = picture != nullptr;
  m_picture = std::move(picture);
  if (repaint) Repaint();
  return ok;
}

bool CInteractivePictureControl::LoadImageFile(const wchar_t* path, bool repaint) {
  // GDI+ must run before the Bitmap below is constructed, hence the check comes first.
  if (!vk::controls::EnsureGdiplusStarted() || path == nullptr) return TakePicture(nullptr, repaint);
  Gdiplus::Bitmap file(path);
  return TakePicture(CopyOf(file), repaint);
}

bool CInteractivePictureControl::SetBitmap(Gdiplus::Bitmap* bitmap, bool repaint) {
  if (bitmap == nullptr) return TakePicture(nullptr, repaint);
  // The control keeps its own copy, so the caller still owns the bitmap it passed.
  return TakePicture(CopyOf(*bitmap), repaint);
}

bool CInteractivePictureControl::LoadImageResource(UINT id, bool repaint) {
  HBITMAP handle = static_cast<HBITMAP>(
      ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (handle == nullptr) return TakePicture(nullptr, repaint);
  std::unique_ptr<Gdiplus::Bitmap> picture;
  {
    // This Bitmap is confined to the block because GDI+ needs the HBITMAP for as long as the
    // Bitmap lives; the handle may be deleted only afterwards.
    Gdiplus::Bitmap fromHandle(handle, nullptr);
    picture = CopyOf(fromHandle);
  }
  ::DeleteObject(handle);
  return TakePicture(std::move(picture), repaint);
}

void CInteractivePictureControl::SetBackgroundColour(COLORREF colour) {
  m_background = colour;
  Repaint();
}

void CInteractivePictureControl::SetDisplayFlags(int value) {
  if (value == 0) {
    // The selection bit is left alone: flags of 7 become 4.
    m_flags &= ~(kPictureFlagsSet | kPictureDragReporting);
    return;
  }
  m_flags |= kPictureFlagsSet;
  // Bits are only added here, so drag reporting stays on until a call with 0. For example, 2 gives
  // flags 3, and a following 1 leaves them at 3.
  if ((value & kPictureDragReporting) != 0) m_flags |= kPictureDragReporting;
}

void CInteractivePictureControl::EnableSelection(const RECT* rect) {
  if ((m_flags & kPictureSelection) != 0) return;
  // Stored before the selector is made, since its constructor reads the selection back through
  // GetSelectionRect.
  m_selection = rect != nullptr ? ToPixelRect(*rect) : PixelRect{};
  m_flags |= kPictureSelection;
  m_selector = std::make_unique<CImageSelector>(this);
}

void CInteractivePictureControl::ClearSelection() {
  if ((m_flags & kPictureSelection) == 0 || !m_selector) return;
  // The selector and its flag stay in place, and the dialog gets no notification for this change.
  m_selector->SetSelectionRect(nullptr);
  m_selection = {};
}

void CInteractivePictureControl::GetSelectionRect(RECT* rect, int mode) const {
  if (rect == nullptr) return;
  *rect = ToRect(mode == 1 ? m_selection : PictureRectToClient(m_selection, ClientSize(), PictureSize()));
}

POINT CInteractivePictureControl::ClientToImage(int pictureWidth, int pictureHeight) const {
  // m_last moves only while no selector is on, because the mouse handlers return early otherwise.
  const PixelPoint p = ClientPointToPicture({m_last.x, m_last.y}, ClientSize(), {pictureWidth, pictureHeight});
  return {p.x, p.y};
}

void CInteractivePictureControl::SetSelectionFromClient(const RECT& rect) {
  // Stored before the notification, which is sent synchronously, so the dialog can call
  // GetSelectionRect from its handler and get the new value.
  m_selection = ClientRectToPicture(ToPixelRect(rect), ClientSize(), PictureSize());
  Notify(kPictureSelectionChanged);
}

PixelSize CInteractivePictureControl::PictureSize() const {
  if (!m_picture) return {};
  return {static_cast<int>(m_picture->GetWidth()), static_cast<int>(m_picture->GetHeight())};
}

PixelSize CInteractivePictureControl::ClientSize() const {
  RECT r{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &r);
  // A client rectangle starts at 0,0, so right and bottom are the width and height; without a
  // window both stay 0.
  return {r.right, r.bottom};
}

// Paints before it returns, so state that OnPaint reads must be updated before this is called.
void CInteractivePictureControl::Repaint() {
  if (m_hWnd == nullptr) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

// Sent, not posted: the dialog's handler has finished when this returns. Control id 1650 with code
// 6 arrives as wParam 6 × 65536 + 1650 = 394866.
void CInteractivePictureControl::Notify(int code) const {
  ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CInteractivePictureControl::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  m_dragging = false;
  return 0;
}

LRESULT CInteractivePictureControl::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  m_picture.reset();
  return 0;
}

// Composes background, picture and overlay in a memory bitmap and copies it over in one step,
// which avoids flicker. An empty client area skips the drawing, but BeginPaint and EndPaint still
// run to validate the window.
LRESULT CInteractivePictureControl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (client.right > 0 && client.bottom > 0) {
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    HBRUSH ownBrush = nullptr;
    HBRUSH brush = nullptr;
    if (m_background == 0) {
      // The dialog's own background, as it answers for itself.
      brush = reinterpret_cast<HBRUSH>(::SendMessageW(GetParent(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(memory),
                                                      reinterpret_cast<LPARAM>(GetParent())));
      if (brush == nullptr) brush = ::GetSysColorBrush(COLOR_BTNFACE);
    } else {
      // The top byte is masked off, so 0x01000000 paints black, while plain 0 selects the dialog's
      // background above.
      ownBrush = ::CreateSolidBrush(m_background & 0xFFFFFF);
      brush = ownBrush;
    }
    ::FillRect(memory, &client, brush);
    // Only the brush created here is deleted; the dialog's and the system's brushes belong to
    // others.
    if (ownBrush != nullptr) ::DeleteObject(ownBrush);
    {
      // The Graphics must be gone before GDI copies from the memory DC and deletes it, hence the
      // block.
      Gdiplus::Graphics graphics(memory);
      if (m_picture) {
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
        // Half-pixel offset makes the stretched picture line up with the client edges; the default
        // is restored below so the overlay bars are not shifted.
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        graphics.DrawImage(m_picture.get(), 0, 0, client.right, client.bottom);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeDefault);
      }
      if (m_selector) m_selector->PaintOverlay(graphics);
    }
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
  }
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

LRESULT CInteractivePictureControl::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (m_selector) return m_selector->OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  m_last = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  Notify(kPictureButtonDown);
  // The flags are read after the dialog has handled the press, so a handler that calls
  // SetDisplayFlags affects this very drag.
  if ((m_flags & kPictureDragReporting) != 0) {
    ::SetCapture(m_hWnd);
    m_dragging = true;
  }
  return 0;
}

LRESULT CInteractivePictureControl::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (m_selector) return m_selector->OnLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  m_last = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  Notify(kPictureButtonUp);
  // The capture is given back only if this window still holds it; another window may have taken it
  // during the drag.
  if ((m_flags & kPictureDragReporting) != 0 && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_dragging = false;
  return 0;
}

LRESULT CInteractivePictureControl::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&) {
  if (m_selector) return m_selector->OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // Moves count only after a press on this control, not when the button was already down on
  // entering it.
  if ((m_flags & kPictureDragReporting) != 0 && m_dragging) {
    m_last = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    Notify(kPictureDragMove);
  }
  return 0;
}

LRESULT CInteractivePictureControl::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  if (!m_selector || !m_selector->OnSetCursor()) bHandled = FALSE;
  return TRUE;
}
