#include "sessions/squad_dialogs_core.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/file_system.h"
#include "memory_platform.h"

namespace {

using vk::testing::MemoryFileSystem;

const CString kFolder = L"C:\\Data";
const CString kPath = L"C:\\Data\\velkora.sqd";

std::unique_ptr<CSquad> MakeSquad(const wchar_t* name, std::initializer_list<const wchar_t*> members) {
  auto squad = std::make_unique<CSquad>();
  squad->name = name;
  for (const wchar_t* m : members) squad->AddMember(CString(m));
  return squad;
}

// "name{members}" per squad of the list, ";" between.
std::string DescribeList(const SquadList& list) {
  std::string out;
  for (const auto& s : list.squads) {
    CString members;
    s->JoinMemberNames(members, L",");
    out += (out.empty() ? "" : ";") + s->name.ToUtf8() + "{" + members.ToUtf8() + "}";
  }
  return out;
}

std::string FileText(const SquadList& list) { return vk::testing::TextModeBytes(FormatSquadFile(list).ToUtf8()); }

// Three squads in file order Tuesday, alpha, Monday.
struct ThreeSquads {
  SquadList list;
  CSquad* tuesday;
  CSquad* alpha;
  CSquad* monday;
  ThreeSquads() {
    tuesday = list.Add(MakeSquad(L"Tuesday", {L"Ann", L"Bob"}));
    alpha = list.Add(MakeSquad(L"alpha", {L"Cleo"}));
    monday = list.Add(MakeSquad(L"Monday", {L"Dan", L"Eve", L"Finn"}));
  }
};

TEST(SelectSquadCore, ButtonsFollowTheSelectionAndTheMode) {
  struct Case {
    int selected;
    int mode;
    bool remove, edit, ok;
  };
  const Case cases[] = {
      {0, SelectSquadCore::kManaging, false, false, true}, {1, SelectSquadCore::kManaging, true, true, true},
      {2, SelectSquadCore::kManaging, true, false, true},  {0, SelectSquadCore::kChoosing, false, false, false},
      {1, SelectSquadCore::kChoosing, true, true, true},   {3, SelectSquadCore::kChoosing, true, false, false},
  };
  for (const Case& c : cases) {
    const SelectSquadCore::Buttons b = SelectSquadCore::ButtonStates(c.selected, c.mode);
    EXPECT_EQ(b.remove, c.remove) << c.selected << " " << c.mode;
    EXPECT_EQ(b.edit, c.edit) << c.selected << " " << c.mode;
    EXPECT_EQ(b.ok, c.ok) << c.selected << " " << c.mode;
  }
}

TEST(SelectSquadCore, RowsComeInNameOrderWithTheirFileIndexes) {
  ThreeSquads s;
  s.list.Add(MakeSquad(L"Monday", {}));  // a second Monday follows the first
  SelectSquadCore core(s.list, SelectSquadCore::kManaging);
  const std::vector<SelectSquadCore::Row> rows = core.Rows();
  ASSERT_EQ(rows.size(), 4U);
  std::string shown;
  for (const auto& r : rows) shown += r.name.ToUtf8() + "/" + std::to_string(r.index) + "/" + r.members.ToUtf8() + "|";
  EXPECT_EQ(shown, "alpha/1/Cleo|Monday/2/Dan, Eve, Finn|Monday/3/|Tuesday/0/Ann, Bob|");
  EXPECT_TRUE(SelectSquadCore(*std::make_unique<SquadList>(), 1).Rows().empty());
}

TEST(SelectSquadCore, CancelPutsBackDeletionsAndEditsAsTheSameObjects) {
  ThreeSquads s;
  {
    SelectSquadCore core(s.list, SelectSquadCore::kManaging);
    ASSERT_TRUE(core.Remove(0));
    EXPECT_FALSE(core.Remove(7));
    EXPECT_EQ(DescribeList(s.list), "alpha{Cleo};Monday{Dan,Eve,Finn}");
    s.monday->name = L"Sunday";
    s.monday->members.pop_back();
    core.Edited(1);
    EXPECT_TRUE(core.Changed());
    core.Cancel();
    EXPECT_FALSE(core.Changed());
  }
  EXPECT_EQ(DescribeList(s.list), "Tuesday{Ann,Bob};alpha{Cleo};Monday{Dan,Eve,Finn}");
  EXPECT_EQ(s.list.Get(0), s.tuesday);
  EXPECT_EQ(s.list.Get(2), s.monday);
  EXPECT_TRUE(s.list.removed.empty());
}

TEST(SelectSquadCore, OkKeepsTheDeletedSquadAliveAmongTheRemoved) {
  ThreeSquads s;
  SelectSquadCore core(s.list, SelectSquadCore::kManaging);
  ASSERT_TRUE(core.Remove(1));
  core.Commit();
  EXPECT_EQ(DescribeList(s.list), "Tuesday{Ann,Bob};Monday{Dan,Eve,Finn}");
  ASSERT_EQ(s.list.removed.size(), 1U);
  EXPECT_EQ(s.list.removed[0].get(), s.alpha);
  EXPECT_EQ(s.alpha->name, L"alpha");
}

// The new squad's immediate write holds the squads as at opening plus the new one: the pending
// deletion and edit are not made permanent by it, and a Cancel afterwards agrees with the file.
TEST(SelectSquadCore, ANewSquadWritesTheOpeningListPlusTheNewSquad) {
  ThreeSquads s;
  MemoryFileSystem files;
  files.AddFolder(kFolder);
  SquadList expected;
  for (const auto& squad : s.list.squads) expected.Add(CopySquad(*squad));
  expected.Add(MakeSquad(L"Friday", {L"Gus"}));

  SelectSquadCore core(s.list, SelectSquadCore::kChoosing);
  ASSERT_TRUE(core.Remove(2));
  s.tuesday->name = L"Wednesday";
  core.Edited(0);
  EXPECT_EQ(core.Add(MakeSquad(L"Friday", {L"Gus"})), 2);
  ASSERT_EQ(core.WriteKept(files, kPath), 0);
  EXPECT_EQ(files.Bytes(kPath), FileText(expected));

  core.Cancel();
  EXPECT_EQ(FormatSquadFile(s.list), FormatSquadFile(expected));
}

// A save that fails part-way leaves the file as it was and says so.
TEST(SelectSquadCore, AFailedWriteKeepsThePreviousFile) {
  ThreeSquads s;
  MemoryFileSystem files;
  files.AddFolder(kFolder);
  files.AddFile(kPath, "before");
  files.changesBeforeStop = 1;
  SelectSquadCore core(s.list, SelectSquadCore::kManaging);
  core.Add(MakeSquad(L"Friday", {L"Gus"}));
  SaveResult result;
  EXPECT_EQ(core.WriteKept(files, kPath, &result), -1);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(files.Bytes(kPath), "before");
}

TEST(SelectSquadCore, ADialogDestroyedWithoutAnswerLeavesTheListAsAtCancel) {
  ThreeSquads s;
  {
    SelectSquadCore core(s.list, SelectSquadCore::kManaging);
    core.Remove(0);
    core.Add(MakeSquad(L"Friday", {}));
  }
  EXPECT_EQ(DescribeList(s.list), "Tuesday{Ann,Bob};alpha{Cleo};Monday{Dan,Eve,Finn};Friday{}");
}

// ---- the squad shooters window ----

TEST(SquadShootersWindowLayout, CellsByRowAndWidth) {
  struct Case {
    int row, width;
    const char* cells;  // "name id, score id: name left-right, score left-right, top-bottom"
  };
  const Case cases[] = {
      {4, 300, "9008 9009: 3-198 201-297 242-292"},
      {0, 300, "9000 9001: 3-198 201-297 2-52"},
      {0, 0, "9000 9001: 3-171 174-256 2-52"},  // not laid out yet: as 260 wide
      {1, 260, "9002 9003: 3-171 174-256 62-112"},
  };
  for (const Case& c : cases) {
    const SquadShooterCells x = SquadShooterCellsOf(c.row, c.width, 0);
    const std::string shown = std::to_string(x.nameId) + " " + std::to_string(x.scoreId) + ": " +
                              std::to_string(x.nameLeft) + "-" + std::to_string(x.nameRight) + " " +
                              std::to_string(x.scoreLeft) + "-" + std::to_string(x.scoreRight) + " " +
                              std::to_string(x.top) + "-" + std::to_string(x.bottom);
    EXPECT_EQ(shown, c.cells) << c.row << " " << c.width;
  }
}

TEST(SquadShootersWindowLayout, PaintedBandsForTheCurrentRow) {
  auto describe = [](const std::vector<SquadShooterBand>& bands) {
    std::string out;
    for (const auto& b : bands)
      out += (out.empty() ? "" : " ") + std::string(b.brush == SquadShooterBrush::kHighlight ? "red " : "grey ") +
             std::to_string(b.top) + "-" + std::to_string(b.bottom);
    return out;
  };
  EXPECT_EQ(describe(SquadShooterBands(0, 3, 400, 0)), "red 0-60 grey 60-400");
  EXPECT_EQ(describe(SquadShooterBands(2, 3, 400, 0)), "grey 0-120 red 120-180 grey 180-400");
  EXPECT_EQ(describe(SquadShooterBands(-1, 3, 400, 0)), "grey 0-400");
  EXPECT_EQ(describe(SquadShooterBands(-1, 0, 400, 0)), "grey 0-400");
  // A current row at or past the row count is no band.
  EXPECT_EQ(describe(SquadShooterBands(3, 3, 400, 0)), "grey 0-180 grey 0-400");
}

TEST(SquadShootersWindowLayout, LabelColours) {
  EXPECT_EQ(SquadShooterLabelOf(1354, 0), SquadShooterLabel::kDefault);
  EXPECT_EQ(SquadShooterLabelOf(9001, 0), SquadShooterLabel::kDefault);  // a score box
  EXPECT_EQ(SquadShooterLabelOf(9000, 0), SquadShooterLabel::kCurrent);
  EXPECT_EQ(SquadShooterLabelOf(9004, 0), SquadShooterLabel::kPlain);
  EXPECT_EQ(SquadShooterLabelOf(9004, 2), SquadShooterLabel::kCurrent);
  EXPECT_EQ(SquadShooterLabelOf(9000, -1), SquadShooterLabel::kPlain);
}

}  // namespace
