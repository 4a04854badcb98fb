// Ring-target practice's cycle on fake ports and a hand-moved clock: the scale, the ring scores,
// the calibration shot, limits and random points, the retry bound, what Stop, close and destroy
// put back, and the refusals at Start.
#include "modes/ring_practice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "data/random_source.h"
#include "foundation/app_data.h"
#include "memory_platform.h"
#include "rifle_test_support.h"
#include "vkgraph.h"

namespace {

// Stands in for the engine: it answers from the fields a test sets and records what was asked, so
// the tests check RingPractice by the calls it makes and by how it treats each answer.
struct PracticeEngine : RingPracticeEngine {
  bool ready = true;
  // Answers for successive ShowStaticTarget calls, taken from the front; once they run out the
  // answer is 0, success.
  std::deque<int> targetAnswers;  // then 0
  // Holds every point asked for, refused ones included, so its size counts retries too.
  std::vector<std::pair<float, float>> points;
  float aimX = 0, aimY = 0;
  int aimError = 0, calibrationError = 0;
  AimRequest lastAim{};
  MuzzleCalibrationEx lastCalibration{};
  int environments = 0, simValues = 0, stops = 0;
  std::vector<bool> captions;
  std::vector<std::wstring> errors;

  bool SimulatorReady() override { return ready; }
  void SendSimValues() override { ++simValues; }
  void SendEnvironment() override { ++environments; }
  int ShowStaticTarget(float x, float y) override {
    points.emplace_back(x, y);
    if (targetAnswers.empty()) return 0;
    const int a = targetAnswers.front();
    targetAnswers.pop_front();
    return a;
  }
  // The request is copied before the angles are written, so lastCalibration shows what the
  // practice sent. The angles are written even when an error is returned, so a practice that
  // ignored the error would be seen using them.
  int CalibrateMuzzle(MuzzleCalibrationEx& r) override {
    lastCalibration = r;
    r.angle1 = 0.01f;
    r.angle2 = -0.02f;
    return calibrationError;
  }
  // The errors handed back are in metres; the practice turns them into pixels by its scale.
  int Aim(AimRequest& r) override {
    lastAim = r;
    r.errorFirst = aimX;
    r.errorSecond = aimY;
    return aimError;
  }
  void StopTarget() override { ++stops; }
  void ShowPracticeCaption(bool shown) override { captions.push_back(shown); }
  // Only the context text is kept, so tests tell errors apart by their wording and number, not by
  // their code.
  void ReportError(int, const wchar_t* context) override { errors.emplace_back(context); }
};

struct PracticeWindow : RingPracticeWindow {
  int width = 400;
  std::vector<std::pair<int, int>> hits;
  // -1 means ShowScore has not been called yet, which a shown 0 can then be told from.
  int total = -1, shots = -1;
  std::vector<double> elapsed;
  bool running = false, timer = false;
  int sounds = 0, notReady = 0, refused = 0;

  int ControlWidth() override { return width; }
  void AddHit(int x, int y) override { hits.emplace_back(x, y); }
  void ClearHits() override { hits.clear(); }
  void ShowScore(int t, int s) override {
    total = t;
    shots = s;
  }
  void ShowElapsed(double s) override { elapsed.push_back(s); }
  void SetRunning(bool r) override { running = r; }
  void StartTimer() override { timer = true; }
  void StopTimer() override { timer = false; }
  void PlayShotSound() override { ++sounds; }
  void ShowNotReady() override { ++notReady; }
  void RefuseDiameter() override { ++refused; }
};

// Draws are handed out in the order a test queues them, then 0. The tests use 0 and 32767 as the
// two ends of the range.
struct ScriptedRandom : RandomSource {
  std::deque<int> draws;
  int Next() override {
    if (draws.empty()) return 0;
    const int v = draws.front();
    draws.pop_front();
    return v;
  }
};

// The simulator's raw shot record with its spot and head word.
std::vector<std::uint8_t> ShotRecord(std::int16_t x, std::int16_t y, std::uint16_t head = 1) {
  // The record is 460 bytes, zero except for the spot at offsets 4 and 6 and the head word at 16.
  // memcpy writes the 16-bit values without needing the byte buffer to be aligned.
  std::vector<std::uint8_t> r(460, 0);
  std::memcpy(r.data() + 4, &x, 2);
  std::memcpy(r.data() + 6, &y, 2);
  std::memcpy(r.data() + 16, &head, 2);
  return r;
}

// Each test gets a new fixture. The practices hold on to these members while they run, so a test
// makes its RingPractice as a local, which goes before them.
struct Practice : ::testing::Test {
  vk::testing::FakePlatform platform;
  CAppData app{platform};
  PracticeEngine engine;
  PracticeWindow window;
  ScriptedRandom random;
  vk::testing::HandClock clock;
  RingPracticeSettings settings;

