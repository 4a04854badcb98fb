// The configuration object's Windows edge: the system's folders and locale, files on a real
// disk (a test folder below the temporary folder, removed afterwards), the safe save, the
// reports, dates, version resources and help pages.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/date_text.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/file_version_info.h"
#include "foundation/win/message_section.h"
#include "foundation/win/show_help.h"
#include "platform/testing/ui_recorder.h"
#include "memory_platform.h"

namespace {

using vk::testing::UiRecorder;
using vk::testing::Utf8;

using vk::testing::U8;

// A fresh folder below the temporary folder; removed with everything in it at the end.
class TestFolder {
 public:
  // The process number and tick count keep runs apart. The path ends in a backslash, which lets
  // the tests append file names directly and RemoveTree append its search pattern.
  TestFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path.Format(L"%lsvk_config_%lu_%lu\\", temp, GetCurrentProcessId(), GetTickCount());
    CreateDirectoryW(path, nullptr);
  }
  ~TestFolder() { RemoveTree(path); }
  CString path;

 private:
  // Works from the inside out, because RemoveDirectoryW removes only an empty folder. The folder
  // passed in must end in a backslash, so the recursive call adds one.
  static void RemoveTree(const CString& folder) {
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW(folder + L"*", &f);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        CString name = f.cFileName;
        // Without this the walk would go into the folder itself again and up into its parent,
        // deleting files outside the test folder.
        if (name == L"." || name == L"..") continue;
        CString full = folder + name;
        if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full + L"\\");
        } else {
          // DeleteFileW refuses a read-only file, and one of the tests sets that attribute, so it
          // is cleared first.
          SetFileAttributesW(full, FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(full);
        }
      } while (FindNextFileW(h, &f));
      // The open search would still hold the folder, so it is closed before RemoveDirectoryW.
      FindClose(h);
    }
    RemoveDirectoryW(folder);
  }
};

// The real system, with the shared data folder in a test folder.
class TestFolderPlatform : public WindowsAppPlatform {
 public:
  // Only the shared data folder is replaced. The program folder, the file system and the rest stay
  // those of WindowsAppPlatform, so shipped files are still found beside the test program.
  explicit TestFolderPlatform(const CString& common) : m_common(common) {}
  bool CommonDataFolder(CString& folder, CString& problem) override {
    folder = m_common;
    return true;
  }

 private:
  CString m_common;
};

// ASSERT_TRUE needs a void function and leaves only this one, so a test goes on after a failed
// load. The section it fills is shared by all tests, and some of them reset it, so each test that
// needs the texts loads them itself.
void LoadShippedRoot() { ASSERT_TRUE(LoadRootMessageSection(WindowsAppPlatform::Instance().ProgramFolder(), L"eng")); }

