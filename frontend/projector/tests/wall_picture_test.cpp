// Where wall and game pictures are found, the trap houses' choices, and the view's wall picture.
#include <gtest/gtest.h>

#include <set>

#include "foundation/app_data.h"
#include "projector/wall_picture.h"
#include "projector_test_support.h"

namespace vk::testing {
namespace {

// Both folder paths end in a backslash, and the flag is wideScreen, off here; the canvas test
// turns it on in a copy.
const WallPictureFolders kFolders{L"C:\\VK\\", L"C:\\Data\\Velkora\\", false};

TEST(WallPicture, LooksInTheFourFoldersInOrder) {
  struct Case {
    const char* name;
    const wchar_t* picture;
    // The only files the existence check reports, so a case decides which folder wins without
    // touching the disk.
    std::set<std::wstring> existing;
    PictureNameSource source;
    const wchar_t* expected;
  };
  const auto user = PictureNameSource::kUserSettings;
  const auto layout = PictureNameSource::kLayoutFile;
  // Cases that list two files fix which folder wins; those that list one prove that the search
  // goes on past folders without it. An empty set forces the fallback, and the expected path then
  // shows what is left of the name: win.ini alone from ..\..\Windows\win.ini, but the whole of
  // Views\wall.jpg.
  const Case cases[] = {
      {"layouts folder first",
       L"wall.jpg",
       {L"C:\\VK\\Layouts4\\wall.jpg", L"C:\\VK\\Images\\wall.jpg"},
       layout,
       L"C:\\VK\\Layouts4\\wall.jpg"},
      {"images next", L"wall.jpg", {L"C:\\VK\\Images\\wall.jpg"}, layout, L"C:\\VK\\Images\\wall.jpg"},
      {"imported views before imported",
       L"wall.jpg",
       {L"C:\\Data\\Velkora\\Imported\\wall.jpg", L"C:\\Data\\Velkora\\Imported\\Views\\wall.jpg"},
       layout,
       L"C:\\Data\\Velkora\\Imported\\Views\\wall.jpg"},
      {"imported last",
       L"wall.jpg",
       {L"C:\\Data\\Velkora\\Imported\\wall.jpg"},
       layout,
       L"C:\\Data\\Velkora\\Imported\\wall.jpg"},
      {"none: the data folder", L"wall.jpg", {}, layout, L"C:\\Data\\Velkora\\wall.jpg"},
      {"a user's path as it stands", L"D:\\Pictures\\wall.jpg", {}, user, L"D:\\Pictures\\wall.jpg"},
      {"a user's network path", L"\\\\server\\share\\wall.jpg", {}, user, L"\\\\server\\share\\wall.jpg"},
      {"a layout's drive letter: its file name only",
       L"D:\\Pictures\\wall.jpg",
       {L"C:\\VK\\Images\\wall.jpg"},
       layout,
       L"C:\\VK\\Images\\wall.jpg"},
      {"a layout's network path", L"\\\\server\\share\\wall.jpg", {}, layout, L"C:\\Data\\Velkora\\wall.jpg"},
      {"a layout's parent folders", L"..\\..\\Windows\\win.ini", {}, layout, L"C:\\Data\\Velkora\\win.ini"},
      {"a layout's sub-folder stays inside", L"Views\\wall.jpg", {}, layout, L"C:\\Data\\Velkora\\Views\\wall.jpg"},
      {"a layout's name of dots only", L"..", {}, layout, L"C:\\Data\\Velkora\\canvas.jpg"},
  };
  for (const Case& c : cases) {
    // The lookup compares whole strings, case included, so a listed file is found only when the
    // resolver builds precisely that spelling.
    const CString path = ResolveWallPicture(c.picture, kFolders, c.source, [&](const CString& p) {
      return c.existing.count(std::wstring(p.GetString())) > 0;
    });
    EXPECT_STREQ(path.GetString(), c.expected) << c.name;
  }
}

// A device's name (a shared layout's "#IMAGE", or a user's own picture) opens nothing, though
// Windows finds the device in every folder: the data folder's canvas stands instead.
TEST(WallPicture, ADevicesNameIsNotOpened) {
  // With a check that says yes to everything, a device name that reached the folder search would
  // come back as a path; the canvas shows that the name alone stopped it.
  const auto everywhere = [](const CString&) { return true; };
  for (const PictureNameSource source : {PictureNameSource::kLayoutFile, PictureNameSource::kUserSettings}) {
    // The names vary how the device is written: bare, lower case with an extension, below a
    // folder, after a parent step, with a space before the extension, and ending in a dollar sign.
    for (const wchar_t* name :
         {L"COM1", L"nul.jpg", L"Views\\Lpt1.png", L"..\\CON", L"D:\\Pictures\\aux .jpg", L"conin$"}) {
      SCOPED_TRACE(CString(name).ToUtf8());
      EXPECT_STREQ(ResolveWallPicture(name, kFolders, source, everywhere).GetString(),
                   L"C:\\Data\\Velkora\\canvas.jpg");
    }
  }
  // Only the last part of a path counts, and only as a whole: a folder called COM9 is accepted,
  // and console.jpg merely begins with a device's name.
  EXPECT_TRUE(PictureNamesDevice(L"C:\\VK\\Images\\Game\\COM9.png"));
  EXPECT_FALSE(PictureNamesDevice(L"C:\\COM9\\wall.jpg"));
  EXPECT_FALSE(PictureNamesDevice(L"console.jpg"));
}

TEST(WallPicture, AnEmptyNameIsTheCanvas) {
  WallPictureFolders folders = kFolders;
  const auto none = [](const CString&) { return false; };
  // The canvas is answered although the check finds no file, and it comes from the install folder,
  // unlike the data folder's canvas that replaces a refused name.
  EXPECT_STREQ(ResolveWallPicture(L"", folders, PictureNameSource::kLayoutFile, none).GetString(),
               L"C:\\VK\\images\\canvas.jpg");
  folders.wideScreen = true;
  EXPECT_STREQ(ResolveWallPicture(L"", folders, PictureNameSource::kLayoutFile, none).GetString(),
               L"C:\\VK\\images\\canvas_wide.jpg");
}

TEST(WallPicture, NamesThatLeaveTheirFolder) {
  struct Case {
    const wchar_t* name;
    bool leaves;
  };
  // Two dots matter only as a whole part of the path: a..b.jpg stays, a\.. leaves. Both kinds of
  // slash separate parts, and C:x.jpg leaves by its drive letter although it has no slash.
  const Case cases[] = {{L"wall.jpg", false},  {L"a\\b.jpg", false}, {L"a..b.jpg", false},     {L"..\\x.jpg", true},
                        {L"a/../x.jpg", true}, {L"C:x.jpg", true},   {L"\\\\srv\\s\\x", true}, {L"/etc/passwd", true},
                        {L"a\\..", true},      {L"", false}};
  for (const Case& c : cases) EXPECT_EQ(PictureNameLeavesFolder(c.name), c.leaves) << std::wstring(c.name).size();
  EXPECT_STREQ(GameImagePath(L"C:\\VK\\", L"duck").GetString(), L"C:\\VK\\Images\\Game\\duck.png");
  EXPECT_STREQ(GameImagePath(L"C:\\VK\\", L"..\\..\\secret").GetString(), L"C:\\VK\\Images\\Game\\secret.png");
}

TEST(TrapHouses, PicturesByHeadingAndStation) {
  struct Case {
    double heading;
    const wchar_t* house;
  };
  // 86 and 94 themselves belong to the centre picture, so the cases sit on both sides of each
  // limit.
  const Case cases[] = {{85, L"images\\traphouseleft.png"},
                        {86, L"images\\traphousecent.png"},
                        {94, L"images\\traphousecent.png"},
                        {95, L"images\\traphouseright.png"}};
  for (const Case& c : cases) EXPECT_STREQ(TrapHousePicture(c.heading), c.house) << c.heading;
  EXPECT_EQ(SkeetTowerTrap(4), 2);
  EXPECT_EQ(SkeetTowerTrap(5), 1);
  // 25 is the first heading with the plain tower picture, and 155 the first that goes back to the
  // other one.
  EXPECT_STREQ(HighTowerPicture(24.9), L"images\\hitowerc.png");
  EXPECT_STREQ(HighTowerPicture(25), L"images\\hitower.png");
  EXPECT_STREQ(LowTowerPicture(155), L"images\\lotowerc.png");
}

TEST(TrapHouses, ASharedHouseOnlyWhenTheTrapsAreClose) {
  PixelPoint mid;
  // 59 pixels apart is just close enough. The middle is cut to whole pixels: (100 + 159) / 2 gives
  // 129.
  ASSERT_TRUE(SharedHouseAnchor(PixelPoint{100, 200}, PixelPoint{159, 210}, mid));
  EXPECT_EQ(mid.x, 129);
  EXPECT_EQ(mid.y, 205);
  EXPECT_FALSE(SharedHouseAnchor(PixelPoint{100, 200}, PixelPoint{160, 210}, mid));
  EXPECT_FALSE(SharedHouseAnchor(PixelPoint{100, 200}, PixelPoint{100, 260}, mid));
  // Equal columns still answer 1, so a projected width is never zero.
  EXPECT_EQ(ProjectedWidthFrom(300, 300), 1);
  EXPECT_EQ(ProjectedWidthFrom(300, 290), 10);
}

TEST(WallPicture, TheViewKeepsThePathAndItsSourceRectangle) {
  ProjectorFixture f;
  // The view resolves names against the app data's folders, so these are set before the first
  // load.
  f.App().installFolder = L"C:\\VK\\";
  f.App().dataFolder = L"C:\\Data\\Velkora\\";
  f.host.files = {L"C:\\VK\\Images\\range.jpg"};
  const PixelRect source{10, 20, 410, 320};
  EXPECT_EQ(f.view->LoadBackgroundImage(L"range.jpg", 12.0, &source, PictureNameSource::kLayoutFile), 1);
  EXPECT_STREQ(f.view->WallPicture().GetString(), L"C:\\VK\\Images\\range.jpg");
  EXPECT_EQ(f.view->WallSource(), source);
  EXPECT_FALSE(f.host.hasCache);  // built again with the picture
  // A missing picture keeps its path and answers 0.
  EXPECT_EQ(f.view->LoadBackgroundImage(L"gone.jpg", 0, nullptr, PictureNameSource::kLayoutFile), 0);
  EXPECT_STREQ(f.view->WallPicture().GetString(), L"C:\\Data\\Velkora\\gone.jpg");
  f.view->SetBackgroundRect(nullptr);
  EXPECT_TRUE(f.view->WallSource().IsEmpty());
}

}  // namespace
}  // namespace vk::testing
