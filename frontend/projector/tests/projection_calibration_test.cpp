// The projection calibration dialog's portable half on the fake engine, with one and two heads:
// the full calibration's table walked with Next and the groups each entry enables, the level
// line's points, the marks clamped to the room, the rectangle and corner points of the cross
// (a single head's mean of its own readings), the centre's tolerance naming the head, the
// points' 500 ms guard, and Cancel once done.
#include "projector/projection_calibration.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "graph_view_fixture.h"

namespace vk::testing {
namespace {

class CalibrationOwner : public ProjectionDialogOwner {
 public:
  CalibrationOwner(CAppData& app, GraphView& view) : model(app), m_view(view) {}
  ProjectionModel model;
  std::vector<std::string> calls;
  ProjectionModel& Model() override { return model; }
  GraphView& SimulatorView() override { return m_view; }
  CProjectorView* ProjectorView() override { return nullptr; }
  void SetMarkPixel(int x, int y) override { calls.push_back("mark " + std::to_string(x) + "," + std::to_string(y)); }
  void SetMarkMode(int mode, int variant, const double*) override {
    calls.push_back("mode " + std::to_string(mode) + "," + std::to_string(variant));
  }
  void ShowFirstMark(bool on) override { calls.push_back(on ? "marks on" : "marks off"); }
  void ShowSecondMark(bool) override {}  // nothing to do: the calibration shows one mark
  void HideOwner(bool) override {}       // nothing to do: the calibration keeps its owner shown
  void* Window() override { return nullptr; }

