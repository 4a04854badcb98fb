// The layout changes of start-up and the target-name list, over an in-memory install and data
// folder.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/layout_services.h"

#include "designer/layout_changes.h"
#include "designer/layout_target_names.h"
#include "memory_platform.h"

namespace {

// Profile files read from and written to the in-memory file system, as the system's profile
// functions do: a write makes the file.
class FileProfiles : public ProfileFileStore {
 public:
  explicit FileProfiles(vk::testing::MemoryFileSystem& files) : m_files(files) {}
  // Each path gets one File, created at first use and kept in m_open. The map holds pointers, so a
  // reference handed out stays good while further files are opened. The key is the path text as
  // given, so two spellings of one path give two File objects, which still read and write through
  // the same file system.
  ProfileFile& Open(const CString& path) override {
    auto& file = m_open[path.ToUtf8()];
    if (!file) file = std::make_unique<File>(m_files, path);
    return *file;
  }

 private:
  // Holds no contents of its own. Each call parses the file again, so a file that a test adds
  // directly is seen at once.
  class File : public ProfileFile {
   public:
    File(vk::testing::MemoryFileSystem& files, const CString& path) : m_files(files), m_path(path) {}
    CString ReadString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) override {
      return Read().ReadString(section, key, fallback);
    }
    // Rewrites the whole file: parse, change one key, write the text back. The result is true only
    // if WriteAll returns 0.
    bool WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override {
      MemoryProfileFile file = Read();
      file.WriteString(section, key, value);
      return m_files.WriteAll(m_path, CString(file.Text().c_str()).ToUtf8()) == 0;
    }
    bool RemoveKey(const wchar_t* section, const wchar_t* key) override {
      MemoryProfileFile file = Read();
      file.RemoveKey(section, key);
      return m_files.WriteAll(m_path, CString(file.Text().c_str()).ToUtf8()) == 0;
    }
    std::vector<CString> SectionKeys(const wchar_t* section) override { return Read().SectionKeys(section); }

   private:
    // The result of ReadAll is not looked at. If it puts nothing into bytes, an empty text is
    // parsed, which lets WriteString start a new file.
    MemoryProfileFile Read() {
      std::string bytes;
      m_files.ReadAll(m_path, bytes);
      return MemoryProfileFile(CString::FromUtf8(bytes).ToStdWString());
    }
    vk::testing::MemoryFileSystem& m_files;
    CString m_path;
  };
  vk::testing::MemoryFileSystem& m_files;
  std::map<std::string, std::unique_ptr<File>> m_open;
};

// The order of the members matters, as they are initialised from top to bottom: app and files
// refer into started, profiles needs files, and the three folders are built from the paths in app.
struct ChangesFixture {
  vk::testing::StartedApp started;
  CAppData& app = *started.app;
  vk::testing::MemoryFileSystem& files = started.platform.files;
  FileProfiles profiles{files};
  CString shipped = app.installFolder + L"Layouts4\\";
  CString copies = app.dataFolder + L"Layouts4\\";
  CString designed = app.dataFolder + L"CDLayouts\\";

  ChangesFixture() {
    // The folder paths end in a backslash so that names can be appended; AddFolder gets them
    // without it.
    for (const CString& folder : {shipped, copies, designed}) files.AddFolder(folder.Left(folder.GetLength() - 1));
  }
  // Builds new change objects for each run, so nothing remembered in them can explain why a second
  // run writes nothing.
  int Run() {
    LayoutChangeList changes;
    changes.push_back(std::make_unique<CLayoutChangeSetLaserStartPos>(app, &profiles));
    changes.push_back(std::make_unique<CLayoutChange>());
    return ApplyLayoutChanges(app, changes);
  }
};

