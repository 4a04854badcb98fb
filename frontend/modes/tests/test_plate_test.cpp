// The test-plate form on a recording main window and a hand-moved timer: the shown and set plate
// distance, the barrel texts, the test target's launch, its shot events and its timer.
#include "modes/test_plate.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "foundation/app_data.h"
#include "memory_platform.h"
#include "panel_controls_fake.h"

namespace {

// Logs the form's requests by name in one list, so tests can check their order as well as their
// number. Plate positions, status texts and timers are kept apart, because tests look at their
// values.
struct PlateFrame : TestPlateFrame {
  bool metric = true, plateOn = true, ready = true;
  int launchAnswer = 0;
  std::vector<double> platePositions;
  std::vector<std::string> calls;
  std::map<unsigned, unsigned> timers;  // running: id -> milliseconds left
  std::vector<CString> statusTexts;
  const std::uint8_t* drawn = nullptr;
  int userCommand = 0;
  bool userChanged = true;

  bool Metric() override { return metric; }
  bool TestPlateOn() override { return plateOn; }
  void MovePlate(double position) override { platePositions.push_back(position); }
  bool SimulatorReady() override { return ready; }
  void SetStatusMessage(int number) override { calls.push_back("status " + std::to_string(number)); }
  void StopTarget() override { calls.emplace_back("stop"); }
  void SendSimValues() override { calls.emplace_back("values"); }
  // Marks the record with the barrel number, which PlayTestTarget reads back. "play 2" thus proves
  // that the record filled for barrel 2 is the one played.
  void ShotParameterRecord(const CGunDetails&, int barrel, std::uint8_t (&record)[kTestPlateRecordSize]) override {
    record[62] = static_cast<std::uint8_t>(barrel);
    calls.push_back("record " + std::to_string(barrel));
  }
  void PlayTestTarget(const std::uint8_t (&record)[kTestPlateRecordSize]) override {
    calls.push_back("play " + std::to_string(record[62]));
  }
  int Launch() override {
    calls.emplace_back("launch");
    return launchAnswer;
  }
  // Setting a running id again replaces its remaining time. Nothing counts down by itself; time
  // passes only through the fixture's Advance.
  void SetTimer(unsigned id, unsigned ms) override { timers[id] = ms; }
  void KillTimer(unsigned id) override { timers.erase(id); }
  void SetMainViewStatus(const CString& text) override { statusTexts.push_back(text); }
  void RepaintMainView() override { calls.emplace_back("repaint"); }
  void PlayShotSound() override { calls.emplace_back("sound"); }
  void DrawPattern(const std::uint8_t* record) override {
    drawn = record;
    calls.emplace_back("draw");
  }
  void ShowStaticTarget() override { calls.emplace_back("static"); }
  void SimulateShot(CGunDetails&, int barrel) override { calls.push_back("simulate " + std::to_string(barrel)); }
  void SimulateAllPlates(CGunDetails&, int barrel) override {
    calls.push_back("simulate all " + std::to_string(barrel));
  }
  void CloseTestPlate() override { calls.emplace_back("close"); }
  void AlignMuzzle() override { calls.emplace_back("muzzle"); }
  bool RunUserCommand(int control) override {
    userCommand = control;
    return userChanged;
  }
  // Renders a message as its number and items in angle brackets, so a nested text can be compared
  // exactly: number 126 with texts 760 and 761 becomes <126|<760>|<761>>.
  CString RootMessage(int number, std::initializer_list<CString> items) override {
    CString text;
    text.Format(L"<%d", number);
    for (const CString& item : items) text += L"|" + item;
    return text + L">";
  }
};

struct PlateWindow : TestPlateWindow {
  // Null stands for no gun chosen, which the form has to cope with.
  CGunDetails* gun = nullptr;
  std::vector<int> ticks;
  int fills = 0;
  CGunDetails* ChosenGun() override { return gun; }
  void SetSliderTicks(int value) override { ticks.push_back(value); }
  void FillLists() override { ++fills; }
};

// The form is built with the frame, the window and the controls, so it is declared last. The
// window gets a plain pointer to the gun, which the fixture owns.
struct PlateTest : ::testing::Test {
  vk::testing::FakePlatform platform;
  CAppData app{platform};
  std::unique_ptr<CGunDetails> gun = std::make_unique<CGunDetails>(app, 0);
  PlateFrame frame;
  PlateWindow window;
  TableControls controls;
  TestPlateForm form{frame, window, controls};

