/*
 * Checks how a layout keeps its stands, traps, targets, rounds, rules and images, and how the text
 * helpers read and cut the fields of layout lines. Each layout test makes its own LayoutFixture,
 * fills tables through Add calls or the support helpers, then reads them back through the queries.
 * Numbering differs between calls: traps and targets count from 1, while rounds, scoring rules,
 * draw items and the room stand lookups count from 0. Message texts and boxes go through a fake
 * platform, which the tests fill or inspect.
 */
#include "data/world_definition.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <vector>

#include "data/layout_text.h"
#include "layout_test_support.h"

namespace vk::testing {
namespace {

TEST(WorldDefinition, ConstructionDefaults) {
  LayoutFixture f;
  const CWorldDefinition& layout = *f.layout;
  // PlaceGeneratedStand multiplies this angle by (stand - 3), so 17 puts the five generated stands
  // at -34, -17, 0, 17 and 34 degrees.
  EXPECT_EQ(layout.GetDisciplineValue(layout::kStandAngle), 17.0);
  for (int i = 1; i < layout::kDisciplineValueCount; ++i) EXPECT_EQ(layout.GetDisciplineValue(i), 0.0) << i;
  EXPECT_DOUBLE_EQ(layout.GetAnchorShooterHeight(), 1.65);
  EXPECT_DOUBLE_EQ(layout.GetAnchorHandicap(), 14.6304);
  const int scoring[] = {1, 1, 2, 10};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(layout.GetScoringValue(i), scoring[i]);
  const int squadding[] = {2, 1, 1};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layout.GetSquaddingValue(i), squadding[i]);
  const int projection[] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(layout.GetProjectionValue(i), projection[i]);
  // BuildAmericanDoubleTargets reads these per stand: 1 makes trap 2 the first of the pair,
  // another value trap 1. By default stands 1 to 3 therefore start with trap 2, and stands 4 and 5
  // with trap 1.
  const int release[] = {1, 1, 1, -1, -1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(layout.GetRelease(i), release[i]);
  EXPECT_EQ(layout.GetLastLineKind(), -1);
  EXPECT_EQ(layout.GetTargetCount(), 0);
  EXPECT_EQ(layout.GetTrapCount(), 0);
  EXPECT_TRUE(layout.GetLayoutName().IsEmpty());
  EXPECT_EQ(layout.GetViewCount(), 0);
  LayoutImageInfo info;
  // A missing image is reported by the null name, and info must still read as having no angle.
  EXPECT_EQ(layout.GetImage(1, &info), nullptr);
  EXPECT_EQ(info.angle, layout::kNoImageAngle);
}

TEST(WorldDefinition, HooksTakeNothingAway) {
  LayoutFixture f;
  EXPECT_EQ(f.layout->FilterLine(L"#TARGET, x", 0), 0);
  EXPECT_EQ(f.layout->AfterLine(L"#TARGET, x", 0), 0);
}

// Numbers taken from a layout file reach the tables only through these queries, which answer
// null outside their counts.
TEST(WorldDefinition, QueriesAreBoundedByTheirCounts) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 3);
  AddStand(layout, L"One", 10, 20, 90);
  AddTarget(layout, 1, 1, 0, layout::kSingle, L"First");
  // The stand number is stored as given, even with one stand in the layout. The target counts like
  // the others, and only the lookup of its stand comes back empty.
  AddTarget(layout, 500, 2, 0, layout::kSingle, L"On stand 500");
  AddTarget(layout, 0, 3, 0, layout::kSingle, L"On stand 0");

  EXPECT_EQ(layout.GetTrap(0), nullptr);
  EXPECT_EQ(layout.GetTrap(4), nullptr);
  EXPECT_EQ(layout.GetTrap(-1), nullptr);
  ASSERT_NE(layout.GetTrap(3), nullptr);

