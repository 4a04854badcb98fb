// The layout file's text as the designer writes it and reads it back, and as the layout
// definition loader of the sessions reads it.
#include <gtest/gtest.h>

#include <string>

#include "designer/scenery_kinds.h"
#include "designer_test_hosts.h"
#include "fake_layout_engine.h"
#include "layout_test_support.h"

namespace designer::testing {
namespace {

std::wstring Text(const World& world) { return std::wstring(world.WriteLayout().View()); }

TEST(DesignerLayoutText, TheWrittenTextOfASmallLayout) {
  DesignerFixture f;
  auto world = f.Open(L"Stand 10,-5,0\r\nTrap -3.5,20.25,1\r\n#Target \"T1\",1,1,0,1,D,45.50\r\n#Round 1,1\r\n");
  world->SetInfo(L"Ground one\r\n\r\nSecond line\r\n");
  world->SetImagePath(L"C:\\pics\\ground.png");
  EXPECT_EQ(Text(*world),
            L"#Version 4 \r\n"
            L"#Options uselibrary, editable \r\n"
            L"#Limits -3,20,-5,10 \r\n"
            L"#Info Ground one\r\n"
            L"#Info Second line\r\n"
            L"#Image *,\"C:\\pics\\ground.png\"\r\n"
            L"InitialiseWorld \r\n"
            L"Stand 10.00,-5.00,0.00\r\n"
            L"Trap -3.50,20.25,1.00\r\n"
            L"#Target \"T1\",1,1,0,1,1,45.50\r\n"
            L"#Round 1,1\r\n"
            L"#Projection 3\r\n");

  // One entry shown once: no "#Round" line. Shuffled: the option word. A text that begins with
  // a line break: an "#Info " line with nothing after the blank.
  world->GetTargetOrder().GetEntry(0)->repeat = 1;
  world->GetTargetOrder().SetShuffled(1);
  world->SetInfo(L"\r\nLast");
  world->ClearImagePath();
  world->SetProjectionMode(1);
  EXPECT_EQ(Text(*world),
            L"#Version 4 \r\n"
            L"#Options uselibrary, editable, shuffle \r\n"
            L"#Limits -3,20,-5,10 \r\n"
            L"#Info \r\n"
            L"#Info Last\r\n"
            L"InitialiseWorld \r\n"
            L"Stand 10.00,-5.00,0.00\r\n"
            L"Trap -3.50,20.25,1.00\r\n"
            L"#Target \"T1\",1,1,0,1,1,45.50\r\n"
            L"#Projection 1\r\n");

  // A new, empty layout has no projection mode yet.
  World empty(f.Services(), L"", L"", World::kOpenEmpty);
  EXPECT_EQ(Text(empty), L"#Version 4 \r\n#Options uselibrary, editable \r\n#Limits 0,0,0,0 \r\nInitialiseWorld \r\n");
}

TEST(DesignerLayoutText, ReadingOptionsInfoImageAndProjection) {
  DesignerFixture f;
  struct Case {
    const wchar_t* text;
    int shuffled;
    const wchar_t* info;
    const wchar_t* image;  // null: none
    int projection;
  };
  const Case cases[] = {
      {L"#Options uselibrary, editable, shuffle \r\n", 1, L"", nullptr, 3},
      {L"#Options reshuffled\r\n", 1, L"", nullptr, 3},                   // inside a word counts too
      {L"#OPTIONS shuffle\r\n#options shuffle\r\n", 0, L"", nullptr, 3},  // exact case only
      {L"#Info   three blanks\n#Info\r\n#Info,comma\r\n", 0, L"  three blanks\r\n\r\ncomma\r\n", nullptr, 3},
      {L"#Image *,\"C:\\my \"best\" picture.png\"\r\n", 0, L"", L"C:\\my best picture.png", 3},
      {L"#Image *,\"a.png\"\r\n#Image *,b.png\r\n", 0, L"", L"b.png", 3},
      {L"#Projection 2.9\r\n", 0, L"", nullptr, 2},
      {L"#Projection 0\r\n", 0, L"", nullptr, 0},
      {L"\xFEFF#Options shuffle\r\n#Projection 1", 1, L"", nullptr, 1},  // a byte-order mark
  };
  for (const Case& c : cases) {
    auto world = f.Open(c.text);
    EXPECT_EQ(world->GetTargetOrder().IsShuffled(), c.shuffled) << std::wstring(c.text);
    EXPECT_EQ(std::wstring(world->GetInfo().View()), c.info) << std::wstring(c.text);
    EXPECT_EQ(world->GetImagePath().has_value(), c.image != nullptr) << std::wstring(c.text);
    if (c.image != nullptr && world->GetImagePath()) {
      EXPECT_EQ(std::wstring(world->GetImagePath()->View()), c.image);
    }
    EXPECT_EQ(world->GetProjectionMode().value_or(-1), c.projection) << std::wstring(c.text);
  }
}

TEST(DesignerLayoutText, AFileIsReadAsUtf8WithOrWithoutAMark) {
  DesignerFixture f;
  f.files.AddFile(L"C:\\CDLayouts\\mark.wdf", "\xEF\xBB\xBF#Options shuffle\r\n#Info Gr\xC3\xBCn\r\n");
  World world(f.Services(), L"C:\\CDLayouts\\mark.wdf", L"", World::kOpenFile);
  EXPECT_EQ(world.GetTargetOrder().IsShuffled(), 1);
  EXPECT_EQ(std::wstring(world.GetInfo().View()), L"Gr\u00FCn\r\n");
  // A file that exists but cannot be read: an empty World, no box.
  f.files.MakeUnreadable(L"C:\\CDLayouts\\mark.wdf");
  World unread(f.Services(), L"C:\\CDLayouts\\mark.wdf", L"", World::kOpenFile);
  EXPECT_EQ(unread.GetTargetOrder().IsShuffled(), 0);
  EXPECT_TRUE(f.view.boxes.empty());
}

TEST(DesignerLayoutText, GamePointsTakeTheirFlightAndTrapLines) {
  DesignerFixture f;
  // Two "#Game" lines in a row; the second with its flight and trap lines.
  auto world = f.Open(L"#Game 1,1,0\r\n#Game 2,2,0\r\n#Flight {pos 1, 2, 3}\r\nTrap 7,8: DrawTrap 4\r\n");
  ASSERT_EQ(world->GetObjectCount(), 2);
  auto* first = static_cast<TestGame*>(world->GetObjectByNumber(1));
  auto* second = static_cast<TestGame*>(world->GetObjectByNumber(2));
  EXPECT_TRUE(first->flight.IsEmpty());
  EXPECT_TRUE(first->trap.IsEmpty());
  EXPECT_EQ(std::wstring(second->flight.View()), L"{pos 1, 2, 3}");
  EXPECT_EQ(std::wstring(second->trap.View()), L"7,8");
  EXPECT_FLOAT_EQ(second->GetPosition2D().x, 2);

  // A line that is neither "#Flight" nor "Trap" is read as a line of its own.
  world = f.Open(L"#Game 1,1,0\r\nTree 4,4,0\r\n#Game 3,3,0\r\n#Flight f\r\n#Info after\r\n");
  ASSERT_EQ(world->GetObjectCount(), 3);
  EXPECT_EQ(world->GetObjectByNumber(2)->GetKind(), kKindTree);
  EXPECT_EQ(std::wstring(static_cast<TestGame*>(world->GetObjectByNumber(3))->flight.View()), L"f");
  EXPECT_EQ(std::wstring(world->GetInfo().View()), L"after\r\n");
}

TEST(DesignerLayoutText, TrapsGoWhenGamePointsWereRead) {
  DesignerFixture f;
  auto world = f.OpenShown(L"");
  const int created = f.windows.created;
  world->ReadLayout(
      L"Stand 0,0,0\r\nTrap 5,5,0\r\nTrap 6,6,0\r\n#Target \"A\",1,1,2\r\n#Game 1,1,0\r\nTrap 9: DrawTrap\r\n"
      L"#Clay 1, Standard , FF8000\r\n#Clay 3,Mini,FF\r\n",
      true);
  EXPECT_EQ(f.windows.created, created + 4);
  ASSERT_EQ(world->GetObjectCount(), 2);
  EXPECT_EQ(world->ObjectsOfKind(kKindTrap).size(), 0U);
  EXPECT_EQ(f.windows.destroyed, 2);
  // The target forgets the traps that went.
  LayoutTarget* a = world->GetTarget(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetTrap(1), nullptr);
  EXPECT_EQ(a->GetTrap(2), nullptr);
  EXPECT_EQ(a->GetStand(), world->GetStand(1));
  // The clay line of trap 1 reached its trap; trap 3 is none, its line ignored.
  EXPECT_EQ(TestKinds::Clays(), std::vector<std::wstring>{L"1:Standard:FF8000"});

  // An older game point is placed by its trap and takes the trap's place in the targets.
  world = f.Open(L"Stand 0,0,0\r\nTrap 5,6,0\r\n#Target \"A\",1,1,0\r\n#Game 1\r\n");
  ASSERT_EQ(world->GetObjectCount(), 2);
  WorldObject* game = world->GetObjectByNumber(2);
  EXPECT_EQ(game->GetKind(), kKindGame);
  EXPECT_FLOAT_EQ(game->GetPosition2D().x, 5);
  EXPECT_EQ(world->GetTarget(1)->GetGame(1), game);
  EXPECT_EQ(world->GetTarget(1)->GetTrap(1), nullptr);

  // A target whose two launchers are the same trap keeps neither once the trap is gone.
  world = f.Open(L"Trap 5,5,0\r\n#Target \"Pair\",0,1,1\r\n#Game 1,1,0\r\nTrap 9: DrawTrap\r\n");
  ASSERT_EQ(world->ObjectsOfKind(kKindTrap).size(), 0U);
  LayoutTarget* pair = world->GetTarget(1);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->GetTrap(1), nullptr);
  EXPECT_EQ(pair->GetTrap(2), nullptr);
  for (WorldObject* o : pair->GetObjects()) EXPECT_GT(world->GetObjectNumber(o), 0);
}

TEST(DesignerLayoutText, AnAnchorLineIsKeptForTheWindowsWarning) {
  DesignerFixture f;
  auto plain = f.Open(L"Stand 0,0,0\r\n");
  EXPECT_FALSE(plain->AttachWindows(&f.windows));
  auto anchored = f.Open(L"#Anchor 1,2\r\nStand 0,0,0\r\n");
  EXPECT_TRUE(anchored->HasAnchor());
  EXPECT_TRUE(anchored->AttachWindows(&f.windows));
  EXPECT_EQ(std::wstring(anchored->WriteLayout().View()).find(L"#Anchor"), std::wstring::npos);
}

TEST(DesignerLayoutText, ARoundTripKeepsEverything) {
  DesignerFixture f;
  const wchar_t* text =
      L"#Options shuffle\r\n#Info Line one\r\n#Info  Line two\r\n#Image *,\"D:\\x.png\"\r\n"
      L"Stand 1,2,0\r\nTree -40.5,3,0\r\nStand 3,4,0\r\nTrap 10,10,1\r\nWall 7,-8,0\r\nTrap 11,-12,2\r\n"
      L"Hill -100,-100,5\r\nFence 0.25,0,0\r\n"
      L"#Target \"One\",1,1,0\r\n#Target \"Two\",2,2,1\r\n#Target \"Three\",1,2,0\r\n"
      L"#Round 3,3,1,2,2,2\r\n#Projection 2\r\n";
  auto world = f.Open(text);
  const std::wstring written = Text(*world);
  auto again = f.Open(written.c_str());
  EXPECT_EQ(Text(*again), written);
  ASSERT_EQ(again->GetObjectCount(), 8);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(again->GetObjectByNumber(i)->GetKind(), world->GetObjectByNumber(i)->GetKind());
    EXPECT_FLOAT_EQ(again->GetObjectByNumber(i)->GetPosition2D().x, world->GetObjectByNumber(i)->GetPosition2D().x);
  }
  ASSERT_EQ(again->GetTargetCount(), 3);
  EXPECT_EQ(again->GetTarget(2)->GetTrap(2), again->GetTrap(1));
  const CTargetRoundList& order = again->GetTargetOrder();
  ASSERT_EQ(order.GetCount(), 3);
  EXPECT_EQ(order.GetEntry(0)->target, again->GetTarget(3));
  EXPECT_EQ(order.GetEntry(0)->repeat, 2);
  EXPECT_EQ(order.GetEntry(2)->repeat, 3);
  EXPECT_EQ(order.IsShuffled(), 1);
  EXPECT_EQ(std::wstring(again->GetInfo().View()), L"Line one\r\n Line two\r\n");
  EXPECT_EQ(again->GetProjectionMode().value_or(-1), 2);
}

