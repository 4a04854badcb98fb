// The trap on the canvas: which part the mouse finds where, the aim handle's drag with and without
// Ctrl, the sway handles' clamp, the release that changes nothing, the target box's swap, the
// pop-ups per part, the height slider's values and the labels' units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "designer/scenery_kinds.h"
#include "designer/trap.h"
#include "designer/trap_panels.h"
#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

// A World of traps (and stands) over a view of 100 x 75 m at 8 pixels a metre, with windows whose
// messages reach the objects; the engine flies each clay 25 m along its aim.
struct TrapCanvas {
  DesignerFixture f;
  TestTrapEngines engines;
  std::unique_ptr<World> world;

  explicit TrapCanvas(const wchar_t* text) {
    RegisterSceneryKinds();
    RegisterTrapKind(engines);
    f.windows.deliver = true;
    world = f.Open(text);
    world->AttachWindows(&f.windows);
    world->SetViewRect({-50, 37.5F, 100, 75});
  }
  Trap* TrapAt(int n) const { return dynamic_cast<Trap*>(world->GetTrap(n)); }
  void CursorAt(float x, float y) { f.view.cursor = world->WorldToClient(x, y); }
  int Zone(Trap& trap, float x, float y) {
    CursorAt(x, y);
    trap.HitTest(world->GetCursorWorldPoint());
    return trap.GetHitZone();
  }
  void Press(Trap& trap, float x, float y) {
    CursorAt(x, y);
    ASSERT_EQ(trap.HitTest(world->GetCursorWorldPoint()), 1) << x << "," << y;
    trap.OnMouseDown();
  }
  void Move(Trap& trap, float x, float y) {
    CursorAt(x, y);
    trap.OnMouseMove();
  }
  void Release(Trap& trap, float x, float y) {
    Move(trap, x, y);
    trap.OnMouseUp();
    if (world->GetSelection().IsDragging()) world->GetSelection().OnLButtonUp();
  }
  void SelectOnly(Trap* trap) {
    world->GetSelection().SelectOnly(trap, true);
    trap->SetSelectionState(2);
  }
  int Steps() const { return world->GetUndoIndex() + 1; }
};

// A speed-and-angle trap at the origin throwing north: its aim handle lies 25 m out.
const wchar_t* const kNorthTrap = L"Trap 1,\"N\",0,0,0,0,10,0,0,12,12,12,0,20,0: DrawTrap 0,0,0,360:\r\n";

TEST(DesignerTrapCanvas, ThePartUnderTheMouse) {
  TrapCanvas c(kNorthTrap);
  Trap& trap = *c.TrapAt(1);
  ASSERT_EQ(trap.GetAimHandle().y, 25.0F);
  struct Case {
    float x, y;
    int zone;
  };
  // Unselected: body, line and aim only.
  for (const Case& k :
       {Case{0, 0, 1}, Case{0.3F, 0.3F, 1}, Case{0, 5, 2}, Case{0, 25, 3}, Case{3, 12, 0}, Case{0, 30, 0}})
    EXPECT_EQ(c.Zone(trap, k.x, k.y), k.zone) << k.x << "," << k.y;
  // Selected: the ground track under the line never takes it; the sway handles beside the middle.
  c.SelectOnly(&trap);
  for (const Case& k :
       {Case{0, 0, 1}, Case{0, 5, 2}, Case{0, 25, 3}, Case{-1.2F, 12.05F, 5}, Case{1.2F, 12.05F, 6}, Case{4, 12, 0}})
    EXPECT_EQ(c.Zone(trap, k.x, k.y), k.zone) << k.x << "," << k.y;
  // Where only the track runs (the line stops 0.4 m short of the aim handle's centre, the handle
  // is 0.4 m wide, and the tolerance is 5 px): a turned flight shows it.
  c.engines.backwards = true;
  ASSERT_EQ(trap.RecomputeFlight(), 1);
  EXPECT_EQ(c.Zone(trap, 0, -10), 4);
}