  ASSERT_NE(layout.GetTarget(0), nullptr);
  // Target number 0 answers the first target, unlike trap 0 and stand 0, which are null. A caller
  // for whom 0 means no target has to test for it before asking.
  EXPECT_EQ(layout.GetTarget(0), layout.GetTarget(1));
  EXPECT_STREQ(layout.GetTarget(0)->name, L"First");
  EXPECT_EQ(layout.GetTarget(4), nullptr);
  EXPECT_EQ(layout.GetTarget(-1), nullptr);
  // The bound is the count and not the table size: the table has room for 100 targets, but only
  // three have been added.
  EXPECT_EQ(layout.GetTarget(100), nullptr);

  EXPECT_EQ(layout.GetStand(0), nullptr);
  EXPECT_EQ(layout.GetStand(2), nullptr);
  ASSERT_NE(layout.GetTargetStand(1), nullptr);
  EXPECT_STREQ(layout.GetTargetStand(1)->name, L"One");
  EXPECT_EQ(layout.GetTargetStand(2), nullptr);  // stand 500
  EXPECT_EQ(layout.GetTargetStand(3), nullptr);  // stand 0
  EXPECT_EQ(layout.GetTargetStand(9), nullptr);

  EXPECT_EQ(layout.GetRoomStand(0), nullptr);
  EXPECT_EQ(layout.GetAnchorPoint(0), nullptr);
  EXPECT_EQ(layout.GetPreview(1), nullptr);
  EXPECT_EQ(layout.GetTrapImage(0), nullptr);
  // These queries return plain numbers, so an index out of range reads as 0 and cannot be told
  // from a stored 0. Order index 25 is the first past its 25 entries.
  EXPECT_EQ(layout.GetAngle(10, 0), 0.0);
  EXPECT_EQ(layout.GetAngle(0, 15), 0.0);
  EXPECT_EQ(layout.GetOrder(25), 0);
  EXPECT_EQ(layout.GetRelease(5), 0);
  EXPECT_EQ(layout.GetLayoutViewAngle(100), 0);

  // A non-ATA layout's trap stand is its own stand record, or none.
  LayoutStand stand;
  // The yards play no part on this path. The record is cleared before the stand is looked up, so a
  // false answer leaves an empty stand and not the caller's earlier values.
  EXPECT_FALSE(layout.GetTrapStandPosition(16, 500, &stand));
  EXPECT_FALSE(layout.GetTrapStandPosition(16, 0, &stand));
}

TEST(WorldDefinition, TablesStopAtTheirSizes) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  struct Table {
    const char* name;
    int size;
    // Lambdas without captures convert to plain function pointers, which lets one loop drive seven
    // tables whose Add calls return different types.
    bool (*add)(CWorldDefinition&);
    int (*count)(const CWorldDefinition&);
  };
  const Table tables[] = {
      {"stands", layout::kMaxStands, [](CWorldDefinition& l) { return l.AddStand() != nullptr; },
       [](const CWorldDefinition& l) { return l.GetStandCount(); }},
      {"traps", layout::kMaxTraps, [](CWorldDefinition& l) { return l.AddTrap() != nullptr; },
       [](const CWorldDefinition& l) { return l.GetTrapCount(); }},
      {"targets", layout::kMaxTargets, [](CWorldDefinition& l) { return l.AddTarget() != nullptr; },
       [](const CWorldDefinition& l) { return l.GetTargetCount(); }},
      {"previews", layout::kMaxPreviews, [](CWorldDefinition& l) { return l.AddPreview() != nullptr; },
       [](const CWorldDefinition& l) { return l.GetPreviewCount(); }},
      {"trap images", layout::kMaxTrapImages, [](CWorldDefinition& l) { return l.AddTrapImage() != nullptr; },
       [](const CWorldDefinition& l) { return l.GetTrapImageCount(); }},
      {"room stands", layout::kMaxRoomStands, [](CWorldDefinition& l) { return l.AddRoomStand() != nullptr; },
       [](const CWorldDefinition& l) { return l.GetRoomStandCount(); }},
      {"anchor points", layout::kMaxAnchorPoints, [](CWorldDefinition& l) { return l.AddAnchorPoint() != nullptr; },
       [](const CWorldDefinition& l) { return l.GetAnchorPointCount(); }},
  };
  for (const Table& t : tables) {
    // The assertion stops the test at the first refused entry, since the checks after it mean
    // nothing unless the table is exactly full.
    for (int i = 0; i < t.size; ++i) ASSERT_TRUE(t.add(layout)) << t.name << " " << i;
    EXPECT_FALSE(t.add(layout)) << t.name;
    // The refused entry must not raise the count, because the queries use the count as their
    // bound.
    EXPECT_EQ(t.count(layout), t.size) << t.name;
  }
  // 150 target lines keep 100 targets.
  EXPECT_EQ(layout.GetTarget(101), nullptr);
  EXPECT_NE(layout.GetTarget(100), nullptr);
}

