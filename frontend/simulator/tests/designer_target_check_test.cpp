// The target creation page's finish on the fake engine through a temporary binding: each
// launcher defined and launched before the mode-3 position request, freed after it, and every
// answer but 0 keeping the target out of the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designer/game.h"
#include "designer/scenery_kinds.h"
#include "designer/target_check.h"
#include "designer/target_final_page.h"
#include "designer/tests/designer_test_hosts.h"
#include "designer/trap.h"
#include "fake_engine.h"
#include "modes_test_support.h"
#include "foundation/equipment.h"
#include "foundation/tests/memory_platform.h"
#include "simulator/designer_trap_engines.h"

namespace {

using designer::LayoutTarget;
using designer::TargetFinalPage;
using designer::Trap;
using vk::testing::Entry;

// Reading this text gives a world with stand 1, traps 1 and 2 and one target, "A". The last three
// numbers of a #Target line are the stand and the two launchers, with 0 for an empty slot, so "A"
// is stand 1 with trap 1 alone. Every test on this layout therefore starts with a target count of
// 1, and an accepted new target makes it 2.
const wchar_t kCheckLayout[] =
    L"Stand \"S\",0.00,0.00,0.00,0.00: DrawStand 0.00,0.00,0.00,0.00,0: \r\n"
    L"Trap 1,\"N\",0,5,0,0,25,0,0,12,12,12,0,20,0: DrawTrap 0,5,0,360:\r\n"
    L"Trap 2,\"E\",5,5,0,25,5,0,0,12,12,12,0,20,0: DrawTrap 5,5,0,90:\r\n"
    L"#Target \"A\",1,1,0\r\n";

// Decodes the most recent VKSetTrapView call, so after a check of two launchers it is the second
// launcher's view. A missing call is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value; the caller then gets a zeroed record.
TrapViewRecord DesignerTargetViewRecord(const vk::testing::FakeEngine& engine) {
  TrapViewRecord view{};
  const auto calls = engine.CallsOf(Entry::VKSetTrapView);
  EXPECT_FALSE(calls.empty());
  if (calls.empty()) return view;
  const auto& bytes = calls.back().args.at(1).bytes;
  // The smaller of the two sizes is copied, so a short record leaves the remaining fields zero and
  // a long one cannot write past the struct.
  std::memcpy(&view, bytes.data(), std::min(bytes.size(), sizeof view));
  return view;
}

// Member order matters here: the engines are built on the app and the fake engine, and the world
// on the files, view and side bar, so each is declared after what it uses and is destroyed before
// it.
struct TargetCheckBench {
  vk::testing::FakePlatform platform;
  std::unique_ptr<CAppData> app;
  vk::testing::FakeEngine engine;
  std::unique_ptr<DesignerTrapEngines> engines;
  vk::testing::MemoryFileSystem files;
  designer::testing::TestView view;
  designer::testing::TestSideBar sideBar;
  // The answer to the mode-3 request, by trap number; the records asked.
  std::map<std::uint32_t, std::uint16_t> answers;
  // Raw bytes are kept rather than structs, so that a test can check sizes and offsets. Only
  // mode-3 requests are stored.
  std::vector<std::vector<std::uint8_t>> checkRecords;
  std::unique_ptr<designer::World> world;

