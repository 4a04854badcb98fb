// CourseDesignerSidebar: the course designer's second side panel without its window. Its upper
// part is a small 3D preview of the layout that shows what is selected (the clay flights of
// traps, a game point's bird, a target from its stand); below it one property pane at a time,
// chosen by the canvas or the selection. The window (win/course_designer_sidebar_view.h) gives
// the panes and the messages; the preview and the main window's second view come through
// SideBarPreview (the program's is a CVKGraphView over control 1187).
//
//   CourseDesignerSidebar side(frame, preview, window);   side.SetWorld(&world);
//   side.SelectionChanged(world.GetSelection());         // pane and preview follow
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "data/game_launch.h"
#include "designer/designer_messages.h"
#include "designer/designer_ports.h"
#include "vkgraph.h"
#include "vkgraph_paths.h"

namespace designer {

class World;

// The panes' ids (each a template of the same id) beside designer_messages.h's 311, 314, 318
// and 321.
constexpr int kPaneTargetPicker = 312;
constexpr int kPaneLaunchPoint = 315;
constexpr int kPaneLaunchConfig = 317;
constexpr int kPaneGameProps = 339;

// Where a pane sits in the side bar, and what it is told of the side bar's size.
constexpr int kPaneLeft = 0;
constexpr int kPaneTop = 180;
// The main window's view-arrangement command, which WM_USER+42 with 256 and 512 posts.
constexpr unsigned kViewArrangementCommand = 32957;
// The game preview's engine trap.
constexpr int kGamePreviewTrap = 42;
// The control of pane 339 that says the game point's flight cannot be shown.
constexpr int kGamePreviewFailed = 1769;

// The draw request of a preview flight (44 bytes; the engine's id comes back in its object).
DrawClayRecord MakePreviewDrawRequest();

// What the side bar needs of a game point to show its bird: the point's place and height, and
// its flight as the engine takes it (owned by the game point, valid for the call).
struct GamePreviewFlight {
  float x = 0, y = 0, height = 0;
  const GameFlightHeader* header = nullptr;
  const GameData* request = nullptr;
};

// The preview and the main window's second 3D view.
class SideBarPreview {
 public:
  virtual ~SideBarPreview() = default;
  virtual void StopSimulation() = 0;
  // The layout text as the preview's world (mode 2).
  virtual bool LoadWorldText(const CString& text) = 0;
  // The drawn objects deleted together, the preview invalidated.
  virtual void DeleteObjects() = 0;
  // The engine's id of a drawn flight is kept with the others.
  virtual void KeepObject(std::uint32_t id) = 0;
  // The preview's view current for its engine (VKSetView).
  virtual void SetView() = 0;
  virtual int DrawClay(int trap, DrawClayRecord& request) = 0;
  // The second view launches one trap (no second trap of the pair).
  virtual int LaunchTrapPair(const TrapDefinition& trap, const LaunchRecord& clay) = 0;
  // The preview's engine.
  virtual int DefineTrap(const TrapDefinition& record) = 0;
  virtual int CalibrateTrap(int trap, const ClayParameters& clay) = 0;
  virtual int LaunchTrap(int trap, LaunchRecord& clay) = 0;
  virtual int LaunchGameTrap(int trap, const GameFlightHeader* header, const GameData* request, LaunchRecord& clay) = 0;
  virtual int FreeTrap(int trap) = 0;
  // VKSetView, VKLook, the preview redrawn at once, the same look in the second view.
  virtual void Look(const float eye[3], const float look[3]) = 0;
  virtual void FrontView() = 0;
  virtual void AboveView() = 0;
};

// The side bar's window: its panes, the design view's focus and the main window's commands.
class SideBarWindowSide {
 public:
  virtual ~SideBarWindowSide() = default;
  // Makes the pane of the id with the object (none for ids it has no pane for).
  virtual bool CreatePane(int id, WorldObject* object) = 0;
  virtual void DestroyPane() = 0;
  // Placed at (0, 180), told the side bar's size (WM_USER+1), shown.
  virtual void PlacePane() = 0;
  virtual void SendToPane(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
  virtual void ShowPaneControl(int control, bool show) = 0;
  // The target the target creation page (314) is building.
  virtual LayoutTarget* PaneWorkingTarget() = 0;
  virtual void FocusDesignView() = 0;
  virtual void PostFrameCommand(unsigned command) = 0;
  virtual void* Window() = 0;
};

// What the main window does with a target launched for viewing. Until the main window launches
// for the designer, launches answer -1.
class SideBarLaunches {
 public:
  virtual ~SideBarLaunches() = default;
  virtual void StopFlights() = 0;
  // Trap 1 and trap 2 (null when absent) of a target, after the follow delay.
  virtual int LaunchTrapsForView(const TrapDefinition& first, const LaunchRecord& firstClay,
                                 const TrapDefinition* second, const LaunchRecord* secondClay, float followDelay) = 0;
  // The main window's views follow the launched game target.
  virtual int TrackLaunchedTarget(GameLaunchServices& target, float followDelay) = 0;
};

// Makes the preview as a visible bordered child of the side bar over the rectangle (control
// 1187), its display flags 0x103, the world extents of the main window's loaded layout, rendered
// once. The program's makes a CVKGraphView (simulator/win/side_bar_preview_view.h).
class SideBarPreviewMaker {
 public:
  virtual ~SideBarPreviewMaker() = default;
  virtual std::unique_ptr<SideBarPreview> MakePreview(void* parent, const ClientRect& rect) = 0;
};

// The game points' flights (the game point's own item answers).
class GamePreviewSource {
 public:
  virtual ~GamePreviewSource() = default;
  // False for a game point without a flight.
  virtual bool Describe(WorldObject& game, GamePreviewFlight& flight) = 0;
  // The game point's preview game target with the engine id 42, for a launch (none when it cannot
  // be made); whether it has a flight; without one it has taken the point's start delay.
  virtual GameLaunchServices* PreviewTarget(WorldObject& game, bool& hasFlight) = 0;
};

class CourseDesignerSidebar : public SideBarPort {
 public:
  // The preview may come later (SetPreview); launches and games may be none.
  CourseDesignerSidebar(SideBarPreview* preview, SideBarWindowSide& window, SideBarLaunches* launches,
                        GamePreviewSource* games);
  ~CourseDesignerSidebar() override;
  CourseDesignerSidebar(const CourseDesignerSidebar&) = delete;
  CourseDesignerSidebar& operator=(const CourseDesignerSidebar&) = delete;

