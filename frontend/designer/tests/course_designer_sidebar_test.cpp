// The side bar's logic: which pane a selection opens, the pane 311 kept, the creating target's
// page reopened, the preview's draw request and game record as bytes, the camera of a target's
// preview, the launches of valid and invalid targets, and the preview buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "designer/course_designer_sidebar.h"
#include "designer/layout_target.h"
#include "designer/scenery_kinds.h"
#include "designer/selection.h"
#include "designer/trap.h"
#include "designer_test_hosts.h"

namespace designer::testing {
namespace {

// Stands in for the preview's renderer. The calls list keeps the order of the calls, the vectors
// keep what was passed, and the three answers let a test make a step fail: 0 is success.
struct RecordingPreview : SideBarPreview {
  std::vector<std::string> calls;
  std::vector<std::uint8_t> drawRequest, trapRecord, launchRequest;
  std::vector<int> drawnTraps;
  std::vector<TrapDefinition> pairLaunches;
  std::vector<std::uint32_t> kept;
  float eye[3] = {}, look[3] = {};
  int defineAnswer = 0, launchAnswer = 0, drawAnswer = 0;
  std::uint32_t nextId = 500;

  void StopSimulation() override { calls.emplace_back("stop"); }
  bool LoadWorldText(const CString&) override {
    calls.emplace_back("load");
    return true;
  }
  // The kept ids go with the objects, so kept holds only what was drawn since the last clear.
  void DeleteObjects() override {
    calls.emplace_back("clear");
    kept.clear();
  }
  // Leaves no entry in calls, so the expected call lists do not show it; the tests look at kept
  // instead.
  void KeepObject(std::uint32_t id) override { kept.push_back(id); }
  void SetView() override { calls.emplace_back("view"); }
  int DrawClay(int trap, DrawClayRecord& request) override {
    calls.emplace_back("draw");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&request);
    // Copied before the id is written into the request, so the bytes are those the side bar sent.
    drawRequest.assign(bytes, bytes + sizeof request);
    drawnTraps.push_back(trap);
    // An id is handed out even when the answer is a failure. The caller has to go by the answer,
    // not by the id.
    request.object = nextId++;
    return drawAnswer;
  }
  int LaunchTrapPair(const TrapDefinition& trap, const LaunchRecord&) override {
    calls.emplace_back("pair");
    pairLaunches.push_back(trap);
    return 0;
  }
  int DefineTrap(const TrapDefinition& record) override {
    calls.emplace_back("define");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    // The raw bytes are kept, so that a test can check the record's layout and not just its
    // fields.
    trapRecord.assign(bytes, bytes + sizeof record);
    return defineAnswer;
  }
  int CalibrateTrap(int, const ClayParameters&) override {
    calls.emplace_back("calibrate");
    return 0;
  }
  int LaunchTrap(int, LaunchRecord&) override {
    calls.emplace_back("launch");
    return launchAnswer;
  }
  int LaunchGameTrap(int trap, const GameFlightHeader*, const GameData*, LaunchRecord& clay) override {
    // The trap's number is part of the entry, so the list also shows that the trap launched is the
    // one freed.
    calls.emplace_back("game " + std::to_string(trap));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&clay);
    launchRequest.assign(bytes, bytes + sizeof clay);
    return launchAnswer;
  }
  int FreeTrap(int trap) override {
    calls.emplace_back("free " + std::to_string(trap));
    return 0;
  }
  void Look(const float e[3], const float l[3]) override {
    calls.emplace_back("look");
    // The sizes are taken from the member arrays, 12 bytes each; the parameters are only pointers.
    std::memcpy(eye, e, sizeof eye);
    std::memcpy(look, l, sizeof look);
  }
  void FrontView() override { calls.emplace_back("front"); }
  void AboveView() override { calls.emplace_back("above"); }
};

struct RecordingWindow : SideBarWindowSide {
  int created = 0, destroyed = 0, placed = 0, focus = 0;
  int pane = 0;
  std::vector<int> made;
  std::vector<WorldObject*> objects;
  std::vector<std::pair<unsigned, std::intptr_t>> sent;
  std::vector<std::pair<int, bool>> controls;
  std::vector<unsigned> posted;
  LayoutTarget* working = nullptr;

