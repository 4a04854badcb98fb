#include "modes/rifle_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "fake_session_frame.h"
#include "sessions/score_card.h"
#include "rifle_test_support.h"

namespace vk::testing {
namespace {

// Answers the session from plain fields and logs what it is told, so a test can steer the next
// shot by setting a field and afterwards compare a whole list or just its last entry.
class RecordingRifleFrame : public RifleSessionFrame {
 public:
  // The gun is zeroed at 50, the same distance the fixture gives the target, so the zero and the
  // scored shot are computed for one range.
  explicit RecordingRifleFrame(CAppData& app) : gun(app, gun::kRifle), shooter(app, L"Anna") { gun.ZeroDistance = 50; }
  std::vector<RifleTargetDisplay> displays;
  std::vector<std::string> plate, projector, status, cards;
  std::atomic<int> sounds{0};
  int shotsCounted = 0, winds = 0;
  float aimX = 0, aimY = 0;  // the engine's aim offsets
  int aimAnswer = 0;
  CGunDetails gun;
  CUserDetails shooter;

  void ShowTargetDisplay(const RifleTargetDisplay& d) override { displays.push_back(d); }
  uint32_t LastRawShotWord() override { return 0x00020001; }
  // Matches the head number the fixture writes into its raw record; a shot that carries another
  // head is not counted by the session.
  uint16_t LastRawHead() override { return 1; }
  // Offsets of 0 mean a shot straight at the centre. An answer other than 0 is a failed aim: the
  // session then counts the shot but adds nothing to the group.
  int Aim(AimRequest& r) override {
    r.errorFirst = aimX;
    r.errorSecond = aimY;
    return aimAnswer;
  }
  void LoadRifleSound(const CString&) override {}
  void PlayLoadedSound() override { ++sounds; }
  void RandomizeWind() override { ++winds; }
  const LaunchRecord* TrapLaunch() override { return nullptr; }
  int CurrentTrap() override { return 1; }
  CUserDetails* CurrentShooter() override { return &shooter; }
  const CGunDetails* CurrentGun() override { return &gun; }
  void CountShot() override { ++shotsCounted; }
  int restored = 0;
  void RestoreAfterRifle() override { ++restored; }
  std::vector<RiflePanelStage> panel;
  void RiflePanel(RiflePanelStage stage) override { panel.push_back(stage); }
  // Only the address matters: it serves as a window handle that a test can recognise again.
  int panelWindow = 0;
  WindowHandle RiflePanelWindow() override { return &panelWindow; }
  void SetStatusText(const CString& text) override { status.push_back(text.ToUtf8()); }
  // One string holds the marks, whether a new line was begun, and the style, for example "X new
  // 0". The group that comes with the line is not recorded.
  void AddRifleCardLine(const CString& marks, bool newLine, int style, RifleTargetScore*) override {
    cards.push_back(marks.ToUtf8() + (newLine ? " new " : " same ") + std::to_string(style));
  }
  void PlateText(const CString& text, bool) override { plate.push_back(text.ToUtf8()); }
  // The tests read the plate's texts only, not its repaints.
  void RepaintPlate() override {}
  std::vector<int> countdown;
  void PlateCountdown(int number) override { countdown.push_back(number); }
  void ProjectorMessage(const CString& text, int, int) override { projector.push_back(text.ToUtf8()); }
  // The tests record the projector's messages only; the rest is a frame without a projector.
  void ProjectorAimPoint(const float*) override {}
  void ProjectorUnblank() override {}
  void ProjectorRedraw() override {}
  bool HasProjector() override { return false; }
};

// Keeps the history's bytes outside the file object, so they survive the closing of a file and
// records from several groups add up in one string. The opened count shows a needless opening even
// when nothing was written.
class MemoryHistory : public RifleHistoryFiles {
 public:
  std::string bytes;
  int opened = 0;
  class File : public RecordFile {
   public:
    explicit File(std::string& b) : m_bytes(b) {}
    int64_t Length() override { return static_cast<int64_t>(m_bytes.size()); }
    // The comma drops the result of the append and answers true, so writes to this history always
    // succeed.
    bool Append(std::string_view r) override { return m_bytes.append(r), true; }
    bool Truncate(int64_t n) override { return m_bytes.resize(static_cast<size_t>(n)), true; }

