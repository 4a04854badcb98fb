// What a squad's and a competition's ends leave behind in VK2.exe under Wine, on the real engine
// library and the emulated unit, driven from outside as the user would: a squad shot to its end
// on an ordinary layout, its notice clicked for the members' results, its credits charged or,
// with the access file read-only, owed and named; a shooter deleted while the competition panel
// lists him; VK2 closed while a rifle target or a competition's walk runs, and what its settings
// file then keeps. VK2's dialogs and boxes are its own, pressed from here.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/crc32.h"
#include "data_folder_aside.h"
#include "platform/testing/dialog_harness.h"
#include "vk2_driving.h"

namespace {

using vk2drive::IsArming;
using vk2drive::IsLaunch;
using vk2drive::IsPlay;
using vk2drive::Vk2Process;
using vk2drive::WaitFor;

// Three shooters, each with his own shotgun; Ann has a rifle too.
const char kShooters[] =
    "User name: Ann\r\nUserID: 1\r\nUser eye height: 1.6500\r\nGun name: Miroku\r\nBarrel length: 0.7600\r\n"
    "GunID: 1\r\n---Gun---\r\nGun name: Anschutz\r\nGunID: 2\r\nGunType: 1\r\n"
    "User name: Bob\r\nUserID: 2\r\nUser eye height: 1.7000\r\nGun name: Sidelock\r\nBarrel length: 0.7100\r\n"
    "GunID: 3\r\n"
    "User name: Cleo\r\nUserID: 3\r\nUser eye height: 1.6000\r\nGun name: Pump\r\nBarrel length: 0.6600\r\n"
    "GunID: 4\r\n";

// The window beyond the screen's edge (the display is shared with other tests), no release delay,
// no spoken scores.
const std::string kIni =
    "ShooterToWall=3.5\r\nWindowLeft=3000\r\nWindowTop=0\r\nWindowWidth=900\r\nWindowHeight=700\r\n"
    "SuppressWarnings=1\r\nProjectionSetup=1\r\nSoftwareRendering=0\r\nTarget=1\r\nTrapDelay=0\r\n"
    "RandomLaunchDelay=0\r\nVoiceReleaseDelay=0\r\nSpeechLevel=0\r\nViewState=3\r\nSideBarState=4\r\n";

// The user-access file as a venue without passwords keeps it (access control off): the
// administrator's record and a record each for Ann (1) and Bob (2), nothing shot nor owed.
std::string AccessFileOfTwo() {
  std::uint8_t blocks[4][64] = {};
  auto put = [&](int block, int at, std::uint32_t value) { std::memcpy(&blocks[block][at], &value, 4); };
  put(0, 0, 0x566B5530);  // the magic; access control off
  put(0, 56, vk::Crc32Update(0xFFFFFFFFu, blocks[0], 56));
  put(1, 4, 2);  // the administrator
  put(2, 0, 1);  // Ann
  put(3, 0, 2);  // Bob
  return std::string(reinterpret_cast<const char*>(blocks), sizeof blocks);
}

// "usage/owing" of a shooter's record in the access file as VK2 left it; "-" without one.
std::string Counters(std::int32_t userId) {
  const std::string file = vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"velkora.dua");
  for (size_t at = 64; at + 64 <= file.size(); at += 64) {
    std::int32_t id = 0, level = 0, owing = 0, usage = 0;
    std::memcpy(&id, file.data() + at, 4);
    std::memcpy(&level, file.data() + at + 4, 4);
    if (id != userId || level == 2) continue;
    std::memcpy(&owing, file.data() + at + 24, 4);
    std::memcpy(&usage, file.data() + at + 28, 4);
    return std::to_string(usage) + "/" + std::to_string(owing);
  }
  return "-";
}

