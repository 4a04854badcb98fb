// Trap: one clay launcher of a layout: where it stands and throws, how its clay flies (apex,
// speed-and-angle or rabbit), which clay in which colour, and the last flight the engine
// accepted as 26 samples. The trap never computes a flight itself: every change that alters the
// flight goes to the engine (TrapEngineSource), and a change the engine rejects is undone with
// the box "Flight path is impossible.". Written as a "Trap" record, the "DrawTrap" call the
// world script draws and, with a clay, a "#Clay" line.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "designer/height_slider.h"
#include "designer/trap_engine.h"
#include "designer/world_object.h"

namespace designer {

class TrapSideViewWindow;

struct TrapPoint {
  float x = 0;
  float y = 0;
  float z = 0;
};

class Trap : public WorldObject {
 public:
  static constexpr int kSampleCount = 26;
  // The number of a trap that is not (yet) in a World.
  static constexpr int kOutsideWorldNumber = 1337;
  enum FlightMode : std::int32_t { kModeUndefined = -1, kModeApex = 0, kModeSpeedAngle = 1, kModeRabbit = 2 };

  // The default trap of the tool panel: apex mode toward (0, 10, 0), apex at 0.5 m and 0.4 m.
  Trap();
  // From the rest of a "Trap" line.
  explicit Trap(const CString& rest);
  static std::unique_ptr<WorldObject> Make(const CString& rest);
  // The "#Clay" hook: name (blank: none) and colour (hexadecimal), the flight after each.
  static void ReadClay(WorldObject& trap, const CString& name, const CString& colour);
  // Where every trap reaches the engine; none until the program (or a test) registers one.
  static void SetEngineSource(TrapEngineSource* engines);
  static TrapEngineSource* GetEngineSource();

  CString GetLayoutLine() const override;
  // Moves the trap with its aim point; a flight the engine rejects there puts both back.
  void MoveTo(float x, float y, float z) override;
  // The aim point moves with the trap and is held within the limits too; the flight is computed
  // when the World takes the trap.
  void HoldWithin(float leastX, float leastY, float greatestX, float greatestY) override;

  // ---- the engine's records ----
  // Variant 0 the angles (or apex heights) as they are; 1 the low one three times, 2 the centre
  // one, 3 the high one.
  TrapDefinition BuildTrapDefinition(int variant) const;
  LaunchRecord BuildEngineClay() const;
  // The 26 samples of a flight of the variant; empty when the engine rejects it.
  std::vector<ClayPositionRecordEx> ComputeFlightPath(int variant) const;
  // 1, or -1 with the old samples kept when the engine rejects the flight.
  int RecomputeFlight();

  // ---- the flight definition ----
  void SetFlightMode(int mode, const TrapPoint* aim = nullptr);
  void ResetApex();
  void SetLaunchAngle(float angle);
  void SetLaunchAngles(float centre, float lowest, float highest);
  void SetLaunchSpeed(float speed);
  void SetOscillation(float angle, bool clamp);
  void SetBankAngle(float angle) { m_bank = angle; }
  void SetClayName(const CString& name);
  void SetClayColour(std::uint32_t colour) { m_clayColour = colour; }
  void ClearClayColour() { m_clayColour.reset(); }
  // 1 when done or not a rabbit, 0 when the engine rejected the elevation.
  int SetRabbitElevation(float angle);

  // ---- queries ----
  int GetFlightMode() const { return m_mode; }
  const CString& GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  const TrapPoint& GetAim() const { return m_aim; }
  float GetLaunchAngle() const { return m_launchAngle; }
  float GetLowestAngle() const { return m_lowestAngle; }
  float GetHighestAngle() const { return m_highestAngle; }
  float GetLaunchSpeed() const { return m_launchSpeed; }
  float GetApexDistance() const { return m_apexDistance; }
  float GetApexHeight() const { return m_apexHeight; }
  float GetApexLow() const { return m_apexLow; }
  float GetApexHigh() const { return m_apexHigh; }
  float GetOscillation() const { return m_oscillation; }
  float GetBankAngle() const { return m_bank; }
  bool HasAngleRange() const { return m_launchAngle != m_lowestAngle; }
  // The clay name, or "Standard".
  CString GetClayName() const;
  const std::optional<CString>& ClayName() const { return m_clayName; }
  const std::optional<std::uint32_t>& ClayColour() const { return m_clayColour; }
  const std::vector<ClayPositionRecordEx>& Samples() const { return m_samples; }
  // The 1-based position among the World's traps, or kOutsideWorldNumber.
  int GetTrapNumber() const;

  // Samples 0 to 25 with the greatest horizontal distance, resp. height (the first of equals);
  // -1 without samples.
  int FarthestSample() const;
  int HighestSample() const;
  // The horizontal distance, negative when the sample lies straight behind the trap.
  float SignedSampleDistance(int sample) const;
  PlanPoint SideViewPoint(int sample) const;
  // The same of a sample of another flight of this trap (a side view's range flights).
  float SignedDistanceOf(const ClayPositionRecordEx& sample) const;
  PlanPoint SideViewPointOf(const ClayPositionRecordEx& sample) const;
  PlanPoint GetAimHandle() const;