TEST(DesignerTrapCanvas, CtrlKeepsTheAimBearingAndFlipsBehind) {
  TrapCanvas c(kNorthTrap);
  Trap& trap = *c.TrapAt(1);
  c.SelectOnly(&trap);
  c.f.view.ctrl = true;
  c.Press(trap, 0, 25);
  ASSERT_EQ(trap.GetHitZone(), Trap::kZoneAim);
  EXPECT_EQ(trap.GetLockedBearing().value_or(-1), 0.0F);
  c.Move(trap, 3, 20);
  EXPECT_NEAR(trap.GetDragPolar()->bearing, 0, 1e-3);
  EXPECT_NEAR(trap.GetDragPolar()->distance, 20, 1e-3);
  c.Move(trap, 2, -10);
  EXPECT_NEAR(trap.GetDragPolar()->bearing, 180, 1e-3);
  EXPECT_NEAR(trap.GetDragPolar()->distance, 10, 1e-3);
  // Without Ctrl the lock goes and the drag follows the cursor.
  c.f.view.ctrl = false;
  c.Move(trap, 10, 10);
  EXPECT_FALSE(trap.GetLockedBearing());
  EXPECT_NEAR(trap.GetDragPolar()->bearing, 45, 1e-3);
  const int steps = c.Steps();
  c.Release(trap, 10, 10);
  // The flight now heads north-east, toward the released point; one step.
  EXPECT_NEAR(trap.GetDirection(), 45, 1e-3);
  EXPECT_EQ(c.Steps(), steps + 1);
  EXPECT_EQ(trap.GetHitZone(), Trap::kZoneNone);
}

TEST(DesignerTrapCanvas, SwayHandlesClampByThePreviousSway) {
  TrapCanvas c(kNorthTrap);
  Trap& trap = *c.TrapAt(1);
  c.SelectOnly(&trap);
  c.Press(trap, 1.2F, 12.05F);
  ASSERT_EQ(trap.GetHitZone(), Trap::kZoneSwayHigh);
  auto toward = [&](float bearing) {
    const PlanPoint q = PointAtBearing(0, 0, bearing, 12);
    c.Move(trap, q.x, q.y);
    return trap.GetOscillation();
  };
  EXPECT_NEAR(toward(200), 0, 0.5);    // past the far side from a small sway: 0
  EXPECT_NEAR(toward(60), 120, 0.5);   // twice the angle from the direction
  EXPECT_NEAR(toward(100), 180, 0.5);  // past the far side from a wide sway: 180
  // The launch configuration pane's sway slider takes the number itself.
  ASSERT_FALSE(c.f.sideBar.changingNumbers.empty());
  EXPECT_EQ(c.f.sideBar.changingNumbers.back(), (std::pair<int, int>{1586, 180}));
  EXPECT_EQ(c.f.sideBar.changingNumbers.front(), (std::pair<int, int>{1586, 0}));
  const int steps = c.Steps();
  const PlanPoint end = PointAtBearing(0, 0, 100, 12);
  c.Release(trap, end.x, end.y);
  EXPECT_EQ(c.Steps(), steps + 1);
  EXPECT_NE(c.world->GetUndoText(c.world->GetUndoIndex()).Find(L",180.00,20.00,"), -1);
}

// A received layout's trap asks for a sway of a billion degrees (the drawing's wedge would take
// 2e8 points, 1.6 GB in a 32-bit program) and stands 1e8 m out: read, the sway is what the pane's
// slider and the handles give (0 to 180), the trap stands on the limit with its aim moved along,
// and its wedge has the points of a 180-degree sway.
TEST(DesignerTrapCanvas, AFilesSwayAndPlaceAreHeldToWhatTheMouseGives) {
  struct Case {
    const wchar_t* line;
    float sway, x, aimX;
  };
  const Case cases[] = {
      {L"Trap 1,\"W\",0,0,0,0,10,0,0,12,12,12,1000000000,20,0: DrawTrap 0,0,0,360:\r\n", 180, 0, 0},
      {L"Trap 1,\"W\",0,0,0,0,10,0,0,12,12,12,-40,20,0: DrawTrap 0,0,0,360:\r\n", 0, 0, 0},
      {L"Trap 1,\"W\",100000000,0,0,100000000,10,0,0,12,12,12,30,20,0: DrawTrap 0,0,0,360:\r\n", 30, 250, 250},
      {L"Trap 1,\"W\",0,0,0,1e30,10,0,0,12,12,12,30,20,0: DrawTrap 0,0,0,360:\r\n", 30, 0, 250},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::wstring(k.line));
    TrapCanvas c(k.line);
    Trap* trap = c.TrapAt(1);
    ASSERT_NE(trap, nullptr);
    EXPECT_FLOAT_EQ(trap->GetOscillation(), k.sway);
    EXPECT_FLOAT_EQ(trap->GetPosition2D().x, k.x);
    EXPECT_FLOAT_EQ(trap->GetAim().x, k.aimX);
    c.SelectOnly(trap);
    trap->BuildDrawingPath();
    size_t points = 0;
    for (const Trap::ZoneFigure& figure : trap->DrawingPath()) points += figure.figure.points.size();
    EXPECT_LT(points, 400u);
  }
}

