// The target-name list as the statistics and the reports use it: layouts from the three folders,
// names given with or without their extension, and names looked up by the place the caller
// added the layout at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/layout_target_names.h"
#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

std::string TargetNamesLayoutText(const std::vector<std::string>& names) {
  std::string text =
      "#Version 4\r\n#Stand \"Peg\", 0, 0, 0, 0\r\n"
      "TRAP 1, \"One\", 0, 20, 1, 0, 60, 0, 25, 3, 3, 3, 0\r\n"
      "TRAP 2, \"Two\", 5, 20, 1, -5, 60, 0, 25, 3, 3, 3, 0\r\n";
  for (const std::string& name : names) text += "#Target \"" + name + "\", 1, 1, 0, 0, S, 0, L\r\n";
  return text;
}

std::vector<std::string> TargetNamesAt(const LayoutTargetNameList& list, int place) {
  std::vector<std::string> names;
  for (int n = 1; n <= list.GetTargetCount(place); ++n) names.push_back(list.GetTargetName(place, n)->ToUtf8());
  return names;
}

struct TargetNamesFixture {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;
  CString shipped = app.installFolder + L"Layouts4\\";
  CString copies = app.layoutsFolder;
  CString collection = app.dataFolder + L"CDLayouts\\";

  TargetNamesFixture() {
    for (const CString& folder : {shipped, copies, collection}) files.AddFolder(folder.Left(folder.GetLength() - 1));
  }
};

// The install folder first, then the data folder's "Layouts4\" (designed layouts and the copies
// sessions play), then "CDLayouts\"; a name ending in ".wdf" (as logs keep it) is not given a
// second one.
TEST(LayoutTargetNames, EachLayoutIsReadFromTheFirstFolderThatHasIt) {
  TargetNamesFixture f;
  f.files.AddFile(f.shipped + L"Shipped.wdf", TargetNamesLayoutText({"Going away", "Pair"}));
  f.files.AddFile(f.copies + L"Shipped.wdf", TargetNamesLayoutText({"Copy"}));
  f.files.AddFile(f.collection + L"Shipped.wdf", TargetNamesLayoutText({"Collection"}));
  f.files.AddFile(f.copies + L"Club.wdf", TargetNamesLayoutText({"High one", "High two"}));
  f.files.AddFile(f.collection + L"Club.wdf", TargetNamesLayoutText({"Collection"}));
  f.files.AddFile(f.collection + L"Disc.wdf", TargetNamesLayoutText({"Springer"}));
  struct Case {
    const wchar_t* name;
    std::vector<std::string> targets;
  } cases[] = {
      {L"Shipped", {"Going away", "Pair"}},
      {L"Club", {"High one", "High two"}},
      {L"Club.wdf", {"High one", "High two"}},
      {L"Disc.WDF", {"Springer"}},
      {L"Missing", {}},
      {L"Missing.wdf", {}},
  };
  LayoutTargetNameList list(f.app);
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8());
    const int place = list.GetCount();
    LayoutTargetNameList::Record* record = list.AddLayout(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->layoutName, CString(c.name));
    EXPECT_EQ(list.GetRecord(place), record);
    EXPECT_EQ(TargetNamesAt(list, place), c.targets);
  }
  EXPECT_TRUE(f.started.platform.boxes.empty());
}

// Places are the caller's count (a repeated name gets a second record); FindOrAddLayout gives the
// first record's place and adds only a new name; names outside a layout or the list are none.
TEST(LayoutTargetNames, NamesAreLookedUpByTheCallersPlaces) {
  TargetNamesFixture f;
  f.files.AddFile(f.copies + L"Club.wdf", TargetNamesLayoutText({"Going away", "Pair"}));
  LayoutTargetNameList list(f.app);
  list.AddLayout(L"Club");
  list.AddLayout(L"Missing");  // kept in its place without names
  list.AddLayout(L"Club");
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(TargetNamesAt(list, 2), (std::vector<std::string>{"Going away", "Pair"}));
  EXPECT_EQ(list.FindOrAddLayout(L"Club"), 0);
  EXPECT_EQ(list.FindOrAddLayout(L"Missing"), 1);
  EXPECT_EQ(list.FindOrAddLayout(L"club"), 3);  // names compare exactly
  EXPECT_EQ(list.GetCount(), 4);
  ASSERT_NE(list.GetTargetName(0, 2), nullptr);
  EXPECT_EQ(list.GetTargetName(0, 2)->ToUtf8(), "Pair");
  for (const auto& outside : {std::pair{0, 0}, {0, 3}, {1, 1}, {-1, 1}, {4, 1}})
    EXPECT_EQ(list.GetTargetName(outside.first, outside.second), nullptr) << outside.first << " " << outside.second;
  EXPECT_EQ(list.GetTargetCount(-1), 0);
  EXPECT_EQ(list.GetRecord(4), nullptr);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetTargetCount(0), 0);
}

}  // namespace
