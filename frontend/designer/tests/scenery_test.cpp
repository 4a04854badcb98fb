// The scenery kinds on the course designer's World: their layout lines both ways, their
// outlines and hit parts, the drags of their handles and ends with the undo step each records,
// the height slider's values and its end latch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "designer/fence.h"
#include "designer/height_slider.h"
#include "designer/hill.h"
#include "designer/scenery_kinds.h"
#include "designer/stand.h"
#include "designer/tree.h"
#include "designer/wall.h"
#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

std::wstring W(const CString& s) { return std::wstring(s.View()); }

// A World of the real scenery kinds, with windows whose messages reach the objects, over a view of
// 100 x 75 m at 8 pixels a metre (client x = (x + 50) * 8, y = (37.5 - y) * 8).
struct Scenery {
  DesignerFixture f;
  std::unique_ptr<World> world;

  explicit Scenery(const wchar_t* text = L"") {
    RegisterSceneryKinds();
    f.windows.deliver = true;
    world = f.Open(text);
    world->AttachWindows(&f.windows);
    world->SetViewRect({-50, 37.5F, 100, 75});
  }
  template <typename T>
  T* Object(int number) const {
    return dynamic_cast<T*>(world->GetObjectByNumber(number));
  }
  void CursorAt(float x, float y) { f.view.cursor = world->WorldToClient(x, y); }
  // Hit test, press, moves and release at world points, as the object's window gets them.
  void Press(WorldObject& object, float x, float y) {
    CursorAt(x, y);
    ASSERT_EQ(object.HitTest(world->GetCursorWorldPoint()), 1) << x << "," << y;
    object.OnMouseDown();
  }
  void MoveTo(WorldObject& object, float x, float y) {
    CursorAt(x, y);
    object.OnMouseMove();
  }
  void Release(WorldObject& object, float x, float y) {
    MoveTo(object, x, y);
    object.OnMouseUp();
    // The selection's own drag, which a press outside the handles starts, ends too.
    if (world->GetSelection().IsDragging()) world->GetSelection().OnLButtonUp();
  }
  void SelectOnly(WorldObject* object) { world->GetSelection().SelectOnly(object, true); }
  // Steps up to the current one (an undo goes back one).
  int Steps() const { return world->GetUndoIndex() + 1; }
};

// ---- height slider -----------------------------------------------------------------------------

TEST(DesignerHeightSlider, OneEndPerThumbDragAndEveryOtherKeyboardStep) {
  Scenery s(L"Tree 0,0,0,8\r\n");
  HeightSlider& slider = *s.Object<Tree>(1)->GetSlider();
  slider.SetRange(0, 35);
  // A thumb drag: ongoing tracks, then TB_THUMBPOSITION ends it and TB_ENDTRACK is silent.
  constexpr int kThumbTrack = 5;
  constexpr int kLineDown = 1;
  auto r = slider.OnScroll(kThumbTrack, 30);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->value, 5);
  EXPECT_FALSE(r->complete);
  r = slider.OnScroll(HeightSlider::kThumbPosition, 25);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->complete);
  EXPECT_EQ(r->value, 10);
  EXPECT_FALSE(slider.OnScroll(HeightSlider::kEndTrack, 25));
  // Keyboard steps: each an ongoing change and a TB_ENDTRACK; only every other one ends.
  const bool expectedEnds[] = {true, false, true, false};
  for (bool end : expectedEnds) {
    r = slider.OnScroll(kLineDown, 26);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->complete);
    EXPECT_EQ(slider.OnScroll(HeightSlider::kEndTrack, 26).has_value(), end);
  }
  // Beyond the range the trackbar keeps the position in it.
  slider.SetValue(99);
  EXPECT_EQ(slider.GetValue(), 35);
  slider.SetValue(-4);
  EXPECT_EQ(slider.GetValue(), 0);
}

TEST(DesignerHeightSlider, AnchorModes) {
  Scenery s(L"Tree 0,0,0,8\r\n");
  HeightSlider& slider = *s.Object<Tree>(1)->GetSlider();
  EXPECT_EQ(slider.SetAnchor(10, 20, 0), 1);
  EXPECT_FLOAT_EQ(slider.GetAnchor().x, 10.625F);  // five pixels at 8 a metre
  EXPECT_FLOAT_EQ(slider.GetAnchor().y, 19.375F);
  slider.SetAnchor(3, 4, 1);
  EXPECT_FLOAT_EQ(slider.GetAnchor().x, 3);
  EXPECT_FLOAT_EQ(slider.GetAnchor().y, 4);
  for (int mode : {2, 7}) {
    slider.SetAnchor(-9, -9, mode);
    EXPECT_FLOAT_EQ(slider.GetAnchor().x, 3);
    EXPECT_FLOAT_EQ(slider.GetAnchor().y, 4);
  }
  const float dx = 1.5F;
  slider.OnMoved(&dx, nullptr);
  EXPECT_FLOAT_EQ(slider.GetAnchor().x, 4.5F);
  EXPECT_FLOAT_EQ(slider.GetAnchor().y, 4);
}

