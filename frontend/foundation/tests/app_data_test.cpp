// CAppData: folders, data-file paths and missing install files, the layout copies, recent
// layouts, chokes and clays held, and the usable wall.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/app_data.h"
#include "memory_platform.h"

namespace {

using vk::testing::FakePlatform;
using vk::testing::MemoryFileSystem;

using vk::testing::U8;

// Paths below the program folder that BuildFilePaths insists on. The missing-files test expects
// their names in this same order.
const wchar_t* const kMustExist[] = {
    L"vksound.wav",
    L"Layouts4\\trap-starter.wdf",
    L"Layouts4\\testplate.wdf",
    L"VKManual\\ENG\\guide.html",
};

// Gives the fake platform just the required files, so a test that then removes one knows what must
// be reported.
void InstallEverything(FakePlatform& p) {
  p.files.AddFolder(p.programFolder + L"Layouts4");
  p.files.AddFolder(p.programFolder + L"VKManual");
  p.files.AddFolder(p.programFolder + L"VKManual\\ENG");
  for (const wchar_t* name : kMustExist) p.files.AddFile(p.programFolder + name, "x");
}

TEST(AppData, FoldersAndLanguage) {
  struct Case {
    const wchar_t* program;
    const wchar_t* common;
    const wchar_t* language;
    const char* install;
    const char* data;
    const char* layouts;
    const char* expectedLanguage;
  };
  // The rows vary the closing backslash on both folders: with or without it, the results end in
  // exactly one. An empty language falls back to eng, while a given one keeps its case. The last
  // row has no common data folder.
  const Case cases[] = {
      {L"C:\\VK\\", L"C:\\ProgramData", L"fra", "C:\\VK\\", "C:\\ProgramData\\Velkora\\",
       "C:\\ProgramData\\Velkora\\Layouts4\\", "fra"},
      {L"C:\\VK", L"C:\\ProgramData\\", L"", "C:\\VK\\", "C:\\ProgramData\\Velkora\\",
       "C:\\ProgramData\\Velkora\\Layouts4\\", "eng"},
      {L"C:\\VK\\", L"", L"ENU", "C:\\VK\\", "", "", "ENU"},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    // The platform is filled in before CAppData is built, because the constructor reads it and the
    // members are checked straight afterwards.
    p.programFolder = c.program;
    p.commonData = c.common;
    p.userLanguage = c.language;
    CAppData a(p);
    EXPECT_EQ(U8(a.installFolder), c.install);
    EXPECT_EQ(U8(a.dataFolder), c.data);
    EXPECT_EQ(U8(a.layoutsFolder), c.layouts);
    EXPECT_EQ(U8(a.language), c.expectedLanguage);
    // The problem text is set exactly when there is no data folder.
    EXPECT_EQ(a.dataFolderProblem.IsEmpty(), *c.data != 0);
    EXPECT_EQ(U8(a.InstallFilePath(L"a\\b.txt")), std::string(c.install) + "a\\b.txt");
    // Without a data folder the answer is empty, not the bare relative name, which would point
    // into the current folder.
    EXPECT_EQ(U8(a.DataFilePath(L"a\\b.txt")), *c.data ? std::string(c.data) + "a\\b.txt" : "");
  }
}

TEST(AppData, BuildFilePathsSetsEveryPath) {
  FakePlatform p;
  InstallEverything(p);
  CAppData a(p);
  // Starts with old text to show that a successful call empties the list.
  CString missing = L"old";
  EXPECT_TRUE(a.BuildFilePaths(&missing));
  EXPECT_TRUE(missing.IsEmpty());
  // Four of these files, the two firmware files, default.wdf and velkora.cft, are not put there by
  // InstallEverything. Their paths are set all the same and the call still succeeds.
  const std::pair<const CString*, const char*> paths[] = {
      {&a.settingsFile, "C:\\ProgramData\\Velkora\\velkora.ini"},
      {&a.usersFile, "C:\\ProgramData\\Velkora\\velkora.usf"},
      {&a.oldUsersFile, "C:\\ProgramData\\Velkora\\velkora.usr"},
      {&a.squadsFile, "C:\\ProgramData\\Velkora\\velkora.sqd"},
      {&a.equipmentFile, "C:\\ProgramData\\Velkora\\velkora.ccc"},
      {&a.simulatorSoundFile, "C:\\Program Files\\Velkora\\vksound.wav"},
      {&a.simulatorFirmwareFile, "C:\\Program Files\\Velkora\\QentraV4.hex"},
      {&a.imagerFirmwareFile, "C:\\Program Files\\Velkora\\ImagerPAS106V4.hex"},
      {&a.defaultLayoutFile, "C:\\Program Files\\Velkora\\Layouts4\\default.wdf"},
      {&a.starterLayoutFile, "C:\\Program Files\\Velkora\\Layouts4\\trap-starter.wdf"},
      {&a.testPlateLayoutFile, "C:\\Program Files\\Velkora\\Layouts4\\testplate.wdf"},
      {&a.userGuideFile, "C:\\Program Files\\Velkora\\VKManual\\ENG\\guide.html"},
      {&a.configTreeFile, "C:\\Program Files\\Velkora\\velkora.cft"},
  };
  for (const auto& [member, path] : paths) EXPECT_EQ(U8(*member), path);
  EXPECT_TRUE(p.files.Exists(L"C:\\ProgramData\\Velkora"));  // the first run makes the data folder
}

TEST(AppData, MissingInstallFilesAreListedByName) {
  FakePlatform p;
  CAppData a(p);
  CString missing;
  EXPECT_FALSE(a.BuildFilePaths(&missing));
  // Each name comes without its folder and with a line break before it, so the list can be put
  // straight after a heading.
  EXPECT_EQ(U8(missing), "\r\nvksound.wav\r\ntrap-starter.wdf\r\ntestplate.wdf\r\nguide.html");
  // The files that need not exist are never listed (the unit's firmware is not installed); one
  // missing file alone is listed alone.
  InstallEverything(p);
  EXPECT_FALSE(p.files.Exists(p.programFolder + L"QentraV4.hex"));
  EXPECT_TRUE(a.BuildFilePaths(&missing));
  // The same string is passed again, so a list of one name also shows that earlier results do not
  // pile up.
  p.files.Remove(p.programFolder + L"Layouts4\\testplate.wdf");
  EXPECT_FALSE(a.BuildFilePaths(&missing));
  EXPECT_EQ(U8(missing), "\r\ntestplate.wdf");
  // The list is optional: without it the result still tells that something is missing.
  EXPECT_FALSE(a.BuildFilePaths());
}

TEST(AppData, ADataFolderThatCannotBeMadeIsListed) {
  FakePlatform p;
  InstallEverything(p);
  // Only making a folder fails, with error 5; 0 lets the other operations through. The install
  // files are all there, so the data folder is the one thing left to report.
  p.files.fault = [](MemoryFileSystem::Op op, const CString&) {
    return op == MemoryFileSystem::Op::MakeFolder ? 5 : 0;
  };
  CAppData a(p);
  CString missing;
  EXPECT_FALSE(a.BuildFilePaths(&missing));
  // A folder is listed by its full path, unlike the install files, which are listed by name.
  EXPECT_EQ(U8(missing), "\r\nC:\\ProgramData\\Velkora\\");
}

TEST(AppData, UsersFileIsCopiedFromTheShippedOneButNeverOverwritten) {
  FakePlatform p;
  p.files.AddFolder(L"C:\\ProgramData\\Velkora");
  // The shipped copy lies in the data folder under the extension usg; the user's own file is usf.
  p.files.AddFile(L"C:\\ProgramData\\Velkora\\velkora.usg", "shipped");
  CAppData a(p);
  a.BuildFilePaths();
  EXPECT_EQ(p.files.Bytes(a.usersFile), "shipped");
  // Replaces the copied content, so the second BuildFilePaths would show if it copied again.
  p.files.AddFile(a.usersFile, "the user's own");
  a.BuildFilePaths();
  EXPECT_EQ(p.files.Bytes(a.usersFile), "the user's own");
}

TEST(AppData, CopyLayoutFolderCopiesShooterAndTextureFiles) {
  FakePlatform p;
  const CString shipped = p.programFolder + L"Layouts4\\";
  p.files.AddFolder(shipped);
  // A folder whose own name fits the shooter pattern: neither it nor the file inside may be taken
  // for a layout file.
  p.files.AddFolder(shipped + L"shooter.d");
  p.files.AddFile(shipped + L"shooter.mdl", "model v2");
  // The capitals check that extensions are matched without regard to case.
  p.files.AddFile(shipped + L"Shooter.TEX", "skin");
  p.files.AddFile(shipped + L"grass.tex", "grass");
  p.files.AddFile(shipped + L"trap-starter.wdf", "layout");
  // Only the exact name shooter counts, not every name that begins with it.
  p.files.AddFile(shipped + L"shooterx.mdl", "other");
  p.files.AddFile(shipped + L"shooter.d\\inner.tex", "inner");
  CAppData a(p);
  a.BuildFilePaths();
  p.files.AddFolder(a.layoutsFolder);
  // An older copy is already in place, so the test can tell overwriting from skipping files that
  // exist.
  p.files.AddFile(a.layoutsFolder + L"shooter.mdl", "model v1");
  a.CopyLayoutFolder();
  EXPECT_EQ(p.files.Bytes(a.layoutsFolder + L"shooter.mdl"), "model v2");  // overwritten
  EXPECT_EQ(p.files.Bytes(a.layoutsFolder + L"Shooter.TEX"), "skin");
  EXPECT_EQ(p.files.Bytes(a.layoutsFolder + L"grass.tex"), "grass");
  EXPECT_FALSE(p.files.HasFile(a.layoutsFolder + L"trap-starter.wdf"));
  EXPECT_FALSE(p.files.HasFile(a.layoutsFolder + L"shooterx.mdl"));
  EXPECT_FALSE(p.files.HasFile(a.layoutsFolder + L"inner.tex"));

  // A copy that fails is skipped and the others are made.
  FakePlatform q;
  q.files.AddFolder(q.programFolder + L"Layouts4");
  q.files.AddFile(q.programFolder + L"Layouts4\\a.tex", "a");
  q.files.AddFile(q.programFolder + L"Layouts4\\b.tex", "b");
  // Fails the copy of a.tex alone, with b.tex still to come, so stopping at the first error would
  // leave b.tex missing.
  q.files.fault = [](MemoryFileSystem::Op op, const CString& path) {
    return op == MemoryFileSystem::Op::Copy && path.Right(5) == L"a.tex" ? 5 : 0;
  };
  CAppData b(q);
  b.BuildFilePaths();
  b.CopyLayoutFolder();
  EXPECT_FALSE(q.files.HasFile(b.layoutsFolder + L"a.tex"));
  EXPECT_EQ(q.files.Bytes(b.layoutsFolder + L"b.tex"), "b");
}

TEST(AppData, RecentLayouts) {
  FakePlatform p;
  p.files.AddFolder(L"C:\\L");
  for (const wchar_t* f : {L"C:\\L\\a.wdf", L"C:\\L\\b.wdf", L"C:\\L\\new-layout.wdf", L"C:\\L\\New-Layout.wdf"})
    p.files.AddFile(f, "");
  CAppData a(p);
  // Seven layouts go into a list that holds six: the newest stands first and 1.wdf drops off the
  // end. None of them is on the disk, so adding does not check that the file exists.
  for (const wchar_t* f : {L"C:\\L\\1.wdf", L"C:\\L\\2.wdf", L"C:\\L\\3.wdf", L"C:\\L\\4.wdf", L"C:\\L\\5.wdf",
                           L"C:\\L\\6.wdf", L"C:\\L\\7.wdf"})
    a.AddRecentLayout(f);
  ASSERT_EQ(a.recentLayouts.GetCount(), 6);
  EXPECT_EQ(U8(a.recentLayouts[0]), "C:\\L\\7.wdf");
  EXPECT_EQ(U8(a.recentLayouts[5]), "C:\\L\\2.wdf");
  a.AddRecentLayout(L"c:\\l\\4.WDF");  // already there in another case: moves to the front
  ASSERT_EQ(a.recentLayouts.GetCount(), 6);
  // The new spelling replaces the old one, and the rest keep their order behind it.
  EXPECT_EQ(U8(a.recentLayouts[0]), "c:\\l\\4.WDF");
  EXPECT_EQ(U8(a.recentLayouts[1]), "C:\\L\\7.wdf");
  EXPECT_EQ(std::count_if(a.recentLayouts.items.begin(), a.recentLayouts.items.end(),
                          [](const CString& s) { return s.CompareNoCase(L"C:\\L\\4.wdf") == 0; }),
            1);

  // In turn: a file that is not on the disk, a good one, an empty entry, a name without a folder,
  // and two spellings of new-layout. Of these two only the lower-case one is accepted, though both
  // files were added.
  a.recentLayouts.items = {L"C:\\L\\gone.wdf", L"C:\\L\\a.wdf",          L"",
                           L"b.wdf",           L"C:\\L\\New-Layout.wdf", L"C:\\L\\new-layout.wdf"};
  struct Case {
    int index;
    bool search;
    const char* expected;  // null: none
  };
  // With search on, the lookup goes forward from the index to the next usable entry: from 2 it
  // passes 2, 3 and 4 and stops at 5. With search off only the entry itself is tried. Indexes
  // outside the list, 6 and -1, give null even with search on.
  const Case cases[] = {
      {0, true, "C:\\L\\a.wdf"}, {0, false, nullptr}, {1, false, "C:\\L\\a.wdf"}, {2, true, "C:\\L\\new-layout.wdf"},
      {3, false, nullptr},       {4, false, nullptr}, {6, true, nullptr},         {-1, true, nullptr},
  };
  for (const Case& c : cases) {
    const CString* r = a.GetRecentLayout(c.index, c.search);
    if (c.expected) {
      // ASSERT rather than EXPECT, as the next line reads through the pointer.
      ASSERT_NE(r, nullptr) << c.index;
      EXPECT_EQ(U8(*r), c.expected) << c.index;
    } else {
      EXPECT_EQ(r, nullptr) << c.index;
    }
  }
}

TEST(AppData, ChokesAndClaysHeld) {
  FakePlatform p;
  CAppData a(p);
  auto make = [](int key) {
    auto c = std::make_unique<ChokeRecord>();
    c->key = key;
    return c;
  };
  // A negative key asks for a new one: the highest key held plus 1. After 4 comes 5; then, with 2
  // added last, -7 becomes 6 and not 3. Keys that are not negative are kept as given.
  a.AddChokeRecord(make(-1));
  EXPECT_EQ(a.chokes[0]->key, -1);  // the first keeps its negative key
  a.AddChokeRecord(make(4));
  a.AddChokeRecord(make(-1));
  EXPECT_EQ(a.chokes[2]->key, 5);
  a.AddChokeRecord(make(2));
  a.AddChokeRecord(make(-7));
  EXPECT_EQ(a.chokes[4]->key, 6);
  EXPECT_EQ(a.FindChokeByKey(5), a.chokes[2].get());
  EXPECT_EQ(a.FindChokeByKey(99), nullptr);
  // Once the record is deleted this pointer dangles, so the checks that follow go by count and
  // key.
  const ChokeRecord* held = a.chokes[1].get();
  ChokeRecord stranger;
  EXPECT_FALSE(a.DeleteChokeRecord(&stranger));
  EXPECT_TRUE(a.DeleteChokeRecord(held));
  EXPECT_EQ(a.chokes.size(), 4u);
  EXPECT_EQ(a.FindChokeByKey(4), nullptr);

  a.clays.push_back(std::make_unique<ClayRecord>());
  // Neither clay has had a field set, so it is being the held object that counts for deletion, not
  // its contents.
  ClayRecord other;
  EXPECT_FALSE(a.DeleteClayRecord(&other));
  EXPECT_TRUE(a.DeleteClayRecord(a.clays[0].get()));
  EXPECT_TRUE(a.clays.empty());
}

TEST(AppData, UsableWallHalfWidth) {
  struct Case {
    float left, right, toRight;
    double maxWall;
    bool larger;
    double expected;
  };
  // The simulator's offset is added to one side and taken from the other, then the larger or
  // smaller side is chosen and capped at half of MaxWallWidth. With 2.5 on both sides and 0.5
  // offset the sides are 3.0 and 2.0, under a cap of 3.75. In the last row the smaller side is 1.0
  // but the cap is 1.5 / 2 = 0.75.
  const Case cases[] = {
      {2.5f, 2.5f, 0, 7.5, false, 2.5},    {2.5f, 2.5f, 0, 4.0, false, 2.0}, {2.5f, 2.5f, 0.5f, 7.5, true, 3.0},
      {2.5f, 2.5f, 0.5f, 7.5, false, 2.0}, {1.0f, 3.0f, 0, 7.5, true, 3.0},  {1.0f, 3.0f, 0, 1.5, false, 0.75},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    CAppData a(p);
    a.UsableWallLeft = c.left;
    a.UsableWallRight = c.right;
    a.SimulatorToRight = c.toRight;
    a.MaxWallWidth = c.maxWall;
    EXPECT_DOUBLE_EQ(a.GetUsableWallHalfWidth(c.larger), c.expected);
  }
}

TEST(AppData, ClearImagerSettingsAndStartUpDefaults) {
  FakePlatform p;
  CAppData a(p);
  // The defaults come first so that clearing has a non-zero exposure, 48, to take away; the
  // argument ends up as the number of heads.
  a.SetDefaults(2);
  EXPECT_EQ(a.simOpen.vendorId, 0x0403);
  EXPECT_EQ(a.simOpen.productId, 0xD8B2);
  EXPECT_EQ(U8(a.simOpen.description), "Velkora Simulator");
  EXPECT_EQ(a.simOpen.heads, 2);
  EXPECT_EQ(a.ImagerTypes, 65535u);
  EXPECT_EQ(a.CameraExposure, 48);
  a.ClearImagerSettings();
  EXPECT_EQ(a.ImagerTypes, 0xFFFFu);
  EXPECT_EQ(a.CameraExposure, 0);
  EXPECT_EQ(a.CameraGain, 0);
  EXPECT_EQ(a.CameraColourGain, 0);
  EXPECT_EQ(a.CameraDacOffset, 0);
  // The second exposure is cleared to -1, not to 0 like the other camera values.
  EXPECT_EQ(a.CameraExposure2, -1);
}

}  // namespace

