/*
 * Checks how arcade menus are chosen, read and shown, using a fake platform that holds files in
 * memory. Some tests put files into the fake folders and let the constructor pick and read one;
 * others hand text straight to ReadText on a set built without settings. Results come back through
 * FindMenu, GetRows, GetColumns and GetDisplayText, or as one string from DescribeMenus. The last
 * test reads the shipped menu, message and layout files from the source tree, so a change to that
 * content alone can make it fail.
 */
#include "sessions/arcade_menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "memory_platform.h"

namespace {

using vk::testing::U8;

const wchar_t* const kArcadeData = L"C:\\ProgramData\\Velkora\\";
const wchar_t* const kArcadeInstall = L"C:\\Program Files\\Velkora\\";

class MapArcadeTexts : public ArcadeTexts {
 public:
  std::map<int, CString> texts;
  CString Text(int n) override {
    auto it = texts.find(n);
    return it == texts.end() ? CString() : it->second;
  }
};

class ArcadeMenusTest : public ::testing::Test {
 protected:
  ArcadeMenusTest() {
    app.dataFolder = kArcadeData;
    app.installFolder = kArcadeInstall;
  }
  void Data(const wchar_t* name, const std::string& text) { platform.files.AddFile(CString(kArcadeData) + name, text); }
  void Install(const wchar_t* name, const std::string& text) {
    platform.files.AddFile(CString(kArcadeInstall) + name, text);
  }
  // platform must stay declared before app: members are built in this order, and app's initializer
  // takes platform.
  vk::testing::FakePlatform platform;
  CAppData app{platform};
};

// The menus read from text, by name; each menu as "name|title|width|flags|command:text,...".
std::string DescribeMenus(const CArcadeMenus& menus) {
  std::string out;
  for (const auto& menu : menus.items) {
    out += U8(menu->name) + "|" + U8(menu->text) + "|" + std::to_string(menu->width) + "|" +
           std::to_string(menu->flags) + "|";
    for (const auto& item : menu->items) {
      out += U8(item->command) + ":" + U8(item->text) + (item->flags != 0 ? "(w)" : "") + ",";
      EXPECT_EQ(item->owner, &menus);
    }
    EXPECT_EQ(menu->owner, &menus);
    out += "\n";
  }
  return out;
}

TEST_F(ArcadeMenusTest, FileChoiceTakesTheFirstThatExists) {
  struct Case {
    bool dataWall, installWall, dataArcade, installArcade;
    const char* read;  // the title of the menu read; empty: none
    // Path() still names the last candidate, arcade.men in the install folder, when none of the
    // four files exists.
    std::wstring path;
  };
  const Case cases[] = {
      {true, true, true, true, "data wall", std::wstring(kArcadeData) + L"wall.men"},
      {false, true, true, true, "install wall", std::wstring(kArcadeInstall) + L"wall.men"},
      {false, false, true, true, "data arcade", std::wstring(kArcadeData) + L"arcade.men"},
      {false, false, false, true, "install arcade", std::wstring(kArcadeInstall) + L"arcade.men"},
      {false, false, false, false, "", std::wstring(kArcadeInstall) + L"arcade.men"},
  };
  for (const Case& c : cases) {
    // Each row needs a platform of its own; on a shared one the files of the first row would still
    // exist in the later rows and win.
    vk::testing::FakePlatform fresh;
    CAppData settings{fresh};
    settings.dataFolder = kArcadeData;
    settings.installFolder = kArcadeInstall;
    auto add = [&](bool on, const wchar_t* folder, const wchar_t* name, const char* title) {
      if (on) fresh.files.AddFile(CString(folder) + name, std::string("[Root]\ntitle ") + title + "\n");
    };
    add(c.dataWall, kArcadeData, L"wall.men", "data wall");
    add(c.installWall, kArcadeInstall, L"wall.men", "install wall");
    add(c.dataArcade, kArcadeData, L"arcade.men", "data arcade");
    add(c.installArcade, kArcadeInstall, L"arcade.men", "install arcade");
    CArcadeMenus menus(settings);
    EXPECT_EQ(U8(menus.Path()), U8(CString(c.path.c_str())));
    const CArcadeMenu* root = menus.FindMenu(L"Root");
    EXPECT_EQ(root != nullptr ? U8(root->text) : std::string(), c.read) << c.path.size();
  }
}

TEST_F(ArcadeMenusTest, UnreadableFileLeavesNoMenus) {
  Data(L"wall.men", "[Root]\n");
  // The file exists and so is chosen, but reading it fails; the set must end with no menus and the
  // default of 6 rows for 6 cells.
  platform.files.MakeUnreadable(CString(kArcadeData) + L"wall.men");
  CArcadeMenus menus(app);
  EXPECT_TRUE(menus.items.empty());
  EXPECT_EQ(menus.GetRows(6), 6);
}

TEST_F(ArcadeMenusTest, ReadsMenusItemsAndFlags) {
  // Keys match in any letter case. The byte order mark, lines before the first menu, items without
  // a command and the unknown key are dropped without ending the read. The empty heading [] opens
  // no menu, so the item after it still lands in Layouts, while [Mixed without its closing bracket
  // and [Kinds]x both open one.
  Data(L"arcade.men",
       "\xEF\xBB\xBFtitle before any menu\r\n"
       "item ignored:Before\r\n"
       "[Root]\r\n"
       "TITLE *1:Choose\r\n"
       "Width 2\r\n"
       "item [Layouts]:*2:Layouts\r\n"
       "ITEM align:*3:Align\r\n"
       "item :no command\r\n"
       "item startround\r\n"
       "\r\n"
       "colour red\r\n"
       "[Layouts]\r\n"
       "World   skeet:Skeet\r\n"
       "world trap\r\n"
       "world :nothing\r\n"
       "[]\r\n"
       "item stays in Layouts:Kept\r\n"
       "[Targets]\r\n"
       "Targets\r\n"
       "item [Root]:Back\r\n"
       "[Mixed\r\n"
       "guns\r\nSHORTCUTS\r\nrounds\r\n"
       "[Kinds]x\r\n"
       "width 0\r\n");
  CArcadeMenus menus(app);
  // Width stays -1 unless the menu sets it, and a width of 0 is kept as 0. Mixed has three kind
  // lines whose bits add up, 4 + 8 + 16 = 28, while Targets alone gives 2.
  EXPECT_EQ(DescribeMenus(menus),
            "Root|*1:Choose|2|0|[Layouts]:*2:Layouts,align:*3:Align,startround:,\n"
            "Layouts||-1|0|skeet:Skeet(w),trap:(w),stays in Layouts:Kept,\n"
            "Targets||-1|2|[Root]:Back,\n"
            "Mixed||-1|28|\n"
            "Kinds||0|0|\n");
}

TEST_F(ArcadeMenusTest, FindMenuIgnoresCaseAndBrackets) {
  CArcadeMenus menus;
  menus.ReadText("[Root]\n[Layouts]\n[Guns]\n");
  struct Case {
    const wchar_t* name;
    const char* found;
  };
  // A leading bracket is skipped and the name ends at a closing one, so [root]more finds Root. The
  // whole name must match: Layout does not find Layouts.
  const Case cases[] = {{L"[layouts]", "Layouts"}, {L"LAYOUTS", "Layouts"}, {L"[guns", "Guns"},
                        {L"[root]more", "Root"},   {L"Layout", ""},         {L"", ""}};
  for (const Case& c : cases) {
    const CArcadeMenu* menu = menus.FindMenu(c.name);
    EXPECT_EQ(menu != nullptr ? U8(menu->name) : std::string(), c.found) << U8(c.name);
  }
  EXPECT_EQ(menus.FindMenu(nullptr), nullptr);
}

TEST_F(ArcadeMenusTest, CellLayouts) {
  CArcadeMenus menus;
  for (int n = 1; n <= 25; ++n) {
    EXPECT_EQ(menus.GetRows(n), n);
    EXPECT_EQ(menus.GetColumns(n), 1);
  }
  // Each % line gives a count and then rows x columns. Counts outside 1 to 25 and sizes with a
  // zero or missing part are ignored, so 7, 8, 9 and 11 keep their single column. The line for 25
  // counts although it stands inside a menu.
  menus.ReadText(
      "%6 2x3\n"
      "%0 1x1\n"
      "%26 1x1\n"
      "%7 0x4\n"
      "%8 2\n"
      "%9   3x0\n"
      "%10 5x2\n"
      "%11\n"
      "[Root]\n"
      "%25  5x5\n");
  struct Case {
    int n, rows, columns;
  };
  const Case cases[] = {{6, 2, 3},   {7, 7, 1},  {8, 8, 1}, {9, 9, 1},  {10, 5, 2},
                        {11, 11, 1}, {25, 5, 5}, {0, 0, 0}, {26, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(menus.GetRows(c.n), c.rows) << c.n;
    EXPECT_EQ(menus.GetColumns(c.n), c.columns) << c.n;
  }
}

TEST_F(ArcadeMenusTest, DisplayText) {
  MapArcadeTexts texts;
  texts.texts[12] = L"Trap shooting";
  struct Case {
    const wchar_t* text;
    const char* shown;
  };
  // Text after a star is looked up by number: 12 is found, 13 is not and falls back to the words
  // after the colon, or to nothing when there are none. Without the star the colon has no meaning
  // and the text is shown whole.
  const Case cases[] = {{L"*12:Trap", "Trap shooting"},
                        {L"*13:Trap", "Trap"},
                        {L"*13", ""},
                        {L"*12", "Trap shooting"},
                        {L"Plain:text", "Plain:text"},
                        {L"", ""},
                        {L"*x:Word", "Word"}};
  for (const Case& c : cases) {
    CArcadeMenu item(c.text, L"cmd");
    EXPECT_EQ(U8(item.GetDisplayText(texts)), c.shown) << U8(c.text);
  }
  // A number that is present but empty counts as missing.
  texts.texts[12] = L"";
  EXPECT_EQ(U8(CArcadeMenu(L"*12:Trap", nullptr).GetDisplayText(texts)), "Trap");
}

TEST_F(ArcadeMenusTest, LongLineIsReadInTwoPieces) {
  // 350 characters: the first 299 are an item; the rest is read as a line of its own.
  std::string line = "item " + std::string(294, 'a');
  line += "item second:Second";
  line += std::string(350 - line.size(), 'b');
  ASSERT_EQ(line.size(), 350u);
  CArcadeMenus menus;
  menus.ReadText("[Root]\n" + line + "\n");
  const CArcadeMenu* root = menus.FindMenu(L"Root");
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->items.size(), 2u);
  EXPECT_EQ(root->items[0]->command.GetLength(), 294);
  EXPECT_EQ(U8(root->items[1]->command), "second");
  // Second has 6 letters and is followed by the 350 - 299 - 18 = 33 letters of padding, which
  // makes 39.
  EXPECT_EQ(root->items[1]->text.GetLength(), 6 + 350 - 299 - 18);
}

std::string ArcadeShippedFile(const std::string& name) {
  std::ifstream in(std::string(VK_TEST_SOURCE_DIR) + "/../../content/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Section "Arcade" of the shipped English message file: its numbered lines.
std::map<int, CString> ShippedArcadeSection() {
  std::map<int, CString> texts;
  std::istringstream lines(ArcadeShippedFile("Messages/vkeng.cmf"));
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any line beginning with < sets the state anew, so the next section's heading ends this one.
    if (!line.empty() && line[0] == '<') inside = line == "<Arcade>";
    const size_t equals = line.find('=');
    // The digit test guards std::stoi, which throws when the text does not start with a number.
    // Only the first equals sign splits, so 12=a=b would store a=b under 12.
    if (!inside || line.empty() || line[0] < '0' || line[0] > '9' || equals == std::string::npos) continue;
    texts[std::stoi(line.substr(0, equals))] = CString::FromUtf8(line.substr(equals + 1));
  }
  return texts;
}

TEST_F(ArcadeMenusTest, ShippedMenusNameTheirMenusLayoutsAndTexts) {
  CArcadeMenus menus;
  menus.ReadText(ArcadeShippedFile("arcade.men"));
  MapArcadeTexts texts;
  texts.texts = ShippedArcadeSection();
  for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 50, 51, 60}) EXPECT_FALSE(texts.Text(n).IsEmpty()) << n;
  for (const wchar_t* name : {L"Root", L"StartLayout", L"Layouts", L"Targets", L"Guns", L"Shortcuts", L"Rounds"}) {
    EXPECT_NE(menus.FindMenu(name), nullptr) << U8(name);
  }
  EXPECT_EQ(menus.FindMenu(L"Targets")->flags, unsigned{kArcadeTargets});
  EXPECT_EQ(menus.FindMenu(L"Guns")->flags, unsigned{kArcadeGuns});
  EXPECT_EQ(menus.FindMenu(L"Shortcuts")->flags, unsigned{kArcadeShortcuts});
  EXPECT_EQ(menus.FindMenu(L"Rounds")->flags, unsigned{kArcadeRounds});
  int worlds = 0;
  for (const auto& menu : menus.items) {
    // The title's "*n" names a text of its own; so does every item's.
    EXPECT_EQ(U8(menu->text).rfind("*", 0), 0u) << U8(menu->name);
    EXPECT_FALSE(texts.Text(std::stoi(U8(menu->text.Mid(1)))).IsEmpty()) << U8(menu->name);
    for (const auto& item : menu->items) {
      EXPECT_FALSE(item->GetDisplayText(texts).IsEmpty()) << U8(item->command);
      // When the message file has the number, its text must equal the words after the colon, so
      // the two files have to be edited together. Without a colon Find gives -1, and Mid(0) is the
      // whole text.
      EXPECT_EQ(item->GetDisplayText(texts).Compare(item->text.Mid(item->text.Find(L':') + 1)), 0) << U8(item->text);
      if (item->command[0] == L'[') EXPECT_NE(menus.FindMenu(item->command), nullptr) << U8(item->command);
      if ((item->flags & kArcadeWorldItem) != 0) {
        ++worlds;
        std::ifstream layout(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/" + U8(item->command) + ".wdf");
        EXPECT_TRUE(layout.good()) << U8(item->command);
      }
    }
  }
  // Keeps the layout check above from passing merely because no world item was read.
  EXPECT_GE(worlds, 5);
}

}  // namespace