  PlateTest() {
    window.gun = gun.get();
    // The form reads the chosen barrel from this button, so the tests begin with barrel 1.
    controls.checked[kPlateBarrel1] = true;
  }
  // The frame's timers moved on by a time: those that ran out are handed to the form.
  void Advance(unsigned ms) {
    // The ids are collected before the form is called, because OnTimer may kill a timer and so
    // erase it from the map being walked. A timer that ran out stays in the map at 0 until the
    // form kills it, which lets a test check that it did.
    std::vector<unsigned> due;
    for (auto& [id, left] : frame.timers) {
      if (left <= ms) due.push_back(id);
      left = left > ms ? left - ms : 0;
    }
    for (unsigned id : due) form.OnTimer(id);
  }
  // Compares whole entries, so "simulate 1" does not count "simulate all 1".
  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : frame.calls) n += c == call;
    return n;
  }
};

TEST_F(PlateTest, GunDistanceInTheShownUnits) {
  // The distance is stored in metres, shown as a whole number and kept within 5 to 60 of the shown
  // unit. 32.4 m / 0.9144 = 35.4 gives 35 yd, 32.5 m rounds up to 33, and 80 m is 87.5 yd, cut
  // back to 60.
  struct Case {
    double metres;
    bool metric;
    int shown;
  } cases[] = {{32.4, true, 32}, {32.4, false, 35}, {32.5, true, 33}, {80, true, 60},
               {2, true, 5},     {80, false, 60},   {4.6, false, 5},  {54.864, false, 60}};
  for (const Case& c : cases) {
    frame.metric = c.metric;
    gun->Barrel(1).poiDistance = c.metres;
    form.ShowGunDistance();
    EXPECT_EQ(controls.texts[kPlateDistance], std::to_wstring(c.shown)) << c.metres;
    EXPECT_EQ(controls.positions[kPlateSlider], c.shown) << c.metres;
    EXPECT_EQ(window.ticks.back(), c.shown);
    EXPECT_EQ(controls.texts[kPlateUnit], c.metric ? L"<11>" : L"<12>");
  }
  // Barrel 2 chosen: its distance.
  frame.metric = true;
  gun->Barrel(2).poiDistance = 25;
  controls.checked[kPlateBarrel1] = false;
  // Only the button of barrel 1 is cleared; the form then takes barrel 2 and shows its 25 m.
  form.OnCommand(kPlateBarrel2);
  EXPECT_EQ(controls.texts[kPlateDistance], L"25");
}

TEST_F(PlateTest, PlatePositionFollowsTheDistance) {
  controls.positions[kPlateSlider] = 60;
  form.OnSlider();
  ASSERT_EQ(frame.platePositions.size(), 1u);
  // The plate's position is 60 minus its distance in metres, so the farthest setting gives 0.
  EXPECT_DOUBLE_EQ(frame.platePositions.back(), 0.0);
  EXPECT_EQ(controls.texts[kPlateDistance], L"60");
  frame.metric = false;
  form.OnSlider();
  // The same slider value now means yards: 60 * 0.9144 = 54.864 m, which puts the plate at 5.136.
  EXPECT_DOUBLE_EQ(frame.platePositions.back(), 60 - 54.864);
  // Without the test plate shown the layout stays as it is.
  frame.plateOn = false;
  controls.positions[kPlateSlider] = 20;
  form.OnSlider();
  // The count stays at 2, while the field still follows the slider.
  EXPECT_EQ(frame.platePositions.size(), 2u);
  EXPECT_EQ(controls.texts[kPlateDistance], L"20");
}

// A change of units re-expresses the distance shown; the plate stays (nearly) where it was, and
// nothing moves while the units are the same.
TEST_F(PlateTest, AChangeOfUnitsShowsThePlatesDistanceInTheNewUnit) {
  controls.positions[kPlateSlider] = 45;
  form.OnSlider();
  ASSERT_EQ(frame.platePositions.size(), 1u);
  // The form compares the unit with the one it last showed; calling this again without a change
  // must not move the plate.
  form.ApplyTimerSetting();
  EXPECT_EQ(frame.platePositions.size(), 1u) << "the same units: nothing done";
  frame.metric = false;
  form.ApplyTimerSetting();
  EXPECT_EQ(controls.texts[kPlateDistance], L"49") << "45 m = 49.2 yd";
  EXPECT_EQ(controls.positions[kPlateSlider], 49);
  EXPECT_EQ(window.ticks.back(), 49);
  EXPECT_EQ(controls.texts[kPlateUnit], L"<12>");
  ASSERT_EQ(frame.platePositions.size(), 2u);
  // The shown distance is rounded to 49 yd = 44.81 m, so the plate moves to 15.19 instead of
  // exactly 15.
  EXPECT_NEAR(frame.platePositions.back(), 15.0, 0.2);
  frame.metric = true;
  form.ApplyTimerSetting();
  // 49 yd is 44.81 m, which rounds to the 45 m the test began with, so the round trip loses
  // nothing here.
  EXPECT_EQ(controls.texts[kPlateDistance], L"45") << "and back";
  EXPECT_EQ(controls.texts[kPlateUnit], L"<11>");
  // 60 yd is 54.9 m; 5 m stays within the range as 5 yd.
  controls.positions[kPlateSlider] = 5;
  form.OnSlider();
  frame.metric = false;
  form.ApplyTimerSetting();
  // 5 m is 5.47 yd, which rounds to 5, the lowest value the range allows.
  EXPECT_EQ(controls.texts[kPlateDistance], L"5");
}

