/*
 * Tests how a projector view turns its state into drawing, by two separate paths. The scene tests
 * set state on a view, ask it for a plan of ProjectorStep records and check each step's kind,
 * colour, place and size, so no pixels are compared. The animation tests instead send one clay
 * position at a time through DrawClayFrame and read the DrawItem list that reaches the fixture's
 * host. That path depends on what the slot remembers from the call before, so the order of calls
 * and their time values matter there. ProjectorFixture supplies the app, host, device, frame and
 * view that both groups change.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "projector_test_support.h"

namespace vk::testing {
namespace {

// The caller of DrawProjectorView holds the draw lock, so the guard spans the whole call. The
// steps come back by value, but a text step still points at its table; for the middle block that
// is the view's own object, so the view must outlive the steps.
std::vector<ProjectorStep> Plan(CProjectorView& view, int skip = 0) {
  std::vector<ProjectorStep> steps;
  std::lock_guard<std::mutex> lock(view.DrawLock());
  view.DrawProjectorView(steps, skip);
  return steps;
}

// Matches the whole ARGB value, alpha included, so 0x80282828 and 0xFF282828 would count as
// different colours.
int CountOf(const std::vector<ProjectorStep>& steps, ProjectorOp op, std::uint32_t argb) {
  return static_cast<int>(
      std::count_if(steps.begin(), steps.end(), [&](const ProjectorStep& s) { return s.op == op && s.argb == argb; }));
}

// Returns the first match in drawing order, or null. The pointer goes into the caller's vector, so
// a plan passed as a temporary may only be compared with null, and a pointer kept from one plan
// dies when the vector is assigned the next.
const ProjectorStep* FindStep(const std::vector<ProjectorStep>& steps, ProjectorOp op) {
  for (const ProjectorStep& s : steps)
    if (s.op == op) return &s;
  return nullptr;
}

// A clay launched from (sx, sz) on the plane to (ex, ez) with size 0.05 m.
void Launch(ProjectorFixture& f, int slot, float sx, float sz, float ex, float ez) {
  // Start and second point get the same x and z, and index 1 of the three points keeps whatever
  // ProjectorLaunch sets by default. Any slot other than 0 is launched from trap B.
  ProjectorLaunch launch;
  launch.trap = slot == 0 ? f.frame.trapA : f.frame.trapB;
  launch.start[0] = launch.second[0] = sx;
  launch.start[2] = launch.second[2] = sz;
  launch.end[0] = ex;
  launch.end[2] = ez;
  launch.size = 0.05;
  // A fatal assertion in a helper returns from the helper only, so the calling test runs on after
  // a refused launch.
  ASSERT_EQ(f.view->PrepareFlight(slot, launch), 0);
}

TEST(ProjectorScene, WithNothingSetTheFrameIsTheBackgroundTheLogosAndTheIdleScreen) {
  ProjectorFixture f;
  // A second view on the same app and host, given only a client size, so that nothing the fixture
  // does to its own view shows up in the plan.
  CProjectorView bare(f.App(), f.host);
  bare.SetClientSize(800, 600);
  auto steps = Plan(bare);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].op, ProjectorOp::kBackground);
  EXPECT_EQ(steps[0].argb, 0xFF808080u);
  EXPECT_EQ(steps[0].w, 800.0f);
  EXPECT_EQ(steps[1].picture, ProjectorPicture::kLogo);
  EXPECT_EQ(steps[2].picture, ProjectorPicture::kBrandLogo);

  // The idle screen is added after the three steps already there, which is why it is read at index
  // 3.
  bare.SetBlankScreen(true, false);
  steps = Plan(bare);
  ASSERT_EQ(steps.size(), 4u);
  ASSERT_EQ(steps[3].op, ProjectorOp::kTextTable);
  ASSERT_NE(steps[3].table, nullptr);
  EXPECT_EQ(steps[3].table->GetRowCount(), 5);
  EXPECT_EQ(steps[3].table->GetCell(1, 0), CString(L"%2%vklogo.png"));
  EXPECT_EQ(steps[3].flags, CTextTable::kBackground);
  EXPECT_EQ(steps[3].w, 300.0f);
  // The top edge is 200 above the middle of the 600 pixel high client, which gives 100.
  EXPECT_EQ(steps[3].y, 300.0f - 200);
}

TEST(ProjectorScene, TheIdleScreenShowsTheWidePictureFromTheInstallFolder) {
  ProjectorFixture f(1200, 800);
  f.App().installFolder = L"C:\\Velkora\\";
  f.host.device.showWidth = 500;
  f.host.device.showHeight = 250;
  f.view->SetBlankScreen(true, false);
  auto steps = Plan(*f.view);
  const ProjectorStep* idle = FindStep(steps, ProjectorOp::kTextTable);
  ASSERT_NE(idle, nullptr);
  // The cell text keeps its %2% marker, and the folder travels beside it in table->installFolder.
  // The device, by contrast, is asked for the full path while the plan is made.
  EXPECT_EQ(idle->table->GetCell(1, 0), CString(L"%2%vkshow.png"));
  ASSERT_FALSE(f.host.device.imagesAsked.empty());
  EXPECT_EQ(f.host.device.imagesAsked[0], CString(L"C:\\Velkora\\Images\\vkshow.png"));
  // k = max(500 x 250 / 250, 300) / 2 = 250: the rectangle is 2 x (250 + 50) wide.
  EXPECT_EQ(idle->w, 600.0f);
  // Centred in the 1200 wide client: 600 less half of the 600 wide rectangle gives 300.
  EXPECT_EQ(idle->x, 600.0f - 300);
  EXPECT_EQ(idle->table->installFolder, CString(L"C:\\Velkora\\"));
  // The owner line replaces the notice as the last row.
  f.view->SetOwnerLine(L"Club range 3");
  // Replacing the vector's contents leaves idle pointing at a destroyed step, so the step is
  // looked up afresh.
  steps = Plan(*f.view);
  EXPECT_EQ(FindStep(steps, ProjectorOp::kTextTable)->table->GetCell(4, 0), CString(L"=*4*Club range 3"));
}

TEST(ProjectorScene, TheMiddleBlockIsCentredHitTestedAndReplacesTheIdleScreen) {
  ProjectorFixture f(1200, 800);
  f.view->SetBlankScreen(true, false);
  // With no block set, even the centre of the client gives -1.
  EXPECT_EQ(f.view->HitTestFormattedText(PixelPoint{600, 400}), -1);
  // This hands out the view's own table by reference, so text set through it appears in the next
  // plan without being passed back.
  CTextTable& block = f.view->GetFormattedTextBlock();
  block.SetText(L"Play again\r\nQuit");
  auto steps = Plan(*f.view);
  std::vector<ProjectorStep> tables;
  for (const ProjectorStep& s : steps)
    if (s.op == ProjectorOp::kTextTable) tables.push_back(s);
  ASSERT_EQ(tables.size(), 1u);  // no idle screen beside it
  const ProjectorStep& middle = tables[0];
  EXPECT_EQ(middle.table, &block);
  EXPECT_EQ(middle.flags, CTextTable::kBackground | CTextTable::kCentreVertically);
  EXPECT_EQ(middle.x + middle.w / 2, 600.0f);
  EXPECT_EQ(middle.y + middle.h / 2, 400.0f);
  EXPECT_LE(middle.w, 640.0f);
  EXPECT_EQ(f.view->HitTestFormattedText(PixelPoint{static_cast<int>(middle.x) + 2, static_cast<int>(middle.y) + 2}),
            0);
  EXPECT_EQ(f.view->HitTestFormattedText(PixelPoint{5, 5}), -1);
  // A second call clears the block; clearing it repaints once.
  EXPECT_EQ(&f.view->GetFormattedTextBlock(), &block);
  EXPECT_EQ(block.GetRowCount(), 0);
  // Drops the repaints recorded so far, so the counts below come from ClearFormattedText alone.
  f.host.invalidations.clear();
  f.view->ClearFormattedText();
  EXPECT_FALSE(f.view->HasFormattedText());
  // The block already has no rows at this point, yet the first clear still asks for a repaint, so
  // an empty table is not what makes a clear silent. A second clear is.
  EXPECT_EQ(f.host.invalidations.size(), 1u);
  f.view->ClearFormattedText();
  EXPECT_EQ(f.host.invalidations.size(), 1u);
}

TEST(ProjectorScene, ShotSquaresOfTheFilteredTargetInTheirColours) {
  ProjectorFixture f;
  const double at[3] = {0, 10, 0.5};
  f.view->AddShot(1, 1, at);
  f.view->AddShot(2, 1, at);
  // A shot belongs to the target that is current when it is added. The third shot repeats the
  // first one's arguments under target 2, so if the filter for target 1 let it through, one of the
  // two colours would be counted twice.
  f.frame.target = 2;
  f.view->AddShot(1, 1, at);
  f.view->SetShotFilter(1, true);
  auto steps = Plan(*f.view);
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFrameRect, 0xFF00FF50), 1);
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFrameRect, 0xFFFF0050), 1);
  const ProjectorStep* square = FindStep(steps, ProjectorOp::kFrameRect);
  EXPECT_EQ(square->w, 20.0f);
  EXPECT_EQ(square->width, 2.0f);
  // The same target with false as second argument hides the squares; the stored shots are not
  // touched by the test.
  f.view->SetShotFilter(1, false);
  EXPECT_EQ(CountOf(Plan(*f.view), ProjectorOp::kFrameRect, 0xFF00FF50), 0);
}

TEST(ProjectorScene, TheClayDiscAndOutlineAndColourByTrap) {
  ProjectorFixture f;
  f.App().ProjectClayColour = 0x0000FF;  // red
  Launch(f, 0, -0.5f, 0.2f, 0.2f, 0.8f);
  auto steps = Plan(*f.view);
  const int size = f.view->SlotAt(0).size;
  // A size of zero would let the width check below pass on an empty disc.
  ASSERT_GT(size, 0);
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFillEllipse, 0x80282828), 1);
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFrameEllipse, 0xE0ABD4DE), 1);
  // The app's colour has red in its low byte, as a Windows COLORREF does, while steps use ARGB. So
  // 0x0000FF has to come out as 0xFFFF0000, with red and blue swapped and full alpha added.
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFillEllipse, 0xFFFF0000), 1);  // the start mark
  const auto disc =
      std::find_if(steps.begin(), steps.end(), [](const ProjectorStep& s) { return s.argb == 0x80282828u; });
  // The slot's size is a radius: the disc is twice as wide and is centred on the end of the
  // flight, not on its start.
  EXPECT_EQ(disc->w, 2.0f * static_cast<float>(size));
  EXPECT_EQ(disc->x + disc->w / 2, static_cast<float>(f.view->SlotAt(0).end.x));

  f.App().ProjDisplayOptions |= CProjectorView::kColourByTrap;
  // The view works from its own reading of the options, so a changed bit in the app needs this
  // call before the next plan.
  f.view->ReloadDisplayOptions();
  Launch(f, 1, 0.5f, 0.2f, -0.2f, 0.8f);
  steps = Plan(*f.view);
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFrameEllipse, 0xFFC688E0), 1);  // trap A's outline, pen 3
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFrameEllipse, 0xFF83ADE0), 1);
  // With colouring by trap the start mark takes the trap's outline colour in place of
  // ProjectClayColour.
  EXPECT_EQ(CountOf(steps, ProjectorOp::kFillEllipse, 0xFFC688E0), 1);
  EXPECT_EQ(
      std::find_if(steps.begin(), steps.end(), [](const ProjectorStep& s) { return s.argb == 0xFFC688E0u; })->width,
      3.0f);

  // Marks skipped while a frozen scene is the background, or clays not allowed.
  EXPECT_EQ(CountOf(Plan(*f.view, CProjectorView::kSkipClayMarks), ProjectorOp::kFillEllipse, 0x80282828), 0);
  f.view->SetMarkerFlags(1, 0);
  EXPECT_EQ(CountOf(Plan(*f.view), ProjectorOp::kFillEllipse, 0x80282828), 0);
}

TEST(ProjectorScene, TheBannerMovesToTheTopOnlyWhenEveryClayStartsLow) {
  ProjectorFixture f(1150, 820);
  f.view->ShowMessage(L"Pull!", 5, 0);
  // Returns a copy of the step, because the vector it sits in ends with the call. If there is no
  // text step, a default one comes back and the y checks fail on its value.
  auto banner = [&]() {
    auto steps = Plan(*f.view);
    for (const ProjectorStep& s : steps)
      if (s.op == ProjectorOp::kTextTable) return s;
    return ProjectorStep();
  };
  // 820 - 30 - 22 = 768. The top position below uses the same 22 pixel gap.
  EXPECT_EQ(banner().y, 820.0f - 30 - 22);  // nothing shown: at the bottom
  // Plane height -0.7 m is 1.64 m... below the top: y = 820 x (2.3 - 0.3) / 1.64 = 1000 > 2/3.
  Launch(f, 0, -0.5f, -0.65f, 0.2f, 0.8f);
  EXPECT_TRUE(f.view->BannerAtTop());
  EXPECT_EQ(banner().y, 22.0f);
  // One high start among the shown clays is enough to send the banner back down, even though slot
  // 0 still starts low.
  Launch(f, 1, 0.5f, 0.9f, -0.2f, 0.8f);  // the second starts high
  EXPECT_FALSE(f.view->BannerAtTop());
  EXPECT_EQ(banner().y, 820.0f - 30 - 22);
  f.view->SetDisplayMode(CProjectorView::kSidePanel);
  EXPECT_FALSE(f.view->BannerAtTop());
}

TEST(ProjectorScene, TextBlocksArePlacedAwayFromTheirClays) {
  ProjectorFixture f(1150, 820);
  Launch(f, 0, -0.8f, 0.0f, -0.3f, 0.9f);
  Launch(f, 1, 0.9f, 0.0f, 0.4f, 0.9f);
  f.view->SetText(1, L"Trap A 42 km/h", 0);
  f.view->SetText(2, L"Trap B 38 km/h", 0);
  // Runs after both launches and both texts are set, since the placing has to know the clays to
  // avoid. A position of -1 means that a block has not been placed.
  f.view->PlaceTextBlocks(false);
  ASSERT_NE(f.view->TextPosition(1), -1);
  ASSERT_NE(f.view->TextPosition(2), -1);
  auto steps = Plan(*f.view);
  std::vector<PixelRect> blocks;
  for (const ProjectorStep& s : steps)
    if (s.op == ProjectorOp::kTextTable)
      blocks.push_back(PixelRect{static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.x + s.w),
                                 static_cast<int>(s.y + s.h)});
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_FALSE(RectsMeet(blocks[0], blocks[1]));
  // Each block is checked against both clays, so a text that avoids its own clay but covers the
  // other one fails too. The 6 by 6 square stands for the start mark.
  for (int slot = 0; slot < 2; ++slot) {
    const auto& clay = f.view->SlotAt(slot);
    const PixelRect disc = CentredRect(clay.end, 2 * clay.size, 2 * clay.size);
    for (const PixelRect& block : blocks) {
      EXPECT_FALSE(RectsMeet(block, disc));
      EXPECT_FALSE(RectsMeet(block, CentredRect(clay.start, 6, 6)));
      EXPECT_GT(block.left, 0);
      EXPECT_LT(block.bottom, 820);
    }
  }
  // Beside their clays rather than at the corners.
  EXPECT_LT(std::abs((blocks[0].left + blocks[0].right) / 2 - f.view->SlotAt(0).end.x), 300);
}

TEST(ProjectorScene, StatusBoxCountdownAndTimerPie) {
  ProjectorFixture f;
  f.view->SetOverlayMode(1);
  // The mode only chooses the message; until the overlay flag is on, no box is drawn.
  EXPECT_EQ(FindStep(Plan(*f.view), ProjectorOp::kText), nullptr);
  f.view->SetOverlayFlag(true);
  auto steps = Plan(*f.view);
  const ProjectorStep* box = FindStep(steps, ProjectorOp::kText);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text, CString(L"message 664"));
  EXPECT_EQ(box->argb, 0xFFFFFFFFu);
  EXPECT_EQ(box->x, 100.0f);
  EXPECT_EQ(box->y, 20.0f);
  f.view->SetOverlayMode(0);
  steps = Plan(*f.view);
  box = FindStep(steps, ProjectorOp::kText);
  EXPECT_EQ(box->text, CString(L"message 665"));
  // The countdown is a kText step as well, so the box has to go or FindStep could return it
  // instead.
  f.view->SetOverlayFlag(false);

  f.view->SetCountdown(7);
  steps = Plan(*f.view);
  const ProjectorStep* count = FindStep(steps, ProjectorOp::kText);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->text, CString(L"7"));
  EXPECT_EQ(count->argb, 0x80FFFFFFu);
  EXPECT_TRUE(count->centred);
  EXPECT_EQ(count->font, ProjectorFont::kCountdown);
  // Because the step is centred, x is the middle of the text, here half of the fixture's default
  // width of 1150.
  EXPECT_EQ(count->x, 1150.0f / 2);

  struct PieCase {
    int value;
    float greenSweep;
    std::uint32_t rest;
    float restSweep;
  };
  // The green part is 360 x value / total, so 1250 of 5000 gives 90 and leaves 270. Both pies are
  // planned even when one has no sweep. The rest is red, except at value 0, where the whole circle
  // is yellow.
  for (const PieCase c :
       {PieCase{0, 0, 0xFFFFFF00, 360}, PieCase{5000, 360, 0xFFFF0000, 0}, PieCase{1250, 90, 0xFFFF0000, 270}}) {
    SCOPED_TRACE(c.value);
    f.view->SetStatusIndicator(c.value, 5000);
    steps = Plan(*f.view);
    std::vector<ProjectorStep> pies;
    for (const ProjectorStep& s : steps)
      if (s.op == ProjectorOp::kFillPie) pies.push_back(s);
    ASSERT_EQ(pies.size(), 2u);
    EXPECT_EQ(pies[0].argb, 0xFF00FF00u);
    EXPECT_EQ(pies[0].start, -90.0f);
    EXPECT_EQ(pies[0].sweep, c.greenSweep);
    EXPECT_EQ(pies[1].argb, c.rest);
    EXPECT_EQ(pies[1].sweep, c.restSweep);
    EXPECT_EQ(pies[0].x, 10.0f);
    EXPECT_EQ(pies[0].w, 40.0f);
  }
  // A negative value takes the pie away, which differs from 0, where a full yellow circle is
  // shown.
  f.view->SetStatusIndicator(-1, 0);
  EXPECT_EQ(FindStep(Plan(*f.view), ProjectorOp::kFillPie), nullptr);
}

TEST(ProjectorScene, AimPointAndLayoutPanels) {
  // This odd shape gives different scales for the two directions: 1000 pixels per metre across and
  // 100 per metre up. A mix-up of the axes therefore shows in the panel's numbers, where 0.4 m
  // becomes 400 pixels and 0.3 m becomes 30.
  ProjectorFixture f(2300, 164);
  f.view->SetAimPoint(0.0, 1.7 + 0.0, true);
  auto steps = Plan(*f.view);
  const ProjectorStep* circle = FindStep(steps, ProjectorOp::kFrameEllipse);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->argb, 0xFFFFFFFFu);
  EXPECT_EQ(circle->w, 40.0f);
  EXPECT_EQ(CountOf(steps, ProjectorOp::kLine, 0xFFFFFFFF), 2);

  f.frame.panels.push_back(
      ProjectorPanel::FromFields({L"#DRAW", L"0", L"10", L"-0.5", L"#FF8000", L"0.4", L"0.1", L"0.3"}));
  steps = Plan(*f.view);
  const ProjectorStep* panel = FindStep(steps, ProjectorOp::kFillPolygon);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->argb, 0xFFFF8000u);
  // Four corners as x, y pairs: even indexes are x and odd ones y. Index 5 less index 1 is
  // negative for a higher corner because y grows downwards.
  ASSERT_EQ(panel->points.size(), 8u);
  EXPECT_NEAR(panel->points[0], 800.0f, 1);                     // x = -0.2 m
  EXPECT_NEAR(panel->points[2], 1200.0f, 1);                    // x = 0.2 m
  EXPECT_NEAR(panel->points[5] - panel->points[1], -30.0f, 1);  // 0.3 m high
  // A corner the engine refuses drops the panel.
  f.frame.project = [](int, ProjectRecord& r) -> std::uint16_t {
    // Zero means success and any other result a refusal. By its fields the panel reaches from -0.5
    // up to -0.2, so only the upper corners pass -0.3 and are refused, and that is enough to drop
    // all of it.
    r.u = r.point[0];
    r.v = r.point[2];
    return r.point[2] > -0.3f ? 3 : 0;
  };
  EXPECT_EQ(FindStep(Plan(*f.view), ProjectorOp::kFillPolygon), nullptr);
}

TEST(ProjectorAnimation, AClayStepErasesTheLastPlaceAndDrawsTheNew) {
  ProjectorFixture f;
  f.view->SetIncrementalDrawing(true);
  const float first[3] = {-0.5f, 20, 0.5f};
  const float second[3] = {-0.4f, 20, 0.55f};
  // A null list makes the step go to the host at once. The slot has no earlier place yet, so the
  // clay is the only item.
  f.view->DrawClayFrame(nullptr, 1, 0, 100, first, nullptr);
  ASSERT_EQ(f.host.rendered.load(), 1);
  ASSERT_EQ(f.host.lastItems.size(), 1u);
  EXPECT_EQ(f.host.lastItems[0].kind, kDrawClayA);
  // Copied before the next step, which overwrites lastClay with the new place.
  const PixelPoint was = f.view->SlotAt(0).lastClay;
  f.view->DrawClayFrame(nullptr, 1, 0, 110, second, nullptr);
  ASSERT_EQ(f.host.lastItems.size(), 2u);
  // The erase has to come first: where the old and new places overlap, erasing later would wipe
  // part of the new clay.
  EXPECT_EQ(f.host.lastItems[0].kind, kDrawErase);
  EXPECT_EQ((f.host.lastItems[0].rect.left + f.host.lastItems[0].rect.right) / 2, was.x);
  EXPECT_EQ(f.host.lastItems[1].kind, kDrawClayA);
  // Clay size at 20 m: floor((78 - 20) x 1 / 9) = 6, each side across.
  EXPECT_EQ(f.host.lastItems[1].rect.Width(), 12);

  // Both shift keys keep the old clay.
  f.host.shiftKeys = true;
  f.view->DrawClayFrame(nullptr, 1, 0, 120, first, nullptr);
  ASSERT_EQ(f.host.lastItems.size(), 1u);
  EXPECT_EQ(f.host.lastItems[0].kind, kDrawClayA);
}

TEST(ProjectorAnimation, ABrokenClayBurstsForASecond) {
  ProjectorFixture f;
  f.view->SetIncrementalDrawing(true);
  const float at[3] = {0, 20, 0.5f};
  f.view->DrawClayFrame(nullptr, 1, 0, 900, at, nullptr);
  f.view->BreakClay(0, 1000, at, 1);
  f.view->SetTargetHit(0, nullptr, false);
  // The burst's age is the frame time less the break time: 1500 - 1000 = 500 ms, still inside its
  // second.
  f.view->DrawClayFrame(nullptr, 1, 0, 1500, at, nullptr);
  auto burst = std::find_if(f.host.lastItems.begin(), f.host.lastItems.end(),
                            [](const DrawItem& i) { return i.kind == kDrawBurst; });
  ASSERT_NE(burst, f.host.lastItems.end());
  EXPECT_EQ(burst->rect.Width(), 14);
  EXPECT_EQ(burst->value, 75);
  // At an age of exactly 1000 ms the burst is already over, so the limit itself is not included.
  f.view->DrawClayFrame(nullptr, 1, 0, 2000, at, nullptr);
  EXPECT_EQ(std::count_if(f.host.lastItems.begin(), f.host.lastItems.end(),
                          [](const DrawItem& i) { return i.kind == kDrawBurst; }),
            0);
  // The last burst's rectangle is restored.
  EXPECT_EQ(f.host.lastItems.back().kind, kDrawErase);
}

TEST(ProjectorAnimation, TheAimRecordMovesItsMarkWithTheClay) {
  ProjectorFixture f;
  f.view->SetIncrementalDrawing(true);
  f.view->SetShowShotAim(true);
  const float at[3] = {0, 20, 0.5f};
  ProjectorAimRecord aim;
  aim.u = 0.2f;  // 0.2 m right of the eye, at its height: (600, 650)
  aim.v = 0;
  f.view->DrawClayFrame(nullptr, 1, 0, 100, at, nullptr, &aim);
  ASSERT_EQ(f.host.lastItems.size(), 2u);
  const DrawItem mark = f.host.lastItems[1];
  EXPECT_EQ(mark.kind, kDrawAimMark);
  EXPECT_NEAR((mark.rect.left + mark.rect.right) / 2, 600, 1);
  EXPECT_NEAR((mark.rect.top + mark.rect.bottom) / 2, 650, 1);
  EXPECT_EQ(mark.flag, 1);
  // The slot keeps the centre of the mark so that the next step knows what to erase.
  EXPECT_EQ(f.view->SlotAt(0).lastAim.x, (mark.rect.left + mark.rect.right) / 2);
  // Grade bit 6 dims it; the next step erases the last mark (21 x 21) before drawing.
  aim.grade = 0x40;
  f.view->DrawClayFrame(nullptr, 1, 0, 110, at, nullptr, &aim);
  // Both the clay and the mark now have an old place, so the two erases come first, followed by
  // the new clay and the new mark.
  ASSERT_EQ(f.host.lastItems.size(), 4u);
  EXPECT_EQ(f.host.lastItems[1].kind, kDrawErase);
  EXPECT_EQ(f.host.lastItems[1].rect.Width(), 21);
  EXPECT_EQ(f.host.lastItems[3].kind, kDrawAimMark);
  EXPECT_EQ(f.host.lastItems[3].flag, 0);
  // No mark for grade 255, a non-zero word flag, or with shot aim points off.
  struct Case {
    std::uint8_t grade;
    std::uint16_t flag;
    bool shown;
  } cases[] = {{255, 0, true}, {0, 1, true}, {0, 0, false}};
  for (const Case& k : cases) {
    f.view->SetShowShotAim(k.shown);
    aim.grade = k.grade;
    aim.flag = k.flag;
    f.view->DrawClayFrame(nullptr, 1, 0, 120, at, nullptr, &aim);
    EXPECT_EQ(std::count_if(f.host.lastItems.begin(), f.host.lastItems.end(),
                            [](const DrawItem& i) { return i.kind == kDrawAimMark; }),
              0);
    // An x of -100 stands for no mark on screen, so a later step has none to erase.
    EXPECT_EQ(f.view->SlotAt(0).lastAim.x, -100);
  }
}

TEST(ProjectorAnimation, WithoutIncrementalDrawingOrACacheNothingIsDrawn) {
  ProjectorFixture f;
  const float at[3] = {0, 20, 0.5f};
  f.view->DrawClayFrame(nullptr, 1, 0, 100, at, nullptr);
  EXPECT_EQ(f.host.rendered.load(), 0);
  f.view->SetIncrementalDrawing(true);
  // Without a cache the step still collects its items in a list given by the caller; it is the
  // flush that returns 0.
  f.host.hasCache = false;
  CDrawList list(f.view->Client());
  f.view->DrawClayFrame(&list, 1, 0, 100, at, nullptr);
  // Only the clay and no erase: the call made while incremental drawing was off left no place
  // behind to restore.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(f.view->FlushDrawList(list), 0);
}

}  // namespace
}  // namespace vk::testing
