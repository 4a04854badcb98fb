/*
 * Passes the course designer's preview calls on to a GraphView that it borrows. Defining,
 * calibrating, launching and freeing traps go straight to that view's engine, while world text,
 * clay drawing and camera go through the view itself. An optional second view receives trap pairs
 * and a copy of the camera pose.
 */
#include "simulator/designer_side_bar_preview.h"

namespace {
// The preview's world is the layout text, not a file.
constexpr int kSideBarWorldMode = GraphView::kWorldIsText;
}  // namespace

void DesignerSideBarPreview::StopSimulation() { m_preview.SimStop(-1); }

bool DesignerSideBarPreview::LoadWorldText(const CString& text) {
  return m_preview.LoadWorld(text.GetString(), kSideBarWorldMode);
}

// The engine objects go first, so the repaint shows the scene without them. The view's scene ids
// are not touched.
void DesignerSideBarPreview::DeleteObjects() {
  m_preview.Objects().DeletePreviews();
  m_preview.Repaint();
}

// Lists the object as a preview, which is what makes the next DeleteObjects remove it.
void DesignerSideBarPreview::KeepObject(std::uint32_t id) {
  m_preview.Objects().AddPreviewId(static_cast<std::int32_t>(id));
}

void DesignerSideBarPreview::SetView() { m_preview.SetView(); }

int DesignerSideBarPreview::DrawClay(int trap, DrawClayRecord& request) {
  const int error = m_preview.DrawClay(trap, &request);
  m_preview.Repaint();
  return error;
}

int DesignerSideBarPreview::LaunchTrapPair(const TrapDefinition& trap, const LaunchRecord& clay) {
  // -1 tells the caller that no pair was launched because there is no second view.
  if (m_second == nullptr) return -1;
  return m_second->LaunchTrapPair(&trap, &clay, nullptr, nullptr, 0, false);
}

int DesignerSideBarPreview::DefineTrap(const TrapDefinition& record) { return m_preview.Engine().DefineTrap(&record); }

int DesignerSideBarPreview::CalibrateTrap(int trap, const ClayParameters& clay) {
  return m_preview.Engine().CalibrateTrap(static_cast<std::uint32_t>(trap), &clay);
}

int DesignerSideBarPreview::LaunchTrap(int trap, LaunchRecord& clay) {
  return m_preview.Engine().LaunchTrap(static_cast<std::uint32_t>(trap), &clay);
}

int DesignerSideBarPreview::LaunchGameTrap(int trap, const GameFlightHeader* header, const GameData* request,
                                           LaunchRecord& clay) {
  return m_preview.Engine().LaunchGameTrap(static_cast<std::uint32_t>(trap), header, request, &clay);
}

int DesignerSideBarPreview::FreeTrap(int trap) { return m_preview.Engine().FreeTrap(static_cast<std::uint32_t>(trap)); }

void DesignerSideBarPreview::Look(const float eye[3], const float look[3]) {
  // Eye first, then look: eye {1,2,3} with look {0,1,0} becomes {1,2,3,0,1,0}.
  const float pose[6] = {eye[0], eye[1], eye[2], look[0], look[1], look[2]};
  // LookFrom selects the view, looks and redraws it.
  m_preview.LookFrom(pose);
  if (m_second != nullptr) m_second->LookFrom(pose);
}

void DesignerSideBarPreview::FrontView() { m_preview.SetFrontView(); }

void DesignerSideBarPreview::AboveView() { m_preview.SetAboveView(); }
