// The muzzle alignment dialog's portable half on the fake engine: the aim records byte for byte,
// the two timers, a spot's calibration (and the one refused for its size), a checked shot on the
// ring target, the projector's automatic steps and drawing, and Escape putting the offsets back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graph_view_fixture.h"
#include "setup/align_muzzle_core.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeCall;
using vk::testing::ViewBench;

// Stands in for the dialog window and stores what the core asks of it, so tests can read state
// instead of pixels. Nothing here calls back into the core: timers never fire and posted commands
// are never delivered, so a test has to call OnTimer, CheckPhase or AlignPhase itself.
class RecordingMuzzleWindow : public AlignMuzzleWindow {
 public:
  // Starting an id again overwrites its period and stopping erases it, so comparing the whole map
  // also proves that no other timer is running.
  std::map<unsigned, unsigned> timers;  // running: id -> milliseconds
  std::map<int, CString> items;
  std::map<int, bool> enabled;
  int phase = -1;
  std::vector<std::pair<int, int>> hits;
  std::vector<int> posted;
  // Stays 0 until Close is called, so a result of 2 after Cancel shows that the dialog was really
  // closed.
  int closed = 0;

  void StartTimer(unsigned id, unsigned ms) override { timers[id] = ms; }
  void StopTimer(unsigned id) override { timers.erase(id); }
  // The prefixes "text" and "root" differ so that an expectation such as "root 518" pins both the
  // message number and the source it came from.
  CString Text(int n) override { return L"text " + CString(std::to_wstring(n).c_str()); }
  CString RootText(int n) override { return L"root " + CString(std::to_wstring(n).c_str()); }
  void SetItemText(int id, const CString& text) override { items[id] = text; }
  void EnableItem(int id, bool on) override { enabled[id] = on; }
  void ShowPhase(int p) override { phase = p; }
  void AddHit(int x, int y) override { hits.emplace_back(x, y); }
  void ClearHits() override { hits.clear(); }
  void PostCommand(int id) override { posted.push_back(id); }
  void Close(int result) override { closed = result; }
};

// Stands in for the main frame. The calls go into one list in order, so a test can check the last
// call with back() as well as count a given one.
class RecordingMuzzleFrame : public AlignMuzzleFrame {
 public:
  bool gate = true;
  // Rises only when the gate lets a shot through, so it is the number of accepted shots and not of
  // attempts.
  int counted = 0;
  std::vector<std::string> calls;
  bool PassShotGate() override {
    if (gate) ++counted;
    return gate;
  }
  void TargetLaunched(unsigned flags, void*) override { calls.push_back("launched " + std::to_string(flags)); }
  void TargetEnded() override { calls.push_back("ended"); }
  void ZeroSensor() override { calls.push_back("zero"); }
};

class RecordingProjector : public AlignMuzzleProjector {
 public:
  bool shown = true;
  std::vector<std::string> calls;
  bool Shown() override { return shown; }
  // Keeps whether there was a text, as an "x", and the two numbers, but not the wording.
  void ShowMessage(const CString& text, int a, int b) override {
    calls.push_back("message " + std::string(text.IsEmpty() ? "" : "x") + std::to_string(a) + "," + std::to_string(b));
  }
  void ClearText(int block) override { calls.push_back("clear " + std::to_string(block)); }
  void ResetView() override { calls.push_back("reset"); }
  // A linear map of 1000 pixels per unit around (400, 300), with y growing upwards: (0.002,
  // -0.001) becomes (402, 301). Rounding matters because 0.01f is slightly below 0.01 and would
  // truncate to 9 pixels instead of 10.
  bool AngleToScreen(double x, double y, int& px, int& py) override {
    px = 400 + static_cast<int>(std::lround(x * 1000));
    py = 300 - static_cast<int>(std::lround(y * 1000));
    return true;
  }
  void SetPaintCallback(bool installed) override { calls.push_back(installed ? "paint on" : "paint off"); }
  void Repaint() override { calls.push_back("repaint"); }
};

