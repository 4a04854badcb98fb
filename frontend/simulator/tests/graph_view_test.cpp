// The 3D view on the fake engine: its world, environment, cameras, scene objects, texts, overlay,
// keys, mouse and timers.
#include "graph_view_fixture.h"

namespace {

using vk::testing::Entry;
using vk::testing::FakeCall;
using vk::testing::ViewBench;

// The fake file system must hold the library under exactly this path. The LoadWorld cases check
// its folder part, and the ShowShooter test spells the whole path out again as an argument of the
// world function call.
const wchar_t kLibraryPath[] = L"C:\\Program Files\\Velkora\\Layouts4\\general.wlf";

// Takes the real member of each recorded argument in call order, so an index here is also the
// argument's index in the call. Comparing the whole vector therefore checks the number of
// arguments too. Calls that mix in integers, such as VKPan, are read through args directly
// instead.
std::vector<float> Floats(const FakeCall& call) {
  std::vector<float> out;
  out.reserve(call.args.size());
  for (const auto& a : call.args) out.push_back(static_cast<float>(a.real));
  return out;
}

TEST(GraphView, LoadWorldAppliesTheOptionsAndRestoresTheFolderOnEveryPath) {
  // answer is what the fake engine returns from VKLoadWorld, and given is the exact text it must
  // have received. Rows two and three differ only in answer, so any difference in their results
  // comes from the engine's refusal and not from how the text was built.
  struct Case {
    const char* text;
    std::uint32_t answer;
    bool accepted;
    const char* given;
  } cases[] = {
      {"#Options uselibrary\r\nCUBE", 0, true, "#Options uselibrary\r\nCUBE\r\nLIB"},
      {"CUBE", 0, true, "CUBE\r\nrgb 200,200,200 as 13\r\nrgb 217,215,144 as 14\r\n"},
      {"CUBE", 0x00030021, false, "CUBE\r\nrgb 200,200,200 as 13\r\nrgb 217,215,144 as 14\r\n"},
  };
  for (const Case& c : cases) {
    ViewBench b;
    // The library text brings its own line break: "CUBE" followed by "\r\nLIB" gives the first
    // row's expected text, with no separator added and without the two colour lines that the other
    // rows get.
    b.platform.files.AddFile(kLibraryPath, "\r\nLIB");
    b.platform.files.AddFile(L"C:\\Layouts\\mine.wdf", c.text);
    b.engine.Answer(Entry::VKLoadWorld, c.answer);
    // The extent comes back through the pointer, so a plain Answer() would not do: the handler has
    // to fill the structure and then return 0.
    b.engine.On<Entry::VKExtent>([](SceneExtent* e) {
      *e = SceneExtent{-40, 60, -10, 40, 0, 5};
      return std::uint16_t(0);
    });
    EXPECT_EQ(b.view->LoadWorld(L"C:\\Layouts\\mine.wdf", 0), c.accepted) << c.text;
    const auto loads = b.engine.CallsOf(Entry::VKLoadWorld);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].args[1].text, c.given);
    // The caller passed 0, yet the engine gets 34 in all three rows, so the value depends neither
    // on the options line nor on the engine's answer.
    EXPECT_EQ(loads[0].args[2].value, 34u);
    // Exactly two folder changes: into the library's folder and back again. A forgotten restore or
    // an extra switch changes the count, and the ASSERT also guards the index on the next line.
    ASSERT_EQ(b.host.folders.size(), 2u);
    EXPECT_EQ(b.host.folders[0].ToUtf8(), "C:\\Program Files\\Velkora\\Layouts4");
    EXPECT_EQ(b.host.folder.ToUtf8(), "C:\\Work");  // the caller's folder, also after a refusal
    // The extent is asked for only once a world has been accepted; after a refusal there must be
    // no such call.
    EXPECT_EQ(b.engine.CallsOf(Entry::VKExtent).size(), c.accepted ? 1u : 0u);
  }
}

