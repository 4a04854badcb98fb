// What the muzzle alignment and the coaching script show on the projector, on real projector
// views over a fake window: the muzzle dialog's wall point to pixel (and off the view), its
// message, texts and drawing through the dialog's own core; the coaching marks at the projected
// pixels of each view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_projector_marks.h"
#include "foundation/app_data.h"
#include "projector_test_support.h"
#include "simulator/tests/graph_view_fixture.h"

namespace {

using vk::testing::FakeProjectorFrame;
using vk::testing::FakeViewHost;
using vk::testing::ViewBench;

// A projector window of 1150 x 820 pixels: the view's default projection (-1 to 1.3 m across,
// 2.3 to 0.66 m high), the eye 1.0 m up, the main view's offset as the frame gives it.
struct MarksWindow : MuzzleProjectorHost {
  FakeViewHost viewHost;
  FakeProjectorFrame frame;
  std::unique_ptr<CProjectorView> view;
  bool exists = true;
  bool visible = true;
  int paintOn = 0, paintOff = 0, repaints = 0;

  explicit MarksWindow(CAppData& app) {
    app.ProjDisplayOptions = CProjectorView::kShowClays | CProjectorView::kShowTextBlocks;
    view = std::make_unique<CProjectorView>(app, viewHost);
    view->SetClientSize(1150, 820);
    view->Attach(&frame, nullptr);
  }
  CProjectorView* View() override { return exists ? view.get() : nullptr; }  // the test's view while the window exists
  bool Visible() override { return visible; }                                // as the case sets it
  void SetPaintCallback(bool installed) override { ++(installed ? paintOn : paintOff); }
  void Repaint() override { ++repaints; }
};

TEST(ProjectorMuzzlePort, AWallPointIsThePixelOfTheViewsProjectionAndOffTheViewIsRefused) {
  ViewBench bench;
  MarksWindow window(*bench.app);
  ProjectorMuzzlePort port(window);
  struct Case {
    double x, y;
    float offset;
    bool on;
    int px, py;
  } cases[] = {
      {0, 0, 0, true, 500, 650},         // straight ahead at the eye
      {0.23, 0.328, 0, true, 615, 486},  // right and above
      {-1.0, 0, 0, true, 0, 650},        // on the left edge
      {0, 0, 0.46f, true, 730, 650},     // the main view's offset moves it right
      {1.4, 0, 0, false, 0, 0},          // beyond the right edge
      {0, 1.4, 0, false, 0, 0},          // above the top
      {0, -0.4, 0, false, 0, 0},         // below the bottom
      {-1.3, 0, 0, false, 0, 0},         // left of the left edge
  };
  for (const Case& c : cases) {
    window.frame.horizontal = c.offset;
    int px = -1, py = -1;
    EXPECT_EQ(port.AngleToScreen(c.x, c.y, px, py), c.on) << c.x << "," << c.y;
    if (c.on) {
      EXPECT_NEAR(px, c.px, 1) << c.x << "," << c.y;
      EXPECT_NEAR(py, c.py, 1) << c.x << "," << c.y;
    }
  }
  window.exists = false;  // no projector window: nothing is on its screen
  int px = 0, py = 0;
  EXPECT_FALSE(port.AngleToScreen(0, 0, px, py));
  EXPECT_FALSE(port.Shown());
}

TEST(ProjectorMuzzlePort, ShownOnlyWithAVisibleWindowAndEveryCallIsSafeWithout) {
  ViewBench bench;
  MarksWindow window(*bench.app);
  ProjectorMuzzlePort port(window);
  EXPECT_TRUE(port.Shown());
  window.visible = false;
  EXPECT_FALSE(port.Shown());
  window.exists = false;
  port.ShowMessage(L"gone", 5, 0x300);
  port.ClearText(3);
  port.ResetView();
  EXPECT_EQ(window.view->BannerKind(), 0);  // the hidden view took nothing
}

// The dialog's muzzle core over the real view: what the shooter at the wall sees in each phase.
class MarksMuzzleWindow : public AlignMuzzleWindow {
 public:
  void StartTimer(unsigned, unsigned) override {}  // nothing to do: no timer runs in the test
  void StopTimer(unsigned) override {}             // nothing to do: as StartTimer
  CString Text(int n) override {                   // the message's number, to check which one showed
    return L"muzzle " + CString(std::to_wstring(n).c_str());
  }
  CString RootText(int n) override {  // the message's number, to check which one showed
    return L"root " + CString(std::to_wstring(n).c_str());
  }
  void SetItemText(int, const CString&) override {}  // nothing to do: the dialog's items are not read
  void EnableItem(int, bool) override {}             // nothing to do: as SetItemText
  void ShowPhase(int) override {}                    // nothing to do: as SetItemText
  void AddHit(int, int) override {}                  // nothing to do: as SetItemText
  void ClearHits() override {}                       // nothing to do: as SetItemText
  void PostCommand(int) override {}                  // nothing to do: as SetItemText
  void Close(int) override {}                        // nothing to do: as SetItemText
};

class MarksMuzzleFrame : public AlignMuzzleFrame {
 public:
  bool PassShotGate() override { return true; }     // every shot is let through
  void TargetLaunched(unsigned, void*) override {}  // nothing to do: the gun-motion client is not part of it
  void TargetEnded() override {}                    // nothing to do: as TargetLaunched
  void ZeroSensor() override {}                     // nothing to do: as TargetLaunched
};

TEST(ProjectorMuzzlePort, TheMuzzleDialogsMessageTextsAndMarksReachTheView) {
  ViewBench bench;
  bench.app->ProjectorAlignMuzzle = 1;  // the projector draws the point
  MarksWindow window(*bench.app);
  ProjectorMuzzlePort port(window);
  MarksMuzzleWindow dialogWindow;
  MarksMuzzleFrame frame;
  AlignMuzzleCore core(*bench.app, *bench.view, dialogWindow, frame, &port);
  int dialog = 0;
  core.Begin(&dialog);
  EXPECT_EQ(std::wstring(window.view->BannerText().GetString()), L"muzzle 120");
  EXPECT_EQ(window.view->BannerKind(), 5);
  EXPECT_EQ(window.paintOn, 1);
  // Align phase: the red dot at the aim point's pixel.
  std::vector<AlignMuzzleDrawStep> steps = core.DrawSteps();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].kind, AlignMuzzleDrawStep::kDisc);
  EXPECT_EQ(steps[0].x, 500);
  EXPECT_EQ(steps[0].y, 650);
  EXPECT_EQ(steps[0].colour, 0xFFFF0000u);

  // Check phase: the view's text blocks cleared, its clays forgotten, message 121, ten rings.
  window.view->SetText(1, L"left over", 0);
  ASSERT_TRUE(window.view->TextShown(1));
  window.view->AddHitMark(0, 10, 10, 1);
  core.CheckPhase();
  EXPECT_FALSE(window.view->TextShown(1));
  EXPECT_EQ(window.view->HitMarkCount(), 0);
  EXPECT_EQ(std::wstring(window.view->BannerText().GetString()), L"muzzle 121");
  steps = core.DrawSteps();
  ASSERT_EQ(steps.size(), 11u);
  EXPECT_EQ(steps[0].diameter, 200);
  EXPECT_EQ(steps[10].kind, AlignMuzzleDrawStep::kRing);
  EXPECT_EQ(steps[10].diameter, 200);

  // The aim point off the view's screen: nothing drawn.
  window.frame.horizontal = 5.0f;
  EXPECT_TRUE(core.DrawSteps().empty());
  window.frame.horizontal = 0;

  core.End();
  EXPECT_EQ(window.view->BannerKind(), 0);  // the message taken off
  EXPECT_EQ(window.paintOff, 1);
}