  // The layout's game points need the target modes' context (games), given before it is read.
  explicit TargetCheckBench(const wchar_t* layout = kCheckLayout, const GameModeContext* games = nullptr) {
    // The kinds have to be registered before the world is built, because its constructor reads the
    // layout text and creates the objects through the registered makers.
    designer::RegisterSceneryKinds();
    app = std::make_unique<CAppData>(platform);
    app->SetDefaults(2);
    app->BuildFilePaths();
    // A single known clay replaces whatever the defaults put in the list, so the first clay is the
    // same in every test.
    app->clays.clear();
    app->clays.push_back(std::make_unique<ClayRecord>());
    app->clays.back()->name = L"Standard";
    engines = std::make_unique<DesignerTrapEngines>(*app, engine);
    designer::RegisterTrapKind(*engines);
    // The engine reports a flight of 2.5 s for an ordinary trap. Game launches go through
    // VKLaunchGameTrap and do not reach this handler.
    engine.On<Entry::VKLaunchTrap>([](std::uint32_t, LaunchRecord* r) {
      r->duration = 2.5F;
      return std::uint16_t(0);
    });
    // Mode 3 is the check itself and gets the scripted answer; other modes follow a made-up flight
    // and succeed.
    engine.On<Entry::VKGetClayPositionEx>([this](std::uint32_t trap, ClayPositionRecordEx* s) {
      if (s->position.mode == 3) {
        std::vector<std::uint8_t> bytes(sizeof *s);
        std::memcpy(bytes.data(), s, sizeof *s);
        // The record is stored before the answer is chosen, so refused requests are counted too.
        checkRecords.push_back(bytes);
        // A trap without an entry answers 0, which accepts it. The count test keeps operator[]
        // from adding entries for traps that were never scripted.
        return answers.count(trap) != 0 ? answers[trap] : std::uint16_t(0);
      }
      // The velocities are the derivatives of the positions, so the flight is consistent: at t = 1
      // it is at y = 10 and z = 4, climbing at 3, and at the launch's 2.5 s it is at its top, z =
      // 6.25, with no vertical speed.
      const float t = s->position.time;
      s->position.position[1] = 10 * t;
      s->position.position[2] = 5 * t - t * t;
      s->velocity[1] = 10;
      s->velocity[2] = 5 - 2 * t;
      return std::uint16_t(0);
    });
    if (games != nullptr) designer::RegisterGameKind(*games);
    world = std::make_unique<designer::World>(designer::WorldServices{files, L"C:\\CDLayouts", view, sideBar}, L"Test",
                                              layout, designer::World::kOpenText);
  }
  // The world goes first, while its hooks and makers are still in place. The rest clears
  // process-wide registrations, which would otherwise reach the next test pointing at this bench's
  // engines or mode context.
  ~TargetCheckBench() {
    world.reset();
    designer::Game::SetModeContext(nullptr);
    designer::World::SetLineHooks({});
    Trap::SetEngineSource(nullptr);
    designer::WorldObject::UnregisterMaker(L"trap");
    designer::WorldObject::UnregisterMaker(L"stand");
  }
  // A new two-trap target on the final page, as the picker hands it over.
  LayoutTarget* NewTarget(TargetFinalPage& page, int traps) {
    // The world owns the draft and the returned pointer only observes it. A draft does not count
    // as a target of the layout until the page's Finish adds it.
    LayoutTarget* t = world->HoldDraft(std::make_unique<LayoutTarget>(world.get()));
    t->SetStand(world->GetStand(1));
    t->SetTrap(1, world->GetTrap(1));
    if (traps == 2) t->SetTrap(2, world->GetTrap(2));
    // The page takes its target from the selection, so selecting must come before Open. A draft is
    // worked on directly, whereas a target already in the layout is copied.
    world->GetSelection().SelectTarget(t);
    page.Open();
    // Engine calls and records from opening the page are dropped here, so that what a test reads
    // afterwards comes from Finish alone.
    engine.ClearCalls();
    checkRecords.clear();
    return t;
  }
  // Keeps the calls that matter to the check, in the order they were made, and drops the others.
  // The prefix "VKLaunch" covers both VKLaunchTrap and VKLaunchGameTrap, and "VKCalibrate" is kept
  // so that an unwanted calibration would show up in the comparison.
  std::vector<std::string> CheckNames() const {
    std::vector<std::string> names;
    for (const std::string& n : engine.Names())
      if (n.rfind("VKDefine", 0) == 0 || n.rfind("VKCalibrate", 0) == 0 || n.rfind("VKLaunch", 0) == 0 ||
          n == "VKGetClayPositionEx" || n == "VKFreeTrap" || n == "VKSimStop" || n == "VKSetTrapView")
        names.push_back(n);
    return names;
  }
};

TEST(DesignerTargetCheck, EachLauncherIsDefinedAndLaunchedBeforeTheModeThreeRequest) {
  TargetCheckBench b;
  TargetFinalPage page(*b.world);
  LayoutTarget* t = b.NewTarget(page, 2);
  const int steps = b.world->GetUndoCount();
  const TargetFinalPage::FinishResult result = page.Finish(b.engines.get());
  ASSERT_EQ(result.kind, TargetFinalPage::FinishResult::kDone);
  // Thrown by speed and angle: defined and launched without calibration.
  const std::vector<std::string> launcher = {"VKDefineTrap", "VKLaunchTrap", "VKSetTrapView", "VKGetClayPositionEx",
                                             "VKFreeTrap"};
  // The simulation is stopped once for the whole check, not once per launcher; the five launcher
  // calls then run to the end for the first trap before the second begins.
  std::vector<std::string> expected = {"VKSimStop"};
  expected.insert(expected.end(), launcher.begin(), launcher.end());
  expected.insert(expected.end(), launcher.begin(), launcher.end());
  EXPECT_EQ(b.CheckNames(), expected);
  // The traps asked are the designer's: 1 then 2, each freed after its request.
  const auto asked = b.engine.CallsOf(Entry::VKGetClayPositionEx);
  const auto freed = b.engine.CallsOf(Entry::VKFreeTrap);
  ASSERT_EQ(asked.size(), 2U);
  ASSERT_EQ(freed.size(), 2U);
  EXPECT_EQ(asked[0].args.at(0).value, 1U);
  EXPECT_EQ(asked[1].args.at(0).value, 2U);
  EXPECT_EQ(freed[1].args.at(0).value, 2U);
  // The record: 74 bytes, its size first, time 0, mode 3 at byte 28.
  ASSERT_EQ(b.checkRecords.size(), 2U);
  const std::vector<std::uint8_t>& record = b.checkRecords[0];
  ASSERT_EQ(record.size(), 74U);
  std::int32_t size = 0;
  std::uint16_t mode = 0;
  // Starts at -1 so that the 0 expected below can only have come from the record.
  float time = -1;
  // The fields are read at fixed byte offsets instead of through the struct, which pins the layout
  // the engine receives even if the struct's declaration changes.
  std::memcpy(&size, record.data(), 4);
  std::memcpy(&mode, record.data() + 28, 2);
  std::memcpy(&time, record.data() + 24, 4);
  EXPECT_EQ(size, 74);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(time, 0.0F);
  // Seen from stand 1 at (0, 0) with the eye 1.6 m up, the back turned away from the target's
  // direction (layout angle 90, north): bearing 180.
  const TrapViewRecord view = DesignerTargetViewRecord(b.engine);
  EXPECT_EQ(view.size, 20);
  EXPECT_EQ(view.position[0], 0.0F);
  EXPECT_EQ(view.position[1], 0.0F);
  EXPECT_FLOAT_EQ(view.position[2], 1.6F);
  EXPECT_FLOAT_EQ(view.bearing, 180.0F);
  // Added with one undo step, selected, and the side bar forgets the target it was making.
  EXPECT_EQ(result.added, t);
  EXPECT_EQ(b.world->GetTargetCount(), 2);
  EXPECT_EQ(b.world->GetTarget(2), t);
  EXPECT_EQ(b.world->GetUndoCount(), steps + 1);
  EXPECT_EQ(b.world->GetDraftCount(), 0);
  EXPECT_EQ(b.world->GetSelection().GetCurrentTarget(), t);
  EXPECT_EQ(b.sideBar.creatingCleared, 1);
}

TEST(DesignerTargetCheck, EveryAnswerButZeroRefusesTheTarget) {
  struct Case {
    std::uint32_t trap;
    std::uint16_t answer;
    std::vector<int> refused;
  };
  // A refusal in slot 1 is reported as 202 and in slot 2 as 203, and only the failing slot is
  // listed. The answers 4 and 999 show that the check compares with 0 and does not look for
  // particular codes.
  const Case cases[] = {{1, 13, {202}}, {2, 13, {203}}, {1, 4, {202}}, {2, 999, {203}}};
  for (const Case& c : cases) {
    // A new bench for each case keeps the scripted answers, undo count and targets of one case out
    // of the next.
    TargetCheckBench b;
    b.answers[c.trap] = c.answer;
    TargetFinalPage page(*b.world);
    LayoutTarget* t = b.NewTarget(page, 2);
    t->SetName(L"Kept");
    const int steps = b.world->GetUndoCount();
    const TargetFinalPage::FinishResult result = page.Finish(b.engines.get());
    EXPECT_EQ(result.kind, TargetFinalPage::FinishResult::kRefused) << c.answer;
    EXPECT_EQ(result.refused, c.refused) << c.answer;
    EXPECT_EQ(b.world->GetTargetCount(), 1) << c.answer;
    EXPECT_EQ(b.world->GetUndoCount(), steps) << c.answer;
    // The page keeps its target and values.
    EXPECT_EQ(page.GetTarget(), t);
    EXPECT_EQ(t->GetName(), CString(L"Kept"));
    // Two frees mean that a refusal of the first launcher does not end the check: the second is
    // still defined, asked and freed.
    EXPECT_EQ(b.engine.CallsOf(Entry::VKFreeTrap).size(), 2U) << c.answer;
  }
}

TEST(DesignerTargetCheck, ALauncherTheEngineCannotDefineIsRefusedAndNotAsked) {
  TargetCheckBench b;
  TargetFinalPage page(*b.world);
  b.NewTarget(page, 1);
  // The definition fails before any position could be asked for, so the record list must stay
  // empty although the default answer to a request would have been 0.
  b.engine.Answer(Entry::VKDefineTrap, 6);
  const TargetFinalPage::FinishResult result = page.Finish(b.engines.get());
  EXPECT_EQ(result.kind, TargetFinalPage::FinishResult::kRefused);
  EXPECT_TRUE(b.checkRecords.empty());
  EXPECT_EQ(b.world->GetTargetCount(), 1);
}

TEST(DesignerTargetCheck, WithoutTheEngineNothingIsAdded) {
  TargetCheckBench b;
  TargetFinalPage page(*b.world);
  b.NewTarget(page, 1);
  // With no engine source the check cannot be made, and the target is refused for its one
  // launcher, 202, instead of being added unchecked.
  const TargetFinalPage::FinishResult result = page.Finish(nullptr);
  EXPECT_EQ(result.kind, TargetFinalPage::FinishResult::kRefused);
  EXPECT_EQ(result.refused, (std::vector<int>{202}));
  EXPECT_EQ(b.world->GetTargetCount(), 1);
}

TEST(DesignerTargetCheck, AChangedTargetTakesTheEditedOnesPlace) {
  TargetCheckBench b;
  // The target order refers to the target by pointer, so this entry shows whether Finish redirects
  // it to the object that takes the old one's place.
  b.world->GetTargetOrder().AddEntry(b.world->GetTarget(1), 2);
  LayoutTarget* old = b.world->GetTarget(1);
  b.world->GetSelection().SelectTarget(old);
  TargetFinalPage page(*b.world);
  page.Open();
  // Open made this copy as a draft, so the layout's own target stays unchanged while the page
  // edits.
  LayoutTarget* copy = page.GetTarget();
  ASSERT_NE(copy, old);
  copy->SetTrap(2, b.world->GetTrap(2));
  page.SetName(L"Changed");
  const int steps = b.world->GetUndoCount();
  ASSERT_EQ(page.Finish(b.engines.get()).kind, TargetFinalPage::FinishResult::kDone);
  EXPECT_EQ(b.world->GetTargetCount(), 1);
  EXPECT_EQ(b.world->GetTarget(1), copy);
  // Order entries are counted from 0, while targets, stands and traps are counted from 1.
  EXPECT_EQ(b.world->GetTargetOrder().GetEntry(0)->target, copy);
  EXPECT_EQ(b.world->GetEditedTarget(), nullptr);
  EXPECT_EQ(b.world->GetUndoCount(), steps + 1);
  EXPECT_EQ(b.world->GetDraftCount(), 0);
  EXPECT_GE(b.world->WriteLayout().Find(L"#Target \"Changed\",1,1,2"), 0);
}

// A stand, a game point with a flight (object 2, launcher 1), a game point without flight (3,
// launcher 2) and a second one with a flight (4, launcher 3).
const wchar_t kCheckGameLayout[] =
    L"Stand \"S\",0.00,0.00,0.00,0.00: DrawStand 0.00,0.00,0.00,0.00,0: \r\n"
    L"#Game 0,1,\"Trap 1\", ,0.06,\"pheasantlr\",8,0.35,0.17,0.14, , , , , , , , , ,\r\n"
    L"#Flight \"Trap 1\",{pos -5, 20, 2:vel 0.3},{pos 5, 25, 3:abstime 2}\r\n"
    L"Trap 1,\"\",-5.00,20.00,2.00: DrawTrap -5.00,20.00,2.00,90.00:\r\n"
    L"#Game 0,2, ,1.00,0.05,\"rabbit\",1,0.35,0.17,0.18, , , , , , , , , ,\r\n"
    L"Trap 2,\"\",8.00,15.00,0.01: DrawTrap 8.00,15.00,0.00,90.00:\r\n"
    L"#Game 0,3,\"Trap 3\", ,0.06,\"pheasantrl\",8,0.35,0.17,0.14, , , , , , , , , ,\r\n"
    L"#Flight \"Trap 3\",{pos 10, 20, 1:vel 0.3},{pos 0, 30, 4:abstime 2},{pos -4, 30, 4:abstime 3}\r\n"
    L"Trap 3,\"\",10.00,20.00,1.00: DrawTrap 10.00,20.00,1.00,90.00:\r\n"
    L"#Target \"A\",1,2,0\r\n";

// The mode context must exist before the bench that reads the layout, and the page needs the
// bench's world, hence the order of the members. On destruction the bench clears the global mode
// context before the fixture behind it goes.
struct GameCheckBench {
  vk::testing::ModesFixture modes;
  TargetCheckBench b{kCheckGameLayout, &modes.context};
  TargetFinalPage page{*b.world};