TEST(GraphView, LoadWorldOfAMissingFileOrTextWithoutAnsiFormRefusesAndRestores) {
  ViewBench b;
  EXPECT_FALSE(b.view->LoadWorld(L"C:\\nowhere.wdf", 0));
  // The character U+4E00 stands for text that cannot be converted for the engine. It must be
  // refused as a whole, not passed on with a replacement character.
  EXPECT_FALSE(b.view->LoadWorld(L"CUBE \u4e00", GraphView::kWorldIsText));
  // Both refusals come before the engine is reached, which also makes the later at(0) the call of
  // the one load that succeeds.
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKLoadWorld).empty());
  EXPECT_EQ(b.host.folder.ToUtf8(), "C:\\Work");
  // The same view loads a good text after two refusals, so a refusal must leave nothing behind
  // that blocks the next load. Text given directly gets the same colour lines as text read from a
  // file.
  EXPECT_TRUE(b.view->LoadWorld(L"CUBE", GraphView::kWorldIsText));
  EXPECT_EQ(b.engine.CallsOf(Entry::VKLoadWorld).at(0).args[1].text,
            "CUBE\r\nrgb 200,200,200 as 13\r\nrgb 217,215,144 as 14\r\n");
}

TEST(GraphView, TheFrontAndAboveViewsFollowTheExtent) {
  ViewBench c;
  c.view->SetFrontView();  // the initial extent 0, 60, 0, 120
  const auto eye = c.engine.CallsOf(Entry::VKEye);
  ASSERT_EQ(eye.size(), 1u);
  // The eye is at x = (0 + 60) / 2 = 30, and 20 before the near edge at y = 0. The view vector (0,
  // 80, -10) leads from (30, -20, 10) to (30, 60, 0), the middle of the ground area.
  EXPECT_EQ(Floats(eye[0]), (std::vector<float>{30, -20, 10}));
  EXPECT_EQ(Floats(c.engine.CallsOf(Entry::VKView).at(0)), (std::vector<float>{0, 80, -10}));
  EXPECT_EQ(c.view->ViewModeNow(), GraphView::kFrontView);
  // Without this, at(0) and Names().front() below would still describe the front view's calls.
  c.engine.ClearCalls();
  c.view->SetAboveView();
  // The eye is 120 above the same middle point (30, 60), and the view vector (0, 0, -120) goes
  // straight down to it.
  EXPECT_EQ(Floats(c.engine.CallsOf(Entry::VKEye).at(0)), (std::vector<float>{30, 60, 120}));
  EXPECT_EQ(Floats(c.engine.CallsOf(Entry::VKView).at(0)), (std::vector<float>{0, 0, -120}));
  EXPECT_EQ(c.view->ViewModeNow(), GraphView::kAboveView);
  const auto render = c.engine.CallsOf(Entry::VKRenderEx);
  ASSERT_EQ(render.size(), 1u);
  // The fake records a pointer argument as a number, so the window's address is compared as an
  // integer.
  EXPECT_EQ(render[0].args[0].value, reinterpret_cast<std::uintptr_t>(&c.host.window));
  EXPECT_NE(render[0].args[3].value, 0u);  // the overlay callback
  // The order matters here: VKSetView has to be the first call of the switch, ahead of the eye,
  // the view vector and the render call.
  EXPECT_EQ(c.engine.Names().front(), "VKSetView");
}

TEST(GraphView, TheStandViewLooksAlongTheStationFromTheEye) {
  ViewBench b;
  b.view->SetStandView();
  const auto eye = b.engine.CallsOf(Entry::VKEye);
  ASSERT_EQ(eye.size(), 1u);
  // Stand (2, 3, 0), station heading 90 degrees, 1.5 m forward, the shooter's eye 1.7 m.
  const std::vector<float> e = Floats(eye[0]);
  // Heading 90 points along +x: 2 + 1.5 = 3.5, while y stays at 3. The comparisons allow a
  // tolerance because a direction computed from an angle rarely gives an exact zero in floating
  // point.
  EXPECT_NEAR(e[0], 3.5f, 1e-5);
  EXPECT_NEAR(e[1], 3.0f, 1e-5);
  EXPECT_NEAR(e[2], 1.7f, 1e-5);
  const std::vector<float> v = Floats(b.engine.CallsOf(Entry::VKView).at(0));
  EXPECT_NEAR(v[0], 20.0f, 1e-4);
  EXPECT_NEAR(v[1], 0.0f, 1e-4);
  EXPECT_EQ(b.view->ViewModeNow(), GraphView::kStandView);
  b.layout->SetDisciplineFlags(0x10);  // a trap discipline looks as far as the trap stand distance
  b.engine.ClearCalls();
  b.view->SetStandView();
  // The expected distance is read from the layout and not written as a number, so the test follows
  // the layout's own value. Only x is compared, since the heading is still along +x.
  EXPECT_NEAR(Floats(b.engine.CallsOf(Entry::VKView).at(0))[0], static_cast<float>(b.layout->GetTrapStandDistance()),
              1e-4);
}