// A record written short would shift every later one for a reader: it is cut back off.
TEST(FileAppend, ARecordIsKeptWholeOrNotAtAll) {
  MemoryFileSystem files;
  files.AddFolder(L"C:");
  const CString path = L"C:\\record.dat";
  // A value no call should leave behind, so the 0 checked below must have been written by
  // AppendWhole.
  std::int64_t offset = -7;
  ASSERT_EQ(AppendWhole(files, path, "abcd", &offset), 0);
  EXPECT_EQ(offset, 0);
  // The append now breaks off after two bytes. The file must be back at abcd, without the ef that
  // got through, and the caller gets the disk-full error.
  files.appendStopsAfter = 2;
  EXPECT_EQ(AppendWhole(files, path, "efgh", &offset), MemoryFileSystem::kDiskFull);
  EXPECT_EQ(files.Bytes(path), "abcd");
  // The next record starts at 4, right behind abcd, which shows that the cut restored the length
  // as well as the content.
  ASSERT_EQ(AppendWhole(files, path, "ij", &offset), 0);
  EXPECT_EQ(offset, 4);
  EXPECT_EQ(files.Bytes(path), "abcdij");
  // When the file cannot be opened at all, the offset is set to -1 instead of keeping the 4 from
  // the call before.
  EXPECT_EQ(AppendWhole(files, L"C:\\none\\x.dat", "x", &offset), MemoryFileSystem::kPathNotFound);
  EXPECT_EQ(offset, -1);
}