// Builds a raw shot slot from its spot, size and head. All other bytes stay zero, so a test
// depends on nothing but the values it passes.
SimShotSlot MuzzleShot(int x, int y, int width, int height, int head = 1) {
  SimShotSlot s{};
  // Writes a 16-bit value low byte first: 300 is 0x012C and is stored as 0x2C, 0x01.
  auto put = [&](size_t at, int v) {
    s.bytes[at] = static_cast<std::uint8_t>(v & 0xFF);
    s.bytes[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  };
  put(4, x);
  put(6, y);
  put(8, width);
  put(10, height);
  put(16, head);
  return s;
}

// Turns the bytes recorded for an argument back into its record type. Copying avoids reading the
// byte buffer through a pointer of another type.
template <class T>
T MuzzleRecordOf(const FakeCall& call, size_t arg) {
  T r{};
  EXPECT_EQ(call.args.at(arg).bytes.size(), sizeof(T)) << call.name;
  // A size mismatch has already failed the test above; the smaller of the two sizes keeps the copy
  // inside both buffers while the test runs on.
  std::memcpy(&r, call.args.at(arg).bytes.data(), std::min(sizeof(T), call.args.at(arg).bytes.size()));
  return r;
}

// Everything a test needs around one core. The core is declared last and so is destroyed first,
// while the window, frame and projector it was given still exist.
struct MuzzleBench : ViewBench {
  RecordingMuzzleWindow window;
  RecordingMuzzleFrame frame;
  RecordingProjector projectorObject;
  // These two integers serve only as distinct addresses that play the part of window handles;
  // their values are never used.
  int dialog = 0;
  int mainWindow = 0;
  std::unique_ptr<AlignMuzzleCore> core;

  explicit MuzzleBench(unsigned projectorOption = 0, bool projector = false, int heads = 2) {
    app->SimulatorHeadCount = static_cast<short>(heads);
    app->ProjectorAlignMuzzle = projectorOption;
    // Sets the size limit for a calibrating spot: twice 10, so 20 pixels still passes and 21 does
    // not.
    app->ShotDotSize = 10;
    app->TiltAngle = 12;
    // The offsets in force before the dialog opens. The Escape test expects exactly these two
    // back.
    app->environment.muzzleAngles[0] = 0.25f;
    app->environment.muzzleAngles[1] = -0.5f;
    app->ShotSoundFile = L"shot.wav";
    app->RifleShotSoundFile = L"rifle.wav";
    // The event state is shared by the whole process, so it is cleared here and again in the
    // destructor; otherwise one test's event window would leak into the next.
    SimEventState::Instance().Clear();
    // Gives the core an earlier event window to put back when the dialog ends.
    SimEventState::Instance().SetEventWindow(&mainWindow);
    core = std::make_unique<AlignMuzzleCore>(*app, *view, window, frame, projector ? &projectorObject : nullptr);
  }
  ~MuzzleBench() { SimEventState::Instance().Clear(); }
};

// The bytes of a target record with four fields set and the rest zero. Comparing against them
// therefore also checks that the core leaves the other fields at zero.
std::vector<std::uint8_t> TargetBytes(std::uint16_t state, std::uint16_t head, std::uint16_t flags,
                                      std::uint16_t last) {
  SimTargetRecord r{};
  r.laserMode = state;
  r.head = head;
  r.flags = flags;
  r.options = last;
  const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
  return std::vector<std::uint8_t>(b, b + sizeof r);
}

TEST(AlignMuzzleCore, OpeningSendsBothHeadsRecordsTakesTheEventWindowAndStartsTimer16) {
  MuzzleBench b;
  b.core->Begin(&b.dialog);
  const auto targets = b.engine.CallsOf(Entry::VKSimTarget);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].args[0].bytes, TargetBytes(1, 1, 2, 1));
  EXPECT_EQ(targets[1].args[0].bytes, TargetBytes(0, 2, 2, 0));
  EXPECT_EQ(b.window.timers, (std::map<unsigned, unsigned>{{16, 500}}));
  EXPECT_EQ(SimEventState::Instance().EventWindow(), &b.dialog);
  EXPECT_EQ(b.frame.calls, (std::vector<std::string>{"launched 1"}));
  EXPECT_TRUE(b.window.enabled[kAlignMuzzleCheck]);
  EXPECT_FALSE(b.window.enabled[kAlignMuzzleAlignAgain]);

  // Timer 16 shows the spot again on head 1 only.
  b.engine.ClearCalls();
  b.core->OnTimer(16);
  EXPECT_TRUE(b.window.timers.empty());
  const auto again = b.engine.CallsOf(Entry::VKSimTarget);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].args[0].bytes, TargetBytes(1, 1, 2, 1));

  // Changed while the dialog is open, to show that End puts back the earlier 12 and does not just
  // leave the value alone.
  b.app->TiltAngle = 3;
  b.core->End();
  EXPECT_EQ(SimEventState::Instance().EventWindow(), &b.mainWindow);
  EXPECT_EQ(b.app->TiltAngle, 12.0f);
  EXPECT_EQ(b.frame.calls.back(), "ended");
}

