// The projector view group: each call made on each view, in the order they were added.
#include <gtest/gtest.h>

#include <string>

#include "projector/projector_view_group.h"
#include "projector_test_support.h"

namespace vk::testing {
namespace {

// A view's window that notes, in a log shared by the views, which view repainted.
class LoggingHost : public FakeViewHost {
 public:
  LoggingHost(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
  void Invalidate(const PixelRect* rect, bool now) override {
    FakeViewHost::Invalidate(rect, now);
    m_log.push_back(m_name + (now ? " now" : ""));
  }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

struct GroupFixture {
  StartedApp started;
  FakeProjectorFrame frame;
  FakeClayStates clays;
  std::vector<std::string> log;
  LoggingHost hostA{log, "embedded"}, hostB{log, "projector"};
  CProjectorView a{*started.app, hostA}, b{*started.app, hostB};
  CProjectorViewGroup group;
  GroupFixture() {
    started.app->ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
    started.app->ShooterToWall = 2.25f;
    for (CProjectorView* v : {&a, &b}) {
      v->SetClientSize(1150, 820);
      v->Attach(&frame, &clays);
    }
    group.Init();
  }
};

TEST(ProjectorViewGroup, AnEmptyGroupDoesNothing) {
  GroupFixture f;
  f.group.Redraw(true);
  f.group.SetText(1, L"x", 0);
  f.group.AddHitMark(0, 1, 2, 1);
  f.group.Reset();
  EXPECT_EQ(f.group.Count(), 0);
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.a.HitMarkCount(), 0);
}

TEST(ProjectorViewGroup, EachCallReachesEachViewInOrder) {
  GroupFixture f;
  f.group.Add(&f.a);
  f.group.Add(&f.b);
  f.group.Add(nullptr);  // the projector window's view when there is none
  ASSERT_EQ(f.group.Count(), 2);
  f.log.clear();
  f.group.Redraw(true);
  f.group.Redraw(false);
  EXPECT_EQ(f.log, (std::vector<std::string>{"embedded now", "projector now", "embedded", "projector"}));

  f.group.AddHitMark(0, 0.5f, 1.5f, 2);
  const double at[3] = {0.2, 20, 1.1};
  f.group.AddFirstMark(1, at);
  f.group.AddSecondMark(2, at);
  f.group.SetScoreCounts(3, false);
  for (CProjectorView* v : {&f.a, &f.b}) {
    ASSERT_EQ(v->HitMarkCount(), 1);
    EXPECT_FLOAT_EQ(v->HitMarkAt(0).y, 1.5f);
    ASSERT_EQ(v->ShotCount(), 2);
    EXPECT_EQ(v->ShotAt(0).value, 1);
    EXPECT_EQ(v->ShotAt(1).value, 2);
    EXPECT_EQ(v->ShotAt(1).trap, 2);
  }
  f.group.ResetTrack();
  EXPECT_EQ(f.a.ShotCount() + f.b.ShotCount(), 0);

  f.group.SetDisplayBit(true);
  EXPECT_NE(f.a.IdleFlags() & CProjectorView::kShotAimPoints, 0u);
  EXPECT_NE(f.b.IdleFlags() & CProjectorView::kShotAimPoints, 0u);
  f.group.LoadBackgroundImage(L"", 0, nullptr, PictureNameSource::kLayoutFile);
  EXPECT_EQ(f.a.WallPicture(), f.b.WallPicture());
  EXPECT_FALSE(f.b.WallPicture().IsEmpty());
  f.group.SetCountdown(3);
  EXPECT_EQ(f.a.CountdownText(), f.b.CountdownText());
  EXPECT_FALSE(f.b.CountdownText().IsEmpty());

  // Free empties the group; the views stay.
  f.group.Free();
  f.log.clear();
  f.group.Redraw(true);
  EXPECT_TRUE(f.log.empty());
}

TEST(ProjectorViewGroup, DrawShotSamplesEachViewsPathOverTheSlotsDuration) {
  GroupFixture f;
  f.frame.duration = 0.5f;
  f.group.Add(&f.a);
  f.group.Add(&f.b);
  f.group.DrawShot(0);
  // 0.1 s steps over the slot's own duration of 0.5 s, asked once by each view.
  EXPECT_EQ(f.a.PathAt(0).samples.size(), 5u);
  EXPECT_EQ(f.b.PathAt(0).samples.size(), 5u);
  EXPECT_EQ(f.clays.asked.size(), 10u);
}

}  // namespace
}  // namespace vk::testing