TEST(GraphView, EnvironmentReportsRoomAndShooterErrorsExcept53) {
  // room and shooter are the engine's two answers and boxes the number of message boxes expected.
  // {53, 53, 0} shows that 53 is still returned though no box appears, and {12, 14, 2} that two
  // errors give two boxes.
  struct Case {
    std::uint16_t room, shooter;
    size_t boxes;
  } cases[] = {{0, 0, 0}, {53, 53, 0}, {12, 0, 1}, {0, 12, 1}, {12, 14, 2}};
  for (const Case& c : cases) {
    ViewBench b;
    b.engine.Answer(Entry::VKSetRoom, c.room);
    b.engine.Answer(Entry::VKSetShooter, c.shooter);
    // Only the room's answer is returned. In the row {0, 12, 1} the call returns 0 and the
    // shooter's error shows up in the box alone.
    EXPECT_EQ(b.view->SetEnvironment(nullptr, 1.8), c.room);
    EXPECT_EQ(b.platform.boxes.size(), c.boxes) << c.room << " " << c.shooter;
    // The same three calls in the same order are expected in all rows, so an error from VKSetRoom
    // must not keep the shooter from being set.
    EXPECT_EQ(b.engine.Names(), (std::vector<std::string>{"VKSetPhysical", "VKSetRoom", "VKSetShooter"}));
    ShooterRecord given;
    // The fake keeps the bytes behind a pointer argument. Copying them into a real record avoids
    // reading a byte buffer through a pointer of another type.
    std::memcpy(&given, b.engine.CallsOf(Entry::VKSetShooter)[0].args[0].bytes.data(), sizeof given);
    EXPECT_FLOAT_EQ(given.eyeHeight, 1.8f);
  }
}

TEST(GraphView, NorthAndTime) {
  ViewBench b;
  b.app->Orientation = 12.5f;
  b.app->Latitude = 51.5f;
  b.app->Day = 13;
  b.app->Month = 12;
  b.app->Year = 2026;
  b.app->Hour = 9;
  b.app->Minute = 30;
  b.view->SetNorthAndTime();
  // 12.5 and 51.5 have exact binary forms, so passing through float and back to the recorded value
  // loses nothing.
  EXPECT_FLOAT_EQ(static_cast<float>(b.engine.CallsOf(Entry::VKSetNorth).at(0).args[0].real), 12.5f);
  SunPosition sun;
  std::memcpy(&sun, b.engine.CallsOf(Entry::VKSetTime).at(0).args[0].bytes.data(), sizeof sun);
  EXPECT_FLOAT_EQ(sun.latitude, 51.5f);
  // The test sets neither the two elevations nor speed, summerTime or updateInterval, so these
  // checks pin values that do not come from the settings assigned above.
  EXPECT_FLOAT_EQ(sun.nightElevation, -6.0f);
  EXPECT_FLOAT_EQ(sun.dayElevation, 10.0f);
  EXPECT_FLOAT_EQ(sun.speed, 0.0f);
  EXPECT_EQ(sun.day, 13);
  EXPECT_EQ(sun.month, 12);
  EXPECT_EQ(sun.year, 2026);
  // The hour arrives as it was set, although summerTime is 1: the view must not shift it itself.
  EXPECT_EQ(sun.hour, 9);
  EXPECT_EQ(sun.minute, 30);
  EXPECT_EQ(sun.summerTime, 1);
  EXPECT_EQ(sun.updateInterval, 1u);
}

TEST(GraphView, WorldFunctionsGetTheirValuesInOrder) {
  ViewBench b;
  b.view->ShowShooter(b.layout.get(), b.shooter.get(), 1, 1, 0.5f);
  auto calls = b.engine.CallsOf(Entry::VKLoadWorldFunc);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[1].text, "C:\\Program Files\\Velkora\\Layouts4\\general.wlf");
  // The figure is made by a named function of the world library, so the call carries the library's
  // path and the function name ahead of the values.
  EXPECT_EQ(calls[0].args[2].text, "AddShooter");
  EXPECT_EQ(calls[0].args[3].value, 6u);
  EXPECT_EQ(calls[0].args[6].text, " ");
  // Showing again deletes object 98 first; station -100 takes the stand's own heading.
  b.engine.ClearCalls();
  b.view->ShowShooter(b.layout.get(), b.shooter.get(), 1, -100, 0.5f);
  // front() is the first call since the log was cleared, so this checks that the deletion precedes
  // the new figure and not merely that it happens.
  EXPECT_EQ(b.engine.Names().front(), "VKDelete");
  EXPECT_EQ(b.engine.CallsOf(Entry::VKDelete)[0].args[0].value, 98u);
  // A child's eye below 1.5 m: no figure.
  b.engine.ClearCalls();
  b.shooter->eyeHeight = 1.2;
  b.shooter->shootingPosition = L'S';
  // The arguments are those of the first call, which did add a figure. Only the shooter's data
  // changed, so the missing call is due to that alone.
  b.view->ShowShooter(b.layout.get(), b.shooter.get(), 1, 1, 0.5f);
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKLoadWorldFunc).empty());
}

