#include "app/target_shot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/frame_core.h"
#include "app/frame_plinking.h"
#include "app/frame_session.h"
#include "app/frame_session_squad.h"
#include "app/shot_tests.h"
#include "app/target_panes.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "modes/game_target.h"
#include "modes/rifle_simulation.h"
#include "modes_test_support.h"
#include "rifle_test_support.h"
#include "cycle_fakes.h"
#include "game_items_first.h"
#include "sessions/active_squad.h"
#include "sessions/squad.h"
#include "app/frame_arcade.h"
#include "app/frame_training.h"
#include "data/exercise.h"
#include "data/target_round.h"
#include "fake_arcade_port.h"
#include "simulator/sim_events.h"

namespace {

using namespace cycle_test;

// The views of the after-shot display and the unit's hit registration: each first-shot slot
// holds what the test shot, and the views count the kills the test scripts.
struct FakeShotViews : ShotViewPort {
  Journal& j;
  explicit FakeShotViews(Journal& journal) : j(journal) {}
  ShotFields slots[2];
  int slotCount = 0;
  bool kills[2] = {};
  int processError = 0;
  int hitError = 0;
  std::vector<int> hits;  // traps registered as hit
  int RegisterHit(int trap) override {
    hits.push_back(trap);
    j.Add("hit " + std::to_string(trap));
    return hitError;
  }
  void ShowMainViewMessage(const CString& text) override { j.Add("viewMessage " + Narrow(text)); }
  void ShowResultOverlays() override { j.Add("resultOverlays"); }
  void ShowMainPaneAlone() override { j.Add("mainPaneAlone"); }
  void ShowPanesSideBySide() override { j.Add("sideBySide"); }
  void SetMainView() override {}
  std::vector<unsigned> flagsSeen;
  Shown ProcessShot(int view, int slot, unsigned flags) override {
    flagsSeen.push_back(flags);
    j.Add("process " + std::to_string(view) + " " + std::to_string(slot));
    Shown shown;
    shown.error = slot < slotCount ? processError : -1;
    shown.kill = shown.error == 0 && kills[slot];
    return shown;
  }
  bool ShotSlot(int slot, ShotFields* fields) override {
    if (slot < 0 || slot >= slotCount) return false;
    *fields = slots[slot];
    return true;
  }
  void ShowShotTitle(int view, unsigned value) override {
    j.Add("title " + std::to_string(view) + " " + std::to_string(value));
  }
  void LookAtShot(int view, const double* pose) override {
    j.Add("look " + std::to_string(view) + (pose ? " pose" : ""));
  }
  void ShowResultText(int view, int slot, int message, unsigned) override {
    j.Add("resultText " + std::to_string(view) + " " + std::to_string(slot) + " " + std::to_string(message));
  }
  void RepaintView(int) override {}
  // The views' records of the shots they processed (target 0: the view holds none).
  ShotInfo viewInfo[2];
  bool ViewShotInfo(int view, ShotInfo* info) override {
    if (viewInfo[view].target == 0) return false;
    *info = viewInfo[view];
    return true;
  }
  std::vector<std::string> soundsLoaded;
  void LoadShotSound(const CString& file) override { soundsLoaded.push_back(Narrow(file)); }
  void ShowStatusIcon(int resource) override { j.Add("icon " + std::to_string(resource)); }
};

// The shot sound as the engine's thread plays it: which view's binding, and whether the frame's
// shot lock was free meanwhile (the window thread must never wait on a sound).
struct FakeShotSound : ShotSoundPort {
  std::mutex* shotLock = nullptr;
  std::mutex m;
  std::vector<int> played;
  bool lockHeld = false;
  void PlayShotSound(int view) override {
    const bool free = shotLock == nullptr || shotLock->try_lock();
    if (free && shotLock != nullptr) shotLock->unlock();
    std::lock_guard<std::mutex> hold(m);
    played.push_back(view);
    lockHeld = lockHeld || !free;
  }
};

// The 460-byte evaluated record of a shot at a trap.
SimShotSlot Evaluated(int trap, bool hit, int code = 0) {
  SimShotSlot r{};
  std::memcpy(r.bytes + 20, &trap, 4);
  const std::uint16_t c = static_cast<std::uint16_t>(code), h = hit ? 1 : 0;
  std::memcpy(r.bytes + 28, &c, 2);
  std::memcpy(r.bytes + 212, &h, 2);
  return r;
}

// The first-shot slots as the binding keeps them: the views read them, and count a kill for a
// slot whose record is a hit.
struct SlotsOfTheViews : QuietTargetPanes {
  FakeShotViews& views;
  explicit SlotsOfTheViews(FakeShotViews& v) : views(v) {}
  void FillShotSlot(int slot, const SimShotSlot& record) override {
    views.slots[slot] = ReadShotFields(record);
    views.kills[slot] = views.slots[slot].hit;
    views.slotCount = slot + 1;
  }
};

// The shots' fakes, made with their journal (the test's, when it names one) before the frame.
struct ShotFakes : FakesJournal {
  explicit ShotFakes(Journal* shared) : FakesJournal(shared) {}
  FakeShotViews views{journal};
  FakeShotSound sound;
  SlotsOfTheViews slots{views};  // the target panes where a test asks for them
};

struct Shots : ShotFakes, Cycle {
  using ShotFakes::views;
  // slotPanes: the panes fill the views' first-shot slots as the binding does.
  explicit Shots(WindowlessPorts given = {}, Journal* shared = nullptr, bool slotPanes = false)
      : ShotFakes(shared), Cycle(journal, WithShots(*this, given, slotPanes)) {
    sound.shotLock = core.TargetRun().LockShots().mutex();
    app.MinConsecutiveShotInterval = 0;
    app.ShowSecond = 1;
    app.OnReportDelay = 0;
  }
  static WindowlessPorts WithShots(ShotFakes& fakes, WindowlessPorts given, bool slotPanes) {
    given.shotViews = &fakes.views;
    given.shotSound = &fakes.sound;
    if (slotPanes) given.targetPanes = &fakes.slots;
    return given;
  }
  // A released target of a running session, journal cleared.
  void Released(int target) {
    Armed(target);
    core.ReleaseTarget(true);
    views.slotCount = 0;
    j.calls.clear();
  }
  // The same in the mode of a session type (SessionMode: an exercise's marks the card at the
  // current target's place).
  void ReleasedIn(int type, int target) {
    ASSERT_TRUE(core.SelectTarget(target, 0));
    SessionMode(type, true);
    core.ReleaseTarget(true);
    views.slotCount = 0;
    j.calls.clear();
  }
  // The unit hears the shot (the engine thread's question), then evaluates it: the first two
  // evaluated shots fill the first-shot slots, as the binding does.
  int Shoot(int trap, bool hit, bool viewKill, int code = 0) {
    const int refused = core.AcceptShot(0, nullptr);
    if (refused != 0) return refused;
    if (views.slotCount < 2) {
      ShotFields& f = views.slots[views.slotCount];
      f.trap = trap;
      f.hit = hit;
      f.resultCode = code;
      views.kills[views.slotCount] = viewKill;
      ++views.slotCount;
    }
    const SimShotSlot record = Evaluated(trap, hit, code);
    core.ShotsPart().OnEngineEvent(2, &record);
    return 0;
  }
  bool Ended() const { return j.Has("simStop 10"); }
};

// ---- the record --------------------------------------------------------------------------------

TEST(ShotRecord, FieldsAtTheirPlaces) {
  SimShotSlot r{};
  const std::uint16_t raw[] = {11, 12, 3, 4};
  std::memcpy(r.bytes + 4, raw, sizeof raw);
  const std::uint16_t head = 2;
  std::memcpy(r.bytes + 16, &head, 2);
  const std::int32_t trap = 7;
  std::memcpy(r.bytes + 20, &trap, 4);
  const std::uint16_t code = 12, hit = 1, near = 1;
  std::memcpy(r.bytes + 28, &code, 2);
  std::memcpy(r.bytes + 212, &hit, 2);
  std::memcpy(r.bytes + 214, &near, 2);
  const float radius = 0.45f, miss = 0.3f, game[2] = {1.5f, -2.5f};
  std::memcpy(r.bytes + 156, &radius, 4);
  std::memcpy(r.bytes + 192, &miss, 4);
  std::memcpy(r.bytes + 204, game, 8);
  const ShotFields f = ReadShotFields(r);
  EXPECT_EQ(f.spotX, 11);
  EXPECT_EQ(f.spotY, 12);
  EXPECT_EQ(f.spotWidth, 3);
  EXPECT_EQ(f.spotHeight, 4);
  EXPECT_EQ(f.head, 2);
  EXPECT_EQ(f.trap, 7);
  EXPECT_EQ(f.resultCode, 12);
  EXPECT_TRUE(f.hit);
  EXPECT_TRUE(f.nearHit);
  EXPECT_FLOAT_EQ(f.patternRadius, 0.45f);
  EXPECT_FLOAT_EQ(f.missDistance, 0.3f);
  EXPECT_FLOAT_EQ(f.gameValues[0], 1.5f);
  EXPECT_FLOAT_EQ(f.gameValues[1], -2.5f);
}

// ---- hits, misses and the end of the target ---------------------------------------------------

// The frame's own points when the session leaves the target to it: the layout's values for the
// kills of each clay (the views' counts of the shots they showed), one a kill on a "star" layout;
// the score card's mark at the target's place (an exercise's session marks currentTarget - 1).
TEST(TargetEnd, PointsTableStarAndMarks) {
  struct Case {
    int target, shots, killsA, killsB;
    bool star;
    int points, scored;
    char mark;
  } cases[] = {
      {3, 2, 1, 1, false, 2, 2, '/'}, {3, 2, 1, 0, false, 1, 2, '1'}, {3, 2, 0, 1, false, 1, 2, '2'},
      {3, 2, 0, 0, false, 0, 2, 'x'}, {1, 1, 1, 0, false, 1, 1, '/'}, {1, 1, 0, 0, false, 0, 1, 'x'},
      {1, 0, 0, 0, false, 0, 0, 0},   // no shot: no mark, not counted
      {3, 2, 1, 1, true, 2, 1, '/'},  // star: a point a kill, the clay the main view counted
      {3, 2, 0, 1, true, 1, 1, '/'},  // star marks every shot of a target with a kill
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.target) + " " + std::to_string(k.shots) + " " + std::to_string(k.killsA) +
                 std::to_string(k.killsB) + (k.star ? " star" : ""));
    Shots c;
    c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Scoring 3, 2, 5, 10\r\n" + (k.star ? L"#Options star\r\n" : L""));
    ASSERT_TRUE(c.core.SelectTarget(k.target, 0));
    c.SessionMode(kSessionExercise, true);  // its target runs at once
    c.core.ReleaseTarget(true);
    c.views.slotCount = 0;
    c.j.calls.clear();
    const LayoutTarget* record = c.core.CurrentLayout().GetTarget(k.target);
    const int kills[2] = {k.killsA, k.killsB};
    const int traps[2] = {record->firstTrap, record->secondTrap};
    for (int shot = 0; shot < k.shots; ++shot) c.Shoot(traps[shot], kills[shot] != 0, kills[shot] != 0);
    c.core.EndTarget(-1);
    const int expected = k.star ? k.points : TargetPoints(k.killsA, k.killsB, 3, 2, 5);
    EXPECT_EQ(c.core.CycleState().score, expected);
    EXPECT_EQ(c.core.CycleState().roundScore, expected);
    EXPECT_EQ(c.core.CycleState().targetsScored, k.scored);
    EXPECT_EQ(c.j.Count("mark"), k.mark ? 1 : 0);
    if (k.mark) {
      EXPECT_TRUE(c.j.Has(std::string("mark ") + std::to_string(k.target - 1) + " " + k.mark));
    }
    EXPECT_TRUE(c.j.Has("notify 16 " + std::to_string((k.scored << 16) | expected)));
    EXPECT_TRUE(c.j.Has("score m10|" + std::to_string(expected) + "|" + std::to_string(k.scored)));
  }
  EXPECT_EQ(TargetPoints(1, 1, 1, 1, 2), 2);
  EXPECT_EQ(TargetPoints(0, 0, 1, 1, 2), 0);
}