  bool CreatePane(int id, WorldObject* object) override {
    // 999 serves as an id without a pane. It is refused before anything is counted, so created and
    // made hold only panes that came to be.
    if (id == 999) return false;
    ++created;
    pane = id;
    made.push_back(id);
    objects.push_back(object);
    return true;
  }
  void DestroyPane() override {
    ++destroyed;
    pane = 0;
  }
  void PlacePane() override { ++placed; }
  void SendToPane(unsigned message, std::uintptr_t, std::intptr_t lParam) override {
    // Only the message and its lParam are kept; the tests do not look at the control number in the
    // wParam.
    sent.emplace_back(message, lParam);
  }
  void ShowPaneControl(int control, bool show) override { controls.emplace_back(control, show); }
  LayoutTarget* PaneWorkingTarget() override { return working; }
  void FocusDesignView() override { ++focus; }
  void PostFrameCommand(unsigned command) override { posted.push_back(command); }
  void* Window() override { return nullptr; }  // nothing to do: the logic's tests have no window
};

struct RecordingLaunches : SideBarLaunches {
  int stops = 0;
  std::vector<TrapDefinition> firsts;
  bool second = false;
  // -1 until a launch sets it, so a launch that never came cannot pass for one without delay.
  float delay = -1;
  void StopFlights() override { ++stops; }
  int LaunchTrapsForView(const TrapDefinition& first, const LaunchRecord&, const TrapDefinition* secondTrap,
                         const LaunchRecord*, float followDelay) override {
    firsts.push_back(first);
    // Of the second trap only its presence is kept, since a single target passes null for it.
    second = secondTrap != nullptr;
    delay = followDelay;
    return 0;
  }
  int TrackLaunchedTarget(GameLaunchServices&, float) override { return 0; }
};

struct RecordingGames : GamePreviewSource {
  // Gives the game's own place in the world, which the test of the game preview finds again in the
  // record's bytes.
  bool Describe(WorldObject& game, GamePreviewFlight& flight) override {
    flight.x = game.GetPosition2D().x;
    flight.y = game.GetPosition2D().y;
    flight.height = game.GetZ();
    return true;
  }
  GameLaunchServices* PreviewTarget(WorldObject&, bool&) override { return nullptr; }
};

// Two stands, two traps throwing north and a third: stand 1 at (0, 0) 2 m high.
const wchar_t* const kSideBarGround =
    L"Stand 0,0,2\r\nStand 10,0,0\r\n"
    L"Trap 1,\"A\",5,5,0,0,10,0,0,12,12,12,0,20,0: DrawTrap 5,5,0,360:\r\n"
    L"Trap 1,\"B\",8,5,0,0,10,0,0,12,12,12,0,20,0: DrawTrap 8,5,0,360:\r\n";

// The members are built in this order: the side bar after the recorders it is given, and the world
// last. The world is therefore destroyed first, while the services it refers to still exist.
struct SideBarFixture {
  TestKinds kinds;
  vk::testing::MemoryFileSystem files;
  TestView view;
  TestTrapEngines engines;
  RecordingPreview preview;
  RecordingWindow window;
  RecordingLaunches launches;
  RecordingGames games;
  CourseDesignerSidebar side{&preview, window, &launches, &games};
  std::unique_ptr<World> world;

  SideBarFixture() {
    // Has to come before the world is made, because the world reads the ground's text while it is
    // constructed and needs the trap kind for its Trap lines.
    RegisterTrapKind(engines);
    world = std::make_unique<World>(WorldServices{files, DesignerFixture::kLayouts, view, side}, L"Test",
                                    kSideBarGround, World::kOpenText);
    // World and side bar need each other: the world takes the side bar when it is made, and the
    // side bar gets the world only afterwards.
    side.SetWorld(world.get());
  }
  Selection& Sel() { return world->GetSelection(); }
  // Replaces the selection and then reports it once by hand, when it is complete, so the side bar
  // works on the whole selection.
  void Select(std::initializer_list<WorldObject*> objects) {
    Sel().Clear(true, true, false);
    for (WorldObject* o : objects) Sel().Add(o, true);
    side.OnSelectionChanged(Sel());
  }
};

