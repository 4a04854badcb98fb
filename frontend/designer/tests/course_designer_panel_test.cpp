// The design view's scrolling, wheel and keys, and the tool panel's tools, Save, Save as and Close,
// on the World with test hosts and a memory file system.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "designer/course_designer_panel_core.h"
#include "designer/layout_design_view_core.h"
#include "designer/scenery_kinds.h"
#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

using vk::testing::MemoryFileSystem;

// ---- the design view ---------------------------------------------------------------------------

struct ViewCase {
  // Shown with a failing comparison, since the cases share one loop and the line of the failure
  // alone does not tell them apart.
  const char* name;
  bool vertical;
  int code;
  // Matters only to the thumb codes; the other cases leave it at 0.
  int thumb;
  ViewRect before;
  float expectLeft;
  float expectTop;
};

// Each case puts the view at a known place, sends one scroll code and compares left and top. The
// top edge is the greater y of a view, so the bottom edge lies at top minus height.
TEST(LayoutDesignViewScroll, LinesUndoneAtTheLimitsPagesClampThumbsAndVerticalNegated) {
  DesignerFixture f;
  // Limits: the default ground, read back to set the cases from.
  auto world = f.Open(L"Stand 0,0,0\r\n");
  const LimitsRect l = world->GetLimitsRect();
  const auto L = static_cast<float>(l.leastX);
  const auto R = static_cast<float>(l.greatestX);
  const auto T = static_cast<float>(l.greatestY);
  const auto B = static_cast<float>(l.leastY);
  // The cases place 20 m views up to 30 m from one limit. The 60 m of ground keeps the opposite
  // limit out of reach, so a case cannot clamp at the wrong side.
  ASSERT_LT(L + 60, R);
  ASSERT_LT(B + 60, T);
  // The world distance of one client unit at the present zoom. It is asked from the world, so the
  // line case holds at whatever zoom the world opens with.
  const float step = world->ZoomUnscaled(1);
  // Lines and pages differ at a limit. From left R - 19 the 20 m view already ends at R + 1, and a
  // line right leaves it there instead of pulling it back. A page right from R - 30 ends at R -
  // 20, which is R less the width. Vertically a page down ends at B + 20, since the view reaches
  // 20 m down from its top.
  const ViewCase cases[] = {
      {"line left inside", false, kScrollLineUp, 0, {0, 10, 20, 20}, 0 - step, 10},
      {"line left past the left undone", false, kScrollLineUp, 0, {L, 10, 20, 20}, L, 10},
      {"line right past the right undone", false, kScrollLineDown, 0, {R - 19, 10, 20, 20}, R - 19, 10},
      {"page left clamps at the left", false, kScrollPageUp, 0, {L + 10, 10, 20, 20}, L, 10},
      {"page right clamps at the right", false, kScrollPageDown, 0, {R - 30, 10, 20, 20}, R - 20, 10},
      {"thumb across", false, kScrollThumbTrack, 7, {0, 10, 20, 20}, world->ZoomUnscaled(7), 10},
      {"line up past the top undone", true, kScrollLineUp, 0, {0, T, 20, 20}, 0, T},
      {"line down past the bottom undone", true, kScrollLineDown, 0, {0, B + 19, 20, 20}, 0, B + 19},
      {"page up clamps at the top", true, kScrollPageUp, 0, {0, T - 10, 20, 20}, 0, T},
      {"page down clamps at the bottom", true, kScrollPageDown, 0, {0, B + 30, 20, 20}, 0, B + 20},
      {"thumb vertical is negated", true, kScrollThumbTrack, 12, {0, 10, 20, 20}, 0, -world->ZoomUnscaled(12)},
      {"other codes change nothing", true, 8, 0, {0, 10, 20, 20}, 0, 10},
  };
  for (const ViewCase& c : cases) {
    // Set anew for each case, so that no case starts from the place where the one before it ended.
    world->SetViewRect(c.before);
    ScrollView(*world, c.vertical, c.code, c.thumb);
    EXPECT_FLOAT_EQ(world->GetViewRect().left, c.expectLeft) << c.name;
    // Both edges are compared in every case, so a horizontal code that also moved the view
    // vertically would fail, and the other way round.
    EXPECT_FLOAT_EQ(world->GetViewRect().top, c.expectTop) << c.name;
  }
  // Half metres show the rounding of the bars' positions: the left -10.5 counts as -10 and the top
  // 20.5 as 21, both upwards. The vertical position is then negated to -21.
  world->SetViewRect({-10.5F, 20.5F, 30, 40});
  const ScrollBarSetting h = HorizontalScrollBar(*world);
  const ScrollBarSetting v = VerticalScrollBar(*world);
  EXPECT_EQ(h.minimum, static_cast<int>(world->ZoomScaled(L)));
  EXPECT_EQ(h.maximum, static_cast<int>(world->ZoomScaled(R)));
  // The page is expected as the view's 30 m plus one, scaled like the limits.
  EXPECT_EQ(h.page, static_cast<int>(world->ZoomScaled(31)));
  EXPECT_EQ(h.position, static_cast<int>(world->ZoomScaled(-10)));
  // A scroll bar's values grow downwards while y grows upwards. Negation makes the top limit the
  // minimum and the bottom limit the maximum.
  EXPECT_EQ(v.minimum, static_cast<int>(world->ZoomScaled(-T)));
  EXPECT_EQ(v.maximum, static_cast<int>(world->ZoomScaled(-B)));
  EXPECT_EQ(v.position, static_cast<int>(world->ZoomScaled(-21)));
  EXPECT_TRUE(h.enabled);
  world->SetViewRect({L, T, R - L, T - B});
  EXPECT_FALSE(HorizontalScrollBar(*world).enabled);  // the page covers the range
}

