// The target tools panel on a recording main window whose clays fly at a steady 20 m/s: stop
// motion by slider, distance and time, hold points, the view angle, enabling and scrolling.
#include "modes/target_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "panel_controls_fake.h"
#include "vkgraph.h"

namespace {

// With the default longest flight of 2 s this makes a path of 40 m, and slider position 1024
// stands for its end.
constexpr double kClaySpeed = 20.0;  // m/s along the horizontal path

// Stands in for the main window: it answers from plain fields that a test sets and logs what the
// panel asks for. Head 1's clay flies at 20 m/s and head 2's at half that, so a mix-up of the
// heads shows in the distances.
struct ToolsFrame : TargetToolsFrame {
  int trapA = 1, trapB = 0;
  bool metric = true;
  int station = 3;
  double longest = 2.0;
  bool showFails = false;
  int enters = 0;
  std::vector<std::pair<int, int>> shown;  // (position, mode)
  std::vector<ClayPositionRecordEx> requests;
  std::vector<int> formSlider;
  int overridesCleared = 0;
  std::vector<int> stationAngles;
  std::vector<std::pair<int, int>> savedAngles;  // (station, angle)
  int viewAngle = 0;
  std::map<int, double> holdPoints;                // head -> value; missing: none
  std::vector<std::pair<int, double>> holdWrites;  // (head, value)
  std::vector<int> holdStations;
  bool projector = false, ready = true;
  unsigned options = 0;
  int shotTestsEnded = 0;

  int TrapA() override { return trapA; }
  int TrapB() override { return trapB; }
  bool Metric() override { return metric; }
  int CurrentStation() override { return station; }
  void EnterStopMotion() override { ++enters; }
  // Maps the slider range 0 to 1024 linearly onto the longest flight: position 512 of 2 s is 1 s,
  // thus 20 m for head 1 and 10 m for head 2. The call is logged before a failure is reported, and
  // on failure the output arrays stay untouched.
  bool ShowStopMotion(int position, int mode, float time[2], float distance[2]) override {
    shown.emplace_back(position, mode);
    if (showFails) return false;
    const double t = position * longest / 1024.0;
    time[0] = time[1] = static_cast<float>(t);
    distance[0] = static_cast<float>(t * kClaySpeed);
    distance[1] = static_cast<float>(t * kClaySpeed / 2);  // head 2's clay is slower
    return true;
  }
  // Answers in both directions: mode 2 derives the time from the horizontal distance, other modes
  // the distance from the time. The request is copied first, so the log holds what the panel
  // filled in and not the answer.
  int GetClayPositionEx(int trap, ClayPositionRecordEx& record) override {
    requests.push_back(record);
    const double speed = trap == trapB ? kClaySpeed / 2 : kClaySpeed;
    if (record.position.mode == 2)
      record.position.time = static_cast<float>(record.position.horizontal / speed);
    else
      record.position.horizontal = static_cast<float>(record.position.time * speed);
    // Bytes 20 and 54 hold other lengths that the panel must not show.
    record.position.length = 999;
    record.horizontalDistance = 888;
    return 0;
  }
  double LongestFlightTime() override { return longest; }
  void SetFormStopMotion(int position) override { formSlider.push_back(position); }
  void ClearStopMotionOverride() override { ++overridesCleared; }
  void SetStationAngle(int degrees) override { stationAngles.push_back(degrees); }
  void SaveViewAngle(int s, int angle) override { savedAngles.emplace_back(s, angle); }
  int TargetViewAngle() override { return viewAngle; }
  // A negative value means that no hold point is stored. The station is ignored, so all stations
  // share the same values in this fake.
  double ReadHoldPoint(int, int head) override {
    const auto it = holdPoints.find(head);
    return it == holdPoints.end() ? -1.0 : it->second;
  }
  // Zero or less removes the entry, so a later read gives -1 again. The write is logged in either
  // case.
  void WriteHoldPoint(int s, int head, double value) override {
    holdStations.push_back(s);
    holdWrites.emplace_back(head, value);
    if (value > 0)
      holdPoints[head] = value;
    else
      holdPoints.erase(head);
  }
  bool ProjectorInUse() override { return projector; }
  bool SimulatorReady() override { return ready; }
  unsigned ProjDisplayOptions() override { return options; }
  void EndShotTest() override { ++shotTestsEnded; }
  CString RootText(int number) override { return number == 11 ? CString(L"m") : CString(L"ft"); }
};

// The panel is built with the frame and the controls, so it has to be declared after both.
struct ToolsTest : ::testing::Test {
  ToolsFrame frame;
  TableControls controls;
  TargetToolsPanel panel{frame, controls};