TEST_F(PlateTest, TypedDistancesOutsideTheRangeAreIgnored) {
  frame.metric = true;
  // 4 and 61 lie just outside the range of 5 to 60. The others are empty, not wholly a number, or
  // negative; none may move the plate.
  for (const wchar_t* text : {L"4", L"61", L"", L"3x", L"-5"}) {
    controls.texts[kPlateDistance] = text;
    form.OnTyped(kPlateDistance);
  }
  EXPECT_TRUE(frame.platePositions.empty());
  controls.texts[kPlateDistance] = L"40";
  form.OnTyped(kPlateDistance);
  EXPECT_EQ(controls.positions[kPlateSlider], 40);
  ASSERT_EQ(frame.platePositions.size(), 1u);
  // 60 - 40 m = 20, by the same rule as for the slider.
  EXPECT_DOUBLE_EQ(frame.platePositions[0], 20.0);
}

TEST_F(PlateTest, BarrelTexts) {
  gun->BarrelConfiguration = gun::kSingleBarrel;
  form.ShowBarrelTexts();
  // A single barrel has its own text, 128, and no second choice, so the other button is disabled.
  EXPECT_EQ(controls.texts[kPlateBarrel1], L"<128>");
  EXPECT_FALSE(controls.enabled[kPlateBarrel2]);
  // Both buttons get the same pair of names and differ only in the outer text, 126 or 127. In the
  // case with barrel 2 firing first, the pair comes in reverse, 763 before 762.
  struct Case {
    int configuration, firstFire;
    const wchar_t* first;
    const wchar_t* second;
  } cases[] = {
      {gun::kOverAndUnder, 1, L"<126|<760>|<761>>", L"<127|<760>|<761>>"},
      {gun::kSideBySide, 2, L"<126|<763>|<762>>", L"<127|<763>|<762>>"},
  };
  for (const Case& c : cases) {
    gun->BarrelConfiguration = c.configuration;
    gun->FirstFireBarrel = c.firstFire;
    form.ShowBarrelTexts();
    EXPECT_EQ(controls.texts[kPlateBarrel1], c.first);
    EXPECT_EQ(controls.texts[kPlateBarrel2], c.second);
    EXPECT_TRUE(controls.enabled[kPlateBarrel2]);
  }
  // Without a gun both texts are cleared, so nothing remains from the gun shown before.
  window.gun = nullptr;
  form.ShowBarrelTexts();
  EXPECT_EQ(controls.texts[kPlateBarrel1], L"");
  EXPECT_EQ(controls.texts[kPlateBarrel2], L"");
}

TEST_F(PlateTest, ChosenBarrelAndTheOrderOfFiring) {
  gun->FirstFireBarrel = 2;
  EXPECT_EQ(form.ChosenBarrel(), 1);
  // With argument 1 the order of firing counts: barrel 2 fires first here, so the choice of barrel
  // 1 leads to barrel 2, and further down the choice of barrel 2 leads to barrel 1. Without an
  // argument the button alone decides.
  EXPECT_EQ(form.ChosenBarrel(1), 2);
  controls.checked[kPlateBarrel1] = false;
  EXPECT_EQ(form.ChosenBarrel(), 2);
  EXPECT_EQ(form.ChosenBarrel(1), 1);
  form.ResetBarrelButtons();
  EXPECT_TRUE(controls.checked[kPlateBarrel1]);
  EXPECT_FALSE(controls.checked[kPlateBarrel2]);
}

TEST_F(PlateTest, ShowingMarksThePlateWithTheLaser) {
  form.OnShow(true);
  EXPECT_EQ(Count("static"), 1);
  EXPECT_EQ(controls.texts[kPlateUnit], L"<11>");
  // Entered by hand, so the check after hiding proves that the form stops timer 9 even without a
  // launch of its own.
  frame.timers[9] = 100;
  form.OnShow(false);
  EXPECT_TRUE(frame.timers.empty());
  frame.ready = false;
  form.OnShow(true);
  // Still 1: the second showing comes while the simulator is not ready and sends no static target.
  EXPECT_EQ(Count("static"), 1);
}