TEST(WorldDefinition, NewEntriesStartAsTheirLinesMakeThem) {
  LayoutFixture f;
  LayoutTrap* trap = f.layout->AddTrap();
  EXPECT_EQ(trap->kind, layout::kStandardTrap);
  EXPECT_EQ(trap->setAngle, layout::kNoSetAngle);
  // Colours start at -1 and not 0, the same value GeneratedTarget writes for a target without clay
  // colours.
  EXPECT_EQ(trap->clayColour, -1);
  LayoutTarget* target = f.layout->AddTarget();
  EXPECT_EQ(target->firstClayColour, -1);
  EXPECT_EQ(target->secondClayColour, -1);
  EXPECT_EQ(f.layout->AddStand()->factor, 1.0);
  // -1 has all 32 bits set, so a new image covers traps 1 to 32 until its mask is narrowed. A mask
  // of 0 would match no trap.
  EXPECT_EQ(f.layout->AddTrapImage()->trapMask, -1);
}

TEST(WorldDefinition, SquadOrders) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 2);
  AddTarget(layout, 1, 1);
  AddTarget(layout, 1, 1, 2, layout::kSimultaneousPair);
  AddTarget(layout, 1, 2);
  auto round = std::make_unique<CTargetRound>();
  // Target 2 is entered twice on purpose: a round is a sequence of shots at targets, not a set, so
  // repeats must survive and be counted each time.
  round->PushBackInt(2);
  round->PushBackInt(2);
  round->PushBackInt(3);
  ASSERT_TRUE(layout.AddRound(std::move(round)));
  ASSERT_EQ(layout.GetRoundCount(), 1);

  // 20 is one past the last round slot, so no order can be made there.
  EXPECT_EQ(layout.GetSquadOrder(20), nullptr);
  EXPECT_EQ(layout.GetSquadOrder(-1), nullptr);
  EXPECT_EQ(layout.GetSquadOrderLength(0), 3);
  EXPECT_EQ(layout.CountShotsInSquadOrder(0), 2 + 2 + 1);  // a pair counts two shots

  // GetSquadOrder is more than a read: for a valid slot without a round it supplies an order of
  // all targets, here 1, 2, 3. The round count stays at 1, and the round that was added keeps its
  // own order.
  CTargetRound* third = layout.GetSquadOrder(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Targets(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(layout.GetRoundCount(), 1);
  EXPECT_EQ(layout.GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{2, 2, 3}));

  // Beyond the round count: the targets, counted over all targets.
  EXPECT_EQ(layout.GetSquadOrderLength(5), 3);
  EXPECT_EQ(layout.CountShotsInSquadOrder(5), 1 + 2 + 1);
  // The length and shot counts accept any index and fall back to all targets, even for a negative
  // one, where GetSquadOrder itself answers null.
  EXPECT_EQ(layout.CountShotsInSquadOrder(-3), 1 + 2 + 1);
}

