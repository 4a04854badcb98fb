/*
 * Draws a distance or an angle measured on a plan. Mouse messages go to the MeasurementTool, and
 * Apply carries out the action bits it returns on this window. OnPaint then reads the tool's
 * points and maps them with the host's current zoom and view offset: a line while the second point
 * is missing, a sector with two equal arms once there is a result. The host must come as the
 * window's creation parameter.
 */
#include "foundation/controls/win/measurement_window.h"

#include <cmath>

#include "foundation/app_data.h"
#include "foundation/controls/win/gdiplus_session.h"

namespace {

constexpr Gdiplus::ARGB kLineColour = 0xFF000000;
constexpr Gdiplus::ARGB kTextColour = 0xFE000000;
// Alpha 0x64 is 100 of 255, about 39 percent, so the plan shows through the sector.
constexpr Gdiplus::ARGB kSectorColour = 0x64E1BA1A;
constexpr int kFontPoints = 10;

// Draws one label: a white box outlined in black with the text inside, placed in world units
// and drawn in pixels, so the text keeps its size at every zoom. The face is Arial, or what the
// system's font mapper gives for it.
class LabelPainter {
 public:
  LabelPainter(Gdiplus::Graphics& g, HDC dc, float zoom, PlanPoint translation)
      : m_g(g),
        m_zoom(zoom),
        m_translation(translation),
        m_logFont(LabelFont(dc)),
        m_font(dc, &m_logFont),
        m_outline(Gdiplus::Color(kLineColour), 1),
        m_white(Gdiplus::Color(0xFFFFFFFF)),
        m_text(Gdiplus::Color(kTextColour)) {}

  // The world transform is saved and reset so that text is measured and drawn in pixels, then put
  // back for the lines that follow.
  void Draw(const CString& text, PlanPoint from, float bearing, float distance) {
    Gdiplus::Matrix world;
    m_g.GetTransform(&world);
    m_g.ResetTransform();
    Gdiplus::RectF size;
    m_g.MeasureString(text, text.GetLength(), &m_font, Gdiplus::PointF(0, 0), &size);
    const PlanRect box = LabelRect(m_zoom, from.x, from.y, bearing, distance, size.Height, size.Width);
    // The same mapping as the world transform, done by hand: world 10 at zoom 2 with translation 5
    // gives pixel 25.
    const float left = box.left * m_zoom + m_translation.x;
    const float top = box.top * m_zoom + m_translation.y;
    m_g.FillRectangle(&m_white, left, top, size.Width, size.Height);
    m_g.DrawRectangle(&m_outline, left, top, size.Width, size.Height);
    m_g.DrawString(text, text.GetLength(), &m_font, Gdiplus::PointF(left, top), &m_text);
    m_g.SetTransform(&world);
  }

 private:
  static LOGFONTW LabelFont(HDC dc) {
    LOGFONTW font{};
    // Points to pixels: at 96 dpi, 10 × 96 / 72 rounds to 13. The minus sign asks for character
    // height rather than cell height.
    font.lfHeight = -MulDiv(kFontPoints, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = ANTIALIASED_QUALITY;
    lstrcpynW(font.lfFaceName, L"Arial", LF_FACESIZE);
    return font;
  }

  Gdiplus::Graphics& m_g;
  float m_zoom;
  PlanPoint m_translation;
  // Must stay declared before m_font, which is built from it; members are initialised in
  // declaration order.
  LOGFONTW m_logFont;
  Gdiplus::Font m_font;
  Gdiplus::Pen m_outline;
  Gdiplus::SolidBrush m_white;
  Gdiplus::SolidBrush m_text;
};

}  // namespace

LRESULT MeasurementWindow::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  m_host = static_cast<MeasurementHost*>(create->lpCreateParams);
  // Returning -1 makes the window's creation fail, so painting and mouse handling can use m_host
  // and m_tool without null checks.
  if (m_host == nullptr) return -1;  // nothing to measure on
  vk::controls::EnsureGdiplusStarted();
  m_tool = std::make_unique<MeasurementTool>(*m_host);
  return 0;
}