TEST(DesignerHeightSlider, ValueTexts) {
  EXPECT_EQ(W(HeightText(3.25F, false)), L"3.25m");
  EXPECT_EQ(W(HeightText(1, true)), L"3.28'");
  EXPECT_EQ(W(LengthText(10, true)), L"10.94yd");
  EXPECT_EQ(W(ThicknessText(1, true)), L"39.37\"");
  EXPECT_EQ(W(ThicknessText(1, false)), L"1.00m");
}

// ---- stand -------------------------------------------------------------------------------------

TEST(DesignerStand, LineRoundTripsAndBadLinesGiveNoStand) {
  const wchar_t* line = L"Stand \"A, B\",1.00,2.00,0.50,360.00: DrawStand 1.00,2.00,0.50,360.00,1: \r\n";
  Scenery s(line);
  auto* stand = s.Object<Stand>(1);
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(W(stand->GetName()), L"A, B");
  EXPECT_FLOAT_EQ(stand->GetPosition2D().x, 1);
  EXPECT_FLOAT_EQ(stand->GetPosition2D().y, 2);
  EXPECT_FLOAT_EQ(stand->GetZ(), 0.5F);
  EXPECT_FLOAT_EQ(stand->GetDirection(), 90);
  EXPECT_EQ(stand->GetDrawOption(), 1);
  EXPECT_EQ(W(stand->GetLayoutLine()), line);

  struct Case {
    const wchar_t* text;
    int stands;
    float bearing;
    int option;
  };
  const Case cases[] = {
      {L"Stand \"S\",1,2,0\r\n", 1, 0, 0},                                // no DrawStand
      {L"#stand \"S\",1,2,0,90: DrawStand 1,2,0,0,1:\r\n", 1, 90, 1},     // the older keyword
      {L"Stand \"S\",1,2,0,90,6: DrawStand 1,2,0,0,1:\r\n", 0, 0, 0},     // six pieces first
      {L"Stand \"S\",1,2,0,90: DrawStand 1,2,0,0,1,6:\r\n", 0, 0, 0},     // six pieces second
      {L"Stand \"A:B\",1,2,0,90: DrawStand 1,2,0,360,0:\r\n", 1, 90, 0},  // a colon in the name
  };
  for (const Case& c : cases) {
    Scenery t(c.text);
    ASSERT_EQ(t.world->GetObjectCount(), c.stands) << W(c.text);
    if (c.stands == 0) continue;
    EXPECT_FLOAT_EQ(t.Object<Stand>(1)->GetDirection(), c.bearing) << W(c.text);
    EXPECT_EQ(t.Object<Stand>(1)->GetDrawOption(), c.option) << W(c.text);
  }
  Scenery colon(L"Stand \"A:B\",1,2,0,90: DrawStand 1,2,0,360,0:\r\n");
  EXPECT_EQ(W(colon.Object<Stand>(1)->GetName()), L"A:B");
}

TEST(DesignerStand, TypedQuotesAndColonsAndTheNameEditsUndoStep) {
  Scenery s(L"Stand \"S\",1,2,0: DrawStand 1,2,0,90,0:\r\n");
  auto* stand = s.Object<Stand>(1);
  stand->SetName(L"Joe's \"best\": one");
  EXPECT_EQ(W(stand->GetName()), L"Joe's ''best''- one");
  const int steps = s.Steps();
  stand->OnNameEditEnded();
  EXPECT_EQ(s.Steps(), steps + 1);
  // The written line reads back with the same name.
  Scenery back(s.world->WriteLayout());
  EXPECT_EQ(W(back.Object<Stand>(1)->GetName()), L"Joe's ''best''- one");
  // No change, no step.
  stand->OnNameEditEnded();
  EXPECT_EQ(s.Steps(), steps + 1);
}