TEST(GraphView, StandMarkersAreRememberedUpTo240AndRemoved) {
  ViewBench b;
  // The ids 1000 to 1239 fill the memory for markers completely; each of them must be accepted.
  for (int id = 1000; id < 1000 + GraphView::kMaxStandMarkers; ++id) EXPECT_TRUE(b.view->AddStandMarker(id, 1, 2));
  EXPECT_FALSE(b.view->AddStandMarker(5000, 1, 2));  // refused: it could never be deleted
  // Still 240 calls of either kind: the refused marker 5000 must not reach the engine at all, or
  // an object would stay in the world that RemoveStandMarkers does not know.
  EXPECT_EQ(b.engine.CallsOf(Entry::VKLoadWorldFunc).size(), 240u);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKShowObject).size(), 240u);
  b.engine.Answer(Entry::VKLoadWorldFunc, 63);
  b.view->RemoveStandMarkers();
  EXPECT_EQ(b.engine.CallsOf(Entry::VKDelete).size(), 240u);
  b.engine.ClearCalls();
  // The removal has emptied the list, so the limit cannot be the cause of this refusal; it comes
  // from the engine's answer 63.
  EXPECT_FALSE(b.view->AddStandMarker(7, 1, 2));  // the library refused it: nothing shown
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKShowObject).empty());
}

// ---- keys and mouse ----

TEST(GraphView, TheKeypadStepGrowsWithRepeatsAndRestartsAfterRelease) {
  ViewBench b;
  b.app->PCSpeed = 2.0;
  const float expected[] = {0.15f, 0.25f, 0.35f};  // 0.05 + 0.1 per repeat
  for (float step : expected) {
    // Clearing inside the loop makes at(0) the move of the current repeat.
    b.engine.ClearCalls();
    b.view->OnKeyDown(0x68);  // keypad 8: forward
    EXPECT_FLOAT_EQ(Floats(b.engine.CallsOf(Entry::VKMove).at(0))[1], step);
  }
  // The release sets both steps anew. With PCSpeed 2.0 the move step becomes 0.5 x 2.0 = 1.0, so
  // the next press moves by 1.0 + 0.1 = 1.1 instead of 0.15.
  b.view->OnKeyUp(0x68);
  EXPECT_DOUBLE_EQ(b.view->MoveStep(), 1.0);  // 0.5 x PCSpeed
  EXPECT_DOUBLE_EQ(b.view->TurnStep(), 0.0);
  b.engine.ClearCalls();
  b.view->OnKeyDown(0x68);
  EXPECT_FLOAT_EQ(Floats(b.engine.CallsOf(Entry::VKMove).at(0))[1], 1.1f);
  b.engine.ClearCalls();
  b.view->OnKeyDown(0x25);  // left: the turn step has grown twice since the release
  // A key press grows both steps, whichever of them it uses, and grows them before use: 0 to 1 at
  // the keypad press, then 1 to 2 at this one. Left makes the sign negative.
  EXPECT_FLOAT_EQ(static_cast<float>(b.engine.CallsOf(Entry::VKPan).at(0).args[1].real), -2.0f);
}

TEST(GraphView, AMoveBelowTheGroundIsTakenBack) {
  struct Case {
    // eyeAfter is the eye height that the engine reports after the move, and moves the number of
    // VKMove calls. A height of exactly 0 already counts as below the ground, as the second row
    // shows.
    float eyeAfter;
    size_t moves;
  } cases[] = {{0.5f, 1}, {0.0f, 2}, {-0.3f, 2}};
  for (const Case& c : cases) {
    ViewBench b;
    b.engine.On<Entry::VKGetView>([c](void*, ViewReport* r) {
      r->eye[2] = c.eyeAfter;
      return std::uint16_t(0);
    });
    b.view->OnKeyDown(0x6D);  // keypad minus: down
    const auto moves = b.engine.CallsOf(Entry::VKMove);
    ASSERT_EQ(moves.size(), c.moves) << c.eyeAfter;
    if (c.moves == 2) {
      // The second move must be the exact opposite of the first, so that the two add up to no
      // change in height.
      EXPECT_FLOAT_EQ(Floats(moves[1])[2], -Floats(moves[0])[2]);
    }
    // The frame is drawn last, after the move has been taken back, so the view is not rendered
    // from below the ground.
    EXPECT_EQ(b.engine.Names().back(), "VKRenderEx");
  }
}