TEST(TargetEnd, TheSessionScoresAndAdvancesOrTheSessionEnds) {
  struct Session : ScriptedSession {
    using ScriptedSession::ScriptedSession;
    int scored = 1;
    bool advance = true;
    int ScoreTarget(int shots, int kills, int* counted) override {
      j.Add("session score " + std::to_string(shots) + " " + std::to_string(kills));
      *counted = 1;
      return scored;
    }
    bool AdvanceTarget() override { return advance; }
    CString GetNoHitText() override { return L"Lost"; }
  };
  Shots c;
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  Session& s = c.StartScripted<Session>();
  c.core.RunTarget(0);
  c.core.ReleaseTarget(true);
  c.views.slotCount = 0;
  c.j.calls.clear();
  c.Shoot(1, true, true);  // a hit ends the single
  EXPECT_TRUE(c.j.Has("session score 1 1"));
  EXPECT_EQ(c.j.Count("mark"), 0);  // the session scored it
  EXPECT_EQ(c.core.CycleState().score, 0);
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());  // advanced: the next target runs
  EXPECT_TRUE(c.core.TargetRun().Continuing());
  // No shot: the session's no-kill text; not advancing ends the session with 461.
  s.advance = false;
  s.scored = 0;
  c.core.ReleaseTarget(true);
  c.j.calls.clear();
  c.core.EndTarget(-1);
  EXPECT_TRUE(c.j.Has("noKill Lost"));
  EXPECT_TRUE(c.j.Has("status m461"));
  EXPECT_TRUE(c.j.Has("mark 0 x"));  // counted by the session though not shot at
}

TEST(ShotResult, AHitBreaksTheClayOnTheUnitAndEndsTheSingle) {
  Shots c;
  c.Released(1);
  c.Shoot(1, true, true);
  EXPECT_EQ(c.views.hits, std::vector<int>{1});
  EXPECT_EQ(c.core.CycleState().shotsFired, 1);
  EXPECT_TRUE(c.Ended());
  EXPECT_LT(c.j.Index("hit 1"), c.j.Index("simStop 10"));
  // The view's kill counted (the session then runs its target again).
  EXPECT_EQ(c.panels.marks, "/");
  EXPECT_EQ(c.core.CycleState().score, 1);
}

TEST(ShotResult, AMissWaitsForTheFlightsReport) {
  Shots c;
  c.Released(1);
  c.Shoot(1, false, false);
  EXPECT_TRUE(c.views.hits.empty());
  EXPECT_FALSE(c.Ended());
  c.Shoot(1, false, false);  // the second barrel
  EXPECT_FALSE(c.Ended());
  c.core.EndPart().OnFlightEnded(1);
  EXPECT_TRUE(c.Ended());
  EXPECT_EQ(c.panels.marks, "x");
  EXPECT_EQ(c.core.CycleState().score, 0);
}

// A bird's hit zones decide a shot on its trap (the unit's own answer stands when the bird has
// none to test); its normal pictures come back and the next shooter position is applied, a "+"
// between runs passed over.
TEST(ShotResult, AGameTargetsZonesDecideTheHit) {
  struct Case {
    int zones;  // the port's answer
    bool unitHit, registered;
  } cases[] = {{1, false, true}, {0, true, false}, {-1, true, true}, {-1, false, false}};
  for (const Case& k : cases) {
    Journal j;
    FakeGames games(j);
    games.hasFlight = true;
    games.testResult = k.zones;
    WindowlessPorts given;
    given.gameTargets = &games;
    Shots c(given, &j);
    c.LoadLayout(kCyclePlaces + kCycleTargets + GameLine(1, 1));
    c.Released(1);
    games.letters = {'+', 'K'};
    c.Shoot(1, k.unitHit, k.unitHit);
    EXPECT_EQ(!c.views.hits.empty(), k.registered) << k.zones << k.unitHit;
    EXPECT_TRUE(c.j.Has("testShot 0"));  // no gun: the shotgun's radius set
    EXPECT_LT(c.j.Index("testShot 0"), c.j.Index("normal"));
    EXPECT_EQ(c.j.Count("sequence 1"), 2);  // the "+" passed over
  }
}

// A grouped-shot layout: the shooter's group counts a miss and a hit with where they went, the
// target's end closes its round into the history, marks the card from it and shows the totals.
TEST(ShotResult, AGroupedShotTargetIsScoredByTheShootersGroup) {
  Shots c;
  c.LoadLayoutFile(L"C:\\Layouts\\practical.wdf", kCyclePlaces + kCycleTargets + L"#Options practical\r\n");
  CUserDetails& shooter = *AddShooter(c.app, L"Ann");
  c.core.SetShooter(&shooter, nullptr, 0);
  CShotGroup* group = shooter.GetShotGroup();
  c.Released(1);
  EXPECT_EQ(vk::testing::U8(group->GetMarks()), "||");  // reset by the release
  c.Shoot(1, false, false);
  EXPECT_FALSE(c.Ended());
  c.Shoot(1, true, true);
  ASSERT_TRUE(c.Ended());
  EXPECT_EQ(vk::testing::U8(group->GetMarks()), "||X1");
  ASSERT_EQ(group->GetRoundCount(), 1);
  EXPECT_EQ(group->GetRound(0)->hits, 1);
  EXPECT_EQ(group->GetRound(0)->shots, 2);
  EXPECT_EQ(group->GetRound(0)->positionCount, 2);
  EXPECT_EQ(group->GetAllowedTotal(), 2);   // the target's shots allowed
  EXPECT_EQ(c.core.CycleState().score, 0);  // points stay 0
  EXPECT_EQ(c.panels.marks, "1");           // two shots, one hit
  // The totals: one hit of two allowed.
  bool totals = false;
  for (const std::string& call : c.j.calls)
    totals = totals || (call.rfind("score m", 0) == 0 && call.size() > 4 && call.substr(call.size() - 4) == "|1|2");
  EXPECT_TRUE(totals);
  // The history: the layout record, then the target's group of two positions.
  const std::string bytes = c.started.platform.files.Bytes(c.app.DataFilePath(L"targetrecord.dat"));
  ASSERT_EQ(bytes.size(), 12 + 2 * 24 + 32 + 16u);
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes[60 + 4], 2);
  EXPECT_EQ(bytes[60 + 20], 1);  // target 1
  EXPECT_EQ(bytes[60 + 24], 2);  // two positions

  // Without the option the group is fed but never closed or stored.
  Shots other;
  CUserDetails& bob = *AddShooter(other.app, L"Bob");
  other.core.SetShooter(&bob, nullptr, 0);
  other.Released(1);
  other.Shoot(1, true, true);
  EXPECT_EQ(bob.GetShotGroup()->GetRoundCount(), 0);
  EXPECT_FALSE(other.started.platform.files.HasFile(other.app.DataFilePath(L"targetrecord.dat")));
}

TEST(ShotResult, HitRegistrationAnswers) {
  struct Case {
    int error;
    bool reported, ended;
  } cases[] = {{0, false, true}, {59, false, false}, {231, false, false}, {41, true, true}};
  for (const Case& k : cases) {
    Shots c;
    c.views.hitError = k.error;
    c.Released(1);
    c.Shoot(1, true, true);
    EXPECT_EQ(!c.clock.errors.empty(), k.reported) << k.error;
    if (k.reported) {
      EXPECT_EQ(c.clock.errors[0], std::to_string(k.error) + " OnShotDetected(RegisterHit)");
    }
    EXPECT_EQ(c.Ended(), k.ended) << k.error;
  }
}

TEST(ShotResult, UnitErrorCodesShowMessage520AndEndTheTarget) {
  struct Case {
    int code;
    const char* detail;  // message 520's second item; null: the code does nothing here
  } cases[] = {{8, "m523"}, {12, "m522"}, {13, "m521"}, {63, "m528"}, {5, nullptr}};
  for (const Case& k : cases) {
    Shots c;
    c.Released(3);  // a simultaneous pair on two heads: two flights out
    c.Shoot(4, false, false, k.code);
    if (k.detail) {
      EXPECT_TRUE(c.j.Has("simStop 5")) << k.code;
      EXPECT_TRUE(c.j.Has("viewMessage m520|" + std::to_string(k.code) + "|" + k.detail)) << k.code;
      EXPECT_TRUE(c.j.Has("mainPane")) << k.code;
      EXPECT_TRUE(c.Ended()) << k.code;
    } else {
      EXPECT_EQ(c.j.Count("viewMessage"), 0) << k.code;
      EXPECT_FALSE(c.Ended()) << k.code;
    }
    EXPECT_TRUE(c.views.hits.empty()) << k.code;
  }
}

TEST(ShotResult, AnExtraShotCannotBreakAClay) {
  Shots c;
  c.Released(3);  // two flights, two shots allowed
  c.Shoot(4, false, false);
  c.Shoot(4, false, false);
  ASSERT_EQ(c.core.CycleState().shotsFired, 2);
  // The announcement refuses a third shot; were it evaluated all the same, it breaks nothing.
  EXPECT_EQ(c.core.AcceptShot(0, nullptr), 1);
  const SimShotSlot third = Evaluated(5, true);
  c.core.ShotsPart().OnEngineEvent(2, &third);
  EXPECT_TRUE(c.views.hits.empty());
  EXPECT_EQ(c.core.CycleState().shotsFired, 2);
  EXPECT_FALSE(c.Ended());
}

// A pointing exercise decides the hit whatever the unit said, and its verdict goes into the hit
// word of the shot's kept slot, from which the views draw the shot.
TEST(ShotResult, APointingExercisesVerdictDecidesAndReachesTheShotsSlot) {
  struct Case {
    bool unitHit, accurate;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.accurate);
    Shots c;
    // A plan's pointing exercise: its miss distance rule judges the shot.
    ASSERT_TRUE(OpenPlanOfOneExercise(c.core, c.app, L"C:\\ProgramData\\pointing.vkx", [&k](CExercise& e) {
      e.EnablePointingAccuracy = exercise::kMissDistance;
      e.PointingAccuracy = k.accurate ? 1000.0 : -1.0;
    }));
    c.Released(1);
    SimEventState& events = SimEventState::Instance();
    events.Clear();
    // The binding keeps the first evaluated record as it came from the unit.
    ASSERT_TRUE(events.SetFirstShot(0, Evaluated(1, k.unitHit)));
    c.Shoot(1, k.unitHit, false);
    EXPECT_EQ(!c.views.hits.empty(), k.accurate);
    SimShotSlot kept{};
    ASSERT_TRUE(events.CopyFirstShot(0, kept));
    EXPECT_EQ(kept.U16(212), k.accurate ? 1 : 0);
    EXPECT_EQ(events.FirstShotCount(), 1);
    events.Clear();
  }
  // A slot that holds no shot takes no verdict.
  EXPECT_FALSE(SimEventState::Instance().SetFirstShotHit(0, true));
}

// A rifle's shot is the bullet's impact through the ballistics library, whatever the unit said:
// within 0.06 m of the point aimed at it hits.
// What the rifle's shots read of the frame: only the gun, made before the frame it is given to.
struct RifleShotGun {
  SimulationRifleWindow rifleWindow;  // the window's simulation is the test's
  struct Source : RifleShotSource {
    const CGunDetails* gun = nullptr;
    RifleTargetTracker* EngineView() override { return nullptr; }
    const LaunchRecord* WindSource() override { return nullptr; }
    const CUserDetails* CurrentShooter() override { return nullptr; }
    const CGunDetails* CurrentGun() override { return gun; }
  } source;
  WindowlessPorts With(WindowlessPorts given) {
    given.rifleShots = &source;
    given.rifleWindow = &rifleWindow;
    return given;
  }
};