// Heights far beyond any slider, from a received layout, reach the sliders as they open: the
// nearest end of the slider, not an undefined number from a cast.
TEST(DesignerStand, FarHeightsGiveTheSlidersEnds) {
  struct Case {
    float height, lowest;
    int value;
  };
  const Case cases[] = {{1e9F, kLowestGroundHeight, 2147483647},
                        {-1e30F, kLowestGroundHeight, -2147483647 - 1},
                        {1e30F, Tree::kLowestTree, 2147483647},
                        {18.0F, kLowestGroundHeight, 100}};
  for (const Case& c : cases) EXPECT_EQ(SliderValueOf(c.height, c.lowest), c.value) << c.height;
  Scenery high(L"Stand \"S\",1,2,1e9: DrawStand 1,2,1e9,90,0:\r\n");
  EXPECT_EQ(high.Object<Stand>(1)->Slider().GetValue(), 100);
  Scenery low(L"Stand \"S\",1,2,-1e30: DrawStand 1,2,0,90,0:\r\n");
  EXPECT_EQ(low.Object<Stand>(1)->Slider().GetValue(), 0);
}

TEST(DesignerStand, SliderValuesHeightsAndTheirUndoStep) {
  EXPECT_EQ(SliderValueOf(3.0F, kLowestGroundHeight), 25);
  EXPECT_FLOAT_EQ(HeightOfSliderValue(0, kLowestGroundHeight), -2.0F);
  EXPECT_FLOAT_EQ(HeightOfSliderValue(100, kLowestGroundHeight), 18.0F);
  Scenery s(L"Stand \"S\",1,2,3: DrawStand 1,2,3,90,0:\r\n");
  auto* stand = s.Object<Stand>(1);
  EXPECT_EQ(stand->Slider().GetValue(), 25);
  const int steps = s.Steps();
  stand->OnSliderValue(30, false);
  EXPECT_EQ(s.Steps(), steps);
  EXPECT_NEAR(stand->GetZ(), 4.0F, 1e-5);
  ASSERT_FALSE(s.f.sideBar.changing.empty());
  EXPECT_EQ(s.f.sideBar.changing.back(), std::make_pair(kControlHeight, std::wstring(L"4.00m")));
  s.f.view.imperial = true;
  stand->OnSliderValue(30, true);
  EXPECT_EQ(W(stand->Slider().GetTipText()), L"13.12'");
  EXPECT_EQ(s.Steps(), steps + 1);
  EXPECT_EQ(s.f.sideBar.finals.back(), kControlHeight);
  // Undo to the step shows the slider again at its anchor, with the stand's page.
  s.f.sideBar.pane = 0;
  s.world->Undo();
  s.world->Redo();
  EXPECT_EQ(s.f.sideBar.pane, kPaneStand);
  EXPECT_TRUE(s.Object<Stand>(1)->Slider().IsShown());
  EXPECT_NEAR(s.Object<Stand>(1)->GetZ(), 4.0F, 1e-5);
}

TEST(DesignerStand, TheKnobTurnsTheStandAndRecordsOneStep) {
  Scenery s(L"Stand \"S\",0,0,0,360: DrawStand 0,0,0,360,0:\r\n");  // bearing 90: the knob is west
  auto* stand = s.Object<Stand>(1);
  s.Press(*stand, 0, 0);  // selects it: the knob appears
  s.Release(*stand, 0, 0);
  ASSERT_EQ(stand->GetSelectionState(), 2);
  ASSERT_EQ(stand->GetOutline().size(), 3U);
  EXPECT_EQ(s.f.sideBar.pane, kPaneStand);
  const int steps = s.Steps();
  s.Press(*stand, -2, 0);
  EXPECT_EQ(stand->GetHoverPart(), 3);
  EXPECT_TRUE(stand->IsTurning());
  EXPECT_FALSE(stand->Slider().IsShown());
  // The cursor straight below: the shooter faces north... the direction is 360, not 0.
  s.MoveTo(*stand, 0, -5);
  EXPECT_FLOAT_EQ(stand->GetDirection(), 360);
  s.Release(*stand, 5, 0);  // east of the stand: facing west
  EXPECT_FLOAT_EQ(stand->GetDirection(), 270);
  EXPECT_FALSE(stand->IsTurning());
  EXPECT_EQ(s.Steps(), steps + 1);
  s.world->Undo();
  EXPECT_FLOAT_EQ(s.Object<Stand>(1)->GetDirection(), 90);
}

