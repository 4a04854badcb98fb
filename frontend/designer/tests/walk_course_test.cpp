// The course walk: target by target or over the preview list, the pause without a launch, the
// launch and the wait for the flights, an entry without a target, a failed launch, the finish
// and the user's stop, each as the main window sees it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/world_definition.h"
#include "designer/walk_course.h"
#include "memory_platform.h"

namespace designer {
namespace {

struct RecordingWalkFrame : WalkFrame {
  int current = 7;
  bool moving = false, prepares = true, flightsOver = false;
  std::vector<std::string> calls;
  std::vector<std::wstring> statusTexts, projector, caret;

  int GetCurrentTarget() const override { return current; }
  bool SelectTarget(int number) override {
    calls.push_back("select " + std::to_string(number));
    current = number;
    return true;
  }
  bool PrepareLaunch() override {
    calls.emplace_back("prepare");
    return prepares;
  }
  bool AreFlightsOver() override { return flightsOver; }
  void EndTarget() override { calls.emplace_back("end"); }
  CString GetStationName() override { return L"Station now"; }
  void PostRelease() override { calls.emplace_back("release"); }
  bool IsViewMoving() override { return moving; }
  void SetViewStatusText(const CString& text) override { statusTexts.emplace_back(text.View()); }
  void RepaintView() override { calls.emplace_back("repaint"); }
  void SelectScoreCardEntry(const CString& name) override { caret.emplace_back(name.View()); }
  void RepaintScoreCard() override { calls.emplace_back("card"); }
  void ShowOnProjector(const CString& text) override { projector.emplace_back(text.View()); }
  CString WalkMessage(unsigned n, const CString& target, const CString& station) override {
    return CString(std::to_wstring(n).c_str()) + L":" + target + L" from " + station;
  }
};

struct WalkFixture {
  vk::testing::StartedApp started;
  std::unique_ptr<CWorldDefinition> layout = std::make_unique<CWorldDefinition>(*started.app);
  RecordingWalkFrame frame;
  CWalkCourse walk;

  void Stand(const wchar_t* name) { wcscpy(layout->AddStand()->name, name); }
  void Target(const wchar_t* name, int stand) {
    ::LayoutTarget* t = layout->AddTarget();
    wcscpy(t->name, name);
    t->stand = stand;
  }
  void Preview(const wchar_t* name, int target, int word) {
    ::LayoutTarget* p = layout->AddPreview();
    wcscpy(p->name, name);
    p->stand = target;
    p->markedTrap = word;
    p->kind = 0;
  }
};

TEST(DesignerWalk, ALayoutWithoutTargetsFinishesAtTheFirstTick) {
  WalkFixture f;
  EXPECT_EQ(f.walk.Start(f.frame, *f.layout, 0), 1000);
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkFinished);
  EXPECT_EQ(f.walk.GetCurrentTargetRecord(), nullptr);
  f.frame.calls.clear();
  EXPECT_EQ(f.walk.Step(), 2);
  // The target current before the walk again, the caret at the main window's station.
  EXPECT_EQ(f.frame.calls, (std::vector<std::string>{"select 7", "repaint", "card"}));
  EXPECT_EQ(f.frame.caret.back(), L"Station now");
}

TEST(DesignerWalk, TargetsInTurnWithAndWithoutLaunches) {
  WalkFixture f;
  f.Stand(L"North");
  f.Stand(L"South");
  f.Target(L"High", 2);
  f.Target(L"Low", 1);
  f.frame.moving = true;
  f.walk.Start(f.frame, *f.layout, CWalkCourse::kWalkLaunchEach);
  EXPECT_EQ(f.walk.GetText(), CString(L"High"));
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkMoving);
  EXPECT_EQ(f.frame.current, 1);
  ASSERT_NE(f.walk.GetCurrentTargetRecord(), nullptr);
  // Waits while the view moves.
  EXPECT_EQ(f.walk.Step(), 0);
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkMoving);
  f.frame.moving = false;
  EXPECT_EQ(f.walk.Step(), 0);
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkPrepare);
  EXPECT_EQ(f.frame.statusTexts.back(), L"1:High from South");
  EXPECT_EQ(f.frame.projector.back(), L"1:High from South");
  EXPECT_EQ(f.frame.caret.back(), L"High");
  // Prepared, released, waiting for the flights.
  f.walk.Step();
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkLaunch);
  f.walk.Step();
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkWaiting);
  EXPECT_EQ(f.frame.calls.back(), "release");
  f.walk.Step();
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkWaiting);
  f.frame.flightsOver = true;
  f.walk.Step();
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkPause);
  EXPECT_EQ(f.frame.calls.back(), "end");
  // A failed preparation pauses once and goes on to the next target.
  f.frame.prepares = false;
  f.walk.Step();  // pause -> next
  f.walk.Step();  // next: "Low"
  EXPECT_EQ(f.walk.GetText(), CString(L"Low"));
  EXPECT_EQ(f.frame.current, 2);
  f.walk.Step();  // shown
  f.walk.Step();  // prepare fails
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkPause);
  f.walk.Step();
  f.walk.Step();
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkFinished);
  EXPECT_EQ(f.walk.Step(), 2);
  EXPECT_EQ(f.frame.current, 7);
}