struct RifleShots : RifleShotGun, Shots {
  vk::testing::FakeTrajexLoader loader;
  vk::testing::RecordingTrajexReporter reporter;
  vk::testing::HandClock tick;
  CRifleSimulation simulation{loader, reporter, app, tick};
  // The shooter's rifle, his current gun.
  CUserDetails& shooter = *AddShooter(app, L"Rifleman", gun::kRifle);
  CGunDetails& rifle = *shooter.guns.Get(0);
  explicit RifleShots(WindowlessPorts given = {}, Journal* shared = nullptr) : Shots(With(given), shared) {
    EXPECT_TRUE(simulation.Bind());
    rifle.ZeroDistance = 100;  // the sights on the target's distance
    source.gun = &rifle;
    rifleWindow.simulation = &simulation;
    core.SetShooter(&shooter, &rifle, 0);
  }
  // The unit's evaluated shot from the eye (1.6 m) toward a point aimed at 100 m ahead, the gun
  // pointing off it by (across, up) metres.
  void ShootAt(float across, float up, bool unitHit) {
    ASSERT_EQ(core.AcceptShot(0, nullptr), 0);
    SimShotSlot r = Evaluated(1, unitHit);
    const float aim[3] = {0, 100, 1.6f};
    const float length = std::sqrt(across * across + 100 * 100 + up * up);
    const float direction[3] = {across / length, 100 / length, up / length};
    const float range = 100;
    std::memcpy(r.bytes + 32 + offsetof(ShotRecord, gunDirection), direction, sizeof direction);
    std::memcpy(r.bytes + 32 + offsetof(ShotRecord, clayAtTrigger), aim, sizeof aim);
    std::memcpy(r.bytes + 32 + offsetof(ShotRecord, rangeAtTrigger), &range, sizeof range);
    core.ShotsPart().OnEngineEvent(2, &r);
  }
};

// The plinking session's windows are not needed for its distances.
struct NoPlinkingWindow : PlinkingWindowPort {
  WindowHandle RiflePanelWindow() override { return nullptr; }  // test double: no rifle panel window
  // The rifle panel is a window's.
  void PreparePanel() override {}  // test double: no rifle panel
  // The rifle panel is a window's.
  void SetStartButtonText(const CString&) override {}
  // The projector view group is a window's.
  void ClearGameTargets() override {}  // test double: no projector view group
  // The projector view group is a window's.
  void PrepareGameTargets(int) override {}
  // The projector view group is a window's.
  void SetCountdown(int) override {}
  // The projector view group is a window's.
  void RedrawViews() override {}
  // The projector view group is a window's.
  void ShowMessage(const CString&, int) override {}
  bool AngleToScreen(double, double, double&, double&) override { return false; }
  bool TargetRectangle(int, PlinkingRect&) override { return false; }
  int GetClayPosition(int, double*) override { return -1; }
  int Project(const double*, double*) override { return -1; }
  int FieldOfView(double*) override { return -1; }
  // The score card is a window's.
  void AppendCardMark(int, wchar_t) override {}
  // The projector window's timeout is a window's.
  void RestartProjectorTimeout() override {}
};

// A plinking shot's distance from a target is the rifle's miss of the shot at that target from its
// stand; a target the layout does not have, or no rifle simulation, gives -1.
TEST(PlinkingFrame, TheDistanceIsTheRifleShotsMissAtTheTarget) {
  Journal j;
  FakeGames games(j);
  games.hitRadius = 0.3;
  WindowlessPorts given;
  given.gameTargets = &games;
  RifleShots c(given, &j);
  // Trap 1 100 m ahead of stand 1 at the eye's height.
  std::wstring places = kCyclePlaces;
  places.replace(places.find(L"TRAP 1, \"Trap1\", 0, 0, 0"), 26, L"TRAP 1, \"Trap1\", 0, 100, 1.6");
  c.LoadLayout(places + kCycleTargets);
  NoPlinkingWindow window;
  FramePlinking plinking(c.core.PlinkingLinks(), window);
  ShotRecord shot{};
  shot.gunDirection[1] = 1.0f;
  const double onTarget = plinking.TargetDistance(shot, 1);
  EXPECT_GE(onTarget, 0.0);
  EXPECT_LT(onTarget, 0.1);
  EXPECT_NEAR(plinking.LastComputed().record.shot.rangeAtTrigger, std::hypot(100.0, 1.6), 1e-4);  // stand to trap
  const float length = std::sqrt(1.0f + 100.0f * 100.0f);
  shot.gunDirection[0] = 1.0f / length;  // a metre to the right at the target
  shot.gunDirection[1] = 100.0f / length;
  const double beside = plinking.TargetDistance(shot, 1);
  EXPECT_GT(beside, 0.7);
  EXPECT_LT(beside, 1.3);
  EXPECT_EQ(plinking.TargetDistance(shot, 99), -1.0);
  c.rifleWindow.simulation = nullptr;  // the window's is gone
  EXPECT_EQ(plinking.TargetDistance(shot, 1), -1.0);

  // The hit distance: the definition's second radius for a rifle, its first for a shotgun.
  FakeRule rule(1, 1);
  EXPECT_EQ(plinking.HitDistance(&rule), 0.3);
  EXPECT_TRUE(c.j.Has("hitRadius 1"));
  c.shooter.guns.Add(std::make_unique<CGunDetails>(c.app, gun::kShotgun));
  c.core.SetShooter(&c.shooter, c.shooter.guns.Get(1), 0);
  plinking.HitDistance(&rule);
  EXPECT_TRUE(c.j.Has("hitRadius 0"));
  EXPECT_EQ(plinking.HitDistance(nullptr), -1.0);
}

// The plinking session's services on the frame's layout: every target has a definition of hit
// distance 0.1; targets 1 and 2 are in view together, then 3 and 4 (the view follows the current
// target); the distances are the test's.
struct PlinkingOnTheFrame : PlinkingServices, TargetRuleLookup {
  Journal& j;
  FrameCore& frame;
  std::vector<std::unique_ptr<FakeRule>> rules;
  std::map<int, double> distances;
  std::vector<std::string> rows = std::vector<std::string>(4);  // the card's marks appended by row
  std::string Card() const { return rows[0] + "|" + rows[1] + "|" + rows[2] + "|" + rows[3]; }
  PlinkingOnTheFrame(Journal& journal, FrameCore& f) : j(journal), frame(f) {
    for (int t = 1; t <= 4; ++t) rules.push_back(std::make_unique<FakeRule>(t, t));
  }
  int GetTargetTrapA(int target) const override {
    return frame.CurrentLayout().GetTargetTrapA(target);
  }  // the layout's
  GameRule* FindScoringRule(int target, int) const override {
    return target >= 1 && target <= 4 ? rules[static_cast<size_t>(target - 1)].get() : nullptr;
  }
  WindowHandle RiflePanelWindow() override { return nullptr; }  // test double: no rifle panel window
  // The rifle panel is a window's.
  void PreparePanel() override {}  // test double: no rifle panel
  void SetStartButtonText(const CString& text) override { j.Add("startButton " + Narrow(text)); }
  // The rifle simulation is not part of this test.
  void SetSightAdjustment(double, double) override {}              // test double: no rifle simulation
  const TargetRuleLookup* TargetRules() override { return this; }  // this double's rules
  double TargetDistance(const ShotRecord&, int target) override {
    auto it = distances.find(target);
    return it != distances.end() ? it->second : -1.0;
  }
  double HitDistance(GameRule*) override { return 0.1; }  // test double: a 0.1 m hit zone
  // The projector view group is a window's.
  void ClearGameTargets() override {}  // test double: no projector view group
  // The projector view group is a window's.
  void PrepareGameTargets(int) override {}
  // The projector view group is a window's.
  void SetCountdown(int) override {}
  // The projector view group is a window's.
  void RedrawViews() override {}
  void ShowMessage(const CString& text, int) override { j.Add("plinkingMessage " + Narrow(text)); }
  bool AngleToScreen(double yaw, double pitch, double& x, double& y) override {
    x = 1000 * yaw;
    y = -1000 * pitch;
    return true;
  }
  bool TargetRectangle(int row, PlinkingRect& rect) override {
    const bool inView = row / 2 == (frame.CycleState().currentTarget - 1) / 2;
    rect.left = rect.top = inView ? -10 : 900;
    rect.right = rect.bottom = inView ? 10 : 910;
    return true;
  }
  int GetClayPosition(int, double*) override { return 0; }
  int Project(const double*, double*) override { return 0; }
  int FieldOfView(double*) override { return plinking::kNoFieldOfView; }
  void SimStop(int code) override { j.Add("plinkingStop " + std::to_string(code)); }
  void AppendCardMark(int row, wchar_t mark) override { rows[static_cast<size_t>(row)] += static_cast<char>(mark); }
  // The projector window's timeout is a window's.
  void RestartProjectorTimeout() override {}
};

// A static layout shot through the frame: the session marks each shot on its target's row; a
// flight's end (at once for a target on the ground) neither marks the card nor moves on, the
// targets in view stay up until felled, then the next ones are presented; the last one down ends
// the session.
TEST(PlinkingFrame, TheSessionScoresTheShotsAndAFlightsEndLeavesTheTargetsStanding) {
  Shots c;
  // Targets 1 to 4 from traps 1 to 4, each alone.
  c.LoadLayout(kCyclePlaces +
               L"#Options static\r\n#Target \"Single\", 1, 1, 0, 0, S, 0\r\n"
               L"#Target \"Following\", 2, 2, 0, 0, S, 0\r\n#Target \"Simultaneous\", 6, 3, 0, 0, S, 0\r\n"
               L"#Target \"OnlyB\", 3, 4, 0, 0, S, 0\r\n");
  PlinkingOnTheFrame services(c.j, c.core);
  c.started.platform.texts[{L"", 111}] = L"Start";
  // The layout shot as a layout: the frame's maker makes the plinking session, the start command
  // starts it, and its countdown runs out on the session countdown's timer.
  c.core.SessionControl().SetSessionMaker(SessionKind::kPlinking,
                                          [&services] { return std::make_unique<CPlinkingSession>(services); });
  c.StartSession(kSessionCompleteLayout);
  ASSERT_NE(dynamic_cast<CPlinkingSession*>(c.core.GetSession()), nullptr);
  ASSERT_EQ(c.core.CycleState().roundOrder, c.core.GetLayout()->GetSquadOrder(0));
  ASSERT_EQ(c.core.CycleState().currentTarget, 1);
  while (c.clock.Fire(c.core, kSessionCountdownTimer)) {
  }
  // The targets stand from their play: played without motion, no release armed, shot detection
  // switched on, nothing launched.
  ASSERT_EQ(c.j.Count("play "), 1);
  ASSERT_GT(c.j.Index("acoustic 0 0"), 0);
  EXPECT_EQ(c.j.calls[static_cast<size_t>(c.j.Index("acoustic 0 0")) - 1],
            "play 1 0 0x1200 mode 1 heads 0x3f speed 1.00 step 20");
  EXPECT_EQ(c.j.Count("launch"), 0);
  ASSERT_EQ(c.sessionWindow.detections, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));  // both heads
  ASSERT_EQ(c.core.CycleState().flightsLaunched, 1);

  struct Step {
    int target;
    double distance;
    const char* marks;
    int plays;  // by the shot
    int current;
  } steps[] = {
      {1, 0.05, "/|||", 0, 1},
      {2, 0.5, "/|0||", 0, 1},    // missed: it stands on
      {2, 0.02, "/|0/||", 1, 3},  // the last in view down: the next ones presented
      {4, 0.0, "/|0/||/", 0, 3},  // out of turn
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.marks);
    services.distances = {{s.target, s.distance}};
    c.j.calls.clear();
    ASSERT_EQ(c.Shoot(s.target, false, false), 0);
    EXPECT_EQ(services.Card(), s.marks);
    EXPECT_EQ(c.j.Count("play "), s.plays);
    EXPECT_EQ(c.j.Count("launch"), 0);
    c.j.calls.clear();
    c.core.EndPart().OnFlightEnded(static_cast<unsigned>(s.target));
    EXPECT_TRUE(c.panels.marks.find_first_not_of('_') == std::string::npos) << "the frame marked " << c.panels.marks;
    EXPECT_EQ(c.j.Count("play "), 0);
    EXPECT_EQ(c.j.Count("launch"), 0);
    EXPECT_FALSE(c.j.Has("simStop 10")) << "the flight's end ended the target";
    EXPECT_EQ(c.core.CycleState().currentTarget, s.current);
    EXPECT_EQ(c.core.CycleState().flightsLaunched, 1);
    EXPECT_TRUE(c.core.TargetRun().SessionRunning());
  }
  // The score text: three down of four shots.
  EXPECT_EQ(c.core.CycleState().score, 3);
  EXPECT_EQ(c.core.CycleState().targetsScored, 4);

  services.distances = {{3, 0.01}};
  c.j.calls.clear();
  ASSERT_EQ(c.Shoot(3, false, false), 0);
  EXPECT_EQ(services.Card(), "/|0/|/|/");
  EXPECT_FALSE(c.core.TargetRun().SessionRunning());
  EXPECT_TRUE(c.j.Has("startButton Start"));
  c.j.calls.clear();
  c.core.EndPart().OnFlightEnded(3);
  EXPECT_EQ(c.j.Count("launch"), 0);
  EXPECT_TRUE(c.panels.marks.find_first_not_of('_') == std::string::npos) << c.panels.marks;
  SetSessionActive(false);
}