// The view's width tells the zoom: half the width is one step in. Only two zoom levels exist for
// the wheel, so turning further the same way must leave the width as it is.
TEST(LayoutDesignViewScroll, TheCtrlWheelZoomsOnceThenNothingUntilDown) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Stand 0,0,0\r\n");
  const auto T = static_cast<float>(world->GetLimitsRect().greatestY);
  const float width = world->GetViewRect().width;
  // 120 is one notch of the wheel on Windows, and a positive value means turned away from the
  // user.
  TurnWheel(*world, 120, true, {400, 300});
  EXPECT_TRUE(world->IsZoomedIn());
  EXPECT_FLOAT_EQ(world->GetViewRect().width, width / 2);
  // Two notches in one message, while already zoomed in, still change nothing.
  TurnWheel(*world, 240, true, {400, 300});
  EXPECT_FLOAT_EQ(world->GetViewRect().width, width / 2);
  TurnWheel(*world, -120, true, {400, 300});
  EXPECT_FALSE(world->IsZoomedIn());
  EXPECT_FLOAT_EQ(world->GetViewRect().width, width);
  // Already zoomed out, so a further turn back must not widen the view beyond its first width.
  TurnWheel(*world, -120, true, {400, 300});
  EXPECT_FLOAT_EQ(world->GetViewRect().width, width);
  // Without Ctrl it scrolls by whole metres, undone beyond the top.
  world->SetViewRect({0, 10, 20, 20});
  // 240 is two notches of 120, one metre each: the top goes from 10 to 12.
  TurnWheel(*world, 240, false, {0, 0});
  EXPECT_FLOAT_EQ(world->GetViewRect().top, 12);
  world->SetViewRect({0, T, 20, 20});
  // One notch would put the top at T + 1, so the move is taken back whole and the top stays at T.
  TurnWheel(*world, 120, false, {0, 0});
  EXPECT_FLOAT_EQ(world->GetViewRect().top, T);
}