TEST(DesignerStand, DrawListColoursLabelsAndTheTargetArrow) {
  Scenery s(
      L"Stand \"North\",0,0,0: DrawStand 0,0,0,90,0:\r\nStand \"South\",0,-10,0: DrawStand 0,-10,0,90,0:\r\n"
      L"#Target \"T\",1,0,0,0,0,45.00\r\n");
  auto* stand = s.Object<Stand>(1);
  const auto texts = [&] {
    DrawList list;
    stand->Paint(list);
    int n = 0;
    for (const DrawCommand& c : list.Commands()) n += c.kind == DrawCommand::Kind::kText ? 1 : 0;
    return n;
  };
  EXPECT_EQ(texts(), 0);
  s.CursorAt(0, 0);
  stand->HitTest(s.world->GetCursorWorldPoint());
  EXPECT_EQ(texts(), 1);  // hovering over an unselected stand
  s.SelectOnly(stand);
  EXPECT_EQ(texts(), 0);  // its name is on its page
  s.world->GetSelection().Add(s.Object<Stand>(2), true);
  EXPECT_EQ(stand->GetSelectionState(), 3);
  EXPECT_EQ(texts(), 1);

  DrawList list;
  stand->Paint(list);
  ASSERT_FALSE(list.IsEmpty());
  EXPECT_EQ(list.Commands()[0].fill, Stand::kSquareArgb);
  bool arrow = false;
  s.world->GetSelection().SetCurrentTarget(s.world->GetTarget(1));
  list.Clear();
  stand->Paint(list);
  for (const DrawCommand& c : list.Commands())
    arrow = arrow || (c.kind == DrawCommand::Kind::kStroke && c.pen.endCap == LineCap::kArrowAnchor &&
                      c.pen.argb == Stand::kArrowArgb);
  EXPECT_TRUE(arrow);
}

TEST(DesignerStand, TheDrawOptionCheckBox) {
  Scenery s(L"Stand \"S\",0,0,0: DrawStand 0,0,0,90,1:\r\n");
  auto* stand = s.Object<Stand>(1);
  const int steps = s.Steps();
  stand->OnDrawOptionChecked(1);
  EXPECT_EQ(stand->GetDrawOption(), 0);
  EXPECT_EQ(s.Steps(), steps + 1);
  stand->OnDrawOptionChecked(2);  // indeterminate: nothing
  EXPECT_EQ(stand->GetDrawOption(), 0);
  EXPECT_EQ(s.Steps(), steps + 1);
  stand->OnDrawOptionChecked(0);
  EXPECT_EQ(stand->GetDrawOption(), 1);
}

// ---- tree --------------------------------------------------------------------------------------

TEST(DesignerTree, LinesHeightsAndTheWindow) {
  struct Case {
    const wchar_t* text;
    int trees;
    float height;
  };
  const Case cases[] = {{L"Tree 1,2,3\r\n", 1, 0}, {L"Tree 1,2,3,4,5\r\n", 0, 0}, {L"Tree 1,2,3,12\r\n", 1, 12}};
  for (const Case& c : cases) {
    Scenery s(c.text);
    ASSERT_EQ(s.world->GetObjectCount(), c.trees) << W(c.text);
    if (c.trees > 0) EXPECT_FLOAT_EQ(s.Object<Tree>(1)->GetHeight(), c.height);
  }
  Tree fresh;
  EXPECT_FLOAT_EQ(fresh.GetHeight(), 8.0F);
  EXPECT_EQ(SliderValueOf(fresh.GetHeight(), Tree::kLowestTree), 0);
  EXPECT_FLOAT_EQ(HeightOfSliderValue(35, Tree::kLowestTree), 15.0F);
  EXPECT_FLOAT_EQ(HeightOfSliderValue(10, Tree::kLowestTree), 10.0F);
  EXPECT_EQ(W(fresh.GetLayoutLine()), L"Tree 0.00,0.00,0.00,8.00 \r\n");

  Scenery s(L"Tree 1,2,3,12\r\n");
  auto* tree = s.Object<Tree>(1);
  EXPECT_FLOAT_EQ(tree->GetCrownDiameter(), 9);
  const ClientRect placed = s.f.windows.hosts.back()->placed;
  EXPECT_EQ(placed.right - placed.left, 18 * 8);
  EXPECT_EQ(tree->Slider().GetMaximum(), 35);
  // Beside the crown, inside the window: through to what lies below.
  EXPECT_EQ(tree->HitTest({1 + 5, 2}), -1);
  EXPECT_EQ(tree->HitTest({1 + 4, 2}), 1);
}

