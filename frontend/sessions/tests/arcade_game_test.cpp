#include "sessions/arcade_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/shot_log.h"
#include "fake_arcade_port.h"

namespace {

using Strings = std::vector<std::string>;

const char kArcadeTestMenus[] =
    "[Root]\n"
    "title *100:Choose\n"
    "width 2\n"
    "item [Layouts]:*101:Layouts\n"
    "item align:Align\n"
    "item startround:Shoot\n"
    "item other:Other\n"
    "item :ignored\n"
    "item :\n"
    "item [Missing]:Missing\n"
    "item nothing\n"
    "[Layouts]\n"
    "title {layoutname}\n"
    "world trap-starter:Starter\n"
    "world skeet\n"
    "item [root]:Back\n"
    "item\n"
    "item :x\n"
    "[Empty]\n"
    "title Nothing\n"
    "[Targets]\n"
    "targets\n"
    "item [Root]:Back\n"
    "[Guns]\n"
    "guns\n"
    "[Shortcuts]\n"
    "shortcuts\n"
    "[Rounds]\n"
    "rounds\n"
    "item startround:Shoot\n"
    "item [Root]:Back\n"
    "[Six]\n"
    "item a:A\nitem b:B\nitem c:C\nitem d:D\nitem e:E\nitem f:F\n"
    "[Three]\n"
    "width 2\n"
    "item a:A\nitem b:B\nitem c:C\n";

class ArcadeGameTest : public ::testing::Test {
 protected:
  ArcadeGameTest() {
    port.menuText = kArcadeTestMenus;
    port.texts.texts[100] = L"Choose!";
  }
  // The game opened on the menu, with the opening's calls taken from the journal.
  void OpenOn(const wchar_t* menu) {
    ASSERT_NE(game.Open(), nullptr);
    if (std::wstring(menu) != L"Root") game.OpenMenu(menu);
    port.now += 1000;
    port.Take();
  }
  // A click on the cell (row from 1 below the title).
  void Click(int row, int column) { game.OnProjectorClick(true, ArcadePoint{column * 100 + 50, row * 100 + 50}); }
  RecordingArcadePort port;
  CArcadeGame game{port};
};

TEST_F(ArcadeGameTest, OpenShowsRootParksTheLaserAndArmsTheTimeOut) {
  ASSERT_NE(game.Open(), nullptr);
  EXPECT_EQ(port.journal,
            (Strings{"read menus", "clear text blocks", "repaint", "listen", "timer 35 10000", "park 1 -0.20 0.15"}));
  EXPECT_TRUE(game.MenuUp());
  EXPECT_TRUE(game.Armed());
  EXPECT_TRUE(game.IsActive());
  ASSERT_NE(game.CurrentMenu(), nullptr);
  EXPECT_EQ(ArcadeU8(game.CurrentMenu()->name), "Root");
  // The title row, then the items two a row; the title from section "Arcade".
  CTextTable& table = *port.table;
  EXPECT_EQ(table.GetRowCount(), 1 + 3);
  EXPECT_EQ(table.GetRowHeight(0), 35);
  EXPECT_EQ(table.GetRowHeight(1), 100);
  EXPECT_EQ(ArcadeU8(table.GetCell(0, 0)), "Choose!");
  EXPECT_EQ(ArcadeU8(table.GetCell(1, 0)), "Layouts");
  EXPECT_EQ(ArcadeU8(table.GetCell(1, 1)), "Align");
  EXPECT_EQ(ArcadeU8(table.GetCell(2, 0)), "Shoot");
  // A second opening within 250 ms is refused.
  port.now += 200;
  EXPECT_EQ(game.Open(), nullptr);
  port.now += 50;
  EXPECT_NE(game.Open(), nullptr);
}

TEST_F(ArcadeGameTest, WithoutSimulatorTheLaserIsNotParkedAndTwoHeadsParkBoth) {
  port.simulatorOpen = false;
  game.Open();
  for (const std::string& line : port.journal) EXPECT_EQ(line.rfind("park", 0), std::string::npos) << line;

  RecordingArcadePort twoHeads;
  twoHeads.heads = 2;
  twoHeads.menuText = kArcadeTestMenus;
  CArcadeGame second(twoHeads);
  EXPECT_FLOAT_EQ(second.AimOffset(1, 0), -0.3f);
  EXPECT_FLOAT_EQ(second.AimOffset(2, 0), 0.3f);
  second.Open();
  EXPECT_TRUE(twoHeads.Has("park 1 -0.20 0.15"));
  EXPECT_TRUE(twoHeads.Has("park 2 0.20 0.15"));
  EXPECT_EQ(twoHeads.fields.at(0).size, 132u);
}

TEST_F(ArcadeGameTest, MenuRectangle) {
  game.Open();
  ASSERT_EQ(port.fields.size(), 1u);
  const FieldOfViewRequest& request = port.fields[0];
  EXPECT_FLOAT_EQ(request.aim[0], 0.2f);  // the mean of -1.0 and 1.4
  EXPECT_FLOAT_EQ(request.aim[1], 0.1f);
  EXPECT_FLOAT_EQ(request.secondAim[0], 0.2f);
  EXPECT_FLOAT_EQ(request.secondAim[1], 0.1f);
  std::uint32_t mode = 0;
  std::memcpy(&mode, reinterpret_cast<const char*>(&request) + 36, 4);
  EXPECT_EQ(mode, 4653056u);
  EXPECT_FLOAT_EQ(request.margin, 0.05f);
  // Pitches 0.2 to 1.4 with the eye at 1.7 m: below 1.0 m above the floor it is clamped to
  // -0.7; above 2.5 m to 0.8. The wide projector narrows it to three quarters of the client.
  struct Case {
    double shooterHeight;
    int fieldError;
    int clientWidth;
    TableRect rect;
  };
  const Case cases[] = {
      {1.7, 0, 2000, {-500, 800, 500, 200}},   // top clamped to 2.5 - 1.7
      {0.5, 0, 2000, {-500, 1400, 500, 500}},  // bottom clamped to 1.0 - 0.5
      {1.0, 0, 2000, {-500, 1400, 500, 200}},  // both inside
      {1.7, 0, 1000, {-375, 800, 375, 200}},   // narrowed to 750 around the centre
      {1.7, 13, 2000, {-200, 0, 200, 200}},    // the fallback around (0, 0.1), its top kept on the view
  };
  for (const Case& c : cases) {
    port.shooterHeight = c.shooterHeight;
    port.fieldError = c.fieldError;
    port.clientWidth = c.clientWidth;
    game.ShowMenu(game.Menus()->FindMenu(L"Root"));
    const TableRect& rect = game.MenuRect();
    EXPECT_EQ(rect.left, c.rect.left) << c.shooterHeight << " " << c.clientWidth;
    EXPECT_EQ(rect.top, c.rect.top) << c.shooterHeight;
    EXPECT_EQ(rect.right, c.rect.right) << c.shooterHeight;
    EXPECT_EQ(rect.bottom, c.rect.bottom) << c.shooterHeight;
  }
}

TEST_F(ArcadeGameTest, PlainRectangleRules) {
  float low = -0.9f, high = 1.0f;
  ClampArcadeMenuPitch(1.7, low, high);
  EXPECT_FLOAT_EQ(low, -0.7f);
  EXPECT_FLOAT_EQ(high, 0.8f);
  const TableRect fallback = ArcadeFallbackRect(ArcadePoint{500, 300});
  EXPECT_EQ(fallback.left, 300);
  EXPECT_EQ(fallback.top, 180);
  EXPECT_EQ(fallback.right, 700);
  EXPECT_EQ(fallback.bottom, 400);
  struct Case {
    int clientWidth, natural, left, right;
  };
  const TableRect rect{100, 0, 700, 100};  // 600 wide, centre 400
  const Case cases[] = {
      {1200, 300, 100, 700}, {1000, 300, 250, 550}, {1000, 0, 100, 700}, {600, 700, 175, 625}, {1000, 600, 100, 700}};
  for (const Case& c : cases) {
    const TableRect narrowed = NarrowArcadeMenuRect(rect, c.clientWidth, c.natural);
    EXPECT_EQ(narrowed.left, c.left) << c.clientWidth << " " << c.natural;
    EXPECT_EQ(narrowed.right, c.right) << c.clientWidth << " " << c.natural;
  }
}

TEST_F(ArcadeGameTest, GridOfAMenu) {
  CArcadeMenus menus;
  menus.ReadText("%6 2x3\n");
  struct Case {
    int width, cells, rows, columns;
  };
  const Case cases[] = {{-1, 6, 2, 3},  {-1, 5, 5, 1},  {2, 5, 3, 2},  {0, 5, 5, 1}, {-3, 4, 4, 1},
                        {-1, 26, 6, 5}, {-1, 30, 6, 5}, {-1, 0, 0, 0}, {4, 8, 2, 4}};
  for (const Case& c : cases) {
    int rows = -1, columns = -1;
    ArcadeMenuGrid(menus, c.width, c.cells, rows, columns);
    EXPECT_EQ(rows, c.rows) << c.width << " " << c.cells;
    EXPECT_EQ(columns, c.columns) << c.width << " " << c.cells;
  }
}

TEST_F(ArcadeGameTest, SixItemsWithoutWidthOneAColumnUnlessTheFileSaysOtherwise) {
  OpenOn(L"Six");
  EXPECT_EQ(port.table->GetRowCount(), 7);
  EXPECT_EQ(ArcadeU8(port.table->GetCell(6, 0)), "F");
  port.menuText = std::string("%6 2x3\n") + kArcadeTestMenus;
  port.now += 1000;
  game.Open();
  game.OpenMenu(L"Six");
  EXPECT_EQ(port.table->GetRowCount(), 3);
  EXPECT_EQ(ArcadeU8(port.table->GetCell(2, 2)), "F");
  EXPECT_NE(game.ItemAtCell(2, 2), nullptr);
  EXPECT_EQ(ArcadeU8(game.ItemAtCell(2, 2)->command), "f");
  EXPECT_EQ(game.ItemAtCell(2, 3), nullptr);
  EXPECT_EQ(game.ItemAtCell(3, 0), nullptr);
}

TEST_F(ArcadeGameTest, LeadingCellsForEachFlag) {
  struct Case {
    const wchar_t* menu;
    int leading;
    Strings cells;  // the cells of column 0, rows 1..
  };
  const Case cases[] = {
      {L"Targets", 3, {"*2*=Target 1", "*2*=Target 2", "*2*=Target 3", "Back"}},
      {L"Guns", 2, {"*2*=Over-under", "*2*=~Side-by-side"}},
      {L"Shortcuts", 2, {"=Trap", "=Skeet"}},
      // The squad orders, then the items; an order without a name shows root message 701.
      {L"Rounds", 2, {"*2*=First", "*2*=(no name)", "Shoot", "Back"}},
      {L"Root", 0, {"Layouts", "Shoot", "Missing"}},
  };
  for (const Case& c : cases) {
    OpenOn(c.menu);
    EXPECT_EQ(game.LeadingCells(), c.leading) << ArcadeU8(c.menu);
    Strings cells;
    for (int row = 1; row < port.table->GetRowCount(); ++row) cells.push_back(ArcadeU8(port.table->GetCell(row, 0)));
    EXPECT_EQ(cells, c.cells) << ArcadeU8(c.menu);
    port.now += 1000;
  }
}

TEST_F(ArcadeGameTest, EachCommand) {
  struct Case {
    const wchar_t* menu;
    int row, column;
    Strings calls;  // what the choice asked of the port after the sound and the mark
    bool menuUp;
    bool marked = true;  // a free cell is not marked
  };
  const Case cases[] = {
      {L"Root", 1, 0, {"repaint"}, true},                                                       // [Layouts]
      {L"Root", 1, 1, {"command 32867", "clear menu", "kill 35", "run arcade target"}, false},  // align
      {L"Root", 2, 0, {"round target 0 0", "clear menu", "kill 35", "run arcade target"}, false},
      {L"Root", 2, 1, {"clear menu", "kill 35", "run arcade target"}, false},  // another command
      {L"Root", 3, 0, {"repaint"}, true},                                      // [Missing]: no change
      {L"Root", 3, 1, {"clear menu", "kill 35", "run arcade target"}, false},  // "nothing"
      {L"Root", 4, 0, {}, true, false},                                        // no item there
      {L"Layouts", 1, 0, {"load trap-starter 7"}, true},
      {L"Layouts", 2, 0, {"load skeet 7"}, true},
      {L"Layouts", 4, 0, {}, true},  // an empty command
      {L"Targets", 2, 0, {"select target 2", "round target 2 -1", "clear menu", "kill 35", "run arcade target"}, false},
      {L"Guns", 1, 0, {"gun 0", "command 32867", "clear menu", "kill 35", "run arcade target"}, false},
      {L"Shortcuts", 2, 0, {"load Skeet-layout 7"}, true},
      {L"Rounds", 2, 0, {"round target 0 1", "clear menu", "kill 35", "run arcade target"}, false},
      {L"Rounds", 3, 0, {"round target 0 0", "clear menu", "kill 35", "run arcade target"}, false},
  };
  for (const Case& c : cases) {
    OpenOn(c.menu);
    Click(c.row, c.column);
    Strings calls = port.Take();
    // The sound and the marked cell come first, the time-out's restart or the close last.
    ASSERT_GE(calls.size(), c.marked ? 5u : 2u) << ArcadeU8(c.menu) << c.row;
    EXPECT_EQ(calls[0], "sound reload.wav 131075");
    if (c.marked) {
      EXPECT_EQ(calls[1], "repaint");
      EXPECT_EQ(calls[2], "wait 100");
      EXPECT_EQ(calls[3], "repaint");
    }
    calls.erase(calls.begin(), calls.begin() + (c.marked ? 4 : 1));
    if (c.menuUp) {
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(calls[calls.size() - 2], "kill 35");
      EXPECT_EQ(calls.back(), "timer 35 10000");
      calls.resize(calls.size() - 2);
    } else {
      ASSERT_FALSE(calls.empty());
      // The choice, then the timer killed and the close (which kills it again).
      auto kill = std::find(calls.begin(), calls.end(), "kill 35");
      ASSERT_NE(kill, calls.end());
      calls.erase(kill);
    }
    EXPECT_EQ(calls, c.calls) << ArcadeU8(c.menu) << " " << c.row << "," << c.column;
    EXPECT_EQ(game.MenuUp(), c.menuUp) << ArcadeU8(c.menu) << " " << c.row;
    port.now += 1000;
  }
}

TEST_F(ArcadeGameTest, SubMenuKeepsTheMenuAndShowsIt) {
  OpenOn(L"Root");
  Click(1, 0);
  ASSERT_NE(game.CurrentMenu(), nullptr);
  EXPECT_EQ(ArcadeU8(game.CurrentMenu()->name), "Layouts");
  EXPECT_TRUE(game.MenuUp());
  // The title's variable "{layoutname}" is the layout's display name.
  CTextTable& table = *port.table;
  EXPECT_EQ(ArcadeU8(table.GetCell(0, 0)), "Olympic trap");
  EXPECT_EQ(ArcadeU8(table.GetCell(1, 0)), "Starter");
}

TEST_F(ArcadeGameTest, CellsPastTheListDoNothingAndKeepTheMenu) {
  // Three targets, two guns, two shortcuts, two squad orders: the next cell names none of them.
  struct Case {
    const wchar_t* menu;
    int row;
  };
  for (const Case& c :
       {Case{L"Targets", 4}, Case{L"Targets", 9}, Case{L"Guns", 3}, Case{L"Shortcuts", 3}, Case{L"Guns", 0}}) {
    OpenOn(c.menu);
    Click(c.row, 0);
    const Strings calls = port.Take();
    EXPECT_EQ(calls.back(), "timer 35 10000") << ArcadeU8(c.menu) << " " << c.row;
    for (const std::string& line : calls) {
      EXPECT_TRUE(line.rfind("gun", 0) != 0 && line.rfind("load", 0) != 0 && line.rfind("round", 0) != 0 &&
                  line.rfind("select", 0) != 0 && line != "run arcade target")
          << ArcadeU8(c.menu) << ": " << line;
    }
    EXPECT_TRUE(game.MenuUp());
    port.now += 1000;
  }
}

// The free cell of a two-column table (three items) names nothing: the table keeps its texts
// (marking the click there must not copy the row's last cell into it) and the menu stays up.
TEST_F(ArcadeGameTest, AFreeCellOfTheTableKeepsTheTableAsItIs) {
  OpenOn(L"Three");
  const CTextTable& table = *port.table;
  const auto cells = [&] {
    std::string all;
    for (int row = 0; row < table.GetRowCount(); ++row)
      for (int column = 0; column < 2; ++column) all += "[" + ArcadeU8(table.GetCell(row, column)) + "]";
    return all;
  };
  const std::string before = cells();
  EXPECT_EQ(before, "[][][A][B][C][]");
  Click(2, 1);
  EXPECT_EQ(cells(), before);
  EXPECT_TRUE(game.MenuUp());
  EXPECT_EQ(port.Take().back(), "timer 35 10000");
}

TEST_F(ArcadeGameTest, ActionChoice) {
  CArcadeMenu plain(nullptr, nullptr);
  CArcadeMenu world(L"W", L"trap");
  world.flags = kArcadeWorldItem;
  CArcadeMenu upperAlign(L"A", L"ALIGN");
  CArcadeMenu empty(L"E", L"");
  EXPECT_EQ(ChooseArcadeAction(plain, &world, 0, 0), ArcadeAction::kLoadWorld);
  EXPECT_EQ(ChooseArcadeAction(plain, &upperAlign, 0, 0), ArcadeAction::kAlign);
  EXPECT_EQ(ChooseArcadeAction(plain, &empty, 0, 0), ArcadeAction::kNothing);
  EXPECT_EQ(ChooseArcadeAction(plain, nullptr, 0, 0), ArcadeAction::kNothing);
  CArcadeMenu both(nullptr, nullptr);
  both.flags = kArcadeGuns | kArcadeRounds;  // the first flag decides
  EXPECT_EQ(ChooseArcadeAction(both, nullptr, 1, 2), ArcadeAction::kGun);
  EXPECT_EQ(ChooseArcadeAction(both, nullptr, 2, 2), ArcadeAction::kNothing);
  EXPECT_EQ(ChooseArcadeAction(both, nullptr, -1, 2), ArcadeAction::kNothing);
}

TEST_F(ArcadeGameTest, ShotsTurnIntoCells) {
  OpenOn(L"Root");
  // The aim answer plus head 1's offset (-0.2, 0.15) is the pixel: (-0.1 + ..) -> cells by the
  // fake's grid. Aim at row 1, column 1 ("align"): u 0.15 -> x 150 after the offset.
  port.aimAnswer[0] = 0.35f;
  port.aimAnswer[1] = -0.0f;
  ArcadeShot shot{120, -40, 2};
  game.OnShot(&shot);
  ASSERT_EQ(port.aims.size(), 1u);
  const AimRequest& aim = port.aims[0];
  EXPECT_FLOAT_EQ(aim.x, 0.0f);  // one head: lateral 0 and head 1 whatever the record says
  EXPECT_EQ(aim.head, 1);
  EXPECT_FLOAT_EQ(aim.y, 0.15f);  // the parked target's second angle
  EXPECT_EQ(aim.spotX, 120);
  EXPECT_EQ(aim.spotY, -40);
  EXPECT_EQ(aim.surface, 0);
  EXPECT_EQ(aim.barrel, 0);
  // Pixel (150, 150): row 1 column 1, "align".
  EXPECT_TRUE(port.Has("command 32867"));
  EXPECT_FALSE(game.MenuUp());
  EXPECT_TRUE(game.IsActive());
  // A second shot within 250 ms is ignored; the game stays active meanwhile.
  port.Take();
  game.OnShot(&shot);
  EXPECT_TRUE(port.journal.empty());
  port.now += 249;
  EXPECT_TRUE(game.IsActive());
  port.now += 1;
  EXPECT_FALSE(game.IsActive());
}

TEST_F(ArcadeGameTest, SecondShotWithin250MsOfAChoiceIsIgnored) {
  OpenOn(L"Root");
  Click(1, 0);  // into Layouts: the menu stays up
  port.Take();
  ArcadeShot shot{0, 0, 1};
  port.now += 250;
  game.OnShot(&shot);
  EXPECT_TRUE(port.aims.empty());
  port.now += 1;
  game.OnShot(&shot);
  EXPECT_EQ(port.aims.size(), 1u);
}

TEST_F(ArcadeGameTest, TwoHeadsUseTheShotsHead) {
  RecordingArcadePort twoHeads;
  twoHeads.heads = 2;
  twoHeads.menuText = kArcadeTestMenus;
  CArcadeGame second(twoHeads);
  second.Open();
  twoHeads.now += 1000;
  // Head 2's offset is (0.2, 0.15): the answer (-0.05, 0.0) gives pixel (150, 150).
  twoHeads.aimAnswer[0] = -0.05f;
  twoHeads.aimAnswer[1] = 0.0f;
  ArcadeShot shot{10, 20, 2};
  second.OnShot(&shot);
  ASSERT_EQ(twoHeads.aims.size(), 1u);
  EXPECT_FLOAT_EQ(twoHeads.aims[0].x, 0.3f);
  EXPECT_EQ(twoHeads.aims[0].head, 2);
  EXPECT_TRUE(twoHeads.Has("command 32867"));
  // Head 1 stands at -0.3.
  twoHeads.now += 1000;
  second.Open();
  twoHeads.now += 1000;
  shot.head = 1;
  second.OnShot(&shot);
  ASSERT_EQ(twoHeads.aims.size(), 2u);
  EXPECT_FLOAT_EQ(twoHeads.aims[1].x, -0.3f);
  // A head the unit does not have is ignored: no aim, the menu stays up, no timer change.
  twoHeads.now += 1000;
  second.Open();
  twoHeads.now += 1000;
  twoHeads.Take();
  for (int head : {0, 3, -1}) {
    shot.head = head;
    second.OnShot(&shot);
  }
  EXPECT_EQ(twoHeads.aims.size(), 2u);
  EXPECT_TRUE(twoHeads.journal.empty());
}

TEST_F(ArcadeGameTest, ErrorsShowForFiveSecondsAndKeepTheMenu) {
  for (int which = 0; which < 2; ++which) {
    RecordingArcadePort p;
    p.menuText = kArcadeTestMenus;
    CArcadeGame g(p);
    g.Open();
    p.now += 1000;
    p.Take();
    (which == 0 ? p.aimError : p.angleError) = 42;
    ArcadeShot shot{0, 0, 1};
    g.OnShot(&shot);
    EXPECT_EQ(p.Take(), (Strings{"message Error 42 5", "kill 35", "timer 35 10000"})) << which;
    EXPECT_TRUE(g.MenuUp());
  }
}

TEST_F(ArcadeGameTest, ShotOnNoCellClosesTheMenuAndTimeOutToo) {
  OpenOn(L"Root");
  port.aimAnswer[0] = -5.0f;  // far left: x negative, outside the table
  ArcadeShot shot{0, 0, 1};
  game.OnShot(&shot);
  EXPECT_EQ(port.Take(), (Strings{"kill 35", "clear menu", "kill 35", "run arcade target"}));
  EXPECT_FALSE(game.MenuUp());
  EXPECT_FALSE(game.Armed());
  // Shots with the menu down do nothing.
  port.now += 1000;
  game.OnShot(&shot);
  EXPECT_TRUE(port.journal.empty());

  port.now += 1000;
  game.Open();
  port.Take();
  EXPECT_FALSE(game.OnTimer(34));
  EXPECT_TRUE(port.journal.empty());
  EXPECT_TRUE(game.OnTimer(kArcadeTimer));
  EXPECT_EQ(port.Take(), (Strings{"clear menu", "kill 35", "run arcade target"}));
  EXPECT_FALSE(game.MenuUp());
  EXPECT_FALSE(game.Armed());
}

TEST_F(ArcadeGameTest, ClicksFromAnotherViewOrWithoutMenuAreIgnored) {
  OpenOn(L"Root");
  game.OnProjectorClick(false, ArcadePoint{150, 150});
  EXPECT_TRUE(port.journal.empty());
  // A click needs no 250 ms guard.
  game.OnProjectorClick(true, ArcadePoint{150, 150});
  EXPECT_TRUE(port.Has("command 32867"));
  port.Take();
  game.OnProjectorClick(true, ArcadePoint{150, 150});
  EXPECT_TRUE(port.journal.empty());
}

TEST_F(ArcadeGameTest, StatusMessageChoice) {
  struct Case {
    unsigned flags;
    bool exercise;
    int message;
  };
  const Case cases[] = {{0, false, 2},    {0x80, false, 60}, {0x87, false, 60}, {8, false, 4},    {0x10, false, 9},
                        {0x18, false, 6}, {0x40, false, 8},  {0x20, true, 7},   {0x20, false, 3}, {7, false, 3},
                        {0x1A, false, 6}, {0x48, true, 4},   {0x60, true, 8},   {0xA0, true, 7}};
  for (const Case& c : cases) EXPECT_EQ(ArcadeStatusMessage(c.flags, c.exercise), c.message) << c.flags;
}

TEST_F(ArcadeGameTest, StatusLineItems) {
  for (int n = 1; n <= 12; ++n) {
    CString all;
    for (int i = 1; i <= 12; ++i) all.AppendFormat(L"%d=!%d;", i, i);
    port.texts.texts[n] = all;
  }
  port.texts.texts[60] = port.texts.texts[2];
  port.status.scoreText = L"12/15";
  port.status.marks = L"/0/";
  port.status.targetName = L"Stand 2";
  port.status.exercise = true;
  port.status.exerciseName = L"Going away";
  port.status.exerciseEntry = L"3 of 5";
  port.status.trainingShooter = L"Ann";
  CShotLog log;
  ShotInfo info;
  for (double miss : {0.5, 0.25}) {
    log.AddShot(&info, 1, 0);
    ShotLogEntry* entry = log.GetEntry(log.GetCount() - 1);
    entry->kills = 0;
    entry->missDistance = miss;
    entry->shotTime = 0.5;
    entry->shotDistance = 31.0;
  }
  game.ShowStatus(L"Hello", 0x24, &log);
  EXPECT_EQ(ArcadeU8(game.StatusText()),
            "1=Hello;2=12/15;3=;4=/0/;5=Stand 2;6=;7=Going away;8=3 of 5;9=Ann;10=0.38;11=0.50;12=31.00;");
  EXPECT_EQ(port.journal.back(), "status " + ArcadeU8(game.StatusText()));
  // Without flag 4 no target; with 0x40 no exercise; without a log no averages; in squad card
  // mode no marks.
  port.status.squadCardMode = true;
  game.ShowStatus(L"", 0x60, nullptr);
  EXPECT_EQ(ArcadeU8(game.StatusText()), "1=;2=12/15;3=;4=;5=;6=;7=;8=;9=;10=;11=;12=;");
}

TEST_F(ArcadeGameTest, StatusMessageCarriesTheAverages) {
  port.texts.texts[5] = L"Miss !10 Time !11 Distance !12";
  port.texts.texts[2] = L"[!1]";
  port.texts.texts[8] = L"<!1>";
  CShotLog log;
  ShotInfo info;
  log.AddShot(&info, 1, 0);
  ShotLogEntry* entry = log.GetEntry(0);
  entry->kills = 0;
  entry->missDistance = 0.126;
  entry->shotTime = 0.333;
  entry->shotDistance = 28.5;
  game.ShowStatusMessage(5, 0, &log);
  EXPECT_EQ(ArcadeU8(game.StatusText()), "[Miss 0.13 Time 0.33 Distance 28.50]");
  // The sessions' result display: the display mode is the flags (66: 0x40 and 2, message 8).
  static_cast<ArcadeGame&>(game).ShowResult(5, &log, 66);
  EXPECT_EQ(ArcadeU8(game.StatusText()), "<Miss 0.13 Time 0.33 Distance 28.50>");
}

TEST_F(ArcadeGameTest, SquadStatusOverTwoRounds) {
  port.texts.texts[50] = L"!1 (!2)";
  port.texts.texts[51] = L"*!1*";
  // Two rounds in the layout: rounds 1, 2 and 3 (those without a next target).
  std::vector<ArcadeSquadMember> squad{
      {L"Ann", 1, 2, false}, {L"Bob", 2, 1, true}, {L"Cleo", 3, 0, false}, {L"Dan", 4, 1, false}};
  EXPECT_EQ(ArcadeU8(ArcadeSquadStatus(port.texts, squad, 2)), "*Bob*|Dan (4)|Ann (1)|Cleo (3)");
  // An empty message 51 falls back to 50.
  port.texts.texts[51] = L"";
  EXPECT_EQ(ArcadeU8(ArcadeSquadStatus(port.texts, squad, 2)), "Bob (2)|Dan (4)|Ann (1)|Cleo (3)");
  // A next round past the layout's counts nowhere.
  squad[0].nextRound = 5;
  EXPECT_EQ(ArcadeU8(ArcadeSquadStatus(port.texts, squad, 2)), "Bob (2)|Dan (4)|Cleo (3)");
  // Through the status line: flag 8 in squad card mode.
  port.texts.texts[4] = L"!6";
  port.status.squadCardMode = true;
  port.status.roundCount = 2;
  port.status.squad = squad;
  game.ShowStatus(L"", 8, nullptr);
  EXPECT_EQ(ArcadeU8(game.StatusText()), "Bob (2)|Dan (4)|Cleo (3)");
}

TEST_F(ArcadeGameTest, FormatMessage) {
  EXPECT_EQ(ArcadeU8(FormatArcadeMessage(L"!1 and !10, !2! !x !", {L"a", L"b"})), "a and , b! !x !");
}

}  // namespace