// A description typed with a lone line feed (or carriage return) is written as lines of its own:
// read back (an undo step reads the text again) it is the same description and no line of it
// becomes an object.
TEST(DesignerLayoutText, ADescriptionWithALoneLineFeedReadsBackTheSame) {
  DesignerFixture f;
  auto world = f.Open(L"Stand 1,2,0\r\n");
  // As the layout details dialog stores it: the text, then an undo step.
  world->SetInfo(L"About the course\nTree 5,5,0,8\rStand 9,9,0\r\nlast");
  world->PushUndoState();
  const std::wstring written = Text(*world);
  EXPECT_NE(written.find(L"#Info About the course\r\n#Info Tree 5,5,0,8\r\n#Info Stand 9,9,0\r\n#Info last\r\n"),
            std::wstring::npos)
      << written;
  auto again = f.Open(written.c_str());
  EXPECT_EQ(again->GetObjectCount(), 1);
  EXPECT_EQ(std::wstring(again->GetInfo().View()), L"About the course\r\nTree 5,5,0,8\r\nStand 9,9,0\r\nlast\r\n");
  EXPECT_EQ(Text(*again), written);
  // Undo reads the step's text again: one object and the description, as they were.
  world->AddObject(WorldObject::CreateFromLine(L"Stand 3,3,0"), false);
  world->Undo();
  EXPECT_EQ(world->GetObjectCount(), 1);
  EXPECT_EQ(Text(*world), written);
}