  // ---- the canvas (trap_drawing.cpp) ----
  static constexpr std::uint32_t kBodyArgb = 0xC8FF0000;
  static constexpr std::uint32_t kOrangeArgb = 0xFFFF6A00;
  static constexpr std::uint32_t kHandleArgb = 0xC8FF6A00;
  static constexpr std::uint32_t kWedgeArgb = 0x64FF6A00;
  static constexpr std::uint32_t kDragArgb = 0xC8FF6A00;
  static constexpr std::uint32_t kFrameArgb = 0xFF000000;
  enum HitZone : int {
    kZoneNone = 0,
    kZoneBody = 1,
    kZoneLine = 2,
    kZoneAim = 3,
    kZoneTrack = 4,
    kZoneSwayLow = 5,
    kZoneSwayHigh = 6,
    kZoneTargetBox = 7,
  };
  struct ZoneFigure {
    int zone;
    PlanFigure figure;
  };
  // The drawing path, then the hit path, then the window over the hit path's bounds.
  void BuildDrawingPath();
  void BuildHitPath();
  const std::vector<ZoneFigure>& DrawingPath() const { return m_drawing; }
  const std::vector<ZoneFigure>& HitPath() const { return m_hit; }
  int GetHitZone() const { return m_zone; }
  // The drag's bearing and distance from the trap (after the Ctrl lock); none outside a drag.
  std::optional<BearingDistance> GetDragPolar() const;
  std::optional<float> GetLockedBearing() const { return m_lockedBearing; }
  const HeightSlider& Slider() const { return m_slider; }
  // The trajectory side view's place, and the undo step (code 309) that shows it there again.
  PlanPoint GetSideViewAnchor() const { return m_sideViewAnchor; }
  void SetSideViewAnchor(PlanPoint anchor) { m_sideViewAnchor = anchor; }
  void PushSideViewUndo();
  // The side view's window, from the trap's window creation to its destruction.
  void AttachSideView(TrapSideViewWindow* window);
  TrapSideViewWindow* GetSideViewWindow() const { return m_sideView; }
  // Placement 0 beside the world point (x, y), 1 the point itself, others keep the anchor; then the
  // window moves there (and shows while the trap is the only selection).
  void ShowSideViewAt(float x, float y, int placement);
  // WM_USER+2 of the side view: to its anchor, shown while the trap is the only selection.
  void PlaceSideView();
  void ShowSideView(bool show);
  bool IsSideViewShown() const { return m_sideViewShown; }

  void Paint(DrawList& list) const override;
  bool IsInRect(float left, float bottom, float width, float height) const override;
  void DrawPreviewAt(DrawList& list, PlanPoint at) const override;
  void DrawDragOutline(DrawList& list, float dx, float dy) const override;
  int HitTest(PlanPoint point) const override;
  void OnRestore(const UndoRestoreRecord& record) override;
  void OnDragOffset(float dx, float dy) override;
  void OnDragEnd() override;
  void OnWindowCreated() override;
  void OnMoved(const float* dx, const float* dy) override;
  void OnSelectionChanged() override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;
  void OnMouseLeave() override;
  void OnSliderValue(int value, bool complete) override;
  HeightSlider* GetSlider() override { return &m_slider; }

 private:
  void UpdateDrag();
  void FitWindowToPath() const;
  ZoneFigure SwayHandle(int zone, float tip, float base, float width) const;

  // Everything a rejected change puts back.
  struct FlightState {
    std::int32_t mode;
    TrapPoint aim;
    float direction, launchAngle, launchSpeed, apexDistance, apexHeight, oscillation;
    float lowestAngle, highestAngle, apexLow, apexHigh, bank;
    std::optional<CString> clayName;
  };
  FlightState SaveFlight() const;
  void RestoreFlight(const FlightState& state);
  void SetAimPoint(const TrapPoint& aim);
  void AimDirection();
  bool IsBehind(float bearing) const;
  void ShowImpossible(const wchar_t* text) const;
  void ReadLine(const CString& rest);

  std::int32_t m_mode = kModeUndefined;
  CString m_name;
  TrapPoint m_aim;
  float m_launchAngle = 0;
  float m_launchSpeed = 0;
  float m_apexDistance = 0;
  float m_apexHeight = 0;
  float m_oscillation = 0;
  float m_lowestAngle = 0;
  float m_highestAngle = 0;
  float m_apexLow = 0;
  float m_apexHigh = 0;
  float m_bank = 0;
  std::optional<CString> m_clayName;
  std::optional<std::uint32_t> m_clayColour;
  std::vector<ClayPositionRecordEx> m_samples;

  HeightSlider m_slider{*this};
  std::vector<ZoneFigure> m_drawing;
  std::vector<ZoneFigure> m_hit;
  mutable int m_zone = kZoneNone;
  std::optional<PlanPoint> m_dragStart;
  std::optional<PlanPoint> m_dragPoint;
  std::optional<BearingDistance> m_dragPolar;
  std::optional<float> m_lockedBearing;
  // Where the trajectory side view stands (its undo steps keep it).
  PlanPoint m_sideViewAnchor;
  TrapSideViewWindow* m_sideView = nullptr;
  bool m_sideViewShown = false;
  // The pop-up the trap chose last (the side view, else the height slider): the one a position
  // notice shows again, so that the two never show together.
  bool m_sideViewChosen = false;
};

// Registers the "trap" maker and the "#Clay" hook with the core, and the engine every trap uses.
void RegisterTrapKind(TrapEngineSource& engines);

}  // namespace designer