// Practice of one target of a plinking layout is no plinking session: its flight's end ends it.
// The session reads a row's place from the projector: a row the projector could not place (its
// rectangle left empty) has none, so it is pending rather than a rectangle in the corner.
TEST(PlinkingFrame, ARowThatWasNotPlacedHasNoRectangle) {
  struct Case {
    const char* name;
    bool row;
    PixelRect shown;
    bool placed;
  } cases[] = {
      {"placed", true, {10, 20, 40, 60}, true}, {"one pixel", true, {10, 20, 11, 21}, true},
      {"not placed", true, {}, false},          {"no width", true, {10, 20, 10, 60}, false},
      {"no such row", false, {}, false},
  };
  for (const Case& k : cases) {
    PlinkingRect rect;
    rect.left = rect.top = rect.right = rect.bottom = -1;
    EXPECT_EQ(PlacedTargetRectangle(k.row ? &k.shown : nullptr, rect), k.placed) << k.name;
    if (k.placed) {
      EXPECT_EQ(rect.left, k.shown.left) << k.name;
      EXPECT_EQ(rect.top, k.shown.top) << k.name;
      EXPECT_EQ(rect.right, k.shown.right) << k.name;
      EXPECT_EQ(rect.bottom, k.shown.bottom) << k.name;
    }
  }
}

TEST(PlinkingFrame, OneTargetOfAPlinkingLayoutEndsWithItsFlight) {
  Shots c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options static\r\n");
  ASSERT_TRUE(c.core.SelectTarget(1, 0));
  c.StartSession();  // its target runs, released at once
  ASSERT_EQ(c.core.CycleState().flightsLaunched, 1);
  c.j.calls.clear();
  c.core.EndPart().OnFlightEnded(1);
  EXPECT_TRUE(c.Ended());
}

// In squad mode the score text is the current member's: his kills of the targets he shot.
TEST(ScoreText, ASquadShowsItsCurrentMembersScore) {
  SquadCommand squad;
  Cycle c(squad.With({}));
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Scoring 1, 1, 2, 5\r\n");
  c.sessionWindow.simulatorReady = true;
  ASSERT_TRUE(squad.Shoot(c.core, {L"Ann", L"Bob"}));
  // Ann's two targets scored by the squad session, as the target's end asks it.
  int counted = 0;
  c.core.GetSession()->ScoreTarget(2, 1, &counted);
  c.core.GetSession()->ScoreTarget(1, 1, &counted);
  c.j.calls.clear();
  c.core.ShowScoreText();
  EXPECT_TRUE(c.j.Has("score m5|2|2"));
  // The layout chooser cancelled in the middle of the squad: the session mode is back to a single
  // target until the squad is shot again (its command posted), and the text is the frame's own.
  c.core.OnOpenLayout();
  ASSERT_NE(c.core.ActiveSquad(), nullptr);
  ASSERT_EQ(c.window.posted.back(), 32898u);
  c.j.calls.clear();
  c.core.ShowScoreText();
  EXPECT_TRUE(c.j.Has("score m5|0|0"));
}

TEST(ShotResult, ARifleShotIsTheBulletsImpact) {
  struct Case {
    float across;
    bool unitHit, hit;
  } cases[] = {{0, false, true}, {0.5f, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.across);
    RifleShots c;
    c.Released(1);
    c.ShootAt(k.across, 0, k.unitHit);
    EXPECT_EQ(c.simulation.lastShot.missDistance < 0.06, k.hit) << c.simulation.lastShot.missDistance;
    EXPECT_EQ(!c.views.hits.empty(), k.hit);
    EXPECT_EQ(c.simulation.lastShot.record.trap, 1);
    EXPECT_NEAR(c.simulation.lastShot.miss[0], -k.across, 0.02);
    EXPECT_TRUE(c.j.Has("wind"));  // a new wind for the next shot
  }
}

TEST(ShotResult, ARifleShotTheLibraryCannotComputeIsReportedAndEndsTheHandling) {
  RifleShots c;
  c.rifle.bullet.size = 0;  // refused: the library has no bullet
  c.Released(1);
  c.ShootAt(0, 0, true);
  EXPECT_EQ(c.clock.errors, std::vector<std::string>{"500 ProcessRifleShot"});
  EXPECT_TRUE(c.views.hits.empty());
  EXPECT_FALSE(c.Ended());
}

TEST(ShotResult, ThePairsSecondClay) {
  struct Case {
    const char* name;
    int heads, showSecond, marked;  // the target's first-trap value
    bool hit;
    bool launched, switchSound;
  } cases[] = {
      {"hit, one head", 1, 1, 4, true, true, false},
      {"hit, two heads", 2, 1, 4, true, true, false},
      {"miss, one head, marked A: after the report", 1, 1, 4, false, false, false},
      {"miss, one head, marked B", 1, 1, 5, false, true, true},
      {"miss, one head, ShowSecond 0, report order", 1, 0, -1, false, true, true},
      {"miss, one head, ShowSecond 0, marked A", 1, 0, 4, false, false, false},
      {"miss, two heads", 2, 1, 4, false, true, false},
  };
  for (const Case& k : cases) {
    Shots c;
    c.engine.deviceType = k.heads;
    c.app.ShowSecond = k.showSecond;
    c.app.OnReportDelay = 0.25;
    c.LoadLayout(CycleLayoutWith(3, L"#Target \"Simultaneous\", 6, 4, 5, " + std::to_wstring(k.marked) + L", R, 0"));
    c.Released(3);
    ASSERT_EQ(c.core.CycleState().flightsLaunched, 1) << k.name;
    const std::uint32_t firstLaunch = c.core.ShotTestPart().State().launchTick;
    c.clock.now += 700;
    c.Shoot(4, k.hit, k.hit);
    EXPECT_EQ(c.j.Count("launch"), k.launched ? 1 : 0) << k.name;
    EXPECT_EQ(c.core.CycleState().flightsLaunched, k.launched ? 2 : 1) << k.name;
    // The automatic shot at the second clay takes its time from that clay's own launch.
    EXPECT_EQ(c.core.ShotTestPart().State().launchTick, k.launched ? c.clock.now : firstLaunch) << k.name;
    EXPECT_EQ(c.j.Has("sound switch.wav"), k.switchSound) << k.name;
    if (k.launched) {
      EXPECT_LT(c.j.Index("sleep 250"), c.j.Index("launch")) << k.name;
    }
    EXPECT_FALSE(c.Ended()) << k.name;
  }
}

// A report pair on a one-head unit: the first clay hit launches the second, which is missed and
// ends by its report; the card shows '1'. Then the next target is a plain miss: 'x'.
TEST(ShotResult, AReportPairHitThenMissedMarksOne) {
  Shots c;
  c.engine.deviceType = 1;
  c.LoadLayout(CycleLayoutWith(3, L"#Target \"Simultaneous\", 6, 4, 5, 4, R, 0"));
  c.ReleasedIn(kSessionExercise, 3);  // marks at currentTarget - 1
  c.Shoot(4, true, true);
  EXPECT_EQ(c.core.CycleState().flightsLaunched, 2);
  EXPECT_FALSE(c.Ended());
  c.Shoot(5, false, false);
  EXPECT_FALSE(c.Ended());
  c.core.EndPart().OnFlightEnded(5);
  EXPECT_TRUE(c.Ended());
  // Trap A's clay killed, trap B's not (the session then moves on).
  EXPECT_TRUE(c.j.Has("mark 2 1"));
  EXPECT_EQ(c.core.CycleState().score, 1);
  EXPECT_EQ(c.core.CycleState().targetsScored, 2);
}

TEST(ShotResult, StopClayStopsAMissedClayAndEndsAtOnce) {
  Shots c;
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options stopclay\r\n");
  c.Released(1);
  c.Shoot(1, false, false);
  EXPECT_EQ(c.views.hits, std::vector<int>{1});
  EXPECT_TRUE(c.Ended());
}

TEST(ShotResult, WithoutShotResultsTheEndWaitsForTimer30) {
  Shots c;
  c.app.ShowShotResultsMode = 0;
  c.Released(1);
  c.Shoot(1, true, true);
  EXPECT_FALSE(c.Ended());
  EXPECT_EQ(c.j.Count("process"), 0);  // no display after the shot
  ASSERT_TRUE(c.clock.Fire(c.core, kResultTimer));
  EXPECT_TRUE(c.Ended());
  EXPECT_EQ(c.panels.marks, "/");
}

TEST(ShotResult, DuckPondSounds) {
  for (bool hit : {true, false}) {
    Shots c;
    c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options duckpond\r\n");
    c.Released(1);
    c.clock.sounds.clear();
    c.Shoot(1, hit, hit);
    EXPECT_EQ(c.clock.sounds, std::vector<std::string>{hit ? "duckhit.wav" : "duckmiss.wav"});
  }
}

// The unit's announcement plays the shot sound on the engine's thread: the main view's binding
// for the first shot, the second view's for later ones; refused and extra shots are silent,
// stop motion takes every shot, a duck pond plays its own sounds instead.
TEST(ShotSound, PlayedForEachShotTheAnnouncementTakes) {
  struct Case {
    const char* name;
    int target;
    bool duckPond, stopMotion, continuing;
    bool designer;             // the course designer's view is shown
    int interval;              // MinConsecutiveShotInterval
    std::vector<int> refused;  // AcceptShot's answers, one per announced shot
    std::vector<int> played;   // the views whose sound played
  } cases[] = {
      {"pair: both barrels", 3, false, false, false, false, 0, {0, 0}, {0, 1}},
      {"an extra shot is refused and silent", 3, false, false, false, false, 0, {0, 0, 1}, {0, 1}},
      {"duck pond", 3, true, false, false, false, 0, {0, 0}, {}},
      {"stop motion takes every shot", 3, false, true, false, false, 0, {0, 0, 0}, {0, 1, 1}},
      {"continuing: refused", 3, false, false, true, false, 0, {1}, {}},
      {"the designer's view is shown: refused", 3, false, false, false, true, 0, {1, 1}, {}},
      {"too soon after a shot", 3, false, false, false, false, 300, {0, 1}, {0}},
  };
  for (const Case& k : cases) {
    Shots c;
    c.app.MinConsecutiveShotInterval = k.interval;
    if (k.duckPond) c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options duckpond\r\n");
    c.Released(k.target);
    if (k.stopMotion) ASSERT_TRUE(c.core.TargetCyclePart().EnterStopMotion());
    if (k.continuing) c.core.ContinueSession();  // the session's next target follows
    c.window.designerVisible = k.designer;
    c.core.SyncShotGate();
    c.sound.played.clear();
    std::vector<int> answers;
    const LayoutTarget* record = c.core.CurrentLayout().GetTarget(k.target);
    for (std::size_t i = 0; i < k.refused.size(); ++i) {
      answers.push_back(c.core.AcceptShot(0, nullptr));
      // The window thread counts the shot the unit then evaluates (a miss).
      if (answers.back() == 0 && !k.stopMotion) {
        const SimShotSlot shot = Evaluated(i == 0 ? record->firstTrap : record->secondTrap, false);
        c.core.ShotsPart().OnEngineEvent(2, &shot);
      }
      c.clock.now += 100;
    }
    EXPECT_EQ(answers, k.refused) << k.name;
    EXPECT_EQ(c.sound.played, k.played) << k.name;
    EXPECT_FALSE(c.sound.lockHeld) << k.name;
  }
}

TEST(ShotSound, TheTargetLoadsTheSoundOfTheGunAndTheLayout) {
  struct Case {
    const char* name;
    bool rifle, duckPond;
    const char* loaded;
  } cases[] = {
      {"shotgun", false, false, "shot.wav"},
      {"rifle", true, false, "rifle.wav"},
      {"duck pond", false, true, "duckhit.wav"},
  };
  for (const Case& k : cases) {
    Shots c;
    c.app.ShotSoundFile = L"shot.wav";
    c.app.RifleShotSoundFile = L"rifle.wav";
    CUserDetails* shooter = AddShooter(c.app, L"Ann", k.rifle ? gun::kRifle : gun::kShotgun);
    c.core.SetShooter(shooter, shooter->guns.Get(0), 0);
    if (k.duckPond) c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options duckpond\r\n");
    c.views.soundsLoaded.clear();
    c.Armed(1);
    EXPECT_EQ(c.views.soundsLoaded, std::vector<std::string>{k.loaded}) << k.name;
  }
}