// Names that Windows takes for a device in any folder, as a shared layout may name a game or a
// picture: with or without an extension, in any case, blanks before the extension ignored.
TEST(FileNames, DeviceNamesAreKnownWithOrWithoutAnExtension) {
  struct Case {
    const wchar_t* name;
    bool device;
  };
  // COM and LPT count only with exactly one digit, where 0 and the superscript one are digits too:
  // COM1 is a device, COM10 and COM are not. The name is judged up to its first dot, so prn.a.b is
  // a device, while .con has nothing before the dot and is not.
  const Case cases[] = {
      {L"CON", true},       {L"con", true},      {L"Nul.png", true},   {L"nul .txt", true},       {L"AUX.gam", true},
      {L"prn.a.b", true},   {L"COM1", true},     {L"com9.wav", true},  {L"LPT1", true},           {L"lpt0.png", true},
      {L"COM\u00B9", true}, {L"CONIN$", true},   {L"conout$.x", true}, {L"COM10", false},         {L"COM", false},
      {L"LPTX", false},     {L"CONSOLE", false}, {L"pheasant", false}, {L"con_1.png", false},     {L"xcon", false},
      {L"", false},         {L".con", false},    {L"NULL", false},     {L"AUXILIARY.png", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDeviceFileName(c.name), c.device) << CString(c.name).ToUtf8();
}