// The laser shows the point unless the projector draws it: option 0 or bit 1 set.
TEST(AlignMuzzleCore, TheAimRecordsLaserStateForEachProjectorOption) {
  // Indexed by the option. Only option 1 has bit 0 set with bit 1 clear, so it alone turns the
  // laser off; option 3 has both bits and keeps it on.
  const std::uint16_t expected[] = {1, 0, 1, 1};
  for (unsigned option = 0; option < 4; ++option) {
    MuzzleBench b(option, true);
    EXPECT_EQ(b.core->AimRecord().laserMode, expected[option]) << option;
    b.core->Begin(&b.dialog);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKSimTarget).front().args[0].bytes, TargetBytes(expected[option], 1, 2, 1))
        << option;
  }
  // A hidden projector cannot draw the point: the laser shows it.
  MuzzleBench hidden(1, true);
  // Set after the core was built, so the core has to ask for visibility later than its
  // construction for this to pass.
  hidden.projectorObject.shown = false;
  hidden.core->Begin(&hidden.dialog);
  EXPECT_EQ(hidden.engine.CallsOf(Entry::VKSimTarget).back().args[0].bytes, TargetBytes(0, 2, 2, 0));
  EXPECT_EQ(hidden.core->AimRecord().laserMode, 1);
}

// Covers three outcomes: a spot up to 20 by 20 calibrates, one pixel more in either direction is
// refused with a message, and a spot with a zero side is neither calibrated nor reported.
TEST(AlignMuzzleCore, ASpotOfTwiceTheDotSizeCalibratesOnePixelMoreIsRefused) {
  struct Row {
    int width, height;
    bool calibrated;
    bool refused;
  } rows[] = {
      {20, 20, true, false}, {21, 20, false, true}, {20, 21, false, true}, {0, 5, false, false}, {5, 0, false, false}};
  for (const Row& r : rows) {
    MuzzleBench b;
    // The fake engine answers through the record it is handed, and 0 means success; the failure
    // test answers 7 instead.
    b.engine.On<Entry::VKCalibrateMuzzleEx>([](MuzzleCalibrationEx* record) {
      record->angle1 = 0.0125f;
      record->angle2 = -0.0075f;
      return std::uint16_t{0};
    });
    b.core->Begin(&b.dialog);
    // Opening already enabled the check button, so without this the later expectation would pass
    // even if the calibration did nothing to it.
    b.window.enabled.clear();
    b.engine.ClearCalls();
    b.core->OnShot(MuzzleShot(300, 200, r.width, r.height));
    const auto calibrations = b.engine.CallsOf(Entry::VKCalibrateMuzzleEx);
    ASSERT_EQ(calibrations.size(), r.calibrated ? 1u : 0u) << r.width << "x" << r.height;
    EXPECT_EQ(b.window.items.count(kAlignMuzzleError) && b.window.items[kAlignMuzzleError] == L"root 518", r.refused);
    EXPECT_EQ(std::count(b.frame.calls.begin(), b.frame.calls.end(), "zero"), r.calibrated ? 1 : 0);
    if (r.calibrated) {
      // The 24 bytes expected by the engine: 300 as 0x2C, 0x01, then 200, and a 1 at byte 14. Any
      // other byte that is not zero fails the comparison.
      std::uint8_t expected[24] = {};
      expected[0] = 300 & 0xFF;
      expected[1] = 300 >> 8;
      expected[2] = 200;
      expected[14] = 1;
      EXPECT_EQ(calibrations[0].args[0].bytes, std::vector<std::uint8_t>(expected, expected + 24));
      EXPECT_FLOAT_EQ(b.core->Record().angle1, 0.0125f);
      EXPECT_FLOAT_EQ(b.core->Record().angle2, -0.0075f);
      EXPECT_FLOAT_EQ(b.app->environment.muzzleAngles[0], 0.0125f);
      EXPECT_TRUE(b.window.enabled[kAlignMuzzleCheck]);
    }
    // Every shot: aimed again, then the spot dark and timer 16 at 200 ms.
    const auto targets = b.engine.CallsOf(Entry::VKSimTarget);
    // Two records for aiming both heads again plus the one that darkens the spot make three. This
    // holds for refused and zero-sized spots too, as the checks stand outside the calibrated
    // branch.
    ASSERT_GE(targets.size(), 3u);
    EXPECT_EQ(targets.back().args[0].bytes, TargetBytes(0, 1, 2, 1));
    EXPECT_EQ(b.window.timers[16], 200u);
    // The laser stood still for the shot: its re-aim stops nothing.
    EXPECT_TRUE(b.engine.CallsOf(Entry::VKSimStop).empty());
  }
}

