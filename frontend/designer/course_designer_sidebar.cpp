/*
 * Keeps one property pane and a 3D preview in step with the World's selection. Selection changes,
 * undo and edits arrive as calls, which pick a pane through ShowPane, redraw flights through
 * m_preview and pass the news to the pane as messages. A preview flight is launched in the
 * preview's engine first and drawn afterwards, and the id that comes back is kept so that
 * ClearPreview can delete the drawing. Launching a target for viewing also needs m_launches. The
 * preview, launches, games and World may each be null, and the methods check before using them.
 */
#include "designer/course_designer_sidebar.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "designer/layout_target.h"
#include "designer/selection.h"
#include "designer/target_check.h"
#include "designer/trap.h"
#include "designer/world.h"
#include "foundation/controls/designer_geometry.h"
#include "foundation/equipment.h"

namespace designer {

namespace {

// The eye stands this high over a stand, as a shooter's.
constexpr float kSideBarEyeHeight = 1.6F;

// The launch request of a game bird: the first clay of the list, still air.
LaunchRecord SideBarGameLaunchRequest() { return MakeGameLaunchRequest(Trap::GetEngineSource()); }

// Null for several selected objects as well as for none, so a page is not opened on an arbitrary
// one of them.
WorldObject* SideBarSingleSelected(World* world) {
  if (world == nullptr) return nullptr;
  const std::vector<WorldObject*>& selected = world->GetSelection().Selected();
  return selected.size() == 1 ? selected.front() : nullptr;
}

}  // namespace

// Fields not set here stay zero. Each flight takes a fresh request, so an id from an earlier draw
// is not carried over.
DrawClayRecord MakePreviewDrawRequest() {
  DrawClayRecord request;
  std::memset(&request, 0, sizeof request);
  request.size = 44;
  request.parts = 0x0001;
  request.points = 0x000A;
  request.stipplePattern = 0xF0F0;
  request.stippleRepeat = 0x0001;
  request.lineColour = 7;
  request.curtainColour = 7;
  request.markerColour = 7;
  return request;
}

// The pointers and the window are kept but not owned, so they have to outlive their use here.
CourseDesignerSidebar::CourseDesignerSidebar(SideBarPreview* preview, SideBarWindowSide& window,
                                             SideBarLaunches* launches, GamePreviewSource* games)
    : m_preview(preview), m_window(window), m_launches(launches), m_games(games) {}

CourseDesignerSidebar::~CourseDesignerSidebar() = default;

int CourseDesignerSidebar::ShowPane(int id, WorldObject* object) {
  // An open target list is left alone. Any other pane is destroyed and made again even for the
  // same id, since its object may differ.
  if (id == kPanelTargetList && m_paneId == kPanelTargetList) return kPanelTargetList;
  if (m_paneId != kPaneNone) m_window.DestroyPane();
  // Cleared before the new pane is made, so when CreatePane fails the side bar correctly reports
  // that none is open.
  m_paneId = kPaneNone;
  // The canvas names the pane only; the object pages take the one selected object.
  if (object == nullptr && id != kPanelTargetList && id != kPaneTargetPicker && id != kPaneTargetCreation)
    object = SingleSelected();
  if (id == kPaneNone || !m_window.CreatePane(id, object)) return kPaneNone;
  // The pointer stays set after this pane closes, until ClearCreatingTarget, and
  // OnSelectionChanged relies on that to return to the page.
  if (id == kPaneTargetCreation) m_creatingTarget = m_window.PaneWorkingTarget();
  m_paneId = id;
  m_window.PlacePane();
  m_window.FocusDesignView();
  return id;
}

WorldObject* CourseDesignerSidebar::SingleSelected() const { return SideBarSingleSelected(m_world); }

void CourseDesignerSidebar::ClosePane() {
  if (m_paneId != kPaneNone) m_window.DestroyPane();
  m_paneId = kPaneNone;
}

// A single selected object leaves the open pane as it is. Several show the target list if they can
// form a target, and otherwise close the pane.
void CourseDesignerSidebar::OnSelectionChanged(Selection& selection) {
  if (!selection.IsEmpty()) {
    if (selection.GetCount() > 1) {
      if (selection.CanFormTarget())
        ShowPane(kPanelTargetList, nullptr);
      else
        ClosePane();
    }
    const std::vector<WorldObject*> traps = selection.ObjectsOfKind(kKindTrap);
    if (!traps.empty()) PreviewTraps(traps);
  } else {
    ClearPreview();
    // While a target is being built, an empty selection selects that target again and brings its
    // page back instead of the target list.
    if (m_creatingTarget != nullptr) {
      selection.SelectTarget(m_creatingTarget);
      if (m_paneId != kPaneTargetCreation) ShowPane(kPaneTargetCreation, nullptr);
    } else {
      ShowPane(kPanelTargetList, nullptr);
    }
  }
  // Sent last, so that a pane opened above receives the selection too.
  m_window.SendToPane(kMsgSelectionState, 0, reinterpret_cast<std::intptr_t>(&selection));
}

void CourseDesignerSidebar::ShowTarget(LayoutTarget* target) {
  if (target != nullptr) PreviewTarget(*target);
}

void CourseDesignerSidebar::Refresh() { RebuildPreview(); }

// The message carries the address of the string's own buffer, which is good only while the text
// lives and is unchanged.
void CourseDesignerSidebar::ShowChangingValue(int control, const CString& text) {
  m_window.SendToPane(kMsgValueChanging, static_cast<std::uintptr_t>(control),
                      reinterpret_cast<std::intptr_t>(text.GetString()));
}

// A number such as 12 would be taken for an address by a pane that expects a text.
void CourseDesignerSidebar::ShowChangingNumber(int control, int value) {
  // The other panes read WM_USER+10's lParam as a text.
  if (m_paneId != kPaneLaunchConfig) return;
  m_window.SendToPane(kMsgValueChanging, static_cast<std::uintptr_t>(control), value);
}

void CourseDesignerSidebar::ValueFinal(int control) {
  m_window.SendToPane(kMsgValueFinal, static_cast<std::uintptr_t>(control), 0);
}

void CourseDesignerSidebar::TargetsDeleted() { OnObjectChanged(nullptr); }

// Null stands for deleted targets: the preview stays as it is and only the pane is told.
void CourseDesignerSidebar::OnObjectChanged(WorldObject* object) {
  if (object != nullptr) {
    RebuildPreview();
    // In selection state 2 the preview is cleared again and shows the changed trap alone.
    if (object->GetKind() == kKindTrap && object->GetSelectionState() == 2) {
      ClearPreview();
      PreviewTrap(object);
    }
  }
  m_window.SendToPane(kMsgTargetsDeleted, 0, reinterpret_cast<std::intptr_t>(object));
}

void CourseDesignerSidebar::OnUndoRedo() {
  if (m_world != nullptr) OnSelectionChanged(m_world->GetSelection());
}

// 256 and 512 post the same frame command. They differ in closing the pane or showing the target
// list, and in the flag that records which arrangement is on.
void CourseDesignerSidebar::OnPreviewButton(unsigned button) {
  switch (button) {
    case 1:
      if (m_preview != nullptr) m_preview->FrontView();
      break;
    case 2:
      if (m_preview != nullptr) m_preview->AboveView();
      break;
    case 256:
      m_window.PostFrameCommand(kViewArrangementCommand);
      ClosePane();
      m_arrangementSwitched = 1;
      break;
    case 512:
      m_window.PostFrameCommand(kViewArrangementCommand);
      ShowPane(kPanelTargetList, nullptr);
      m_arrangementSwitched = 0;
      break;
    default:
      break;
  }
}

void CourseDesignerSidebar::RebuildPreview() {
  if (m_preview == nullptr || m_world == nullptr) return;
  m_preview->StopSimulation();
  // The preview gets the layout as text, so it shows unsaved edits and shares no objects with the
  // World. This comes before the flights, which are launched into the loaded world.
  m_preview->LoadWorldText(m_world->WriteLayout());
  Selection& selection = m_world->GetSelection();
  PreviewTraps(selection.ObjectsOfKind(kKindTrap));
  PreviewGames(selection.ObjectsOfKind(kKindGame));
}

void CourseDesignerSidebar::ClearPreview() {
  if (m_preview != nullptr) m_preview->DeleteObjects();
}

// Null entries and other kinds are skipped, so PreviewTarget can pass all of a target's objects.
// An empty list still clears the preview.
void CourseDesignerSidebar::PreviewTraps(const std::vector<WorldObject*>& objects) {
  ClearPreview();
  for (WorldObject* o : objects)
    if (o != nullptr && o->GetKind() == kKindTrap) PreviewTrap(o);
}

void CourseDesignerSidebar::PreviewGames(const std::vector<WorldObject*>& objects) {
  ClearPreview();
  for (WorldObject* o : objects)
    if (o != nullptr && o->GetKind() == kKindGame) ShowGamePreview(o);
}

// Adds a flight without clearing, which lets PreviewTraps show several together.
void CourseDesignerSidebar::PreviewTrap(WorldObject* object) {
  if (m_preview == nullptr || object == nullptr || object->GetKind() != kKindTrap) return;
  const auto& trap = static_cast<const Trap&>(*object);
  const TrapDefinition definition = trap.BuildTrapDefinition(0);
  const LaunchRecord clay = trap.BuildEngineClay();
  m_preview->LaunchTrapPair(definition, clay);
  m_preview->SetView();
  DrawClayRecord request = MakePreviewDrawRequest();
  // The World's numbering is used when there is one; the trap's own number serves only without a
  // World.
  const int number = m_world != nullptr ? m_world->GetTrapNumber(object) : trap.GetTrapNumber();
  // The object id is kept only when drawing returned 0.
  if (m_preview->DrawClay(number, request) == 0) m_preview->KeepObject(request.object);
}

// Sends a number where other panes expect a text, hence the check for the game page.
void CourseDesignerSidebar::SelectGamePoint(int point) {
  if (m_paneId != kPaneGame) return;
  m_window.SendToPane(kMsgValueChanging, static_cast<std::uintptr_t>(kControlGamePoints), point);
}

// Defines a temporary engine trap at the game point, launches the point's flight from it and draws
// the path. Each step runs only if the one before returned 0.
void CourseDesignerSidebar::ShowGamePreview(WorldObject* game) {
  if (m_preview == nullptr || game == nullptr || !game->IsDefined() || m_games == nullptr) return;
  GamePreviewFlight flight;
  if (!m_games->Describe(*game, flight)) return;
  TrapDefinition record;
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  record.trap = kGamePreviewTrap;
  record.position[0] = flight.x;
  record.position[1] = flight.y;
  record.position[2] = flight.height;
  record.flags = kTrapGamePath;
  bool shown = false;
  if (m_preview->DefineTrap(record) == 0) {
    LaunchRecord launch = SideBarGameLaunchRequest();
    if (m_preview->LaunchGameTrap(kGamePreviewTrap, flight.header, flight.request, launch) == 0) {
      m_preview->SetView();
      DrawClayRecord request = MakePreviewDrawRequest();
      if (m_preview->DrawClay(kGamePreviewTrap, request) == 0) {
        m_preview->KeepObject(request.object);
        shown = true;
      }
    }
  }
  // The notice appears when a step failed and is hidden again after a success.
  if (m_paneId == kPaneGameProps) m_window.ShowPaneControl(kGamePreviewFailed, !shown);
  // Freed after success and failure alike, so the next preview can define the same number again.
  m_preview->FreeTrap(kGamePreviewTrap);
}

// PreviewTarget and LaunchTarget both start here, so a target with an invalid composition or no
// stand makes them return -1 before anything is drawn or launched.
bool CourseDesignerSidebar::LookFromStand(LayoutTarget& target) {
  if (!IsValidTargetComposition(target) || target.GetStand() == nullptr) return false;
  const WorldObject& stand = *target.GetStand();
  const float bearing = FromLayoutAngle(target.GetDirection());
  const PlanPoint at = stand.GetPosition2D();
  // A stand at height 0.5 puts the eye at 2.1. The point looked at has the same height, so the
  // view is level, and its distance of 1 only sets the direction.
  const float height = stand.GetZ() + kSideBarEyeHeight;
  const PlanPoint ahead = PointAtBearing(at.x, at.y, bearing, 1.0F);
  const float eye[3] = {at.x, at.y, height};
  const float look[3] = {ahead.x, ahead.y, height};
  SetCamera(eye, look);
  return true;
}

void CourseDesignerSidebar::SetCamera(const float eye[3], const float look[3]) {
  if (m_preview != nullptr) m_preview->Look(eye, look);
}

int CourseDesignerSidebar::PreviewTarget(LayoutTarget& target) {
  if (!LookFromStand(target)) return -1;
  PreviewTraps(target.GetObjects());
  return 0;
}

// Turns the camera, stops earlier flights and then launches, returning 0 or an error. Without
// m_launches the camera has still moved when -1 comes back.
int CourseDesignerSidebar::LaunchTarget(LayoutTarget& target) {
  if (!LookFromStand(target)) return -1;
  if (m_launches == nullptr) return -1;
  m_launches->StopFlights();
  const float followDelay = target.GetFollowDelay(0.0F);
  if (target.HasGame()) return LaunchGameTarget(target, followDelay);
  const auto* first = static_cast<const Trap*>(target.GetTrap(1));
  const auto* second = static_cast<const Trap*>(target.GetTrap(2));
  // If only trap 2 is set, it moves to first and second becomes null, so a lone trap is launched
  // the same way whichever place it holds.
  if (first == nullptr) std::swap(first, second);
  if (first == nullptr) return -1;
  const TrapDefinition firstTrap = first->BuildTrapDefinition(0);
  const LaunchRecord firstClay = first->BuildEngineClay();
  if (second == nullptr) return m_launches->LaunchTrapsForView(firstTrap, firstClay, nullptr, nullptr, followDelay);
  const TrapDefinition secondTrap = second->BuildTrapDefinition(0);
  const LaunchRecord secondClay = second->BuildEngineClay();
  return m_launches->LaunchTrapsForView(firstTrap, firstClay, &secondTrap, &secondClay, followDelay);
}

// Takes game 1 if present, otherwise game 2. A bird with a flight is launched along it; one
// without is launched as a point trap with the list's clay.
int CourseDesignerSidebar::LaunchGameTarget(LayoutTarget& target, float followDelay) {
  WorldObject* game = target.GetGame(1) != nullptr ? target.GetGame(1) : target.GetGame(2);
  if (game == nullptr || m_games == nullptr || m_preview == nullptr) return -1;
  bool hasFlight = false;
  GameLaunchServices* bird = m_games->PreviewTarget(*game, hasFlight);
  if (bird == nullptr) return -1;
  LaunchRecord launch = SideBarGameLaunchRequest();
  TrapDefinition record;
  std::memset(&record, 0, sizeof record);
  if (bird->FillTargetRecord(&record) < 0) return -1;
  // Size, number and position are set after FillTargetRecord, so they replace whatever it wrote
  // there.
  record.size = sizeof record;
  record.trap = kGamePreviewTrap;
  const PlanPoint at = game->GetPosition2D();
  record.position[0] = at.x;
  record.position[1] = at.y;
  record.position[2] = game->GetZ();
  if (!hasFlight) record.flags = kTrapPoint;
  int error = m_preview->DefineTrap(record);
  if (error != 0) return error;
  if (!hasFlight) {
    // Only a point trap is calibrated for the clay, and this happens between defining and
    // launching it.
    error = m_preview->CalibrateTrap(kGamePreviewTrap, launch.clay);
    if (error != 0) return error;
  }
  const GameFlightHeader* header = bird->PrepareLaunch(0.0, 0.0, 0.0);
  if (hasFlight)
    error = m_preview->LaunchGameTrap(kGamePreviewTrap, header, bird->GetLaunchRequest(nullptr), launch);
  else
    error = m_preview->LaunchTrap(kGamePreviewTrap, launch);
  if (error != 0) return error;
  // Reached only after a successful launch, so the views do not follow a bird that never flew.
  return m_launches->TrackLaunchedTarget(*bird, followDelay);
}

}  // namespace designer
