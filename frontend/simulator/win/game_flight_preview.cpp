/*
 * Shows the flight of an edited target in a graph view of its own. Create makes the window and
 * sets the scene's extents; each Fly then removes the former path, fills the view's launch record,
 * prepares the target's trap and asks the engine to draw the path. The engine object's number in
 * m_pathObject ties these calls together, with 0 meaning that no path is held.
 */
#include "simulator/win/game_flight_preview.h"

#include <cstring>

#include "foundation/equipment.h"
#include "modes/game_target.h"
#include "simulator/win/system_simulator_platform.h"

CGameFlightPreview::CGameFlightPreview() : CGameFlightPreview(TheAppData, SystemSimulatorPlatform::Instance()) {}

CGameFlightPreview::CGameFlightPreview(CAppData& app, SimulatorPlatform& platform)
    : m_app(app), m_view(std::make_unique<CVKGraphView>(app, platform)) {}

// The path is deleted in the destructor's body, while m_view and its engine still exist.
CGameFlightPreview::~CGameFlightPreview() { Clear(); }

bool CGameFlightPreview::Create(void* parentWindow, int left, int top, int right, int bottom,
                                const CWorldDefinition& layout) {
  const RECT area{left, top, right, bottom};
  HWND window = m_view->Create(static_cast<HWND>(parentWindow), &area);
  if (window == nullptr) return false;
  ::SetWindowLongPtrW(window, GWL_STYLE, ::GetWindowLongPtrW(window, GWL_STYLE) | WS_BORDER);
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  m_view->Render(2);
  m_view->SetWorldExtent(layout);
  return true;
}

void CGameFlightPreview::Clear() {
  // With no path held the engine is not called, so clearing before the first flight or twice in a
  // row does nothing.
  if (m_pathObject != 0) m_view->Engine().Delete(static_cast<std::uint32_t>(m_pathObject), 0);
  m_pathObject = 0;
}

int CGameFlightPreview::Fly(CGameTarget& target) {
  Clear();
  // The target starts at its own start position and flies along the middle of its bounds,
  // without wind, with the first clay of the list.
  LaunchRecord& launch = m_view->Launch();
  // With an empty list or an empty first entry the launch record keeps the clay it already had.
  if (!m_app.clays.empty() && m_app.clays.front()) {
    EngineClayBlock block{};
    m_app.clays.front()->ToEngineClay(block);
    static_assert(sizeof block == sizeof launch.clay, "the clay block");
    std::memcpy(&launch.clay, &block, sizeof block);
  }
  launch.size = kLaunchRecordSize;
  launch.windDirection = 0;
  launch.windSpeed = 0;
  launch.sideways = 0;
  launch.duration = 0;
  launch.head = 1;
  m_view->SetLaunchVariation(0, 0);

  const int trap = target.GetTrapNumber();
  const int error = m_view->PrepareGameTrap(&target, trap, GraphView::kTrapQuiet, nullptr, nullptr);
  if (error == 0) {
    m_view->SetView();
    DrawClayRecord request;
    FillFlightPathRequest(request);
    // The object is remembered only when drawing succeeds; otherwise the number stays 0 from the
    // Clear above and nothing is shown.
    if (m_view->DrawClay(trap, &request) == 0) m_pathObject = static_cast<std::int32_t>(request.object);
  }
  if (m_pathObject != 0) m_view->Engine().ShowObject(*m_view, static_cast<std::uint32_t>(m_pathObject), 0, 1);
  m_view->Repaint();
  // Only the trap's preparation is reported here; a path that was not drawn is seen from
  // PathObject() returning 0.
  return error;
}

void CGameFlightPreview::StandView(const CWorldDefinition& layout, int stand) {
  m_view->SetView();
  m_view->SetCameraToStand(&layout, stand, 0, nullptr, 1.5);
}
