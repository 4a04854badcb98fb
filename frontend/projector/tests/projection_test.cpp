/*
 * Checks the projector view's arithmetic and state through its public methods, with a fake main
 * view, clay source and host in place of the real ones. The projection tests pin how plane metres
 * become pixels; the flight tests build on that mapping, because a clay's size and its outside bit
 * both come from projected points. Many cases replace the fake's projection function to force a
 * surface or an error code before calling the view. The remaining tests drive the setters for
 * countdown, marks, shots, text and wind, then read back state, fonts made and freed, or recorded
 * invalidations. Each test builds its own fixture, so no state carries over between them.
 */
#include <gtest/gtest.h>

#include "projector_test_support.h"

namespace vk::testing {
namespace {

// The default plane runs from -1.0 to 1.3 across and from 2.3 down to 0.66 less the eye height, so
// 2.3 m by 1.64 m fill the client. Every case expects these corners, which makes falling back to
// the default the only way to pass.
TEST(ProjectorProjection, PlaneCornersMapToTheClientCornersAndAnUnusableRectangleIsTheDefault) {
  struct Case {
    const char* name;
    unsigned options;
    double left, right, top, bottom;
    unsigned flags;
    double offset;  // the simulator's distance to the right (flags bit 0)
  };
  const Case cases[] = {
      {"default rectangle", 0, 0, 0, 0, 0, 0, 0},
      {"configured rectangle ignored without bit 0", 0, -3, 3, 3, 0, 0, 0},
      {"same left and right edge", 1, 0.5, 0.5, 2.0, 1.0, 0, 0},
      {"same top and bottom edge", 1, -2, 2, 1.0, 1.0, 0, 0},
      {"narrower than a centimetre", 1, 0.5, 0.505, 2.0, 1.0, 0, 0},
      {"offset from the simulator's setting", 0, 0, 0, 0, 0, 1, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectorFixture f(1000, 500);
    f.App().ProjDisplayOptions = c.options;
    f.App().ProjScreenLeft = c.left;
    f.App().ProjScreenRight = c.right;
    f.App().ProjScreenTop = c.top;
    f.App().ProjScreenBottom = c.bottom;
    f.App().SimulatorToRight = static_cast<float>(c.offset);
    // The fixture has already built the view, so the settings changed above must be loaded again
    // before they are used.
    f.view->LoadDisplayOptions();
    const double e = f.frame.eye;
    // Starting from -7 shows that the zeros expected below were really written.
    PixelPoint p{-7, -7};
    // With flags bit 0 the simulator's offset is taken off again: -1.0 + 0.25 still lands on pixel
    // 0.
    ASSERT_EQ(f.view->AngleToScreen(p, -1.0 + c.offset, 2.3 - e, nullptr, c.flags), 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    f.view->AngleToScreen(p, 1.3 + c.offset, 0.66 - e, nullptr, c.flags);
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 500);
  }
}

// At 2300 pixels over 2.3 m a metre is 1000 pixels. The offset moves -1.0 to -0.5, which is 0.5 m
// from the left edge: pixel 500. Unlike the simulator's offset, this one needs no flag.
TEST(ProjectorProjection, TheMainViewsOffsetMovesThePointWithoutFlags) {
  ProjectorFixture f(2300, 164);
  f.frame.horizontal = 0.5f;
  PixelPoint p;
  f.view->AngleToScreen(p, -1.0, 2.3 - f.frame.eye);
  EXPECT_EQ(p.x, 500);
}

// The main view's refusal, 13, is passed on with the caller's pixel unchanged unless bit 0 asks
// the view to project from the station itself. That fallback scales the direction from station to
// point by the wall distance over the horizontal distance.
TEST(ProjectorProjection, AnAnswerOf13IsComputedHereOnlyWithFlagsBit0) {
  ProjectorFixture f(1000, 500);
  f.frame.project = [](int, ProjectRecord&) -> std::uint16_t { return 13; };
  f.frame.station[0] = 1.0;
  f.frame.station[2] = 0.5;
  const float position[3] = {4.0f, 4.0f, 2.5f};

  PixelPoint untouched{-5, -6};
  EXPECT_EQ(f.view->ProjectPoint(1, position, untouched, true, 0), 13);
  EXPECT_EQ(untouched.x, -5);
  EXPECT_EQ(untouched.y, -6);

  PixelPoint p{-5, -6};
  ASSERT_EQ(f.view->ProjectPoint(1, position, p, true, 1), 0);
  const double r = std::sqrt(3.0 * 3.0 + 4.0 * 4.0);  // 5
  // Across, 4 - 1 = 3 of the 5 m horizontal distance, brought to the wall at 2.25 m: u = 2.25 x 3
  // / 5 = 1.35.
  const double u = 2.25 * 3.0 / r;
  const double v = 2.25 * (2.5 - 0.5 - f.frame.eye) / r;
  PixelPoint expected;
  f.view->AngleToScreen(expected, u, v);
  // One pixel of tolerance covers the positions being floats while the expected values are worked
  // out in doubles.
  EXPECT_NEAR(p.x, expected.x, 1);
  EXPECT_NEAR(p.y, expected.y, 1);

  // Straight above the station the point has no direction: refused, not divided by zero.
  const float above[3] = {1.0f, 0.0f, 3.0f};
  PixelPoint q{-5, -6};
  EXPECT_EQ(f.view->ProjectPoint(1, above, q, true, 1), 13);
  EXPECT_EQ(q.x, -5);
}

// Surface 1 marks a ceiling point. Without leave to unfold, the view answers -1 and keeps the
// pixel; with it, the ceiling is laid out as a continuation of the wall above its top.
TEST(ProjectorProjection, ACeilingPointIsUnfoldedOrRefused) {
  ProjectorFixture f(1000, 500);
  f.frame.wall = 2.0f;
  f.frame.project = [](int, ProjectRecord& r) -> std::uint16_t {
    r.u = 0.4f;
    r.v = -1.0f;
    r.surface = 1;
    return 0;
  };
  const float position[3] = {1, 10, 3};
  PixelPoint folded{-3, -3};
  EXPECT_EQ(f.view->ProjectPoint(1, position, folded, false), -1);
  EXPECT_EQ(folded.x, -3);

  // C = 2.5 - 1.7 = 0.8; k = (2 - 1) x 0.8 / 1 = 0.8; (0.4 + 0.4 x 0.8 / 0.8, 0.8 + 0.8)
  PixelPoint unfolded;
  ASSERT_EQ(f.view->ProjectPoint(1, position, unfolded, true), 0);
  PixelPoint expected;
  // Sending the expected plane point through AngleToScreen keeps this test on the unfolding alone:
  // scale and rounding are the same on both sides.
  f.view->AngleToScreen(expected, 0.8, 1.6);
  EXPECT_EQ(unfolded.x, expected.x);
  EXPECT_EQ(unfolded.y, expected.y);
}

// Builds a launch whose three path points all lie at depth 10. Only the end's x and z and the
// clay's size vary, so a test can push just the end off the screen or into an error.
ProjectorLaunch LaunchTo(float x, float z, double size) {
  ProjectorLaunch launch;
  launch.trap = 1;
  launch.start[0] = -0.5f;
  launch.start[1] = 10;
  launch.start[2] = 0.5f;
  launch.second[0] = 0;
  launch.second[1] = 10;
  launch.second[2] = 0.6f;
  launch.end[0] = x;
  launch.end[1] = 10;
  launch.end[2] = z;
  launch.size = size;
  return launch;
}

TEST(ProjectorPrepareFlight, TheClaySizeIsTheLargerOfItsWidthAndHeightInPixels) {
  // 2300 pixels over 2.3 m across, 164 over 1.64 m up: 1000 and 100 pixels a metre.
  ProjectorFixture f(2300, 164);
  ASSERT_EQ(f.view->PrepareFlight(0, LaunchTo(0.2f, 0.0f, 0.1)), 0);
  EXPECT_EQ(f.view->SlotAt(0).size, 100);
  EXPECT_EQ(f.view->ShownBits(), 1u);
  EXPECT_EQ(f.view->SlotAt(0).colourIndex, 0);

  // The scales are swapped here: 100 pixels a metre across and 1000 up. The 0.1 m clay is 10 wide
  // and 100 high, so now the height decides.
  ProjectorFixture g(230, 1640);
  ASSERT_EQ(g.view->PrepareFlight(1, LaunchTo(0.2f, 0.0f, 0.1)), 0);
  EXPECT_EQ(g.view->SlotAt(1).size, 100);
}

TEST(ProjectorPrepareFlight, OnTheCeilingWithoutTheSecondPlaneTheSmallerCounts) {
  ProjectorFixture f(2300, 164);
  // The point raised by the size lands on the ceiling.
  f.frame.project = [](int, ProjectRecord& r) -> std::uint16_t {
    r.u = r.point[0];
    r.v = r.point[2];
    r.surface = r.point[2] > 0.05f ? 1 : 0;
    if (r.surface != 0) r.v = -1.0f;
    return 0;
  };
  ProjectorLaunch launch = LaunchTo(0.2f, 0.0f, 0.1);
  // Start and second point are lowered to 0 as well, since their usual 0.5 and 0.6 would count as
  // ceiling in this fake.
  launch.start[2] = 0;
  launch.second[2] = 0;
  ASSERT_EQ(f.view->PrepareFlight(0, launch), 0);
  // a = 100 across; b from the unfolded raised point: k = (2.25 - 1) x 0.8 / 1 = 1, v = 1.8.
  EXPECT_EQ(f.view->SlotAt(0).size, 100);
  launch.secondPlane = 1;
  ASSERT_EQ(f.view->PrepareFlight(0, launch), 0);
  // With the second plane the larger extent counts again: 1.8 m at 100 pixels a metre is 180,
  // against 100 across.
  EXPECT_NEAR(f.view->SlotAt(0).size, 180, 1);
}

// A size probe that fails only drops its own extent, but a failing end makes the whole call return
// the projection's code and leaves the slot unshown.
TEST(ProjectorPrepareFlight, AFailedProjectionOfTheSizeCountsZeroAndAFailedEndIsReturned) {
  ProjectorFixture f(2300, 164);
  f.frame.project = [](int, ProjectRecord& r) -> std::uint16_t {
    if (r.point[0] > 0.25f) return 5;  // the point moved across by the size
    if (r.point[2] < -5) return 9;
    r.u = r.point[0];
    r.v = r.point[2];
    r.surface = 0;
    return 0;
  };
  // The end itself, at 0.2, projects, but moved across by 0.3 it reaches 0.5 and is refused. That
  // leaves the height: 0.3 m x 100 = 30 pixels.
  ASSERT_EQ(f.view->PrepareFlight(0, LaunchTo(0.2f, 0.0f, 0.3)), 0);
  EXPECT_EQ(f.view->SlotAt(0).size, 30);  // the height alone
  EXPECT_EQ(f.view->PrepareFlight(1, LaunchTo(0.2f, -9.0f, 0.3)), 9);
  EXPECT_EQ(f.view->ShownBits(), 1u);
}

TEST(ProjectorPrepareFlight, AnEndOrStartOffTheScreenSetsTheSlotsOutsideBit) {
  ProjectorFixture f(2300, 164);
  ASSERT_EQ(f.view->PrepareFlight(0, LaunchTo(0.2f, 0.0f, 0.1)), 0);
  EXPECT_EQ(f.view->OutsideBits(), 0u);
  // The default plane ends at 1.3, so an end at 1.6 is off the right edge. Slot 1 answers with bit
  // 1, value 2, and slot 0's bit stays clear.
  ProjectorLaunch second = LaunchTo(1.6f, 0.0f, 0.1);
  second.trap = f.frame.trapB;
  ASSERT_EQ(f.view->PrepareFlight(1, second), 0);
  EXPECT_EQ(f.view->OutsideBits(), 2u);
  EXPECT_EQ(f.view->SlotAt(1).colourIndex, 1);
}

// The count is the number of whole tenths in the duration, and refused samples are included in it.
TEST(ProjectorClayPath, SamplesEveryTenthOfTheDurationAndKeepsARefusedSampleUnset) {
  ProjectorFixture f;
  // Half a tenth holds no sample, so the clay source is not even asked.
  EXPECT_EQ(f.view->SampleClayPath(0, 0.05), 0);
  EXPECT_TRUE(f.clays.asked.empty());

  f.clays.refused = {0.4};
  ASSERT_EQ(f.view->SampleClayPath(0, 1.0), 10);
  ASSERT_EQ(f.clays.asked.size(), 10u);
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(f.clays.asked[static_cast<std::size_t>(k)], 0.1 * (k + 1), 1e-9);
  const auto& path = f.view->PathAt(0);
  EXPECT_EQ(path.trap, f.frame.trapA);
  // Index k holds the time 0.1 x (k + 1), so the refused 0.4 is index 3. Sampling carries on after
  // it.
  EXPECT_FALSE(path.sampled[3]);
  EXPECT_TRUE(path.sampled[4]);
  EXPECT_NEAR(path.samples[4][1], 10.0, 1e-9);

  // A negative duration takes the main view's time of the slot's trap.
  f.clays.asked.clear();
  f.frame.duration = 0.35f;
  // 0.35 s holds three whole tenths.
  EXPECT_EQ(f.view->SampleClayPath(1, -1), 3);
  EXPECT_EQ(f.view->PathAt(1).trap, f.frame.trapB);

  // Nothing is attached to this view, so there is no source to sample and the answer is 0.
  CProjectorView alone(f.App(), f.host);
  EXPECT_EQ(alone.SampleClayPath(0, 1.0), 0);
}

TEST(ProjectorOperations, CountdownShowsAtMost99AndZeroFreesTheFont) {
  ProjectorFixture f;
  f.view->SetBlankScreen(true, false);
  f.view->SetCountdown(150);
  EXPECT_EQ(f.view->CountdownText(), CString(L"99"));
  EXPECT_NE(f.view->CountdownFont(), nullptr);
  EXPECT_EQ(f.view->IdleFlags() & CProjectorView::kIdleScreen, 0u);
  f.view->SetCountdown(7);
  EXPECT_EQ(f.view->CountdownText(), CString(L"7"));
  // Going from 99 to 7 keeps the font already made; only zero gives it back.
  EXPECT_EQ(f.host.fontsMade, 1);
  f.view->SetCountdown(0);
  EXPECT_TRUE(f.view->CountdownText().IsEmpty());
  EXPECT_EQ(f.view->CountdownFont(), nullptr);
  EXPECT_EQ(f.host.fontsFreed, 1);
}

TEST(ProjectorOperations, MarkerFlagsAllowTextBlocksAndClays) {
  ProjectorFixture f;
  f.view->SetMarkerFlags(0, -1);
  EXPECT_FALSE(f.view->TextBlocksAllowed());
  EXPECT_FALSE(f.view->ClaysAllowed());
  f.view->SetMarkerFlags(1, -1);
  EXPECT_TRUE(f.view->TextBlocksAllowed());
  EXPECT_TRUE(f.view->ClaysAllowed());
  // The second argument can allow the clays while the text blocks stay off. Toggling from that
  // mixed state turns both on instead of switching the clays off.
  f.view->SetMarkerFlags(0, 5);
  EXPECT_FALSE(f.view->TextBlocksAllowed());
  EXPECT_TRUE(f.view->ClaysAllowed());
  f.view->ToggleClays();
  EXPECT_TRUE(f.view->TextBlocksAllowed());
  EXPECT_TRUE(f.view->ClaysAllowed());
}

TEST(ProjectorOperations, The81stShotIsIgnoredAndShotsTakeTheCurrentTarget) {
  ProjectorFixture f;
  f.frame.target = 4;
  const double position[3] = {0.1, 10, 0.2};
  // Indices 0 to 79 fill the list; the last call finds it full and is dropped, leaving the stored
  // shots as they were.
  for (int i = 0; i < 81; ++i) f.view->AddShot(i % 2 + 1, 1, position);
  EXPECT_EQ(f.view->ShotCount(), 80);
  EXPECT_EQ(f.view->ShotAt(79).target, 4);
  EXPECT_EQ(f.view->ShotAt(0).value, 1);
  f.view->ClearShots();
  EXPECT_EQ(f.view->ShotCount(), 0);
}

TEST(ProjectorOperations, HitMarksHoldThirtyAndCount) {
  ProjectorFixture f;
  // Writing index 4 into an empty list makes the count 5: it is the highest index used plus one,
  // gaps included. Valid indices are 0 to 29, so 30 changes nothing.
  f.view->AddHitMark(4, 1.5f, 2.5f, 9);
  EXPECT_EQ(f.view->HitMarkCount(), 5);
  f.view->AddHitMark(30, 1, 1, 1);
  EXPECT_EQ(f.view->HitMarkCount(), 5);
  const float point[2] = {3, 4};
  f.view->UpdateHitMark(4, point, 2);
  EXPECT_EQ(f.view->HitMarkAt(4).x, 3.0f);
  EXPECT_EQ(f.view->HitMarkAt(4).value, 2);
  f.view->UpdateHitMark(7, point, 2);  // beyond the count: nothing
  EXPECT_EQ(f.view->HitMarkAt(7).value, 0);
}

TEST(ProjectorOperations, ATargetAlreadyHitInvalidatesNothing) {
  ProjectorFixture f;
  auto* target = reinterpret_cast<CGameTarget*>(&f);  // only compared with null
  // Slot 0 is marked as placed first; the hit then sets the same bit in the hit mask and asks for
  // one repaint.
  f.view->SetPlacedMask(1);
  f.view->SetTargetHit(0, target, false);
  EXPECT_EQ(f.host.invalidations.size(), 1u);
  EXPECT_EQ(f.view->HitMask(), 1u);
  f.view->SetTargetHit(0, target, false);
  EXPECT_EQ(f.host.invalidations.size(), 1u);
}

TEST(ProjectorOperations, ClearTextWithThreeClearsBothBlocks) {
  ProjectorFixture f;
  f.view->SetText(1, L"Trap A", 0);
  f.view->SetText(2, L"Trap B", 0);
  EXPECT_TRUE(f.view->TextShown(1));
  EXPECT_TRUE(f.view->TextShown(2));
  f.host.invalidations.clear();
  // The argument is a mask, 1 for the first block and 2 for the second. Both go in one call with a
  // single repaint.
  f.view->ClearText(3);
  EXPECT_FALSE(f.view->TextShown(1));
  EXPECT_FALSE(f.view->TextShown(2));
  EXPECT_EQ(f.host.invalidations.size(), 1u);
  f.view->ClearText(3);  // nothing shown any more: no repaint
  EXPECT_EQ(f.host.invalidations.size(), 1u);
}

TEST(ProjectorOperations, TheTrapExtentSpansTheLayoutsTraps) {
  ProjectorFixture f;
  f.frame.traps = {{-10, 20, 0}, {5, 40, 2}, {1, 30, -1}};
  f.view->ComputeTrapExtent();
  const float* e = f.view->TrapExtent();
  EXPECT_FLOAT_EQ(e[3], -10);
  EXPECT_FLOAT_EQ(e[6], 5);
  // Entry 0 is the middle of the extremes, (-10 + 5) / 2 = -2.5, not the mean of the three traps,
  // which would be about -1.33. Entries from 3 hold the minimum and from 6 the maximum.
  EXPECT_FLOAT_EQ(e[0], -2.5f);
  EXPECT_FLOAT_EQ(e[1], 30);
  EXPECT_FLOAT_EQ(e[5], -1);
}

}  // namespace
}  // namespace vk::testing

namespace vk::testing {
namespace {

TEST(ProjectorOperations, TheWindTextIsTheSpeedInTheUsersUnitWithItsName) {
  struct Case {
    int unit;
    const wchar_t* name;
    double speed;
    const wchar_t* text;
  } cases[] = {
      {0, L" m/s", 2.5, L"2.50 m/s"},
      {2, L" km/h", 2.5, L"9.00 km/h"},
      {4, L" kn", 0, L"0.00 kn"},
  };
  for (const Case& c : cases) {
    ProjectorFixture f;
    f.App().WindUnits = c.unit;
    // The unit's name is looked up under its number plus 90 and brings its own leading space, so
    // it must be in place before SetWind builds the text.
    f.started.platform.texts[{L"SystemConfig", static_cast<unsigned>(c.unit + 90)}] = c.name;
    f.view->SetWind(true, c.speed, 90);
    EXPECT_EQ(f.view->WindText().ToStdWString(), std::wstring(c.text)) << c.unit;
    EXPECT_NE(f.view->IdleFlags() & CProjectorView::kWindOn, 0u);
    // The indicator's square is repainted.
    ASSERT_FALSE(f.host.invalidations.empty());
    EXPECT_EQ(f.host.invalidations.back().rect.left, 1150 - 70);
    f.view->SetWind(false, 0, 0);
    EXPECT_EQ(f.view->IdleFlags() & CProjectorView::kWindOn, 0u);
  }
}

}  // namespace
}  // namespace vk::testing
