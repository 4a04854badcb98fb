/*
 * Checks the voice release logic with no real window or sound device: scripted endpoints, a poster
 * and a clock feed the level meter, and a recording unit notes what it is told. One trackbar
 * position serves two scales: the unit's threshold is 120 minus a tenth of it, a computer
 * microphone's is 1000 minus it. A core is opened with a dialog's address before a source is
 * selected, scrolled or accepted. The event window is shared state, so the fixture sets it and
 * clears it again.
 */
#include "setup/voice_release_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_capture_endpoints.h"
#include "fake_wait_clock.h"
#include "simulator/sim_events.h"
#include "simulator_test_support.h"

namespace {

using vk::testing::FakeCaptureEndpoints;

struct RecordingUnit : VoiceReleaseUnit {
  std::vector<std::string> calls;
  SimTargetRecord target{};
  void PointLaser(const SimTargetRecord& t) override {
    target = t;
    calls.push_back("target");
  }
  void SendThreshold(int threshold) override { calls.push_back("threshold " + std::to_string(threshold)); }
  void StopMotion() override { calls.push_back("stop"); }
};

struct VoiceFixture {
  FakeCaptureEndpoints endpoints;
  vk::testing::RecordingPoster poster;
  vk::testing::FakeWaitClock clock;
  // The meter uses the three fakes above, so they must be declared first: members are destroyed in
  // reverse order, and the meter goes before them.
  CSoundLevelMeter meter{endpoints, poster, clock};
  RecordingUnit unit;
  VoiceReleaseSettings settings;
  // Only the addresses of these two ints matter: they stand for window handles and are compared,
  // not read.
  int dialog = 0;
  int frame = 0;