   private:
    // A reference into the MemoryHistory, which therefore has to outlive the files it hands out.
    std::string& m_bytes;
  };
  std::unique_ptr<RecordFile> OpenHistory() override {
    ++opened;
    return std::make_unique<File>(bytes);
  }
  // A fixed time keeps the stored records the same from run to run.
  int64_t UtcSeconds() override { return 1797249600; }
};

// Notes the mode passed with each target end, since the session passes 0 or -1 depending on its
// trigger mode and on what ended the target.
class EndingFrame : public FakeSessionFrame {
 public:
  std::vector<int> ends;
  void EndTarget(int mode) override { ends.push_back(mode); }
};

// The order of the members counts: C++ builds them from top to bottom, and the simulation and the
// session are given references to the members above them. Destruction runs the other way, so the
// session goes before what it uses.
struct RifleSession {
  EndingFrame frame;
  HandClock clock;
  FakeTrajexLoader loader;
  RecordingTrajexReporter reporter;
  CRifleSimulation simulation{loader, reporter, frame.settings, clock};
  RecordingRifleFrame rifle{frame.settings};
  MemoryHistory history;
  CRifleShootingSession session{simulation, rifle, history, clock};
  SimShotRecord raw{};

  // Leaves a target shown but shooting not yet open. The settings and the target come before
  // Attach and Start, so the session starts with them in place. Target height and eye height are
  // both 1.5, which makes the line to the centre level; with aim offsets of 0 a shot then scores
  // X.
  explicit RifleSession(int mode, int shots = 10) {
    EXPECT_TRUE(simulation.Bind());
    frame.settings.SpeechLevel = 1;
    frame.settings.ShooterToWall = 3.0f;
    simulation.SetTarget(50, 0.2, 1.5);
    simulation.SetShotsPerTarget(shots);
    simulation.triggerMode = mode;
    simulation.shootingEyeHeight = 1.5;
    rifle.shooter.eyeHeight = 1.5;
    clock.now = 5000;
    session.Attach(&frame, 0);
    session.Start(&frame);
    session.BeginTarget(nullptr);
    session.SelectNextTarget();
    const uint16_t head = 1;
    // The head number is a 16-bit value at byte 16 of the raw record. Copying it with memcpy
    // avoids writing through a pointer of the wrong type.
    std::memcpy(reinterpret_cast<uint8_t*>(&raw) + 16, &head, 2);
  }
  // Event type 1 delivers a shot; the same record is used each time, so differences between shots
  // come from the frame's aim fields and the clock.
  int Shot() { return session.OnEngineEvent(1, &raw); }
  // Joins the recorded sequences into one list, so tests compare the cue names without regard to
  // how they were grouped.
  std::vector<std::string> Cues() const {
    std::vector<std::string> all;
    for (const auto& s : frame.sequences) all.insert(all.end(), s.begin(), s.end());
    return all;
  }
};

// In mode 1 the first shot acts as the start signal. It moves the index from -1 to 0 and starts
// the timing, but the group stays empty and the frame's shot count stays 0 until the second shot.
TEST(RifleSession, ModeOneTheFirstShotOpensShootingUnscored) {
  RifleSession s(1);
  EXPECT_EQ(s.frame.cycle.targetKind, 1000);
  EXPECT_EQ(s.session.ShotIndex(), -1);
  EXPECT_EQ(s.Shot(), 1);
  EXPECT_EQ(s.session.ShotIndex(), 0);
  ASSERT_NE(s.session.CurrentGroup(), nullptr);
  EXPECT_EQ(s.session.CurrentGroup()->Count(), 0);
  EXPECT_TRUE(s.simulation.IsTiming());
  EXPECT_EQ(s.rifle.displays.back().shooting, 1);
  // The next one is aimed, computed and scored: straight at the centre, a ten.
  EXPECT_EQ(s.Shot(), 1);
  EXPECT_EQ(s.session.ShotIndex(), 1);
  EXPECT_EQ(s.session.CurrentGroup()->Count(), 1);
  EXPECT_EQ(s.session.CurrentGroup()->Marks(), CString(L"X"));
  EXPECT_EQ(s.rifle.cards, std::vector<std::string>{"X new 0"});
  EXPECT_EQ(s.rifle.shotsCounted, 1);
  EXPECT_EQ(s.rifle.winds, 1);
  // A failed aim counts the shot but scores nothing.
  s.rifle.aimAnswer = 7;
  s.Shot();
  EXPECT_EQ(s.session.CurrentGroup()->Count(), 1);
  EXPECT_EQ(s.rifle.shotsCounted, 2);
  // The other head's shots are not the session's.
  const uint16_t second = 2;
  std::memcpy(reinterpret_cast<uint8_t*>(&s.raw) + 16, &second, 2);
  // The event is still answered with 1 although the shot is dropped, so the unchanged count below
  // is what tells the two cases apart.
  EXPECT_EQ(s.Shot(), 1);
  EXPECT_EQ(s.rifle.shotsCounted, 2);
}

TEST(RifleSession, OnlyModeThreeArmsTheAcousticRelease) {
  for (int mode = 1; mode <= 4; ++mode) {
    RifleSession s(mode);
    // Starts at a value the session never answers, so a mode in which it left the variable alone
    // would fail too. The ding starts at 1 for the same reason.
    int armed = -1;
    s.session.OnFrameEvent(rifle::kAcousticRelease, &armed);
    EXPECT_EQ(armed, mode == 3 ? 1 : 0) << mode;
    int ding = 1;
    s.session.OnFrameEvent(rifle::kDingSound, &ding);
    EXPECT_EQ(ding, 0);
    // The release opens shooting, or in mode 4 runs a new target.
    EXPECT_EQ(s.session.Release(), -2);
    // In mode 4 the release only asks the frame to run a target, so the index stays -1; in the
    // other modes it opens the group at 0.
    EXPECT_EQ(s.session.ShotIndex(), mode == 4 ? -1 : 0) << mode;
    EXPECT_EQ(std::count(s.frame.calls.begin(), s.frame.calls.end(), "RunTarget"), mode == 4 ? 1 : 0);
  }
}

TEST(RifleSession, ModeFourCountsDownThenShoots) {
  RifleSession s(4);
  // The countdown began at 5000. Ticks at 5100, 6100 and 7100 show 3, 2 and 1, and the one at 8100
  // opens shooting. Staying 100 ms past each full second keeps the ticks off the boundaries.
  s.clock.now += 100;  // the first tick
  for (int second : {3, 2, 1}) {
    s.session.OnFrameEvent(rifle::kRifleTick, nullptr);
    ASSERT_FALSE(s.rifle.countdown.empty());
    EXPECT_EQ(s.rifle.countdown.back(), second);
    EXPECT_EQ(s.rifle.projector.back(), std::to_string(second));
    EXPECT_EQ(s.session.ShotIndex(), -1);
    s.clock.now += 1000;
  }
  s.session.OnFrameEvent(rifle::kRifleTick, nullptr);
  EXPECT_EQ(s.session.ShotIndex(), 0);
  EXPECT_TRUE(s.simulation.IsTiming());
  // Shooting open, the plate's number is gone.
  EXPECT_EQ(s.rifle.countdown.back(), -1);
}

// The stop comes 100 ms into the countdown, while 3 is on the plate. The session has to send the
// -1 that clears it, because no later tick will.
TEST(RifleSession, AStopDuringTheCountdownTakesTheNumberOffThePlate) {
  RifleSession s(4);
  s.clock.now += 100;
  s.session.OnFrameEvent(rifle::kRifleTick, nullptr);
  ASSERT_EQ(s.rifle.countdown, std::vector<int>{3});
  s.session.OnStopped(&s.frame);
  EXPECT_EQ(s.rifle.countdown.back(), -1);
}

TEST(RifleSession, TheTenthShotEndsTheTargetAndStoresTheGroup) {
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    RifleSession s(mode);
    // Opening directly skips each mode's own start, so all ten shots count even in mode 1, where
    // the first would otherwise only open the group.
    s.session.StartShooting();
    for (int i = 0; i < 10; ++i) s.Shot();
    EXPECT_EQ(s.session.ShotIndex(), -1);
    // Modes 1 and 4 end the target with 0, modes 2 and 3 with -1.
    EXPECT_EQ(s.frame.ends, std::vector<int>{mode == 1 || mode == 4 ? 0 : -1});
    EXPECT_EQ(s.Cues(), std::vector<std::string>{"NextTarget.wav"});
    // Modes 1 to 3 give the texts 683, 684 and 685; mode 4 breaks the row with 687.
    const std::string end = "msg" + std::to_string(mode == 4 ? 687 : 682 + mode);
    EXPECT_EQ(s.rifle.status.back(), end);
    EXPECT_EQ(s.rifle.projector.back(), end);
    EXPECT_FALSE(s.simulation.IsTiming());
    // One rifle group record of ten shots.
    ASSERT_EQ(s.history.bytes.size(), 48u + 80u);
    // The record is 48 bytes of header and 8 for each shot: 48 + 80 = 128, or 0x80, in the first
    // four bytes, low byte first. The length 8 is passed because the text contains zero bytes, at
    // which a plain string would stop.
    EXPECT_EQ(s.history.bytes.substr(0, 8), std::string("\x80\0\0\0\x01\0\0\0", 8));
    EXPECT_EQ(s.session.CurrentGroup()->Marks().GetLength(), 10);
  }
}

TEST(RifleSession, TheTargetTimeEndsTheRound) {
  RifleSession s(2);
  s.simulation.SetTargetTime(30);
  s.session.StartShooting();
  s.Shot();
  // One millisecond past the 30 seconds. The end comes with the tick that follows, and the single
  // shot fired before it is still stored, giving 48 + 8 bytes.
  s.clock.now += 30001;
  s.session.OnFrameEvent(rifle::kRifleTick, nullptr);
  EXPECT_EQ(s.session.ShotIndex(), -1);
  EXPECT_EQ(s.Cues(), std::vector<std::string>{"RoundComplete.wav"});
  EXPECT_EQ(s.rifle.status.back(), "msg682");
  EXPECT_EQ(s.session.Status() & rifle::kTargetTimeUp, rifle::kTargetTimeUp);
  EXPECT_EQ(s.history.bytes.size(), 48u + 8u);
}

TEST(RifleSession, ATimedOutShotCountsAsADot) {
  RifleSession s(2);
  s.simulation.SetShotTime(5);
  s.session.StartShooting();
  s.session.OnFrameEvent(rifle::kRifleTick, nullptr);
  s.clock.now += 6000;
  s.session.OnFrameEvent(rifle::kRifleTick, nullptr);  // no shot yet: nothing times out
  EXPECT_EQ(s.session.CurrentGroup()->Count(), 0);
  s.Shot();
  // The shot fell at 11000, so the tick at 16001 is 5001 ms later and over the limit of 5 seconds.
  // The missed shot takes a place in the group: the marks become "X." and the index goes to 2.
  s.clock.now += 5001;
  s.session.OnFrameEvent(rifle::kRifleTick, nullptr);
  EXPECT_EQ(s.session.CurrentGroup()->Marks(), CString(L"X."));
  EXPECT_EQ(s.session.ShotIndex(), 2);
  EXPECT_EQ(s.Cues(), std::vector<std::string>{"timedout.wav"});
  EXPECT_EQ(s.rifle.status.back(), "msg681");
}

// Without a shot limit the target does not end at ten, but the card line does: the eleventh mark
// begins a new line while the index runs on to 12. The style is 32 here, where a group with a
// limit gives 0.
TEST(RifleSession, AnEndlessGroupShowsItsLineOfTen) {
  RifleSession s(2, rifle::kEndlessGroup);
  s.session.StartShooting();
  for (int i = 0; i < 12; ++i) s.Shot();
  ASSERT_EQ(s.rifle.cards.size(), 12u);
  EXPECT_EQ(s.rifle.cards[0], "X new 32");
  EXPECT_EQ(s.rifle.cards[9], "XXXXXXXXXX same 32");
  EXPECT_EQ(s.rifle.cards[10], "X new 32");
  EXPECT_EQ(s.rifle.cards[11], "XX same 32");
  EXPECT_EQ(s.session.ShotIndex(), 12);
}

// A new target shown while a group is open (the countdown's release shows the next one, a dialog
// runs the target again): the open group ends in the history, once, even when the group's own end
// comes as well.
TEST(RifleSession, ANewTargetEndsTheOpenGroupIntoTheHistoryOnce) {
  RifleSession s(4);
  s.session.StartShooting();
  for (int i = 0; i < 3; ++i) s.Shot();
  ASSERT_EQ(s.session.ShotIndex(), 3);
  ASSERT_TRUE(s.history.bytes.empty());
  EXPECT_EQ(s.session.Release(), -2);  // the frame runs a new target: its presentation follows
  s.session.BeginTarget(nullptr);
  EXPECT_EQ(s.history.bytes.size(), 48u + 3 * 8u);
  EXPECT_FALSE(s.simulation.IsTiming());
  EXPECT_EQ(s.session.ShotIndex(), -1);
  s.session.SelectNextTarget();
  s.session.BeginTarget(nullptr);  // nothing open: nothing more
  EXPECT_EQ(s.history.opened, 1);
  // A full group ends its target; the frame's next target (run from that end) adds nothing.
  s.session.StartShooting();
  for (int i = 0; i < 10; ++i) s.Shot();
  s.session.BeginTarget(nullptr);
  EXPECT_EQ(s.history.opened, 2);
  // The first group takes 48 + 24 = 72 bytes and the second 48 + 80 = 128, so 200 in all. Storing
  // the full group again at BeginTarget would show both here and in the opened count.
  EXPECT_EQ(s.history.bytes.size(), 48u + 3 * 8u + 48u + 10 * 8u);
}

// A group with no shots must not even open the history, or records holding nothing but a header
// would pile up in it.
TEST(RifleSession, ATargetEndedWithoutShotsStoresNothing) {
  RifleSession s(2);
  s.session.StartShooting();
  s.session.FinishTarget(false);
  EXPECT_EQ(s.history.opened, 0);
  EXPECT_TRUE(s.history.bytes.empty());
}

TEST(RifleSession, AChosenCardLineTakesOnlyTheSessionsOwnGroups) {
  RifleSession s(2);
  s.session.StartShooting();
  s.Shot();
  // Stays usable after its target has finished, since the session keeps its earlier groups; the
  // card lines refer to them by pointer.
  RifleTargetScore* own = s.session.CurrentGroup();
  s.session.FinishTarget(false);
  s.session.SelectNextTarget();
  s.session.StartShooting();
  ASSERT_NE(s.session.CurrentGroup(), own);
  // Built like one of the session's groups, so only its address can show that it does not belong
  // there.
  RifleTargetScore foreign(10, 0.2, 0, 0);
  // Drops the end noted by FinishTarget, so what follows shows only what choosing a line causes.
  s.frame.ends.clear();
  ScoreCardEntry line;
  line.data = &foreign;
  s.session.OnFrameEvent(rifle::kCardLineChosen, &line);
  EXPECT_NE(s.session.CurrentGroup(), &foreign);
  EXPECT_TRUE(s.frame.ends.empty());
  line.data = own;
  s.session.OnFrameEvent(rifle::kCardLineChosen, &line);
  EXPECT_EQ(s.session.CurrentGroup(), own);
  EXPECT_EQ(s.frame.ends, std::vector<int>{0});
}

TEST(RifleSession, StoppingRestoresTheTilt) {
  RifleSession s(2);
  EXPECT_EQ(s.frame.settings.TiltAngle, 0.0f);
  s.frame.settings.TiltAngle = 0;
  RifleSession t(2);
  t.frame.settings.TiltAngle = 0;
  EndingFrame other;
  other.settings.TiltAngle = 12.5f;
  other.displayName = L"Range";
  // Built by hand because the fixture attaches in its constructor, too early to set a tilt first.
  // Attach keeps the 12.5 and sets 0 for the rifle; OnStopped writes it back.
  CRifleShootingSession session(t.simulation, t.rifle, t.history, t.clock);
  session.Attach(&other, 0);
  EXPECT_EQ(other.settings.TiltAngle, 0.0f);
  session.Start(&other);
  EXPECT_EQ(other.calls.back(), "SetTitle msg2[msg820]");
  other.calls.clear();
  session.OnStopped(&other);
  EXPECT_EQ(other.settings.TiltAngle, 12.5f);
  // The title names the layout again; the frame gives the gun back.
  EXPECT_EQ(other.calls.front(), "SetTitle msg2[Range]");
  EXPECT_EQ(t.rifle.restored, 1);
}

// The rifle panel follows the session: attached, started, finished, stopped (before the frame
// takes its windows back).
TEST(RifleSession, ThePanelFollowsTheSessionsStages) {
  using S = RiflePanelStage;
  RifleSession s(2);
  // Both stages were already reported while the fixture was being built.
  EXPECT_EQ(s.rifle.panel, (std::vector<S>{S::kAttached, S::kStarted}));
  EXPECT_EQ(s.session.GetPanelWindow(), &s.rifle.panelWindow);
  s.session.OnFinished(0, 0, 0);
  EXPECT_EQ(s.rifle.panel.back(), S::kFinished);
  s.session.OnStopped(&s.frame);
  EXPECT_EQ(s.rifle.panel, (std::vector<S>{S::kAttached, S::kStarted, S::kFinished, S::kStopped}));
  EXPECT_EQ(s.rifle.restored, 1);
}

// The engine's thread asks about type-0 events while the window thread opens and ends targets.
TEST(RifleSession, TheEnginesThreadReadsOnlyWhatIsPublished) {
  RifleSession s(2, 3);
  std::atomic<bool> stop{false};
  // Type-0 events come without a record, so the session must answer them from what it has
  // published. The loop checks nothing itself: a conflict would show as a crash or in a race
  // detector.
  std::thread engine([&] {
    while (!stop.load()) s.session.OnEngineEvent(0, nullptr);
  });
  for (int round = 0; round < 50; ++round) {
    s.session.SelectNextTarget();
    s.session.StartShooting();
    s.session.FinishTarget(false);
  }
  // Has to come before the join, which would otherwise wait for a loop that never ends.
  stop = true;
  engine.join();
  EXPECT_EQ(s.session.ShotIndex(), -1);
}

}  // namespace
}  // namespace vk::testing
