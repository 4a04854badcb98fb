// The rifle session on the frame's projector views: every view of the group (the pane's and the
// projector window's while it is shown) draws the rifle panels and shows the session's messages.
#include <windows.h>

#include "app/win/frame_rifle.h"
#include "app/win/frame_projector_window.h"
#include "projector/projector_view_group.h"

namespace {
constexpr int kRifleViewsAtMost = 2;
}  // namespace

void FrameRifle::ProjectorSession(ProjectorRifleSession* session) {
  if (!m_made) return;
  // Remembered even if the group has no view yet, so that ProjectorRedraw can hand the session to
  // views that join later. A null session detaches.
  m_projectorSession = session;
  CProjectorViewGroup& group = m_windows.projector.Group();
  for (int i = 0; i < group.Count() && i < kRifleViewsAtMost; ++i)
    group.View(i)->SetSession(session, session != nullptr);
  // The aim point is set apart from the session, so it has to be switched off here or it would
  // outlast the session it belonged to.
  if (session == nullptr) {
    for (int i = 0; i < group.Count(); ++i) group.View(i)->SetAimPoint(0, 0, false);
  }
  group.Redraw(false);
}

void FrameRifle::ProjectorMessage(const CString& text, int seconds, int style) {
  if (!m_made) return;
  m_windows.projector.Group().ShowMessage(text.IsEmpty() ? nullptr : text.GetString(), seconds,
                                          static_cast<unsigned>(style));
}

// A null point switches the aim mark off in all views of the group; otherwise `point` must hold at
// least two floats, x and then y.
void FrameRifle::ProjectorAimPoint(const float* point) {
  if (!m_made) return;
  CProjectorViewGroup& group = m_windows.projector.Group();
  for (int i = 0; i < group.Count(); ++i) {
    if (point != nullptr)
      group.View(i)->SetAimPoint(point[0], point[1], true);
    else
      group.View(i)->SetAimPoint(0, 0, false);
  }
}

void FrameRifle::ProjectorUnblank() {
  if (!m_made) return;
  CProjectorViewGroup& group = m_windows.projector.Group();
  for (int i = 0; i < group.Count(); ++i) group.View(i)->SetBlankScreen(false, true);
}

void FrameRifle::ProjectorRedraw() {
  if (!m_made) return;
  CProjectorViewGroup& group = m_windows.projector.Group();
  for (int i = 0; i < group.Count(); ++i) {
    CProjectorView& view = *group.View(i);
    // Only a view holding another session, or none, is set again; one already attached is left
    // alone and just redrawn. After a detach the remembered pointer is null and nothing is
    // attached.
    if (m_projectorSession != nullptr && view.Session() != m_projectorSession)
      view.SetSession(m_projectorSession, true);
  }
  group.Redraw(false);
}

bool FrameRifle::HasProjector() { return m_made && m_windows.projector.Exists(); }