TEST(ConfigWin, SystemFoldersAndLocale) {
  WindowsAppPlatform& p = WindowsAppPlatform::Instance();
  CString program = p.ProgramFolder();
  ASSERT_FALSE(program.IsEmpty());
  EXPECT_EQ(program.Right(1), L"\\");
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Cuts as many characters from the program's own path as the folder has and puts the folder in
  // front of the rest. The result equals the path only if the folder is its true beginning.
  EXPECT_EQ(program + CString(self).Mid(program.GetLength()), CString(self));
  EXPECT_NE(GetFileAttributesW(program + L"Messages\\vkeng.cmf"), INVALID_FILE_ATTRIBUTES);

  CString common, problem;
  ASSERT_TRUE(p.CommonDataFolder(common, problem)) << U8(problem);
  DWORD a = GetFileAttributesW(common);
  // Must come before the directory test: INVALID_FILE_ATTRIBUTES has all bits set, so a missing
  // folder would pass as a directory.
  ASSERT_NE(a, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(a & FILE_ATTRIBUTE_DIRECTORY);
  // The expected paths below are built by plain joining, so a separator is added only where the
  // system's folder lacks one.
  CString withSeparator = common.Right(1) == L"\\" ? common : common + L"\\";

  // The one object was built on the system before main.
  EXPECT_EQ(TheAppData.installFolder, program);
  EXPECT_EQ(TheAppData.dataFolder, withSeparator + L"Velkora\\");
  EXPECT_EQ(TheAppData.layoutsFolder, withSeparator + L"Velkora\\Layouts4\\");
  EXPECT_EQ(TheAppData.language.GetLength(), 3) << U8(TheAppData.language);

  EXPECT_GE(p.CurrentYear(), 2024);
  EXPECT_GT(p.UserCountry(), 0);
}

// TheAppData is shared with the other tests, so the setting is saved and put back. The checks are
// EXPECT and not ASSERT so that the last line is reached even when one fails.
TEST(ConfigWin, DialogUnitsFollowTheSetting) {
  UseAppDataSettings();
  const int saved = TheAppData.ImperialMeasures;
  TheAppData.ImperialMeasures = 1;
  EXPECT_FALSE(CDialogHelper().UsesMetricUnits());
  TheAppData.ImperialMeasures = 0;
  EXPECT_TRUE(CDialogHelper().UsesMetricUnits());
  TheAppData.ImperialMeasures = saved;
}

// The operations return 0 or the Windows error number. Copy's last argument says whether an
// existing target may be replaced, and MoveOver takes the target first and the source second.
TEST(ConfigWin, FileOperationsOnDisk) {
  TestFolder dir;
  WinFileSystem fs;
  const CString a = dir.path + L"a.txt", b = dir.path + L"b.txt";
  EXPECT_FALSE(fs.Exists(a));
  EXPECT_EQ(fs.WriteAll(a, "one"), 0);
  std::string bytes;
  ASSERT_TRUE(fs.ReadAll(a, bytes));
  EXPECT_EQ(bytes, "one");
  EXPECT_EQ(fs.Copy(a, b, false), 0);
  EXPECT_EQ(fs.Copy(a, b, false), ERROR_FILE_EXISTS);
  EXPECT_EQ(fs.WriteAll(a, "two"), 0);
  EXPECT_EQ(fs.Copy(a, b, true), 0);
  ASSERT_TRUE(fs.ReadAll(b, bytes));
  EXPECT_EQ(bytes, "two");
  // The long content makes the move visible: b holds the 3 bytes of "two" before it and 200000
  // bytes after it.
  EXPECT_EQ(fs.WriteAll(a, std::string(200000, 'x')), 0);
  EXPECT_EQ(fs.MoveOver(b, a), 0);  // over an existing file
  EXPECT_FALSE(fs.Exists(a));
  ASSERT_TRUE(fs.ReadAll(b, bytes));
  EXPECT_EQ(bytes.size(), 200000u);
  EXPECT_EQ(fs.MoveOver(b, a), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fs.Remove(a), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(fs.WriteAll(dir.path + L"no\\such.txt", "x"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(fs.CreateFolder(dir.path + L"sub\\"), 0);
  EXPECT_EQ(fs.CreateFolder(dir.path + L"sub\\"), 0);  // existing: no error
  // An existing folder counts as success, but a file in its place does not.
  EXPECT_NE(fs.CreateFolder(b), 0);                    // a file of that name
  EXPECT_EQ(fs.WriteAll(dir.path + L"sub\\x.tex", "t"), 0);
  // A folder whose name fits the pattern, to show that ListFiles returns files only.
  EXPECT_EQ(fs.CreateFolder(dir.path + L"sub\\inner.tex\\"), 0);
  auto names = fs.ListFiles(dir.path + L"sub\\", L"*.tex");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(U8(names[0]), "x.tex");
  EXPECT_TRUE(fs.ListFiles(dir.path + L"none\\", L"*").empty());
  EXPECT_EQ(fs.Remove(b), 0);
}

// The offset tells where the appended bytes begin, which is the length to cut back to if they have
// to be undone. The starting value of -7 shows that the call really sets it.
TEST(ConfigWin, AppendsAtTheEndAndCutsBack) {
  TestFolder dir;
  WinFileSystem fs;
  const CString file = dir.path + L"record.dat";
  std::int64_t offset = -7;
  ASSERT_EQ(fs.AppendBytes(file, "abc", &offset), 0);  // made when missing
  EXPECT_EQ(offset, 0);
  // The file holds the 3 bytes of "abc", so "defg" starts at 3, and Truncate to 3 below takes
  // exactly those four bytes away again.
  ASSERT_EQ(AppendWhole(fs, file, "defg", &offset), 0);
  EXPECT_EQ(offset, 3);
  std::string bytes;
  ASSERT_TRUE(fs.ReadAll(file, bytes));
  EXPECT_EQ(bytes, "abcdefg");
  ASSERT_EQ(fs.Truncate(file, 3), 0);
  ASSERT_TRUE(fs.ReadAll(file, bytes));
  EXPECT_EQ(bytes, "abc");
  // A missing file is created but a missing folder is not. The offset is then -1, so the 3 from
  // the earlier append cannot be mistaken for a result.
  EXPECT_EQ(fs.AppendBytes(dir.path + L"no\\such.dat", "x", &offset), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(offset, -1);
  EXPECT_NE(fs.Truncate(dir.path + L"none.dat", 0), 0);
}

// A save has three steps that can fail: write the new bytes to .tmp, keep the old contents as
// .bak, and put the new file in place. The first save has nothing to keep, so it makes no .bak.
// Whichever step fails, the file itself must still hold its previous contents.
TEST(ConfigWin, SafeSaveOnDisk) {
  TestFolder dir;
  WinFileSystem fs;
  const CString file = dir.path + L"velkora.ini";
  ASSERT_TRUE(SaveFileSafely(fs, file, "first").ok());
  EXPECT_FALSE(fs.Exists(file + L".bak"));
  ASSERT_TRUE(SaveFileSafely(fs, file, "second").ok());
  std::string bytes;
  ASSERT_TRUE(fs.ReadAll(file, bytes));
  EXPECT_EQ(bytes, "second");
  ASSERT_TRUE(fs.ReadAll(file + L".bak", bytes));
  EXPECT_EQ(bytes, "first");
  EXPECT_FALSE(fs.Exists(file + L".tmp"));

  // A step the system refuses: a folder where the temporary or the backup file goes.
  struct Case {
    const wchar_t* blocked;
    SaveResult::Step step;
  };
  const Case cases[] = {{L".tmp", SaveResult::WriteTemporary}, {L".bak", SaveResult::KeepPrevious}};
  for (const Case& c : cases) {
    // The earlier saves left a .bak file, and a folder of that name cannot be created while it is
    // there.
    if (fs.Exists(file + L".bak")) fs.Remove(file + L".bak");
    ASSERT_TRUE(CreateDirectoryW(file + c.blocked, nullptr));
    SaveResult r = SaveFileSafely(fs, file, "third");
    EXPECT_EQ(r.step, c.step);
    EXPECT_NE(r.error, 0);
    ASSERT_TRUE(fs.ReadAll(file, bytes));
    EXPECT_EQ(bytes, "second");
    // In the first case the blocking folder itself stands at .tmp, so only a plain file left there
    // counts as a leftover.
    EXPECT_FALSE(GetFileAttributesW(file + L".tmp") != INVALID_FILE_ATTRIBUTES &&
                 !(GetFileAttributesW(file + L".tmp") & FILE_ATTRIBUTE_DIRECTORY));
    RemoveDirectoryW(file + c.blocked);
  }

  // A settings file held open by another program that lets others read it but not replace
  // it: the backup is made, the replacement is refused and reported, the file is as it was.
  HANDLE held = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  SaveResult r = SaveFileSafely(fs, file, "fourth");
  // Closed before the checks, so that a failing ASSERT cannot leave the file held and keep the
  // test folder from being removed.
  CloseHandle(held);
  EXPECT_EQ(r.step, SaveResult::PutInPlace);
  EXPECT_TRUE(r.error == ERROR_SHARING_VIOLATION || r.error == ERROR_ACCESS_DENIED) << r.error;
  ASSERT_TRUE(fs.ReadAll(file, bytes));
  EXPECT_EQ(bytes, "second");
  EXPECT_FALSE(fs.Exists(file + L".tmp"));
  // With the handle gone the same save succeeds, so the refused attempt left nothing behind that
  // blocks the next one.
  EXPECT_TRUE(SaveFileSafely(fs, file, "fourth").ok());
}

// A file the user made read-only is never replaced (Windows refuses, and the file system refuses
// likewise where Wine would replace it); the backup made of it is a plain file, so that once the
// file is writable again the next save goes through.
TEST(ConfigWin, AReadOnlyFileIsNotReplacedAndItsBackupIsNotReadOnly) {
  TestFolder dir;
  WinFileSystem fs;
  const CString file = dir.path + L"velkora.dua";
  ASSERT_TRUE(SaveFileSafely(fs, file, "first").ok());
  ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_READONLY));
  // The second round is the one that tests the backup: it has to replace the .bak of the first. If
  // that copy had kept the read-only attribute, the save would stop at KeepPrevious instead of
  // PutInPlace.
  for (const char* bytes : {"second", "third"}) {
    const SaveResult r = SaveFileSafely(fs, file, bytes);
    EXPECT_EQ(r.step, SaveResult::PutInPlace) << bytes;
    EXPECT_EQ(r.error, ERROR_ACCESS_DENIED) << bytes;
    std::string held;
    ASSERT_TRUE(fs.ReadAll(file, held));
    EXPECT_EQ(held, "first");
    EXPECT_FALSE(fs.Exists(file + L".tmp"));
    // A missing .bak fails here too, because INVALID_FILE_ATTRIBUTES includes the read-only bit.
    EXPECT_EQ(GetFileAttributesW(file + L".bak") & FILE_ATTRIBUTE_READONLY, 0u) << bytes;
  }
  // The refusal comes from MoveOver itself and does not depend on the steps of a safe save.
  EXPECT_EQ(fs.MoveOver(file, file + L".bak"), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesW(file, FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(SaveFileSafely(fs, file, "fourth").ok());
  std::string bytes;
  ASSERT_TRUE(fs.ReadAll(file, bytes));
  EXPECT_EQ(bytes, "fourth");
}

// Follows a first start and then a second one on the same folder. BuildFilePaths comes before any
// reading or writing, since it sets the paths that those use. ReadIniFile returns false at first
// because no settings file exists yet.
TEST(ConfigWin, StartUpOnAFreshDataFolder) {
  TestFolder dir;
  TestFolderPlatform platform(dir.path);
  CAppData a(platform);
  a.SetDefaults(2);
  a.BuildFilePaths();
  EXPECT_EQ(a.dataFolder, dir.path + L"Velkora\\");
  EXPECT_FALSE(a.ReadIniFile());
  ASSERT_TRUE(a.WriteIniFile().ok());
  ASSERT_TRUE(a.ReadEquipmentFile());  // the shipped file, copied from the program's folder
  EXPECT_EQ(a.pellets.size(), 19u);
  EXPECT_EQ(a.chokes.size(), 7u);
  ASSERT_NE(a.cartridges, nullptr);
  EXPECT_EQ(a.cartridges->records.size(), 9u);
  ASSERT_TRUE(a.WriteEquipmentFile().ok());
  std::string shipped, saved;
  ASSERT_TRUE(platform.Files().ReadAll(a.InstallFilePath(L"velkora.ccc"), shipped));
  ASSERT_TRUE(platform.Files().ReadAll(a.equipmentFile, saved));
  // Reading the shipped equipment file and writing it back unchanged must give the same bytes, so
  // nothing is lost or reformatted on the way.
  EXPECT_EQ(saved, shipped);

  a.Zoom = 33;
  ASSERT_TRUE(a.WriteIniFile().ok());
  // This object shares only the platform and its folder with the first, so the Zoom of 33 has to
  // travel through the settings file.
  CAppData b(platform);
  b.SetDefaults(2);
  b.BuildFilePaths();
  EXPECT_TRUE(b.ReadIniFile());
  EXPECT_EQ(b.Zoom, 33);
  // This was the second save of the settings, so there were previous contents to keep, and the
  // temporary file has been moved into place.
  EXPECT_NE(GetFileAttributesW(a.settingsFile + L".bak"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(a.settingsFile + L".tmp"), INVALID_FILE_ATTRIBUTES);
}

// The failure and the damaged lines are made up by hand, so only the wording, caption and icon are
// tested and no file is touched. UiRecorder has to exist before the reports are made, because it
// collects the boxes.
TEST(ConfigWin, ReportsAreShownWithTheMessageFilesTexts) {
  LoadShippedRoot();
  UiRecorder ui;
  SaveResult r;
  r.step = SaveResult::KeepPrevious;
  r.error = 5;
  r.path = L"C:\\data\\velkora.ini";
  r.stepPath = L"C:\\data\\velkora.ini.bak";
  WindowsAppPlatform::Instance().ReportSaveFailure(r);
  std::vector<FileLineProblem> problems = {{12, FileLineProblem::TooFewValues, L"Cyl, 20"},
                                           {30, FileLineProblem::OutsideLists, L"junk"}};
  WindowsAppPlatform::Instance().ReportDamagedLines(L"C:\\data\\velkora.ccc", problems);
  auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Utf8(boxes[0].text),
            "C:\\data\\velkora.ini could not be saved: the previous contents could not be kept as "
            "C:\\data\\velkora.ini.bak.\n\nThe file still holds what it held before. (Error 5)");
  EXPECT_EQ(Utf8(boxes[0].caption), "Velkora");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(Utf8(boxes[1].text),
            "Some lines of C:\\data\\velkora.ccc could not be read as they stand:\n\n"
            "Line 12 (values are missing and were taken as 0): Cyl, 20\n"
            "Line 30 (the line belongs to no list and was left out): junk\n\n"
            "Everything else in the file was read.");
  EXPECT_EQ(boxes[1].style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));

  // Without the message file the report still says what happened.
  RootMessageSection.Reset();
  CString plain = WindowsAppPlatform::SaveFailureText(r);
  EXPECT_NE(plain.Find(L"C:\\data\\velkora.ini could not be saved"), -1);
  EXPECT_NE(plain.Find(L"error 5"), -1);
}

// Portable code reaches texts and boxes through the AppPlatform interface. A null section name
// means the root section, and a name such as LayoutShare means a section below it.
TEST(ConfigWin, RootTextsAndBoxesOfPortableCode) {
  LoadShippedRoot();
  UiRecorder ui;
  // The answer is set before the box is shown, and ShowMessageBox must pass it back to its caller.
  ui.Answer(IDNO);
  AppPlatform& platform = WindowsAppPlatform::Instance();
  EXPECT_EQ(platform.SectionText(nullptr, 1).ToUtf8(), "Velkora");
  EXPECT_NE(platform.SectionText(nullptr, 516).Find(L"calibration data are not consistent"), -1);
  EXPECT_EQ(platform.SectionText(L"LayoutShare", 1).ToUtf8(), "Share layout");
  EXPECT_EQ(platform.ShowMessageBox(nullptr, L"Go on?", L"Velkora", msgbox::kYesNo | msgbox::kIconQuestion), IDNO);
  auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Utf8(boxes[0].text), "Go on?");
  // The portable msgbox flags have to arrive as the matching Windows style bits.
  EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  RootMessageSection.Reset();
  // Without a loaded section the caller gets an empty text.
  EXPECT_TRUE(platform.SectionText(nullptr, 1).IsEmpty());
}

// The three times sit at the edges of the twelve-hour clock: 00:05 becomes 12:05 am, 12:00 becomes
// 12:00 pm and 23:59 becomes 11:59 pm. The first format shows the date alone and so stays the same
// for all three.
TEST(ConfigWin, DatesInTheMessageFilesFormats) {
  LoadShippedRoot();
  struct Case {
    WORD hour, minute, second;
    const char* formats[4];
  };
  const Case cases[] = {
      {0, 5, 9, {"21 March 2026", "21/3/2026 00:05", "21 March 2026, 00:05:09", "12:05 am"}},
      {12, 0, 0, {"21 March 2026", "21/3/2026 12:00", "21 March 2026, 12:00:00", "12:00 pm"}},
      {23, 59, 58, {"21 March 2026", "21/3/2026 23:59", "21 March 2026, 23:59:58", "11:59 pm"}},
  };
  for (const Case& c : cases) {
    // The weekday stays 0, as none of the expected texts names it.
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 21;
    t.wHour = c.hour;
    t.wMinute = c.minute;
    t.wSecond = c.second;
    CDateText d;
    d.InitFromSystemTime(t);
    for (UINT n = 1; n <= 4; ++n) EXPECT_EQ(Utf8(d.Format(n)), c.formats[n - 1]) << c.hour << " format " << n;
  }

  // Seconds since 1970 in local time, as the system converts them.
  CDateText d;
  d.InitFromTime(1700000000);  // 2023-11-14 22:13:20 UTC
  SYSTEMTIME utc{}, local{};
  utc.wYear = 2023;
  utc.wMonth = 11;
  utc.wDay = 14;
  utc.wHour = 22;
  utc.wMinute = 13;
  utc.wSecond = 20;
  // The expected fields come from the system's own conversion of the same moment, so the test
  // holds in whatever time zone the computer is set to.
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  EXPECT_EQ(d.time.wYear, local.wYear);
  EXPECT_EQ(d.time.wMonth, local.wMonth);
  EXPECT_EQ(d.time.wDay, local.wDay);
  EXPECT_EQ(d.time.wHour, local.wHour);
  EXPECT_EQ(d.time.wMinute, local.wMinute);
  EXPECT_EQ(d.time.wSecond, local.wSecond);

  // The caller's own section, and a month without a name.
  CMessageSection own;
  // Loaded from the root section, which must therefore still be in place at this point.
  ASSERT_TRUE(own.LoadSubSection(RootMessageSection, L"DateFormats"));
  d.time.wMonth = 13;
  // Format 1 is day, month name and year. Month 13 has no name, so only the two spaces around it
  // remain, as in "14  2023".
  EXPECT_EQ(U8(d.FormatWithSection(own, 1)), std::to_string(d.time.wDay) + "  " + std::to_string(d.time.wYear));
  EXPECT_TRUE(CString(d.Format(99)).IsEmpty());
}

TEST(ConfigWin, VersionInformation) {
  CFileVersionInfo self;
  EXPECT_EQ(U8(self.productName), "Velkora foundation tests");
  EXPECT_EQ(U8(self.productVersion), "4.10.2.7");
  EXPECT_EQ(self.packedVersion, 0x040A0207u);
  EXPECT_EQ(U8(self.fileVersion), "4.0.1.0");
  EXPECT_EQ(U8(self.legalCopyright), "Copyright 2026 Velkora Corporation");
  // This file exists but carries no version resource, while the next path does not exist. Both
  // leave the fields empty and the packed number at 0.
  CFileVersionInfo none(WindowsAppPlatform::Instance().ProgramFolder() + L"Messages\\vkeng.cmf");
  EXPECT_TRUE(none.productName.IsEmpty());
  EXPECT_TRUE(none.productVersion.IsEmpty());
  EXPECT_EQ(none.packedVersion, 0u);
  CFileVersionInfo missing(L"Z:\\no\\such\\program.exe");
  EXPECT_TRUE(missing.fileVersion.IsEmpty());
}

// Takes the place of the system's shell, so no browser starts during the test. The test sets
// browser and result as the answers, and the other fields keep the arguments of the latest call.
// The default of 42 counts as started, since ShellExecute reports success with values above 32.
class RecordingShell : public HelpShell {
 public:
  CString browser;
  std::intptr_t result = 42;
  CString askedFile, program, parameters;
  CString FindBrowser(const CString& file) override {
    askedFile = file;
    return browser;
  }
  std::intptr_t Open(const CString& p, const CString& params) override {
    program = p;
    parameters = params;
    return result;
  }
};

TEST(ConfigWin, HelpPagesOpenInTheBrowserOfTheManual) {
  TestFolder dir;
  WinFileSystem fs;
  fs.CreateFolder(dir.path + L"vkmanual\\");
  fs.CreateFolder(dir.path + L"vkmanual\\eng\\");
  fs.WriteAll(dir.path + L"vkmanual\\eng\\Room.html", "<p>room</p>");
  fs.WriteAll(dir.path + L"vkmanual\\eng\\guide.html", "<p>guide</p>");
  RecordingShell shell;
  // The shell is passed by address and lives only in this test, so null is set again below before
  // it goes out of scope.
  SetHelpShell(&shell);
  UiRecorder ui;

  // There is no fra folder, so the page is taken from the eng one.
  EXPECT_TRUE(ShowHelpPageIn(dir.path, L"fra", fs, L"Room", nullptr, nullptr));
  EXPECT_EQ(shell.askedFile, dir.path + L"vkmanual\\eng\\Room.html");
  EXPECT_EQ(U8(shell.program), "LaunchWinApp.exe");  // no browser found for the page
  EXPECT_EQ(shell.parameters, L"\"file://" + dir.path + L"vkmanual\\eng\\Room.html\"");

  shell.browser = L"C:\\Browser\\browse.exe";
  // No Clays.html exists, so the guide is opened at the anchor of that name.
  EXPECT_TRUE(ShowHelpPageIn(dir.path, L"eng", fs, L"Clays", nullptr, nullptr));
  EXPECT_EQ(shell.program, L"C:\\Browser\\browse.exe");
  EXPECT_EQ(shell.parameters, L"\"file://" + dir.path + L"vkmanual\\eng\\guide.html#Clays\"");

  // A web address is passed on as it stands. The browser for it is still found by asking which
  // program opens the local guide.
  EXPECT_TRUE(ShowHelpPageIn(dir.path, L"eng", fs, nullptr, L"https://share.velkora.com/l?t=x", nullptr));
  EXPECT_EQ(shell.askedFile, dir.path + L"vkmanual\\eng\\guide.html");
  EXPECT_EQ(U8(shell.parameters), "\"https://share.velkora.com/l?t=x\"");
  EXPECT_TRUE(ui.boxes().empty());

  // With 2 as the result the start counts as failed, so the call returns false and a box shows the
  // number and the program.
  shell.result = 2;
  EXPECT_FALSE(ShowHelpPageIn(dir.path, L"eng", fs, L"Room", nullptr, nullptr));
  auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Utf8(boxes[0].text), "ShellExecute returned error 2 running C:\\Browser\\browse.exe");
  EXPECT_EQ(Utf8(boxes[0].caption), "ShowPage");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));

  // No program opens the manual's pages and no launcher starts: the box says what is missing
  // and where the page is, under the program's caption, not the system's error number.
  LoadShippedRoot();
  // The result is still 2, so with no browser found the launcher fails as well. The index page has
  // no file of its own here, so the box names the guide.
  shell.browser.Empty();
  EXPECT_FALSE(ShowHelpPageIn(dir.path, L"eng", fs, L"index", nullptr, nullptr));
  boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  const std::string text = Utf8(boxes[1].text);
  EXPECT_NE(text.find("No program on this computer opens the manual's pages"), std::string::npos) << text;
  EXPECT_NE(text.find(U8(dir.path + L"vkmanual\\eng\\guide.html")), std::string::npos) << text;
  EXPECT_EQ(text.find("ShellExecute"), std::string::npos) << text;
  EXPECT_EQ(Utf8(boxes[1].caption), "Velkora");
  SetHelpShell(nullptr);

  // The system's shell: a program that is not there is not started.
  EXPECT_LE(SystemHelpShell().Open(dir.path + L"nobrowser.exe", L"\"x\""), 31);
  EXPECT_TRUE(SystemHelpShell().FindBrowser(dir.path + L"missing.html").IsEmpty());
}

}  // namespace