// A record of VK2's memory for a message whose lParam points to one (a pointer of this process
// means nothing there): written before the message, read back after it.
class RemoteRecord {
 public:
  RemoteRecord(HWND window, size_t size) : m_size(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    m_process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (m_process != nullptr)
      m_address = VirtualAllocEx(m_process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteRecord() {
    if (m_address != nullptr) VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
    if (m_process != nullptr) CloseHandle(m_process);
  }
  RemoteRecord(const RemoteRecord&) = delete;
  RemoteRecord& operator=(const RemoteRecord&) = delete;
  char* At(size_t offset) const { return static_cast<char*>(m_address) + offset; }
  bool Write(const void* data, size_t size, size_t offset = 0) const {
    return m_address != nullptr && offset + size <= m_size &&
           WriteProcessMemory(m_process, At(offset), data, size, nullptr) != FALSE;
  }
  bool Read(void* data, size_t size, size_t offset = 0) const {
    return m_address != nullptr && offset + size <= m_size &&
           ReadProcessMemory(m_process, At(offset), data, size, nullptr) != FALSE;
  }

 private:
  size_t m_size;
  HANDLE m_process = nullptr;
  void* m_address = nullptr;
};

// A tab's text, asked of the tab control in VK2's process.
std::string TabText(HWND tabs, int index) {
  constexpr int kChars = 128;
  RemoteRecord remote(tabs, sizeof(TCITEMW) + kChars * sizeof(wchar_t));
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(TCITEMW)));
  item.cchTextMax = kChars;
  const wchar_t none = 0;
  DWORD_PTR answer = 0;
  if (!remote.Write(&item, sizeof item) || !remote.Write(&none, sizeof none, sizeof(TCITEMW)) ||
      !SendMessageTimeoutW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.At(0)),
                           SMTO_ABORTIFHUNG, 10000, &answer))
    return "";
  wchar_t text[kChars] = L"";
  remote.Read(text, sizeof text, sizeof(TCITEMW));
  text[kChars - 1] = 0;
  char utf8[3 * kChars] = "";
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

// A tab clicked as the user clicks it: in the middle of its rectangle.
bool ClickTab(HWND tabs, int index) {
  RemoteRecord remote(tabs, sizeof(RECT));
  DWORD_PTR answer = 0;
  RECT r{};
  if (!SendMessageTimeoutW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote.At(0)),
                           SMTO_ABORTIFHUNG, 10000, &answer) ||
      answer == 0 || !remote.Read(&r, sizeof r))
    return false;
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at) && PostMessageW(tabs, WM_LBUTTONUP, 0, at);
}

// The side panel's notice shown now (a message pane of VK2's forms that is visible), or null.
HWND ShownNotice(HWND frame) {
  return vk2drive::FindChild(frame, [](HWND w) {
    wchar_t name[64] = L"";
    GetClassNameW(w, name, 64);
    return std::wstring(name) == L"PANELMESSAGECLASSNAME" && IsWindowVisible(w);
  });
}

// A box of VK2's shown now with that caption (a dialog holding a box's text; not the dialog
// `over`, which may have the same caption), or null; its text.
HWND ShownBox(HWND frame, const std::wstring& caption, std::string* text = nullptr, HWND over = nullptr) {
  for (HWND w : vk2drive::ShownWindowsOfProcess(frame)) {
    wchar_t name[16] = L"", title[128] = L"";
    GetClassNameW(w, name, 16);
    GetWindowTextW(w, title, 128);
    if (w == over || std::wstring(name) != L"#32770" || caption != title || GetDlgItem(w, 0xFFFF) == nullptr) continue;
    if (text != nullptr) *text = vk2drive::WindowTextOf(GetDlgItem(w, 0xFFFF));
    return w;
  }
  return nullptr;
}

void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// The exercise form, the squad's side panel: the dialog of the round (1291), the lamp (1522) and
// the shooter (1044).
HWND ExerciseFormOf(HWND frame) {
  const HWND round = vk2drive::FindChild(frame, [](HWND w) {
    const HWND parent = GetParent(w);
    return GetDlgCtrlID(w) == 1291 && GetDlgItem(parent, 1522) != nullptr && GetDlgItem(parent, 1044) != nullptr;
  });
  return round != nullptr ? GetParent(round) : nullptr;
}

// The entries of a combo box of VK2's, joined by '|'.
std::string ComboEntries(HWND combo) {
  std::string entries;
  const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    wchar_t text[128] = L"";
    if (SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 128) continue;
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    char utf8[400] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    entries += (entries.empty() ? "" : "|") + std::string(utf8);
  }
  return entries;
}

// A settings line of velkora.ini as VK2 left it ("Key=value"), empty without one.
std::string IniLine(const std::string& key) {
  const std::string ini = vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"velkora.ini");
  const size_t at = ini.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  const size_t end = ini.find_first_of("\r\n", at + 1);
  return ini.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// Pixels of a window as the screen shows it (the window moved onto the screen first), kept as a