// With nothing selected the arrow keys ask for a scroll, with a selection they move it. The return
// value tells whether the key was used at all, and the optional tells which of the two happened.
TEST(LayoutDesignViewKeys, ArrowsMoveAMetreOrScrollAndDeleteIsInertOnTheCreationPane) {
  DesignerFixture f;
  auto world = f.OpenShown(L"Stand 5,5,0\r\nTree 1,1,0\r\n");
  // One variable serves all the calls, so PressViewKey has to empty it when a key does not scroll.
  // The check after the stand's move would otherwise find the last arrow's value.
  std::optional<KeyScroll> scroll;
  struct {
    unsigned key;
    bool vertical;
    // The left and up keys share one code, and right and down the other; only the flag for the
    // direction separates them, as in ScrollView.
    int code;
  } const scrolls[] = {{0x25, false, kScrollLineUp},
                       {0x27, false, kScrollLineDown},
                       {0x26, true, kScrollLineUp},
                       {0x28, true, kScrollLineDown}};
  for (const auto& s : scrolls) {
    ASSERT_TRUE(PressViewKey(*world, s.key, scroll));
    ASSERT_TRUE(scroll.has_value());
    EXPECT_EQ(scroll->vertical, s.vertical);
    EXPECT_EQ(scroll->code, s.code);
  }
  // Objects are numbered from 1 in the order of the layout's lines, so the stand is 1 and the tree
  // 2.
  WorldObject* stand = world->GetObjectByNumber(1);
  world->GetSelection().SelectOnly(stand, true);
  ASSERT_TRUE(PressViewKey(*world, 0x27, scroll));
  EXPECT_FALSE(scroll.has_value());
  ASSERT_TRUE(PressViewKey(*world, 0x26, scroll));
  // The right key took the stand from (5, 5) to (6, 5) and the up key to (6, 6): up adds to y.
  EXPECT_FLOAT_EQ(stand->GetPosition2D().x, 6);
  EXPECT_FLOAT_EQ(stand->GetPosition2D().y, 6);
  // False leaves the key to others, unlike Delete below, which is used up even where it deletes
  // nothing.
  EXPECT_FALSE(PressViewKey(*world, 'A', scroll));
  // While a target is being made, its stand and traps must not vanish under it. The key is taken,
  // but both objects stay.
  f.sideBar.pane = kPaneTargetCreation;
  ASSERT_TRUE(PressViewKey(*world, 0x2E, scroll));
  EXPECT_EQ(world->GetObjectCount(), 2);
  f.sideBar.pane = kPanelTargetList;
  // Read before the key, because earlier steps may have rebuilt the preview too; only the one
  // rebuild of the deletion is counted.
  const int rebuilds = f.sideBar.previewRebuilds;
  ASSERT_TRUE(PressViewKey(*world, 0x2E, scroll));
  // The selected stand is gone and the tree is left.
  EXPECT_EQ(world->GetObjectCount(), 1);
  EXPECT_EQ(f.sideBar.previewRebuilds, rebuilds + 1);
}

// ---- the tool panel ----------------------------------------------------------------------------

class PanelWindow : public DesignerPanelWindow {
 public:
  std::deque<int> answers;  // then Yes
  std::vector<Box> boxes;
  // The tests set measuring, finished and overControl to steer the panel, while captured follows
  // the panel's own calls.
  bool captured = false, measuring = false, finished = false, overControl = false;
  int presses = 0, previews = 0, invalidations = 0, switchedBack = 0, nameShows = 0;
  std::vector<std::pair<int, bool>> pictures;

  // The number makes each text recognisable: a test compares the first eight characters, such as
  // "text 403". The marks !1 and !2 are left for the panel to fill, as the check of text 405
  // shows.
  CString Text(int id) override {
    CString t;
    t.Format(L"text %d !1 !2", id);
    return t;
  }
  // The box is recorded before the answer is chosen, so a box the test did not expect still shows
  // up in boxes. It would not block, because an empty queue answers Yes.
  int Ask(const CString& text, const CString& caption, unsigned style) override {
    boxes.push_back({std::wstring(text.View()), std::wstring(caption.View()), style});
    if (answers.empty()) return kAnswerYes;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void CaptureMouse() override { captured = true; }
  void ReleaseMouse() override { captured = false; }
  void ShowToolPicture(int control, bool highlighted) override { pictures.emplace_back(control, highlighted); }
  bool IsCursorOverControl(int) override { return overControl; }
  void InjectPress() override { ++presses; }
  void DrawPreview(const WorldObject&, PlanPoint) override { ++previews; }
  void InvalidateCanvas() override { ++invalidations; }
  void SwitchSideBarBack() override { ++switchedBack; }
  bool IsMeasuring() override { return measuring; }
  bool MeasuringFinished() override { return finished; }
  void OpenMeasuring() override { measuring = true; }
  void CloseMeasuring() override { measuring = false; }
  void ShowNameAndDescription() override { ++nameShows; }
  // The kind is the index into the names, so their order must match the kKind constants and a kind
  // must be from 1 to 7. The object starts at the origin; the panel gives it its place when it is
  // dropped.
  std::unique_ptr<WorldObject> MakeObject(int kind) override {
    static const wchar_t* const kNames[] = {L"", L"Trap", L"Stand", L"Tree", L"Hill", L"Fence", L"Wall", L"Game"};
    return WorldObject::CreateFromLine(CString(kNames[kind]) + L" 0,0,0");
  }
};

// The frame's answers are fixed so that nothing holds the panel back. What the tests look at are
// the titles set and the closes posted.
class PanelFrame : public DesignerFrame {
 public:
  std::vector<std::wstring> titles;
  std::vector<bool> closes;  // withoutTargets of each close
  // Not owned. A test that makes the panel read the loaded layout has to point this at one first,
  // since GetLoadedLayout dereferences it.
  CWorldDefinition* layout = nullptr;
  CWorldDefinition& GetLoadedLayout() override { return *layout; }
  int GetCurrentTarget() const override { return 1; }
  bool SelectTarget(int) override { return true; }
  bool PrepareLaunch() override { return true; }
  bool AreFlightsOver() override { return true; }
  void EndTarget() override {}    // nothing to do: the panel never ends a target
  void StopFlights() override {}  // nothing to do: the panel never launches
  CString GetStationName() override { return L""; }
  void SetLayoutTitle(const CString& name) override { titles.emplace_back(name.View()); }
  void PostRelease() override {}  // nothing to do: the panel never releases
  void PostCloseDesigner(bool withoutTargets) override { closes.push_back(withoutTargets); }
};

// The order of the members counts: window and frame exist before the panel that takes them by
// reference, and files comes from the base and is older still.
struct PanelFixture : DesignerFixture {
  PanelWindow window;
  PanelFrame frame;
  CourseDesignerPanelCore panel{window, frame, files};
  std::unique_ptr<World> world;