TEST(DesignerTrapCanvas, AnAimReleasedWithinFivePixelsChangesNothing) {
  TrapCanvas c(L"");
  Trap* trap = static_cast<Trap*>(c.world->AddObject(std::make_unique<Trap>(), true));
  ASSERT_EQ(trap->GetFlightMode(), Trap::kModeApex);
  c.SelectOnly(trap);
  const int steps = c.Steps();
  // 8 pixels a metre: 0.5 m are 4 pixels, 0.75 m are 6.
  c.Press(*trap, 0, 10);
  ASSERT_EQ(trap->GetHitZone(), Trap::kZoneAim);
  c.Release(*trap, 0.5F, 10);
  EXPECT_EQ(trap->GetFlightMode(), Trap::kModeApex);
  EXPECT_EQ(c.Steps(), steps);
  EXPECT_EQ(trap->GetAim().x, 0.0F);
  c.Press(*trap, 0, 10);
  c.Release(*trap, 0.75F, 10);
  EXPECT_EQ(trap->GetFlightMode(), Trap::kModeSpeedAngle);
  EXPECT_EQ(c.Steps(), steps + 1);
  EXPECT_NEAR(trap->GetAim().x, 0.75F, 1e-4);
}

TEST(DesignerTrapCanvas, TheTargetBoxSwapsTheTargetsTraps) {
  TrapCanvas c(
      L"Stand \"S\",0,-20,0,360: DrawStand 0,-20,0,360,0:\r\n"
      L"Trap 1,\"R\",0,0,0,0,10,0: DrawTrap 0,0,0,360:\r\n"
      L"Trap 2,\"N\",5,0,0,5,10,0,0,12,12,12,0,20,0: DrawTrap 5,0,0,360:\r\n"
      L"#Target \"T\",1,1,2,0,0,90.00\r\n");
  Trap& rabbit = *c.TrapAt(1);
  ASSERT_EQ(rabbit.GetFlightMode(), Trap::kModeRabbit);
  LayoutTarget* target = c.world->GetTarget(1);
  ASSERT_NE(target, nullptr);
  c.world->GetSelection().SetCurrentTarget(target);
  c.SelectOnly(&rabbit);
  ASSERT_EQ(target->TrapSlotOf(&rabbit), 1);
  // The box lies 10 px right of the aim handle, 20 px wide: 1.25 m + 2.5 m at 8 px a metre.
  const PlanPoint a = rabbit.GetAimHandle();
  c.Press(rabbit, a.x + 2.5F, a.y + 1.25F);
  EXPECT_EQ(rabbit.GetHitZone(), Trap::kZoneTargetBox);
  EXPECT_EQ(target->TrapSlotOf(&rabbit), 2);
  DrawList list;
  rabbit.Paint(list);
  bool slot = false;
  for (const DrawCommand& d : list.Commands())
    slot = slot || (d.kind == DrawCommand::Kind::kText && d.text.text == L"2");
  EXPECT_TRUE(slot);
}

