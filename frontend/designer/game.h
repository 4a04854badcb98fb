// Game: a game point, where a game target (an animal or bird of the target modes) shows: its kind,
// picture and hit zone, a start delay and optionally a flight, a list of points it moves along.
// Its kinds are those of the user's game list file "velkora.game" when that gives any, else the
// designer's built-in ones.
// On the canvas a green 1 m square; a flight is a green line through its points, and while the
// game point is the selection each further point is a 1 m circle that can be dragged. The height
// slider sets the selected point's height. The side bar's game page edits it through
// GameObjectEditing.
//
//   #Hitzone nato11a,h(0.325 0.76),c(0.325 0.76 0.05 0.05)     only for the lollipop's hit text
//   #Game 0,3, ,1.00,0.05,"rabbit",1,0.35,0.17,0.18, , , , , , , , , ,
//   #Flight "Trap 3",{pos 1, 2, 0},{pos 4, 5, 0:abstime 2}       with a flight only
//   Trap 3,"",1.00,2.00,0.01: DrawTrap 1.00,2.00,0.00,0.00:
//
// Twenty "#Game" pieces, a blank keeping the later pieces in place: 0, launcher number, flight
// name ("Trap n" with a flight), delay (no flight), hit text or radius, kind, image count, width,
// hit x, hit y, eight values of the target modes, a blank, the hit image. The "Trap" line gives
// the engine a launcher at the game point (z at or below 0 written 0.01).
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "designer/course_designer_sidebar.h"
#include "designer/height_slider.h"
#include "designer/plan_shapes.h"
#include "designer/world_object.h"
#include "modes/game_flight.h"
#include "modes/game_list.h"
#include "modes/game_object_editing.h"
#include "platform/core/cstring.h"

class CGameTarget;
class GameModeContext;
class GameRule;

namespace designer {

class Game : public WorldObject, public GameObjectEditing {
 public:
  static constexpr std::uint32_t kPointArgb = 0xE100FF00;
  static constexpr std::uint32_t kDragArgb = 0x8000FF00;
  static constexpr std::uint32_t kFlightArgb = 0xFF00FF00;
  static constexpr std::uint32_t kPreviewArgb = 0xE100AC5F;
  static constexpr int kMaxGamePieces = 20;
  static constexpr int kMaxTrapPieces = 5;
  // A flight point moves only once dragged further than this, metres.
  static constexpr float kDragThreshold = 0.5F;
  static constexpr float kFirstVelocity = 0.3F;
  static constexpr float kTimeStep = 2.0F;
  // The height a "Trap" line gives a game point at or below the ground.
  static constexpr float kGroundTrapHeight = 0.01F;

  // A new game point (the game tool): a rabbit without a flight.
  Game();
  // From the texts after "#Game ", "#Flight " and between "Trap " and its ':'; IsValid says
  // whether the three made a game point.
  Game(const CString& gameText, const CString& flightText, const CString& trapText);
  ~Game() override;

  // The flights and preview targets are the target modes' objects: they need the program's
  // context, which the designer gives once before any game point is made. Without it a game
  // point has no flight.
  static void SetModeContext(const GameModeContext* context);
  static const GameModeContext* GetModeContext();
  // The "#Game" hook of the layout reader: the game point of the texts, an older one (no trap
  // text) placed by the trap its launcher number names.
  static std::unique_ptr<WorldObject> Read(World& world, const CString& gameText, const CString& flightText,
                                           const CString& trapText);

  // ---- the game page's operations ----
  GameList& KindList() override { return m_kinds; }
  double GetDelay() const override { return m_delay; }
  void SetDelay(double seconds) override { m_delay = static_cast<float>(seconds); }
  CGameFlight* Flight() override { return m_flight.get(); }
  const CGameFlight* GetFlight() const { return m_flight.get(); }
  int FrameCount() const override { return m_imageCount; }
  void SetCurrentPoint(int index) override { m_selectedPoint = index; }
  // Appends a point; the first point of a new flight is the game point's own position.
  void AddFlightPoint(double x, double y, double z) override;
  // Down to one point, the flight goes and the game point is a single point again.
  void RemoveFlightPoint(int index) override;
  void GetPoint(double& x, double& y, double& z, int index) override;
  void GetLastPosition(double& x, double& y, double& z) override { GetLastPoint(x, y, z); }
  void GetLastPoint(double& x, double& y, double& z);
  CString GetTargetName() override { return m_kindName; }
  // The page's choice: SelectKind and an undo step.
  void SetKind(const GameListEntry& entry) override;
  void SelectKind(const GameListEntry& entry);
  void Refresh() override;
  void SetSliderPosition(double position) override { m_slider.SetValue(static_cast<int>(position)); }
  void SetSliderMarker(double x, double y) override;
  void ClearPreview() override;
  void ShowGamePreview() override;
  void RepaintCanvas() override { InvalidateView(); }

