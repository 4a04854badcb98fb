/*
 * Holds the plate's texts and its three fonts, and paints the picture from them. The setters store
 * a value and invalidate the whole view or just the status strip; WM_PAINT then reaches PaintInto,
 * which lays out the client area, makes any font still lacking, has DrawTargetPlate build the draw
 * steps and plays them into an off-screen bitmap. DrawCardSteps is handed this object so it can
 * ask Get for the fonts, so they must exist before the steps are drawn. Fonts are freed on
 * WM_DESTROY and again in the destructor.
 */
#include "modes/win/target_plate_view.h"

#include <memory>
#include <vector>

#include "foundation/win/dialog_helper.h"
#include "modes/rifle_session.h"

namespace {

constexpr int kPlateScreenDpi = 96;

}  // namespace

CTargetPlateView::~CTargetPlateView() { ReleaseFonts(); }

void CTargetPlateView::ReleaseFonts() {
  // Each handle is cleared once deleted, so a second call finds nothing to free and the next paint
  // makes the fonts anew.
  for (HFONT* font : {&m_countdownFont, &m_scoreFont, &m_captionFont}) {
    if (*font != nullptr) ::DeleteObject(*font);
    *font = nullptr;
  }
  m_countdownHeight = 0;
}

HFONT CTargetPlateView::Get(int font) const {
  switch (font) {
    case plate::kCountdownFont:
      // The stock font is only returned, not kept in the member, so the deletes elsewhere touch
      // only fonts created here.
      return m_countdownFont != nullptr ? m_countdownFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    case plate::kCaptionFont:
      return m_captionFont;
    default:
      return m_scoreFont;
  }
}

void CTargetPlateView::Repaint() {
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CTargetPlateView::SetCountdown(int number) {
  // Released at once: a plate hidden when the countdown ends paints no more to release it.
  if (number < 0 && m_countdownFont != nullptr) {
    ::DeleteObject(m_countdownFont);
    m_countdownFont = nullptr;
    m_countdownHeight = 0;
  }
  // The rifle tick gives the same second ten times: a whole-view paint each time kept the
  // window thread painting without a break.
  if (number == m_texts.countdown) return;
  // Stored even without a window; the first paint after creation then shows it.
  m_texts.countdown = number;
  Repaint();
}

void CTargetPlateView::SetCaption(const wchar_t* text) {
  m_texts.caption = text != nullptr ? text : L"";
  Repaint();
}

void CTargetPlateView::SetStatus(const wchar_t* text, bool alarm) {
  if (text != nullptr) {
    m_texts.status = text;
    m_texts.alarm = alarm;
  } else {
    m_texts.status.Empty();
  }
  // The texts are already kept by now; without a window there is merely nothing to invalidate.
  if (m_hWnd == nullptr) return;
  RECT client{};
  GetClientRect(&client);
  const TargetPlateLayout layout = LayOutTargetPlate(client.right, client.bottom, kPlateScreenDpi);
  const RECT strip{static_cast<LONG>(layout.statusStrip.left), static_cast<LONG>(layout.statusStrip.top),
                   static_cast<LONG>(layout.statusStrip.right), static_cast<LONG>(layout.statusStrip.bottom)};
  ::InvalidateRect(m_hWnd, &strip, FALSE);
}

LRESULT CTargetPlateView::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
  Repaint();
  return 0;
}

LRESULT CTargetPlateView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
  ReleaseFonts();
  // Left unhandled so that the default processing of WM_DESTROY still runs.
  handled = FALSE;
  return 0;
}

LRESULT CTargetPlateView::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT ps{};
  // BeginPaint validates the update region even if PaintInto draws nothing; without it Windows
  // would send WM_PAINT again without end.
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  PaintInto(dc, ps.rcPaint);
  ::EndPaint(m_hWnd, &ps);
  return 0;
}