TEST(DesignerTrapCanvas, PopUpsPerPartHeightsAndUnits) {
  TrapCanvas c(kNorthTrap);
  Trap& trap = *c.TrapAt(1);
  // Selected on the line: the launch configuration pane, no slider; on the body: the slider and
  // the launch point pane.
  c.Zone(trap, 0, 5);
  c.SelectOnly(&trap);
  EXPECT_EQ(c.f.sideBar.pane, 317);
  EXPECT_FALSE(trap.Slider().IsShown());
  trap.SetSelectionState(0);
  c.Zone(trap, 0, 0);
  trap.SetSelectionState(2);
  EXPECT_EQ(c.f.sideBar.pane, 315);
  EXPECT_TRUE(trap.Slider().IsShown());
  trap.SetSelectionState(0);
  EXPECT_FALSE(trap.Slider().IsShown());
  // A drag of the selection that ended over the body shows the slider again, over the line not.
  c.SelectOnly(&trap);
  c.Zone(trap, 0, 5);
  trap.OnDragEnd();
  EXPECT_FALSE(trap.Slider().IsShown());
  c.Zone(trap, 0, 0);
  trap.OnDragEnd();
  EXPECT_TRUE(trap.Slider().IsShown());
  trap.SetSelectionState(0);

  // The slider's value v is the height v × 0.2 - 2, shown in metres or feet.
  trap.OnSliderValue(20, false);
  EXPECT_FLOAT_EQ(trap.GetZ(), 2.0F);
  EXPECT_EQ(trap.Slider().GetTipText(), L"2.00m");
  c.f.view.imperial = true;
  const int steps = c.Steps();
  trap.OnSliderValue(20, true);
  EXPECT_EQ(trap.Slider().GetTipText(), L"6.56'");
  EXPECT_EQ(c.Steps(), steps + 1);

  // The reach label keeps its sign in yards: a flight that ends behind the trap.
  c.engines.backwards = true;
  ASSERT_EQ(trap.RecomputeFlight(), 1);
  trap.SetSelectionState(2);
  c.f.sideBar.pane = 315;
  DrawList list;
  trap.Paint(list);
  std::wstring reach;
  for (const DrawCommand& d : list.Commands())
    if (d.kind == DrawCommand::Kind::kText && d.text.text.Find(L"yd") >= 0) reach = std::wstring(d.text.text.View());
  EXPECT_EQ(reach, L"-27.34yd");
}

TEST(DesignerTrapCanvas, TheSideViewsSlidersAndRangeBox) {
  TrapCanvas c(
      L"Trap 1,\"N\",0,0,1.5,0,10,1.5,0,20,10,30,0,20,0: DrawTrap 0,0,1.5,360:\r\n"
      L"Trap 2,\"R\",5,0,1.5,5,10,1.5: DrawTrap 5,0,1.5,360:\r\n");
  Trap& trap = *c.TrapAt(1);
  SideViewControls shown = SideViewRefresh(trap);
  EXPECT_EQ(shown.range.maximum, 180);
  EXPECT_EQ(shown.anglePosition, 120);
  EXPECT_EQ(shown.lowestPosition, 100);
  EXPECT_TRUE(shown.rangeChecked);
  EXPECT_EQ(shown.angleLabel, 103U);
  EXPECT_TRUE(shown.lowestShown && shown.othersEnabled);

  // The highest angle stops at the lowest, the lowest at the highest.
  SideViewSliderAnswer moved = SideViewSliderMoved(trap, 1585, 5, 95, true);
  EXPECT_EQ(moved.setPosition, 100);
  EXPECT_EQ(trap.GetHighestAngle(), 10.0F);
  EXPECT_EQ(moved.tip, L"10\u00b0");
  SideViewSliderMoved(trap, 1585, 5, 130, true);
  moved = SideViewSliderMoved(trap, 1586, 5, 150, true);
  EXPECT_EQ(moved.setPosition, 130);
  EXPECT_EQ(trap.GetLowestAngle(), 40.0F);
  SideViewSliderMoved(trap, 1586, 5, 110, true);
  EXPECT_EQ(trap.GetLaunchAngle(), 30.0F);  // the centre between 20 and 40
  moved = SideViewSliderMoved(trap, 1589, 5, 31, true);
  EXPECT_EQ(moved.tip, L"31");
  EXPECT_EQ(trap.GetLaunchSpeed(), 31.0F);

  // Unchecking collapses the range to the launch angle.
  SideViewRangeClicked(trap, false);
  EXPECT_EQ(trap.GetLowestAngle(), 30.0F);
  EXPECT_EQ(trap.GetHighestAngle(), 30.0F);
  EXPECT_FALSE(SideViewRefresh(trap).rangeChecked);

  // The end of a drag is one undo step that shows the side view at its anchor again.
  trap.SetSideViewAnchor({3, 4});
  const int steps = c.Steps();
  EXPECT_TRUE(SideViewSliderMoved(trap, 1589, 8, 31, false).ended);
  EXPECT_EQ(c.Steps(), steps + 1);
  c.world->Undo();
  c.world->Redo();
  EXPECT_EQ(c.f.sideBar.pane, 317);
  EXPECT_EQ(c.TrapAt(1)->GetSideViewAnchor().x, 3.0F);
  EXPECT_EQ(c.TrapAt(1)->GetSideViewAnchor().y, 4.0F);

  // A rabbit has only its angle slider, from -44 to 90; it sets the elevation.
  Trap& rabbit = *c.TrapAt(2);
  shown = SideViewRefresh(rabbit);
  EXPECT_FALSE(shown.othersEnabled);
  EXPECT_EQ(SliderPositionToAngle(0, shown.range), -44.0F);
  const float before = rabbit.GetAim().z;
  SideViewSliderMoved(rabbit, 1585, 5, 44 + 30, false);
  EXPECT_NE(rabbit.GetAim().z, before);
}