void MeasurementWindow::Apply(int actions) {
  // Release comes before capture, so a result holding both bits leaves the mouse captured.
  if ((actions & kMeasureRelease) != 0 && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if ((actions & kMeasureCapture) != 0) ::SetCapture(m_hWnd);
  if ((actions & kMeasureEnd) != 0) ::PostMessageW(m_host->GetEndNotifyWindow(), kMeasurementEnd, 0, 0);
  if ((actions & kMeasureRedraw) != 0) {
    // OnPaint erases nothing itself, so the parent is redrawn with its children to clear the
    // previous lines and labels.
    HWND plan = GetParent();
    ::RedrawWindow(plan != nullptr ? plan : m_hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

LRESULT MeasurementWindow::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) {
  Apply(m_tool->OnButtonDown(::GetCapture() == m_hWnd));
  return 0;
}

LRESULT MeasurementWindow::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) {
  Apply(m_tool->OnButtonUp(::GetCapture() == m_hWnd));
  return 0;
}

LRESULT MeasurementWindow::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) {
  Apply(m_tool->OnMouseMove(::GetCapture() == m_hWnd));
  return 0;
}

LRESULT MeasurementWindow::OnSetRect(UINT, WPARAM, LPARAM lParam, BOOL&) {
  const auto* r = reinterpret_cast<const RECT*>(lParam);
  // The rectangle is read through the caller's pointer, so it must still exist when the message is
  // handled.
  if (r != nullptr) MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, TRUE);
  return 0;
}

LRESULT MeasurementWindow::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  const MeasurementTool& tool = *m_tool;
  const float zoom = m_host->GetZoom();
  if (tool.A() && zoom > 0) {
    const bool imperial = TheAppData.ImperialMeasures == 1;
    const PlanPoint a = *tool.A();
    const PlanPoint offset = m_host->GetViewOffset();
    // The plan's coordinates: this window may not sit at the plan's origin.
    POINT origin{0, 0};
    ::MapWindowPoints(m_hWnd, GetParent(), &origin, 1);
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    // GDI+ puts each new transform in front, so points are scaled first and shifted second: x 10
    // at zoom 2, offset 30 and origin 5 gives 20 + 25 = 45.
    g.TranslateTransform(offset.x - static_cast<float>(origin.x), offset.y - static_cast<float>(origin.y));
    g.ScaleTransform(zoom, zoom);
    // The scale also widens the pen, so its width is one pixel converted to world units.
    const Gdiplus::Pen pen{Gdiplus::Color(kLineColour), m_host->PixelsToWorld(1)};
    LabelPainter labels(g, dc, zoom,
                        {offset.x - static_cast<float>(origin.x), offset.y - static_cast<float>(origin.y)});
    if (!tool.B()) {
      if (tool.Current() && tool.Segment()) {
        const PlanPoint c = *tool.Current();
        g.DrawLine(&pen, a.x, a.y, c.x, c.y);
        labels.Draw(FormatMeasuredDistance(tool.Segment()->distance, imperial), a, tool.Segment()->bearing,
                    tool.Segment()->distance);
      }
    } else if (tool.Result()) {
      const PlanPoint b = *tool.B();
      const BearingDistance ab = BearingAndDistance(a.x, a.y, b.x, b.y);
      const float angle = tool.Result()->angle;
      const float r = ab.distance;
      // With AB at bearing 30 and an angle of 40, the pie starts at 90 - 30 = 60 and sweeps -40 to
      // 20, which is bearing 70.
      const Gdiplus::SolidBrush sector{Gdiplus::Color(kSectorColour)};
      // Bearings turn from +y towards +x; GDI+ angles from +x towards +y.
      if (r > 0 && angle != 0) g.FillPie(&sector, a.x - r, a.y - r, 2 * r, 2 * r, 90 - ab.bearing, -angle);
      // Brought back into 0 to 360: 350 + 30 becomes 20, and 10 - 30 becomes 340.
      float toC = ab.bearing + angle;
      if (toC < 0) toC += 360;
      if (toC >= 360) toC -= 360;
      // The second arm is drawn as long as AB, whatever the distance of the third point, so both
      // arms end on the sector's arc.
      const PlanPoint c = PointAtBearing(a.x, a.y, toC, r);
      g.DrawLine(&pen, a.x, a.y, b.x, b.y);
      g.DrawLine(&pen, a.x, a.y, c.x, c.y);
      labels.Draw(FormatMeasuredDistance(r, imperial), a, ab.bearing, r);
      // Half the angle puts the label on the bisector: bearing 350 with angle 30 gives 365,
      // wrapped to 5.
      float middle = ab.bearing + angle / 2;
      if (middle < 0) middle += 360;
      if (middle >= 360) middle -= 360;
      labels.Draw(FormatMeasuredAngle(angle), a, middle, r);
    }
  }
  ::EndPaint(m_hWnd, &ps);
  return 0;
}