TEST(DesignerTree, ClickClosesThePageAndTheSliderRecordsAStep) {
  Scenery s(L"Tree 0,0,0,8\r\n");
  auto* tree = s.Object<Tree>(1);
  s.f.sideBar.pane = kPaneWall;
  s.Press(*tree, 0, 0);
  s.Release(*tree, 0, 0);
  EXPECT_EQ(s.f.sideBar.pane, 0);
  EXPECT_TRUE(tree->Slider().IsShown());
  const int steps = s.Steps();
  const size_t changing = s.f.sideBar.changing.size();
  tree->OnSliderValue(35, true);
  EXPECT_FLOAT_EQ(tree->GetHeight(), 15);
  EXPECT_EQ(W(tree->Slider().GetTipText()), L"15.00m");
  EXPECT_EQ(s.Steps(), steps + 1);
  EXPECT_EQ(s.f.sideBar.changing.size(), changing);  // no coordinates for a tree
  // The window grew with the crown: twice 0.75 x 15 m.
  const ClientRect placed = s.f.windows.hosts.back()->placed;
  EXPECT_EQ(placed.right - placed.left, 180);
}

// ---- wall --------------------------------------------------------------------------------------

TEST(DesignerWall, LinesAndSizes) {
  Wall fresh;
  EXPECT_EQ(W(fresh.GetLayoutLine()), L"Wall 0.00,0.00,0.00,90.00,20.00,1.00,3.00,\"\",1.00,0.20,1.00\r\n");
  EXPECT_EQ(TextSizeCode(0.75F, 0.75F), 1);
  EXPECT_EQ(TextSizeCode(0.75F, 1.0F), 0);
  EXPECT_EQ(TextSizeCode(1.5F, 1.5F), 3);
  EXPECT_FLOAT_EQ(TextSizeFromName(L"\"Large\""), 1.5F);
  EXPECT_FLOAT_EQ(TextSizeFromName(L"Huge"), 0);

  struct Case {
    const wchar_t* text;
    int walls;
    const wchar_t* words;
    int code;
  };
  const Case cases[] = {
      {L"Wall 1,2,0,90,20,1,3,\"Hi, there\",0.75,0.2,0.75\r\n", 1, L"Hi, there", 1},
      {L"Wall 1,2,0,90,20,1,3,\"X\",0.75,0.2,1.00\r\n", 1, L"X", 0},
      {L"Wall 1,2,0,90,20,1,3,\"X\",0.75,0.2,1.00,9\r\n", 0, L"", 0},
      {L"Wall\r\n", 1, L"", 0},
  };
  for (const Case& c : cases) {
    Scenery s(c.text);
    ASSERT_EQ(s.world->GetObjectCount(), c.walls) << W(c.text);
    if (c.walls == 0) continue;
    EXPECT_EQ(W(s.Object<Wall>(1)->GetText()), c.words);
    EXPECT_EQ(s.Object<Wall>(1)->GetSizeCode(), c.code);
  }
  Scenery s(cases[0].text);
  EXPECT_EQ(W(s.Object<Wall>(1)->GetLayoutLine()),
            L"Wall 1.00,2.00,0.00,90.00,20.00,1.00,3.00,\"Hi, there\",0.75,0.20,0.75\r\n");
  // The page's text and size: quotes become two apostrophes; each change is one undo step.
  auto* wall = s.Object<Wall>(1);
  const int steps = s.Steps();
  wall->SetText(L"Say \"hi\"");
  wall->OnTextEditEnded();
  EXPECT_EQ(W(wall->GetText()), L"Say ''hi''");
  wall->ChooseTextSize(3);
  EXPECT_EQ(s.Steps(), steps + 2);
  EXPECT_FLOAT_EQ(wall->GetSizeA(), 1.5F);
  EXPECT_FLOAT_EQ(wall->GetSizeB(), 1.5F);
}

// A wall of 20 m at height 2 along y (bearing 0): its ends are (0, -10) and (0, 10).
const wchar_t kWall[] = L"Wall 0,0,2,90,20,1,3,\"\",1,0.2,1\r\n";