  // These checks catch a layout that was read without its game points, which would make the object
  // numbers used by the tests meaningless. EXPECT is used because ASSERT does not compile in a
  // constructor.
  GameCheckBench() {
    EXPECT_EQ(b.world->ObjectsOfKind(designer::kKindGame).size(), 3U);
    EXPECT_EQ(b.world->GetTargetCount(), 1);
  }
  // A new target of stand 1 and the game points of the objects given, as the picker hands it over.
  LayoutTarget* NewTarget(int first, int second) {
    // The arguments are object numbers, which count the stand as 1, and not launcher numbers:
    // objects 2, 3 and 4 are launchers 1, 2 and 3. A second argument of 0 leaves the second slot
    // empty.
    LayoutTarget* t = b.world->HoldDraft(std::make_unique<LayoutTarget>(b.world.get()));
    t->SetStand(b.world->GetStand(1));
    t->SetGameLauncher(1, b.world->GetObjectByNumber(first));
    if (second != 0) t->SetGameLauncher(2, b.world->GetObjectByNumber(second));
    b.world->GetSelection().SelectTarget(t);
    page.Open();
    b.engine.ClearCalls();
    b.checkRecords.clear();
    return t;
  }
  // The cast to a reference throws std::bad_cast if the numbered object is not a game point, so a
  // wrong number ends the test instead of returning something unusable.
  const designer::Game& GameObject(int number) const {
    return dynamic_cast<const designer::Game&>(*b.world->GetObjectByNumber(number));
  }
};

TEST(DesignerTargetCheck, AGamePointsFlightIsDefinedAsAGamePathAndLaunchedBeforeTheRequest) {
  GameCheckBench g;
  LayoutTarget* t = g.NewTarget(2, 4);
  // Slots are counted from 0 here but from 1 in SetGameLauncher. Objects 2 and 4 give launchers 1
  // and 3, the numbers under which the engine is expected to know them.
  ASSERT_EQ(t->GetLauncherNumber(0), 1);
  ASSERT_EQ(t->GetLauncherNumber(1), 3);
  const int steps = g.b.world->GetUndoCount();
  const TargetFinalPage::FinishResult result = g.page.Finish(g.b.engines.get());
  ASSERT_EQ(result.kind, TargetFinalPage::FinishResult::kDone);
  const std::vector<std::string> launcher = {"VKDefineTrap", "VKLaunchGameTrap", "VKSetTrapView", "VKGetClayPositionEx",
                                             "VKFreeTrap"};
  std::vector<std::string> expected = {"VKSimStop"};
  expected.insert(expected.end(), launcher.begin(), launcher.end());
  expected.insert(expected.end(), launcher.begin(), launcher.end());
  EXPECT_EQ(g.b.CheckNames(), expected);

  // Each definition: 70 bytes, the launcher's number, the game point's place and height, a game
  // path (kind 8 at byte 68), nothing else.
  const auto defined = g.b.engine.CallsOf(Entry::VKDefineTrap);
  ASSERT_EQ(defined.size(), 2U);
  const struct {
    std::uint32_t number;
    float x, y, z;
  } places[] = {{1, -5, 20, 2}, {3, 10, 20, 1}};
  for (size_t i = 0; i < 2; ++i) {
    const auto& bytes = defined[i].args.at(0).bytes;
    ASSERT_EQ(bytes.size(), 70U);
    TrapDefinition d{};
    std::memcpy(&d, bytes.data(), sizeof d);
    EXPECT_EQ(d.size, 70);
    EXPECT_EQ(d.trap, places[i].number);
    EXPECT_EQ(d.position[0], places[i].x);
    EXPECT_EQ(d.position[1], places[i].y);
    EXPECT_EQ(d.position[2], places[i].z);
    // Compared for equality rather than tested as a bit, so any additional flag would fail.
    EXPECT_EQ(d.flags, kTrapGamePath);
    std::uint16_t kind = 0;
    std::memcpy(&kind, bytes.data() + 68, 2);
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(d.target[0], 0.0F);
    EXPECT_EQ(d.speedOrMeasuringDistance, 0.0F);
  }
  // Launched along the game point's own flight (its points in the header), with the first clay
  // in still air; asked under the same number and freed.
  const auto launched = g.b.engine.CallsOf(Entry::VKLaunchGameTrap);
  ASSERT_EQ(launched.size(), 2U);
  EXPECT_EQ(launched[0].args.at(0).value, 1U);
  EXPECT_EQ(launched[1].args.at(0).value, 3U);
  const auto& header = launched[1].args.at(1).bytes;
  ASSERT_EQ(header.size(), sizeof(GameFlightHeader));
  GameFlightHeader h{};
  std::memcpy(&h, header.data(), sizeof h);
  EXPECT_EQ(h.count, 3U);
  int count = 0;
  // The header must point at the game point's own array and not at a copy, so the object has to
  // outlive the launch call. The count filled in here is not used.
  EXPECT_EQ(g.GameObject(4).GetFlightPoints(count), h.points);
  const auto& launchBytes = launched[0].args.at(3).bytes;
  ASSERT_GE(launchBytes.size(), sizeof(LaunchRecord));
  LaunchRecord launch{};
  std::memcpy(&launch, launchBytes.data(), sizeof launch);
  EXPECT_EQ(launch.size, kLaunchRecordSize);
  EXPECT_EQ(launch.windHeight, 10.0F);
  EXPECT_EQ(launch.roughness, 1.0F);
  EXPECT_EQ(launch.head, 1);
  const auto asked = g.b.engine.CallsOf(Entry::VKGetClayPositionEx);
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0].args.at(0).value, 1U);
  EXPECT_EQ(asked[1].args.at(0).value, 3U);
  EXPECT_EQ(g.b.checkRecords.size(), 2U);
  EXPECT_EQ(g.b.engine.CallsOf(Entry::VKFreeTrap).back().args.at(0).value, 3U);
  EXPECT_EQ(result.added, t);
  EXPECT_EQ(g.b.world->GetTargetCount(), 2);
  EXPECT_EQ(g.b.world->GetUndoCount(), steps + 1);
}