TEST(DesignerSideBar, PanesFollowTheSelection) {
  SideBarFixture f;
  WorldObject* stand1 = f.world->GetStand(1);
  WorldObject* stand2 = f.world->GetStand(2);
  WorldObject* trap1 = f.world->GetTrap(1);
  WorldObject* trap2 = f.world->GetTrap(2);
  // A missing second trap would mean that the ground's text was not read as meant, and the cases
  // below would say nothing.
  ASSERT_NE(trap2, nullptr);

  // Asking for 311 while it is shown keeps the same pane.
  EXPECT_EQ(f.side.ShowPane(kPanelTargetList, nullptr), kPanelTargetList);
  EXPECT_EQ(f.side.ShowPane(kPanelTargetList, nullptr), kPanelTargetList);
  // Created once and never destroyed: the second request found the pane open and left it, with
  // whatever state it has.
  EXPECT_EQ(f.window.created, 1);
  EXPECT_EQ(f.window.destroyed, 0);

  struct Case {
    const char* name;
    std::vector<WorldObject*> objects;
    int pane;
  };
  // A stand with one or two traps can form a target and gets the target list. Several objects of
  // one kind alone fit no page, so the pane goes.
  const Case cases[] = {
      {"stand and two traps", {stand1, trap1, trap2}, kPanelTargetList},
      {"two stands", {stand1, stand2}, kPaneNone},
      {"stand and a trap", {stand1, trap1}, kPanelTargetList},
      {"two traps", {trap1, trap2}, kPaneNone},
  };
  for (const Case& c : cases) {
    // Done here step by step because Select takes an initializer list and the cases hold vectors.
    f.Sel().Clear(true, true, false);
    for (WorldObject* o : c.objects) f.Sel().Add(o, true);
    f.side.OnSelectionChanged(f.Sel());
    EXPECT_EQ(f.side.GetPaneId(), c.pane) << c.name;
    // The side bar's own id and the window's pane are compared separately, as the two could drift
    // apart if a pane were closed on one side only.
    EXPECT_EQ(f.window.pane, c.pane) << c.name;
    // The pane hears of every selection change.
    ASSERT_FALSE(f.window.sent.empty());
    EXPECT_EQ(f.window.sent.back().first, kMsgSelectionState) << c.name;
  }

  // An object's page takes the one selected object; an id without a pane makes none.
  f.Select({trap1});
  EXPECT_EQ(f.side.ShowPane(kPaneLaunchPoint, nullptr), kPaneLaunchPoint);
  // Null was passed as the object, so the page got the single selected one.
  EXPECT_EQ(f.window.objects.back(), trap1);
  // Every pane made so far was placed once and gave the focus back to the design view once.
  EXPECT_EQ(f.window.placed, f.window.created);
  EXPECT_EQ(f.window.focus, f.window.created);
  // The old pane is already gone when the new one fails, so the result is no pane at all and not
  // the launch point's page.
  EXPECT_EQ(f.side.ShowPane(999, nullptr), kPaneNone);
  EXPECT_EQ(f.side.GetPaneId(), kPaneNone);
  EXPECT_EQ(f.window.pane, kPaneNone);
  // The canvas's ShowPane(0) removes the pane.
  f.side.ShowPane(kPaneStand);
  // The object again comes from the selection alone: the stand's page receives the selected trap,
  // so its kind is not compared with the page.
  EXPECT_EQ(f.window.objects.back(), trap1);
  // Called through the port, the interface by which the world and its canvas reach the side bar.
  static_cast<SideBarPort&>(f.side).ShowPane(kPaneNone);
  EXPECT_EQ(f.side.OpenPane(), kPaneNone);

  // An empty selection clears the preview and shows the target list.
  f.preview.calls.clear();
  f.Select({});
  // Just the clear: with nothing selected there is no flight to launch or draw.
  EXPECT_EQ(f.preview.calls, std::vector<std::string>{"clear"});
  EXPECT_EQ(f.side.GetPaneId(), kPanelTargetList);
}