TEST(ShotEvents, WhoTakesTheEvent) {
  struct Session : ScriptedSession {
    using ScriptedSession::ScriptedSession;
    int consume = 0, evaluate = 0;
    int OnEngineEvent(int type, SimShotRecord*) override {
      j.Add("session event " + std::to_string(type));
      return consume;
    }
    int EvaluateShot(SimShotRecord* record, ShotRecord*) override {
      j.Add("session evaluate " + std::to_string(record->results[0].trap));
      return evaluate;
    }
  };
  {  // A session consuming the event leaves the frame out.
    Shots c;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    Session& s = c.StartScripted<Session>();
    s.consume = 1;
    c.core.RunTarget(0);
    c.core.ReleaseTarget(true);
    c.Shoot(1, true, true);
    EXPECT_TRUE(c.j.Has("session event 2"));
    EXPECT_EQ(c.core.CycleState().shotsFired, 0);
    EXPECT_TRUE(c.views.hits.empty());
  }
  {  // A session that scores the shot: counted, nothing broken by the frame, the end test holds.
    Shots c;
    ASSERT_TRUE(c.core.SelectTarget(1, 0));
    Session& s = c.StartScripted<Session>();
    s.evaluate = 1;
    c.core.RunTarget(0);
    c.core.ReleaseTarget(true);
    c.j.calls.clear();
    c.Shoot(1, true, true);
    EXPECT_TRUE(c.j.Has("session evaluate 1"));
    EXPECT_EQ(c.core.CycleState().shotsFired, 1);
    EXPECT_TRUE(c.views.hits.empty());
    EXPECT_FALSE(c.Ended());
  }
  {  // Raw records and `continuing` change nothing.
    Shots c;
    c.Released(1);
    const SimShotSlot raw = Evaluated(1, true);
    c.core.ShotsPart().OnEngineEvent(1, &raw);
    c.core.ContinueSession();  // the session's next target follows, continuing
    ASSERT_TRUE(c.core.TargetRun().Continuing());
    c.core.ShotsPart().OnEngineEvent(2, &raw);
    EXPECT_EQ(c.core.CycleState().shotsFired, 0);
    EXPECT_TRUE(c.views.hits.empty());
  }
}

// The first shot's processing in the main view holds the projector window's lock while the window
// is shown: its animation samples the clays through the same engine.
TEST(ShotDisplay, TheMainViewsShotHoldsTheProjectorWindowsLock) {
  for (bool visible : {true, false}) {
    Journal j;
    RecordingCyclePort port(j);
    JournalledWindow window(j);
    window.visible = visible;
    WindowlessPorts given;
    given.projectorCycle = &port;
    given.projectorWindow = &window;
    Shots c(given, &j);
    c.Released(1);
    c.Shoot(1, false, false);  // a miss: the target flies on
    c.j.calls.clear();
    c.core.ShowShotDisplay(1, nullptr);
    if (visible) {
      EXPECT_EQ(c.j.Index("lock window") + 1, c.j.Index("process 0 0"));
      EXPECT_EQ(c.j.Index("process 0 0") + 1, c.j.Index("unlock window"));
    } else {
      EXPECT_EQ(c.j.Count("lock window"), 0);
      EXPECT_EQ(c.j.Count("unlock window"), 0);
    }
  }
}

// ---- the arcade game's shots -----------------------------------------------------------------

// The frame's arcade port over a recording game port; viewShown false: no arcade view.
struct FakeFrameArcade : FrameArcadePort {
  Journal& j;
  explicit FakeFrameArcade(Journal& journal) : j(journal) {}
  RecordingArcadePort port;
  std::unique_ptr<CArcadeGame> game;
  bool viewShown = true;
  CArcadeGame* MakeArcadeGame(bool secondView) override {
    j.Add(std::string("makeArcade ") + (secondView ? "second" : "window"));
    if (!viewShown) return nullptr;
    if (!game) game = std::make_unique<CArcadeGame>(port);
    return game.get();
  }
  CArcadeGame* ArcadeGameMade() override { return game.get(); }
  ArcadeTimerHook* GameTimers() override { return nullptr; }  // the game's timers are not under test here
  void UnblankArcadeView() override { j.Add("unblank"); }
  void StopUnitQuietly(int code) override { j.Add("stopQuietly " + std::to_string(code)); }
};

TEST(ArcadeShots, IdleRawShotOpensTheMenuAndActiveGameTakesTheShots) {
  Journal j;
  FakeFrameArcade arcade{j};
  arcade.port.menuText = "[Root]\nwidth 2\nitem align:Align\nitem startround:Shoot\n";
  WindowlessPorts given;
  given.arcade = &arcade;
  Shots c(given, &j);
  c.app.ArcadeOptions = 1;
  c.app.ProjDisplayOptions = 0x40;  // the embedded projector view shows it
  c.j.calls.clear();
  const SimShotSlot raw = Evaluated(1, true);
  // Evaluated shots of an idle arcade set-up open nothing.
  c.core.ShotsPart().OnEngineEvent(2, &raw);
  EXPECT_FALSE(c.j.Has("makeArcade second"));
  c.core.ShotsPart().OnEngineEvent(1, &raw);
  EXPECT_TRUE(c.j.Has("makeArcade second"));
  EXPECT_TRUE(c.j.Has("stopQuietly 21"));
  EXPECT_TRUE(c.j.Has("unblank"));
  ASSERT_NE(arcade.game, nullptr);
  EXPECT_TRUE(arcade.game->MenuUp());
  // A shot while the menu is up goes to the game (not within 250 ms of the opening).
  arcade.port.now += 1000;
  // With head 1's offset (-0.2, 0.15) the pixel is (150, 150): row 1, column 1, "startround".
  arcade.port.aimAnswer[0] = 0.35f;
  arcade.port.aimAnswer[1] = 0.0f;
  c.core.ShotsPart().OnEngineEvent(1, &raw);
  ASSERT_EQ(arcade.port.aims.size(), 1u);
  EXPECT_TRUE(arcade.port.Has("round target 0 0"));
  // Its evaluated record, within the game's 250 ms, is no target's shot.
  c.core.ShotsPart().OnEngineEvent(2, &raw);
  EXPECT_EQ(c.core.CycleState().shotsFired, 0);
  EXPECT_TRUE(c.views.hits.empty());
  // A second opening while the game is active does nothing.
  c.j.calls.clear();
  c.core.Arcade().OpenMenu();
  EXPECT_FALSE(c.j.Has("stopQuietly 21"));
}

TEST(ArcadeShots, WithoutArcadeViewOrOptionNothingOpens) {
  Journal j;
  FakeFrameArcade arcade{j};
  arcade.viewShown = false;
  WindowlessPorts given;
  given.arcade = &arcade;
  Shots c(given, &j);
  c.app.ArcadeOptions = 1;
  c.app.ProjDisplayOptions = 0x40;
  const SimShotSlot raw = Evaluated(1, true);
  c.core.ShotsPart().OnEngineEvent(1, &raw);
  EXPECT_TRUE(c.j.Has("makeArcade second"));
  EXPECT_FALSE(c.j.Has("stopQuietly 21"));
  // Arcade mode off: the shot is the frame's as ever.
  arcade.viewShown = true;
  c.app.ArcadeOptions = 0;
  c.j.calls.clear();
  c.core.ShotsPart().OnEngineEvent(1, &raw);
  EXPECT_FALSE(c.j.Has("makeArcade second"));
  EXPECT_EQ(arcade.game, nullptr);
}

TEST(ArcadeShots, StatusLineFlags) {
  struct Case {
    bool practical, squad, plan;
    unsigned flags;
  };
  const Case cases[] = {{false, false, false, 7},
                        {true, false, false, 0x87},
                        {false, true, true, 0xF},
                        {false, false, true, 0x27},
                        {true, true, false, 0x8F}};
  for (const Case& c : cases) EXPECT_EQ(ArcadeTargetStatusFlags(c.practical, c.squad, c.plan), c.flags);
  Journal j;
  FakeFrameArcade arcade{j};
  WindowlessPorts given;
  given.arcade = &arcade;
  Shots c(given, &j);
  c.core.Arcade().ShowStatus(L"x", 7);  // no game yet: nothing
  EXPECT_TRUE(arcade.port.journal.empty());
  arcade.MakeArcadeGame(false);
  arcade.port.texts.texts[3] = L"<!1>";
  c.core.Arcade().ShowStatus(L"x", 7);  // made with the projector window, arcade mode off: nothing
  EXPECT_TRUE(arcade.port.journal.empty());
  c.app.ArcadeOptions = 1;
  c.core.Arcade().ShowStatus(L"x", 7);
  EXPECT_EQ(arcade.port.journal.back(), "status <x>");
}

// What the status line shows of the frame: the score text ShowScoreText shows, the card's marks
// grouped by five for trap disciplines, the squad's members with their next round and whose turn
// it is, and the current exercise.
TEST(ArcadeShots, StatusValuesOfTheFrame) {
  SquadCommand squad;
  Shots c(squad.With({}));
  c.sessionWindow.scoreMarks = L"/x/";
  struct Case {
    int discipline, groupSize;
  };
  struct Discipline {
    const wchar_t* option;
    int groupSize;
  };
  for (const Discipline& d : {Discipline{L"", 0}, Discipline{L"olympic", 5}, Discipline{L"trench", 5},
                              Discipline{L"olympic2013", 5}, Discipline{L"skeet", 0}, Discipline{L"star", 0}}) {
    c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Options " + d.option + L"\r\n");
    const ArcadeStatusValues values = c.core.Arcade().Status();
    EXPECT_EQ(c.sessionWindow.scoreGroupSize, d.groupSize) << CString(d.option).ToUtf8();
    EXPECT_STREQ(values.marks.GetString(), L"/x/");
  }
  // Rounds "A" (targets 1, 2) and "B" (3, 4).
  c.LoadLayout(kCyclePlaces + kCycleTargets + L"#Round \"A\", 0, 1, 2\r\n#Round \"B\", 0, 3, 4\r\n");
  ArcadeStatusValues values = c.core.Arcade().Status();
  EXPECT_FALSE(values.scoreText.IsEmpty());
  EXPECT_STREQ(values.scoreText.GetString(), c.core.EndPart().ScoreText().GetString());
  EXPECT_FALSE(values.squadCardMode);
  EXPECT_TRUE(values.squad.empty());
  EXPECT_FALSE(values.exercise);

  // Ann's next target is 3, Bob's 1, Cy has shot all.
  c.sessionWindow.simulatorReady = true;
  ASSERT_TRUE(squad.Shoot(c.core, {L"Ann", L"Bob", L"Cy"}));
  CUserDetails* ann = FindUserByNameNoCase(Users(c.app), L"Ann");
  ann->NextTarget = 3;
  FindUserByNameNoCase(Users(c.app), L"Bob")->NextTarget = 1;
  FindUserByNameNoCase(Users(c.app), L"Cy")->NextTarget = 0;
  values = c.core.Arcade().Status();
  EXPECT_TRUE(values.squadCardMode);
  ASSERT_EQ(values.squad.size(), 3u);
  EXPECT_EQ(values.roundCount, 2);
  const struct {
    const wchar_t* name;
    int number, nextRound;
    bool turn;
  } expected[] = {{L"Ann", 1, 2, true}, {L"Bob", 2, 1, false}, {L"Cy", 3, 0, false}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(values.squad[i].name.GetString(), expected[i].name);
    EXPECT_EQ(values.squad[i].number, expected[i].number);
    EXPECT_EQ(values.squad[i].nextRound, expected[i].nextRound) << i;
    EXPECT_EQ(values.squad[i].turn, expected[i].turn) << i;
  }
  c.core.SessionControl().CloseSession();

  // A current exercise: its name and, without a training, the frame's shooter.
  ASSERT_TRUE(OpenPlanOfOneExercise(c.core, c.app, L"C:\\ProgramData\\crossers.vkx",
                                    [](CExercise& e) { e.Name = L"Crossers"; }));
  c.core.SetShooter(ann, nullptr, 0);
  values = c.core.Arcade().Status();
  EXPECT_TRUE(values.exercise);
  EXPECT_STREQ(values.exerciseName.GetString(), L"Crossers");
  EXPECT_STREQ(values.trainingShooter.GetString(), L"Ann");
  c.core.SessionControl().CloseSession();
  c.core.SetShooter(nullptr, nullptr, 0);
}