TEST(WorldDefinition, RoundsWithAndWithoutNames) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  // Builds a round from split fields as a layout line would give them, with the keyword as the
  // first token.
  auto round = [](std::initializer_list<const wchar_t*> fields) {
    std::vector<CString> tokens{L"#ROUND"};
    for (const wchar_t* t : fields) tokens.emplace_back(t);
    return std::make_unique<CTargetRound>(tokens);
  };
  // A round whose fields begin with a number has no name and takes slot 0, so a second one
  // replaces the first and the count stays at 1.
  EXPECT_TRUE(layout.AddRound(round({L"1", L"2"})));
  EXPECT_TRUE(layout.AddRound(round({L"3"})));  // replaces round 0
  EXPECT_EQ(layout.GetRoundCount(), 1);
  EXPECT_EQ(layout.GetSquadOrder(0)->Targets(), (std::vector<std::int32_t>{3}));
  EXPECT_FALSE(layout.AddRound(round({L"Empty", L"trench"})));  // no targets: not kept
  // Starts at 1 because the unnamed round holds slot 0. Named rounds are appended even when their
  // names are equal, so 19 more fill the 20 slots.
  for (int i = 1; i < layout::kMaxRounds; ++i) EXPECT_TRUE(layout.AddRound(round({L"Named", L"0", L"1"}))) << i;
  EXPECT_EQ(layout.GetRoundCount(), 20);
  EXPECT_FALSE(layout.AddRound(round({L"Twenty-first", L"0", L"1"})));
  EXPECT_EQ(layout.GetRoundCount(), 20);
}

TEST(WorldDefinition, ScoringRules) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  AddTraps(layout, 3);
  AddTarget(layout, 1, 1);
  AddTarget(layout, 1, 2);
  // Only the target, trap and image fields vary. The rules are numbered from 0 in the order they
  // are added, and the expectations below rely on that order.
  auto rule = [&](const wchar_t* target, const wchar_t* trap, const wchar_t* image) {
    std::vector<CString> fields{L"#GAME", target, trap,   L"Pheasant", L"0", L"0.1/0.2/model",
                                image,    L"1",   L"0.5", L"0",        L"0"};
    layout.AddGameRule(layout.ItemFactory().MakeGameRule(layout, fields));
  };
  // Starts at -1 so that the check for 0 proves the lookup writes the count even when it finds no
  // rule.
  int count = -1;
  EXPECT_EQ(layout.FindScoringRule(1, 1, &count), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(layout.HasScoringRules());
  rule(L"2", L"2", L"pheasant");
  rule(L"0", L"1", L"*");
  rule(L"-1", L"3", L"*");

  // A rule for target 0 (or below) matches every target with its trap.
  EXPECT_EQ(layout.FindScoringRule(1, 1), layout.GetScoringRule(1));
  EXPECT_EQ(layout.FindScoringRule(2, 1), layout.GetScoringRule(1));
  EXPECT_EQ(layout.FindScoringRule(2, 2, &count), layout.GetScoringRule(0));
  // The count is that of all rules in the layout, not of the matches: only rule 0 fits target 2
  // with trap 2.
  EXPECT_EQ(count, 3);
  // Target and trap must both fit. Rule 0 has the trap but names target 2, and the two rules open
  // to any target name traps 1 and 3.
  EXPECT_EQ(layout.FindScoringRule(1, 2), nullptr);
  // The trap passed in decides, not the target's own: target 2 throws from trap 2, yet asking with
  // trap 3 finds the rule for trap 3.
  EXPECT_EQ(layout.FindScoringRule(2, 3), layout.GetScoringRule(2));
  // Targets outside the layout and traps below 1 find nothing.
  EXPECT_EQ(layout.FindScoringRule(0, 1), nullptr);
  EXPECT_EQ(layout.FindScoringRule(3, 1), nullptr);
  EXPECT_EQ(layout.FindScoringRule(1, 0), nullptr);
  EXPECT_TRUE(layout.HasScoringRules());
  EXPECT_EQ(layout.CountWildcardScoringRules(), 2);
  EXPECT_EQ(layout.CountUnsetScoringRules(), 3);  // plain rules carry no flight
  EXPECT_EQ(layout.GetTargetTrapA(2), 2);
  EXPECT_EQ(layout.GetTargetTrapA(7), 0);

  const auto* plain = dynamic_cast<const PlainGameRule*>(layout.GetScoringRule(0));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetName(), L"Pheasant");
  // The model name is the last part of the slash-separated field "0.1/0.2/model".
  EXPECT_EQ(plain->GetHitModelName(), L"model");

  // The sessions' round states ask the layout through the same lookup.
  CTargetRound round;
  // Target 2 throws from trap 2, so its single state row must point at rule 0, the same object the
  // layout's own lookup returns.
  round.PushBackInt(2);
  std::vector<TargetStateRow>& states = round.GetTargetStates(layout);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].gameTarget, layout.GetScoringRule(0));
}