  // The flight's engine records (none without a flight).
  const GameFlightPoint* GetFlightPoints(int& count) const;
  const GameFlightHeader* GetFlightRequest() const;
  // A new target for the side bar's launch: the kind's picture, the flight copied, so that it
  // outlives the point and its changes. None without the program's context.
  std::unique_ptr<CGameTarget> MakePreviewTarget() const;
  void RebuildPaths();

  // ---- values ----
  int GetLauncherNumberRead() const { return m_launcherRead; }
  const CString& GetHitText() const { return m_hitText; }
  std::optional<float> GetHitRadius() const { return m_hitRadius; }
  float GetWidth() const { return m_width; }
  PlanPoint GetHitCentre() const { return {m_hitX, m_hitY}; }
  const CString& GetHitImage() const { return m_hitImage; }
  int GetSelectedPoint() const { return m_selectedPoint; }
  int GetPointUnderCursor() const { return m_pointUnderCursor; }
  bool IsDraggingPoint() const { return m_dragStart.has_value(); }
  const std::vector<PlanFigure>& GetPaintPath() const { return m_paintPath; }
  const std::vector<PlanFigure>& GetHitPath() const { return m_hitPath; }
  const HeightSlider& Slider() const { return m_slider; }

  // ---- the object ----
  CString GetLayoutLine() const override;
  CString GetHitZoneLine() const override;
  void Paint(DrawList& list) const override;
  void MoveTo(float x, float y, float z) override;
  // The flight moves with the game point.
  void HoldWithin(float leastX, float leastY, float greatestX, float greatestY) override;
  void DrawPreviewAt(DrawList& list, PlanPoint at) const override;
  void DrawDragOutline(DrawList& list, float dx, float dy) const override;
  void CreateDrawingTools() override {}  // nothing to do: the draw list carries the pens and brushes
  void UpdatePenWidths() override {}     // nothing to do: the draw list's pen widths are in pixels
  int HitTest(PlanPoint point) const override;
  bool IsDefined() const override { return m_flight != nullptr; }
  void OnRestore(const UndoRestoreRecord& record) override;
  void OnDragOffset(float dx, float dy) override;
  void OnDragEnd() override;
  void OnWindowCreated() override;
  void OnMoved(const float* dx, const float* dy) override;
  void OnSelectionChanged() override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;
  void OnSliderValue(int value, bool complete) override;
  HeightSlider* GetSlider() override { return &m_slider; }

 private:
  // The kinds a game point offers: the game list file's, or the built-in ones when it gives none.
  void FillKinds();
  void Reset();
  void ReadTrapText(const CString& text);
  void ReadGameText(const CString& text);
  int LauncherNumber() const;
  void PlaceWindow() const;
  void UpdateDrag();
  void DropFlightIfShort();

  HeightSlider m_slider{*this};
  int m_launcherRead = 0;
  float m_delay = 1.0F;
  std::optional<float> m_hitRadius;
  CString m_hitText;
  CString m_kindName;
  int m_imageCount = 1;
  float m_width = 0;
  float m_hitX = 0;
  float m_hitY = 0;
  std::array<std::optional<float>, 8> m_further;
  CString m_hitImage;
  std::unique_ptr<CGameFlight> m_flight;
  GameList m_kinds;
  std::vector<PlanFigure> m_paintPath;
  std::vector<PlanFigure> m_hitPath;
  mutable int m_pointUnderCursor = 0;
  int m_selectedPoint = -1;
  std::optional<PlanPoint> m_dragStart;
  std::optional<PlanPoint> m_dragCurrent;
  std::optional<BearingDistance> m_dragVector;
};

// The game point's maker and "#Game" hook, with the context its flights need.
void RegisterGameKind(const GameModeContext& context);

// The side bar's game points: a game point's place and flight for its preview, and its preview
// game target for a launch (the point's own, replaced at the next launch).
class GamePointPreviews final : public GamePreviewSource {
 public:
  GamePointPreviews();
  ~GamePointPreviews() override;
  GamePointPreviews(const GamePointPreviews&) = delete;
  GamePointPreviews& operator=(const GamePointPreviews&) = delete;

  bool Describe(WorldObject& game, GamePreviewFlight& flight) override;
  GameLaunchServices* PreviewTarget(WorldObject& game, bool& hasFlight) override;
  // The target PreviewTarget made last, launched: the frame follows it as a game target, so it is
  // kept (whatever becomes of its game point) until the next launched one takes its place. None
  // for a target these previews did not make.
  GameRule* Follow(GameLaunchServices& launched);

 private:
  std::unique_ptr<CGameTarget> m_made;
  std::unique_ptr<CGameTarget> m_followed;
};

}  // namespace designer