// ---- the after-shot display ---------------------------------------------------------------

TEST(ShotDisplay, FlagsPerMode) {
  struct Case {
    DisplayFlagsInput in;
    unsigned flags;
  } cases[] = {
      {{0, true, false, 0, false, false, false}, 0x5040},
      {{1, true, false, 0, false, false, false}, 0x4040},
      {{2, true, false, 0, false, false, false}, 0xC040},
      {{1, false, false, 0, false, false, false}, 0x4060},  // no halo
      {{1, true, true, 0, false, false, false}, 0xC040},    // a replay is open
      {{1, true, false, 1, false, false, false}, 0x0040},   // automatic shots
      {{1, true, false, 0, true, false, false}, 0x40040},   // a rifle
      {{1, true, false, 0, false, true, false}, 0x24040},   // a game target missed
      {{0, true, false, 0, false, true, true}, 0x15040},    // ... and hit
  };
  for (const Case& k : cases) EXPECT_EQ(ShotDisplayFlags(k.in), k.flags) << std::hex << k.flags;
}

// The title a shot leaves on a view comes back with the view's button (WM_USER+40): the click
// acts on the view that was clicked, not on the other one.
TEST(ShotDisplay, AShotsTitleButtonActsOnTheViewThatShowsIt) {
  Shots c;
  c.ReleasedIn(kSessionExercise, 3);
  c.Shoot(4, true, true);
  c.Shoot(5, false, false);
  unsigned long titles[2] = {};
  bool found[2] = {};
  for (const std::string& call : c.j.calls) {
    for (int view : {0, 1}) {
      const std::string prefix = "title " + std::to_string(view) + " ";
      if (call.rfind(prefix, 0) != 0) continue;
      titles[view] = std::stoul(call.substr(prefix.size()));
      found[view] = true;
    }
  }
  for (int view : {0, 1}) {
    ASSERT_TRUE(found[view]) << view;
    c.j.calls.clear();
    c.core.OnViewButton(titles[view]);
    EXPECT_TRUE(c.j.Has("jump " + std::to_string(view))) << view;
    EXPECT_FALSE(c.j.Has("jump " + std::to_string(1 - view))) << view;
  }
}

TEST(ShotDisplay, EachShotInItsViewOnceAndBothAtTheEnd) {
  Shots c;
  c.ReleasedIn(kSessionExercise, 3);  // two flights on two heads; marks at currentTarget - 1
  c.Shoot(4, true, true);
  EXPECT_TRUE(c.j.Has("process 0 0"));
  EXPECT_TRUE(c.j.Has("mainPaneAlone"));
  EXPECT_TRUE(c.j.Has("title 0 0"));
  EXPECT_EQ(c.core.TargetRun().DisplayedShots(), 1);
  EXPECT_EQ(c.core.TargetRun().KillsA(), 1);
  c.j.calls.clear();
  c.Shoot(5, false, false);
  EXPECT_EQ(c.j.Count("process"), 1);
  EXPECT_TRUE(c.j.Has("process 1 1"));
  EXPECT_TRUE(c.j.Has("sideBySide"));
  // The missed second clay in its own view: result panel on, title and camera at the shot.
  EXPECT_GE(c.j.Index("resultOverlays"), 0);
  EXPECT_LT(c.j.Index("resultOverlays"), c.j.Index("process 1 1"));
  EXPECT_TRUE(c.j.Has("title 1 65536"));
  EXPECT_TRUE(c.j.Has("look 1"));
  EXPECT_EQ(c.core.TargetRun().DisplayedShots(), 2);
  c.j.calls.clear();
  c.core.EndPart().OnFlightEnded(5);  // the missed clay's report ends the target: both shown again
  EXPECT_TRUE(c.Ended());
  EXPECT_TRUE(c.j.Has("process 0 0"));
  EXPECT_TRUE(c.j.Has("process 1 1"));
  EXPECT_EQ(c.views.flagsSeen.back() & 0x1000u, 0x1000u);  // the target's end is logged
  EXPECT_TRUE(c.j.Has("mark 2 1"));                        // the first clay killed, the second not
}

TEST(ShotDisplay, EachViewKeepsTheShotItShowedForTheSessionsLogs) {
  Shots c;
  c.Released(3);  // a simultaneous pair, traps 4 and 5
  for (int view : {0, 1}) {
    c.views.viewInfo[view].target = 3;
    c.views.viewInfo[view].shotNumber = view + 1;
    c.views.viewInfo[view].kind = 0;
    c.views.viewInfo[view].record.broken = view == 0 ? 1 : 0;
  }
  FrameSquadSession& squad = c.core.SquadPart();
  ShotInfo info;
  EXPECT_FALSE(squad.GetViewShotInfo(0, info));  // nothing shown yet
  c.Shoot(4, true, true);                        // shown at once in the main view
  ASSERT_TRUE(squad.GetViewShotInfo(0, info));
  EXPECT_EQ(info.shotNumber, 1);
  EXPECT_FALSE(squad.GetViewShotInfo(1, info));
  c.Shoot(5, false, false);
  c.views.slots[1].resultCode = 12;  // the unit marked the second shot
  c.core.ShowShotDisplay(0, nullptr);
  ASSERT_TRUE(squad.GetViewShotInfo(1, info));
  EXPECT_EQ(info.shotNumber, 2);
  for (int view : {-1, 2}) EXPECT_FALSE(squad.GetViewShotInfo(view, info)) << view;

  // The sessions' logs: the shot at trap B is barrel 2; a marked shot only when forced.
  CShotLog log;
  c.core.AddShotToLog(0, log, 7, false);
  c.core.AddShotToLog(1, log, -1, false);
  ASSERT_EQ(log.GetCount(), 1);
  EXPECT_EQ(log.GetEntry(0)->barrel, 1);
  EXPECT_EQ(log.GetEntry(0)->listIndex, 7);
  EXPECT_EQ(log.GetEntry(0)->kills, 1);
  c.core.AddShotToLog(1, log, -1, true);
  ASSERT_EQ(log.GetCount(), 2);
  EXPECT_EQ(log.GetEntry(1)->barrel, 2);
  EXPECT_EQ(log.GetEntry(1)->listIndex, -1);
  EXPECT_EQ(log.GetEntry(1)->shotNumber, 2);

  // The next target: the views' shots of this one are not its shots.
  c.Released(1);
  EXPECT_FALSE(squad.GetViewShotInfo(0, info));
  c.core.AddShotToLog(0, log, -1, true);
  EXPECT_EQ(log.GetCount(), 2);
  // A view that could not take the new shot holds none: the earlier one is not given instead.
  c.views.viewInfo[0] = ShotInfo{};
  c.Shoot(1, true, true);
  EXPECT_EQ(c.core.TargetRun().DisplayedShots(), 1);
  EXPECT_FALSE(squad.GetViewShotInfo(0, info));
}

// A clay not shot at: the frame logs the empty entry of its current target and station (kills 0,
// shot number 0, kind -1, barrel 0), which counts as a miss, and a log with only such entries has
// shots to record.
TEST(ShotDisplay, AClayNotShotAtIsLoggedAsAnEmptyEntryOfTheCurrentTarget) {
  Shots c;
  c.Released(3);
  CShotLog log;
  SessionFrame& frame = c.core;
  frame.AddEmptyShotToLog(0, log);
  frame.AddEmptyShotToLog(1, log);
  ASSERT_EQ(log.GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const ShotLogEntry& entry = *log.GetEntry(i);
    EXPECT_EQ(entry.target, 3);
    EXPECT_EQ(entry.station, c.core.CycleState().currentStation);
    EXPECT_EQ(entry.kills, 0);
    EXPECT_EQ(entry.shotNumber, 0);
    EXPECT_EQ(entry.kind, -1);
    EXPECT_EQ(entry.barrel, 0);
    EXPECT_EQ(entry.tag, 0);
    EXPECT_EQ(entry.shotTime, 0.0);
  }
  EXPECT_EQ(log.GetShotCount(), 2);
  EXPECT_EQ(log.GetMissCount(), 2);
}

TEST(ShotSound, AReloadedLayoutTakesItsOwnShotSound) {
  Shots c;
  c.app.ShotSoundFile = L"bang.wav";
  const char text[] = "#VERSION 3\r\n#STAND s1, 0, 0, 0, 0\r\n#TARGET a, 1, 1, 0, 0\r\n";
  c.started.platform.files.AddFile(L"C:\\Layouts\\clays.wdf", text);
  c.started.platform.files.AddFile(L"C:\\Layouts\\duckpond.wdf", text);
  ASSERT_TRUE(c.core.LoadLayoutFile(L"C:\\Layouts\\duckpond.wdf", 0));
  ASSERT_FALSE(c.views.soundsLoaded.empty());
  EXPECT_EQ(c.views.soundsLoaded.back(), "duckhit.wav");
  ASSERT_TRUE(c.core.LoadLayoutFile(L"C:\\Layouts\\clays.wdf", 0));
  EXPECT_EQ(c.views.soundsLoaded.back(), "bang.wav");
}

TEST(ShotSound, AShootersGunChoosesTheShotSound) {
  Shots c;
  c.app.ShotSoundFile = L"bang.wav";
  c.app.RifleShotSoundFile = L"crack.wav";
  CUserDetails ann(c.app, L"Ann");
  ann.guns.Add(std::make_unique<CGunDetails>(c.app, gun::kShotgun));
  ann.guns.Add(std::make_unique<CGunDetails>(c.app, gun::kRifle));
  CGunDetails* shotgun = ann.guns.Get(0);
  CGunDetails* rifle = ann.guns.Get(1);
  struct Case {
    CGunDetails* gun;
    const char* sound;
  } cases[] = {{rifle, "crack.wav"}, {shotgun, "bang.wav"}, {nullptr, "bang.wav"}};
  for (const Case& k : cases) {
    c.views.soundsLoaded.clear();
    c.core.SetShooter(&ann, k.gun, 0);
    EXPECT_EQ(c.views.soundsLoaded, std::vector<std::string>{k.sound}) << k.sound;
  }
}

TEST(ShotDisplay, NothingWithoutAShotAndAFailedReplayShowsItsText) {
  Shots c;
  c.core.ShowShotDisplay(0, nullptr);
  EXPECT_EQ(c.j.Count("process"), 0);
  c.Released(1);
  c.Shoot(1, false, false);  // a miss: the target flies on
  c.views.processError = 12;
  c.j.calls.clear();
  const double pose[6] = {0, 1.5, 0, 0, 2, 30};
  c.core.ShowShotDisplay(2, pose);
  EXPECT_TRUE(c.j.Has("resultText 0 0 425"));
  EXPECT_EQ(c.j.Count("title"), 0);
  c.views.processError = 0;
  c.core.ShowShotDisplay(2, pose);
  EXPECT_TRUE(c.j.Has("look 0 pose"));
}

// A running gun-motion recording is labelled with the ended target, shown, and the session
// moves on when timer 44 expires.
TEST(TargetEnd, AGunMotionRecordingIsLabelledBeforeTheSessionMovesOn) {
  Shots c;
  c.motion.exists = true;
  c.Released(1);
  c.motion.recording = true;
  c.Shoot(1, true, true);
  EXPECT_TRUE(c.Ended());
  EXPECT_TRUE(c.motion.Called("label 1 Single"));
  EXPECT_TRUE(c.motion.Called("ended"));  // "targetended" before the trace
  EXPECT_TRUE(c.j.Has("sleep 1000"));
  EXPECT_TRUE(c.j.Has("timer 44 2000"));
  EXPECT_FALSE(c.core.TargetRun().ReleasePending());  // the session has not moved on yet
  c.motion.stored = 12;
  FixedRecordingClock recordingClock;
  c.motion.detached = std::make_unique<CRovAzovezRecording>(nullptr, recordingClock);
  CRovAzovezRecording* detached = c.motion.detached.get();
  ASSERT_TRUE(c.clock.Fire(c.core, kGunMotionTimer));
  EXPECT_EQ(c.core.GunMotionPart().KeptRecording(), detached);  // the frame keeps the last recording
  EXPECT_TRUE(c.core.TargetRun().ReleasePending());             // the session's next target runs
  // Samples stored and a shot fired: the export, then the recording taken.
  const std::vector<std::string>& calls = c.motion.calls;
  const auto at = [&](const std::string& call) {
    return std::find_if(calls.begin(), calls.end(), [&](const std::string& s) { return s.rfind(call, 0) == 0; }) -
           calls.begin();
  };
  EXPECT_LT(at("stop"), at("export "));
  EXPECT_LT(at("export "), at("detach"));
  EXPECT_LT(at("detach"), static_cast<long>(calls.size()));
}