  // Sets the control first and then reports the move, because the panel takes the position from
  // the control. By default the move counts as the end of a drag.
  void Slide(int position, bool endTrack = true) {
    controls.positions[kToolsStopMotion] = position;
    panel.OnSliderMoved(endTrack);
  }
  // Stores the text before the notification, so the panel reads the new text, as with a real edit
  // field.
  void Type(int id, const wchar_t* text) {
    controls.texts[id] = text;
    panel.OnTyped(id);
  }
  // Reads the leading number of a field; an empty field gives 0.
  double Number(int id) { return std::wcstod(controls.texts[id].c_str(), nullptr); }
};

TEST_F(ToolsTest, SliderAtHalfShowsTheClaysAtHalfTheLongestFlight) {
  // 512 / 1024 of 2 s is 1.00 s, and 1 s at 20 m/s is 20.00 m.
  Slide(512);
  EXPECT_EQ(frame.enters, 1);
  ASSERT_FALSE(frame.shown.empty());
  EXPECT_EQ(frame.shown.back(), std::make_pair(512, 1));
  EXPECT_EQ(controls.texts[kToolsTime], L"1.00");
  EXPECT_EQ(controls.texts[kToolsDistance1], L"20.00");
  EXPECT_EQ(controls.texts[kToolsLongestTime], L"2.00");
  EXPECT_EQ(frame.formSlider.back(), 512);
  EXPECT_EQ(frame.overridesCleared, 1);
  EXPECT_TRUE(panel.Active());
  // The largest distance is the horizontal path length at the longest time (not bytes 20, 54).
  EXPECT_DOUBLE_EQ(panel.LargestDistance(), 40.0);
  // The same position again without the "again" flag changes nothing.
  const size_t before = frame.shown.size();
  // A repeated slider message at an unchanged position must not display the clays again or enter
  // stop motion twice.
  Slide(512);
  EXPECT_EQ(frame.shown.size(), before);
  EXPECT_EQ(frame.enters, 1);
}

TEST_F(ToolsTest, HoldPointOfHeadOneRemovesHeadTwos) {
  frame.trapB = 2;
  frame.holdPoints[2] = 30.0;
  Slide(512);
  panel.OnCommand(kToolsKeepHold1);
  EXPECT_EQ(controls.texts[kToolsHoldPoint1], L"50.0%");
  EXPECT_EQ(controls.texts[kToolsHoldPoint2], L"");
  ASSERT_EQ(frame.holdWrites.size(), 2u);
  // The head's own value is written first, 512 / 1024 = 50 %, and then 0 for the other head, which
  // removes its stored 30.
  EXPECT_EQ(frame.holdWrites[0], std::make_pair(1, 50.0));
  EXPECT_EQ(frame.holdWrites[1], std::make_pair(2, 0.0));
  EXPECT_EQ(frame.holdStations, (std::vector<int>{3, 3}));
  EXPECT_EQ(frame.holdPoints.count(2), 0u);
  // At 0 the hold point is removed and the other head's stays.
  frame.station = 0;
  frame.holdPoints[2] = 12.5;
  controls.texts[kToolsHoldPoint2] = L"12.5%";
  // The slider is changed without a move message, so the command has to read the control itself; a
  // position remembered from before would still give 50 %.
  controls.positions[kToolsStopMotion] = 0;
  panel.OnCommand(kToolsKeepHold1);
  EXPECT_EQ(frame.holdWrites.back(), std::make_pair(1, 0.0));
  EXPECT_EQ(frame.holdStations.back(), 1);  // no station: stand 1
  EXPECT_EQ(controls.texts[kToolsHoldPoint1], L"");
  EXPECT_EQ(controls.texts[kToolsHoldPoint2], L"12.5%");
}

TEST_F(ToolsTest, TypedTimeZeroPutsTheSlidersAtZeroAndKeepsStopMotion) {
  frame.trapB = 2;
  // Starts away from zero, so the check below proves that the typed time moved the slider.
  controls.positions[kToolsStopMotion] = 300;
  Type(kToolsTime, L"0");
  EXPECT_EQ(frame.enters, 1);
  EXPECT_EQ(controls.positions[kToolsStopMotion], 0);
  EXPECT_EQ(frame.formSlider.back(), 0);
  EXPECT_TRUE(panel.Active());
  // Both heads moved by time, with the freeze flag (256).
  ASSERT_EQ(frame.shown.size(), 2u);
  // 257 is display mode 1 plus the freeze flag 256. The two entries come from one update per head.
  EXPECT_EQ(frame.shown[0], std::make_pair(0, 257));
  EXPECT_EQ(controls.texts[kToolsDistance1], L"0.00");
  // A second typed time does not enter stop motion again.
  Type(kToolsTime, L"1.5");
  EXPECT_EQ(frame.enters, 1);
  // 1.5 s of 2 s is 0.75 * 1024 = 768. Head 1 has then flown 30 m and head 2, at half the speed,
  // 15 m.
  EXPECT_EQ(controls.positions[kToolsStopMotion], 768);
  EXPECT_EQ(controls.texts[kToolsDistance1], L"30.00");
  EXPECT_EQ(controls.texts[kToolsDistance2], L"15.00");
}

TEST_F(ToolsTest, TypedTimesOutsideTheFlightAndTextsAreIgnored) {
  // With a 2 s flight the accepted range is 0 to 12 s. Text that is empty or has anything after
  // the number is refused as a whole, so "1x" must not be taken as 1.
  for (const wchar_t* text : {L"-0.1", L"12.01", L"abc", L"", L"1x"}) {
    Type(kToolsTime, text);
    EXPECT_TRUE(frame.shown.empty()) << text;
    EXPECT_EQ(frame.enters, 0) << text;
  }
  Type(kToolsTime, L"12");  // the longest flight + 10 is still taken
  EXPECT_EQ(frame.enters, 1);
  // Unlimited, 12 s would give 12 / 2 * 1024 = 6144, far beyond the slider's range.
  EXPECT_EQ(controls.positions[kToolsStopMotion], 1024);  // never beyond the end
}

TEST_F(ToolsTest, TypedDistanceAsksTheEngineForItsTime) {
  Type(kToolsDistance1, L"10");
  ASSERT_GE(frame.requests.size(), 2u);
  const ClayPositionRecordEx* timeRequest = nullptr;
  // Other requests, such as those for the largest distance, are passed over by their mode; the
  // last match is kept.
  for (const auto& r : frame.requests)
    if (r.position.mode == 2) timeRequest = &r;
  ASSERT_NE(timeRequest, nullptr);
  // Reads the record as raw bytes to pin the positions of its fields: the size at 0, the distance
  // at 24 and the type at 28. Copying with memcpy avoids reading through a pointer of the wrong
  // type or alignment. A changed member order or padding would fail here.
  const auto* bytes = reinterpret_cast<const unsigned char*>(timeRequest);
  int32_t size = 0;
  float distance = 0;
  uint16_t type = 0;
  std::memcpy(&size, bytes, 4);
  std::memcpy(&distance, bytes + 24, 4);
  std::memcpy(&type, bytes + 28, 2);
  EXPECT_EQ(size, 74);
  EXPECT_FLOAT_EQ(distance, 10.0f);
  EXPECT_EQ(type, 2);
  // 10 m at 20 m/s: 0.5 s of a 2 s flight.
  EXPECT_EQ(controls.positions[kToolsStopMotion], 256);
  EXPECT_EQ(frame.formSlider.back(), 256);
  EXPECT_EQ(controls.texts[kToolsTime], L"0.50");
  EXPECT_EQ(controls.texts[kToolsDistance1], L"10");  // kept as typed
  // Beyond the largest distance (40 m) or below 0: nothing.
  const size_t before = frame.shown.size();
  Type(kToolsDistance1, L"40.5");
  Type(kToolsDistance1, L"-1");
  EXPECT_EQ(frame.shown.size(), before);
  // Head 2 has no target: its field does nothing.
  Type(kToolsDistance2, L"5");
  // Trap B is 0 in this test, so 5 m is refused for want of a target even though it is within
  // range.
  EXPECT_EQ(frame.shown.size(), before);
}

TEST_F(ToolsTest, TypedDistanceNearTheEndIsAtMost1024) {
  frame.longest = 1.99;
  // 40 m is 2.0 s of a 1.99 s flight: rounded to 1029, kept at the end.
  EXPECT_TRUE(panel.StopMotion(1, TargetToolsPanel::kByDistance, 0, 40, TargetToolsPanel::kFreeze));
  // 40 m / 20 m/s = 2.0 s, and 2.0 / 1.99 * 1024 is about 1029. The limit applies to the position
  // sent to the display as well as to the slider.
  EXPECT_EQ(controls.positions[kToolsStopMotion], 1024);
  EXPECT_EQ(frame.shown.back().first, 1024);
}

TEST_F(ToolsTest, FeetInImperialUnits) {
  frame.metric = false;
  panel.UpdateUnitLabels(false);
  EXPECT_EQ(controls.texts[kToolsUnit1], L"ft");
  EXPECT_EQ(controls.texts[kToolsUnit2], L"ft");
  Slide(512);
  // 20 m / 0.3048 is about 65.62 ft; the tolerance allows for the two decimals in the field.
  EXPECT_NEAR(Number(kToolsDistance1), 20.0 / 0.3048, 0.01);
  // A typed distance is in feet: 32.8084 ft = 10 m.
  Type(kToolsDistance1, L"32.8084");
  // 32.8084 ft * 0.3048 = 10 m, which takes 0.5 s of 2 s, thus position 256.
  EXPECT_EQ(controls.positions[kToolsStopMotion], 256);
  frame.metric = true;
  panel.UpdateUnitLabels(false);
  EXPECT_EQ(controls.texts[kToolsUnit1], L"m");
}

// The mode is 1 or 2 by the check box, with 256 added when the display is frozen. A finished drag
// comes without the flag, while a drag in progress, the check box and the release carry it.
TEST_F(ToolsTest, ModeValuesFollowTheDisplayModeAndTheFreezeFlag) {
  struct Case {
    bool laser;
    bool endTrack;
    int mode;
  } cases[] = {{false, true, 1}, {false, false, 257}, {true, true, 2}, {true, false, 258}};
  int position = 100;
  Slide(position);
  for (const Case& c : cases) {
    controls.checked[kToolsDisplayMode] = c.laser;
    // The position has not changed since the last slide, yet the command must display again, since
    // the mode may have.
    panel.OnCommand(kToolsDisplayMode);  // an update with flags 3
    EXPECT_EQ(frame.shown.back().second, (c.laser ? 2 : 1) | 256);
    // Each slide goes 10 further on, because a repeated position would be skipped and leave the
    // old mode as the last entry.
    Slide(position += 10, c.endTrack);
    EXPECT_EQ(frame.shown.back().second, c.mode) << c.laser << c.endTrack;
  }
  // The slider released: again, with the freeze flag.
  controls.checked[kToolsDisplayMode] = false;
  panel.OnCommand(kToolsDisplayMode);
  const size_t before = frame.shown.size();
  // After four steps of 10 from 100 the slider stands at 140. The release returns that position
  // and displays it once more although it is unchanged.
  EXPECT_EQ(panel.OnSliderReleased(), position);
  EXPECT_EQ(frame.shown.size(), before + 1);
  EXPECT_EQ(frame.shown.back(), std::make_pair(position, 257));
}

TEST_F(ToolsTest, NoFlightYetMovesNothingByDistanceOrTime) {
  // The position is found by dividing by the longest flight, so zero or less has to be refused
  // before the display, the form's slider or a field is touched.
  frame.longest = 0;
  EXPECT_FALSE(panel.StopMotion(1, TargetToolsPanel::kByTime, 0, 0.5, 2));
  EXPECT_FALSE(panel.StopMotion(1, TargetToolsPanel::kByDistance, 0, 5, 2));
  frame.longest = -1;
  EXPECT_FALSE(panel.StopMotion(1, TargetToolsPanel::kByTime, 0, 0.5, 2));
  EXPECT_TRUE(frame.shown.empty());
  EXPECT_TRUE(frame.formSlider.empty());
  EXPECT_TRUE(controls.texts[kToolsTime].empty());
  EXPECT_TRUE(controls.texts[kToolsLongestTime].empty());
}

TEST_F(ToolsTest, FailedDisplayLeavesTheFieldsAlone) {
  frame.showFails = true;
  Slide(512);
  EXPECT_TRUE(controls.texts[kToolsTime].empty());
  EXPECT_TRUE(controls.texts[kToolsDistance1].empty());
  // The last position is kept only after a successful display, so it stays at its starting value
  // 0.
  EXPECT_EQ(panel.LastPosition(), 0);
}

TEST_F(ToolsTest, OnlyHeadTwoDisablesHeadOnesControls) {
  struct Case {
    int a, b;
  } cases[] = {{0, 2}, {1, 0}, {1, 2}};
  for (const Case& c : cases) {
    frame.trapA = c.a;
    frame.trapB = c.b;
    panel.Reset();
    // A head's controls are enabled exactly when its trap number is above 0, independently of the
    // other head.
    EXPECT_EQ(controls.enabled[kToolsKeepHold1], c.a > 0);
    EXPECT_EQ(controls.enabled[kToolsDistance1], c.a > 0);
    EXPECT_EQ(controls.enabled[kToolsKeepHold2], c.b > 0);
    EXPECT_EQ(controls.enabled[kToolsDistance2], c.b > 0);
    EXPECT_EQ(controls.enabled[kToolsSecondHead], c.b > 0);
    // A reset leaves the second head unchecked even when it has a target.
    EXPECT_FALSE(controls.checked[kToolsSecondHead]);
  }
  // Only head 2: its distance shows at the slider's point.
  frame.trapA = 0;
  frame.trapB = 2;
  // Head 2 flies 1 s at 10 m/s, so its field shows 10.00 with no clay for head 1.
  Slide(512);
  EXPECT_EQ(controls.texts[kToolsDistance2], L"10.00");
}

TEST_F(ToolsTest, ResetShowsTheStationsHoldPoints) {
  frame.trapB = 2;
  frame.holdPoints[1] = 42.26;
  // Old text must be cleared on a reset, since head 2 has no stored hold point; head 1's 42.26 is
  // shown rounded to one decimal.
  controls.texts[kToolsHoldPoint2] = L"old";
  Slide(300);
  panel.Reset();
  EXPECT_EQ(controls.positions[kToolsStopMotion], 0);
  EXPECT_EQ(controls.texts[kToolsHoldPoint1], L"42.3%");
  EXPECT_EQ(controls.texts[kToolsHoldPoint2], L"");
  EXPECT_FALSE(panel.Active());
  EXPECT_FALSE(controls.enabled[kToolsEndShotTest]);
}

TEST_F(ToolsTest, ViewAngle) {
  // Angles above 180 are turned by a full circle, 200 - 360 = -160 and 359 - 360 = -1, while 180
  // itself stays. Fractions are cut, so 45.7 gives 45.
  struct Case {
    double shown;
    int expected;
  } cases[] = {{200, -160}, {180, 180}, {-90, -90}, {359, -1}, {45.7, 45}};
  for (const Case& c : cases) {
    panel.ShowViewAngle(c.shown);
    EXPECT_EQ(controls.positions[kToolsAngleSlider], c.expected) << c.shown;
    EXPECT_EQ(controls.texts[kToolsAngle], std::to_wstring(c.expected)) << c.shown;
  }
  // Typed: 181 changes nothing, -120 moves the slider and the station.
  controls.positions[kToolsAngleSlider] = 10;
  Type(kToolsAngle, L"181");
  EXPECT_EQ(controls.positions[kToolsAngleSlider], 10);
  EXPECT_TRUE(frame.stationAngles.empty());
  Type(kToolsAngle, L"-120");
  EXPECT_EQ(controls.positions[kToolsAngleSlider], -120);
  EXPECT_EQ(frame.stationAngles, (std::vector<int>{-120}));
  panel.OnCommand(kToolsStore);
  EXPECT_EQ(frame.savedAngles, (std::vector<std::pair<int, int>>{{3, -120}}));
  // The text is set without a typed message, so the store command has to check the range on its
  // own; the number of saved angles stays at 1.
  controls.texts[kToolsAngle] = L"181";
  panel.OnCommand(kToolsStore);
  EXPECT_EQ(frame.savedAngles.size(), 1u);
  // An update copies the angle slider into the field and turns the station.
  controls.positions[kToolsAngleSlider] = 33;
  // Runs without a slider move before it: the angle is carried over even when stop motion was not
  // entered.
  panel.UpdateStopMotion(0);
  EXPECT_EQ(controls.texts[kToolsAngle], L"33");
  EXPECT_EQ(frame.stationAngles.back(), 33);
}

TEST_F(ToolsTest, OpenShowsTheTargetsAngleAndEnablesTheDisplayMode) {
  // With option bit 0x20 the box is disabled, and it is checked only when a projector is in use as
  // well. Without the bit it is unchecked, and enabled when the simulator is ready or a projector
  // is in use.
  struct Case {
    bool projector, ready;
    unsigned options;
    bool checked, enabled;
  } cases[] = {
      {false, true, 0, false, true},   {false, false, 0, false, false},   {true, false, 0, false, true},
      {true, true, 0x20, true, false}, {false, true, 0x20, false, false},
  };
  frame.viewAngle = 270;
  for (const Case& c : cases) {
    frame.projector = c.projector;
    frame.ready = c.ready;
    frame.options = c.options;
    panel.Open(640);
    EXPECT_EQ(controls.checked[kToolsDisplayMode], c.checked);
    EXPECT_EQ(controls.enabled[kToolsDisplayMode], c.enabled);
    EXPECT_FALSE(controls.enabled[kToolsEndShotTest]);
    EXPECT_FALSE(controls.enabled[kToolsSecondHead]);
  }
  // The target's 270 degrees are shown as 270 - 360 = -90.
  EXPECT_EQ(controls.positions[kToolsAngleSlider], -90);
  EXPECT_EQ(controls.texts[kToolsUnit1], L"m");
  EXPECT_EQ(panel.ScrollHeight(), 640);
  panel.OnCommand(kToolsEndShotTest);
  EXPECT_EQ(frame.shotTestsEnded, 1);
}

TEST_F(ToolsTest, ScrollStepsStopAtBothEnds) {
  panel.Open(800);  // 800 - 200 = 600 to scroll: lines of 60, pages of 200
  using P = TargetToolsPanel;
  // The cases run on from one another, so their order matters: from 460 a page down would reach
  // 660 and stops at 600, and from 50 a page up would reach -150 and stops at 0. The thumb value
  // counts only for the thumb code.
  struct Case {
    P::ScrollCode code;
    int thumb;
    int expected;
  } cases[] = {
      {P::kLineUp, 0, 0},     {P::kLineDown, 0, 60},  {P::kPageDown, 0, 260}, {P::kPageDown, 0, 460},
      {P::kPageDown, 0, 600}, {P::kLineDown, 0, 600}, {P::kThumb, 250, 250},  {P::kPageUp, 0, 50},
      {P::kPageUp, 0, 0},     {P::kThumb, 900, 600},  {P::kTop, 0, 0},        {P::kBottom, 0, 600},
  };
  for (const Case& c : cases) EXPECT_EQ(panel.Scroll(c.code, 200, c.thumb), c.expected);
  // A panel taller than its contents does not scroll.
  EXPECT_EQ(panel.Scroll(P::kPageDown, 900, 0), 0);
}

TEST_F(ToolsTest, OwnTextChangesAreNotTypedValues) {
  // A dialog whose edits report every text change at once, as Windows does.
  struct Echoing : TableControls {
    TargetToolsPanel* panel = nullptr;
    // Re-enters the panel while it is still filling its own fields. The text is stored first, so
    // an unguarded OnTyped would take the panel's "1.00" for a typed time and start another move.
    void SetText(int id, const CString& text) override {
      TableControls::SetText(id, text);
      panel->OnTyped(id);
    }
  } echoing;
  TargetToolsPanel echoPanel(frame, echoing);
  // SetText uses this pointer unchecked, so it must be set before the first event reaches the
  // panel.
  echoing.panel = &echoPanel;
  echoing.positions[kToolsStopMotion] = 512;
  echoPanel.OnSliderMoved(true);
  // One enter, one display per head and nothing typed back.
  EXPECT_EQ(frame.enters, 1);
  // Trap B is 0, so only head 1 is displayed.
  EXPECT_EQ(frame.shown.size(), 1u);
}

}  // namespace