  VoiceFixture() {
    settings.arThreshold = 90;
    settings.microphoneThreshold = 300;
    SimEventState::Instance().SetEventWindow(&frame);
  }
  ~VoiceFixture() { SimEventState::Instance().SetEventWindow(nullptr); }
};

TEST(VoiceRelease, TheTrackbarGivesTheUnitItsThreshold) {
  // The unit's threshold is 120 - position / 10 in whole numbers: 995 / 10 is 99, so 995 gives 21.
  for (const auto& [position, threshold] :
       std::vector<std::pair<int, int>>{{0, 120}, {1000, 20}, {995, 21}, {300, 90}}) {
    VoiceFixture f;
    VoiceReleaseCore core(f.unit, f.meter, f.settings);
    core.Open(&f.dialog);
    core.SelectSource(VoiceReleaseCore::kUnitMicrophone, 0);
    // Selecting the unit has already sent a target and the stored threshold; clearing leaves just
    // what the scroll sends.
    f.unit.calls.clear();
    core.OnScroll(position);
    EXPECT_EQ(f.unit.calls, std::vector<std::string>{"threshold " + std::to_string(threshold)}) << position;
    const VoiceReleaseSettings accepted = core.Accept(position);
    EXPECT_EQ(accepted.arThreshold, threshold);
    EXPECT_TRUE(accepted.microphoneId.IsEmpty());
    // The computer microphone's threshold stays as stored; taken from position 300 it would have
    // become 700.
    EXPECT_EQ(accepted.microphoneThreshold, 300);
  }
}

TEST(VoiceRelease, OpensOnTheStoredMicrophoneOrTheUnits) {
  struct Case {
    const char* what;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> devices;
    const wchar_t* stored;
    bool offered;
    int source;
    int combo;
    int position;
  };
  // Stored thresholds are turned back into positions: a computer microphone's 300 gives 1000 - 300
  // = 700, the unit's 90 gives (120 - 90) * 10 = 300.
  const std::vector<Case> cases{
      {"two devices of one name: the id decides", {{L"{a}", L"USB"}, {L"{b}", L"USB"}}, L"{b}", true, 1, 1, 700},
      {"a stored id that is gone: the unit", {{L"{a}", L"USB"}}, L"{gone}", true, -1, 0, 300},
      {"the unit's microphone", {{L"{a}", L"USB"}}, L"", true, -1, 0, 300},
      {"ids match exactly", {{L"{a}", L"USB"}}, L"{A}", true, -1, 0, 300},
      {"no device", {}, L"{a}", false, -1, 0, 300},
  };
  for (const Case& c : cases) {
    VoiceFixture f;
    for (const auto& [id, name] : c.devices) f.endpoints.Add(id, name);
    f.settings.microphoneId = c.stored;
    VoiceReleaseCore core(f.unit, f.meter, f.settings);
    const VoiceReleaseCore::Opening o = core.Open(&f.dialog);
    EXPECT_EQ(o.names.size(), c.devices.size()) << c.what;
    EXPECT_EQ(o.devicesOffered, c.offered) << c.what;
    EXPECT_EQ(o.source, c.source) << c.what;
    EXPECT_EQ(o.comboSelection, c.combo) << c.what;
    EXPECT_EQ(o.position, c.position) << c.what;
  }
}

TEST(VoiceRelease, TheUnitsMicrophoneTakesTheEventWindowAndPointsHeadOne) {
  VoiceFixture f;
  f.endpoints.Add(L"{a}", L"USB");
  {
    VoiceReleaseCore core(f.unit, f.meter, f.settings);
    core.Open(&f.dialog);
    core.SelectSource(1 - 1, 700);  // the device first: the meter listens, armed, at threshold 0
    EXPECT_EQ(f.unit.calls, std::vector<std::string>{"stop"});
    EXPECT_TRUE(f.meter.HasThread());
    EXPECT_TRUE(f.meter.IsArmed());
    EXPECT_EQ(f.meter.Threshold(), 0);
    // Still the frame: selecting a computer microphone leaves the event window alone, and the
    // unit's microphone takes it below.
    EXPECT_EQ(SimEventState::Instance().EventWindow(), &f.frame);

    f.unit.calls.clear();
    EXPECT_EQ(core.SourceFor(false, 0), VoiceReleaseCore::kUnitMicrophone);
    core.SelectSource(VoiceReleaseCore::kUnitMicrophone, 300);
    EXPECT_EQ(f.unit.calls, (std::vector<std::string>{"target", "threshold 90"}));
    const SimTargetRecord& t = f.unit.target;
    EXPECT_EQ(t.x, 0.0F);
    EXPECT_EQ(t.y, 0.0F);
    EXPECT_EQ(t.reference + t.laserMode + t.flags, 0);
    EXPECT_EQ(t.head, 1);
    EXPECT_EQ(t.options, 2);
    EXPECT_FALSE(f.meter.IsArmed());
    EXPECT_EQ(SimEventState::Instance().EventWindow(), &f.dialog);
    // Selecting it again keeps the window saved first.
    core.SelectSource(VoiceReleaseCore::kUnitMicrophone, 300);
    // Had the second selection saved the window again, it would have saved the dialog, and Close
    // could not restore the frame.
    core.Close();
    EXPECT_FALSE(f.meter.HasThread());
    EXPECT_EQ(SimEventState::Instance().EventWindow(), &f.frame);
    SimEventState::Instance().SetEventWindow(&f.dialog);  // closed once: the destructor leaves it
  }
  // The inner block has already run the core's destructor; a second restore would show up here as
  // the frame.
  EXPECT_EQ(SimEventState::Instance().EventWindow(), &f.dialog);
}

TEST(VoiceRelease, AComputerMicrophoneShowsLevelsFromItsThresholdAndOkStoresIt) {
  VoiceFixture f;
  f.endpoints.Add(L"{a}", L"USB");
  f.endpoints.Add(L"{b}", L"Headset");
  VoiceReleaseCore core(f.unit, f.meter, f.settings);
  core.Open(&f.dialog);
  EXPECT_EQ(core.SourceFor(true, 1), 1);
  EXPECT_EQ(core.SourceFor(true, 5), VoiceReleaseCore::kUnitMicrophone);  // no such item: the source stays
  core.SelectSource(1, 700);
  EXPECT_EQ(f.endpoints.opened.back(), "{b}");
  f.unit.calls.clear();
  core.OnScroll(500);  // the unit is not told
  EXPECT_TRUE(f.unit.calls.empty());
  // Position 700 means a threshold of 1000 - 700 = 300, and a level equal to the threshold is
  // shown.
  for (const auto& [level, shown] : std::vector<std::pair<int, bool>>{{299, false}, {300, true}, {420, true}})
    EXPECT_EQ(VoiceReleaseCore::ShowsLevel(level, 700), shown) << level;
  const VoiceReleaseSettings accepted = core.Accept(700);
  EXPECT_EQ(accepted.microphoneThreshold, 300);
  EXPECT_EQ(accepted.microphoneId, L"{b}");
  EXPECT_EQ(accepted.arThreshold, 90);
  EXPECT_FALSE(f.meter.HasThread());
}

}  // namespace