// picture in "screenshots"; false when they could not be read.
bool Screenshot(HWND window, const std::string& name, std::vector<unsigned>& pixels, int& width, int& height) {
  SetWindowPos(window, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  CreateDirectoryA("screenshots", nullptr);
  return vk2drive::ScreenPixels(window, pixels, width, height) &&
         vk::testing::WritePng("screenshots\\" + name, width, height, pixels.data());
}

class Vk2SessionEnds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
  }
  static void TearDownTestSuite() { WSACleanup(); }

  // VK2 started on the layout given (written into the install's layouts), with the data folder's
  // files; its own dialogs, pressed from here, unless answers are given.
  void Start(const std::string& layoutLines, const std::string& extraIni,
             std::vector<std::pair<std::wstring, std::string>> files, bool ownDialogs = true) {
    install = vk2drive::MakeUnitInstall(L"ends");
    ASSERT_TRUE(vk2drive::WriteFileBytes(install + L"Layouts4\\one-target.wdf", OneTargetLayout(layoutLines)));
    // The settings name the start layout by its file name, in the install's layouts.
    files.push_back({L"velkora.ini", kIni + "WDFName=one-target.wdf\r\n" + extraIni});
    files.push_back({L"velkora.usf", kShooters});
    ASSERT_TRUE(vk2drive::FillDataFolder(files));
    vk2.ownDialogs = ownDialogs;
    ASSERT_TRUE(vk2.Start(install));
    ASSERT_TRUE(vk2.WaitUntilReady());
  }

  std::string OneTargetLayout(const std::string& lines) const { return vk2drive::OneTargetLayout(install, lines); }

  // The squad of the squad file chosen in the squad list and signed in (access control off: every
  // member ready at once); its session starts and its first target waits for the call.
  void StartSquad() {
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32898, 0));
    HWND list = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (list = vk2drive::ShownDialogWith(vk2.window, L"Squads", 1186)) != nullptr; }, 60000, 50));
    ASSERT_TRUE(vk2drive::SelectListRow(GetDlgItem(list, 1186), 0));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(list, IDOK)) != FALSE; }, 10000, 20));
    Press(list, IDOK);
    HWND login = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (login = vk2drive::ShownDialogWith(vk2.window, L"Squad login", 1354)) != nullptr; }, 60000, 50));
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(login, IDOK)) != FALSE; }, 10000, 20));
    Press(login, IDOK);
    ASSERT_TRUE(vk2.WaitForArmedOnHeldClock(120000)) << Log();
  }

  // The shooter whose turn it is shoots the target waiting for the call: a shot at tick 30 of the
  // clay's flight. With next given, the next member's target is then played and armed.
  void ShootSquadTarget(const std::string& shooter, const char* next) {
    const HWND form = ExerciseFormOf(vk2.window);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(vk2drive::WindowTextOf(GetDlgItem(form, 1044)), shooter);
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    ASSERT_EQ(vk2.Unit("spot 1 xy 356 292 at 30"), "ok\n.\n");
    ASSERT_EQ(vk2.Unit("call"), "ok\n.\n");
    if (next == nullptr) return;
    // The next target: played after the launch, armed for the call, its shooter on the form.
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<std::string> log = vk2.UnitLog();
          const int launch = Find(log, IsLaunch);
          const int play = launch < 0 ? -1 : Find(log, IsPlay, launch + 1);
          return play >= 0 && Find(log, IsArming, play + 1) >= 0 &&
                 vk2drive::WindowTextOf(GetDlgItem(form, 1044)) == next && vk2.ArmedOnHeldClock();
        },
        180000, 100))
        << Log();
  }

  // The notice shown once the squad has finished, and its text.
  HWND WaitForNotice(std::string& text) {
    HWND notice = nullptr;
    WaitFor(
        [&] {
          notice = ShownNotice(vk2.window);
          text = notice != nullptr ? vk2drive::WindowTextOf(notice) : "";
          return notice != nullptr && !text.empty();
        },
        180000, 100);
    return notice;
  }

  static int Find(const std::vector<std::string>& log, bool (*match)(const std::string&), int from = 0) {
    return vk2drive::FindLine(log, match, from);
  }
  std::string Log() const { return vk2drive::UnitLogText(vk2); }

  // A competition of key on the one-target layout handed over to the running VK2 in a package, as
  // a second start hands one over: chosen in the list it opens and started from its introduction
  // (Start without Shift), so that the view walks the layout to the stand.
  void StartCompetitionWalk(std::uint32_t key, const std::string& lines = "") {
    const std::string layout = OneTargetLayout(lines);
    ASSERT_FALSE(layout.empty());
    const HWND intro = vk2drive::HandOverCompetition(vk2.window, install, key, layout);
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(vk2.Unit("log clear"), "ok\n.\n");
    Press(intro, 1001);
    // The walk plays the target into the unit.
    ASSERT_TRUE(WaitFor([&] { return Find(vk2.UnitLog(), IsPlay) >= 0; }, 120000, 50)) << Log();
  }

  std::wstring install;
  Vk2Process vk2;
};