// The layout definition loader of the sessions reads what the designer writes.
TEST(DesignerLayoutText, TheLoaderReadsAnEmptyLayoutsText) {
  DesignerFixture f;
  World world(f.Services(), L"", L"", World::kOpenEmpty);
  world.SetInfo(L"Practice ground\r\nFor the club\r\n");
  world.SetImagePath(L"C:\\pics\\ground.png");
  world.SetProjectionMode(3);

  vk::testing::LayoutFixture loader({L"WdfErrors"});
  MemoryProfileFileStore store;
  vk::testing::FakeLayoutTexts texts;
  loader.layout->SetProfileFiles(store);
  loader.layout->SetLayoutTexts(texts);
  loader.layout->SetPathAndNames(L"C:\\ProgramData\\Velkora\\CDLayouts\\practice.wdf");
  EXPECT_EQ(loader.layout->Load(world.WriteLayout(), CWorldDefinition::kLoadText | CWorldDefinition::kLoadReportErrors),
            CWorldDefinition::kLoadOk);
  EXPECT_TRUE(loader.Platform().boxes.empty());
}

// Stands, trees, walls, fences and hills as the designer writes them: the loader finds the stands
// with their names, places and directions, and passes over the scenery's lines.
TEST(DesignerLayoutText, TheLoaderReadsTheSceneryAndItsStands) {
  DesignerFixture f;
  RegisterSceneryKinds();
  auto world = f.Open(
      L"Stand \"One, first\",1,2,0.5,360: DrawStand 1,2,0.5,360,1:\r\n"
      L"Stand \"Two\",-5,2,0,90: DrawStand -5,2,0,90,0:\r\n"
      L"Tree 10,12,0,9.4\r\nWall 3,-4,0,45,12,1.5,3.2,\"Club, ground\",1.5,0.2,1.5\r\n"
      L"Fence -20,0,0,180,30\r\nHill 0,30,0,360,40,12,4.25\r\n");
  ASSERT_EQ(world->GetObjectCount(), 6);

  vk::testing::LayoutFixture loader({L"WdfErrors"});
  MemoryProfileFileStore store;
  vk::testing::FakeLayoutTexts texts;
  loader.layout->SetProfileFiles(store);
  loader.layout->SetLayoutTexts(texts);
  loader.layout->SetPathAndNames(L"C:\\ProgramData\\Velkora\\CDLayouts\\scenery.wdf");
  EXPECT_EQ(
      loader.layout->Load(world->WriteLayout(), CWorldDefinition::kLoadText | CWorldDefinition::kLoadReportErrors),
      CWorldDefinition::kLoadOk);
  EXPECT_TRUE(loader.Platform().boxes.empty());
  ASSERT_EQ(loader.layout->GetStandCount(), 2);
  const LayoutStand* one = loader.layout->GetStand(1);
  EXPECT_STREQ(one->name, L"One, first");
  EXPECT_DOUBLE_EQ(one->x, 1);
  EXPECT_DOUBLE_EQ(one->y, 2);
  EXPECT_DOUBLE_EQ(one->z, 0.5);
  EXPECT_STREQ(loader.layout->GetStand(2)->name, L"Two");
  EXPECT_DOUBLE_EQ(loader.layout->GetStand(2)->x, -5);
}