// The side view's window as the trap drives it: where it is placed, when it shows, what refreshes
// it.
class RecordingSideView : public TrapSideViewWindow {
 public:
  ClientPoint size{100, 50};
  ClientPoint at{-1, -1};
  bool shown = false;
  int refreshes = 0;
  ClientPoint ClientSize() const override { return size; }
  void MoveTo(ClientPoint point) override { at = point; }
  void Show(bool show) override { shown = show; }
  void Refresh() override { ++refreshes; }
};

TEST(DesignerTrapCanvas, TheSideViewOpensBesideTheLineAndNeverWithTheSlider) {
  TrapCanvas c(kNorthTrap);
  Trap& trap = *c.TrapAt(1);
  RecordingSideView window;
  trap.AttachSideView(&window);
  EXPECT_EQ(window.refreshes, 1);
  EXPECT_FALSE(window.shown);

  // Selected on its line at (0, 5): a trap throwing north (360) tries below right first, which is
  // in view: the panel's corner at the point.
  c.Zone(trap, 0, 5);
  c.SelectOnly(&trap);
  EXPECT_TRUE(window.shown);
  EXPECT_FALSE(trap.Slider().IsShown());
  const ClientPoint point = c.world->WorldToClient(0, 5);
  EXPECT_EQ(window.at.x, point.x);
  EXPECT_EQ(window.at.y, point.y);
  // Near the view's right edge the panel (100 px = 12.5 m) goes to the left, above.
  trap.ShowSideViewAt(45, -30, 0);
  EXPECT_FLOAT_EQ(trap.GetSideViewAnchor().x, 45 - 12.5F);
  EXPECT_FLOAT_EQ(trap.GetSideViewAnchor().y, -30 + 6.25F);
  // A position notice (a scroll, a move) keeps the side view and does not bring the slider back.
  trap.OnMoved(nullptr, nullptr);
  EXPECT_TRUE(window.shown);
  EXPECT_FALSE(trap.Slider().IsShown());

  // Each accepted flight refreshes the panel and tells the side bar; a refused one neither.
  const int refreshes = window.refreshes;
  ASSERT_EQ(trap.RecomputeFlight(), 1);
  EXPECT_EQ(window.refreshes, refreshes + 1);
  ASSERT_EQ(c.f.sideBar.flightChanges.size(), 1U);
  EXPECT_EQ(c.f.sideBar.flightChanges[0], &trap);
  c.engines.answer = 37;
  EXPECT_EQ(trap.RecomputeFlight(), -1);
  EXPECT_EQ(window.refreshes, refreshes + 1);
  c.engines.answer = 0;

  // Selected on the body: the slider, not the side view, also after a position notice.
  trap.SetSelectionState(0);
  EXPECT_FALSE(window.shown);
  c.Zone(trap, 0, 0);
  trap.SetSelectionState(2);
  EXPECT_TRUE(trap.Slider().IsShown());
  EXPECT_FALSE(window.shown);
  trap.OnMoved(nullptr, nullptr);
  EXPECT_FALSE(window.shown);
  EXPECT_TRUE(trap.Slider().IsShown());

  // A drag of the selection ending over the line swaps them.
  c.Zone(trap, 0, 5);
  trap.OnDragEnd();
  EXPECT_TRUE(window.shown);
  EXPECT_FALSE(trap.Slider().IsShown());

  // The undo step of a panel's change shows it at the saved anchor again.
  trap.SetSideViewAnchor({-10, 10});
  trap.PushSideViewUndo();
  trap.ShowSideViewAt(20, 20, 1);
  trap.ShowSideView(false);
  c.world->Undo();
  c.world->Redo();
  Trap& again = *c.TrapAt(1);
  EXPECT_EQ(again.GetSideViewAnchor().x, -10.0F);
  EXPECT_EQ(c.f.sideBar.pane, 317);
}

