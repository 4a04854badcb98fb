#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "projector/projector_recording.h"
#include "projector_test_support.h"
#include "result_panel_fakes.h"

namespace vk::testing {
namespace {

// A recording of given samples and shots; the points a view keeps live per key and slot.
class FakeRecording : public ProjectorRecording {
 public:
  int kind = 0;
  std::vector<ProjectorTraceSample> samples;
  std::vector<std::pair<double, std::array<double, 3>>> shots;
  std::map<const void*, std::vector<float>> trace;
  std::map<std::pair<const void*, int>, std::vector<float>> paths;

  int Kind() override { return kind; }
  int SampleCount() override { return static_cast<int>(samples.size()); }
  bool Sample(int i, ProjectorTraceSample& out) override {
    if (i < 0 || i >= SampleCount()) return false;
    out = samples[static_cast<std::size_t>(i)];
    return true;
  }
  int ShotCount() override { return static_cast<int>(shots.size()); }
  bool Shot(int i, double& time, double position[3]) override {
    if (i < 0 || i >= ShotCount()) return false;
    time = shots[static_cast<std::size_t>(i)].first;
    for (int a = 0; a < 3; ++a) position[a] = shots[static_cast<std::size_t>(i)].second[static_cast<std::size_t>(a)];
    return true;
  }
  double Heading() override { return 0; }
  float* AllocTracePoints(const void* key, int n) override {
    trace[key].assign(static_cast<std::size_t>(2 * n), 0.0f);
    return trace[key].data();
  }
  float* TracePoints(const void* key) override {
    auto it = trace.find(key);
    return it == trace.end() ? nullptr : it->second.data();
  }
  float* AllocPathPoints(const void* key, int slot, int n) override {
    auto& points = paths[{key, slot}];
    points.assign(static_cast<std::size_t>(3 * n), 0.0f);
    return points.data();
  }
  float* PathPoints(const void* key, int slot, int& count) override {
    auto it = paths.find({key, slot});
    count = it == paths.end() ? 0 : static_cast<int>(it->second.size() / 3);
    return it == paths.end() ? nullptr : it->second.data();
  }

  std::map<const void*, ProjectorClayPositions> clays;
  bool roomForClays = true;
  bool StoreClays(const void* key, const ProjectorClayPositions& c) override {
    if (!roomForClays) return false;
    clays[key] = c;
    return true;
  }
  bool LoadClays(const void* key, ProjectorClayPositions& c) override {
    auto it = clays.find(key);
    if (it == clays.end()) return false;
    c = it->second;
    return true;
  }