TEST(GraphView, AReleasePostsOnlyWhenThePressBeganOnThatArea) {
  ViewBench b;
  b.view->SetSelection(512 | 1);
  b.view->SetOverlayMode(1, false);
  b.view->SetTitleText(L"T", 77);
  b.engine.On<Entry::VKDrawText>([](void*, void*, const void*, TextRect* r, std::int32_t, std::uint32_t flags) {
    // Only calls with flag 0x400 are answered as measurements: the rectangle becomes 250 by 60
    // from its own corner. Other calls leave it as it came.
    if (flags & 0x400) {
      r->right = r->left + 250;
      r->bottom = r->top + 60;
    }
    return std::uint16_t(0);
  });
  b.view->SetMessage(L"Result", L"Caption", 0);
  std::int32_t client[4] = {0, 0, 800, 600};
  // Drawing is what fills the hit rectangles, so it has to come before HitRects() is read and
  // before the first click.
  b.view->DrawOverlay(reinterpret_cast<void*>(1), client, 0);
  const auto& rects = b.view->HitRects();
  // The click points below are computed from these rectangles; with an empty one the table would
  // test meaningless positions, so the test stops here.
  ASSERT_FALSE(graph_view::IsEmpty(rects.titleBand));
  ASSERT_FALSE(graph_view::IsEmpty(rects.helpBox[0]));
  ASSERT_FALSE(graph_view::IsEmpty(rects.buttonStrip));
  const int bandX = (rects.titleBand.left + rects.titleBand.right) / 2, bandY = rects.titleBand.top + 5;
  const int helpX = rects.helpBox[0].left + 5, helpY = rects.helpBox[0].top + 5;
  struct Case {
    int downX, downY, upX, upY;
    int message;  // 0: none
    std::uintptr_t wParam;
  } cases[] = {
      {bandX, bandY, bandX, bandY, GraphView::kTitleBandMessage, 77},
      {helpX, helpY, helpX, helpY, GraphView::kHelpBoxMessage, 77},
      {750, 10, 750, 10, GraphView::kButtonMessage, 1},
      {780, 10, 782, 12, GraphView::kButtonMessage, 512},
      {400, 200, bandX, bandY, 0, 0},  // pressed elsewhere, released on the band
      {400, 200, 750, 10, 0, 0},
      {bandX, bandY, 400, 200, 0, 0},  // pressed on the band, released elsewhere
      {767, 10, 767, 10, 0, 0},        // between the buttons
  };
  for (const Case& c : cases) {
    b.engine.poster.Clear();
    b.view->OnLButtonDown(c.downX, c.downY);
    // The mouse is captured for a press anywhere, also where nothing will be posted, and each
    // release lets it go.
    EXPECT_TRUE(b.host.captured);
    b.view->OnLButtonUp(c.upX, c.upY);
    EXPECT_FALSE(b.host.captured);
    const auto posted = b.engine.poster.Messages();
    if (c.message == 0) {
      EXPECT_TRUE(posted.empty()) << c.downX << "," << c.downY;
    } else {
      ASSERT_EQ(posted.size(), 1u) << c.downX << "," << c.downY;
      EXPECT_EQ(posted[0].message, static_cast<unsigned>(c.message));
      EXPECT_EQ(posted[0].wParam, c.wParam);
      EXPECT_EQ(posted[0].window, &b.main.messageWindow);
    }
  }
}

TEST(GraphView, ButtonsOfAViewWithoutMainWindowPostToTheParent) {
  ViewBench b(false);
  b.view->SetSelection(2);
  std::int32_t client[4] = {0, 0, 800, 600};
  b.view->DrawOverlay(reinterpret_cast<void*>(1), client, 0);
  // A single button takes the place at the right end, where the test before this one found button
  // 512; the posted value is the bit of the button that is actually there.
  b.view->OnLButtonDown(780, 10);
  b.view->OnLButtonUp(780, 10);
  const auto posted = b.engine.poster.Messages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].window, &b.host.parent);
  EXPECT_EQ(posted[0].wParam, 2u);
  // A double click without a main window: the front view.
  b.view->OnLButtonDblClk();
  EXPECT_EQ(b.view->ViewModeNow(), GraphView::kFrontView);
}