// The results dialog's title (section "Results", message 2).
const wchar_t kResultsCaption[] = L"Session results";

const char kPair[] = "Squad name: Pair\r\nMember: Ann\r\nTarget: 0\r\nMember: Bob\r\nTarget: 0\r\n";

// A squad of two shoots the one-target layout (an ordinary layout: no grouped shots): Ann, then
// Bob, and the squad has finished. The side panel's notice says so; clicked, it opens the
// members' results: a tab for each with his name, each page counting the one shot he fired. The
// squad's targets are charged to their records in the access file, one each.
TEST_F(Vk2SessionEnds, ASquadShotToItsEndShowsEachMembersResultsFromItsNotice) {
  Start("", "", {{L"velkora.sqd", kPair}, {L"velkora.dua", AccessFileOfTwo()}});
  ASSERT_FALSE(HasFatalFailure());
  StartSquad();
  ASSERT_FALSE(HasFatalFailure());
  ShootSquadTarget("Ann", "Bob");
  ASSERT_FALSE(HasFatalFailure());
  ShootSquadTarget("Bob", nullptr);
  ASSERT_FALSE(HasFatalFailure());

  std::string text;
  const HWND notice = WaitForNotice(text);
  ASSERT_NE(notice, nullptr) << Log();
  EXPECT_EQ(text, vk2drive::RootMessage(vk2.window, 691));
  EXPECT_EQ(Counters(1), "1/1");
  EXPECT_EQ(Counters(2), "1/1");

  // The notice clicked: the results, one tab for each member.
  PostMessageW(notice, WM_LBUTTONUP, 0, MAKELPARAM(20, 10));
  HWND results = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] { return (results = vk2drive::ShownDialogWith(vk2.window, kResultsCaption, 1313)) != nullptr; }, 60000, 50));
  const HWND tabs = GetDlgItem(results, 1313);
  ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(TabText(tabs, 0), "Ann");
  EXPECT_EQ(TabText(tabs, 1), "Bob");
  // Each page counts its member's shot: a kill or a miss.
  EXPECT_EQ(vk2drive::WindowTextOf(GetDlgItem(results, 1378)), "1");
  const std::string annKills = vk2drive::WindowTextOf(GetDlgItem(results, 1376));
  EXPECT_TRUE(annKills == "0" || annKills == "1") << annKills;
  std::vector<unsigned> pixels;
  int width = 0, height = 0;
  EXPECT_TRUE(Screenshot(results, "squad_results_vk2_ann.png", pixels, width, height));
  // The print and PDF buttons are there to be used.
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(results, 1001)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(results, 1002)));
  SetDlgItemTextW(results, 1378, L"");
  ASSERT_TRUE(ClickTab(tabs, 1));
  EXPECT_TRUE(WaitFor([&] { return vk2drive::WindowTextOf(GetDlgItem(results, 1378)) == "1"; }, 10000, 20));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  // The page as the user sees it: Bob's tab in front, the figures drawn.
  std::vector<unsigned> bob;
  EXPECT_TRUE(Screenshot(results, "squad_results_vk2_bob.png", bob, width, height));
  EXPECT_NE(bob, pixels) << "Bob's page looks as Ann's";
  Press(results, IDOK);
  EXPECT_TRUE(
      WaitFor([&] { return vk2drive::ShownDialogWith(vk2.window, kResultsCaption, 1313) == nullptr; }, 30000, 50));
  EXPECT_EQ(vk2.End(), 1u);
  // Charged once: the close settles nothing more.
  EXPECT_EQ(Counters(1), "1/1");
  EXPECT_EQ(Counters(2), "1/1");
}