  Practice() {
    // With these walls x may run from -(0.5 + 1.5) = -2 to 2.5 - 0.5 = 2, and the heights below
    // let y run from -1.6 to 1.0. The uneven y range would show swapped or mirrored limits.
    app.SimulatorToRight = 0.5f;
    app.UsableWallLeft = 1.5f;
    app.UsableWallRight = 2.5f;
    app.ShooterHeight = 1.6f;
    app.CeilingHeight = 2.6f;
    // The tilt and the muzzle angles are not zero and differ from the fake's calibration answers,
    // so both replacing them and putting them back can be seen.
    app.TiltAngle = 7;
    app.environment.muzzleAngles[0] = 0.25f;
    app.environment.muzzleAngles[1] = -0.5f;
  }
  void Shoot(RingPractice& p, std::int16_t x = 100, std::int16_t y = 200, std::uint16_t head = 1) {
    const std::vector<std::uint8_t> r = ShotRecord(x, y, head);
    // The record lives only for the length of this call.
    p.OnShot(r.data());
  }
  // Started, calibrated: every later shot scores.
  void Calibrated(RingPractice& p) {
    p.Open();
    // A failed ASSERT here leaves only this helper; the calling test would go on.
    ASSERT_TRUE(p.Start(settings));
    Shoot(p);
  }
};

TEST_F(Practice, ScaleOfBothVariants) {
  RingPractice panel(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  ASSERT_TRUE(panel.Start(settings));
  EXPECT_DOUBLE_EQ(panel.Scale(), 2000.0);  // 400 pixels for 20 cm
  window.width = 401;
  settings.diameter = L"30";
  ASSERT_TRUE(panel.Start(settings));
  EXPECT_DOUBLE_EQ(panel.Scale(), 1336.0);  // (401 x 100) / 30 in whole pixels
  RingPractice view(RingPractice::Variant::kView, app, engine, window, random, clock);
  ASSERT_TRUE(view.Start(settings));
  // The view keeps the fraction, 1336.67, where the panel cuts the same width and diameter to
  // 1336.
  EXPECT_NEAR(view.Scale(), 100.0 / 30 * 401, 1e-9);
}

TEST(RingScore, ByRingWidths) {
  struct Case {
    int x, y, width;
    bool exact;
    int score;
  } cases[] = {
      {0, 0, 20, true, 10},      {0, 0, 20, false, 10},   // on the spot
      {39, 0, 20, true, 10},     {40, 0, 20, true, 9},    // inside the second ring line: 10
      {45, 0, 20, true, 9},      {45, 0, 20, false, 9},   // 45 / 20.4 = 2.2
      {27, 36, 20, true, 9},     {0, -61, 20, false, 9},  // 45 on the integer squares; 61 / 20.4 = 2.99
      {0, 180, 20, true, 2},     {0, 200, 20, true, 1},   // the last ring, then off the target: 1, never 0
      {5000, 5000, 20, true, 1},
  };
  // The expected scores follow 11 less the whole ring widths, held between 1 and 10: 39 / 20 gives
  // 1, so 10; 40 / 20 gives 2, so 9; 180 / 20 gives 9, so 2. Widening matters at 61: over 20.4 it
  // still scores 9, while over 20 it would be 3 whole widths.
  for (const Case& c : cases) {
    EXPECT_EQ(RingPractice::RingScore(c.x, c.y, c.width, c.exact), c.score)
        << c.x << ", " << c.y << (c.exact ? "" : " widened");
  }
}

TEST_F(Practice, TheCalibrationShotThenScoredShots) {
  RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  p.Open();
  EXPECT_EQ(app.TiltAngle, 0);  // while the practice is open
  ASSERT_TRUE(p.Start(settings));
  EXPECT_TRUE(window.running);
  EXPECT_EQ(window.total, 0);
  EXPECT_EQ(window.shots, 0);  // never -1 before the calibration shot
  // The elapsed time counts from the calibration shot, not from Start, so this is the zero for the
  // 6234 read below.
  clock.now = 5000;
  Shoot(p, 321, 123);
  EXPECT_EQ(engine.lastCalibration.spotX, 321);
  EXPECT_EQ(engine.lastCalibration.spotY, 123);
  EXPECT_EQ(engine.lastCalibration.head, 1);
  EXPECT_FLOAT_EQ(app.environment.muzzleAngles[0], 0.01f);  // in effect for the scored shots
  EXPECT_TRUE(window.timer);
  EXPECT_EQ(window.hits, (std::vector<std::pair<int, int>>{{0, 0}}));

  // 0.02252 x 2000 = 45.04 and 0.01025 x 2000 = 20.5, which land on whole pixels 45 and 20.
  engine.aimX = 0.02252f;  // 45 pixels right at 2000 a metre
  engine.aimY = 0.01025f;  // 20 pixels high
  Shoot(p, 300, 100, 2);
  EXPECT_EQ(engine.lastAim.spotX, 300);
  EXPECT_EQ(engine.lastAim.head, 2);
  ASSERT_EQ(window.hits.size(), 2U);
  EXPECT_EQ(window.hits[1], std::make_pair(45, -20));  // drawn above the centre
  // The distance is the root of 45² + 20², about 49.2 pixels. Rings are 20 wide on a 400 pixel
  // face, so that is 2 whole widths and a score of 9.
  EXPECT_EQ(window.total, 9);
  EXPECT_EQ(window.shots, 1);  // the scored shots, not the calibration shot
  engine.aimX = engine.aimY = 0;
  Shoot(p);
  EXPECT_EQ(window.total, 19);
  // The calibration shot sounds too, though it is not scored.
  EXPECT_EQ(window.sounds, 3);
  clock.now = 6234;
  p.OnTimer();
  EXPECT_DOUBLE_EQ(window.elapsed.back(), 1.234);

  p.Stop();
  EXPECT_EQ(engine.stops, 1);
  EXPECT_FALSE(window.running);
  EXPECT_FALSE(window.timer);
  EXPECT_FLOAT_EQ(app.environment.muzzleAngles[0], 0.25f);
  EXPECT_FLOAT_EQ(app.environment.muzzleAngles[1], -0.5f);
  Shoot(p);  // after Stop: nothing
  EXPECT_EQ(window.hits.size(), 3U);
  p.Destroy();
  EXPECT_EQ(app.TiltAngle, 7);
  EXPECT_EQ(engine.captions, (std::vector<bool>{true, false, false}));
}

TEST_F(Practice, AnAimThatFailedCountsWithoutScoreOrMark) {
  RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  Calibrated(p);
  engine.aimError = 7;
  Shoot(p);
  EXPECT_EQ(engine.errors, (std::vector<std::wstring>{L"TargetPractice: Function = VKAim"}));
  EXPECT_EQ(window.hits.size(), 1U);
  // ShotCount includes the calibration shot, unlike the number given to ShowScore: one calibration
  // and one failed aim make 2.
  EXPECT_EQ(p.ShotCount(), 2);
  EXPECT_EQ(p.Total(), 0);
}

TEST_F(Practice, AFailedCalibrationWaitsForAnotherShot) {
  RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  p.Open();
  ASSERT_TRUE(p.Start(settings));
  engine.calibrationError = 4;
  Shoot(p);
  EXPECT_EQ(p.ShotCount(), 0);
  EXPECT_FALSE(window.timer);
  // The fake filled in new angles along with the error, so the old value here shows that they were
  // not taken over.
  EXPECT_FLOAT_EQ(app.environment.muzzleAngles[0], 0.25f);
  engine.calibrationError = 0;
  Shoot(p);
  EXPECT_EQ(p.ShotCount(), 1);
}

TEST_F(Practice, LimitsStopAtTheShotLimitOrTheTime) {
  settings.limitsOn = true;
  settings.timeLimit = 20;
  settings.shotLimit = 10;
  {
    RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
    Calibrated(p);
    // With the calibration shot that makes ten received and nine scored, so the calibration shot
    // does not use up the limit.
    for (int i = 0; i < 9; ++i) Shoot(p);
    EXPECT_TRUE(p.Running());
    Shoot(p);  // the tenth scored shot, the eleventh received
    EXPECT_FALSE(p.Running());
    EXPECT_EQ(engine.stops, 1);
  }
  {
    RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
    clock.now = 1000;
    Calibrated(p);
    clock.now = 21000;
    p.OnTimer();
    EXPECT_TRUE(p.Running());  // exactly 20 s
    clock.now = 21001;
    p.OnTimer();
    EXPECT_FALSE(p.Running());
  }
  {
    // Time limit 0: no shot limit, but the points still move.
    settings.timeLimit = 0;
    RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
    Calibrated(p);
    // Counted after calibration, because the calibration shot already moves the point once.
    const size_t before = engine.points.size();
    for (int i = 0; i < 12; ++i) Shoot(p);
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(engine.points.size(), before + 12);
  }
}

TEST_F(Practice, RandomPointsOverTheSpreadOfTheWallsExtents) {
  settings.limitsOn = true;
  settings.spread = 0.5;
  RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  p.Open();
  ASSERT_TRUE(p.Start(settings));
  EXPECT_EQ(engine.points.back(), std::make_pair(0.0f, 0.0f));  // the first point: the spot ahead
  // The first draw sets x and the second y; 0 gives the low edge and 32767 the high one.
  random.draws = {0, 32767};
  Shoot(p);
  // x from -(0.5 + 1.5) x 0.5 to (2.5 - 0.5) x 0.5, y from -1.6 x 0.5 to (2.6 - 1.6) x 0.5.
  EXPECT_FLOAT_EQ(engine.points.back().first, -1.0f);
  EXPECT_FLOAT_EQ(engine.points.back().second, 0.5f);
  EXPECT_FLOAT_EQ(p.PointX(), -1.0f);
  // This is the first scored shot, so Aim runs now. It must be asked before the point moves, or
  // lastAim.x would be the new 1.0.
  random.draws = {32767, 0};
  Shoot(p);
  EXPECT_FLOAT_EQ(engine.points.back().first, 1.0f);
  EXPECT_FLOAT_EQ(engine.points.back().second, -0.8f);
  EXPECT_FLOAT_EQ(engine.lastAim.x, -1.0f);  // the shot was aimed at the point it was shot at
}

TEST_F(Practice, ABusyUnitIsAskedAtMostFiftyTimesAndAnotherErrorOnce) {
  settings.limitsOn = true;
  RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  Calibrated(p);  // the first new point taken
  const float x = p.PointX(), y = p.PointY();
  const size_t before = engine.points.size();
  // More busy answers than the bound of 50, so the asking ends by the bound and not because the
  // queue ran out and answered 0. The whole run of refusals makes one error report.
  engine.targetAnswers.assign(60, RingPractice::kBusyError);
  random.draws = {1000, 2000};
  Shoot(p);
  EXPECT_EQ(engine.points.size(), before + 50);
  EXPECT_EQ(engine.errors, (std::vector<std::wstring>{L"TargetPractice"}));
  EXPECT_EQ(p.PointX(), x);  // the previous point stays
  EXPECT_EQ(p.PointY(), y);
  // Replaces the busy answers left over. After the 5 the queue would answer 0, so a retry would
  // succeed.
  engine.targetAnswers = {5};
  Shoot(p);
  EXPECT_EQ(engine.errors.size(), 2U);
  EXPECT_TRUE(p.Running());
}

TEST_F(Practice, RefusalsAtStart) {
  RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  engine.ready = false;
  EXPECT_FALSE(p.Start(settings));
  EXPECT_EQ(window.notReady, 1);
  engine.ready = true;
  // Zero, empty, not a number, a fraction, past the top of 1000 and negative: each is refused
  // before the engine is asked for a point.
  for (const wchar_t* bad : {L"0", L"", L"abc", L"12.5", L"1001", L"-3"}) {
    settings.diameter = bad;
    EXPECT_FALSE(p.Start(settings));
  }
  EXPECT_EQ(window.refused, 6);
  EXPECT_TRUE(engine.points.empty());
  settings.diameter = L"20";
  engine.targetAnswers = {9};  // the engine refuses the point: nothing starts, nothing said
  EXPECT_FALSE(p.Start(settings));
  EXPECT_FALSE(window.running);
  EXPECT_TRUE(engine.errors.empty());
}

// With imperial measures the forms show the diameter in whole inches; the practice takes whole
// centimetres, so a typed number of inches reaches it converted, and what is not one is refused
// as typed.
TEST(RingPracticeUnits, TheDiameterInInchesReachesThePracticeInCentimetres) {
  EXPECT_EQ(ShownDiameter(20, false), 20);
  EXPECT_EQ(ShownDiameter(20, true), 8);  // 7.87 inches
  // 1 / 2.54 is 0.39, which would round to 0, a diameter that Start refuses.
  EXPECT_EQ(ShownDiameter(1, true), 1);   // never 0
  // 1000 cm is 393.7 inches, but 394 inches read back as 1001 cm, which Start refuses, so the top
  // shown is a limit of its own.
  EXPECT_EQ(ShownDiameter(1000, true), kMaxDiameterInches);
  struct Case {
    const wchar_t* shown;
    bool imperial;
    const wchar_t* read;
  } cases[] = {
      {L"8", true, L"20"},     {L" 10 ", true, L"25"}, {L"393", true, L"998"},
      {L"394", true, L"1001"}, {L"0", true, L"0"},     {L"7.5", true, L"7.5"},
      {L"abc", true, L"abc"},  {L"20", false, L"20"},  {L"12.5", false, L"12.5"},
  };
  // Inches are multiplied by 2.54 and rounded: 8 gives 20.32, so 20; 394 gives 1000.76, so 1001.
  // Text that is not a whole number passes through unchanged and is left for Start to refuse.
  for (const Case& c : cases) {
    EXPECT_EQ(std::wstring(DiameterInCentimetres(c.shown, c.imperial).GetString()), std::wstring(c.read))
        << std::wstring(c.shown).size() << c.imperial;
  }
}

TEST_F(Practice, CloseAndDestroyPutBackTheOffsetsAndTheTilt) {
  RingPractice p(RingPractice::Variant::kPanel, app, engine, window, random, clock);
  Calibrated(p);
  // Shows the calibrated angle in effect first; without this the check after Close could pass with
  // nothing put back.
  EXPECT_FLOAT_EQ(app.environment.muzzleAngles[1], -0.02f);
  p.Close();
  EXPECT_FALSE(window.timer);
  EXPECT_FLOAT_EQ(app.environment.muzzleAngles[1], -0.5f);
  p.Destroy();
  EXPECT_EQ(app.TiltAngle, 7);  // the key that was saved, not another
}

TEST_F(Practice, TheViewKeepsOnlyTheSpotOfItsFirstShotAndCountsEveryShot) {
  settings.limitsOn = true;
  RingPractice p(RingPractice::Variant::kView, app, engine, window, random, clock);
  p.Open();
  ASSERT_TRUE(p.Start(settings));
  Shoot(p);
  // Shoot sends 100 as the spot's x, so the 0 from initialisation means CalibrateMuzzle was not
  // called.
  EXPECT_EQ(engine.lastCalibration.spotX, 0);  // no muzzle calibration
  EXPECT_FALSE(window.timer);
  EXPECT_EQ(window.shots, 0);
  Shoot(p);
  Shoot(p);
  EXPECT_EQ(window.shots, 2);           // the scored shots
  // The one point is from Start. Limits are on, yet the view's shots do not move it as the panel's
  // do.
  EXPECT_EQ(engine.points.size(), 1U);  // no random points
}

}  // namespace