// A stop tells the hub the target ended, whatever it was doing (its recording started at the
// target's presentation ends with it); without a client nothing is sent.
TEST(TargetStop, TheHubHearsTheTargetEnded) {
  for (bool client : {true, false}) {
    Shots c;
    c.motion.exists = client;
    c.Released(1);
    c.motion.calls.clear();
    c.core.StopTarget();
    EXPECT_EQ(c.motion.Called("ended"), client);
    EXPECT_FALSE(c.core.TargetRun().ReleasePending());
  }
  // Presented, not yet released: the stop ends it too.
  Shots c;
  c.motion.exists = true;
  c.Armed(1);
  ASSERT_TRUE(c.motion.Called("launched 0"));
  c.motion.calls.clear();
  c.core.StopTarget();
  EXPECT_TRUE(c.motion.Called("ended"));
}

// The side panel's gun-motion view as the frame uses it: it is told the sensor list, takes each
// target's recording, and a session's start clears it; its slider moves the shown trace.
struct FakeGunMotionView : GunMotionViewPort {
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<CRovAzovezRecording>> owned;
  bool refuse = false;  // the list takes no item (its window gone, or the item refused)
  void ShowConnectionState(int count, int types) override {
    calls.push_back("state " + std::to_string(count) + " " + std::to_string(types));
  }
  std::unique_ptr<CRovAzovezRecording> SetRecording(std::unique_ptr<CRovAzovezRecording> recording) override {
    calls.push_back("set");
    if (refuse) return recording;
    owned.push_back(std::move(recording));
    return nullptr;
  }
  void ClearRecordings() override {
    calls.push_back("clear");
    owned.clear();
  }
  void LayoutOrientationButtons() override { calls.push_back("layout"); }
};

// The frame as a gun-motion part with a view of its own reads it: the test's frame's target,
// shots and views, the projector's panes quiet.
struct TestGunMotionFrame : GunMotionFrame {
  explicit TestGunMotionFrame(FrameCore& frame) : core(frame) {}
  bool SessionTargetsRun() override { return core.TargetRun().SessionRunning(); }
  void FireAutoShot() override { core.FireAutoShot(); }
  int TargetShotsFired() override { return core.CycleState().shotsFired; }
  bool GetViewShotInfo(int view, ShotInfo& info) const override { return core.GetViewShotInfo(view, info); }
  int GetTargetViewAngle() override { return core.GetTargetViewAngle(); }
  int CurrentTargetLabel(CString& name) override {
    name.Empty();
    return core.CycleState().currentTarget;
  }
  TargetPanesPort& TargetPanes() const override { return panes; }
  ProjectorWindowPort& ProjectorWindow() override { return core.ProjectorWindow(); }
  void ShowForTarget(int target, const std::function<void()>& show) override {
    core.TargetCyclePart().ShowForTarget(target, show);
  }
  void ShowProjectorInMainPane() override {}
  void ShowNotification(const CString&, const CString&, int, int, int) override {}
  CString RootMessage(int, const std::vector<CString>&) override { return CString(); }
  void PostToFrame(unsigned, std::uintptr_t, std::intptr_t) override {}
  FrameCore& core;
  mutable QuietTargetPanes panes;
};

// A gun-motion part over the test's frame with the side panel's view.
struct ViewedGunMotion {
  ViewedGunMotion(Shots& c, GunMotionViewPort& view)
      : frame(c.core), part(c.app, frame, c.motion, &view, c.sessionWindow) {}
  TestGunMotionFrame frame;
  FrameGunMotion part;
};

// Target 1 shot and ended with the client holding four frames of motion, then the part's step of
// the gun-motion timer: the recording handed over, or null when the target did not end.
CRovAzovezRecording* EndTargetWithRecording(Shots& c, FrameGunMotion& part, RecordingClock& clock) {
  c.Released(1);
  c.motion.recording = true;
  c.Shoot(1, true, true);
  if (!c.Ended() || c.clock.timers.count(kGunMotionTimer) != 1) return nullptr;
  c.motion.stored = 12;
  c.motion.detached = std::make_unique<CRovAzovezRecording>(nullptr, clock);
  CRovAzovezRecording* detached = c.motion.detached.get();
  for (int i = 0; i < 4; ++i) detached->AddFrame(0.1 * i, 0, 0.01 * i, 0, 0, 0);
  part.ShowGunMotionTrace();
  return c.motion.detached == nullptr ? detached : nullptr;
}

TEST(TargetEnd, TheGunMotionViewTakesTheRecordingAndTheSliderMovesIt) {
  Shots c;
  FakeGunMotionView view;
  ViewedGunMotion viewed(c, view);
  FrameGunMotion& part = viewed.part;
  c.motion.exists = true;
  // The client's posted sensor list reaches the view on the window thread's handler.
  c.motion.sensors = 1;
  c.motion.types = 1;
  part.OnGunMotionData(2);
  part.OnGunMotionData(1);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"state 1 1", "state -1 0"}));

  FixedRecordingClock recordingClock;
  CRovAzovezRecording* detached = EndTargetWithRecording(c, part, recordingClock);
  ASSERT_NE(detached, nullptr);
  // The view owns it; the part keeps none of its own but knows which is shown.
  ASSERT_EQ(view.owned.size(), 1u);
  EXPECT_EQ(view.owned[0].get(), detached);
  EXPECT_EQ(part.KeptRecording(), nullptr);
  EXPECT_EQ(part.ShownRecording(), detached);

  // The slider at 1500: the shown recording 1.5 s later, aligned again.
  part.OnRovAzovezReplayTime(1500);
  EXPECT_EQ(detached->timeOffset, 1.5);
  part.OnRovAzovezReplayTime(0);
  EXPECT_EQ(detached->timeOffset, 0.0);

  // A session's start clears the view and forgets the shown recording.
  view.calls.clear();
  part.ClearGunMotionRecordings();
  EXPECT_EQ(view.calls, (std::vector<std::string>{"clear"}));
  EXPECT_EQ(part.ShownRecording(), nullptr);
  part.OnRovAzovezReplayTime(1500);  // nothing shown: nothing to move
  // Frames without windows answer the settings dialog with Cancel and the value unchanged.
  const GunMotionSettingsAnswer answer = c.core.RunGunMotionSettings(7);
  EXPECT_EQ(answer.result, 2);
  EXPECT_EQ(answer.value, 7);
}

// The slider moving a recording made on another target draws it from that target's station and
// traps: they are prepared for it, and the current target's prepared again after.
TEST(TargetEnd, AnotherTargetsRecordingIsDrawnFromThatTargetsStationAndTraps) {
  Shots c;
  FakeGunMotionView view;
  ViewedGunMotion viewed(c, view);
  c.motion.exists = true;
  FixedRecordingClock recordingClock;
  CRovAzovezRecording* detached = EndTargetWithRecording(c, viewed.part, recordingClock);
  ASSERT_NE(detached, nullptr);
  detached->SetTarget(3, L"Simultaneous");  // traps 4 and 5 shot from stand 6
  ASSERT_EQ(c.core.CycleState().currentTarget, 1);
  c.j.calls.clear();
  viewed.part.OnRovAzovezReplayTime(1500);
  EXPECT_EQ(detached->timeOffset, 1.5);
  const int other = c.j.Index("camera 5 2"), back = c.j.Index("camera 0 0");
  ASSERT_GE(other, 0);
  EXPECT_GT(back, other);
  EXPECT_EQ(c.core.CycleState().currentTarget, 1);
  EXPECT_EQ(c.core.CycleState().currentStation, 1);
  EXPECT_EQ(c.core.CycleState().trapA, 1);
  EXPECT_EQ(c.core.CycleState().trapB, 0);
  // The current target's own recording is moved with no preparation.
  detached->SetTarget(1, L"Single");
  c.j.calls.clear();
  viewed.part.OnRovAzovezReplayTime(500);
  EXPECT_EQ(c.j.Count("camera"), 0);
}

// A list that takes no item: the frame keeps the recording itself, and the trace and the slider
// work on that one.
TEST(TargetEnd, ARecordingTheViewDoesNotListStaysTheFramesOwn) {
  Shots c;
  FakeGunMotionView view;
  view.refuse = true;
  ViewedGunMotion viewed(c, view);
  FrameGunMotion& part = viewed.part;
  c.motion.exists = true;
  FixedRecordingClock recordingClock;
  CRovAzovezRecording* detached = EndTargetWithRecording(c, part, recordingClock);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(view.calls, std::vector<std::string>{"set"});
  EXPECT_TRUE(view.owned.empty());
  ASSERT_EQ(part.KeptRecording(), detached);
  EXPECT_EQ(part.ShownRecording(), detached);
  part.OnRovAzovezReplayTime(1500);
  EXPECT_EQ(detached->timeOffset, 1.5);
}

// The gun-motion client through one target: "targetlaunched" when it is presented, the launch
// marked with the flights' whole seconds at the release, each taken shot's sample, a second clay
// restarting the recording without a word to the hub.
TEST(TargetCycleGunMotion, PresentedReleasedShotAndTheSecondClayReachTheClient) {
  Shots c;
  c.motion.exists = true;
  c.engine.flightTimes[0] = 1.6;
  c.engine.flightTimes[1] = 1.5;
  c.engine.deviceType = 1;
  c.app.OnReportDelay = 0;
  c.LoadLayout(CycleLayoutWith(3, L"#Target \"Simultaneous\", 6, 4, 5, 4, R, 0"));
  c.Armed(3);
  EXPECT_EQ(c.motion.calls.back(), "launched 0");
  c.motion.calls.clear();
  c.core.ReleaseTarget(true);
  ASSERT_GE(c.motion.calls.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(c.motion.calls.begin(), c.motion.calls.begin() + 3),
            (std::vector<std::string>{"markLaunch 3", "reference", "trim"}));
  c.motion.calls.clear();
  c.Shoot(4, true, true);  // the first clay hit: the second follows
  EXPECT_EQ(c.motion.calls, (std::vector<std::string>{"shotSample", "launched suppress 0"}));
  // Without a client nothing is asked of it.
  Shots none;
  none.Armed(1);
  none.core.ReleaseTarget(true);
  none.Shoot(1, true, true);
  EXPECT_TRUE(none.motion.calls.empty());
}

// What the client posts: the sensor list shows in the side panel's gun-motion section (expanded
// while no session runs), the connection's end joins its thread and shows no sensor.
TEST(TargetCycleGunMotion, TheClientsPostsReachTheSidePanel) {
  Shots c;
  c.motion.sensors = 1;
  c.motion.types = 2;
  c.core.GunMotionPart().OnGunMotionData(2);  // no client: nothing
  EXPECT_TRUE(c.sessionWindow.sections.empty());
  c.motion.exists = true;
  c.core.GunMotionPart().OnGunMotionData(2);
  EXPECT_EQ(c.sessionWindow.sections, (std::vector<std::string>{"buttons 7 65536", "expand 7"}));
  // With sensors the frame posts itself the gun-motion reply (WM_USER+75, wParam 1).
  EXPECT_EQ(c.j.Count("post 1099"), 1);
  c.StartSession();  // its target runs: the client hears of it
  c.motion.calls.clear();
  c.sessionWindow.sections.clear();
  c.motion.sensors = 2;
  c.core.GunMotionPart().OnGunMotionData(2);
  EXPECT_EQ(c.sessionWindow.sections, (std::vector<std::string>{"buttons 7 131072"}));
  EXPECT_EQ(c.j.Count("post 1099"), 2);
  c.sessionWindow.sections.clear();
  c.core.GunMotionPart().OnGunMotionData(1);
  EXPECT_EQ(c.motion.calls, std::vector<std::string>{"join"});
  EXPECT_EQ(c.sessionWindow.sections, (std::vector<std::string>{"buttons 7 131072"}));
  c.motion.sensors = 0;
  c.core.GunMotionPart().OnGunMotionData(2);
  EXPECT_EQ(c.j.Count("post 1099"), 2);  // no sensor, no reply
  // A pull without a session fires nothing.
  c.core.FinishSession(false);
  c.motion.calls.clear();
  c.core.GunMotionPart().OnGunMotionData(3);
  EXPECT_TRUE(c.motion.calls.empty());
}