// A trap's sway reaches the launch configuration pane as a number; the other panes read the
// message's lParam as a text and never get it. Texts and the trap's flight notices reach any pane.
TEST(DesignerSideBar, TheSwayNumberReachesOnlyTheLaunchConfigurationPane) {
  SideBarFixture f;
  WorldObject* trap = f.world->GetTrap(1);
  f.Select({trap});
  const struct {
    int pane;
    bool number;
  } cases[] = {{kPaneLaunchConfig, true}, {kPaneLaunchPoint, false}, {kPaneStand, false}, {kPanelTargetList, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(f.side.ShowPane(c.pane, trap), c.pane);
    // Opening a pane may send messages of its own, so the list is emptied after it and before the
    // call under test.
    f.window.sent.clear();
    f.side.ShowChangingNumber(kControlDirection, 40);
    if (c.number) {
      ASSERT_EQ(f.window.sent.size(), 1U) << c.pane;
      // The number 40 itself travels in the lParam. A pane that took it for a pointer to a text
      // would read from address 40, which is why the others must not get it.
      EXPECT_EQ(f.window.sent[0], (std::pair<unsigned, std::intptr_t>{kMsgValueChanging, 40})) << c.pane;
    } else {
      EXPECT_TRUE(f.window.sent.empty()) << c.pane;
    }
    const CString text(L"1.50");
    f.side.ShowChangingValue(kControlX, text);
    ASSERT_FALSE(f.window.sent.empty());
    // The lParam is the address of the text's own buffer, so the text has to live until the pane
    // has handled the message.
    EXPECT_EQ(f.window.sent.back(), (std::pair<unsigned, std::intptr_t>{
                                        kMsgValueChanging, reinterpret_cast<std::intptr_t>(text.GetString())}));
    f.side.TrapFlightChanged(*trap);
    // The notice carries the trap's address in the lParam, so a pane can compare it with the
    // object it shows.
    EXPECT_EQ(f.window.sent.back(),
              (std::pair<unsigned, std::intptr_t>{kMsgTargetsDeleted, reinterpret_cast<std::intptr_t>(trap)}));
  }
  // Without a pane nothing is sent.
  f.side.ClosePane();
  f.window.sent.clear();
  f.side.ShowChangingNumber(kControlDirection, 40);
  EXPECT_TRUE(f.window.sent.empty());
}

// The side bar remembers the target being made while other pages are open, and goes back to its
// page once the selection is empty. The memory lasts until ClearCreatingTarget.
TEST(DesignerSideBar, TheCreatingTargetReopensItsPage) {
  SideBarFixture f;
  LayoutTarget target(f.world.get());
  target.SetStand(f.world->GetStand(1));
  target.SetTrap(1, f.world->GetTrap(1));
  // The side bar asks the window for the pane's working target when page 314 opens, so this has to
  // be set before ShowPane.
  f.window.working = &target;
  EXPECT_EQ(f.side.ShowPane(kPaneTargetCreation, nullptr), kPaneTargetCreation);
  EXPECT_EQ(f.side.GetCreatingTarget(), &target);
  EXPECT_EQ(f.side.EditingTarget(), &target);

  // Another page opens (a stand clicked), then the selection empties: 314 again, with the
  // target's objects selected.
  f.side.ShowPane(kPaneStand, f.world->GetStand(1));
  // Counted after the stand's page opened, so that exactly one more pane is expected for the
  // return.
  const int before = f.window.created;
  f.Select({});
  EXPECT_EQ(f.side.GetPaneId(), kPaneTargetCreation);
  EXPECT_EQ(f.window.created, before + 1);
  // The selection was empty when it was reported. The side bar itself filled it again from the
  // target.
  EXPECT_TRUE(f.Sel().Contains(f.world->GetStand(1)));
  EXPECT_TRUE(f.Sel().Contains(f.world->GetTrap(1)));
  EXPECT_EQ(f.Sel().GetCurrentTarget(), &target);

  // Already shown: not made again.
  f.Sel().Clear(true, true, false);
  // The selection is empty again, but page 314 is already open, so no second one is made.
  f.side.OnSelectionChanged(f.Sel());
  EXPECT_EQ(f.window.created, before + 1);

  f.side.ClearCreatingTarget();
  f.Sel().Clear(true, true, false);
  f.side.OnSelectionChanged(f.Sel());
  // With the target forgotten, an empty selection leads to the target list as usual.
  EXPECT_EQ(f.side.GetPaneId(), kPanelTargetList);
}

// The record goes out as raw bytes, so its size and the place of each value are part of the
// contract, not only the values.
TEST(DesignerSideBar, TheDrawRequestsBytes) {
  const DrawClayRecord request = MakePreviewDrawRequest();
  ASSERT_EQ(sizeof request, 44U);
  // Starts as zeros, and only the first 18 bytes are filled below. Bytes 18 to 43 must therefore
  // be zero in the request too, the field for the object's id included.
  std::uint8_t expected[44] = {};
  const std::uint32_t words[] = {44, 0x000A0001, 0x0001F0F0, 0x00070007};
  // Four 32-bit words fill bytes 0 to 15. The first is the record's own size, 44.
  std::memcpy(expected, words, sizeof words);
  const std::uint16_t marker = 7;
  std::memcpy(expected + 16, &marker, sizeof marker);
  std::uint8_t bytes[44] = {};
  std::memcpy(bytes, &request, sizeof bytes);
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
}

// Each selected trap is launched and drawn in turn, and the id of each drawing is kept. The same
// has to come about by a new selection, a recomputed flight and an undo.
TEST(DesignerSideBar, SelectedTrapsFlyInThePreview) {
  SideBarFixture f;
  WorldObject* trap2 = f.world->GetTrap(2);
  f.Select({f.world->GetTrap(1), trap2});
  // Cleared once, then per trap: the second view's launch, the view, the drawing.
  EXPECT_EQ(f.preview.calls, (std::vector<std::string>{"clear", "pair", "view", "draw", "pair", "view", "draw"}));
  EXPECT_EQ(f.preview.drawnTraps, (std::vector<int>{1, 2}));
  // The recorder numbers drawings from 500, so the two traps gave 500 and 501, in the order of the
  // selection.
  EXPECT_EQ(f.preview.kept, (std::vector<std::uint32_t>{500, 501}));
  ASSERT_EQ(f.preview.pairLaunches.size(), 2U);
  // The second launch is trap B at x = 8, so the pairs follow the traps and do not repeat the
  // first one.
  EXPECT_FLOAT_EQ(f.preview.pairLaunches[1].position[0], 8.0F);

  // A refused drawing keeps no id.
  f.preview.drawAnswer = 3;
  f.Select({trap2});
  // Selecting cleared the ids of before, and the answer 3 kept the new one out, although the
  // recorder did write an id into the request.
  EXPECT_TRUE(f.preview.kept.empty());
  f.preview.drawAnswer = 0;

  // The trap's flight computed again while it is the only selection: rebuilt, then its flight.
  trap2->SetSelectionState(2);
  f.preview.calls.clear();
  f.preview.drawnTraps.clear();
  f.side.TrapFlightChanged(*trap2);
  // Stop, load and clear rebuild the scene, and the rebuild shows the selected trap's flight. The
  // trap's own preview then clears and flies it once more, so trap 2 is drawn twice.
  EXPECT_EQ(f.preview.calls, (std::vector<std::string>{"stop", "load", "clear", "pair", "view", "draw", "clear",
                                                       "clear", "pair", "view", "draw"}));
  EXPECT_EQ(f.preview.drawnTraps, (std::vector<int>{2, 2}));
  EXPECT_EQ(f.window.sent.back().first, kMsgTargetsDeleted);
  EXPECT_EQ(f.window.sent.back().second, reinterpret_cast<std::intptr_t>(trap2));

  // Undo and redo: the restored selection's traps.
  f.Sel().Clear(true, true, false);
  // The selection is changed without telling the side bar. OnUndoRedo has to read it from the
  // world itself, as after an undo no selection change is reported here.
  f.Sel().Add(f.world->GetTrap(1), true);
  f.preview.drawnTraps.clear();
  f.side.OnUndoRedo();
  EXPECT_EQ(f.preview.drawnTraps, std::vector<int>{1});

  // Nothing for no trap.
  f.preview.calls.clear();
  f.side.PreviewTrap(nullptr);
  f.side.PreviewTrap(f.world->GetStand(1));
  // Null and an object that is not a trap return before the clear, so the flight on show stays.
  EXPECT_TRUE(f.preview.calls.empty());
}

// A game's preview defines a passing trap numbered 42, launches the game's flight from it, draws
// it and frees it. The records are checked byte by byte.
TEST(DesignerSideBar, TheGamePreviewsRecordsAndItsFailureControl) {
  SideBarFixture f;
  WorldObject* withFlight =
      f.world->AddObject(std::make_unique<TestGame>(CString(L"3,4,1.5"), CString(L"1,2,3"), CString()), true);
  WorldObject* without = f.world->AddObject(std::make_unique<TestGame>(CString(L"6,4,0"), CString(), CString()), true);

  // No flight: nothing drawn, nothing asked.
  f.preview.calls.clear();
  f.side.ShowGamePreview(without);
  EXPECT_TRUE(f.preview.calls.empty());

  f.side.ShowGamePreview(withFlight);
  // The trap is freed last, after the drawing that refers to it by number.
  EXPECT_EQ(f.preview.calls, (std::vector<std::string>{"define", "game 42", "view", "draw", "free 42"}));
  // Size at 0, id at 4, the game's place as three floats from 8 to 19 and the kind at 68, which
  // ends the 70 bytes. Everything between has to be zero.
  std::uint8_t record[70] = {};
  const std::int32_t size = 70;
  const std::uint32_t id = 42;
  const float place[3] = {3, 4, 1.5F};
  const std::uint16_t kind = 8;
  std::memcpy(record, &size, 4);
  std::memcpy(record + 4, &id, 4);
  std::memcpy(record + 8, place, sizeof place);
  std::memcpy(record + 68, &kind, 2);
  ASSERT_EQ(f.preview.trapRecord.size(), 70U);
  EXPECT_EQ(std::memcmp(f.preview.trapRecord.data(), record, 70), 0);
  // The launch request: size 106, still air at 76 (0, 0, 10, 1), head 1 at 104.
  ASSERT_GE(f.preview.launchRequest.size(), 106U);
  std::int32_t launchSize = 0;
  // Copied out instead of read through a cast pointer, since the byte vector promises neither
  // alignment nor type.
  std::memcpy(&launchSize, f.preview.launchRequest.data(), 4);
  EXPECT_EQ(launchSize, 106);
  float air[4] = {};
  std::memcpy(air, f.preview.launchRequest.data() + 76, sizeof air);
  EXPECT_EQ(air[0], 0.0F);
  EXPECT_EQ(air[1], 0.0F);
  EXPECT_EQ(air[2], 10.0F);
  EXPECT_EQ(air[3], 1.0F);
  // The two bytes at 104 are the last of the 106 the record gives as its size.
  std::uint16_t head = 0;
  std::memcpy(&head, f.preview.launchRequest.data() + 104, 2);
  EXPECT_EQ(head, 1);
  EXPECT_EQ(f.preview.drawnTraps.back(), 42);

  // With pane 339 shown, 1769 shows a failed launch and hides again after a good one.
  f.side.ShowPane(kPaneGameProps, withFlight);
  f.preview.launchAnswer = 6;
  f.preview.calls.clear();
  f.side.ShowGamePreview(withFlight);
  // The failed launch skips view and drawing but not the freeing, so number 42 is available for
  // the next preview.
  EXPECT_EQ(f.preview.calls, (std::vector<std::string>{"define", "game 42", "free 42"}));
  ASSERT_FALSE(f.window.controls.empty());
  EXPECT_EQ(f.window.controls.back(), std::make_pair(kGamePreviewFailed, true));
  f.preview.launchAnswer = 0;
  f.side.ShowGamePreview(withFlight);
  // A good launch has to hide the control actively; otherwise the message of the failure before
  // would stay on the page.
  EXPECT_EQ(f.window.controls.back(), std::make_pair(kGamePreviewFailed, false));
}

TEST(DesignerSideBar, TargetsAreSeenFromTheirStandAndLaunchedOnlyWhenValid) {
  SideBarFixture f;
  struct Case {
    const char* name;
    // Counted from east, anticlockwise: 0 is east and 90 north.
    float direction;  // the layout's angle
    float look[2];
  };
  // Stand 1 at (0, 0), 2 m high: the eye 3.6 m up, the look point 1 m along the bearing.
  const Case cases[] = {
      {"north", 90, {0, 1}},
      {"east", 0, {1, 0}},
      {"south-west", 225, {-0.7071068F, -0.7071068F}},
  };
  // The look point is the stand's place plus the cosine and sine of the angle: 225 degrees gives
  // -0.707 for both. The stand is at the origin, so the expected values are the direction itself.
  for (const Case& c : cases) {
    LayoutTarget target(f.world.get());
    target.SetStand(f.world->GetStand(1));
    target.SetTrap(1, f.world->GetTrap(1));
    target.SetDirection(c.direction);
    EXPECT_EQ(f.side.PreviewTarget(target), 0) << c.name;
    EXPECT_FLOAT_EQ(f.preview.eye[0], 0) << c.name;
    // The stand's 2 m plus 1.6 m for the eyes.
    EXPECT_FLOAT_EQ(f.preview.eye[2], 3.6F) << c.name;
    EXPECT_NEAR(f.preview.look[0], c.look[0], 1e-5) << c.name;
    EXPECT_NEAR(f.preview.look[1], c.look[1], 1e-5) << c.name;
    // As high as the eye, so the view is level.
    EXPECT_FLOAT_EQ(f.preview.look[2], 3.6F) << c.name;
  }

  // Invalid targets: no stand, or two stands' worth of objects.
  LayoutTarget bare(f.world.get());
  bare.SetTrap(1, f.world->GetTrap(1));
  f.preview.calls.clear();
  // A trap alone is no target. The answer is -1 before the preview is touched, so what it shows
  // remains.
  EXPECT_EQ(f.side.PreviewTarget(bare), -1);
  EXPECT_EQ(f.side.LaunchTarget(bare), -1);
  EXPECT_TRUE(f.preview.calls.empty());
  // The check comes before StopFlights: an invalid target must not end flights that are under way.
  EXPECT_EQ(f.launches.stops, 0);
  LayoutTarget standOnly(f.world.get());
  standOnly.SetStand(f.world->GetStand(1));
  // A stand without a trap has nothing to launch and is refused as well.
  EXPECT_EQ(f.side.LaunchTarget(standOnly), -1);

  // A valid pair: the flights stop, both traps go to the main window with the follow delay.
  LayoutTarget pair(f.world.get());
  pair.SetStand(f.world->GetStand(2));
  pair.SetTrap(1, f.world->GetTrap(1));
  pair.SetTrap(2, f.world->GetTrap(2));
  pair.SetMode(3);
  pair.SetDelay(1.5F);
  EXPECT_EQ(f.side.LaunchTarget(pair), 0);
  // Flights still in the air are stopped once before the new ones start.
  EXPECT_EQ(f.launches.stops, 1);
  ASSERT_EQ(f.launches.firsts.size(), 1U);
  // Trap 1 at x = 5 goes as the first and trap 2 as the second, so the follow delay applies to the
  // right one.
  EXPECT_FLOAT_EQ(f.launches.firsts[0].position[0], 5.0F);
  EXPECT_TRUE(f.launches.second);
  EXPECT_FLOAT_EQ(f.launches.delay, 1.5F);

  // Without the main window's launches, -1.
  CourseDesignerSidebar alone(&f.preview, f.window, nullptr, nullptr);
  // The launches and the games may be null. The target is valid, so -1 here comes from the missing
  // launches alone.
  EXPECT_EQ(alone.LaunchTarget(pair), -1);
}

TEST(DesignerSideBar, ThePreviewsButtons) {
  SideBarFixture f;
  f.side.ShowPane(kPaneStand, f.world->GetStand(1));
  // Opening the stand's page may have used the preview, so its calls are dropped before the
  // buttons are pressed.
  f.preview.calls.clear();
  f.side.OnPreviewButton(1);
  f.side.OnPreviewButton(2);
  EXPECT_EQ(f.preview.calls, (std::vector<std::string>{"front", "above"}));
  // This button switches the arrangement: the command is posted to the frame, the open pane is
  // closed and the switch is remembered.
  f.side.OnPreviewButton(256);
  EXPECT_EQ(f.window.posted, std::vector<unsigned>{kViewArrangementCommand});
  EXPECT_EQ(f.side.GetPaneId(), kPaneNone);
  EXPECT_TRUE(f.side.IsArrangementSwitched());
  // The way back posts a command again and opens the target list, not the stand's page that was
  // open before the switch.
  f.side.OnPreviewButton(512);
  EXPECT_EQ(f.window.posted.size(), 2U);
  EXPECT_EQ(f.side.GetPaneId(), kPanelTargetList);
  EXPECT_FALSE(f.side.IsArrangementSwitched());
}

}  // namespace
}  // namespace designer::testing