TEST(ProjectorCoachingMarks, HoldAndKillMarksLandOnEachViewAtTheirProjectedPixels) {
  ViewBench bench;
  MarksWindow pane(*bench.app), projector(*bench.app);
  CProjectorViewGroup group;
  bool hasGroup = true;
  bool windowExists = true;
  ProjectorCoachingMarks marks([&]() -> CProjectorViewGroup* { return hasGroup ? &group : nullptr; },
                               [&]() -> CProjectorView* { return windowExists ? projector.view.get() : nullptr; });
  EXPECT_FALSE(marks.HasViews());  // an empty group: no views to mark
  group.Add(pane.view.get());
  group.Add(projector.view.get());
  ASSERT_TRUE(marks.HasViews());
  pane.frame.target = projector.frame.target = 4;

  const float hold[3] = {0.23f, 12.0f, 0.328f};  // the fake engine's plane point: x and z (above the eye)
  const float kill[3] = {-0.4f, 15.0f, 0.0f};
  marks.ResetTrack();
  marks.AddHoldPoint(2, hold);
  marks.AddKillPoint(2, kill);
  marks.SetScoreCounts(4, 1);
  for (CProjectorView* view : {pane.view.get(), projector.view.get()}) {
    ASSERT_EQ(view->ShotCount(), 2);
    const CProjectorView::Shot& first = view->ShotAt(0);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(first.trap, 2);
    EXPECT_EQ(first.target, 4);
    EXPECT_NEAR(first.point.x, 615, 1);
    EXPECT_NEAR(first.point.y, 486, 1);
    EXPECT_EQ(view->ShotAt(1).value, 2);
    EXPECT_NEAR(view->ShotAt(1).point.x, 300, 1);
    EXPECT_NEAR(view->ShotAt(1).point.y, 650, 1);
  }
  marks.ResetTrack();  // every view forgets its marks
  EXPECT_EQ(pane.view->ShotCount(), 0);
  EXPECT_EQ(projector.view->ShotCount(), 0);

  // The projector window's blank screen off (the pane's own stays as it was).
  projector.view->SetBlankScreen(true, true);
  pane.view->SetBlankScreen(true, true);
  marks.BlankScreenOff();
  EXPECT_EQ(projector.view->IdleFlags() & CProjectorView::kIdleScreen, 0u);
  EXPECT_NE(pane.view->IdleFlags() & CProjectorView::kIdleScreen, 0u);

  projector.viewHost.invalidations.clear();
  marks.Redraw(true);
  ASSERT_FALSE(projector.viewHost.invalidations.empty());
  EXPECT_TRUE(projector.viewHost.invalidations.back().now);

  // Without a window or a group nothing is marked and nothing fails.
  windowExists = false;
  hasGroup = false;
  marks.BlankScreenOff();
  marks.AddHoldPoint(1, hold);
  marks.Redraw(false);
  EXPECT_FALSE(marks.HasViews());
  EXPECT_EQ(pane.view->ShotCount(), 0);
}

}  // namespace
