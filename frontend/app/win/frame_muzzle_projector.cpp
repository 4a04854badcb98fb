// The frame first: windows.h comes after the engine's binding.
#include "app/win/main_frame.h"

#include "app/win/frame_muzzle_projector.h"

#include "projector/win/projector_window.h"

// The remembered pointer is only compared, and followed only if it is still the current view
// window, because the projector window may have gone in the meantime.
FrameMuzzleProjector::~FrameMuzzleProjector() {
  // A dialog that ended without taking its drawing off leaves no callback to this object.
  if (m_installedOn != nullptr && ViewWindow() == m_installedOn) m_installedOn->ClearPaintCallback();
}

CProjectorViewWindow* FrameMuzzleProjector::ViewWindow() {
  CProjectorWindow* window = m_window.Window();
  return window != nullptr ? &window->ViewWindow() : nullptr;
}

CProjectorView* FrameMuzzleProjector::View() {
  CProjectorWindow* window = m_window.Window();
  return window != nullptr ? &window->View() : nullptr;
}

bool FrameMuzzleProjector::Visible() { return m_window.IsVisible(); }  // the projector window is on the wall

void FrameMuzzleProjector::Prepare() {
  CProjectorWindow* window = m_window.Window();
  if (window == nullptr) return;
  // The animation stops before the view is changed, so it cannot draw over the cleared screen.
  window->Core().StopAnimation(true);
  window->View().SetBlankScreen(false, true);
  window->View().SetDisplayMode(0);
}

// Installing remembers the window that took the callback, and removal acts only on that same
// window. Without a projector window both do nothing.
void FrameMuzzleProjector::SetPaintCallback(bool installed) {
  CProjectorViewWindow* view = ViewWindow();
  if (view == nullptr) return;
  if (installed) {
    view->SetPaintCallback(&FrameMuzzleProjector::Paint, this);
    m_installedOn = view;
    view->Invalidate(nullptr, true);
  } else if (m_installedOn == view) {
    view->ClearPaintCallback();
    m_installedOn = nullptr;
  }
}

void FrameMuzzleProjector::Repaint() {
  if (CProjectorViewWindow* view = ViewWindow()) view->Invalidate(nullptr, true);
}

// user is the object passed when the callback was installed. The steps are fetched on each paint,
// so a repaint is enough to show a changed drawing.
void FrameMuzzleProjector::Paint(CProjectorViewWindow*, HDC dc, void* user) {
  auto* self = static_cast<FrameMuzzleProjector*>(user);
  if (self->m_core == nullptr) return;
  PaintSteps(dc, self->m_core->DrawSteps());
}

void FrameMuzzleProjector::PaintSteps(HDC dc, const std::vector<AlignMuzzleDrawStep>& steps) {
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  for (const AlignMuzzleDrawStep& step : steps) {
    const float d = static_cast<float>(step.diameter);
    // A step gives its centre, while GDI+ wants the corner of the bounding box: x 100 with
    // diameter 30 gives left 85.
    const float left = static_cast<float>(step.x) - d / 2;
    const float top = static_cast<float>(step.y) - d / 2;
    // A disc is filled with its colour; a ring is filled only when its fill is not 0.
    if (step.kind == AlignMuzzleDrawStep::kDisc || step.fill != 0) {
      Gdiplus::SolidBrush brush{Gdiplus::Color(step.kind == AlignMuzzleDrawStep::kDisc ? step.colour : step.fill)};
      g.FillEllipse(&brush, left, top, d, d);
    }
    // The outline comes after the fill, which would otherwise cover its inner half.
    if (step.kind == AlignMuzzleDrawStep::kRing) {
      Gdiplus::Pen pen{Gdiplus::Color(step.colour), 1.0f};
      g.DrawEllipse(&pen, left, top, d, d);
    }
  }
}
