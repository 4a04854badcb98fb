// The layout chooser's list over an index of the test's own: the recent layouts, the own
// layouts, the categories of the section's texts, the complete list, collapsed headers and the
// search; the buttons' table, the Cancel decision and the header triangles.
#include "sessions/layout_chooser.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

// Every test starts an app of its own over files held in memory. Members are built in the order
// written, so `app` and `files` can refer into `started`, and the index and list can use what
// stands above them. The lambda keeps `this` and looks into `texts` when it is called, so a test
// can still add section texts after the fixture is built, ahead of Fill.
struct ChooserFixture {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;
  CLayoutIndex index{app};
  std::map<unsigned, std::wstring> texts{{121, L"Recent"}, {123, L"Own"}, {124, L"All"}};
  LayoutChooserList list{index, app, [this](unsigned n) {
                           const auto it = texts.find(n);
                           return it == texts.end() ? CString() : CString(it->second.c_str());
                         }};

  ChooserFixture() { files.AddFolder(L"C:\\L"); }
  LayoutIndexEntry* Add(const wchar_t* file, const wchar_t* name, std::uint32_t kind, bool exists = true) {
    LayoutIndexEntry* e = index.Append();
    e->path = CString(L"C:\\L\\") + file;
    e->name = name;
    e->kind = kind;
    if (exists) files.AddFile(e->path, "#Version 4\r\n");
    return e;
  }
  // The rows as "[header]" and names, one string.
  std::string Rows() {
    std::string out;
    for (const ChooserRow& row : list.Rows()) {
      if (!out.empty()) out += ", ";
      out += row.IsLayout() ? list.RowText(row).ToUtf8() : "[" + list.RowText(row).ToUtf8() + "]";
    }
    return out;
  }
};

// Fill returns the number of layout rows without the headers, hence 0 for a list that shows one
// row.
TEST(LayoutChooserList, AnEmptyIndexGivesTheCompleteListsHeaderAlone) {
  ChooserFixture f;
  EXPECT_EQ(f.list.Fill(nullptr), 0);
  EXPECT_EQ(f.Rows(), "[All]");
  EXPECT_FALSE(ChooserButtonStates(true, true, nullptr, 0).ok);
}

TEST(LayoutChooserList, RecentOwnCategoriesAndAllInTheirOrder) {
  ChooserFixture f;
  f.texts[200] = L"Skeet|skeet";
  // The part before the first bar is the header, the parts after it are matched against the file
  // names: "trap-" takes in trap-down-the-line.wdf.
  f.texts[201] = L"Trap|trap-!|dtl-";
  f.texts[202] = L"No bar here";        // adds nothing
  f.texts[203] = L"Nothing|sporting-";  // matches nothing: no header
  f.Add(L"skeet-english.wdf", L"English skeet", kLayoutShipped);
  f.Add(L"trap-down-the-line.wdf", L"Trap down the line", kLayoutShipped);
  f.Add(L"testplate.wdf", L"testplate", kLayoutShipped);
  f.Add(L"training-abt.wdf", L"Training ABT", kLayoutShipped);
  f.Add(L"mine.wdf", L"Mine", kLayoutDesigned);
  f.Add(L"friend.wdf", L"Friend", kLayoutImported);
  f.Add(L"lost.wdf", L"Lost", kLayoutFromIndexFile);
  f.app.AddRecentLayout(L"C:\\L\\friend.wdf");
  f.app.AddRecentLayout(L"C:\\L\\training-abt.wdf");
  f.app.AddRecentLayout(L"C:\\L\\testplate.wdf");
  // By group: three recent rows, the last one added first, then one own, one under Skeet, one
  // under Trap and three in the complete list. Mine shows only under Own, and Lost nowhere.
  EXPECT_EQ(f.list.Fill(nullptr), 3 + 1 + 1 + 1 + 3);
  EXPECT_EQ(f.Rows(),
            "[Recent], testplate, Training ABT, Friend, [Own], Mine, [Skeet], English skeet, [Trap], Down the line, "
            "[All], English skeet, Trap down the line, Friend");
  // The labelled row stands for its index entry.
  const int labelled = 9;
  ASSERT_TRUE(f.list.Rows()[labelled].IsLayout());
  EXPECT_EQ(f.list.IndexEntryOf(f.list.Rows()[labelled].entry), f.index.Get(1));
  EXPECT_EQ(f.list.Rows()[labelled].entry->path, f.index.Get(1)->path);
  EXPECT_EQ(f.list.Rows()[labelled].entry->kind, kLayoutShipped);
  // The entry has two rows, 9 under Trap and 12 in the complete list; FindRow gives the first.
  EXPECT_EQ(f.list.FindRow(f.index.Get(1)), labelled);

  // A recent layout whose file is gone ends the recent rows there.
  f.files.Remove(L"C:\\L\\training-abt.wdf");
  // Friend was added before Training ABT and so stands behind it: it drops out too, though its
  // file is still there.
  f.list.Fill(nullptr);
  EXPECT_EQ(f.Rows().substr(0, 30), "[Recent], testplate, [Own], Mi");

  // Collapsed: the recent header alone; the complete list's header alone.
  f.list.Toggle(kHeaderRecent);
  f.list.Toggle(kHeaderAll);
  f.list.Fill(nullptr);
  EXPECT_EQ(f.Rows(), "[Recent], [Own], Mine, [Skeet], English skeet, [Trap], Down the line, [All]");
  // A collapsed category keeps its header.
  f.list.Toggle(kFirstCategoryHeader);
  f.list.Fill(nullptr);
  EXPECT_EQ(f.Rows(), "[Recent], [Own], Mine, [Skeet], [Trap], Down the line, [All]");

  // Removing an entry takes its rows, the labelled one too.
  f.list.Toggle(kHeaderAll);
  f.list.Fill(nullptr);
  // The rows change without another Fill. The Trap header stays with nothing under it, whereas
  // Fill gives no header to a category that matches nothing.
  f.list.RemoveRowsOf(f.index.Get(1));
  EXPECT_EQ(f.Rows(), "[Recent], [Own], Mine, [Skeet], [Trap], [All], English skeet, Friend");
}

