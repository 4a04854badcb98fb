// The course designer's traps on the engine library: a temporary CVKGraphFunc for each flight
// they compute, and the main window's second 3D view's binding for a rabbit's elevation.
//
//   DesignerTrapEngines engines(TheAppData, SystemSimulatorPlatform());
//   designer::RegisterTrapKind(engines);
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "designer/trap_engine.h"
#include "foundation/app_data.h"
#include "simulator/simulator_platform.h"

class CVKGraphDLL;

class DesignerTrapEngines : public designer::TrapEngineSource {
 public:
  DesignerTrapEngines(CAppData& app, SimulatorPlatform& platform) : m_app(app), m_platform(platform) {}

  // The second 3D view's binding, or none (then a temporary one serves).
  void SetSecondView(std::function<CVKGraphDLL*()> secondView) { m_secondView = std::move(secondView); }

  std::unique_ptr<designer::TrapEngine> OpenTemporary() override;
  std::unique_ptr<designer::TrapEngine> OpenSecondView() override;
  const std::vector<std::unique_ptr<ClayRecord>>& Clays() override { return m_app.clays; }
  int ShowMessageBox(const CString& text, const CString& caption, unsigned style) override;

 private:
  CAppData& m_app;
  SimulatorPlatform& m_platform;
  std::function<CVKGraphDLL*()> m_secondView;
};