// Opening stops whatever the unit still moves, then shows the point; aiming again within the
// dialog (the check phase) stops nothing.
TEST(AlignMuzzleCore, OpeningStopsTheUnitsMotionBeforeAimingTheCheckPhaseDoesNot) {
  MuzzleBench b;
  b.core->Begin(&b.dialog);
  const std::vector<FakeCall> calls = b.engine.Calls();
  int stop = -1, aim = -1;
  // Walking backwards leaves the first index of each call in the two variables. A missing aim
  // stays at -1 and then fails the order check below.
  for (int i = static_cast<int>(calls.size()) - 1; i >= 0; --i) {
    if (calls[i].entry == Entry::VKSimStop) stop = i;
    if (calls[i].entry == Entry::VKSimTarget) aim = i;
  }
  EXPECT_GE(stop, 0);
  EXPECT_LT(stop, aim);
  b.engine.ClearCalls();
  b.core->CheckPhase();
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKSimStop).empty());
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimTarget).size(), 2u);
}

TEST(AlignMuzzleCore, AFailedCalibrationIsReportedAndKeepsTheEarlierOne) {
  MuzzleBench b;
  // Sixteen different bytes, so an overwritten or shifted one shows up in the comparison after the
  // failed calibration.
  const std::uint8_t earlier[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  b.core->LoadGun(earlier, 0.5, 0.75);
  EXPECT_TRUE(b.core->GunDataPresent());
  b.engine.Answer(Entry::VKCalibrateMuzzleEx, 7);
  b.core->Begin(&b.dialog);
  b.core->OnShot(MuzzleShot(300, 200, 6, 6));
  EXPECT_EQ(std::memcmp(&b.core->Record(), earlier, 16), 0);
  EXPECT_FLOAT_EQ(b.core->OffsetX(), 0.5f);
  ASSERT_FALSE(b.platform.boxes.empty());
  EXPECT_NE(b.platform.boxes.back().text.Find(L"VKCalibrateMuzzle"), -1);
  EXPECT_EQ(std::count(b.frame.calls.begin(), b.frame.calls.end(), "zero"), 0);
}

TEST(AlignMuzzleCore, ACheckedShotAddsItsHitAndTheProjectorMark) {
  MuzzleBench b(1, true);
  b.engine.On<Entry::VKAim>([](AimRequest* request) {
    request->errorFirst = 0.002f;
    request->errorSecond = -0.001f;
    return std::uint16_t{0};
  });
  b.core->Begin(&b.dialog);
  b.core->CheckPhase();
  EXPECT_EQ(b.window.phase, 1);
  EXPECT_EQ(b.core->Phase(), 1);
  EXPECT_FALSE(b.window.enabled[kAlignMuzzleCheck]);
  EXPECT_TRUE(b.window.enabled[kAlignMuzzleAlignAgain]);
  EXPECT_EQ(b.window.items[kAlignMuzzleInstruction], L"text 131");
  b.engine.ClearCalls();
  // Fired from head 2, not the helper's default of 1, to prove that the shot's own head reaches
  // the aim request.
  b.core->OnShot(MuzzleShot(310, 190, 6, 6, 2));
  const auto aims = b.engine.CallsOf(Entry::VKAim);
  ASSERT_EQ(aims.size(), 1u);
  const auto request = MuzzleRecordOf<AimRequest>(aims[0], 0);
  EXPECT_EQ(request.spotX, 310);
  EXPECT_EQ(request.spotY, 190);
  EXPECT_EQ(request.head, 2);
  EXPECT_EQ(request.surface, 0);
  // The errors 0.002 and -0.001 become 2 and 1: scaled by 1000, with the second one's sign turned.
  // The projector mark lies the same distance from its centre (400, 300).
  EXPECT_EQ(b.window.hits, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(b.core->MarkX(), 402);
  EXPECT_EQ(b.core->MarkY(), 301);
  EXPECT_EQ(b.window.timers[17], 3000u);

  // Back to the align phase: the target cleared, both buttons off.
  b.core->AlignPhase();
  EXPECT_TRUE(b.window.hits.empty());
  EXPECT_EQ(b.window.phase, 0);
  // Going back leaves the check button off, whereas a successful calibration turns it on.
  EXPECT_FALSE(b.window.enabled[kAlignMuzzleCheck]);
  EXPECT_FALSE(b.window.enabled[kAlignMuzzleAlignAgain]);
  EXPECT_EQ(b.window.timers.count(17), 0u);
}

// The same timer has a different effect in each phase: the first tick posts the check command, the
// second posts 1. The fake window does not deliver the first, so the phase is changed by hand in
// between.
TEST(AlignMuzzleCore, Timer17MovesToTheCheckPhaseThenClosesWithOk) {
  MuzzleBench b(1, true);
  b.core->Begin(&b.dialog);
  b.core->OnTimer(17);
  b.core->CheckPhase();
  b.core->OnTimer(17);
  EXPECT_EQ(b.window.posted, (std::vector<int>{kAlignMuzzleCheck, 1}));
}

TEST(AlignMuzzleCore, EscapeAfterACalibrationRestoresTheOpeningOffsets) {
  MuzzleBench b;
  b.engine.On<Entry::VKCalibrateMuzzleEx>([](MuzzleCalibrationEx* record) {
    record->angle1 = 0.1f;
    record->angle2 = 0.2f;
    return std::uint16_t{0};
  });
  b.core->Begin(&b.dialog);
  b.core->OnShot(MuzzleShot(300, 200, 6, 6));
  // Confirms that the calibration took effect first; otherwise the restored values below would
  // prove nothing.
  EXPECT_FLOAT_EQ(b.app->environment.muzzleAngles[0], 0.1f);
  b.core->Cancel();
  EXPECT_EQ(b.window.closed, 2);
  EXPECT_FLOAT_EQ(b.app->environment.muzzleAngles[0], 0.25f);
  EXPECT_FLOAT_EQ(b.app->environment.muzzleAngles[1], -0.5f);
}

// Three shots are announced and the gate is closed for the second, which leaves two sounds and two
// counted shots, one before and one after the switch to a rifle.
TEST(AlignMuzzleCore, AnnouncedShotsPlayTheGunsSoundOnlyThroughTheGate) {
  MuzzleBench b;
  b.core->Begin(&b.dialog);
  b.engine.ClearCalls();
  b.core->OnShotMessage(0, 0);
  b.frame.gate = false;
  b.core->OnShotMessage(0, 0);
  b.core->SetRifle(true);
  b.frame.gate = true;
  b.core->OnShotMessage(0, 0);
  const auto sounds = b.engine.CallsOf(Entry::VKPlaySound);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(b.frame.counted, 2);
  // A raw record no longer in its slot is ignored: nothing calibrated, nothing aimed.
  b.engine.ClearCalls();
  b.core->OnShotMessage(1, 12345);
  EXPECT_TRUE(b.engine.Calls().empty());
}

TEST(AlignMuzzleCore, TheProjectorsDrawStepsInBothPhases) {
  MuzzleBench b(1, true);
  b.core->Begin(&b.dialog);
  auto steps = b.core->DrawSteps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].kind, AlignMuzzleDrawStep::kDisc);
  EXPECT_EQ(steps[0].diameter, 6);
  EXPECT_EQ(steps[0].colour, 0xFFFF0000u);
  EXPECT_EQ(steps[0].x, 400);
  b.core->CheckPhase();
  steps = b.core->DrawSteps();
  ASSERT_EQ(steps.size(), 11u);  // the disc and ten rings, no mark yet
  EXPECT_EQ(steps[0].diameter, 200);
  EXPECT_EQ(steps[0].colour, 0xAAFFFFFFu);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(steps[i].kind, AlignMuzzleDrawStep::kRing);
    // The rings grow from 20 to 200 in steps of 20, so the tenth has the same diameter as the
    // disc. Only the innermost has a fill.
    EXPECT_EQ(steps[i].diameter, 20 * i);
    EXPECT_EQ(steps[i].colour, 0xAA000000u);
    EXPECT_EQ(steps[i].fill, i == 1 ? 0xAA0000FFu : 0u);
  }
  b.engine.On<Entry::VKAim>([](AimRequest* request) {
    request->errorFirst = 0.01f;
    return std::uint16_t{0};
  });
  b.core->OnShot(MuzzleShot(300, 200, 6, 6));
  steps = b.core->DrawSteps();
  ASSERT_EQ(steps.size(), 12u);
  EXPECT_EQ(steps.back().diameter, 10);
  // The error of 0.01 puts the mark 10 pixels right of the centre at 400. It comes as the last
  // step, after the disc and the rings.
  EXPECT_EQ(steps.back().x, 410);
  // Without the option the align phase draws nothing.
  MuzzleBench plain(0, true);
  plain.core->Begin(&plain.dialog);
  EXPECT_TRUE(plain.core->DrawSteps().empty());
}

}  // namespace