TEST(DesignerWall, EndDragsShortLongWithCtrlAndBelowAMetre) {
  Scenery s(kWall);
  auto* wall = s.Object<Wall>(1);
  s.Press(*wall, 0, 0);
  s.Release(*wall, 0, 0);
  ASSERT_EQ(wall->GetSelectionState(), 2);
  EXPECT_EQ(s.f.sideBar.pane, kPaneWall);
  ASSERT_EQ(wall->GetOutline().size(), 5U);  // with the side triangles
  int steps = s.Steps();

  // Under five pixels: nothing, no step.
  s.Press(*wall, 0, 10);
  EXPECT_EQ(wall->GetHitPart(), 3);
  s.Release(*wall, 0.25F, 10.25F);
  EXPECT_FLOAT_EQ(wall->GetLength(), 20);
  EXPECT_EQ(s.Steps(), steps);

  // Longer: that end only, the base height kept.
  s.Press(*wall, 0, 10);
  s.MoveTo(*wall, 10, -10);
  ASSERT_TRUE(wall->GetEndDrag());
  EXPECT_FLOAT_EQ(wall->GetLength(), 20);  // not before the release
  s.Release(*wall, 10, -10);
  EXPECT_EQ(s.Steps(), steps + 1);
  EXPECT_NEAR(wall->GetFirstEnd().x, 0, 1e-4);
  EXPECT_NEAR(wall->GetFirstEnd().y, -10, 1e-4);
  EXPECT_NEAR(wall->GetSecondEnd().x, 10, 1e-4);
  EXPECT_NEAR(wall->GetSecondEnd().y, -10, 1e-4);
  EXPECT_FLOAT_EQ(wall->GetZ(), 2);
  // Each release settles x, y, direction and length on the page, applied or not.
  EXPECT_EQ(s.f.sideBar.finals.size(), 8U);
  s.world->Undo();
  wall = s.Object<Wall>(1);
  EXPECT_NEAR(wall->GetSecondEnd().y, 10, 1e-4);

  // Ctrl through the centre: turned by 180 about it.
  s.SelectOnly(wall);
  steps = s.Steps();
  s.f.view.ctrl = true;
  s.Press(*wall, 0, 10);
  s.Release(*wall, 0, -5);
  s.f.view.ctrl = false;
  EXPECT_NEAR(wall->GetDirection(), 180, 1e-3);
  EXPECT_NEAR(wall->GetLength(), 10, 1e-4);
  EXPECT_NEAR(wall->GetPosition2D().y, 0, 1e-4);
  EXPECT_EQ(s.Steps(), steps + 1);

  // Below a metre: length 0 and no side triangles.
  s.Press(*wall, 0, 5);
  s.Release(*wall, 0, -4.5F);
  EXPECT_FLOAT_EQ(wall->GetLength(), 0);
  EXPECT_EQ(wall->GetOutline().size(), 3U);
}

TEST(DesignerWall, ThicknessDragsStopAtOneAndFive) {
  Scenery s(kWall);
  auto* wall = s.Object<Wall>(1);
  s.SelectOnly(wall);
  ASSERT_EQ(wall->GetOutline().size(), 5U);
  const int steps = s.Steps();
  // The right-hand triangle sits just beyond the band's half thickness.
  s.Press(*wall, 0.5F + 5.0F / 8 + 0.5F, 0);
  EXPECT_EQ(wall->GetHitPart(), 4);
  s.MoveTo(*wall, 1.5F, 0);
  EXPECT_FLOAT_EQ(wall->GetThickness(), 3);
  s.MoveTo(*wall, 20, 0);
  EXPECT_FLOAT_EQ(wall->GetThickness(), 5);
  s.Release(*wall, 0.125F, 3);
  EXPECT_FLOAT_EQ(wall->GetThickness(), 1);
  EXPECT_EQ(s.Steps(), steps + 1);
  EXPECT_EQ(s.f.sideBar.changing.back(), std::make_pair(kControlThickness, std::wstring(L"1.00m")));
  EXPECT_EQ(s.f.sideBar.finals.back(), kControlThickness);

  wall->OnSliderValue(15, true);
  EXPECT_FLOAT_EQ(wall->GetHeight(), 3);
  EXPECT_EQ(s.Steps(), steps + 2);
}

// ---- fence -------------------------------------------------------------------------------------

TEST(DesignerFence, LinesAndEnds) {
  Fence fresh;
  EXPECT_EQ(W(fresh.GetLayoutLine()), L"Fence 0.00,0.00,0.00,90.00,50.00 \r\n");
  EXPECT_FLOAT_EQ(fresh.GetFirstEnd().y, -25);
  EXPECT_FLOAT_EQ(fresh.GetSecondEnd().y, 25);
  EXPECT_FLOAT_EQ(fresh.GetFirstEnd().x, 0);
  Scenery six(L"Fence 1,2,3,90,50,6\r\n");
  EXPECT_EQ(six.world->GetObjectCount(), 0);
  Scenery two(L"Fence 4,5\r\n");
  ASSERT_EQ(two.world->GetObjectCount(), 1);
  EXPECT_FLOAT_EQ(two.Object<Fence>(1)->GetLength(), 0);
  EXPECT_FLOAT_EQ(two.Object<Fence>(1)->GetPosition2D().x, 4);
  EXPECT_FLOAT_EQ(two.Object<Fence>(1)->GetZ(), 0);
}

const wchar_t kFence[] = L"Fence 0,0,1.5,90,50\r\n";

