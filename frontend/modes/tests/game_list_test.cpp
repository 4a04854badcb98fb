/*
 * Checks how a game list is filled from text, from a file and from the built-in kinds, and how its
 * entries are then looked up and shown. Most tests feed a small text to ReadText() and compare the
 * returned count and the entries in file order. The file lookup runs against the fixture's data
 * and install folders, and display names take their numbered texts from a map instead of real
 * resources.
 */
#include "modes/game_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "modes_test_support.h"
#include "sessions/game_kinds.h"

namespace vk::testing {
namespace {

class MapTexts : public GameListTexts {
 public:
  std::map<unsigned, CString> texts;
  // A number that is not in the map gives an empty string, so a test sets only the texts it needs.
  CString GetText(unsigned n) override {
    auto it = texts.find(n);
    return it == texts.end() ? CString() : it->second;
  }
};

struct ListCase {
  const char* what;
  std::string file;
  std::vector<std::string> names;  // of the entries read, in order
};

TEST(GameList, ReadsEntriesOfTheFile) {
  const ListCase cases[] = {
      {"a first entry without a name is dropped; the next [ starts a fresh one",
       "[one]\nimage=duck\n[two]\nname=Teal\n",
       {"Teal"}},
      {"lines before the first [ are ignored", "name=Stray\nimage=rat\n[a]\nname=Rat\n", {"Rat"}},
      {"the last entry closes at the end of the file", "[a]\nname=A\n[b]\nname=B", {"A", "B"}},
      {"comments and empty lines", "[a]\n# name=No\n' name=No\n\nname=Yes\n", {"Yes"}},
      {"a capitalised key and a key followed by a blank are ignored",
       "[a]\nName=Upper\n[b]\nname =Blank\n[c]\nname=  Kept\n",
       {"Kept"}},
      {"the line end is trimmed", "[a]\r\nname=Trail   \r\n", {"Trail"}},
      {"an empty file", "", {}},
  };
  for (const ListCase& c : cases) {
    GameList list;
    // The returned count and Count() must agree. The second check is an ASSERT because the loop
    // below indexes c.names by the list's own count.
    EXPECT_EQ(list.ReadText(c.file), static_cast<int>(c.names.size())) << c.what;
    ASSERT_EQ(list.Count(), static_cast<int>(c.names.size())) << c.what;
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(U8(list.Entry(i)->name), c.names[i]) << c.what;
  }
}

TEST(GameList, ReadsEveryKeyOfAnEntry) {
  GameList list;
  // The last two lines would turn hr into 9 if a blank before the = or a capitalised key were
  // accepted, so the 0.06 below also proves that both are ignored.
  ASSERT_EQ(list.ReadText("[p]\nname=Pheasant\nhr=0.06\nimage=pheasantlr\nframes=8\ncx=0.35\nhx=0.175\nhy=0.14\n"
                          "fall=pheasanthit\nhr =9\nHR=9\n"),
            1);
  const GameListEntry& e = *list.Entry(0);
  EXPECT_FLOAT_EQ(e.hr, 0.06f);
  EXPECT_EQ(U8(e.image), "pheasantlr");
  EXPECT_EQ(e.frames, 8);
  EXPECT_FLOAT_EQ(e.cx, 0.35f);
  EXPECT_FLOAT_EQ(e.hx, 0.175f);
  EXPECT_FLOAT_EQ(e.hy, 0.14f);
  EXPECT_EQ(U8(e.fall), "pheasanthit");
  EXPECT_EQ(e.sizeText, nullptr);
}

TEST(GameList, LongLinesAreReadInPieces) {
  GameList list;
  // 299 characters and the end of the buffer a line: the rest of a longer one is a line of its own.
  const std::string padding(299 - 5, 'x');
  // "name=" and 294 x's fill the 299 characters of the first piece. The rest, "name=Second", is
  // then read as a second name line of the same entry and replaces the long name.
  ASSERT_EQ(list.ReadText("[a]\nname=" + padding + "name=Second\n"), 1);
  EXPECT_EQ(U8(list.Entry(0)->name), "Second");
}

TEST(GameList, TheDataFoldersFileComesFirst) {
  ModesFixture f;
  GameList list;
  EXPECT_EQ(list.Read(f.context), 0);  // no file: an empty list
  f.AddInstallFile(L"velkora.game", "[a]\nname=Installed\n");
  EXPECT_EQ(list.Read(f.context), 1);
  EXPECT_EQ(U8(list.Entry(0)->name), "Installed");
  f.Files().AddFile(f.Data(L"velkora.game"), "[a]\nname=Own\n[b]\nname=Second\n");
  // The same list is read again: its entries are replaced, not added to, so the count is 2 and not
  // 3.
  EXPECT_EQ(list.Read(f.context), 2);
  EXPECT_EQ(U8(list.Entry(0)->name), "Own");
  // A file that cannot be read is no list of the data folder.
  f.Files().MakeUnreadable(f.Data(L"velkora.game"));
  EXPECT_EQ(list.Read(f.context), 1);
  EXPECT_EQ(U8(list.Entry(0)->name), "Installed");
}

TEST(GameList, DisplayNames) {
  MapTexts texts;
  // The only numbered text: "!205" resolves to it, while "!20x" is not a whole number and is shown
  // as it stands.
  texts.texts[205] = L"Deer (C)";
  struct Case {
    const wchar_t* name;
    const wchar_t* language;
    const char* shown;
  } const cases[] = {
      {L"eng=Pheasant;ger=Fasan", L"eng", "Pheasant"},
      {L"eng=Pheasant;ger=Fasan", L"GER", "Fasan"},
      {L"ENG=Pheasant;Ger=Fasan", L"ger", "Fasan"},
      {L"eng=Pheasant;ger=Fasan", L"fra", "eng=Pheasant;ger=Fasan"},
      {L"!205", L"eng", "Deer (C)"},
      {L"!20x", L"eng", "!20x"},
      {L"Plain", L"eng", "Plain"},
      {L"", L"eng", ""},
  };
  for (const Case& c : cases) {
    GameListEntry e;
    e.name = c.name;
    // The language code matches in either case. A language the name does not list, such as fra,
    // gives the whole name back unsplit.
    EXPECT_EQ(U8(e.GetDisplayName(texts, c.language)), c.shown) << U8(c.name) << " " << U8(c.language);
  }
}

TEST(GameList, BuiltInKindsAndFindByImage) {
  GameList list;
  AddBuiltInGameKinds(list);
  ASSERT_EQ(list.Count(), kGameTargetKindCount);
  const int lollipop = list.FindByImage(L"lollipop");
  ASSERT_GE(lollipop, 0);
  const GameListEntry& e = *list.Entry(lollipop);
  EXPECT_EQ(U8(e.name), "!232");
  // Must hold before the next line dereferences the pointer; entries read from a file without a
  // size text leave it null.
  ASSERT_NE(e.sizeText, nullptr);
  EXPECT_EQ(U8(*e.sizeText), "0.05/0.05/nato11a");
  EXPECT_EQ(U8(list.Entry(0)->image), "rabbit");
  EXPECT_EQ(list.FindByImage(L"Rabbit"), -1);  // case counts
  EXPECT_EQ(list.FindByImage(L"none"), -1);
  EXPECT_EQ(list.FindByImage(L"multibirdhit"), -1);  // a fall picture is no kind's image
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace vk::testing