TEST(DesignerWalk, APreviewEntryWithoutATargetPausesAndAStopEndsWithThree) {
  WalkFixture f;
  f.Stand(L"North");
  f.Target(L"High", 1);
  f.Preview(L"Overview", 0, 0);  // no target
  f.Preview(L"See high", 1, 0);
  f.Preview(L"Marked", 1, 3);  // a word not 0: no target
  f.walk.Start(f.frame, *f.layout, CWalkCourse::kWalkPreviews);
  EXPECT_EQ(f.walk.GetText(), CString(L"Overview"));
  EXPECT_EQ(f.frame.current, 7);  // nothing selected
  EXPECT_EQ(f.walk.GetCurrentTargetRecord(), nullptr);
  f.walk.Step();
  EXPECT_EQ(f.walk.GetState(), CWalkCourse::kWalkPause);
  // The text names target number index when the entry names none.
  EXPECT_EQ(f.frame.statusTexts.back(), L"1:High from North");
  f.walk.Step();
  f.walk.Step();
  EXPECT_EQ(f.walk.GetText(), CString(L"See high"));
  EXPECT_EQ(f.frame.current, 1);
  ASSERT_NE(f.walk.GetCurrentTargetRecord(), nullptr);
  EXPECT_EQ(CString(f.walk.GetCurrentTargetRecord()->name), CString(L"High"));
  f.walk.Step();
  f.walk.Step();
  f.walk.Step();
  EXPECT_EQ(f.walk.GetText(), CString(L"Marked"));
  EXPECT_EQ(f.walk.GetCurrentTargetRecord(), nullptr);

  // A stop while the flights fly: the next tick ends the target and gives the saved one back.
  WalkFixture g;
  g.Stand(L"North");
  g.Target(L"High", 1);
  g.walk.Start(g.frame, *g.layout, CWalkCourse::kWalkLaunchEach);
  for (int i = 0; i < 3; ++i) g.walk.Step();
  ASSERT_EQ(g.walk.GetState(), CWalkCourse::kWalkWaiting);
  g.walk.Stop();
  EXPECT_EQ(g.walk.GetState(), CWalkCourse::kWalkStopped);
  EXPECT_EQ(g.frame.statusTexts.back(), L"");
  EXPECT_EQ(g.frame.caret.back(), L"Station now");
  g.frame.calls.clear();
  EXPECT_EQ(g.walk.Step(), 3);
  EXPECT_EQ(g.frame.calls, (std::vector<std::string>{"end", "select 7", "repaint"}));
  EXPECT_EQ(g.walk.RestoreIfStopped(), 1);
  EXPECT_EQ(g.frame.current, 7);
  // A walk that finished has nothing to restore.
  EXPECT_EQ(f.walk.RestoreIfStopped(), 0);
}

}  // namespace
}  // namespace designer