// The access file read-only while the squad shoots: at its end the credits cannot be written.
// The box names both shooters, their targets and the error; Retry finds the file still read-only,
// Cancel keeps the targets owed, and the notice says they are. The file is as it was. Once it may
// be written again, VK2's close charges what is owed, each target exactly once.
TEST_F(Vk2SessionEnds, CreditsThatCannotBeWrittenStayOwedAndAreChargedOnceTheFileMayBeWritten) {
  Start("", "", {{L"velkora.sqd", kPair}, {L"velkora.dua", AccessFileOfTwo()}});
  ASSERT_FALSE(HasFatalFailure());
  const std::wstring access = vk2drive::DataFolder() + L"velkora.dua";
  const std::string before = vk2drive::ReadFileBytes(access);
  StartSquad();
  ASSERT_FALSE(HasFatalFailure());
  ShootSquadTarget("Ann", "Bob");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(SetFileAttributesW(access.c_str(), FILE_ATTRIBUTE_READONLY));
  ShootSquadTarget("Bob", nullptr);
  ASSERT_FALSE(HasFatalFailure());

  const std::wstring caption = L"Squad credits";
  std::string text;
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = ShownBox(vk2.window, caption, &text)) != nullptr; }, 180000, 100)) << Log();
  std::printf("the box: %s\n", text.c_str());
  EXPECT_NE(text.find("Ann, 1 targets"), std::string::npos) << text;
  EXPECT_NE(text.find("Bob, 1 targets"), std::string::npos) << text;
  EXPECT_NE(text.find("velkora.dua"), std::string::npos) << text;
  EXPECT_NE(text.find("(error 5)"), std::string::npos) << text;
  // Retry: still read-only, the same box again.
  Press(box, IDRETRY);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 30000, 50));
  std::string again;
  ASSERT_TRUE(WaitFor([&] { return (box = ShownBox(vk2.window, caption, &again)) != nullptr; }, 60000, 50));
  EXPECT_EQ(again, text);
  Press(box, IDCANCEL);

  std::string notice;
  ASSERT_NE(WaitForNotice(notice), nullptr);
  EXPECT_EQ(notice, vk2drive::RootMessage(vk2.window, 694));
  EXPECT_EQ(vk2drive::ReadFileBytes(access), before);
  EXPECT_EQ(ShownBox(vk2.window, caption), nullptr);

  // Writable again: the close charges what is owed, once.
  ASSERT_TRUE(SetFileAttributesW(access.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(vk2.End(), 1u);
  EXPECT_EQ(Counters(1), "1/1");
  EXPECT_EQ(Counters(2), "1/1");
}

// A competition takes its name (its layout's title, "Club Cup") as the layout's name: once it is
// opened, the frame's title and the layout's name VK2 gives are the competition's, not the
// imported file's ("club-cup.wdf").
TEST_F(Vk2SessionEnds, ACompetitionsNameIsTheLayoutsName) {
  Start("", "", {});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(vk2.Status().find("L:One target\n"), std::string::npos) << vk2.Status();
  StartCompetitionWalk(81, "#NAME Club Cup\n");
  ASSERT_FALSE(HasFatalFailure());
  const std::string status = vk2.Status();
  EXPECT_NE(status.find("L:Club Cup\n"), std::string::npos) << status;
  std::string title = vk2drive::RootMessage(vk2.window, 2);
  ASSERT_NE(title.find("!1"), std::string::npos) << title;
  title.replace(title.find("!1"), 2, "Club Cup");
  EXPECT_EQ(vk2drive::WindowTextOf(vk2.window), title);
}

// A shooter the competition panel lists is deleted while the view walks to the stand (the users
// command, its dialog's delete answered Yes): the panel's shooter list no longer holds him, and
// the entry where he stood chosen in it makes the shooter listed there now current. VK2 runs on and
// ends as it should.
TEST_F(Vk2SessionEnds, AShooterDeletedWhileTheCompetitionPanelListsHimLeavesIt) {
  // Access control off: the users command asks no password.
  Start("", "", {{L"velkora.dua", AccessFileOfTwo()}});
  ASSERT_FALSE(HasFatalFailure());
  StartCompetitionWalk(82);
  ASSERT_FALSE(HasFatalFailure());
  const HWND panel = vk2drive::CompetitionPanelOf(vk2.window);
  ASSERT_NE(panel, nullptr);
  const HWND shooters = GetDlgItem(panel, 1044);
  ASSERT_EQ(ComboEntries(shooters), "Ann|Bob|Cleo");

  ASSERT_TRUE(PostMessageW(vk2.window, WM_COMMAND, 32782, 0));
  HWND users = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (users = vk2drive::ShownDialogWith(vk2.window, L"Shooters", 1149)) != nullptr; },
                      60000, 50));
  ASSERT_TRUE(vk2drive::SelectListRow(GetDlgItem(users, 1149), 1));
  ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(users, 1156)) != FALSE; }, 10000, 20));
  Press(users, 1156);
  std::string question;
  HWND box = nullptr;
  ASSERT_TRUE(
      WaitFor([&] { return (box = ShownBox(vk2.window, L"Shooters", &question, users)) != nullptr; }, 30000, 50));
  EXPECT_EQ(question, "Delete the shooter Bob?");
  Press(box, IDYES);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 30000, 50));
  Press(users, IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(users); }, 30000, 50));
  EXPECT_EQ(vk2drive::ReadFileBytes(vk2drive::DataFolder() + L"velkora.usf").find("Bob"), std::string::npos);

  // The panel lists who is left; the entry Bob had is Cleo's now.
  EXPECT_TRUE(WaitFor([&] { return ComboEntries(shooters) == "Ann|Cleo"; }, 30000, 50)) << ComboEntries(shooters);
  SendMessageW(shooters, CB_SETCURSEL, 1, 0);
  PostMessageW(panel, WM_COMMAND, MAKEWPARAM(1044, CBN_SELCHANGE), reinterpret_cast<LPARAM>(shooters));
  std::string status;
  EXPECT_TRUE(vk2.WaitForStatusWith("U:Cleo\nG:Pump\n", status)) << status;
  EXPECT_FALSE(vk2.Ended());
  EXPECT_EQ(vk2.End(), 1u);
}