// Traps in the three flight modes as the designer writes them, with a stand and targets: the
// loader takes each trap line with its place and aim, passes over "DrawTrap" and "#Clay", and
// finds the targets with their stand and traps.
TEST(DesignerLayoutText, TheLoaderReadsTrapsInEveryMode) {
  DesignerFixture f;
  TestTrapEngines engines;
  RegisterSceneryKinds();
  auto world = f.Open(
      L"Trap 1,\"Apex, left\",0,0,0,-5,20,0,5,3,3,3,10,0: DrawTrap 0,0,0,90:\r\n"
      L"Trap 2,\"Speed\",4,0,1.5,4,25,1.5,0,12,10,14,30,25,180: DrawTrap 4,0,1.5,90:\r\n"
      L"Trap 3,\"Rabbit\",8,0,0,20,0,0: DrawTrap 8,0,0,0:\r\n#Clay 3, Rabbit,ff8000\r\n"
      L"Stand \"Peg\",2,-10,0,360: DrawStand 2,-10,0,360,1:\r\n"
      L"#Target \"Single\",1,1,0,0,0,90.00\r\n#Target \"Pair\",1,2,3,2,1,45.00\r\n");
  ASSERT_EQ(world->GetObjectCount(), 4);
  ASSERT_EQ(world->GetTargetCount(), 2);
  ASSERT_EQ(engines.boxes.size() + f.view.boxes.size(), 0U);
  const CString text = world->WriteLayout();
  EXPECT_NE(text.Find(L"#Clay 3, Rabbit,ff8000\r\n"), -1);

  vk::testing::LayoutFixture loader({L"WdfErrors"});
  MemoryProfileFileStore store;
  vk::testing::FakeLayoutTexts texts;
  loader.layout->SetProfileFiles(store);
  loader.layout->SetLayoutTexts(texts);
  loader.layout->SetPathAndNames(L"C:\\ProgramData\\Velkora\\CDLayouts\\traps.wdf");
  EXPECT_EQ(loader.layout->Load(text, CWorldDefinition::kLoadText | CWorldDefinition::kLoadReportErrors),
            CWorldDefinition::kLoadOk);
  EXPECT_TRUE(loader.Platform().boxes.empty());
  ASSERT_EQ(loader.layout->GetTrapCount(), 3);
  EXPECT_DOUBLE_EQ(loader.layout->GetTrap(2)->x, 4);
  EXPECT_DOUBLE_EQ(loader.layout->GetTrap(2)->z, 1.5);
  EXPECT_DOUBLE_EQ(loader.layout->GetTrap(3)->x, 8);
  ASSERT_EQ(loader.layout->GetStandCount(), 1);
  ASSERT_EQ(loader.layout->GetTargetCount(), 2);
  const ::LayoutTarget* single = loader.layout->GetTarget(1);
  EXPECT_STREQ(single->name, L"Single");
  EXPECT_EQ(single->stand, 1);
  EXPECT_EQ(single->firstTrap, 1);
  EXPECT_EQ(single->secondTrap, 0);
  const ::LayoutTarget* pair = loader.layout->GetTarget(2);
  EXPECT_STREQ(pair->name, L"Pair");
  EXPECT_EQ(pair->firstTrap, 2);
  EXPECT_EQ(pair->secondTrap, 3);
}

}  // namespace
}  // namespace designer::testing