// Only a missing or empty LaserStart becomes 1. A value already there stays, and "0" counts as a
// value: "zero" keeps 0 while "empty" gets 1.
TEST(LayoutChanges, ShippedLayoutsGetALaserStartOnceAndNothingElseChanges) {
  ChangesFixture f;
  struct Case {
    const char* name;
    const char* custom;  // null: no ".custom" file
    const char* expected;
  };
  const Case cases[] = {
      {"missing", "[VelkoraSystem]\r\nMinDelay=1\r\n", "1"},
      {"empty", "[VelkoraSystem]\r\nLaserStart=\r\n", "1"},
      {"zero", "[VelkoraSystem]\r\nLaserStart=0\r\n", "0"},
      {"two", "[VelkoraSystem]\r\nLaserStart=2\r\n", "2"},
      {"nofile", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    f.files.AddFile(f.shipped + CString::FromUtf8(c.name) + L".wdf", "#Version 4\r\n");
    // The ".custom" file of a shipped layout lies directly in the data folder, not beside the
    // layout in the install folder.
    if (c.custom != nullptr) f.files.AddFile(f.app.dataFolder + CString::FromUtf8(c.name) + L".custom", c.custom);
  }
  // A data-folder copy and a designer layout, each with a ".custom" file lacking the key.
  const std::string untouched = "[VelkoraSystem]\r\nMinDelay=1\r\n";
  f.files.AddFile(f.copies + L"copy.wdf", "#Version 4\r\n");
  // This is the folder of copies, so here the ".custom" file does lie beside its layout.
  f.files.AddFile(f.app.dataFolder + L"Layouts4\\copy.custom", untouched);
  f.files.AddFile(f.designed + L"mine.wdf", "#Version 4\r\n");
  f.files.AddFile(f.designed + L"mine.custom", untouched);

  EXPECT_EQ(f.Run(), 0);
  for (const Case& c : cases) {
    const CString custom = f.app.dataFolder + CString::FromUtf8(c.name) + L".custom";
    if (c.expected == nullptr) {
      // A layout without a ".custom" file must not be given one, although a profile write would
      // create it.
      EXPECT_FALSE(f.files.HasFile(custom)) << c.name;
      continue;
    }
    const std::string bytes = f.files.Bytes(custom);
    EXPECT_NE(bytes.find(std::string("LaserStart=") + c.expected), std::string::npos) << c.name << ": " << bytes;
    EXPECT_NE(bytes.find("[VelkoraSystem]"), std::string::npos);
  }
  EXPECT_NE(f.files.Bytes(f.app.dataFolder + L"missing.custom").find("MinDelay=1"), std::string::npos);
  EXPECT_EQ(f.files.Bytes(f.app.dataFolder + L"Layouts4\\copy.custom"), untouched);
  EXPECT_EQ(f.files.Bytes(f.designed + L"mine.custom"), untouched);

  // A second start writes nothing.
  f.files.log.clear();
  // The log was emptied after the first run, so an entry in it could only come from this one.
  EXPECT_EQ(f.Run(), 0);
  EXPECT_TRUE(f.files.log.empty());
}

// Uses StartedApp alone, so the layout folders of ChangesFixture are not added. The change is also
// built without a profile store here.
TEST(LayoutChanges, AnEmptyListAndMissingFoldersChangeNothing) {
  vk::testing::StartedApp started;
  started.platform.files.log.clear();
  LayoutChangeList none;
  EXPECT_EQ(ApplyLayoutChanges(*started.app, none), 0);
  LayoutChangeList changes;
  changes.push_back(std::make_unique<CLayoutChangeSetLaserStartPos>(*started.app));
  EXPECT_EQ(ApplyLayoutChanges(*started.app, changes), 0);
  EXPECT_TRUE(started.platform.files.log.empty());
}

// A null record gives the same empty list as a record without names, so a test that must tell them
// apart checks the pointer itself.
std::vector<std::string> Names(const LayoutTargetNameList::Record* record) {
  std::vector<std::string> names;
  if (record != nullptr)
    for (const CString& name : record->targetNames.items) names.push_back(name.ToUtf8());
  return names;
}

TEST(LayoutTargetNames, TheInstallFolderWinsAndAMissingLayoutGivesAnEmptyRecord) {
  ChangesFixture f;
  const std::string ground = "#Version 4\r\nStand 0,0,0\r\nTrap 5,5,0\r\nTrap 6,6,0\r\n";
  // The comma inside the quotes belongs to the name: "High, left" has to come back as one name,
  // not two.
  f.files.AddFile(f.shipped + L"both.wdf",
                  ground + "#Target \"High, left\",1,1,0,0,0,90.00\r\n#Target \"Low\",1,2,0,0,0,90.00\r\n");
  f.files.AddFile(f.designed + L"both.wdf", ground + "#Target \"Designed\",1,1,0,0,0,90.00\r\n");
  f.files.AddFile(f.designed + L"mine.wdf", ground + "#Target \"Mine\",1,2,0,0,0,90.00\r\n");
  f.files.AddFile(f.designed + L"locked.wdf", ground);
  // The file exists but cannot be read, which is a different case from "nowhere", where there is
  // no file at all.
  f.files.MakeUnreadable(f.designed + L"locked.wdf");

  LayoutTargetNameList list(f.app);
  EXPECT_EQ(Names(list.AddLayout(L"both")), (std::vector<std::string>{"High, left", "Low"}));
  EXPECT_EQ(Names(list.AddLayout(L"mine")), std::vector<std::string>{"Mine"});
  LayoutTargetNameList::Record* missing = list.AddLayout(L"nowhere");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->targetNames.GetCount(), 0);
  EXPECT_EQ(list.Find(L"nowhere"), missing);
  EXPECT_EQ(list.AddLayout(L"locked")->targetNames.GetCount(), 0);
  EXPECT_TRUE(f.started.platform.boxes.empty()) << "no box for a layout that cannot be read";

  // Records keep the order in which they were added: both is 0, mine 1, nowhere 2 and locked 3.
  // The lookup is by exact case, so "Mine" and "BOTH" are not found.
  EXPECT_EQ(list.IndexOf(L"mine"), 1);
  EXPECT_EQ(list.IndexOf(L"Mine"), -1);
  EXPECT_EQ(list.Find(L"BOTH"), nullptr);
  // A second record of the same name; the first is still the one found.
  LayoutTargetNameList::Record* first = list.Find(L"both");
  list.AddLayout(L"both");
  // Four layouts and the second "both" make five: a repeated name is added again, not merged.
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.Find(L"both"), first);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.IndexOf(L"both"), -1);
}

}  // namespace