TEST(GraphView, DraggingTurnsMovesAndClimbs) {
  ViewBench b;
  b.engine.On<Entry::VKGetView>([](void*, ViewReport* r) {
    // An eye height of 2 keeps the ground check out of this test; otherwise a second VKMove could
    // follow.
    r->eye[2] = 2;
    return std::uint16_t(0);
  });
  b.view->OnLButtonDown(100, 100);
  b.view->OnMouseMove(90, 80, graph_view::kMouseLeft);
  auto pans = b.engine.CallsOf(Entry::VKPan);
  ASSERT_EQ(pans.size(), 2u);
  // From 100,100 to 90,80 is 10 px left and 20 px up. At 0.1 per pixel that gives 1.0 for the
  // first pan and 2.0 for the second, whose first argument is 1.
  EXPECT_FLOAT_EQ(static_cast<float>(pans[0].args[1].real), 1.0f);
  EXPECT_EQ(pans[1].args[0].value, 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(pans[1].args[1].real), 2.0f);
  b.engine.ClearCalls();
  b.view->OnMouseMove(80, 70, graph_view::kMouseLeft | graph_view::kMouseControl);
  const std::vector<float> move = Floats(b.engine.CallsOf(Entry::VKMove).at(0));
  // Distances count from the last mouse position, not from the press: 90,80 to 80,70 is 10 px each
  // way, and 10 x 0.03 = 0.3 sideways and up.
  EXPECT_NEAR(move[0], 0.3f, 1e-6);
  EXPECT_FLOAT_EQ(move[1], 0);
  EXPECT_NEAR(move[2], 0.3f, 1e-6);
  b.engine.ClearCalls();
  b.view->OnMouseMove(80, 10, graph_view::kMouseLeft | graph_view::kMouseShift);
  // 60 px upwards with Shift held: 60 x 0.05 = 3.0 forward, without any sideways or height part.
  EXPECT_EQ(Floats(b.engine.CallsOf(Entry::VKMove).at(0)), (std::vector<float>{0, 3.0f, 0}));
  b.engine.ClearCalls();
  b.view->OnMouseMove(10, 10, 0);  // the button is not held: nothing
  EXPECT_TRUE(b.engine.Calls().empty());
  b.view->OnMouseWheel(-240);
  // One wheel notch counts 120, so -240 is two notches back, each worth 1.0.
  EXPECT_EQ(Floats(b.engine.CallsOf(Entry::VKMove).at(0)), (std::vector<float>{0, -2.0f, 0}));
}

// ---- texts, overlay, timers ----

TEST(GraphView, MessagesSlideAndClear) {
  ViewBench b;
  b.view->SetMessage(L"Hit", L"Stand 1", 0);
  // A plain message is fully shown at once. It starts no timer either, as the single entry in
  // timersStarted further down confirms.
  EXPECT_EQ(b.view->GetSlidePosition(false), 100);
  EXPECT_EQ(b.view->ResultText(0).ToUtf8(), "Hit");
  b.view->SetMessage(L"Second", nullptr, GraphView::kShotSecondText);
  EXPECT_EQ(b.view->ResultText(1).ToUtf8(), "Second");
  b.view->ClearMessage();
  EXPECT_TRUE(b.view->ResultText(0).IsEmpty());
  EXPECT_TRUE(b.view->ResultText(1).IsEmpty());
  EXPECT_EQ(b.view->GetSlidePosition(true), 0);
  EXPECT_EQ(b.view->ResultMode(), 0);

  b.view->SetCaption(L"text", L"title", nullptr, 1, -30);
  EXPECT_TRUE(b.view->HasMessage());
  ASSERT_EQ(b.host.timersStarted.size(), 1u);
  EXPECT_EQ(b.host.timersStarted[0], (std::pair<unsigned, unsigned>{GraphView::kSlideTimer, 20}));
  // Each timer call adds 30, and the last step is cut: 90 + 30 would be 120 but the position ends
  // at 100, where the timer is stopped.
  const int expected[] = {30, 60, 90, 100};
  for (int position : expected) {
    b.view->OnTimer(GraphView::kSlideTimer);
    EXPECT_EQ(b.view->GetSlidePosition(false), position);
  }
  EXPECT_EQ(b.host.timersStopped, (std::vector<unsigned>{GraphView::kSlideTimer}));
  b.view->SetOverlayMode(3, true);
  b.view->HideResultText();
  EXPECT_EQ(b.view->ResultMode(), -3);
  // Hiding turns mode 3 into -3. Hiding again must leave -3 as it is and not turn the sign back,
  // which would show the results again.
  b.view->HideResultText();
  EXPECT_EQ(b.view->ResultMode(), -3);
  // SetSelection returns the selection it replaces: first the initial 0, then the 5 just set.
  EXPECT_EQ(b.view->SetSelection(5), 0u);
  EXPECT_EQ(b.view->SetSelection(0), 5u);
}