TEST(WorldDefinition, RabbitsAndFixedDirections) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  struct Case {
    int kind;
    const wchar_t* clay;
    bool rabbit;
  };
  const Case cases[] = {
      {layout::kRabbitTrap, L"", true},
      {layout::kNamedClayTrap, L"Rabbit", true},
      {layout::kNamedClayTrap, L"rabbit", false},  // the clay name is compared exactly
      {layout::kNamedClayTrap, L"Rabbits", false},
      {layout::kStandardTrap, L"Rabbit", false},
  };
  for (const Case& c : cases) {
    LayoutTrap* trap = AddTrap(layout);
    trap->kind = c.kind;
    CopyLayoutName(trap->clayName, c.clay);
    // The argument is a trap number despite the function's name. Traps are added one per case, so
    // the trap count is the number of the newest one.
    EXPECT_EQ(layout.IsRabbitTarget(layout.GetTrapCount()), c.rabbit) << Utf8(c.clay) << " " << c.kind;
  }
  // A trap the layout does not have is no rabbit, so callers need no range check of their own.
  EXPECT_FALSE(layout.IsRabbitTarget(0));
  EXPECT_FALSE(layout.IsRabbitTarget(200));

  EXPECT_TRUE(layout.TrapHasFixedDirection(1));
  // A nonzero value here is enough to make the direction vary.
  layout.GetTrap(2)->launch[2] = 0.5;
  EXPECT_FALSE(layout.TrapHasFixedDirection(2));
  // A missing trap also answers false, so false alone does not prove that a trap exists and
  // varies.
  EXPECT_FALSE(layout.TrapHasFixedDirection(99));
}