// The whole picture into a caller's device context (a window printed into memory).
LRESULT CTargetPlateView::OnPrintClient(UINT, WPARAM wParam, LPARAM, BOOL&) {
  RECT client{};
  GetClientRect(&client);
  PaintInto(reinterpret_cast<HDC>(wParam), client);
  return 0;
}

void CTargetPlateView::PaintInto(HDC dc, const RECT& dirty) {
  RECT client{};
  GetClientRect(&client);
  const int width = client.right;
  const int height = client.bottom;
  if (width > 0 && height > 0 && EnsureGdiplus()) {
    const TargetPlateLayout layout = LayOutTargetPlate(width, height, ::GetDeviceCaps(dc, LOGPIXELSY));
    if (m_scoreFont == nullptr) m_scoreFont = CDialogHelper::CreateGuiFont(plate::kScoreFontHeight, plate::kTextWeight);
    if (m_captionFont == nullptr)
      m_captionFont = CDialogHelper::CreateGuiFont(plate::kCaptionFontHeight, plate::kTextWeight);
    const RifleTargetScore* group = m_session != nullptr ? m_session->CurrentGroup() : nullptr;
    // A copy, so the cell height measured below goes to this paint only and m_texts keeps just
    // what the setters stored.
    TargetPlateTexts texts = m_texts;
    // The countdown font is made only when there is both a number and a group. With a number but
    // no group, an existing font is simply left for later.
    if (texts.countdown >= 0 && group != nullptr) {
      // Made for the current height: a resized view makes it again.
      if (m_countdownFont != nullptr && m_countdownHeight != layout.countdownFontHeight) {
        ::DeleteObject(m_countdownFont);
        m_countdownFont = nullptr;
      }
      if (m_countdownFont == nullptr) {
        m_countdownFont =
            ::CreateFontW(layout.countdownFontHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, L"Arial");
        m_countdownHeight = layout.countdownFontHeight;
      }
      const Gdiplus::Font font(dc, m_countdownFont);
      texts.countdownCellHeight = font.GetHeight(static_cast<Gdiplus::REAL>(kPlateScreenDpi));
    } else if (texts.countdown < 0 && m_countdownFont != nullptr) {
      ::DeleteObject(m_countdownFont);
      m_countdownFont = nullptr;
      m_countdownHeight = 0;
    }
    std::vector<DrawStep> steps;
    // The steps describe the whole picture in client coordinates, however small the invalid part
    // is; the bitmap's edges cut off the rest.
    DrawTargetPlate(steps, layout, texts, group, m_session != nullptr ? &m_session->Simulation() : nullptr);
    // The status time repaints ten times a second: only the invalid part is drawn and copied.
    const int left = dirty.left < 0 ? 0 : dirty.left;
    const int top = dirty.top < 0 ? 0 : dirty.top;
    // Clipped to the client area: in an 800 by 600 view, a dirty rectangle from (780, 580) to
    // (820, 640) gives a part of 20 by 20 pixels.
    const int partWidth = (dirty.right > width ? width : dirty.right) - left;
    const int partHeight = (dirty.bottom > height ? height : dirty.bottom) - top;
    if (partWidth > 0 && partHeight > 0) {
      Gdiplus::Bitmap picture(partWidth, partHeight, PixelFormat32bppARGB);
      {
        // Scoped so that this Graphics is finished with the bitmap before the bitmap is copied to
        // the screen.
        Gdiplus::Graphics graphics(&picture);
        // Moves the part's corner to the bitmap's origin: with left 780 and top 580, the client
        // point (780, 580) lands on (0, 0).
        graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-left), static_cast<Gdiplus::REAL>(-top));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        DrawCardSteps(graphics, dc, steps, *this);
      }
      Gdiplus::Graphics screen(dc);
      // The size is given explicitly, as GDI+ would otherwise scale the bitmap by the ratio of its
      // resolution to the screen's.
      screen.DrawImage(&picture, left, top, partWidth, partHeight);
    }
  }
}