 private:
  GraphView& m_view;
};

class CalibrationWindow : public ProjectionCalibrationWindow {
 public:
  std::map<int, CString> items;
  std::map<int, bool> enabled;
  std::map<unsigned, unsigned> timers;
  std::vector<CString> asked;
  std::vector<int> posted;
  std::uint32_t tick = 1000;
  int closed = 0;
  bool roomRight = true;
  int configurations = 0;
  CString Text(int n, int item) override {
    if (n == 200) {
      asked.push_back(CString((L"200:" + std::to_wstring(item)).c_str()));
      return asked.back();
    }
    if (n >= 171 && n <= 185) return CString();  // the points' own texts are empty: 170 stands
    return CString(std::to_wstring(n).c_str());
  }
  void SetItemText(int id, const CString& text) override { items[id] = text; }
  CString ItemText(int id) override { return items[id]; }
  void EnableItem(int id, bool on) override { enabled[id] = on; }
  void ShowItem(int, bool) override {}  // shown state not checked here
  void StartTimer(unsigned id, unsigned ms) override { timers[id] = ms; }
  void StopTimer(unsigned id) override { timers.erase(id); }
  std::uint32_t TickCount() override { return tick; }
  void Close(int result) override { closed = result; }
  void PostCommand(int id) override { posted.push_back(id); }
  void RefreshRoom() override {}  // the room is the fake engine's
  bool AskRoomIsRight() override { return roomRight; }
  void OpenConfiguration() override { ++configurations; }
  void ShowHelp(const CString&) override {}  // help pages are the window's
};

struct CalibrationBench : ViewBench {
  CalibrationWindow window;
  std::unique_ptr<CalibrationOwner> owner;
  std::unique_ptr<ProjectionCalibrationCore> core;
  int dialog = 0;
  float aimX = 0.002f, aimY = -0.003f;
  CalibrationBench(int heads, int start) {
    app->SimulatorHeadCount = static_cast<short>(heads);
    app->SimulatorToRight = 0.25f;
    app->UsableWallLeft = 1.75f;   // 2.0 left of the unit
    app->UsableWallRight = 2.25f;  // 2.0 right of it
    app->CeilingHeight = 2.5f;
    app->ShooterHeight = 1.5f;
    app->ProjDisplayOptions = 0;
    engine.On<Entry::VKAimEx>([this](AimRequestEx* r) -> std::uint16_t {
      r->request.errorFirst = aimX * r->request.head;
      r->request.errorSecond = aimY * r->request.head;
      return 0;
    });
    SimEventState::Instance().Clear();
    owner = std::make_unique<CalibrationOwner>(*app, *view);
    core = std::make_unique<ProjectionCalibrationCore>(*app, *owner, window);
    core->Begin(&dialog, start);
  }
  ~CalibrationBench() { SimEventState::Instance().Clear(); }
  std::vector<SimTargetRecord> Targets() const {
    std::vector<SimTargetRecord> out;
    for (const FakeCall& c : engine.CallsOf(Entry::VKSimTarget)) {
      SimTargetRecord r{};
      std::memcpy(&r, c.args.at(0).bytes.data(), std::min(sizeof r, c.args.at(0).bytes.size()));
      out.push_back(r);
    }
    return out;
  }
  void Shoot(int head, int kind = 1) {
    SimShotSlot s{};
    s.bytes[16] = static_cast<std::uint8_t>(head);
    core->OnShot(kind, s);
  }
  void Fire() {
    ASSERT_TRUE(window.timers.count(ProjectionCalibrationCore::kStepTimer));
    core->OnTimer(ProjectionCalibrationCore::kStepTimer);
  }
};

TEST(ProjectionCalibration, TheFullCalibrationWalksItsTableWithTheGroupsOfEachEntry) {
  for (int heads : {1, 2}) {
    SCOPED_TRACE(heads);
    CalibrationBench b(heads, ProjectionCalibrationCore::kFull);
    struct Entry {
      int step;
      bool room, level, rect;
    };
    const Entry entries[] = {{61, true, false, false}, {1, false, true, false},  {6, false, false, false},
                             {4, false, false, false}, {7, false, false, false}, {9, false, false, false},
                             {50, false, false, true}, {51, false, false, true}, {30, false, false, false},
                             {47, false, false, false}};
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE(i);
      if (i > 0) b.core->OnCommand(kCalibrationNext);
      const Entry& e = entries[i];
      EXPECT_EQ(b.core->Step(), e.step);
      EXPECT_EQ(b.core->SequenceIndex(), i);
      EXPECT_EQ(b.window.enabled[kCalibrationRoomCheck], e.room);
      EXPECT_EQ(b.window.enabled[kCalibrationLevelEdit], e.level);
      EXPECT_EQ(b.window.enabled[kCalibrationLevelSpin], e.level);
      EXPECT_EQ(b.window.enabled[1378], e.rect);
      EXPECT_EQ(b.window.enabled[1600], e.rect);
      EXPECT_EQ(b.window.items[kCalibrationStepText], CString(std::to_wstring(e.step + 140).c_str()));
    }
    EXPECT_EQ(b.window.items[2], CString(L"22"));  // Cancel reads "done"
    b.core->OnCommand(2);
    EXPECT_EQ(b.window.closed, 1);  // and ends with 1
    // Back from 47 to the points, with Cancel's caption back.
    b.core->OnCommand(kCalibrationBack);
    EXPECT_EQ(b.core->Step(), 30);
    EXPECT_EQ(b.window.items[2], CString(L"11"));
  }
}

TEST(ProjectionCalibration, TheLevelLineSweepsAtTheLevelHeightUntilItStops) {
  CalibrationBench b(2, ProjectionCalibrationCore::kFull);
  b.core->OnCommand(kCalibrationNext);  // step 1: the pattern starts
  ASSERT_EQ(b.core->Step(), 1);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimPattern).size(), 1u);
  b.core->OnTimer(78);  // the launch after 100 ms
  EXPECT_EQ(b.engine.CallsOf(Entry::VKSimLaunch).size(), 1u);
  b.core->OnSpin(kCalibrationLevelSpin, -1);  // a delta <= 0 adds
  EXPECT_NEAR(b.core->LevelHeight(), 0.86, 1e-9);
  EXPECT_EQ(b.window.items[kCalibrationLevelEdit], CString(L"0.86"));
  const struct { float t, x; } cases[] = {{0.0f, -0.8f}, {0.8f, -0.4f}, {1.6f, 0.0f}, {5.5f, -0.4f}};
  for (const auto& c : cases) {
    PatternWayPoint p{};
    p.time = c.t;
    EXPECT_TRUE(b.core->LevelPoint(p)) << c.t;
    EXPECT_FLOAT_EQ(p.point[0], c.x) << c.t;
    EXPECT_NEAR(p.point[1], 0.86 - 1.5, 1e-6);
  }
  PatternWayPoint second{};
  b.core->LevelPoint(second);
  EXPECT_EQ(second.laser, 1);           // the laser is on after the first point
  b.core->OnCommand(kCalibrationNext);  // leaving step 1 stops the pattern
  PatternWayPoint after{};
  EXPECT_FALSE(b.core->LevelPoint(after));
  EXPECT_GE(b.engine.CallsOf(Entry::VKSimStop).size(), 1u);
}