TEST(DesignerFence, EndDragsPlainAndWithCtrl) {
  Scenery s(kFence);
  auto* fence = s.Object<Fence>(1);
  int steps = s.Steps();
  s.Press(*fence, 0, -25);
  EXPECT_EQ(fence->GetHitPart(), 1);
  EXPECT_EQ(fence->GetDragMode(), 1);
  s.Release(*fence, 10, -25);
  EXPECT_NEAR(fence->GetPosition2D().x, 5, 1e-4);
  EXPECT_NEAR(fence->GetPosition2D().y, 0, 1e-4);
  EXPECT_NEAR(fence->GetLength(), std::hypot(10.0F, 50.0F), 1e-3);
  EXPECT_NEAR(fence->GetDirection(), BearingAndDistance(0, 25, 10, -25).bearing, 1e-3);
  EXPECT_FLOAT_EQ(fence->GetZ(), 1.5F);  // the base height kept
  EXPECT_EQ(s.Steps(), steps + 1);
  s.world->Undo();
  fence = s.Object<Fence>(1);
  EXPECT_FLOAT_EQ(fence->GetLength(), 50);

  steps = s.Steps();
  s.f.view.ctrl = true;
  s.Press(*fence, 0, 25);
  s.Release(*fence, 40, 0);
  s.f.view.ctrl = false;
  EXPECT_NEAR(fence->GetLength(), 80, 1e-3);
  EXPECT_NEAR(fence->GetPosition2D().x, 0, 1e-4);
  EXPECT_NEAR(fence->GetDirection(), 90, 1e-3);
  EXPECT_EQ(s.Steps(), steps + 1);
}

TEST(DesignerFence, AClickChangesNothingAndTheMiddlePostGroupDrags) {
  Scenery s(kFence);
  auto* fence = s.Object<Fence>(1);
  const int steps = s.Steps();
  s.Press(*fence, 0.25F, -24.75F);  // on the post, off its centre
  s.Release(*fence, 0.25F, -24.75F);
  EXPECT_FLOAT_EQ(fence->GetLength(), 50);
  EXPECT_FLOAT_EQ(fence->GetFirstEnd().y, -25);
  EXPECT_FLOAT_EQ(fence->GetFirstEnd().x, 0);
  // The click selected it: its page goes.
  s.f.sideBar.pane = kPaneStand;
  s.Press(*fence, 0, 0);
  EXPECT_EQ(fence->GetHitPart(), 3);
  EXPECT_EQ(s.f.sideBar.pane, 0);
  EXPECT_EQ(s.f.windows.captured, nullptr);  // not the fence's own drag
  EXPECT_TRUE(s.world->GetSelection().IsDragging());
  s.Release(*fence, 0, 0);
  EXPECT_EQ(s.Steps(), steps);

  // A fence shorter than 2 m still hits its posts.
  Scenery shortFence(L"Fence 0,0,0,90,1\r\n");
  auto* little = shortFence.Object<Fence>(1);
  little->HitTest({0, -1.05F});
  EXPECT_EQ(little->GetHitPart(), 1);
  little->HitTest({0, 1.05F});
  EXPECT_EQ(little->GetHitPart(), 5);
}

// ---- hill --------------------------------------------------------------------------------------

TEST(DesignerHill, LinesAnglesAndHeights) {
  Scenery three(L"Hill 1,2,3\r\n");
  ASSERT_EQ(three.world->GetObjectCount(), 1);
  auto* hill = three.Object<Hill>(1);
  EXPECT_FLOAT_EQ(hill->GetDirection(), 0);
  EXPECT_FLOAT_EQ(hill->GetLength(), 0);
  EXPECT_FLOAT_EQ(hill->GetZ(), 3);
  Scenery eight(L"Hill 1,2,3,4,5,6,7,8\r\n");
  EXPECT_EQ(eight.world->GetObjectCount(), 0);
  Scenery skipped(L"Hill 1,,2,3,360,20,5,4\r\n");  // empty pieces skipped
  ASSERT_EQ(skipped.world->GetObjectCount(), 1);
  EXPECT_FLOAT_EQ(skipped.Object<Hill>(1)->GetDirection(), 90);
  EXPECT_FLOAT_EQ(skipped.Object<Hill>(1)->GetHeight(), 4);
  Hill fresh;
  fresh.SetDirection(90);
  EXPECT_EQ(W(fresh.GetLayoutLine()), L"Hill 0.00,0.00,0.00,360.00,20.00,5.00,5.00 \r\n");
  const int steps = skipped.Steps();
  skipped.Object<Hill>(1)->OnSliderValue(13, true);
  EXPECT_FLOAT_EQ(skipped.Object<Hill>(1)->GetHeight(), 3.25F);
  EXPECT_EQ(W(skipped.Object<Hill>(1)->Slider().GetTipText()), L"3.25m");
  EXPECT_EQ(skipped.Steps(), steps + 1);
}