  ProjectorTraceSample& Add(double time, double x, double y, double z, int marker = 0) {
    ProjectorTraceSample s;
    s.time = time;
    s.marker = marker;
    s.direction[0] = x;
    s.direction[1] = y;
    s.direction[2] = z;
    samples.push_back(s);
    return samples.back();
  }
};

std::vector<ProjectorStep> TracePlan(CProjectorView& view) {
  std::vector<ProjectorStep> steps;
  std::lock_guard<std::mutex> lock(view.DrawLock());
  view.DrawProjectorView(steps, 0);
  return steps;
}

std::vector<ProjectorStep> StepsOf(const std::vector<ProjectorStep>& steps, ProjectorOp op) {
  std::vector<ProjectorStep> out;
  std::copy_if(steps.begin(), steps.end(), std::back_inserter(out), [&](const ProjectorStep& s) { return s.op == op; });
  return out;
}

// In the fixture a room point (x, y, z) lands on the pixel (500 (x + 1), 500 (1.3 - z)).
TEST(ProjectorTrace, AnArrowHeadIsTheTurnedScaledTriangle) {
  const ProjectorStep right = CProjectorView::DrawArrowHead(PixelPoint{100, 100}, 10, 0, 0xFF00FF00);
  EXPECT_EQ(right.op, ProjectorOp::kFillPolygon);
  EXPECT_EQ(right.points, (std::vector<float>{110, 100, 94, 106, 94, 94}));
  const ProjectorStep down = CProjectorView::DrawArrowHead(PixelPoint{100, 100}, 5, 3.14159265358979 / 2, 0);
  ASSERT_EQ(down.points.size(), 6u);
  EXPECT_NEAR(down.points[0], 100, 1e-4);
  EXPECT_NEAR(down.points[1], 105, 1e-4);
  EXPECT_NEAR(down.points[2], 97, 1e-4);
  EXPECT_NEAR(down.points[3], 97, 1e-4);
}

TEST(ProjectorTrace, AFlatTraceJoinsTheAnglesWithArrowsRedBeforeTheFirstShot) {
  ProjectorFixture f;
  FakeRecording recording;
  // a, b of 0, -0.04, -0.08: u = -1.5 x 2.25 x a, v = -1.5 x 2.25 x b.
  for (int i = 0; i < 3; ++i) {
    ProjectorTraceSample& s = recording.Add(0.1 * (i + 1), 0, 0, 0);
    s.mode = 1;
    s.a = -0.04 * i;
    s.b = -0.04 * i;
  }
  recording.shots.push_back({0.25, {0, 0, 0}});
  f.view->ShowResults(&recording, 1);
  auto steps = TracePlan(*f.view);
  auto lines = StepsOf(steps, ProjectorOp::kLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].argb, 0xC0E0E0E0u);
  EXPECT_EQ(lines[0].width, 4.0f);
  // The first point: (u, v) = (0, 0) at the eye, 1.0 m: pixel (500, 650).
  EXPECT_EQ(lines[0].x, 500.0f);
  EXPECT_EQ(lines[0].y, 650.0f);
  EXPECT_EQ(lines[0].x + lines[0].w, 567.0f);  // u = 0.135: 500 x 1.135 = 567.5
  auto arrows = StepsOf(steps, ProjectorOp::kFillPolygon);
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[0].argb, 0x80FF0000u);  // sample time 0.2 before the shot at 0.25
  EXPECT_EQ(arrows[1].argb, 0x8000FF00u);  // 0.3 after it
  // The arrow sits on the earlier point and looks back along the line (up and right: its tip
  // points down and left).
  EXPECT_LT(arrows[0].points[0], 500.0f);
  EXPECT_GT(arrows[0].points[1], 650.0f);

  f.view->ShowResults(&recording, 0);
  steps = TracePlan(*f.view);
  EXPECT_EQ(StepsOf(steps, ProjectorOp::kLine)[0].argb, 0x30E0E0E0u);
  EXPECT_EQ(StepsOf(steps, ProjectorOp::kFillPolygon)[0].argb, 0x20FF0000u);
  // Reset forgets the recording.
  f.view->Reset();
  EXPECT_EQ(f.view->Recording(), nullptr);
  EXPECT_TRUE(StepsOf(TracePlan(*f.view), ProjectorOp::kLine).empty());
}

TEST(ProjectorTrace, AProjectedTraceSkipsJumpsAndDotsTheSampleAfterEachShot) {
  ProjectorFixture f;
  f.frame.station[2] = -1.7;  // the eye, raised by the shooter's height, at 0
  FakeRecording recording;
  // Directions along y with heights giving z = 25 h: pixels x 500, y 650 - 12500 h.
  recording.Add(0.0, 0, 1, 0.0);
  recording.Add(0.1, 0, 1, 0.004);  // 50 pixels up
  recording.Add(0.2, 0, 1, 0.004);  // the shot at 0.15 lands on this one
  recording.Add(0.3, 0, 1, 0.030);  // 325 pixels further: not joined
  recording.Add(0.4, 0, 1, 0.031);  // the second shot at 0.4
  recording.shots.push_back({0.15, {0, 0, 0}});
  recording.shots.push_back({0.4, {0, 0, 0}});
  f.view->ProjectRecording(recording, 0);
  const float* points = recording.TracePoints(f.view.get());
  ASSERT_NE(points, nullptr);
  EXPECT_NEAR(points[0], 500.0f, 1);
  EXPECT_NEAR(points[1], 650.0f, 1);
  EXPECT_NEAR(points[3], 600.0f, 1);
  f.view->ShowResults(&recording, 1);
  auto steps = TracePlan(*f.view);
  EXPECT_EQ(StepsOf(steps, ProjectorOp::kLine).size(), 3u);
  auto dots = StepsOf(steps, ProjectorOp::kFillRect);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_EQ(dots[0].argb, 0xFFFFFFC0u);
  EXPECT_EQ(dots[0].y + 2, points[5]);
  EXPECT_EQ(dots[1].y + 2, points[9]);

  // The station's heading turns the directions: 90 degrees takes y onto minus x.
  f.frame.stationHeading = 90;
  f.view->ProjectRecording(recording, 0);
  points = recording.TracePoints(f.view.get());
  EXPECT_NEAR(points[0], 500.0f * (1 - 25), 1);
}