TEST(DesignerTrapCanvas, TheSideViewDrawsTheFlightItsRangeAndItsTexts) {
  TrapCanvas c(
      L"Trap 1,\"N\",0,0,0,0,10,0,0,12,12,12,0,20,0: DrawTrap 0,0,0,360:\r\n"
      L"Trap 2,\"E\",0,0,0,10,0,0,0,12,12,12,0,20,0: DrawTrap 0,0,0,90:\r\n");
  const auto messages = [](unsigned n) {
    CString text;
    text.Format(L"<%u>", n);
    return text;
  };
  // Six pixels a character, ten a line.
  const auto measure = [](const CString& text, float) { return TextSize{6.0F * text.GetLength(), 10}; };
  auto texts = [](const DrawList& list) {
    std::vector<DrawText> found;
    for (const DrawCommand& d : list.Commands())
      if (d.kind == DrawCommand::Kind::kText) found.push_back(d.text);
    return found;
  };
  auto strokes = [](const DrawList& list, std::uint32_t argb) {
    std::vector<DrawCommand> found;
    for (const DrawCommand& d : list.Commands())
      if (d.kind == DrawCommand::Kind::kStroke && d.pen.argb == argb) found.push_back(d);
    return found;
  };

  // North (360): mirrored, from the right edge; the clay flies 25 m and climbs to 6.25 m, so 400
  // pixels across make 16 a metre (100 high, under 120).
  Trap& north = *c.TrapAt(1);
  ASSERT_EQ(north.Samples().size(), 26U);
  DrawList list = SideViewDrawing(north, 400, 150, false, messages, measure);
  ASSERT_GE(list.Commands().size(), 2U);
  EXPECT_EQ(list.Commands()[0].fill, 0xFFFFFFFFU);  // the frame first
  const std::vector<DrawCommand> orange = strokes(list, Trap::kOrangeArgb);
  ASSERT_EQ(orange.size(), 2U);
  EXPECT_EQ(orange[0].pen.dash, (std::vector<float>{5, 5}));
  EXPECT_FLOAT_EQ(orange[0].figure.points.front().x, 399);
  EXPECT_FLOAT_EQ(orange[0].figure.points.front().y, 149);
  EXPECT_NEAR(orange[0].figure.points.back().x, -1, 0.01);
  EXPECT_NEAR(orange[0].figure.points.back().y, 149 - 100, 0.01);
  // The arrow head: six pixels wide, one pixel long, heading left (west on the mirrored view).
  EXPECT_EQ(orange[1].pen.width, 6.0F);
  EXPECT_EQ(orange[1].pen.endCap, LineCap::kArrowAnchor);
  EXPECT_LT(orange[1].figure.points[1].x, orange[1].figure.points[0].x);
  std::vector<DrawText> lines = texts(list);
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0].text, L"<105> 25.00m");
  EXPECT_EQ(lines[1].text, L"<112> 6.25m");
  EXPECT_EQ(lines[3].text.Left(6), L"<110> ");
  EXPECT_EQ(lines[0].at.x, 2.0F);
  EXPECT_EQ(lines[2].at.y, 22.0F);
  EXPECT_EQ(lines[0].argb, kPanelTextArgb);
  EXPECT_EQ(lines[0].points, 7.5F);

  // East (90): from the left edge, the texts at the right; imperial in yards and feet.
  Trap& east = *c.TrapAt(2);
  list = SideViewDrawing(east, 400, 150, true, messages, measure);
  EXPECT_FLOAT_EQ(strokes(list, Trap::kOrangeArgb)[0].figure.points.front().x, 0);
  lines = texts(list);
  EXPECT_EQ(lines[0].text, L"<105> 27.34yd");
  EXPECT_EQ(lines[1].text, L"<112> 20.51'");
  EXPECT_FLOAT_EQ(lines[0].at.x, 400 - 6.0F * 13 - 3);

  // With a range of angles: the lowest and highest flights half transparent, five lines.
  east.SetLaunchAngles(20, 10, 30);
  list = SideViewDrawing(east, 400, 150, false, messages, measure);
  EXPECT_EQ(strokes(list, 0x80FF6A00).size(), 2U);
  lines = texts(list);
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[0].text.Left(5), L"<111>");
  EXPECT_EQ(lines[1].text.Left(5), L"<106>");
  EXPECT_EQ(lines[2].text, L"<108> 30\u00b0");
  EXPECT_EQ(lines[3].text, L"<109> 10\u00b0");

  // A trap without a flight: the frame and the texts only.
  Trap bare;
  list = SideViewDrawing(bare, 400, 150, false, messages, measure);
  EXPECT_TRUE(strokes(list, Trap::kOrangeArgb).empty());
  EXPECT_EQ(texts(list).size(), 4U);
}