TEST(DesignerHill, HandlesResizeSymmetricallyAndTurn) {
  Scenery s(L"Hill 0,0,0,90,20,10,5\r\n");  // bearing 0: length along y
  auto* hill = s.Object<Hill>(1);
  EXPECT_EQ(hill->HitTest({4.5F, 9}), -1);  // beyond the ellipse: unselected, no handles
  s.SelectOnly(hill);
  EXPECT_EQ(s.f.windows.hosts.back()->bottom, true);
  const int steps = s.Steps();
  // Handle 5, the end of the width axis on the right: the width follows the cursor.
  const PlanPoint h5 = hill->HandleCentre(5);
  s.Press(*hill, h5.x, h5.y);
  EXPECT_EQ(hill->GetActiveHandle(), 5);
  s.MoveTo(*hill, h5.x + 2, h5.y);
  EXPECT_NEAR(hill->GetWidth(), 14, 1e-3);
  EXPECT_FLOAT_EQ(hill->GetLength(), 20);  // handle 5 leaves the length
  s.MoveTo(*hill, 0.25F, h5.y);
  EXPECT_FLOAT_EQ(hill->GetWidth(), 1);  // at least a metre
  s.MoveTo(*hill, -4, h5.y);             // past the centre: growing again
  EXPECT_NEAR(hill->GetWidth(), 8, 1e-3);
  s.Release(*hill, -4, h5.y);
  EXPECT_EQ(s.Steps(), steps + 1);
  EXPECT_FLOAT_EQ(hill->GetPosition2D().x, 0);

  // Handle 7, the near end of the length: the length only.
  const PlanPoint h7 = hill->HandleCentre(7);
  s.Press(*hill, h7.x, h7.y);
  EXPECT_EQ(hill->GetActiveHandle(), 7);
  s.Release(*hill, h7.x, h7.y - 5);
  EXPECT_NEAR(hill->GetLength(), 30, 0.2);
  EXPECT_NEAR(hill->GetWidth(), 8, 1e-3);

  // The knob turns it to the cursor's bearing.
  const PlanPoint knob = hill->HandleCentre(Hill::kKnob);
  s.Press(*hill, knob.x, knob.y);
  s.Release(*hill, 10, 0);
  EXPECT_NEAR(hill->GetDirection(), 90, 1e-3);
  EXPECT_EQ(s.Steps(), steps + 3);
}

// ---- every kind in one layout --------------------------------------------------------------------

TEST(DesignerScenery, ALayoutOfEveryKindReadsBackIdentically) {
  const wchar_t* text =
      L"Stand \"One, first\",1.00,2.00,0.50,360.00: DrawStand 1.00,2.00,0.50,360.00,1: \r\n"
      L"Stand \"Two\",-5.00,2.00,0.00,90.00: DrawStand -5.00,2.00,0.00,90.00,0: \r\n"
      L"Tree 10.00,12.00,0.00,9.40 \r\n"
      L"Wall 3.00,-4.00,0.00,45.00,12.00,1.50,3.20,\"Club, ground\",1.50,0.20,1.50\r\n"
      L"Fence -20.00,0.00,0.00,180.00,30.00 \r\n"
      L"Hill 0.00,30.00,0.00,360.00,40.00,12.00,4.25 \r\n"
      L"Trap 5,5,0\r\n"
      L"#Target \"T1\",1,1,0,0,0,90.00\r\n#Target \"T2\",2,1,0,0,0,45.00\r\n";
  Scenery s(text);
  ASSERT_EQ(s.world->GetObjectCount(), 7);
  ASSERT_EQ(s.world->GetTargetCount(), 2);
  EXPECT_EQ(s.world->GetTarget(2)->GetStand(), s.world->GetStand(2));
  const CString written = s.world->WriteLayout();
  Scenery back(written);
  EXPECT_EQ(W(back.world->WriteLayout()), W(written));
  for (const wchar_t* line : {L"Tree 10.00,12.00,0.00,9.40 \r\n", L"Fence -20.00,0.00,0.00,180.00,30.00 \r\n",
                              L"Hill 0.00,30.00,0.00,360.00,40.00,12.00,4.25 \r\n"})
    EXPECT_NE(written.Find(line), -1) << W(line);
}

}  // namespace
}  // namespace designer::testing