TEST(ProjectorTrace, TheShotsClayPathsGoIntoTheRecordingAndBackAsReplayPaths) {
  ProjectorFixture f;
  f.frame.duration = 0.3f;
  ASSERT_EQ(f.view->SampleClayPath(0, -1), 3);
  FakeRecording recording;
  f.view->ProjectRecording(recording, 1);
  int count = 0;
  const float* path = recording.PathPoints(f.view.get(), 0, count);
  ASSERT_EQ(count, 3);
  // The fake clay at 0.1 s: (0.1, 2, 1.1): pixel (550, 100), 2.0 m away: size floor(76 / 9) = 8.
  EXPECT_NEAR(path[0], 550.0f, 1);
  EXPECT_NEAR(path[1], 100.0f, 1);
  EXPECT_EQ(path[2], 8.0f);
  recording.PathPoints(f.view.get(), 1, count);
  EXPECT_EQ(count, 0);  // one shot: slot 1's path stays out

  f.view->ClearCounters();
  f.view->SetReplayPaths(recording, 1);
  auto ellipses = StepsOf(TracePlan(*f.view), ProjectorOp::kFillEllipse);
  ASSERT_EQ(ellipses.size(), 3u);
  EXPECT_EQ(ellipses[0].x, path[0] - 8);
  EXPECT_EQ(ellipses[0].w, 8.0f);
  EXPECT_EQ(ellipses[0].argb, 0x80FFFFFFu);
  f.view->SetReplayPaths(recording, 0);
  EXPECT_TRUE(StepsOf(TracePlan(*f.view), ProjectorOp::kFillEllipse).empty());
}

// Two clays whose end marks lie at about (400, 300) and (700, 500).
void TwoEnds(ProjectorFixture& f) {
  for (int slot = 0; slot < 2; ++slot) {
    ProjectorLaunch launch;
    launch.trap = slot == 0 ? f.frame.trapA : f.frame.trapB;
    launch.end[0] = slot == 0 ? -0.2f : 0.4f;
    launch.end[2] = slot == 0 ? 0.7f : 0.3f;
    launch.size = 0.05;
    ASSERT_EQ(f.view->PrepareFlight(slot, launch), 0);
  }
  ASSERT_NEAR(f.view->SlotAt(0).end.x, 400, 1);
  ASSERT_NEAR(f.view->SlotAt(1).end.y, 500, 1);
}

TEST(ProjectorTrace, TheThreePhaseTraceLaysItsMarkersOnTheClaysEndMarks) {
  ProjectorFixture f;
  TwoEnds(f);
  FakeRecording recording;
  recording.kind = 2;
  for (int i = 0; i < 8; ++i) {
    const int marker = i == 3 ? 1 : i == 6 ? 2 : 0;
    recording.Add(0.1 * i, 0.02 * i - 0.05, 1, 0.01 * i * i - 0.02, marker);
  }
  recording.shots.push_back({0.3, {-1, 20, 3}});
  recording.shots.push_back({0.6, {1, 22, 4}});
  f.view->ShowResults(&recording, 1);
  f.view->SetText(1, L"x", 0);  // no logos among the steps
  auto lines = StepsOf(TracePlan(*f.view), ProjectorOp::kLine);
  // Samples 1 to 7 (sample 0 is never drawn): six lines.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1].argb, 0xC0E02020u);  // from sample 2
  EXPECT_EQ(lines[2].argb, 0xC020E020u);  // from the first marker (sample 3)
  EXPECT_EQ(lines[5].argb, 0xC02020E0u);  // from the second marker (sample 6)
  const PixelPoint end0 = f.view->SlotAt(0).end, end1 = f.view->SlotAt(1).end;
  EXPECT_EQ(lines[2].x, end0.x);
  EXPECT_EQ(lines[2].y, end0.y);
  EXPECT_NEAR(lines[5].x, end1.x, 1.0f);
  EXPECT_NEAR(lines[5].y, end1.y, 1.0f);
}