TEST(DesignerTrapCanvas, TheLaunchPanesPreviews) {
  // Bank 90: the clay stands on its edge, every line upright through the middle.
  DrawList bank = BankPreview(90, 90, 80, 80, L"Bank:");
  int upright = 0;
  for (const DrawCommand& d : bank.Commands()) {
    if (d.kind != DrawCommand::Kind::kStroke || d.pen.argb != Trap::kOrangeArgb) continue;
    EXPECT_NEAR(d.figure.points[0].x, d.figure.points[1].x, 0.01);
    ++upright;
  }
  EXPECT_EQ(upright, 3);
  EXPECT_EQ(bank.Commands().back().text.text, L"Bank: 90\u00b0");
  // Level at 0: the three lines lie across, 5 and 10 pixels above the middle.
  bank = BankPreview(360, 0, 80, 80, L"Bank:");
  EXPECT_NEAR(bank.Commands()[3].figure.points[0].y, 35, 0.01);

  // The sway of 40 in red swings 20 units (20 / 180 of half the height) about the middle; without
  // a vertical range no blue.
  DrawList sway = OscillationPreview(40, 0, 0, 90, 72, L"Osc:", L"Vert:", 10);
  std::vector<DrawCommand> red;
  bool blue = false;
  for (const DrawCommand& d : sway.Commands()) {
    if (d.kind == DrawCommand::Kind::kStroke && d.pen.argb == 0xB4FF0000) red.push_back(d);
    blue = blue || (d.kind == DrawCommand::Kind::kStroke && d.pen.argb == 0xB40000FF);
  }
  ASSERT_EQ(red.size(), 1U);
  EXPECT_FALSE(blue);
  EXPECT_NEAR(red[0].figure.points.front().y, 36 - 4, 0.01);
  EXPECT_NEAR(red[0].figure.points.back().x, 90, 0.01);
  EXPECT_EQ(sway.Commands().back().text.text, L"Vert: 0\u00b0");
  EXPECT_EQ(sway.Commands().back().text.at.y, 12.0F);
  sway = OscillationPreview(0, 21, 20, 90, 72, L"Osc:", L"Vert:", 10);
  int blues = 0;
  for (const DrawCommand& d : sway.Commands())
    if (d.kind == DrawCommand::Kind::kStroke && d.pen.argb == 0xB40000FF) {
      ++blues;
      EXPECT_NEAR(d.figure.points.front().y, 36 + 2, 0.01);  // R' = 21 / 2 = 10 units (2 px) below
    }
  EXPECT_EQ(blues, 1);
}

}  // namespace
}  // namespace designer::testing