TEST(GraphView, TheOverlayDrawsPanelsStatusAndButtonsAndFreesItsFonts) {
  ViewBench b;
  b.engine.On<Entry::VKDrawText>([](void*, void*, const void*, TextRect* r, std::int32_t, std::uint32_t flags) {
    if (flags & 0x400) {
      r->right = r->left + 200;
      r->bottom = r->top + 40;
    }
    return std::uint16_t(0);
  });
  b.view->SetMessage(L"*0*Hit|1.2m", L"Stand 1", 0);
  b.view->SetMessage(L"Second", nullptr, GraphView::kShotSecondText);
  b.view->SetOverlayMode(1, false);
  b.view->SetStatusText(L"Waiting for the unit");
  b.view->SetSelection(512 | 1);
  std::int32_t client[4] = {0, 0, 800, 600};
  EXPECT_EQ(b.view->DrawOverlay(reinterpret_cast<void*>(1), client, 0), 0);
  // Both result panels with their backgrounds, the band and the help boxes, the status box and
  // two buttons.
  const auto rects = b.engine.CallsOf(Entry::VKRect);
  EXPECT_EQ(rects.size(), 2u /*backgrounds*/ + 1 /*band*/ + 2 /*help boxes*/ + 1 /*status*/ + 2 /*buttons*/);
  EXPECT_EQ(b.host.images.size(), 1u);
  EXPECT_EQ(b.host.images[0].ToUtf8(), "C:\\Program Files\\Velkora\\Images\\standbtn.png");
  // The first background: black at alpha 150 at full slide.
  EXPECT_EQ(b.host.colours.at(0), (std::vector<int>{0, 0, 0, 150}));
  // Five rectangles are drawn ahead of the status box: two backgrounds, the band and two help
  // boxes. Its index is therefore 5, and a change in drawing order would need a new index here.
  TextRect status;
  std::memcpy(&status, rects[5].args[1].bytes.data(), sizeof status);
  EXPECT_EQ(status.left, 60);
  EXPECT_EQ(status.top, 30);
  EXPECT_EQ(status.bottom, 130);  // measured to 100, 30 px below
  // Hidden results: no panels.
  b.engine.ClearCalls();
  b.view->HideResultText();
  b.view->ClearStatusText();
  b.view->SetSelection(0);
  b.view->DrawOverlay(reinterpret_cast<void*>(1), client, 0);
  // Hiding the results takes the band and the help boxes away as well, so with no status text and
  // no buttons not one rectangle is left.
  EXPECT_TRUE(b.engine.CallsOf(Entry::VKRect).empty());
  // Stage 2 frees the message fonts; another stage answers stage - 2.
  b.view->CreateFonts(14);
  // The count so far is kept because the drawing above may already have added to it; only the two
  // fonts freed by stage 2 are of interest.
  const int freed = b.host.fontsFreed;
  EXPECT_EQ(b.view->DrawOverlay(nullptr, nullptr, 2), 0);
  EXPECT_EQ(b.host.fontsFreed, freed + 2);
  // 5 - 2 = 3. These stages are called with null for the device and the client area, so they must
  // not read either.
  EXPECT_EQ(b.view->DrawOverlay(nullptr, nullptr, 5), 3);
}

