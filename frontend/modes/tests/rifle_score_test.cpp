#include "modes/rifle_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "modes/rifle_simulation.h"
#include "results/page_items.h"
#include "modes_test_support.h"
#include "rifle_test_support.h"

namespace vk::testing {
namespace {

TEST(RifleTargetScore, RingsCountTheShotsEdge) {
  struct Case {
    double scale;
    float x, y;
    wchar_t mark;
    int total;
  } cases[] = {
      {0.2, 0.00225f, 0, L'X', 10},   // the edge touches the centre: a 10
      {0.2, 0.0123f, 0, L'9', 9},     // ring width 10 mm
      {0.2, 0, -0.01225f, L'X', 10},  // exactly on the first ring line
      {0.2, 0.05f, 0.05f, L'4', 4},   // 70.7 mm: ring 4
      {0.2, 0.2f, 0, L'0', 0},        // outside every ring
      {0.0, 0.001f, 0, L'0', 0},      // no rings: unscored
      {-1.0, 0.001f, 0, L'0', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    RifleTargetScore group(10, c.scale, 0, 0);
    const float shot[2] = {c.x, c.y};
    EXPECT_EQ(group.AddShot(nullptr, shot), 1);
    EXPECT_EQ(group.Marks(), CString(c.mark, 1));
    EXPECT_EQ(group.Total(), c.total);
  }
}

TEST(RifleTargetScore, TimedOutShotsCountButScoreNothingAndStayOutOfTheSize) {
  RifleTargetScore group(4, 0.2, 0, 0);
  const float a[2] = {0.0123f, 0}, b[2] = {-0.0123f, 0};
  group.AddShot(nullptr, a);
  EXPECT_EQ(group.GetGroupSize(), 0.0);  // one shot
  EXPECT_EQ(group.AddMiss(nullptr), 2);
  EXPECT_EQ(group.GetGroupSize(), 0.0);  // still one real shot
  group.AddShot(nullptr, b);
  EXPECT_NEAR(group.GetGroupSize(), 0.0246, 1e-7);
  EXPECT_EQ(group.Marks(), CString(L"9.9"));
  EXPECT_EQ(group.Total(), 18);
  EXPECT_EQ(group.FormatScore(), CString(L"18 / 30"));
  EXPECT_EQ(group.GetShotRadius(1), std::hypot(1000.0, 1000.0));
  EXPECT_EQ(group.GetShotRadius(3), -1.0);
  EXPECT_EQ(group.AddShot(nullptr, a), 4);
  // Full: nothing more is stored.
  EXPECT_EQ(group.AddShot(nullptr, a), -1);
  EXPECT_EQ(group.Count(), 4);
  EXPECT_EQ(group.Marks(), CString(L"9.99"));
  // No capacity: nothing fits.
  RifleTargetScore none(0, 1);
  EXPECT_EQ(none.AddShot(nullptr, a), -1);
}

TEST(RifleTargetScore, TheFullGroupTakesTheTargetsElapsedTime) {
  StartedApp app;
  HandClock clock;
  FakeTrajexLoader loader;
  RecordingTrajexReporter reporter;
  CRifleSimulation simulation(loader, reporter, *app.app, clock);
  simulation.SetTarget(100, 0.2, 1.5);
  clock.now = 1000;
  simulation.StartTiming(1, true);
  RifleTargetScore group(2, 0.2, 0, 0);
  const float a[2] = {0, 0};
  clock.now = 4300;
  group.AddShot(&simulation, a);
  EXPECT_TRUE(group.TimeText().IsEmpty());
  group.AddShot(&simulation, a);
  EXPECT_EQ(group.TimeText(), CString(L"3.3"));
}

// A file that keeps its bytes and writes only the first n of a record.
class MemoryRecordFile : public RecordFile {
 public:
  std::string bytes;
  size_t writeLimit = std::string::npos;
  int64_t Length() override { return static_cast<int64_t>(bytes.size()); }
  bool Append(std::string_view record) override {
    bytes.append(record.substr(0, std::min(record.size(), writeLimit)));
    return record.size() <= writeLimit;
  }
  bool Truncate(int64_t length) override {
    bytes.resize(static_cast<size_t>(length));
    return true;
  }
};

TEST(RifleTargetScore, TheHistoryRecordMatchesItsGoldenBytes) {
  StartedApp app;
  HandClock clock;
  FakeTrajexLoader loader;
  RecordingTrajexReporter reporter;
  CRifleSimulation simulation(loader, reporter, *app.app, clock);
  simulation.SetTarget(50, 0.2, 1.25);
  RifleTargetScore group(3, 0.2, 0, 0);
  const float a[2] = {0.5f, -0.25f};
  group.AddShot(nullptr, a);
  group.AddMiss(nullptr);

  // size 64, kind 1, 2026-12-14 12:00:00 UTC, 0.2, 50, 1.25, count 2, 0, the shots.
  static const char kGolden[] =
      "\x40\x00\x00\x00"
      "\x01\x00\x00\x00"
      "\x40\xDA\x1F\x6B\x00\x00\x00\x00"
      "\x9A\x99\x99\x99\x99\x99\xC9\x3F"
      "\x00\x00\x00\x00\x00\x00\x49\x40"
      "\x00\x00\x00\x00\x00\x00\xF4\x3F"
      "\x02\x00\x00\x00"
      "\x00\x00\x00\x00"
      "\x00\x00\x00\x3F\x00\x00\x80\xBE"
      "\x00\x00\x7A\xC4\x00\x00\x7A\xC4";
  const std::string golden(kGolden, sizeof kGolden - 1);
  EXPECT_EQ(group.RecordBytes(&simulation, 1797249600), golden);

  // Without a simulation the distance and height are 0.
  std::string bare = golden;
  std::memset(&bare[24], 0, 16);
  EXPECT_EQ(group.RecordBytes(nullptr, 1797249600), bare);

  MemoryRecordFile file;
  file.bytes = "before";
  EXPECT_TRUE(group.WriteRecord(file, &simulation, 1797249600));
  EXPECT_EQ(file.bytes, "before" + golden);
  // A record written short is cut off again: the records after it stay aligned.
  file.writeLimit = 10;
  EXPECT_FALSE(group.WriteRecord(file, &simulation, 1797249600));
  EXPECT_EQ(file.bytes, "before" + golden);
}

TEST(RifleTargetScore, DrawStepsOfRingsAndShots) {
  const rifle::DrawRect rect{0, 0, 200, 200};
  RifleTargetScore group(3, 0.2, 0, 0);
  std::vector<DrawStep> rings;
  group.DrawRings(rings, rect);
  ASSERT_EQ(rings.size(), 11u);
  EXPECT_EQ(rings[0].op, DrawOp::kFillEllipse);
  EXPECT_EQ(rings[0].w, 100.0f);
  EXPECT_EQ(rings[4].argb, kCardWhite);  // ring 4
  EXPECT_EQ(rings[5].argb, kCardBlack);  // ring 5
  EXPECT_EQ(rings[10].w, 200.0f);

  const float inside[2] = {0.01f, -0.02f}, far[2] = {0.0f, 0.3f};
  group.AddShot(nullptr, inside);
  group.AddShot(nullptr, inside);
  std::vector<DrawStep> steps;
  EXPECT_EQ(group.DrawShots(steps, rect, nullptr, 1.0, rifle::kMarkLastShot), 2);
  ASSERT_EQ(steps.size(), 4u);  // a dot and its outline each
  // m = 0.01 x 200 / 0.2 = 10, o = -20, radius 5.
  EXPECT_EQ(steps[0].x, 105.0f);
  EXPECT_EQ(steps[0].y, 75.0f);
  EXPECT_EQ(steps[0].argb, rifle::kShotRed);
  EXPECT_EQ(steps[1].op, DrawOp::kFrameEllipse);
  EXPECT_EQ(steps[1].argb, kCardWhite);
  EXPECT_EQ(steps[2].argb, rifle::kLastShotMagenta);  // the last shot

  // A last shot outside the picture: a red triangle on the rim pointing at it.
  group.AddShot(nullptr, far);
  steps.clear();
  EXPECT_EQ(group.DrawShots(steps, rect, nullptr, 1.0, rifle::kShowScore), 3);
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].op, DrawOp::kText);
  EXPECT_EQ(steps[0].text, CString(L"16 / 30"));  // two 8s and a 0
  const DrawStep& arrow = steps.back();
  EXPECT_EQ(arrow.op, DrawOp::kFillPolygon);
  ASSERT_EQ(arrow.points.size(), 6u);
  // Straight down (angle 90 degrees): the tip 110 below the centre, the base 102 below.
  EXPECT_NEAR(arrow.points[0], 100, 1e-4);
  EXPECT_NEAR(arrow.points[1], 210, 1e-4);
  EXPECT_NEAR(arrow.points[2], 93, 1e-4);
  EXPECT_NEAR(arrow.points[3], 202, 1e-4);
  EXPECT_NEAR(arrow.points[4], 107, 1e-4);
  EXPECT_NEAR(arrow.points[5], 202, 1e-4);
  // Flag bit 2: no arrow.
  steps.clear();
  group.DrawShots(steps, rect, nullptr, 1.0, rifle::kNoMissArrow);
  EXPECT_EQ(steps.size(), 4u);
}

}  // namespace
// The target on a report page: the disk and its rings at the box's centre, then the shots inside
// the disk's square in a viewport there; shots outside it, timed-out ones and a group without a
// ring scale draw no mark.
TEST(RifleTargetScore, TheTargetOnAReportPage) {
  RifleTargetScore group(4, 0.2, 0, 0);
  const float centre[2] = {0, 0}, off[2] = {0.05f, -0.02f}, far[2] = {0.3f, 0};
  group.AddShot(nullptr, centre);
  group.AddShot(nullptr, off);
  group.AddShot(nullptr, far);
  group.AddMiss(nullptr);
  struct Case {
    const char* what;
    const rifle::PageBox* box;
    int cx, cy, d;
  };
  const rifle::PageBox box{100, 100, 500, 700};
  for (const Case& c : {Case{"no box: 800 at the page's centre", nullptr, 500, 500, 400},
                        Case{"a box: its smaller side", &box, 300, 400, 200}}) {
    PageItemList page;
    group.DrawToPage(page, c.box, 12);
    const auto& items = page.Items();
    ASSERT_EQ(items.size(), 2u + 20u + 1u + 8u + 1u) << c.what;
    EXPECT_EQ(items[0].kind, kPageColour);
    EXPECT_EQ(items[0].value, 0x808080);
    EXPECT_EQ(items[1].kind, kPageFilledCircle);
    EXPECT_EQ(items[1].x, c.cx) << c.what;
    EXPECT_EQ(items[1].y, c.cy) << c.what;
    EXPECT_EQ(items[1].w, c.d / 2) << c.what;
    for (int i = 1; i <= 10; ++i) {
      const PageItem& colour = items[static_cast<size_t>(2 * i)];
      const PageItem& ring = items[static_cast<size_t>(2 * i + 1)];
      EXPECT_EQ(colour.value, i < 5 ? 0xFFFFFF : 0) << i;
      EXPECT_EQ(ring.kind, kPageCircle);
      EXPECT_EQ(ring.w, i * c.d / 10) << c.what << " " << i;
    }
    const PageItem& viewport = items[22];
    EXPECT_EQ(viewport.kind, kPageBeginViewport);
    EXPECT_EQ(viewport.x, c.cx);
    EXPECT_EQ(viewport.w, 1000);
    // Two marks: red filled, white outlined, at the shot times the page's side over the scale.
    const int e = 2 * c.d;
    const int expected[2][2] = {{0, 0}, {static_cast<int>(0.05f * e / 0.2), static_cast<int>(-0.02f * e / 0.2)}};
    for (int k = 0; k < 2; ++k) {
      const size_t at = 23 + 4 * static_cast<size_t>(k);
      EXPECT_EQ(items[at].value, 204);
      EXPECT_EQ(items[at + 1].kind, kPageFilledCircle);
      EXPECT_EQ(items[at + 1].x, expected[k][0]) << c.what << " " << k;
      EXPECT_EQ(items[at + 1].y, expected[k][1]) << c.what << " " << k;
      EXPECT_EQ(items[at + 1].w, 12);
      EXPECT_EQ(items[at + 2].value, 0xFFFFFF);
      EXPECT_EQ(items[at + 3].kind, kPageCircle);
    }
    EXPECT_EQ(items.back().kind, kPageEndViewport);
  }
  RifleTargetScore unscaled(2, 0.0, 0, 0);
  unscaled.AddShot(nullptr, centre);
  PageItemList page;
  unscaled.DrawToPage(page, nullptr, 12);
  EXPECT_EQ(page.Items().size(), 2u + 20u + 2u);
}

}  // namespace vk::testing