// Waits (yielding) until the condition holds; false after ten seconds.
bool SpinUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The engine's motion thread asks the level line's points while the user spins and types the
// height, the dialog leaves the step (the pattern stops) and closes: the callback reads what the
// dialog writes under one lock, and after the close answers stop without the freed dialog. Run
// under ThreadSanitizer by scripts/tsan.sh.
TEST(ProjectionCalibrationThreads, TheLevelCallbackOnTheEnginesThreadBesideTheDialog) {
  CalibrationBench b(2, ProjectionCalibrationCore::kFull);
  b.core->OnCommand(kCalibrationNext);  // step 1: the pattern starts
  ASSERT_EQ(b.core->Step(), 1);
  const std::vector<FakeCall> calls = b.engine.CallsOf(Entry::VKSimPattern);
  ASSERT_EQ(calls.size(), 1u);
  const auto callback = reinterpret_cast<SimPatternFunction>(static_cast<std::uintptr_t>(calls[0].args.at(5).value));
  ASSERT_NE(callback, nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> points{0}, stops{0}, outside{0};
  std::thread motion([&] {
    while (!stop.load()) {
      PatternWayPoint p{};
      p.time = 0.5f;
      if (callback(1, &p, nullptr, 0) != 0) {
        ++stops;
        continue;
      }
      ++points;
      // The height spun between 0.75 and 0.95: 1.5 m below the eye.
      if (p.point[1] < 0.7f - 1.5f || p.point[1] > 1.0f - 1.5f) ++outside;
    }
  });
  ASSERT_TRUE(SpinUntil([&] { return points.load() > 0; }));
  for (int i = 0; i < 200; ++i) {
    b.core->OnSpin(kCalibrationLevelSpin, i % 20 < 10 ? -1 : 1);
    if (i % 25 == 0) {
      b.window.items[kCalibrationLevelEdit] = L"0.85";
      b.core->OnEdit(kCalibrationLevelEdit);
    }
  }
  b.core->OnCommand(kCalibrationNext);  // leaving step 1 stops the pattern
  EXPECT_TRUE(SpinUntil([&] { return stops.load() > 0; }));
  b.core->End();
  b.core.reset();  // the dialog is gone: the callback answers stop
  const int before = stops.load();
  EXPECT_TRUE(SpinUntil([&] { return stops.load() > before + 10; }));
  stop = true;
  motion.join();
  EXPECT_EQ(outside.load(), 0);
}

TEST(ProjectionCalibration, TheMarksAreClampedToTheRoom) {
  CalibrationBench b(2, ProjectionCalibrationCore::kByCross);
  // S = 4.0, vertical span 2.0, centre y = 1.0 - 1.5 + 0.5 = 0.
  const struct {
    int a, b;
    float x, y;
  } cases[] = {{-1, 1, -1.6f, 1.0f}, {1, -1, 1.6f, -1.0f}, {0, 0, 0.0f, 0.0f}};
  for (const auto& c : cases) {
    b.engine.ClearCalls();
    b.core->AlignCorner(c.a, c.b);
    const std::vector<SimTargetRecord> t = b.Targets();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_FLOAT_EQ(t[0].x, c.x);
    EXPECT_FLOAT_EQ(t[0].y, c.y);
    EXPECT_EQ(t[1].head, 2);
  }
  // A narrow, low room: the marks stop at its walls, floor and ceiling.
  b.app->UsableWallLeft = 0.75f;   // 1.0 left
  b.app->UsableWallRight = 1.25f;  // 1.0 right
  b.app->CeilingHeight = 1.8f;     // 0.3 above the eye
  b.core->centre[0][1] = 0.9f;
  b.engine.ClearCalls();
  b.core->AlignCorner(1, 1);
  EXPECT_FLOAT_EQ(b.Targets()[0].x, 1.0f);
  EXPECT_FLOAT_EQ(b.Targets()[0].y, 0.3f);
  b.engine.ClearCalls();
  b.core->centre[0][1] = -3.0f;
  b.core->AlignCorner(-1, -1);
  EXPECT_FLOAT_EQ(b.Targets()[0].x, -1.0f);
  EXPECT_FLOAT_EQ(b.Targets()[0].y, -1.5f);
}

TEST(ProjectionCalibration, TheCentreMustLieWithinFiveMillimetresOfEachHead) {
  for (int heads : {1, 2}) {
    SCOPED_TRACE(heads);
    CalibrationBench b(heads, ProjectionCalibrationCore::kByCross);
    ASSERT_EQ(b.core->Step(), 2);
    b.aimX = 0.006f;  // head 1 misses by 6 mm
    b.Shoot(1);
    if (heads == 2) {
      EXPECT_TRUE(b.window.asked.empty());  // head 2 still to shoot
      b.aimX = 0.002f;
      b.Shoot(2);
    }
    ASSERT_EQ(b.window.asked.size(), 1u);
    EXPECT_EQ(b.window.asked[0], CString(L"200:1"));
    EXPECT_EQ(b.core->PendingStep(), -1);
    b.window.asked.clear();
    b.aimX = 0.004f;  // head 1 at 4 mm; head 2's answer doubles it: 8 mm
    b.aimY = 0.001f;
    b.Shoot(1);
    if (heads == 2) {
      ASSERT_EQ(b.window.asked.size(), 1u);
      EXPECT_EQ(b.window.asked[0], CString(L"200:2"));
      b.aimX = 0.002f;
      b.Shoot(2);
    }
    EXPECT_EQ(b.core->PendingStep(), 3);  // a single head's shot alone completes it
    EXPECT_EQ(b.window.timers[ProjectionCalibrationCore::kStepTimer], 3000u);
  }
}

TEST(ProjectionCalibration, TheCrossGivesTheRectangleAndFourPairsOfCornerPoints) {
  for (int heads : {1, 2}) {
    SCOPED_TRACE(heads);
    CalibrationBench b(heads, ProjectionCalibrationCore::kByCross);
    b.aimX = 0;
    b.aimY = 0;
    b.Shoot(1);
    if (heads == 2) b.Shoot(2);
    b.Fire();
    // Eight marks; each head reads its laser point plus 0.01 x head across, -0.02 x head up.
    b.aimX = 0.01f;
    b.aimY = -0.02f;
    for (int step = 3; step <= 10; ++step) {
      ASSERT_EQ(b.core->Step(), step);
      b.Shoot(1);
      if (heads == 2) b.Shoot(2);
      b.Fire();
    }
    ASSERT_EQ(b.core->Step(), 11);
    EXPECT_EQ(b.window.enabled[1], true);
    b.Fire();
    ASSERT_EQ(b.core->Step(), 12);  // the corners follow after 100 ms
    // Marks: x -1.6, 0, 1.6; y 1.0, 0, -1.0. The mean offset is 0.01 (one head) or 0.015.
    const double ox = heads == 2 ? 0.015 : 0.01, oy = heads == 2 ? -0.03 : -0.02;
    EXPECT_NEAR(b.core->rect[0], -1.6 + ox, 1e-6);
    EXPECT_NEAR(b.core->rect[1], 1.0 + oy + 1.5, 1e-6);
    EXPECT_NEAR(b.core->rect[2], 1.6 + ox, 1e-6);
    EXPECT_NEAR(b.core->rect[3], -1.0 + oy + 1.5, 1e-6);
    CLaserPositionList& points = b.core->Points();
    ASSERT_EQ(points.GetCount(), 8);
    // Corner (left, top), head 1: (x - reading, y - V - reading) of step 3.
    const CLaserPosition* p = points.Get(0);
    EXPECT_NEAR(p->x, b.core->rect[0], 1e-6);
    EXPECT_NEAR(p->y, b.core->rect[1], 1e-6);
    EXPECT_NEAR(p->offsets[0][0], b.core->rect[0] - (-1.6 + 0.01), 1e-5);
    EXPECT_NEAR(p->offsets[0][1], b.core->rect[1] - 1.5 - (1.0 - 0.02), 1e-5);
    EXPECT_EQ(p->offsets[1][0], 0.0f);
    EXPECT_EQ(points.Get(1)->offsets[0][0], 0.0f);  // the pair's second point: head 2's only
    EXPECT_NEAR(points.Get(7)->x, b.core->rect[2], 1e-6);
    EXPECT_NEAR(points.Get(7)->y, b.core->rect[3], 1e-6);
    // Corners shown 3 s each, then the centre for 10 s, then the cross again.
    for (int step = 13; step <= 16; ++step) {
      EXPECT_EQ(b.window.timers[ProjectionCalibrationCore::kStepTimer], 3000u);
      b.Fire();
      EXPECT_EQ(b.core->Step(), step);
    }
    EXPECT_EQ(b.window.timers[ProjectionCalibrationCore::kStepTimer], 10000u);
    b.Shoot(1);
    EXPECT_EQ(b.window.posted, std::vector<int>{1});  // a shot at the centre presses OK
  }
}

TEST(ProjectionCalibration, PointsAreTakenFiveHundredMillisecondsAfterTheyAreShown) {
  for (int heads : {1, 2}) {
    SCOPED_TRACE(heads);
    CalibrationBench b(heads, ProjectionCalibrationCore::kByPoints);
    ASSERT_EQ(b.core->Step(), 30);
    b.window.tick += 499;
    b.Shoot(1);
    EXPECT_EQ(b.engine.CallsOf(Entry::VKAimEx).size(), 0u);
    b.window.tick += 1;
    b.Shoot(1, 2);  // not the raw shot record
    EXPECT_EQ(b.engine.CallsOf(Entry::VKAimEx).size(), 0u);
    b.Shoot(1);
    if (heads == 2) {
      EXPECT_EQ(b.core->Step(), 30);
      b.Shoot(2);
    }
    EXPECT_EQ(b.core->Step(), 31);
    ASSERT_EQ(b.core->Points().GetCount(), 1);
    EXPECT_NEAR(b.core->Points().Get(0)->offsets[0][0], 0.002, 1e-6);
    b.core->OnCommand(kCalibrationSkip);
    EXPECT_EQ(b.core->Step(), 32);
    b.core->OnCommand(1);
    EXPECT_EQ(b.window.closed, 1);
    b.core->Finish(ProjectionCalibrationCore::kByPoints, 1);
    EXPECT_EQ(b.owner->model.Points().GetCount(), 1);
    EXPECT_EQ(b.owner->model.ChangedFlags(), ProjectionModel::kPointsChanged);
  }
}

// OK before any point was shot keeps the unit's saved points: an empty list would erase them.
TEST(ProjectionCalibration, OkWithoutAShotPointKeepsTheSavedPoints) {
  for (int start : {ProjectionCalibrationCore::kByPoints, ProjectionCalibrationCore::kFull}) {
    SCOPED_TRACE(start);
    CalibrationBench b(1, start);
    CLaserPositionList saved(*b.app, false, nullptr);
    saved.Add(std::make_unique<CLaserPosition>(*b.app));
    b.owner->model.SetPoints(saved);
    b.core->OnCommand(1);
    b.core->Finish(start, 1);
    EXPECT_EQ(b.owner->model.Points().GetCount(), 1);
  }
}

TEST(ProjectionCalibration, TheFullCalibrationsEdgeShotsLeadToTheRectangleAndItsDisplay) {
  CalibrationBench b(2, ProjectionCalibrationCore::kFull);
  b.core->OnCommand(kCalibrationNext);  // the level line
  b.core->OnCommand(kCalibrationNext);  // the first edge mark
  b.aimX = 0.01f;
  b.aimY = 0.0f;
  for (int step : {6, 4, 7, 9}) {
    ASSERT_EQ(b.core->Step(), step);
    EXPECT_FALSE(b.window.enabled[kCalibrationNext]);
    b.Shoot(2);  // only head 1's shot counts in the sequence
    EXPECT_EQ(b.core->PendingStep(), -1);
    b.Shoot(1);
    EXPECT_TRUE(b.window.enabled[kCalibrationNext]);
    b.Fire();
  }
  // 50: the rectangle from head 1's readings of 4, 6, 9 and 7 (y + V), then 51 after 100 ms.
  ASSERT_EQ(b.core->Step(), 50);
  EXPECT_NEAR(b.core->rect[0], -1.6 + 0.01, 1e-6);
  EXPECT_NEAR(b.core->rect[1], 1.0 + 1.5, 1e-6);
  EXPECT_NEAR(b.core->rect[2], 1.6 + 0.01, 1e-6);
  EXPECT_NEAR(b.core->rect[3], -1.0 + 1.5, 1e-6);
  EXPECT_EQ(b.window.items[kCalibrationTopEdit], CString(L"2.50"));
  EXPECT_EQ(b.window.items[kCalibrationLeftEdit], CString(L"-1.59"));
  b.Fire();
  ASSERT_EQ(b.core->Step(), 51);
  EXPECT_EQ(b.core->SequenceIndex(), 7);
  EXPECT_EQ(b.owner->calls.back(), "mode 3,1");
  b.core->OnCommand(kCalibrationDisplay);
  EXPECT_EQ(b.owner->calls.back(), "mode 3,2");
  b.core->OnSpin(kCalibrationTopSpin, 1);  // a positive delta takes a centimetre off
  EXPECT_NEAR(b.owner->model.rect[1], 2.49, 1e-9);
  b.window.items[kCalibrationRightEdit] = L"1.75";
  b.core->OnEdit(kCalibrationRightEdit);
  EXPECT_NEAR(b.owner->model.rect[2], 1.75, 1e-9);
  b.core->OnCommand(kCalibrationNext);  // on to the points
  EXPECT_EQ(b.core->Step(), 30);
  EXPECT_EQ(b.owner->calls.back(), "mark 0,0");
}

}  // namespace
}  // namespace vk::testing