  // The name becomes the layout's name, and Save derives the file's name from it: "My course" is
  // written to My-course.wdf.
  void Show(const wchar_t* text, const wchar_t* name = L"My course") {
    world = std::make_unique<World>(Services(), name, text, World::kOpenText);
    world->AttachWindows(&windows);
    // Without an area there is no scale between metres and pixels, which CursorAt needs. It also
    // sets what lies outside the view, such as the tests' point (1000, 1000).
    world->OnLayoutArea({0, 0, 800, 600});
    panel.SetWorld(world.get());
  }
  // Takes metres and only places the cursor. The panel learns of it with the next MouseMove or
  // ButtonUp, so the call has to come before them.
  void CursorAt(PlanPoint p) {
    const ClientPoint c = world->WorldToClient(p.x, p.y);
    view.cursor = c;
  }
  CString Path(const wchar_t* file) { return CString(kLayouts) + L"\\" + file; }
};

// The target keeps Close from asking 404. The text starts with a stand, whereas WriteLayout starts
// with "#", so it differs from what Save writes.
constexpr const wchar_t* kPanelLayout = L"Stand 0,0,0\r\nTrap 5,5,0\r\n#Target \"A\",1,2,0\r\n";

// Follows one tool through its two ways of placing, click and click or drag, and through a drop
// outside the view. The object count shows what reached the world, and GetDragState which way the
// panel took.
TEST(DesignerTools, ClickClickDragCtrlKeepsAndADropOutsideDiscards) {
  PanelFixture f;
  f.Show(L"Stand 0,0,0\r\n");
  const int before = f.world->GetObjectCount();
  // Click on the tool without moving, then click on the canvas.
  f.CursorAt({0, 0});
  f.panel.PressTool(kToolTree);
  EXPECT_TRUE(f.window.captured);
  EXPECT_EQ(f.window.pictures.back(), std::make_pair(kToolTree, true));
  // The button comes up where it went down, so this is not yet a drop: the tool stays in hand in
  // state 1 and the world gets no object.
  f.panel.ButtonUp();
  EXPECT_EQ(f.panel.GetDragState(), 1);
  EXPECT_EQ(f.world->GetObjectCount(), before);
  f.CursorAt({3, 4});
  f.panel.MouseMove();
  f.panel.ButtonUp();
  ASSERT_EQ(f.world->GetObjectCount(), before + 1);
  // A new object is numbered last, so it is found at the old count plus one.
  WorldObject* tree = f.world->GetObjectByNumber(before + 1);
  EXPECT_EQ(tree->GetKind(), kKindTree);
  // The place went from metres to client coordinates and back, so it is compared with a tolerance.
  EXPECT_NEAR(tree->GetPosition2D().x, 3, 0.1);
  EXPECT_NEAR(tree->GetPosition2D().y, 4, 0.1);
  EXPECT_EQ(f.world->GetSelection().Selected(), std::vector<WorldObject*>{tree});
  EXPECT_FALSE(f.window.captured);
  EXPECT_EQ(f.panel.GetToolKind(), 0);
  EXPECT_EQ(f.window.pictures.back(), std::make_pair(kToolTree, false));
  EXPECT_EQ(f.view.focus, 1);  // a click-click gives the design view the keys
  // A drag: more than 5 px makes state 2 and draws the outline.
  f.CursorAt({0, 0});
  f.panel.PressTool(kToolStand);
  f.CursorAt({-6, 2});
  f.panel.MouseMove();
  EXPECT_EQ(f.panel.GetDragState(), 2);
  EXPECT_GT(f.window.previews, 0);
  // Ctrl held: placed, and the tool stays with a new object of the kind.
  f.view.ctrl = true;
  f.panel.ButtonUp();
  EXPECT_EQ(f.world->GetObjectCount(), before + 2);
  EXPECT_EQ(f.panel.GetToolKind(), kKindStand);
  // Checked apart from the kind: the placed stand now belongs to the world, so the next one has to
  // be a fresh object.
  ASSERT_NE(f.panel.GetToolObject(), nullptr);
  f.view.ctrl = false;
  // Dropped outside the view: discarded, a press injected for the window there.
  f.CursorAt({1000, 1000});
  f.panel.MouseMove();
  f.panel.ButtonUp();
  // The count stays at two more than at the start: the object in hand was dropped without entering
  // the world.
  EXPECT_EQ(f.world->GetObjectCount(), before + 2);
  EXPECT_EQ(f.window.presses, 1);
  EXPECT_EQ(f.panel.GetToolKind(), 0);
  // Over its own control no press is injected.
  f.panel.PressTool(kToolStand);
  f.CursorAt({1000, 1000});
  f.panel.MouseMove();
  f.window.overControl = true;
  f.panel.ButtonUp();
  // Still the one press of the drop before. Here the release hit the tool's own control, where a
  // press would pick the tool up again.
  EXPECT_EQ(f.window.presses, 1);
}

// Targets with a game and targets with traps do not share a layout here, so taking up a trap first
// asks whether the game targets may go.
TEST(DesignerTools, ATrapIntoGameTargetsAsks403YesClearsNoKeeps) {
  PanelFixture f;
  f.Show(L"Stand 0,0,0\r\n#Game 5,5,0\r\n#Flight f\r\n#Target \"A\",1,1,0\r\n");
  // Makes sure the layout text really gave a game target; without one no question would be due.
  ASSERT_TRUE(f.world->HasGameTargets());
  f.window.answers = {kAnswerNo};
  f.panel.PressTool(kToolTrap);
  ASSERT_EQ(f.window.boxes.size(), 1U);
  EXPECT_EQ(f.window.boxes[0].text.substr(0, 8), L"text 403");
  // The second button, No, is the default, because Yes removes the layout's targets.
  EXPECT_EQ(f.window.boxes[0].style, kBoxYesNo | kBoxIconWarning | kBoxDefaultSecond);
  // After No the press has no effect: no tool in hand and the target still there.
  EXPECT_EQ(f.panel.GetToolKind(), 0);
  EXPECT_EQ(f.world->GetTargetCount(), 1);
  f.window.answers = {kAnswerYes};
  f.panel.PressTool(kToolTrap);
  EXPECT_EQ(f.world->GetTargetCount(), 0);
  // The trap in hand is not yet part of the world. It becomes one only when dropped, so the list
  // is empty although the tool is active.
  EXPECT_TRUE(f.world->ObjectsOfKind(kKindTrap).empty());
  EXPECT_EQ(f.panel.GetToolKind(), kKindTrap);
}

// A rename goes in three steps: ask if the new name is taken, write the new file, remove the old
// one. Stopping after any step must leave at least one whole file.
TEST(DesignerSave, ARenameAsksBeforeOverwritingAndDeletesTheOldFileOnlyAfterwards) {
  PanelFixture f;
  f.files.AddFolder(DesignerFixture::kLayouts);
  f.Show(kPanelLayout);
  ASSERT_TRUE(f.panel.Save());
  // The file holds exactly the UTF-8 form of WriteLayout, which later lets Close tell a changed
  // layout from a saved one.
  EXPECT_EQ(f.files.Bytes(f.Path(L"My-course.wdf")), f.world->WriteLayout().ToUtf8());
  EXPECT_EQ(f.files.Bytes(f.Path(L"My-course.wdf")).substr(0, 1), "#");  // no byte-order mark
  EXPECT_EQ(f.frame.titles.back(), L"My course");
  // Renamed onto an existing file: No keeps everything.
  f.files.AddFile(f.Path(L"Other.wdf"), "old");
  // Changes only the world's name. The panel still holds My-course.wdf as its current file, and
  // that difference makes the next Save a rename.
  f.world->SetLayoutName(L"Other");
  f.window.answers = {kAnswerNo};
  EXPECT_FALSE(f.panel.Save());
  EXPECT_EQ(f.files.Bytes(f.Path(L"Other.wdf")), "old");
  EXPECT_TRUE(f.files.HasFile(f.Path(L"My-course.wdf")));
  // Yes: the new file written, then the old name removed.
  f.files.log.clear();
  f.window.answers = {kAnswerYes};
  EXPECT_TRUE(f.panel.Save());
  EXPECT_EQ(f.files.Bytes(f.Path(L"Other.wdf")), f.world->WriteLayout().ToUtf8());
  EXPECT_FALSE(f.files.HasFile(f.Path(L"My-course.wdf")));
  ASSERT_FALSE(f.files.log.empty());
  // The removal is the last operation logged, so the new file was complete before the old one
  // went.
  EXPECT_EQ(f.files.log.back().first, MemoryFileSystem::Op::Remove);
  EXPECT_EQ(f.panel.GetCurrentFile(), f.Path(L"Other.wdf"));
}

TEST(DesignerSave, SaveAsKeepsTheOldFileAndRefusesNamesLeavingTheFolder) {
  PanelFixture f;
  f.files.AddFolder(DesignerFixture::kLayouts);
  f.Show(kPanelLayout);
  ASSERT_TRUE(f.panel.Save());
  // Each name holds a path separator, a drive's colon or another character Windows forbids in file
  // names, or is empty. All are refused before anything is written.
  for (const wchar_t* bad : {L"..\\up", L"a/b", L"c:d", L"x*", L"q?", L"\"n\"", L"<a", L"b>", L"p|q", L""})
    EXPECT_FALSE(f.panel.SaveAs(bad)) << std::wstring(bad);
  // A refused name must not stay behind in the world, or the next plain Save would use it.
  EXPECT_EQ(f.world->GetLayoutName(), CString(L"My course"));
  ASSERT_TRUE(f.panel.SaveAs(L"Second one"));
  EXPECT_TRUE(f.files.HasFile(f.Path(L"My-course.wdf")));
  EXPECT_TRUE(f.files.HasFile(f.Path(L"Second-one.wdf")));
  // Neither the refusals nor the two saves to free names asked or reported anything through a box.
  EXPECT_EQ(f.window.boxes.size(), 0U);
  // Save as onto an existing file asks; No leaves the name.
  f.window.answers = {kAnswerNo};
  // "My course" leads to My-course.wdf, which Save as left in place, so the question comes up.
  EXPECT_FALSE(f.panel.SaveAs(L"My course"));
  EXPECT_EQ(f.world->GetLayoutName(), CString(L"Second one"));
}

// Makes one step of the save fail and checks that nothing moved on: neither the files, the panel's
// current file, the title nor the designer. The same save must then succeed once the fault is
// gone.
TEST(DesignerSave, AFailingWriteKeepsFileTitleAndDesignerAndIsReported) {
  PanelFixture f;
  f.files.AddFolder(DesignerFixture::kLayouts);
  f.Show(kPanelLayout);
  ASSERT_TRUE(f.panel.Save());
  const std::string saved = f.files.Bytes(f.Path(L"My-course.wdf"));
  f.world->SetLayoutName(L"Renamed");
  f.world->GetObjectByNumber(1)->MoveTo(9, 9, 0);
  // Only the replacing step fails, with code 5; the steps before it succeed. The new name must
  // still not appear, since the file takes it in that step.
  f.files.fault = [](MemoryFileSystem::Op op, const CString&) { return op == MemoryFileSystem::Op::Replace ? 5 : 0; };
  const size_t titles = f.frame.titles.size();
  EXPECT_FALSE(f.panel.Save());
  EXPECT_EQ(f.files.Bytes(f.Path(L"My-course.wdf")), saved);  // the old name is not deleted
  EXPECT_FALSE(f.files.HasFile(f.Path(L"Renamed.wdf")));
  EXPECT_EQ(f.panel.GetCurrentFile(), f.Path(L"My-course.wdf"));
  EXPECT_EQ(f.frame.titles.size(), titles);
  ASSERT_EQ(f.window.boxes.size(), 1U);
  // The path went into !1 and the file system's code 5 into !2.
  EXPECT_EQ(f.window.boxes[0].text, L"text 405 " + std::wstring(f.Path(L"Renamed.wdf").View()) + L" 5");
  // Close with Yes: the save fails again, the designer stays.
  f.window.answers = {kAnswerYes};
  // The queued Yes answers the question whether to save. The save fails again, its report gets the
  // Yes of the empty queue, and Close must return false with the edits still in the world.
  EXPECT_FALSE(f.panel.Close());
  EXPECT_TRUE(f.frame.closes.empty());
  // Once the disk works, Yes saves and closes.
  f.files.fault = nullptr;
  f.window.answers = {kAnswerYes};
  EXPECT_TRUE(f.panel.Close());
  // One close, with false because the layout has a target.
  EXPECT_EQ(f.frame.closes, std::vector<bool>{false});
  EXPECT_TRUE(f.files.HasFile(f.Path(L"Renamed.wdf")));
  // The successful save finished the rename that failed before, including the removal of the old
  // file.
  EXPECT_FALSE(f.files.HasFile(f.Path(L"My-course.wdf")));
}

// Close asks at most one question in these cases: 401 when the layout differs from its file or has
// none, 404 when it has no targets. The last two cases are saved first, so that only 404 is left
// to ask.
TEST(DesignerClose, UnchangedClosesSilentlyChangedAsks401NoTargetsAsks404) {
  struct Case {
    const char* name;
    const wchar_t* layout;
    // Save runs before the change, so change with save gives a layout that differs from its file.
    bool save;
    bool change;
    int answer;
    int box;  // 0 none
    bool closed;
    bool withoutTargets;
  };
  const Case cases[] = {
      {"saved, unchanged", kPanelLayout, true, false, kAnswerYes, 0, true, false},
      {"changed, No", kPanelLayout, true, true, kAnswerNo, 401, true, false},
      {"changed, Cancel", kPanelLayout, true, true, kAnswerCancel, 401, false, false},
      {"never saved", kPanelLayout, false, false, kAnswerNo, 401, true, false},
      {"no targets, OK", L"Stand 0,0,0\r\n", true, false, kAnswerOk, 404, true, true},
      {"no targets, Cancel", L"Stand 0,0,0\r\n", true, false, kAnswerCancel, 404, false, false},
  };
  for (const Case& c : cases) {
    PanelFixture f;
    f.files.AddFolder(DesignerFixture::kLayouts);
    f.Show(c.layout);
    if (c.save) ASSERT_TRUE(f.panel.Save()) << c.name;
    if (c.change) f.world->GetObjectByNumber(1)->MoveTo(3, 3, 0);
    // Just one answer is queued. A second box would be answered Yes, and the count of boxes below
    // would show it.
    f.window.answers = {c.answer};
    EXPECT_EQ(f.panel.Close(), c.closed) << c.name;
    if (c.box == 0) {
      EXPECT_TRUE(f.window.boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(f.window.boxes.size(), 1U) << c.name;
      EXPECT_EQ(f.window.boxes[0].text.substr(0, 8), L"text " + std::to_wstring(c.box)) << c.name;
      // Box 404 makes Cancel the default. Box 401 names no default, so its first button, Yes, has
      // it.
      const unsigned style =
          c.box == 404 ? (kBoxOkCancel | kBoxIconWarning | kBoxDefaultSecond) : (kBoxYesNoCancel | kBoxIconWarning);
      EXPECT_EQ(f.window.boxes[0].style, style) << c.name;
    }
    if (c.closed) {
      EXPECT_EQ(f.frame.closes, std::vector<bool>{c.withoutTargets}) << c.name;
    } else {
      EXPECT_TRUE(f.frame.closes.empty()) << c.name;
    }
  }
}

// A file the designer writes differently from how it reads (its own older form, hand-written
// spacing) is unchanged until the user edits the layout; a file changed on disk meanwhile is not.
TEST(DesignerClose, AFileReadInAnotherFormIsUnchangedUntilEdited) {
  // The same text as kPanelLayout, so the world is opened from just what the file holds.
  const std::string onDisk = "Stand 0,0,0\r\nTrap 5,5,0\r\n#Target \"A\",1,2,0\r\n";
  struct Case {
    const char* name;
    bool edit;
    bool fileChangedMeanwhile;
    int box;  // 0 none
  };
  const Case cases[] = {
      {"opened and closed", false, false, 0},
      {"edited", true, false, 401},
      {"file changed by another program", false, true, 401},
  };
  for (const Case& c : cases) {
    PanelFixture f;
    f.files.AddFolder(DesignerFixture::kLayouts);
    // The file is there before the world is shown, so the panel can compare with the form it was
    // read in.
    f.files.AddFile(f.Path(L"My-course.wdf"), onDisk);
    f.Show(kPanelLayout);
    // If the writer gave the same bytes, the first case would pass even with a plain comparison of
    // file and WriteLayout.
    ASSERT_NE(f.world->WriteLayout().ToUtf8(), onDisk) << "the fixture needs a file in another form";
    if (c.edit) f.world->GetObjectByNumber(1)->MoveTo(3, 3, 0);
    // Adding the path again replaces its bytes: the world is unedited, yet the file no longer
    // holds what was read.
    if (c.fileChangedMeanwhile) f.files.AddFile(f.Path(L"My-course.wdf"), onDisk + "Tree 1,1,0\r\n");
    // No closes without saving, so Close returns true in all three cases and only the boxes
    // differ. The first case never uses the answer.
    f.window.answers = {kAnswerNo};
    EXPECT_TRUE(f.panel.Close()) << c.name;
    if (c.box == 0) {
      EXPECT_TRUE(f.window.boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(f.window.boxes.size(), 1U) << c.name;
      EXPECT_EQ(f.window.boxes[0].text.substr(0, 8), L"text " + std::to_wstring(c.box)) << c.name;
    }
  }
}

}  // namespace
}  // namespace designer::testing

namespace designer::testing {
namespace {

// The layout the chooser's New Layout opens: what the designer writes of one stand, one trap and
// one target, read back to the same text.
TEST(DesignerNewLayout, TheShippedNewLayoutIsWhatTheDesignerWrites) {
  DesignerFixture f;
  TestTrapEngines engines;
  // The stand's maker is taken out before RegisterSceneryKinds runs, so that the file's stand is
  // made by the real scenery kind.
  WorldObject::UnregisterMaker(L"stand");
  RegisterSceneryKinds();
  std::string bytes;
  {
    // Binary mode keeps the line ends as they are on disk; the comparison at the end is byte for
    // byte.
    FILE* file = std::fopen(VK_TEST_SOURCE_DIR "/../../content/Layouts4/new-layout.wdf", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  ASSERT_FALSE(bytes.empty());
  // 0xEF starts the UTF-8 byte-order mark. The cast is needed because a plain char may be signed,
  // and then would never equal 0xEF.
  EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF) << "no byte-order mark";
  f.files.AddFile(L"C:\\Velkora\\Layouts4\\new-layout.wdf", bytes);
  World world(f.Services(), L"C:\\Velkora\\Layouts4\\new-layout.wdf", L"", World::kOpenFile);
  EXPECT_EQ(world.GetLayoutName(), CString(L"new layout (Custom)"));
  EXPECT_EQ(world.ObjectsOfKind(kKindStand).size(), 1U);
  EXPECT_EQ(world.ObjectsOfKind(kKindTrap).size(), 1U);
  ASSERT_EQ(world.GetTargetCount(), 1);
  EXPECT_TRUE(IsValidTargetComposition(*world.GetTarget(1)));
  // Read and written again without a change. An edit to the writer or to the shipped file alone
  // breaks this, so the two have to change together.
  EXPECT_EQ(world.WriteLayout().ToUtf8(), bytes);
  EXPECT_NE(bytes.find("editable"), std::string::npos);
}

}  // namespace
}  // namespace designer::testing
