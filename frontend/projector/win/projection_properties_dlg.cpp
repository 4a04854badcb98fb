/*
 * Shows the projection properties dialog and paints its dot on the projector view. Button clicks,
 * OK and Cancel included, go to the core, which ends the dialog through Close. While the dialog is
 * open the view window calls PaintDot with the dialog as user pointer, and the core supplies the
 * dot's position. Without a view window the dialog still runs, but no callback is set.
 */
#include "projector/win/projection_properties_dlg.h"

#include <iterator>
#include <utility>

#include "foundation/controls/win/gdiplus_session.h"
#include "foundation/win/show_help.h"
#include "projector/win/projector_view_window.h"
#include "foundation/win/dialog_helper.h"

namespace {

// Wingdings arrows of the four buttons: down, up, right, left.
constexpr std::pair<int, wchar_t> kPropertiesArrows[] = {
    {kPropertiesDown, 0xEA}, {kPropertiesUp, 0xE9}, {kPropertiesRight, 0xE8}, {kPropertiesLeft, 0xE7}};

}  // namespace

CProjectionPropertiesDlg::CProjectionPropertiesDlg(CAppData& app, GraphView& simulator, CProjectorViewWindow* view)
    : m_viewWindow(view), m_core(app, simulator, view != nullptr ? &view->View() : nullptr, *this) {}

CProjectionPropertiesDlg::~CProjectionPropertiesDlg() {
  if (m_arrowFont != nullptr) ::DeleteObject(m_arrowFont);
}

INT_PTR CProjectionPropertiesDlg::DoModal(HWND owner) { return CDialogImpl<CProjectionPropertiesDlg>::DoModal(owner); }

LRESULT CProjectionPropertiesDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
  m_helper.Attach(m_hWnd);
  m_section.LoadSubSection(RootMessageSection, L"ProjectionProperties");
  m_section.SetDialogTexts(m_hWnd);
  SetWindowText(m_section.GetText(1));
  m_arrowFont = CreateArrowFont(kArrowFontHeight);
  for (size_t i = 0; i < std::size(kPropertiesArrows); ++i) {
    const auto [id, glyph] = kPropertiesArrows[i];
    const wchar_t caption[2] = {glyph, 0};
    SetDlgItemText(id, caption);
    ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_arrowFont), TRUE);
    m_arrows[i].SubclassDlgItem(m_hWnd, id);
  }
  // Set before the core opens, so a repaint during Open can already reach PaintDot; the core must
  // be able to answer DotPixel by then.
  if (m_viewWindow != nullptr) m_viewWindow->SetPaintCallback(&CProjectionPropertiesDlg::PaintDot, this);
  m_core.Open();
  CenterWindow(GetParent());
  return TRUE;
}

LRESULT CProjectionPropertiesDlg::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  if (HIWORD(wParam) != BN_CLICKED) {
    handled = FALSE;
    return 0;
  }
  m_core.OnCommand(LOWORD(wParam));
  return 0;
}

LRESULT CProjectionPropertiesDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  // The view window may outlive the dialog, so its callback must be cleared before the pointer to
  // this object goes stale.
  if (m_viewWindow != nullptr) m_viewWindow->ClearPaintCallback();
  for (CRepeatingButton& arrow : m_arrows)
    if (arrow.m_hWnd != nullptr) arrow.UnsubclassWindow();
  return 0;
}

void CProjectionPropertiesDlg::ShowHelp(const wchar_t* page) { ShowHelpPage(page); }

void CProjectionPropertiesDlg::PaintDot(CProjectorViewWindow*, HDC dc, void* user) {
  auto* self = static_cast<CProjectionPropertiesDlg*>(user);
  PixelPoint dot;
  // A false answer means there is no dot to draw, and the frame is left as it is.
  if (!self->m_core.DotPixel(dot)) return;
  constexpr int d = ProjectionPropertiesCore::kDotDiameter;
  Gdiplus::Graphics g(dc);
  Gdiplus::SolidBrush red{Gdiplus::Color(ProjectionPropertiesCore::kDotArgb)};
  // The ellipse is given by its box's top left corner, so half the diameter is taken off to centre
  // it. With a diameter of 10 and a dot at (100, 50) the box starts at (95, 45); an odd diameter
  // rounds the half down.
  g.FillEllipse(&red, dot.x - d / 2, dot.y - d / 2, d, d);
}