TEST(WorldDefinition, ImagesAndHitZones) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  LayoutImageInfo given;
  given.angle = 45;
  given.rect[2] = 100;
  given.shorts[0] = 3;
  given.shorts[1] = 4;
  ASSERT_TRUE(layout.SetImage(7, L"room.png", given));
  // Image numbers run from 1 to 99: 0 and 100 are refused, and 99 is accepted below. The refused
  // names must not be kept either, which the count of 2 further down confirms.
  EXPECT_FALSE(layout.SetImage(0, L"x.png", given));
  EXPECT_FALSE(layout.SetImage(100, L"x.png", given));
  given.angle = layout::kNoImageAngle;
  given.shorts[1] = 0;
  ASSERT_TRUE(layout.SetImage(99, L"far.png", given));

  LayoutImageInfo info;
  const CString* name = layout.GetImage(7, &info);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(*name, L"room.png");
  // The caller never sets flags; they follow from the other values. An angle with both shorts
  // nonzero gives 3, while no angle and a zero second short give 0, even though the first short is
  // still 3.
  EXPECT_EQ(info.flags, 3);
  EXPECT_EQ(info.rect[2], 100);
  ASSERT_NE(layout.GetImage(99, &info), nullptr);
  EXPECT_EQ(info.flags, 0);
  EXPECT_EQ(layout.GetImage(6, &info), nullptr);
  EXPECT_EQ(layout.GetImage(100, &info), nullptr);
  EXPECT_EQ(info.angle, layout::kNoImageAngle);
  EXPECT_EQ(layout.GetImageNames().GetCount(), 2);

  LayoutTrapImage* first = layout.AddTrapImage();
  // Bit n - 1 stands for trap n, so 0x4, which is bit 2, means trap 3.
  first->trapMask = 0x4;  // trap 3
  LayoutTrapImage* second = layout.AddTrapImage();
  // The cast is needed because the constant does not fit a signed int; bit 31 is the sign bit and
  // stands for trap 32.
  second->trapMask = static_cast<int>(0x80000004u);  // traps 3 and 32
  // Both images cover trap 3, and the one added first wins.
  EXPECT_EQ(layout.FindHitZone(3), first);
  EXPECT_EQ(layout.FindHitZone(32), second);
  EXPECT_EQ(layout.FindHitZone(1), nullptr);
  EXPECT_EQ(layout.FindHitZone(0), nullptr);
  // A 32-bit mask has no bit for trap 33, and shifting by 32 would be undefined, so the range has
  // to be checked before the mask.
  EXPECT_EQ(layout.FindHitZone(33), nullptr);

  layout.AddHitZone(layout.ItemFactory().MakeHitZone({L"#HITZONE", L"nato11a", L"c,0,0,0.1"}));
  ASSERT_NE(layout.FindHitZoneByName(L"nato11a"), nullptr);
  // Zone names are compared with their case.
  EXPECT_EQ(layout.FindHitZoneByName(L"NATO11A"), nullptr);
  layout.AddDrawItem(layout.ItemFactory().MakeDrawItem({L"#DRAW", L"1", L"2", L"3", L"#FF0000", L"4", L"5", L"6"}));
  EXPECT_EQ(layout.CountDrawItems(), 1);
  EXPECT_NE(layout.GetDrawItem(0), nullptr);
  EXPECT_EQ(layout.GetDrawItem(1), nullptr);
  EXPECT_EQ(layout.GetDrawItem(-1), nullptr);
}

TEST(WorldDefinition, Announcements) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  layout.AddAnnouncement(
      std::make_unique<CAnnouncementItem>(std::vector<CString>{L"#ANNOUNCE", L"2/5/7", L"pull.wav", L"left"}));
  layout.AddAnnouncement(std::make_unique<CAnnouncementItem>(std::vector<CString>{L"#ANNOUNCE", L"7", L"other"}));
  const CAnnouncementItem* item = layout.FindAnnouncement(5);
  ASSERT_NE(item, nullptr);
  // The slashes in "2/5/7" separate target numbers, and the fields after them are kept as texts in
  // their order.
  EXPECT_EQ(item->Targets(), (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(item->Texts(), (std::vector<CString>{CString(L"pull.wav"), CString(L"left")}));
  EXPECT_EQ(layout.FindAnnouncement(7), item);  // the first that covers it
  EXPECT_EQ(layout.FindAnnouncement(3), nullptr);
}

TEST(WorldDefinition, AnchorPointsAndRoomStands) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  CAnchorPoint* a = layout.AddAnchorPoint();
  a->id = L'A';
  a->first[0] = 1;
  a->first[1] = 2;
  a->first[2] = 3;
  a->second[0] = 4;
  a->second[1] = 5;
  a->second[2] = 6;
  // The pointer a is used again after this call, so adding an entry must not move the earlier
  // ones.
  CAnchorPoint* b = layout.AddAnchorPoint();
  b->id = L'B';
  EXPECT_EQ(layout.FindAnchorPoint(L'B'), b);
  EXPECT_EQ(layout.FindAnchorPoint(L'C'), nullptr);

  float position[3];
  a->GetPosition(1, position);
  EXPECT_EQ(position[0], 1.0f);
  EXPECT_EQ(position[2], 3.0f);
  // Only 1 selects the first position; 0 and 2 both give the second.
  a->GetPosition(0, position);
  EXPECT_EQ(position[0], 4.0f);
  a->GetPosition(2, position);
  EXPECT_EQ(position[1], 5.0f);

  LayoutRoomStand* room = layout.AddRoomStand();
  room->id = L'1';
  AddTarget(layout, 1, 1)->roomStandId = L'1';
  AddTarget(layout, 1, 1)->roomStandId = L'9';
  EXPECT_EQ(layout.FindRoomStandForStand(0), nullptr);  // anchor mode off
  EXPECT_EQ(layout.FindRoomStandIndex(0), -1);
  // Room stands are matched through the target's roomStandId only while anchor mode is on. Index 0
  // is the first target, whose id '1' has a room stand; the second target's '9' has none.
  layout.SetAnchorMode(1);
  EXPECT_EQ(layout.FindRoomStandForStand(0), room);
  EXPECT_EQ(layout.FindRoomStandIndex(0), 0);
  EXPECT_EQ(layout.FindRoomStandIndex(1), -1);
  EXPECT_EQ(layout.FindRoomStandIndex(2), -1);  // target indices count from 0
  EXPECT_EQ(layout.FindRoomStandIndex(-1), -1);

  const float results[2] = {1.5f, 7.25f};
  layout.AddLaunchBlock(std::make_unique<CAnchorRequestBlock>(2, 1.0), L'1', results);
  float found[2] = {};
  // The lookup goes by id and copies the results stored with the launch block into the caller's
  // array.
  EXPECT_EQ(layout.FindRoomStand(L'1', found), 0);
  EXPECT_EQ(found[1], 7.25f);
  EXPECT_EQ(layout.FindRoomStand(L'2', found), -1);
  // GetRound answers from the launch blocks, not from the rounds AddRound stores: no round was
  // added here, and the answer turns null once the blocks are freed.
  EXPECT_NE(layout.GetRound(0), nullptr);
  EXPECT_EQ(layout.GetRound(1), nullptr);
  layout.FreeLaunchBlocks();
  EXPECT_EQ(layout.GetRound(0), nullptr);
}