TEST_F(PlateTest, LaunchWithoutTheSimulatorDoesNothing) {
  frame.ready = false;
  // -1 tells the caller that nothing was sent; the list below confirms that no launch step was
  // taken and no timer set.
  EXPECT_EQ(form.LaunchTestTarget(1), -1);
  form.OnShotEvent(0, nullptr);  // the first shot only plays the sound
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"repaint", "sound"}));
  EXPECT_TRUE(frame.timers.empty());
  EXPECT_FALSE(form.TargetShowing());
}

TEST_F(PlateTest, LaunchPlaysTheChosenBarrelAndArmsTimer9) {
  controls.checked[kPlateBarrel1] = false;
  form.OnCommand(kPlateLaunch);
  // The order matters: the old target is stopped and the simulator's values are sent before the
  // new record is filled, played and launched.
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"status 459", "stop", "values", "record 2", "play 2", "launch"}));
  EXPECT_EQ(frame.timers[9], 16000u);
  EXPECT_TRUE(form.TargetShowing());
  // A launch the engine refuses shows nothing.
  frame.launchAnswer = 7;
  // The engine's code is returned as it is. The earlier launch had left a target showing, and the
  // refusal has to clear that state.
  EXPECT_EQ(form.LaunchTestTarget(1), 7);
  EXPECT_FALSE(form.TargetShowing());
}

TEST_F(PlateTest, ShotEventsLaunchDrawAndRelaunchAfterTheTimer) {
  // The content is never read here; the fake keeps just the pointer, which is compared below.
  const std::uint8_t record[460] = {};
  // A drawn pattern needs a target showing.
  form.OnShotEvent(2, record);
  EXPECT_EQ(Count("draw"), 0);
  // The first shot launches, and plays the sound.
  form.OnShotEvent(0, nullptr);
  EXPECT_EQ(Count("launch"), 1);
  EXPECT_EQ(Count("sound"), 1);
  ASSERT_FALSE(frame.statusTexts.empty());
  // A successful launch clears the status text that an earlier target may have left.
  EXPECT_EQ(frame.statusTexts.back(), L"");
  // While it shows, shots do not launch again and evaluated ones are drawn.
  form.OnShotEvent(0, nullptr);
  EXPECT_EQ(Count("launch"), 1);
  EXPECT_EQ(Count("sound"), 2);
  form.OnShotEvent(2, record);
  EXPECT_EQ(frame.drawn, record);
  form.OnShotEvent(2, nullptr);  // no record to read
  EXPECT_EQ(Count("draw"), 1);
  // 16 s later the target ends: the laser held still, text 463.
  Advance(15999);
  // One millisecond of the 16000 is left, so the target must still be showing.
  EXPECT_TRUE(form.TargetShowing());
  Advance(1);
  EXPECT_FALSE(form.TargetShowing());
  // The form has to kill the timer itself, since the fixture leaves one that ran out in the map.
  EXPECT_EQ(frame.timers.count(9), 0u);
  EXPECT_EQ(Count("static"), 1);
  EXPECT_EQ(frame.statusTexts.back(), L"<463>");
  form.OnShotEvent(2, record);
  EXPECT_EQ(Count("draw"), 1);
  form.OnShotEvent(0, nullptr);
  // Once the target has ended, the next first shot launches again, so the cycle can repeat.
  EXPECT_EQ(Count("launch"), 2);
}

TEST_F(PlateTest, SimulateCloseAndTheUserCommands) {
  // Every command below follows a fresh launch, so timer 9 is running and an empty map proves that
  // the command stopped it.
  form.OnCommand(kPlateLaunch);
  form.OnCommand(kPlateSimulate);
  EXPECT_EQ(Count("simulate 1"), 1);
  EXPECT_TRUE(frame.timers.empty());
  form.OnCommand(kPlateLaunch);
  form.OnCommand(kPlateSimulateAll);
  EXPECT_EQ(Count("simulate all 1"), 1);
  EXPECT_TRUE(frame.timers.empty());
  form.OnCommand(kPlateLaunch);
  form.OnCommand(kPlateClose);
  EXPECT_EQ(Count("close"), 1);
  EXPECT_TRUE(frame.timers.empty());
  // Without a gun nothing is simulated.
  window.gun = nullptr;
  form.OnCommand(kPlateSimulate);
  // The count is still the 1 from before, so the command without a gun did not reach the frame.
  EXPECT_EQ(Count("simulate 1"), 1);
  // A user command refreshes the lists only when it changed something (a refused password).
  window.gun = gun.get();
  frame.userChanged = false;
  form.OnCommand(kPlateEditGun);
  EXPECT_EQ(frame.userCommand, kPlateEditGun);
  // The command reached the frame but reported no change, so the lists keep their content and
  // selection.
  EXPECT_EQ(window.fills, 0);
  frame.userChanged = true;
  form.OnCommand(kPlateAddUser);
  EXPECT_EQ(window.fills, 1);
}

}  // namespace