// VK2 closed while a rifle target runs: the rifle target gives the shooter's shotgun back before
// the settings are written, so the next start begins with it, as after a rifle target stopped.
TEST_F(Vk2SessionEnds, ClosedDuringARifleTargetTheSettingsKeepTheShootersGun) {
  vk2.answers = vk2drive::DataFolder() + L"answers.txt";
  Start("", "AlignBeforeRifleTarget=0\r\nInitialUserName=Ann\r\nInitialGunName=Miroku\r\n",
        {{L"answers.txt", "334\t1\r\n"}}, false);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(vk2.Status().find("G:Miroku"), std::string::npos) << vk2.Status();
  ASSERT_EQ(vk2.Command(32999), "OK");
  std::string status;
  ASSERT_TRUE(vk2.WaitForStatusWith("G:Anschutz", status)) << status << vk2.Boxes();
  EXPECT_EQ(vk2.End(), 1u);
  EXPECT_EQ(IniLine("InitialUserName"), "InitialUserName=Ann");
  EXPECT_EQ(IniLine("InitialGunName"), "InitialGunName=Miroku");
  EXPECT_EQ(vk2.Boxes().find("box\t"), std::string::npos) << vk2.Boxes();
}

// VK2 closed while a competition's view walks to the stand: the competition gives back what it
// borrowed before the settings are written: the automatic release interval it switched off (3 s)
// and the layout it replaced; the shooter keeps his gun.
TEST_F(Vk2SessionEnds, ClosedDuringACompetitionsWalkTheSettingsKeepTheAutomaticRelease) {
  Start("", "AutoReleaseInterval=3\r\nInitialUserName=Ann\r\nInitialGunName=Miroku\r\n", {});
  ASSERT_FALSE(HasFatalFailure());
  StartCompetitionWalk(83);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(vk2drive::CompetitionPanelOf(vk2.window), nullptr);
  EXPECT_EQ(vk2.End(), 1u);
  EXPECT_EQ(IniLine("AutoReleaseInterval"), "AutoReleaseInterval=3.0000");
  EXPECT_EQ(IniLine("InitialGunName"), "InitialGunName=Miroku");
  // The layout the package's import opened as the start layout, before the competition borrowed it.
  EXPECT_EQ(IniLine("WDFName"), "WDFName=club-cup.wdf.comp");
}

}  // namespace
