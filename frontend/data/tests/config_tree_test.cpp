// The configuration tree's file (indentation, keys and values, skipped lines, a missing file)
// and its rows over the shooters, guns, clays, chokes and squads.
#include "data/config_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "memory_platform.h"

namespace vk::testing {
namespace {

const CString kTreePath = L"C:\\Velkora\\velkora.cft";

// An application with two clays, two chokes, two shooters with two guns each and one squad. The
// order of the members matters: app refers into started, and lists is built from app, so both must
// be declared before it.
struct ConfigTreeFixture {
  StartedApp started;
  CAppData& app;
  std::vector<ConfigItem> squads;
  AppDataConfigLists lists;
  std::vector<std::string> debug;

  // The squads are handed over by a function that copies them when called, so they can be filled
  // in after lists is built.
  ConfigTreeFixture() : app(*started.app), lists(app, [this] { return squads; }) {
    for (const wchar_t* name : {L"Skeet", L"Trap"}) {
      auto clay = std::make_unique<ClayRecord>();
      clay->name = name;
      app.clays.push_back(std::move(clay));
    }
    for (int key : {4, 9}) {
      auto choke = std::make_unique<ChokeRecord>();
      choke->name.Format(L"Choke %d", key);
      choke->key = key;
      app.chokes.push_back(std::move(choke));
    }
    CUserDetailsArray& users = Users(app);
    int gunId = 100;
    for (const wchar_t* name : {L"Ann", L"Bob"}) {
      CUserDetails* user = users.Add(std::make_unique<CUserDetails>(app, name));
      // The hundreds of a gun's id give its owner: Ann is 100 / 100 = 1 with guns 101 and 102, Bob
      // is 2 with 201 and 202. The division must come before the inner loop raises gunId.
      user->UserID = gunId / 100;
      for (int g = 0; g < 2; ++g) {
        auto gun = std::make_unique<CGunDetails>(app, 0);
        gun->name.Format(L"%ls gun %d", name, g + 1);
        gun->GunID = ++gunId;
        user->guns.Add(std::move(gun));
      }
      gunId = 200;
    }
    squads.push_back({kConfigSquad, L"Monday", 0, 0});
  }

