/*
 * Drives the flight plan view with direct calls in place of window messages, and checks what it
 * answers, draws and reports to its window. A target's flight is copied into the plan; mouse
 * moves, presses and releases then select, add or drag points in that copy, and CopyPointsTo hands
 * the points back. Room metres become pixels around the window's centre, so OnSize has to come
 * before positions are compared. The later tests cover the free functions behind the sliders, the
 * typed times and speeds and the shifting of times, which work on a flight without a plan.
 */
#include "modes/game_flight_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modes/game_target.h"
#include "modes_test_support.h"

namespace vk::testing {
namespace {

// Keeps the notification codes in the order they arrive, so a test can compare a whole mouse
// action with one list. The captured flag mirrors the latest capture or release call.
class RecordingPlanWindow : public GameFlightPlanWindow {
 public:
  std::vector<int> notes;
  int repaints = 0;
  bool captured = false;
  void Notify(int code) override { notes.push_back(code); }
  void Repaint() override { ++repaints; }
  void CaptureMouse() override { captured = true; }
  void ReleaseMouse() override { captured = false; }
};

// The window is declared before the plan because the plan gets a reference to it on construction.
// Tests that set no scale count on 4 pixels to the metre, which puts x = 10 at 200 + 40 = 240.
struct PlanFixture : ModesFixture {
  RecordingPlanWindow window;
  GameFlightPlan plan{context, window};
  PlanFixture() {
    plan.OnCreate();
    plan.OnSize(400, 300);  // centre (200, 150)
  }
  // A flight of points at these room positions, with the times given.
  void Fly(std::initializer_list<std::pair<float, float>> points) {
    // The points get the absolute times 0, 1, 2 and so on. This flight and the target below end
    // with the function, so the plan has to keep its own copy of the points.
    CGameFlight flight(context);
    float time = 0;
    for (const auto& p : points) {
      flight.AppendPoint(p.first, p.second, 0, kGameTimingAbsolute, time);
      time += 1;
    }
    CGameTarget target(context, nullptr, nullptr);
    target.SetFlightCopy(&flight);
    plan.SetTarget(target);
  }
};

// Window x is 200 + scale * x and window y is 150 - scale * y, with the offset cut towards zero:
// at scale 4, x = 2.6 gives 10.4 and so 210, and y = 0.9 gives 3.6 and so 147.
TEST(GameFlightPlan, MapsRoomAndWindowBothWays) {
  struct Case {
    double scale;
    double x, y;
    int wx, wy;
  } const cases[] = {
      {4, 0, 0, 200, 150},     {4, 10, 5, 240, 130},       {4, -10, -5, 160, 170},
      {4, 2.6, 0.9, 210, 147}, {3, 10 / 3.0, 0, 210, 150}, {7, -1.0 / 7, 2.0 / 7, 199, 148},
  };
  for (const Case& c : cases) {
    PlanFixture f;
    f.plan.SetScale(c.scale);
    EXPECT_EQ(f.plan.WindowX(c.x), c.wx) << c.scale << " " << c.x;
    EXPECT_EQ(f.plan.WindowY(c.y), c.wy) << c.scale << " " << c.y;
  }
  PlanFixture f;
  f.plan.SetScale(3);
  // From the window and back: every pixel maps to itself, also through a float.
  for (int wx = 150; wx < 250; wx += 7)
    for (int wy = 100; wy < 200; wy += 11) {
      double x = 0, y = 0;
      f.plan.RoomPosition(wx, wy, x, y);
      // Points store floats, so the position must survive that loss. At scale 3, ten pixels are 10
      // / 3 m; as a float times 3 that is slightly below 10, and a plain cut would land one pixel
      // short.
      EXPECT_EQ(f.plan.WindowX(static_cast<float>(x)), wx);
      EXPECT_EQ(f.plan.WindowY(static_cast<float>(y)), wy);
    }
  double x = 0, y = 0;
  // At scale 3, (206 - 200) / 3 is 2 and (150 - 141) / 3 is 3.
  f.plan.RoomPosition(206, 141, x, y);
  EXPECT_DOUBLE_EQ(x, 2.0);
  EXPECT_DOUBLE_EQ(y, 3.0);  // room y up
}

// The square runs from 3 pixels before the point to 2 after it, in both directions. For the point
// at 200 that means 197 and 202 hit while 196 and 203 miss. A miss gives -1.
TEST(GameFlightPlan, HitTestSquare) {
  PlanFixture f;
  f.Fly({{0, 0}, {10, 0}});  // window (200, 150) and (240, 150)
  struct Case {
    int x, y, index;
  } const cases[] = {
      {200, 150, 0},  {197, 147, 0},  {202, 152, 0}, {203, 150, -1}, {200, 153, -1},
      {196, 150, -1}, {200, 146, -1}, {237, 147, 1}, {243, 150, -1}, {220, 150, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(f.plan.HitTestPoint(c.x, c.y), c.index) << c.x << "," << c.y;
}

// Follows one whole action with no point selected at the start: the press adds a point, selects it
// and starts a drag, the move carries it along, and the release ends the drag.
TEST(GameFlightPlan, PressNearTheLastPointAppendsUnderTheMouseAndDrags) {
  PlanFixture f;
  f.plan.SetScale(3);
  f.Fly({{0, 0}, {10, 0}});  // the last point at window (230, 150), time 1
  f.plan.OnMouseMove(300, 150);
  EXPECT_FALSE(f.plan.NearLastPoint());
  f.plan.OnMouseMove(247, 143);  // 17 right, 7 up: within 25 pixels
  EXPECT_TRUE(f.plan.NearLastPoint());
  f.plan.OnLButtonDown(247, 143);
  ASSERT_EQ(f.plan.Flight()->PointCount(), 3);
  const GameFlightPoint& added = *f.plan.GetPoint(2);
  EXPECT_EQ(f.plan.WindowX(added.position[0]), 247);
  EXPECT_EQ(f.plan.WindowY(added.position[1]), 143);
  EXPECT_FLOAT_EQ(added.position[2], 0);
  EXPECT_EQ(added.kind, kGameTimingAbsolute);
  // The new point comes 2 seconds after the last one, which Fly gave time 1.
  EXPECT_FLOAT_EQ(added.time, 1 + 2.0f);
  EXPECT_EQ(f.plan.Selection(), 2);
  EXPECT_TRUE(f.plan.Dragging());
  EXPECT_TRUE(f.window.captured);
  // The mouse is right on the new last point, yet the answer is false while a point is being
  // dragged.
  EXPECT_FALSE(f.plan.NearLastPoint());
  f.plan.OnMouseMove(260, 120);
  EXPECT_EQ(f.plan.WindowX(f.plan.GetPoint(2)->position[0]), 260);
  EXPECT_EQ(f.plan.WindowY(f.plan.GetPoint(2)->position[1]), 120);
  f.plan.OnLButtonUp(260, 120);
  EXPECT_FALSE(f.plan.Dragging());
  EXPECT_FALSE(f.window.captured);
  EXPECT_EQ(f.plan.Selection(), 2);
  // The press had already selected point 2, so the release selects it again. Previous and current
  // selection are then equal, and the selection change is still reported as the last note.
  EXPECT_EQ(f.plan.PreviousSelection(), 2);
  EXPECT_EQ(f.window.notes,
            (std::vector<int>{kFlightDragStarted, kFlightPointMoved, kFlightDragEnded, kFlightSelectionChanged}));
}

// From the last point at (240, 150) the mouse is 60 pixels right and 100 down, well outside the 25
// pixel reach. The press also hits no point, so neither a drag nor a notification follows.
TEST(GameFlightPlan, FarFromTheLastPointAPressAddsNothing) {
  PlanFixture f;
  f.Fly({{0, 0}, {10, 0}});
  f.plan.OnMouseMove(300, 250);
  f.plan.OnLButtonDown(300, 250);
  EXPECT_EQ(f.plan.Flight()->PointCount(), 2);
  EXPECT_TRUE(f.window.notes.empty());
}

// While a point is selected, a press counts just on that point; appending and dragging another one
// are off. Selection is changed by the release, which is why the test can select with OnLButtonUp
// alone.
TEST(GameFlightPlan, WithASelectionAPressElsewhereDoesNothing) {
  PlanFixture f;
  f.Fly({{0, 0}, {10, 0}, {10, 10}});  // (200,150) (240,150) (240,110)
  f.plan.OnLButtonUp(240, 150);
  EXPECT_EQ(f.plan.Selection(), 1);
  f.window.notes.clear();
  f.plan.OnMouseMove(243, 112);  // near the last point, but a point is selected
  // This press lies exactly on point 2, but point 1 is the selected one, so nothing starts.
  f.plan.OnLButtonDown(240, 110);
  EXPECT_FALSE(f.plan.Dragging());
  EXPECT_EQ(f.plan.Flight()->PointCount(), 3);
  EXPECT_TRUE(f.window.notes.empty());
  f.plan.OnLButtonUp(240, 110);  // the release selects the point under the mouse
  EXPECT_EQ(f.plan.Selection(), 2);
  EXPECT_EQ(f.plan.PreviousSelection(), 1);
  f.plan.OnLButtonUp(100, 100);  // or clears the selection
  EXPECT_EQ(f.plan.Selection(), -1);
  // One note for selecting point 2 and one for clearing the selection; the press in between left
  // none.
  EXPECT_EQ(f.window.notes, (std::vector<int>{kFlightSelectionChanged, kFlightSelectionChanged}));
  // A press on the selected point drags it.
  f.plan.OnLButtonUp(200, 150);
  f.plan.OnLButtonDown(201, 151);
  EXPECT_TRUE(f.plan.Dragging());
}

// The scale is the window size divided by the span plus 20 m, then halved, cut to a whole number
// and kept at 1 or more. The single point shows which side counts: the height gives 40 / 20 = 2
// and so 1, while the width would give 400 / 20 = 20 and so 10.
TEST(GameFlightPlan, FittingTheScale) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> points;
    int width, height;
    double scale;
  } const cases[] = {
      // (points span 40 x 0 metres at scale 1): s = 400 / (40 + 20) = 6.67, half is 3.33.
      {"one shared y uses the width", {{0, 5}, {40, 5}}, 400, 100, 3},
      // s = 300 / (10 + 20) = 10: half 5.
      {"one shared x uses the height", {{3, 0}, {3, 10}}, 1000, 300, 5},
      // larger of 300 / (30 + 20) = 6 and 400 / (80 + 20) = 4.
      {"the general case takes the larger", {{0, 0}, {80, 30}}, 400, 300, 3},
      {"a single point uses the height", {{1, 1}}, 400, 40, 1},
      {"never below 1", {{0, 0}, {500, 400}}, 40, 30, 1},
  };
  for (const Case& c : cases) {
    PlanFixture f;
    // Replaces the 400 x 300 of the fixture before the scale is fitted, since the fit reads the
    // window size.
    f.plan.OnSize(c.width, c.height);
    CGameFlight flight(f.context);
    for (const auto& p : c.points) flight.AppendPoint(p.first, p.second, 0, kGameTimingAbsolute, 1);
    CGameTarget target(f.context, nullptr, nullptr);
    target.SetFlightCopy(&flight);
    f.plan.SetTarget(target);
    CGameFlight into(f.context);
    // Besides copying the points, the call with true fits the scale of the plan itself, which is
    // what the case is about. It returns the flight it was given.
    EXPECT_EQ(f.plan.CopyPointsTo(&into, true), &into);
    EXPECT_EQ(into.PointCount(), static_cast<int>(c.points.size())) << c.what;
    EXPECT_DOUBLE_EQ(f.plan.Scale(), c.scale) << c.what;
  }
  PlanFixture f;
  f.plan.SetScale(7);
  CGameFlight into(f.context);
  f.plan.CopyPointsTo(&into, true);  // without points the scale stays
  EXPECT_DOUBLE_EQ(f.plan.Scale(), 7);
  EXPECT_EQ(f.plan.CopyPointsTo(nullptr, true), nullptr);
}

// AppendPoint returns the index of the new point, or -1 once the flight is full. No target was
// set, so the plan starts out with an empty flight that can be extended.
TEST(GameFlightPlan, AppendsUpToAHundredPoints) {
  PlanFixture f;
  for (int i = 0; i < CGameFlight::kMaxPoints; ++i) ASSERT_EQ(f.plan.AppendPoint(i, i * 0.5), i);
  EXPECT_EQ(f.plan.AppendPoint(1, 1), -1);
  const CGameFlight& flight = *f.plan.Flight();
  ASSERT_EQ(flight.PointCount(), CGameFlight::kMaxPoints);
  // The record refers to the flight's own point array, so the pointer has to be right after the
  // array has grown.
  EXPECT_EQ(flight.FlightRecord().points, flight.Point(0));
  for (int i = 0; i < flight.PointCount(); ++i) {
    EXPECT_FLOAT_EQ(flight.Point(i)->position[0], static_cast<float>(i));
    // The first point gets time 2 and every further one 2 seconds more, so point 99 is at 200.
    EXPECT_FLOAT_EQ(flight.Point(i)->time, 2.0f * (i + 1));
  }
}

// DeleteSelectedPoint gives 0 on success and -1 when nothing is selected or the launch point is.
// Later points move down by one: after point 1 is deleted, the point at x = 20 has index 1 and
// index 2 gives null.
TEST(GameFlightPlan, DeletingKeepsTheLaunchPoint) {
  PlanFixture f;
  f.Fly({{0, 0}, {10, 0}, {20, 0}});
  EXPECT_EQ(f.plan.DeleteSelectedPoint(), -1);  // nothing selected
  f.plan.OnLButtonUp(200, 150);
  EXPECT_EQ(f.plan.DeleteSelectedPoint(), -1);  // the launch point
  f.plan.OnLButtonUp(240, 150);
  EXPECT_EQ(f.plan.DeleteSelectedPoint(), 0);
  ASSERT_EQ(f.plan.Flight()->PointCount(), 2);
  EXPECT_FLOAT_EQ(f.plan.GetPoint(1)->position[0], 20);
  EXPECT_EQ(f.plan.GetPoint(2), nullptr);
  EXPECT_EQ(f.plan.GetPoint(-1), nullptr);
}

// The fourth field, "drive", names the flight file. The target itself carries no flight, so
// SetTarget loads Game\drive.gam into the plan and leaves the target as it was.
TEST(GameFlightPlan, TargetWithoutFlightReadsItsFile) {
  PlanFixture f;
  f.AddInstallFile(L"Game\\drive.gam", "{pos 1, 2, 3:abstime 2}\n{pos 4, 5, 6:abstime 4}\n");
  std::vector<CString> fields = {L"#GAME", L"1", L"1", L"drive", L"0", L"0.05", L"duck", L"1", L"0.4", L"0.2", L"0.2"};
  CGameTarget target(f.context, nullptr, &fields);
  ASSERT_EQ(target.GetFlight(), nullptr);
  CGameFlight* flight = f.plan.SetTarget(target);
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(flight->PointCount(), 2);
  EXPECT_EQ(f.plan.Selection(), -1);
  EXPECT_EQ(target.GetFlight(), nullptr);  // the plan's is a working copy
}

// The order of the steps is the drawing order, so the background must come first and the
// selection's ring after the points. A point's ellipse covers 197 to 203, which is 3 pixels to
// either side of its place at 200.
TEST(GameFlightPlan, PaintSteps) {
  PlanFixture f;
  f.Fly({{0, 0}, {10, 0}});
  f.plan.OnLButtonUp(240, 150);
  f.plan.OnMouseMove(250, 150);
  std::vector<DrawStep> steps;
  f.plan.AddPaintSteps(steps, 400, 300);
  ASSERT_EQ(steps.size(), 7u);
  EXPECT_EQ(steps[0].op, DrawOp::kFillRect);
  EXPECT_EQ(steps[0].argb, 0xFFFFFFFFu);
  EXPECT_EQ(steps[1].op, DrawOp::kFillEllipse);
  EXPECT_EQ(steps[1].argb, 0xFF20C000u);
  EXPECT_FLOAT_EQ(steps[1].x, 197);
  EXPECT_FLOAT_EQ(steps[1].w, 6);
  EXPECT_EQ(steps[2].argb, 0xFF002080u);
  EXPECT_EQ(steps[3].op, DrawOp::kLine);
  EXPECT_EQ(steps[3].argb, 0xFF0040C0u);
  EXPECT_FLOAT_EQ(steps[3].x, 200);
  // For a line, w is the horizontal distance to its end: 200 + 40 reaches point 1 at 240.
  EXPECT_FLOAT_EQ(steps[3].w, 40);
  EXPECT_EQ(steps[4].op, DrawOp::kFrameEllipse);
  EXPECT_EQ(steps[4].argb, 0xFFC0C000u);
  EXPECT_FLOAT_EQ(steps[4].width, 2);
  EXPECT_EQ(steps[5].op, DrawOp::kFrameRect);  // the rubber band's square, centred on the mouse
  // The mouse is at 250, and 11 pixels starting at 245 put it in the middle. The band is drawn
  // here although a point is selected.
  EXPECT_FLOAT_EQ(steps[5].x, 245);
  EXPECT_FLOAT_EQ(steps[5].w, 11);
  EXPECT_EQ(steps[6].argb, 0xFFC0C0C0u);
}

// The curve slider is 100 + 100 * value, so -1 to 1 covers 0 to 200. Height runs the other way,
// 2000 - 100 * metres, which puts 1.5 m at 1850 and 20 m at 0.
TEST(GameFlightPlan, SliderConversions) {
  EXPECT_EQ(CurveSliderPosition(0), 100);
  EXPECT_EQ(CurveSliderPosition(-1), 0);
  EXPECT_EQ(CurveSliderPosition(1), 200);
  EXPECT_EQ(CurveSliderPosition(0.5f), 150);
  // As a float, 0.29 is slightly less than 0.29, so cutting an exact product to a whole number
  // would give 128.
  EXPECT_EQ(CurveSliderPosition(0.29f), 129);
  EXPECT_DOUBLE_EQ(CurveFromSlider(100), 0);
  EXPECT_DOUBLE_EQ(CurveFromSlider(0), -1);
  EXPECT_DOUBLE_EQ(CurveFromSlider(200), 1);
  EXPECT_EQ(HeightSliderPosition(0), 2000);
  EXPECT_EQ(HeightSliderPosition(1.5), 1850);
  EXPECT_EQ(HeightSliderPosition(20), 0);
  EXPECT_DOUBLE_EQ(HeightFromSlider(1850), 1.5);
  EXPECT_DOUBLE_EQ(ScaleFromSlider(20), 4);
  EXPECT_EQ(ScaleSliderPosition(4), 20);
}

// A message of 0 means the values were taken. Point 2 lies between the times 2 and 6, and both
// limits are excluded: 3 is accepted, 2 and 6.5 are refused with the two limits as texts. The last
// point has no such check, so time 1 passes even after a point at 6.
TEST(GameFlightPlan, TypedTimeAndVelocity) {
  struct Case {
    const char* what;
    int index;
    const wchar_t* time;
    const wchar_t* velocity;
    unsigned message;
    const char* item1;
    const char* item2;
  } const cases[] = {
      {"point 0 needs a velocity", 0, L"", L"", kLaunchNeedsVelocity, "", ""},
      {"point 0 with a velocity", 0, L"", L"8", 0, "", ""},
      {"the last point needs a time or a velocity", 4, L"", L"", kLastPointUntimed, "", ""},
      {"the last point with a velocity", 4, L"", L"6", 0, "", ""},
      {"the last point's time is not bounded", 4, L"1", L"", 0, "", ""},
      {"between the timed neighbours", 2, L"3", L"", 0, "", ""},
      {"not after the earlier timed point", 2, L"2", L"", kTimeNotBetween, "2.00", "6.00"},
      {"not before the later timed point", 2, L"6.5", L"", kTimeNotBetween, "2.00", "6.00"},
      {"a middle point without a time keeps its velocity", 2, L"", L"3", 0, "", ""},
  };
  for (const Case& c : cases) {
    ModesFixture f;
    CGameFlight flight(f.context);
    // Times 0, 2, (untimed), 6 and 8; point 2 untimed.
    flight.AppendPoint(0, 0, 0, kGameTimingSpeed, 0);
    flight.AppendPoint(1, 0, 0, kGameTimingAbsolute, 2);
    flight.AppendPoint(2, 0, 0, kGameTimingNone, 0);
    flight.AppendPoint(3, 0, 0, kGameTimingAbsolute, 6);
    flight.AppendPoint(4, 0, 0, kGameTimingAbsolute, 8);
    const PointValueAnswer a = ApplyPointValues(flight, c.index, c.time, c.velocity);
    EXPECT_EQ(a.message, c.message) << c.what;
    // A refused case has just its message and texts to compare, so the checks of stored values are
    // skipped.
    if (c.message != 0) {
      EXPECT_EQ(U8(a.items[0]), c.item1) << c.what;
      if (c.message == kTimeNotBetween) EXPECT_EQ(U8(a.items[1]), c.item2) << c.what;
      continue;
    }
    const GameFlightPoint& p = *flight.Point(c.index);
    const std::uint16_t kinds[] = {kGameTimingSpeed, kGameTimingAbsolute, kGameTimingNone, kGameTimingAbsolute,
                                   kGameTimingAbsolute};
    // Typing a time does not turn a point into a timed one: point 2 stays kGameTimingNone although
    // its time becomes 3.
    EXPECT_EQ(p.kind, kinds[c.index]) << c.what;  // the timing kind stays
    if (*c.time) EXPECT_FLOAT_EQ(p.time, std::stof(U8(c.time))) << c.what;
    if (*c.velocity) EXPECT_FLOAT_EQ(p.speed, std::stof(U8(c.velocity))) << c.what;
  }
  // Without a later timed point only the earlier one bounds a middle point.
  ModesFixture f;
  CGameFlight flight(f.context);
  flight.AppendPoint(0, 0, 0, kGameTimingSpeed, 0);
  flight.AppendPoint(1, 0, 0, kGameTimingAbsolute, 2);
  flight.AppendPoint(2, 0, 0, kGameTimingNone, 0);
  flight.AppendPoint(3, 0, 0, kGameTimingSpeed, 0);
  EXPECT_EQ(ApplyPointValues(flight, 2, L"5", L"").message, 0u);
  EXPECT_FLOAT_EQ(flight.Point(2)->time, 5);
  // Point 3 is timed by speed and sets no upper limit, so 5 was accepted above and 1.5 fails on
  // the lower limit alone. That calls for a different message with a single text.
  const PointValueAnswer a = ApplyPointValues(flight, 2, L"1.5", L"");
  EXPECT_EQ(a.message, kTimeNotAfter);
  EXPECT_EQ(U8(a.items[0]), "2.00");
}

// The change of the point's time is added to the later timed points. Moving point 2 from 4 to 5
// takes point 4 from 7 to 8, while point 1 before it and the untimed point 3 stay. False means
// nothing was changed, as for index 9, which the flight does not have.
TEST(GameFlightPlan, TimeShiftOfThePropertiesPage) {
  ModesFixture f;
  CGameFlight flight(f.context);
  flight.AppendPoint(0, 0, 0, kGameTimingSpeed, 0);
  flight.AppendPoint(1, 0, 0, kGameTimingAbsolute, 2);
  flight.AppendPoint(2, 0, 0, kGameTimingAbsolute, 4);
  flight.AppendPoint(3, 0, 0, kGameTimingNone, 0);
  flight.AppendPoint(4, 0, 0, kGameTimingRelative, 7);
  EXPECT_FALSE(ShiftPointTimes(flight, 2, 4.0005));  // below 0.001: nothing
  EXPECT_FLOAT_EQ(flight.Point(2)->time, 4);
  EXPECT_TRUE(ShiftPointTimes(flight, 2, 5));
  EXPECT_FLOAT_EQ(flight.Point(1)->time, 2);
  EXPECT_FLOAT_EQ(flight.Point(2)->time, 5);
  EXPECT_FLOAT_EQ(flight.Point(3)->time, 0);
  EXPECT_EQ(flight.Point(3)->kind, kGameTimingNone);
  EXPECT_FLOAT_EQ(flight.Point(4)->time, 8);
  // The shifted point was relative before; the shift leaves it with an absolute time.
  EXPECT_EQ(flight.Point(4)->kind, kGameTimingAbsolute);
  EXPECT_FALSE(ShiftPointTimes(flight, 9, 1));
}

TEST(GameFlightPlan, FlightPathDrawRequestBytes) {
  DrawClayRecord request;
  // Fills the record with a pattern first, so a byte that FillFlightPathRequest leaves unset shows
  // up in the comparison.
  std::memset(&request, 0xAB, sizeof request);
  FillFlightPathRequest(request);
  const std::uint8_t expected[44] = {44, 0, 0, 0, 1,    0,    10, 0, 0xFF, 0xFF, 1, 0, 7, 0, 7, 0, 7, 0, 0, 0, 0, 0,
                                     0,  0, 0, 0, 0x40, 0x40, 0,  0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The size is asserted before memcmp, which reads 44 bytes from the record.
  ASSERT_EQ(sizeof request, 44u);
  EXPECT_EQ(std::memcmp(&request, expected, sizeof expected), 0);
}

}  // namespace
}  // namespace vk::testing