TEST(WorldDefinition, CdLayouts) {
  LayoutFixture f;
  // The file name is the same in both paths, so the folder alone decides.
  f.layout->SetPath(L"C:\\ProgramData\\Velkora\\CDLayouts\\sporting.wdf");
  EXPECT_TRUE(f.layout->IsCdLayout());
  f.layout->SetPath(L"C:\\ProgramData\\Velkora\\Layouts4\\sporting.wdf");
  EXPECT_FALSE(f.layout->IsCdLayout());
}

TEST(WorldDefinition, ResetDisabledTargetsShowsOneBox) {
  LayoutFixture f;
  CWorldDefinition& layout = *f.layout;
  layout.SetLayoutName(L"sporting-one");
  AddTraps(layout, 2);
  // Of the three pairs only the two following pairs are changed, to report pairs. Both changes
  // share a single box, captioned with the layout's name.
  AddTarget(layout, 1, 1, 2, layout::kFollowingPair);
  AddTarget(layout, 1, 1, 2, layout::kSimultaneousPair);
  AddTarget(layout, 1, 2, 1, layout::kFollowingPair);
  layout.ResetDisabledTargets();
  EXPECT_EQ(layout.GetTarget(1)->kind, layout::kReportPair);
  EXPECT_EQ(layout.GetTarget(2)->kind, layout::kSimultaneousPair);
  EXPECT_EQ(layout.GetTarget(3)->kind, layout::kReportPair);
  ASSERT_EQ(f.Platform().boxes.size(), 1u);
  EXPECT_EQ(f.Platform().boxes[0].caption, L"sporting-one");
  EXPECT_EQ(f.Platform().boxes[0].style, msgbox::kOk | msgbox::kIconInformation);
  const CString shipped = f.Platform().texts[{L"", 563u}];
  EXPECT_EQ(f.Platform().boxes[0].text, shipped);
  // Indexing the map above would insert an empty text for a missing entry, and two empty strings
  // would compare equal. This check keeps that from passing.
  EXPECT_FALSE(f.Platform().boxes[0].text.IsEmpty());

  layout.ResetDisabledTargets();  // nothing left to change: no box
  EXPECT_EQ(f.Platform().boxes.size(), 1u);
}