  // Returns what the tree's loader returns: the number of top-level nodes, or minus an error. The
  // loader's dump lines collect in debug.
  int Load(const std::string& text) {
    started.platform.files.AddFile(kTreePath, text);
    return tree.Load(started.platform.files, kTreePath, [this](const CString& line) { debug.push_back(U8(line)); });
  }
  CConfigTree tree;
};

// The rows as "kind:text" lines, two blanks a level.
void Outline(const std::vector<ConfigTreeRow>& rows, const std::string& indent, std::string& out) {
  for (const ConfigTreeRow& row : rows) {
    out += indent + std::to_string(row.item.kind) + ":" + U8(row.item.text) + "\n";
    Outline(row.children, indent + "  ", out);
  }
}
std::string Outline(const std::vector<ConfigTreeRow>& rows) {
  std::string out;
  Outline(rows, "", out);
  return out;
}

TEST(ConfigTree, EquipmentHeadingListsEveryClayAndChoke) {
  ConfigTreeFixture f;
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows, and the E of Equipment is one. The mark must not become part of the first key.
  ASSERT_EQ(f.Load("\xEF\xBB\xBF"
                   "Equipment\r\n *clays\r\n *chokes\r\n"),
            1);
  EXPECT_EQ(Outline(ExpandConfigTree(f.tree, f.lists)), "0:Equipment\n  3:Skeet\n  3:Trap\n  4:Choke 4\n  4:Choke 9\n");
}

TEST(ConfigTree, ShootersListTheirOwnGunsAndGunsAtTheTopListNothing) {
  ConfigTreeFixture f;
  // All four top-level lines count as nodes, but *guns has no shooter above it and *unknown names
  // no list, so neither gives a row. Lines below a starred line are repeated under each of its
  // rows, as Serviced is under every gun.
  ASSERT_EQ(f.Load("*guns\nShooters\n *shooters\n  *guns\n   Serviced\n*squads\n*unknown\n"), 4);
  EXPECT_EQ(Outline(ExpandConfigTree(f.tree, f.lists)),
            "0:Shooters\n"
            "  1:Ann\n    2:Ann gun 1\n      0:Serviced\n    2:Ann gun 2\n      0:Serviced\n"
            "  1:Bob\n    2:Bob gun 1\n      0:Serviced\n    2:Bob gun 2\n      0:Serviced\n"
            "5:Monday\n");
  const std::vector<ConfigTreeRow> rows = ExpandConfigTree(f.tree, f.lists);
  // Shooters, then Bob, then his first gun; the owner is expected to be Bob's UserID.
  const ConfigItem& gun = rows[0].children[1].children[0].item;
  EXPECT_EQ(gun.id, 201);
  EXPECT_EQ(gun.owner, 2);
}

TEST(ConfigTree, IndentationKeysValuesAndSkippedLines) {
  ConfigTreeFixture f;
  // A line may be at most one level deeper than the node before it, so three blanks after Top are
  // skipped, as are empty and blank lines. Lines starting with # or ' are ordinary nodes, which
  // gives three at the top. Blanks around the equals sign are dropped.
  ASSERT_EQ(f.Load("Top\n   too deep\n\n A\n  B = x\n key =  value\n# note\n' aside\n   \n"), 3);
  const auto& top = f.tree.Children();
  ASSERT_EQ(top[0]->Children().size(), 2u);
  EXPECT_EQ(U8(top[0]->Children()[0]->Key()), "A");
  EXPECT_EQ(U8(top[0]->Children()[0]->Children()[0]->Key()), "B");
  EXPECT_EQ(U8(top[0]->Children()[0]->Children()[0]->Value()), "x");
  EXPECT_EQ(U8(top[0]->Children()[1]->Key()), "key");
  EXPECT_EQ(U8(top[0]->Children()[1]->Value()), "value");
  EXPECT_EQ(U8(top[1]->Key()), "# note");
  EXPECT_EQ(U8(top[2]->Key()), "' aside");
  EXPECT_EQ(top[0]->Children()[0]->Parent(), top[0].get());
  // The debug dump: the root, then every node one blank further in.
  const std::vector<std::string> dump = {"-ROOT-=\n",     " Top=\n",    "  A=\n",     "   B=x\n",
                                         "  key=value\n", " # note=\n", " ' aside=\n"};
  EXPECT_EQ(f.debug, dump);
}

TEST(ConfigTree, AFirstLineIndentedIsSkippedAndALongLineIsCut) {
  ConfigTreeFixture f;
  const std::string longKey(400, 'k');
  // The orphan has no node to hang from and is not counted. The 101 characters cut from the long
  // line do not turn up as a second node.
  ASSERT_EQ(f.Load(" orphan\n" + longKey + "\n"), 1);
  EXPECT_EQ(f.tree.Children()[0]->Key().GetLength(), 299);
}

TEST(ConfigTree, AMissingOrUnreadableFileGivesMinusTheError) {
  ConfigTreeFixture f;
  EXPECT_EQ(f.tree.Load(f.started.platform.files, kTreePath, nullptr), -2);
  // The file holds a valid line before it is made unreadable, so the tree can be empty only
  // because reading failed.
  f.started.platform.files.AddFile(kTreePath, "A\n");
  f.started.platform.files.MakeUnreadable(kTreePath);
  EXPECT_EQ(f.tree.Load(f.started.platform.files, kTreePath, nullptr), -5);
  EXPECT_TRUE(f.tree.Children().empty());
}

TEST(ConfigTree, AClayOrChokeItemFindsItsRecordAgainOrNothing) {
  ConfigTreeFixture f;
  // The result is a position from 1 in the record list, with 0 for nothing to select. The clay
  // item has id 0, so its name must find it.
  EXPECT_EQ(ConfigItemEditorPreselect(f.app, {kConfigClay, L"Trap", 0, 0}), 2);
  EXPECT_EQ(ConfigItemEditorPreselect(f.app, {kConfigChoke, L"Choke 9", 9, 0}), 2);
  EXPECT_EQ(ConfigItemEditorPreselect(f.app, {kConfigShooter, L"Ann", 1, 0}), 0);
  f.app.DeleteClayRecord(f.app.clays[1].get());
  // With the first choke gone, key 9 moves from position 2 to 1: the position is looked up afresh,
  // not kept in the item.
  f.app.chokes.erase(f.app.chokes.begin());
  EXPECT_EQ(ConfigItemEditorPreselect(f.app, {kConfigClay, L"Trap", 0, 0}), 0);
  EXPECT_EQ(ConfigItemEditorPreselect(f.app, {kConfigChoke, L"Choke 9", 9, 0}), 1);
}

}  // namespace
}  // namespace vk::testing
