// The laser adjustment as the main frame runs it (command 32944, only with the unit open): on a
// layout without anchor points the unit's saved positions decide whether the notice must be
// confirmed first; the current target stops, the laser anchor dialog runs on the current layout
// and, after OK, the unit's saved positions are loaded again and sent to it with the layout's.
#include "app/win/frame_settings_ports.h"
#include "app/win/main_frame.h"
#include "data/laser_positions.h"
#include "data/world_definition.h"
#include "setup/win/laser_adjust_dlg.h"

namespace {

// A position at a point of kind 1 is what the start-position adjustment would override.
bool HasKindOnePosition(const CLaserPositionList& positions) {
  for (int i = 0; i < positions.GetCount(); ++i)
    if (positions.Get(i)->kind == 1) return true;
  return false;
}

}  // namespace

void FrameSettingsPorts::RunLaserAnchor() {
  LayoutEngine* engine = m_frame.UnitLayoutEngine();
  if (engine == nullptr) return;
  CAppData& app = m_frame.App();
  const int mode = m_frame.CurrentLayout().GetAnchorMode();
  if (mode == 0) {
    CLaserPositionList saved(app, false, nullptr);
    saved.LoadFromFile(nullptr, engine->GetUnitSerialNumber());
    if (HasKindOnePosition(saved) && ShowLaserAdjustNotice(m_frame.m_hWnd) != IDOK) return;
  }
  m_frame.StopTarget();
  HWND owner = ::GetActiveWindow();
  if (owner == nullptr) owner = m_frame.m_hWnd;
  if (RunLaserAnchorAdjust(owner, app, m_frame.m_views.mainView, *engine, *m_frame.GetLayout(), mode, nullptr) != IDOK)
    return;
  CLaserPositionList positions(app, true, engine);
  positions.SendToSimulator(*engine, m_frame.GetLayout());
}