TEST(LayoutText, NumbersAsTheCLibraryReadsThem) {
  struct Case {
    const wchar_t* text;
    int integer;
    double real;
  };
  // Leading blanks are skipped and reading stops at the first character that does not fit, so
  // "3.75" is 3 as an integer. Values too large for an int stop at its limits; the lowest is
  // written as a subtraction because 2147483648 is no int literal.
  const Case cases[] = {
      {L"12", 12, 12.0},
      {L"  -7abc", -7, -7.0},
      {L"abc", 0, 0.0},
      {L"", 0, 0.0},
      {L"3.75", 3, 3.75},
      {L"99999999999", 2147483647, 99999999999.0},
      {L"-99999999999", -2147483647 - 1, -99999999999.0},
      {L"+5", 5, 5.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutInt(c.text), c.integer) << Utf8(c.text);
    EXPECT_EQ(LayoutDouble(c.text), c.real) << Utf8(c.text);
  }
  EXPECT_EQ(TruncateToInt(2.9), 2);
  EXPECT_EQ(TruncateToInt(-2.9), -2);
  // Converting a double outside the int range is undefined in C++, so the limits must be applied
  // before the cast.
  EXPECT_EQ(TruncateToInt(1e300), 2147483647);
  EXPECT_EQ(TruncateToInt(-1e300), -2147483647 - 1);
  EXPECT_EQ(TruncateToInt(LayoutDouble(L"nan")), 0);
}

TEST(LayoutText, NamesAreCutIntoTheirFields) {
  struct Case {
    const wchar_t* text;
    const wchar_t* stored;
  };
  // The field holds 11 characters and the terminator. "abcdefgh   xyz" is first cut to "abcdefgh"
  // and three blanks, then stripped; stripping before the cut would leave the blanks in the stored
  // name.
  const Case cases[] = {
      {L"\"Quoted\"", L"Quoted\""},  // only a leading quote goes
      {L"Trailing   ", L"Trailing"},
      {L"  Leading", L"  Leading"},
      {L"abcdefghijklmno", L"abcdefghijk"},  // cut to the field
      {L"abcdefgh   xyz", L"abcdefgh"},      // cut, then trailing blanks stripped
      {L"", L""},
  };
  for (const Case& c : cases) {
    wchar_t field[12];
    // Filled with a visible character so that a missing terminator shows up in the comparison.
    std::wmemset(field, L'#', 12);
    CopyLayoutName(field, c.text);
    EXPECT_STREQ(field, c.stored) << Utf8(c.text);
  }
}

TEST(LayoutText, MessageItems) {
  // An item number without an item vanishes, so "!3!" leaves only the last mark, which has no
  // digits after it and stays as it is.
  EXPECT_EQ(SubstituteItems(L"Stand !1 of !2, !3!", {L"4", L"5"}), L"Stand 4 of 5, !");
  // All digits after the mark form one number: "!10" is item 10, which is missing, and not item 1
  // followed by a 0.
  EXPECT_EQ(SubstituteItems(L"!10 and !1", {L"a"}), L" and a");
  EXPECT_EQ(SubstituteItems(L"100%! done", {}), L"100%! done");
  FakePlatform platform;
  // The English text when the message file has none.
  EXPECT_EQ(LayoutMessage(platform, nullptr, kMessageStandName, {L"3"}), L"Stand 3");
  platform.texts[{L"", kMessageStandName}] = L"Posten !1";
  EXPECT_EQ(LayoutMessage(platform, nullptr, kMessageStandName, {L"3"}), L"Posten 3");
  // The English fallback does not apply when a message file is named: an unknown text there comes
  // back empty.
  EXPECT_TRUE(LayoutMessage(platform, L"Other", kMessageStandName, {L"3"}).IsEmpty());
}

}  // namespace
}  // namespace vk::testing