  // The designer's World (set by the design view; none before a layout is open).
  void SetWorld(World* world) { m_world = world; }
  void SetPreview(SideBarPreview* preview) { m_preview = preview; }
  World* GetWorld() const { return m_world; }

  // The pane of the id with the object; its id, or 0 when none was made.
  int ShowPane(int id, WorldObject* object);
  int GetPaneId() const { return m_paneId; }
  void OnSelectionChanged(Selection& selection);
  void ClearPreview() override;
  void ShowGamePreview(WorldObject* game);
  void SetCamera(const float eye[3], const float look[3]);
  LayoutTarget* GetCreatingTarget() const { return m_creatingTarget; }
  void ClearCreatingTarget() override { m_creatingTarget = nullptr; }
  bool IsArrangementSwitched() const { return m_arrangementSwitched != 0; }
  // WM_USER+13 (lParam an object or 0), WM_USER+18/+19, WM_USER+42 (wParam 1, 2, 256, 512).
  void OnObjectChanged(WorldObject* object);
  void OnUndoRedo();
  void OnPreviewButton(unsigned button);

  // SideBarPort
  void SelectionChanged(Selection& selection) override { OnSelectionChanged(selection); }
  void ShowTarget(LayoutTarget* target) override;
  void Refresh() override;
  int OpenPane() const override { return m_paneId; }  // 0 when none is open
  void ClosePane() override;
  void ShowPane(int id) override { ShowPane(id, nullptr); }
  void ShowChangingValue(int control, const CString& text) override;
  void ShowChangingNumber(int control, int value) override;
  void ValueFinal(int control) override;
  void TargetsDeleted() override;
  void TrapFlightChanged(WorldObject& trap) override { OnObjectChanged(&trap); }
  LayoutTarget* EditingTarget() override { return m_creatingTarget; }  // the target page 314 builds
  void RebuildPreview() override;
  void PreviewTraps(const std::vector<WorldObject*>& objects) override;
  void PreviewGames(const std::vector<WorldObject*>& objects) override;
  void PreviewTrap(WorldObject* trap) override;
  void ShowGamePreview(WorldObject& game) override { ShowGamePreview(&game); }
  // The game page's point list (1651) selects the point, when that page is open.
  void SelectGamePoint(int point) override;
  int PreviewTarget(LayoutTarget& target) override;
  int LaunchTarget(LayoutTarget& target) override;
  void* SideBarWindow() override { return m_window.Window(); }  // the side bar's own window

 private:
  // The camera at the target's stand looking along its direction; false for an invalid target.
  bool LookFromStand(LayoutTarget& target);
  int LaunchGameTarget(LayoutTarget& target, float followDelay);
  // The one selected object of the World, or none.
  WorldObject* SingleSelected() const;

  SideBarPreview* m_preview;
  SideBarWindowSide& m_window;
  SideBarLaunches* m_launches;
  GamePreviewSource* m_games;
  World* m_world = nullptr;
  int m_paneId = kPaneNone;
  LayoutTarget* m_creatingTarget = nullptr;
  int m_arrangementSwitched = 0;
};

}  // namespace designer