// ---- stopping ------------------------------------------------------------------------------

TEST(StopTarget, BackToIdleWithTheCommands) {
  struct Session : ScriptedSession {
    using ScriptedSession::ScriptedSession;
    FrameCore* frame = nullptr;
    void OnTargetAbort() override {
      j.Add("session abort");
      frame->StopTarget();  // a session's abort may stop again: nothing more happens
    }
  };
  Shots c;
  c.app.AutoReleaseInterval = 2;
  ASSERT_TRUE(c.core.SelectTarget(3, 0));
  Session& s = c.StartScripted<Session>(kSessionCompleteLayout);
  s.frame = &c.core;
  c.core.RunTarget(0);
  c.core.ReleaseTarget(true);
  c.core.ContinueSession();  // the session's next target follows, continuing
  ASSERT_EQ(c.core.CycleState().sessionMode, 2);
  ASSERT_TRUE(c.core.TargetRun().Continuing());
  c.clock.timers[kCountdownTimer] = 100;
  c.clock.timers[kRifleTickTimer] = 100;
  c.core.StopTarget();
  EXPECT_EQ(c.j.Count("session abort"), 1);
  EXPECT_TRUE(c.j.Has("kill 32"));
  EXPECT_TRUE(c.j.Has("kill 45"));
  EXPECT_FALSE(c.core.TargetRun().SessionRunning());
  EXPECT_FALSE(c.core.TargetRun().Continuing());
  EXPECT_FALSE(c.core.TargetRun().ReleasePending());
  EXPECT_EQ(c.core.CycleState().sessionMode, 1);
  EXPECT_TRUE(c.j.Has("panelLamp " + std::to_string(kLampGrey) + " 0"));
  EXPECT_TRUE(c.j.Has("status m452"));
  // The engine's thread sees the stopped target.
  EXPECT_FALSE(c.core.TargetRun().ShotGate().sessionRunning);
}

// ---- the engine's thread -------------------------------------------------------------------

// The engine's thread asks about shots while the window thread judges them and stops targets:
// clean under ThreadSanitizer (scripts/tsan.sh runs the ShotGate cases).
TEST(ShotGate, TheEngineThreadAsksWhileTheWindowThreadJudgesShotsAndStopsTargets) {
  Shots c;
  // The shot sound plays on the engine's thread while the window thread loads it for each target.
  // (The lock's state is not looked at here: the window thread holds it now and then.)
  c.sound.shotLock = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread engine([&] {
    while (!stop) {
      c.core.AcceptShot(0, nullptr);
      ++asked;
    }
  });
  for (int i = 0; i < 100; ++i) {
    if (!c.core.TargetRun().SessionRunning()) c.StartSession();
    c.core.SelectTarget(1 + i % 4, 0);
    c.core.RunTarget(0);
    c.core.ReleaseTarget(true);
    const SimShotSlot shot = Evaluated(1, i % 2 == 0);
    c.core.ShotsPart().OnEngineEvent(2, &shot);
    c.core.ShotsPart().OnEngineEvent(2, &shot);
    if (i % 3 == 0) c.core.StopTarget();
    c.core.EndPart().OnFlightEnded(1);
    c.j.calls.clear();
  }
  while (asked.load() == 0) std::this_thread::yield();
  stop = true;
  engine.join();
  EXPECT_GT(asked.load(), 0);
}

// ---- automatic shots on the card -----------------------------------------------------------

// The engine of the automatic shots: the perfect shot solves, each shot breaks the clay as the
// test scripts it.
struct AutoShotEngine : QuietShotTest {
  std::vector<std::uint16_t> broken;  // one per shot, in order
  std::size_t next = 0;
  int Shot(int, ShotRecord& record) override {
    record.broken = next < broken.size() ? broken[next++] : 0;
    return 0;
  }
  int PerfectShot(int, ShotRecord& record) override {
    record.gunDirection[1] = 1.0f;
    return 0;
  }
};

// The demonstration shoots alone: each automatic shot the engine breaks counts on the card as a
// kill, from the single to a report pair on a one-head unit (the first clay hit launches the
// second); a clay missed ends with its flight.
TEST(AutoShot, WhatTheEngineBreaksIsMarkedOnTheCard) {
  struct Case {
    int target;
    std::vector<std::uint16_t> broken;
    const char* card;
  } cases[] = {
      {1, {1}, "/"},
      {1, {0}, "x"},
      {3, {1, 1}, "/"},
      {3, {1, 0}, "1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.card);
    AutoShotEngine shots;
    WindowlessPorts given;
    given.shotTests = &shots;
    Shots c(given, nullptr, true);
    CUserDetails* shooter = AddShooter(c.app, L"Ann", gun::kShotgun);
    c.core.SetShooter(shooter, shooter->guns.Get(0), 0);
    c.engine.deviceType = 1;
    c.LoadLayout(CycleLayoutWith(3, L"#Target \"Simultaneous\", 6, 4, 5, 4, R, 0"));
    shots.broken = k.broken;
    c.ArmedInDemonstration(k.target);  // the single target's session marks the card's first place
    c.core.ReleaseTarget(true);
    c.views.slotCount = 0;
    c.j.calls.clear();
    for (std::size_t i = 0; i < k.broken.size(); ++i) {
      ASSERT_EQ(c.clock.timers.count(kAutoShotTimer), 1u) << i;
      c.core.TargetCyclePart().OnTimer(kAutoShotTimer);
    }
    EXPECT_EQ(shots.next, k.broken.size());
    if (!c.Ended()) c.core.EndPart().OnFlightEnded(static_cast<unsigned>(k.target == 1 ? 1 : 5));
    EXPECT_TRUE(c.Ended());
    EXPECT_EQ(c.panels.marks, k.card);
  }
}

}  // namespace

namespace vk::testing {
namespace {

// The projector window as the target cycle drives it.
struct FakeProjectorWindow : ProjectorWindowPort {
  std::vector<std::string> calls;
  bool exists = true;
  bool Exists() override { return exists; }
  bool IsVisible() override { return exists; }
  void Show(bool show, bool) override { calls.push_back(show ? "show" : "hide"); }
  void LaunchTarget(int a, int b, int kind, double, int, int) override {
    calls.push_back("launch " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(kind));
  }
  void BeginSession() override { calls.push_back("begin"); }
  void RecordTargetTime() override { calls.push_back("record"); }
  int HitTarget(int trap, int index, const ShotRecord&) override {
    calls.push_back("hit " + std::to_string(trap) + " " + std::to_string(index));
    return 0;
  }
  void StartTarget() override { calls.push_back("start"); }
  void MarkShotTime() override { calls.push_back("mark"); }
  int FramesPerSecond() override { return 117; }
  int FlightTimeMs() override { return 0; }
  void ShowIdleScreen() override { calls.push_back("idle"); }
  void PlaceAgain() override { calls.push_back("place"); }
  int targetsShown = 0;  // counted apart: the calls above keep to the cycle's steps
  void ShowCurrentTargets() override { ++targetsShown; }
  void SetProjectorBackground() override {}                  // the wall's picture: not a shot's step
  void SetOverlayMode(int) override {}                       // no status box read here
  void ShowTrace(ProjectorRecording*, int, int) override {}  // no gun-motion trace here
};

// Presented: its flights sampled; released: the flight begins; the first clay of a report pair
// hit: it breaks and the second's time is recorded; the end: the animation stops, the frame rate
// shows. Without a window nothing is asked of it.
TEST(TargetCycleProjector, PresentedReleasedHitAndEndedReachTheWindow) {
  FakeProjectorWindow projector;
  WindowlessPorts given;
  given.projectorWindow = &projector;
  Shots c(given);
  c.app.ProjectionRestartInterval = 30;
  c.LoadLayout(CycleLayoutWith(3, L"#Target \"Simultaneous\", 6, 4, 5, 4, R, 0"));
  c.Armed(3);
  ASSERT_EQ(projector.calls.size(), 1u);
  EXPECT_EQ(projector.calls[0].rfind("launch ", 0), 0u);
  c.core.ReleaseTarget(true);
  EXPECT_EQ(projector.calls.back(), "begin");
  projector.calls.clear();
  c.Shoot(c.core.CycleState().trapA, true, true);
  // The shot's time marked as the unit hears it, then the break.
  ASSERT_GE(projector.calls.size(), 3u);
  EXPECT_EQ(projector.calls[0], "mark");
  EXPECT_EQ(projector.calls[1], "hit " + std::to_string(c.core.CycleState().trapA) + " 0");
  EXPECT_EQ(projector.calls[2], "record");
  projector.calls.clear();
  c.core.EndTarget(-1);
  // The target's end stops the animation; the session then runs its target again, its flights
  // sampled.
  EXPECT_EQ(projector.calls, (std::vector<std::string>{"start", "launch 4 5 2"}));
  EXPECT_TRUE(c.j.Has("status Frame rate=117"));
  // After a while without a target the idle screen; after a display change the window placed again.
  projector.calls.clear();
  ASSERT_TRUE(c.clock.Fire(c.core, kProjectorIdleTimer));
  c.core.TargetCyclePart().OnTimer(kDisplayChangeTimer);
  EXPECT_EQ(projector.calls, (std::vector<std::string>{"idle", "place"}));

  FakeProjectorWindow hidden;
  hidden.exists = false;
  given.projectorWindow = &hidden;
  Shots none(given);
  none.Armed(1);
  none.core.ReleaseTarget(true);
  none.Shoot(1, true, true);
  none.core.EndTarget(-1);
  // Only the shot heard is noted, as the engine's thread notes it whether a window exists or not.
  EXPECT_EQ(hidden.calls, std::vector<std::string>{"mark"});
  EXPECT_EQ(hidden.targetsShown, 0);
  // Choosing a target places its trap houses and clays on the projector.
  const int before = projector.targetsShown;
  c.core.OnTargetSelected(0);
  EXPECT_GT(projector.targetsShown, before);
}

// The last shot at a game target: a falling one is given time to land on the projector, both are
// marked ended there and the target ends with its flights counted, though the shot missed.
TEST(TargetCycleProjector, TheLastShotAtAGameTargetLetsItLandAndEndsTheTarget) {
  for (const bool falling : {false, true}) {
    FakeProjectorWindow projector;
    cycle_test::Journal j;
    cycle_test::FakeGames games(j);
    games.shotCount = 1;  // the bird takes one shot
    WindowlessPorts given;
    given.projectorWindow = &projector;
    given.gameTargets = &games;
    GameItemsFirst items;  // the layouts' "#GAME" lines become birds
    Shots c(given, &j);
    // The layout's bird of target 1, trap 1.
    c.LoadLayout(kCyclePlaces + kCycleTargets + L"#GAME 1, 1, bird, 3.0, 0.05, pheasant, 0, 0, 0, 0\r\n");
    ASSERT_NE(LayoutBirdOf(c.core.CurrentLayout(), 1, 1), nullptr);
    CGameTarget& bird = *LayoutBirdOf(c.core.CurrentLayout(), 1, 1);
    c.Armed(1);
    ASSERT_EQ(c.core.CycleState().gameTargetA, &bird);
    c.core.ReleaseTarget(true);
    ASSERT_EQ(c.core.CycleState().shotsAllowed, 1);
    bird.ResetFlightTime();
    if (falling) bird.Fall(0.2, -1);
    c.clock.sleeps.clear();
    c.j.calls.clear();
    c.Shoot(1, false, false);
    const bool waited = std::find(c.clock.sleeps.begin(), c.clock.sleeps.end(), 2000) != c.clock.sleeps.end();
    EXPECT_EQ(waited, falling) << falling;
    EXPECT_TRUE(c.Ended()) << falling;
  }
}

}  // namespace
}  // namespace vk::testing
