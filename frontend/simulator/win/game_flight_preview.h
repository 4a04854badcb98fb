// CGameFlightPreview: the game flight editor's 3D preview (GameFlightPreview) on a graph view
// of its own: the layout's scene, the edited target flown through the engine's game trap and
// its path drawn in the scene.
#pragma once
#include <windows.h>

#include <memory>

#include "modes/game_flight_plan.h"
#include "simulator/win/vk_graph_view.h"

class CGameFlightPreview : public GameFlightPreview {
 public:
  // The program's configuration and engine loader; tests give their own.
  CGameFlightPreview();
  CGameFlightPreview(CAppData& app, SimulatorPlatform& platform);
  ~CGameFlightPreview() override;

  bool Create(void* parentWindow, int left, int top, int right, int bottom, const CWorldDefinition& layout) override;
  int Fly(CGameTarget& target) override;
  void StandView(const CWorldDefinition& layout, int stand) override;
  void FrontView() override { m_view->SetFrontView(); }
  void Clear() override;
  std::int32_t PathObject() const override { return m_pathObject; }

  CVKGraphView& View() { return *m_view; }

 private:
  CAppData& m_app;
  std::unique_ptr<CVKGraphView> m_view;
  std::int32_t m_pathObject = 0;
};
