// DesignerSideBarPreview: the course designer side bar's preview on 3D views. The preview view
// shows the layout being designed (its text loaded as the world) with the selection's flights
// drawn in; the main window's second view flies the same traps (none without a main window).
//
//   DesignerSideBarPreview preview(previewView, &mainWindowsSecondView);
//   sideBar.SetPreview(&preview);
#pragma once
#include "designer/course_designer_sidebar.h"
#include "simulator/graph_view.h"

class DesignerSideBarPreview : public designer::SideBarPreview {
 public:
  DesignerSideBarPreview(GraphView& preview, GraphView* second) : m_preview(preview), m_second(second) {}
  void SetSecondView(GraphView* second) { m_second = second; }

  void StopSimulation() override;
  bool LoadWorldText(const CString& text) override;
  void DeleteObjects() override;
  void KeepObject(std::uint32_t id) override;
  void SetView() override;
  int DrawClay(int trap, DrawClayRecord& request) override;
  int LaunchTrapPair(const TrapDefinition& trap, const LaunchRecord& clay) override;
  int DefineTrap(const TrapDefinition& record) override;
  int CalibrateTrap(int trap, const ClayParameters& clay) override;
  int LaunchTrap(int trap, LaunchRecord& clay) override;
  int LaunchGameTrap(int trap, const GameFlightHeader* header, const GameData* request, LaunchRecord& clay) override;
  int FreeTrap(int trap) override;
  void Look(const float eye[3], const float look[3]) override;
  void FrontView() override;
  void AboveView() override;

 private:
  GraphView& m_preview;
  GraphView* m_second;
};