TEST(DesignerTargetCheck, AGamePointTheEngineRefusesKeepsTheTargetOut) {
  struct Case {
    const char* name;
    Entry refusing;
    std::uint32_t asked;  // trap whose position request answers 13 (0: none)
    // Refused slots are listed in slot order. An answer scripted for one trap refuses one slot,
    // while a failing launch or definition applies to both launchers and refuses both.
    std::vector<int> refused;
    // The number of mode-3 requests expected: both launchers are asked even if the first is
    // refused, but none is asked when its launch or definition has failed.
    size_t requests;
  };
  const Case cases[] = {
      {"second flight out of the room", Entry::VKGetClayPositionEx, 3, {203}, 2},
      {"first flight out of the room", Entry::VKGetClayPositionEx, 1, {202}, 2},
      {"launch refused", Entry::VKLaunchGameTrap, 0, {202, 203}, 0},
      {"definition refused", Entry::VKDefineTrap, 0, {202, 203}, 0},
  };
  for (const Case& c : cases) {
    GameCheckBench g;
    g.NewTarget(2, 4);
    if (c.asked != 0)
      g.b.answers[c.asked] = 13;
    else
      g.b.engine.Answer(c.refusing, 6);
    const TargetFinalPage::FinishResult result = g.page.Finish(g.b.engines.get());
    EXPECT_EQ(result.kind, TargetFinalPage::FinishResult::kRefused) << c.name;
    EXPECT_EQ(result.refused, c.refused) << c.name;
    EXPECT_EQ(g.b.checkRecords.size(), c.requests) << c.name;
    EXPECT_EQ(g.b.world->GetTargetCount(), 1) << c.name;
    // The engine's trap is freed whatever it answered.
    EXPECT_EQ(g.b.engine.CallsOf(Entry::VKFreeTrap).size(), 2U) << c.name;
  }
}