TEST(GraphView, TheAimAnimationPlaysTheShotOnceAndReturnsToTheStand) {
  ViewBench b;
  b.app->ShotSoundFile = L"C:\\shot.wav";
  b.view->StartAimView(b.layout.get());
  auto funcs = b.engine.CallsOf(Entry::VKLoadWorldFunc);
  ASSERT_EQ(funcs.size(), 2u);
  EXPECT_EQ(funcs[0].args[2].text, "Aim1");
  EXPECT_EQ(funcs[1].args[2].text, "Aim2");
  EXPECT_EQ(Floats(b.engine.CallsOf(Entry::VKMove).at(0)), (std::vector<float>{3, -3, 0}));
  EXPECT_FLOAT_EQ(static_cast<float>(b.engine.CallsOf(Entry::VKPan).at(0).args[1].real), -45.0f);
  EXPECT_EQ(b.host.timersStarted.back(), (std::pair<unsigned, unsigned>{GraphView::kAimTimer, 100}));
  // The handler refers to this variable, so the test can end the animation later by setting it to
  // 0.
  std::int16_t animating = 1;
  b.engine.On<Entry::VKModelStatus>([&animating](std::uint32_t, std::int16_t* a) {
    *a = animating;
    return std::uint16_t(0);
  });
  // No sound at 4400 ms but one at 4600 ms, so the shot falls between them. The next timer call
  // comes at the same tick and must not play it again.
  b.host.tick += 4400;
  b.view->OnTimer(GraphView::kAimTimer);
  EXPECT_TRUE(b.host.sounds.empty());
  b.host.tick += 200;
  b.view->OnTimer(GraphView::kAimTimer);
  b.view->OnTimer(GraphView::kAimTimer);
  EXPECT_EQ(b.host.sounds.size(), 1u);
  animating = 0;
  b.engine.ClearCalls();
  // With the model no longer animating, one timer call ends the sequence: the timer stops and the
  // stand view is set, which accounts for the single VKEye call.
  b.view->OnTimer(GraphView::kAimTimer);
  EXPECT_EQ(b.host.timersStopped.back(), static_cast<unsigned>(GraphView::kAimTimer));
  EXPECT_EQ(b.view->ViewModeNow(), GraphView::kStandView);
  EXPECT_EQ(b.engine.CallsOf(Entry::VKEye).size(), 1u);
}

TEST(GraphView, AWalkLastsUntilItsMessage) {
  ViewBench b;
  FlightDoneCallback done = nullptr;
  b.engine.On<Entry::VKFlightAuto>([&done](void*, float, float, float, FlightDoneCallback cb) {
    done = cb;
    return std::uint16_t(0);
  });
  // The message numbers are set on the class, not on one view, so they stay in force after this
  // test. The walk uses the second of them.
  GraphView::SetRegisteredMessages(0xC001, 0xC002);
  b.view->WalkToStand(b.layout.get(), 1, 1, 1, 1, b.shooter.get());
  EXPECT_TRUE(b.view->IsWalking());
  ASSERT_NE(done, nullptr);
  done(&b.host.window);  // the engine's timer thread: only a post
  const auto posted = b.engine.poster.Messages();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, 0xC002u);
  // The callback changes no view state, so the walk is still on after the post. Only
  // OnWalkProgress, called when the message is handled, ends it.
  EXPECT_TRUE(b.view->IsWalking());
  b.view->OnWalkProgress();
  EXPECT_FALSE(b.view->IsWalking());
}

TEST(GraphView, SimulatorReadyAsksWithMessage517) {
  ViewBench b;
  EXPECT_TRUE(b.view->IsSimulatorReady(true));
  b.view->Engine().SimulatorReady = false;
  EXPECT_FALSE(b.view->IsSimulatorReady(false));
  // Checked after two calls: a ready simulator gives no box even when asking is allowed, and one
  // that is not ready gives none when asking is off.
  EXPECT_TRUE(b.platform.boxes.empty());
  EXPECT_FALSE(b.view->IsSimulatorReady(true));
  ASSERT_EQ(b.platform.boxes.size(), 1u);
  EXPECT_EQ(b.platform.boxes[0].text.ToUtf8(), "517");
  EXPECT_EQ(b.platform.boxes[0].owner, &b.main.mainWindow);
}

TEST(GraphView, DisplayOffsetsAndKeptFlightTimes) {
  ViewBench b;
  b.app->SimulatorToRight = 0.4f;
  b.app->ShooterToWall = 3.5f;
  b.view->LoadDisplayOffsets();
  float x = 0, y = 0;
  b.view->GetViewSize(x, y);
  // The offset to the right comes back with its sign turned, 0.4 to -0.4, while the distance to
  // the wall is passed on as it is.
  EXPECT_FLOAT_EQ(x, -0.4f);
  EXPECT_FLOAT_EQ(y, 3.5f);
  EXPECT_FLOAT_EQ(b.view->GetViewAngle(0), 0);
  EXPECT_FLOAT_EQ(b.view->GetViewAngle(7), 0);
}

}  // namespace