// The letters may have others between them, and case does not matter: "skt" finds Skeet and "Sk at
// night". In Tsk no t follows the k, so it is left out. An empty search keeps everything.
TEST(LayoutChooserList, TheSearchKeepsTheLayoutsWithTheLettersInOrder) {
  ChooserFixture f;
  f.Add(L"skeet.wdf", L"Skeet", kLayoutShipped);
  f.Add(L"tsk.wdf", L"Tsk", kLayoutShipped);
  f.Add(L"sk-night.wdf", L"Sk at night", kLayoutDesigned);
  EXPECT_EQ(f.list.Fill(L"skt"), 2);
  EXPECT_EQ(f.Rows(), "[Own], Sk at night, [All], Skeet");
  EXPECT_EQ(f.list.Fill(L""), 3);
  EXPECT_EQ(f.Rows(), "[Own], Sk at night, [All], Skeet, Tsk");
}

// OK needs a selection and a working preview, but no frame. New needs only the frame. Edit needs
// all three and the editable option; Remove needs in addition a layout that was not shipped and at
// least one other in the index.
TEST(LayoutChooserButtons, TheTable) {
  LayoutIndexEntry own;
  own.kind = kLayoutDesigned;
  own.options = kLayoutOptionEditable;
  LayoutIndexEntry shipped = own;
  shipped.kind = kLayoutShipped;
  LayoutIndexEntry fixed = own;
  fixed.options = 0;
  struct Case {
    const char* what;
    bool frame, preview;
    const LayoutIndexEntry* selected;
    int count;
    bool ok, newLayout, edit, remove;
  } cases[] = {
      {"nothing selected", true, true, nullptr, 5, false, true, false, false},
      {"own editable", true, true, &own, 5, true, true, true, true},
      {"no frame", false, true, &own, 5, true, false, false, false},
      {"broken preview", true, false, &own, 5, false, true, false, false},
      {"shipped editable", true, true, &shipped, 5, true, true, true, false},
      {"not editable", true, true, &fixed, 5, true, true, false, false},
      {"the only entry", true, true, &own, 1, true, true, true, false},
  };
  for (const Case& c : cases) {
    const ChooserButtons b = ChooserButtonStates(c.frame, c.preview, c.selected, c.count);
    EXPECT_EQ(b.ok, c.ok) << c.what;
    EXPECT_EQ(b.newLayout, c.newLayout) << c.what;
    EXPECT_EQ(b.edit, c.edit) << c.what;
    EXPECT_EQ(b.remove, c.remove) << c.what;
  }
}

TEST(LayoutChooserCancel, RefusedOnlyForAGoneLayoutWhileAnotherCanBeChosen) {
  ChooserFixture f;
  EXPECT_FALSE(ChooserCancelRefused(L"C:\\L\\here.wdf", true, f.index));
  EXPECT_FALSE(ChooserCancelRefused(L"", false, f.index));
  EXPECT_FALSE(ChooserCancelRefused(L"C:\\L\\gone.wdf", false, f.index));  // nothing to choose
  f.Add(L"lost.wdf", L"Lost", kLayoutFromIndexFile);
  // Lost is in the index, but an entry of this kind is not one to choose, so Cancel still goes
  // through.
  EXPECT_FALSE(ChooserCancelRefused(L"C:\\L\\gone.wdf", false, f.index));
  f.Add(L"other.wdf", L"Other", kLayoutImported);
  EXPECT_TRUE(ChooserCancelRefused(L"C:\\L\\gone.wdf", false, f.index));
}

// Each corner is compared at its place in the array, so their order is fixed too. y grows
// downwards: the collapsed triangle has its tip at (9, 8) on the right, the expanded one at (7,
// 11) below its flat top edge.
TEST(LayoutChooserTriangle, PointsRightWhenCollapsedAndDownWhenExpanded) {
  const auto right = ChooserTriangle(true, 8);
  const auto down = ChooserTriangle(false, 8);
  const int expectedRight[3][2] = {{3, 4}, {9, 8}, {3, 12}};
  const int expectedDown[3][2] = {{3, 4}, {11, 4}, {7, 11}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(right[i].x, expectedRight[i][0]) << i;
    EXPECT_EQ(right[i].y, expectedRight[i][1]) << i;
    EXPECT_EQ(down[i].x, expectedDown[i][0]) << i;
    EXPECT_EQ(down[i].y, expectedDown[i][1]) << i;
  }
}

}  // namespace