TEST(DesignerTargetCheck, AGamePointWithoutFlightIsNotAsked) {
  GameCheckBench g;
  g.NewTarget(3, 0);
  const TargetFinalPage::FinishResult result = g.page.Finish(g.b.engines.get());
  ASSERT_EQ(result.kind, TargetFinalPage::FinishResult::kDone);
  // Object 3 has no #Flight line, so there is nothing to check: the engine is left alone for it
  // and the target is accepted.
  EXPECT_TRUE(g.b.engine.CallsOf(Entry::VKDefineTrap).empty());
  EXPECT_TRUE(g.b.engine.CallsOf(Entry::VKLaunchGameTrap).empty());
  EXPECT_TRUE(g.b.checkRecords.empty());
  EXPECT_EQ(g.b.world->GetTargetCount(), 2);
}

// An undo step while the final page works on a new target rebuilds the game points; the check
// then launches the rebuilt ones (read under AddressSanitizer: no reference is stale).
TEST(DesignerTargetCheck, AfterAnUndoStepTheCheckLaunchesTheRebuiltGamePoints) {
  GameCheckBench g;
  LayoutTarget* t = g.NewTarget(2, 4);
  // Marks the new target as the one being edited in the side bar for the duration of the undo step
  // below.
  g.b.sideBar.editing = t;
  // The added stand exists only to give Undo a step to take back; the count of 4 afterwards is the
  // first stand and the three game points.
  ASSERT_NE(
      g.b.world->AddObject(designer::WorldObject::CreateFromLine(L"Stand \"T\",3,3,0,0: DrawStand 3,3,0,0,0: "), false),
      nullptr);
  g.b.world->Undo();
  ASSERT_EQ(g.b.world->GetObjectCount(), 4);
  // The target must hold the objects that now carry these numbers; pointers from before the undo
  // step would refer to game points that have been replaced.
  EXPECT_EQ(t->GetGame(1), g.b.world->GetObjectByNumber(2));
  EXPECT_EQ(t->GetGame(2), g.b.world->GetObjectByNumber(4));
  g.b.engine.ClearCalls();
  ASSERT_EQ(g.page.Finish(g.b.engines.get()).kind, TargetFinalPage::FinishResult::kDone);
  const auto defined = g.b.engine.CallsOf(Entry::VKDefineTrap);
  ASSERT_EQ(defined.size(), 2U);
  TrapDefinition d{};
  // The second definition belongs to object 4, whose x is 10 in the layout, so the place was read
  // from the rebuilt game point.
  std::memcpy(&d, defined[1].args.at(0).bytes.data(), sizeof d);
  EXPECT_EQ(d.position[0], 10.0F);
  const auto launched = g.b.engine.CallsOf(Entry::VKLaunchGameTrap);
  ASSERT_EQ(launched.size(), 2U);
  GameFlightHeader h{};
  std::memcpy(&h, launched[1].args.at(1).bytes.data(), sizeof h);
  int count = 0;
  EXPECT_EQ(g.GameObject(4).GetFlightPoints(count), h.points);
  EXPECT_EQ(g.b.world->GetTarget(2), t);
}

}  // namespace