TEST(ProjectorTrace, MarkersInOneColumnLeaveThatAxisUnscaledAndNoMarkersLeaveThePointsInPlace) {
  ProjectorFixture f;
  TwoEnds(f);
  FakeRecording recording;
  recording.kind = 2;
  for (int i = 0; i < 5; ++i) recording.Add(0.1 * i, 0.1, 1, -0.1 * i, i == 2 ? 1 : i == 4 ? 2 : 0);
  recording.shots.push_back({0.2, {0, 20, 2}});
  recording.shots.push_back({0.4, {0, 20, 3}});
  f.view->ShowResults(&recording, 1);
  auto lines = StepsOf(TracePlan(*f.view), ProjectorOp::kLine);
  ASSERT_EQ(lines.size(), 3u);
  const PixelPoint end0 = f.view->SlotAt(0).end, end1 = f.view->SlotAt(1).end;
  for (const auto& line : lines) {
    EXPECT_EQ(line.x, end0.x);  // every point on the first marker's column, moved onto slot 0's end
    EXPECT_EQ(line.w, 0.0f);
  }
  EXPECT_EQ(lines[1].y, end0.y);
  EXPECT_NEAR(lines[2].y + lines[2].h, end1.y, 1.0f);

  // Without markers the negated directions are the plane points: (-0.1, 0.1 i) from the eye.
  for (auto& s : recording.samples) s.marker = 0;
  lines = StepsOf(TracePlan(*f.view), ProjectorOp::kLine);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0].x, 450.0f, 1);
  EXPECT_NEAR(lines[0].y, 600.0f, 1);  // sample 1: v = 0.1
  EXPECT_EQ(lines[0].argb, 0xC0E02020u);
}

TEST(ProjectorTrace, ARifleSessionTakesTheClaysTheTextsAndThePie) {
  ProjectorFixture f;
  TwoEnds(f);
  f.view->SetText(1, L"score", 0);
  f.view->SetStatusIndicator(0, 5000);
  FakeRifleSession session;
  session.hasTarget = false;  // its panel's background only
  f.host.invalidations.clear();
  f.view->SetSession(&session, false);
  EXPECT_FALSE(f.view->TextShown(1));
  EXPECT_EQ(f.host.invalidations.size(), 1u);  // a text block was shown
  auto steps = TracePlan(*f.view);
  EXPECT_TRUE(StepsOf(steps, ProjectorOp::kFillEllipse).empty());
  EXPECT_TRUE(StepsOf(steps, ProjectorOp::kFillPie).empty());
  EXPECT_TRUE(StepsOf(steps, ProjectorOp::kTextTable).empty());
  f.view->SetSession(nullptr, true);
  EXPECT_EQ(f.view->ShownBits(), 0u);  // reset
  EXPECT_EQ(StepsOf(TracePlan(*f.view), ProjectorOp::kFillPie).size(), 2u);
}

TEST(ProjectorTrace, TheClaysGoIntoTheRecordingPerViewAndComeBack) {
  ProjectorFixture f;
  TwoEnds(f);
  FakeRecording recording;
  ASSERT_TRUE(f.view->StoreClayPositions(recording));
  const CProjectorView::ClaySlot before[2] = {f.view->SlotAt(0), f.view->SlotAt(1)};
  const unsigned shown = f.view->ShownBits();
  ASSERT_EQ(shown, 3u);

  // Another view keeps nothing there: loading changes nothing.
  ProjectorFixture other;
  EXPECT_FALSE(other.view->LoadClaysFromRecording(recording));
  EXPECT_EQ(other.view->ShownBits(), 0u);
  // The view's own entry, handed to a reset view under the same key, brings the clays back.
  recording.clays[other.view.get()] = recording.clays[f.view.get()];
  ASSERT_TRUE(other.view->LoadClaysFromRecording(recording));
  EXPECT_EQ(other.view->ShownBits(), shown);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(other.view->SlotAt(i).start.x, before[i].start.x) << i;
    EXPECT_EQ(other.view->SlotAt(i).start.y, before[i].start.y) << i;
    EXPECT_EQ(other.view->SlotAt(i).end.x, before[i].end.x) << i;
    EXPECT_EQ(other.view->SlotAt(i).end.y, before[i].end.y) << i;
    EXPECT_EQ(other.view->SlotAt(i).size, before[i].size) << i;
  }
  // No room in the recording for another view.
  recording.roomForClays = false;
  EXPECT_FALSE(other.view->StoreClayPositions(recording));
}

}  // namespace
}  // namespace vk::testing
