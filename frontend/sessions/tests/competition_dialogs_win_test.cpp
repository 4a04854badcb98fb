// The competition dialogs driven as a user would, over a store of three competitions on the
// Windows file system (one finished with its best score still to send): the finished one given
// back, the choice in the open list, sending to a local HTTPS server that first fails, the export
// read back, the web page, the intro's start and cancel, and the end of a round.
#include "sessions/win/competition_dialogs.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "fake_session_frame.h"
#include "foundation/win/message_section.h"
#include "foundation/win/show_help.h"
#include "foundation/win/win_file_system.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/score_upload.h"
#include "sessions/three_way.h"
#include "sessions/win/competition_win.h"
#include "web_test_support.h"

// The tests build a small store of competitions in a temporary folder, run real modal dialogs over
// it and check what was shown, sent, written or posted. A test that drives a dialog first gives a
// UiRecorder its script and any canned answers, since DoModal does not return until the dialog has
// ended; the results are read afterwards. State shared within a test sits in the fixture: the
// store, the fake frame, the recording shell and the send counters. Helpers talk to the list
// control by window messages, and an owner window collects the commands a dialog posts as it
// closes.
std::shared_ptr<CWorldDefinition> MakeCompetitionTestLayout(CAppData& app);

namespace {

namespace t = vk::testing;

CString CompetitionTestProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

// Stands in for the help shell so that no browser starts. Each Open is kept as program, a space,
// then parameters, and the web page test searches that one string.
class RecordingHelpShell : public HelpShell {
 public:
  std::vector<std::string> opened;
  CString FindBrowser(const CString&) override { return L"browser.exe"; }
  std::intptr_t Open(const CString& program, const CString& parameters) override {
    opened.push_back(program.ToUtf8() + " " + parameters.ToUtf8());
    return 42;
  }
};

// Reads the number stored with a row, not its text. The item starts zeroed, so a row that can't be
// read also gives 0.
LPARAM CompetitionRowValue(HWND dlg, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  ::SendDlgItemMessageW(dlg, IDC_COMPETITION_LIST, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

// LVM_GETITEMTEXTW takes the row in wParam and the column from iSubItem. The buffer holds 199
// characters and the terminator, longer text is cut, and a cell that can't be read gives an empty
// string.
std::string CompetitionCell(HWND dlg, int row, int column) {
  wchar_t text[200] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 200;
  ::SendDlgItemMessageW(dlg, IDC_COMPETITION_LIST, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
  return t::Utf8(text);
}

// Selects as a click would, through the item state. Only the bits named in stateMask change, and
// the list tells the dialog by a notification, which is how OK gets enabled. The pump then handles
// anything that was posted.
void SelectCompetitionRow(HWND dlg, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendDlgItemMessageW(dlg, IDC_COMPETITION_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
  t::PumpMessages();
}

// Sends the dialog the notification a list view gives on a double click, without moving the mouse.
// iItem stays 0, yet the tests expect no choice while nothing is selected and row 1 once that is
// selected, so what counts is the selection.
void DoubleClickCompetitionList(HWND dlg) {
  NMITEMACTIVATE activate{};
  activate.hdr.hwndFrom = ::GetDlgItem(dlg, IDC_COMPETITION_LIST);
  activate.hdr.idFrom = IDC_COMPETITION_LIST;
  activate.hdr.code = NM_DBLCLK;
  ::SendMessageW(dlg, WM_NOTIFY, IDC_COMPETITION_LIST, reinterpret_cast<LPARAM>(&activate));
}

// The commands posted to a window, taken from its queue.
std::vector<WPARAM> PostedCommands(HWND window) {
  // The filter takes WM_COMMAND for this window alone and leaves other messages queued. Reading
  // empties the queue, so a second call returns just what was posted since. It must run on the
  // thread that created the window.
  std::vector<WPARAM> commands;
  MSG msg;
  while (::PeekMessageW(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) commands.push_back(msg.wParam);
  return commands;
}

// Holds all that a dialog needs. The store is declared after files and codePage, whose addresses
// it is given, so it is destroyed before them.
class CompetitionDialogsWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(CompetitionTestProgramFolder(), L"eng"));
    SetHelpShell(&shell);
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The process id keeps test programs running at the same time apart. Tests within one process
    // share the name, so TearDown has to remove the folder before the next SetUp creates it.
    folder.Format(L"%scompetition-dialogs-%lu\\", temp, GetCurrentProcessId());
    ASSERT_EQ(files.CreateFolder(folder), 0);

    CompetitionEnvironment env;
    env.files = &files;
    env.dataFolder = folder;
    env.codePage = &codePage;
    env.randomBytes = SystemRandomBytes;
    // Takes the layout name from the path without opening the file: the text after the last
    // backslash, cut at its first dot, so "Spring cup.wdf.comp" becomes "Spring cup".
    env.readLayoutName = [](const CString& path, CString& name) {
      name = path.Mid(path.ReverseFind(L'\\') + 1);
      name = name.Left(name.Find(L'.'));
      return true;
    };
    // The count goes up before the comparison. With failingSends at 1, the first call (1 <= 1)
    // gets the server's error 500 and the second (2 <= 1 is false) reaches the real path. With 0,
    // no send is made to fail.
    env.sendScores = [this](const CJsonRoot& root) {
      ++sends;
      return ScoreUpload::Send(t::HttpsServer(), sends <= failingSends ? L"/status/500" : kScoreUploadPath, root);
    };
    store = std::make_unique<CCompetitionStore>(env);
    // Key 1 allows one round and has it shot below, so it is finished. Key 2 has shot one of three
    // and key 3 none of five, which the open list shows as "1 / 3" and "0 / 5". Two best scores
    // therefore wait to be sent.
    Add(1, 1, L"Finished cup.wdf.comp");
    Add(2, 3, L"Spring cup.wdf.comp");
    Add(3, 5, L"Summer cup.wdf.comp");
    Shoot(1, 3);
    Shoot(2, 2);

    // Ann is left without a gun on purpose: the intro must offer only Bob. The frame has no
    // current shooter or gun, so the dialog has to make the choice itself. Bob is at index 1.
    CUserDetailsArray& users = Users(frame.settings);
    users.Add(std::make_unique<CUserDetails>(frame.settings, L"Ann"))->UserID = 1;
    CUserDetails* bob = users.Add(std::make_unique<CUserDetails>(frame.settings, L"Bob"));
    bob->UserID = 2;
    auto gun = std::make_unique<CGunDetails>(frame.settings, 0);
    gun->GunID = 7;
    gun->name = L"Over and under";
    bob->guns.Add(std::move(gun));
    frame.hasShooter = false;
    frame.hasGun = false;
    frame.unitSerial = 4242;
    layout = MakeCompetitionTestLayout(frame.settings);
    // The frame gets a raw pointer; the fixture's shared_ptr keeps the layout alive for the whole
    // test.
    frame.layoutToken = layout.get();
  }
  void TearDown() override {
    // The shell is a member of this fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    SetHelpShell(nullptr);
    for (const CString& name : files.ListFiles(folder, L"*")) {
      // DeleteFileW refuses a read-only file, so the attributes are reset first. RemoveDirectoryW
      // in turn needs an empty folder.
      SetFileAttributesW(folder + name, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(folder + name);
    }
    RemoveDirectoryW(folder);
  }

  // The file is written before the store is told of it. Its content is a placeholder, as the name
  // comes from readLayoutName.
  void Add(std::uint32_t key, std::uint32_t rounds, const wchar_t* file) {
    ASSERT_EQ(files.WriteAll(folder + file, "#NAME x\n"), 0);
    CompetitionDefinition d{};
    d.key = key;
    d.roundsAllowed = rounds;
    // The day is exactly ten characters, copied without a terminator; the rest of the structure is
    // already zero.
    std::memcpy(d.closingDay, "31/12/2099", 10);
    ASSERT_TRUE(store->Add(&d, folder + file));
  }
  // Records one round for the competition, with each shot counting one kill, so the score equals
  // kills. A call uses up one allowed round.
  void Shoot(std::uint32_t key, int kills) {
    CShotLog log;
    for (int i = 0; i < kills; ++i) {
      ShotInfo info;
      info.kills = 1;
      log.AddShot(&info, 1, 0);
    }
    ASSERT_TRUE(store->AddScore(key, &log, L"XX-X"));
  }
  // The list loaded afresh; its competition of that name.
  CCompetition* Current(CCompetitionList& list, const wchar_t* name) {
    // Reloading shows what the store now holds, such as a competition marked as started. Pointers
    // taken from the list before this call must not be used after it.
    list.Clear();
    list.LoadCurrent(*store);
    for (int i = 0; i < list.GetCount(); ++i) {
      if (list.Get(i)->name == name) return list.Get(i);
    }
    return nullptr;
  }

  CString folder;
  WinFileSystem files;
  ThreadAnsiCodePage codePage;
  std::unique_ptr<CCompetitionStore> store;
  vk::testing::FakeSessionFrame frame;
  std::shared_ptr<CWorldDefinition> layout;
  RecordingHelpShell shell;
  int sends = 0;
  int failingSends = 0;
};

TEST_F(CompetitionDialogsWinTest, TheFinishedCompetitionIsNamedAndItsLayoutGivenBack) {
  t::UiRecorder ui;
  // Retiring gives the layout back by dropping ".comp" from the file name, as the file checks
  // below show. The two unfinished competitions are left alone.
  EXPECT_EQ(COpenCompetitionDlg::RetireFinished(nullptr, *store, files), 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(t::Utf8(ui.boxes()[0].text).find("Finished cup"), std::string::npos) << t::Utf8(ui.boxes()[0].text);
  EXPECT_EQ(t::Utf8(ui.boxes()[0].caption), "Competitions");
  EXPECT_TRUE(ui.boxes()[0].style & MB_ICONINFORMATION);
  EXPECT_TRUE(files.Exists(folder + L"Finished cup.wdf"));
  EXPECT_FALSE(files.Exists(folder + L"Finished cup.wdf.comp"));
  EXPECT_TRUE(files.Exists(folder + L"Spring cup.wdf.comp"));
  // Its best still waits: it stays in the store, and is named again next time.
  EXPECT_EQ(store->GetCount(), 3);
  EXPECT_EQ(COpenCompetitionDlg::RetireFinished(nullptr, *store, files), 1);
}

TEST_F(CompetitionDialogsWinTest, OkWaitsForARowAndADoubleClickChooses) {
  COpenCompetitionDlg dlg(frame, *store);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    // The finished competition is not offered, so three in the store give two rows.
    EXPECT_EQ(::SendDlgItemMessageW(w, IDC_COMPETITION_LIST, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(CompetitionCell(w, 0, 0), "Spring cup");
    EXPECT_EQ(CompetitionCell(w, 0, 1), "31/12/2099 23:59");
    EXPECT_EQ(CompetitionCell(w, 0, 2), "1 / 3");
    EXPECT_EQ(CompetitionCell(w, 1, 2), "0 / 5");
    // The number kept with row 1 is 1, not Summer cup's key, which is 3.
    EXPECT_EQ(CompetitionRowValue(w, 1), 1);
    EXPECT_TRUE(t::IsVisible(w, IDC_COMPETITION_UPLOAD_GROUP)) << "two bests wait";
    EXPECT_FALSE(t::IsEnabled(w, IDOK));
    DoubleClickCompetitionList(w);  // on no row: nothing
    EXPECT_TRUE(::IsWindowVisible(w));
    SelectCompetitionRow(w, 1);
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    EXPECT_TRUE(t::SaveScreenshot(w, "open_competition.png"));
    DoubleClickCompetitionList(w);
    return 0;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 285u);
  ASSERT_NE(dlg.m_selected, nullptr);
  EXPECT_EQ(dlg.m_selected->name, CString(L"Summer cup"));
}

TEST_F(CompetitionDialogsWinTest, WithNothingWaitingTheSendGroupIsHidden) {
  ASSERT_TRUE(store->ClearPendingUploads());
  COpenCompetitionDlg dlg(frame, *store);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    // A group box is only a sibling of the buttons drawn inside it, so hiding it does not hide
    // them; each control is checked on its own.
    EXPECT_FALSE(t::IsVisible(w, IDC_COMPETITION_UPLOAD_GROUP));
    EXPECT_FALSE(t::IsVisible(w, IDC_COMPETITION_UPLOAD));
    EXPECT_FALSE(t::IsVisible(w, IDC_COMPETITION_EXPORT));
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(dlg.m_selected, nullptr);
}

TEST_F(CompetitionDialogsWinTest, AFailedSendIsTriedAgainThenTaken) {
  failingSends = 1;
  COpenCompetitionDlg dlg(frame, *store);
  t::UiRecorder ui;
  ui.Answer(IDRETRY);
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_COMPETITION_UPLOAD);
    // The retry is a posted message, not a loop inside the click. Without this pump, Cancel would
    // be clicked before the second send had run.
    t::PumpMessages();  // the retry posted
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(sends, 2);
  ASSERT_EQ(ui.boxes().size(), 2u);
  // rfind with start position 0 can match only at the beginning, so this is a "starts with" test,
  // used for the long messages throughout.
  EXPECT_EQ(t::Utf8(ui.boxes()[0].text).rfind("The scores could not be sent", 0), 0u) << t::Utf8(ui.boxes()[0].text);
  // The low four bits of a message box style hold its set of buttons; the mask leaves out the icon
  // and other flags.
  EXPECT_EQ(ui.boxes()[0].style & 0xF, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_EQ(t::Utf8(ui.boxes()[1].text), "Your scores have been sent.");
  EXPECT_EQ(store->CountPendingUploads(), 0);
  const std::string last = t::AskHttpServer(L"/lastscore");
  // The server answers with JSON text as it was received, so the one backslash before the name
  // appears as two, and as four in this literal.
  EXPECT_NE(last.find("\"layout\":\"\\\\Finished cup\""), std::string::npos) << last;
  EXPECT_NE(last.find("serial_number"), std::string::npos) << last;
}

TEST_F(CompetitionDialogsWinTest, TheExportIsReadBackAndAFailureIsShown) {
  COpenCompetitionDlg dlg(frame, *store);
  t::UiRecorder ui;
  const CString out = folder + L"scores";
  // The two answers are used in order. The first has no extension and must end up as "scores.dcs";
  // the second names a folder that does not exist, so the write fails.
  ui.AnswerSaveFile(std::wstring(out.GetString()));
  ui.AnswerSaveFile(std::wstring((folder + L"no such folder\\scores.dcs").GetString()));
  ui.Drive([&](HWND w) {
    t::Click(w, IDC_COMPETITION_EXPORT);
    t::Click(w, IDC_COMPETITION_EXPORT);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  const std::vector<t::RecordedSaveFile> asks = ui.saveFiles();
  ASSERT_EQ(asks.size(), 2u);
  const t::RecordedSaveFile& asked = asks[0];
  EXPECT_EQ(t::Utf8(asked.title), "Export scores");
  EXPECT_EQ(t::Utf8(asked.filter), "Competition scores (*.dcs)|*.dcs|All files (*.*)|*.*|");
  EXPECT_EQ(t::Utf8(asked.defaultExtension), "dcs");
  EXPECT_EQ(asked.maxFile, 260u);
  EXPECT_EQ(asked.flags & (OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR),
            static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR));

  std::string bytes;
  ASSERT_TRUE(files.ReadAll(out + L".dcs", bytes));
  // The file starts with 20 bytes read here as the text length at 0 and the 12-byte chaining
  // vector at 8; the encrypted text follows. 32 bytes are thus the header and one 12-byte cipher
  // block.
  ASSERT_GE(bytes.size(), 32u);
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  std::uint8_t vector[12], key[12];
  std::memcpy(vector, bytes.data() + 8, 12);
  CompetitionExportKeyBytes(kDefaultCompetitionExportKey, key);
  std::string plain = bytes.substr(20);
  // Decrypts in place. The cipher works on whole blocks, so the result may be longer than the
  // text: with a length of 100 and 108 bytes decrypted, resize drops the last 8.
  CThreeWayCipher::DecryptCbc(reinterpret_cast<std::uint8_t*>(plain.data()), vector, plain.size(), key);
  ASSERT_LE(length, plain.size());
  plain.resize(length);
  // Python's json module reads it back (the test server answers with what it parsed).
  const std::string parsed = t::AskHttpServer(L"/jsoncheck", plain);
  EXPECT_EQ(parsed.rfind("ok ", 0), 0u) << parsed;
  EXPECT_NE(parsed.find("\"serial_number\": 4242"), std::string::npos) << parsed;
  EXPECT_NE(parsed.find("Finished cup"), std::string::npos) << parsed;

  // The single box belongs to the second export; the successful one reports nothing.
  ASSERT_EQ(ui.boxes().size(), 1u);
  const std::string failed = t::Utf8(ui.boxes()[0].text);
  EXPECT_EQ(failed.rfind("The scores could not be exported to " + (folder + L"no such folder\\scores.dcs").ToUtf8(), 0),
            0u)
      << failed;
  EXPECT_TRUE(ui.boxes()[0].style & MB_ICONWARNING);
  EXPECT_EQ(store->CountPendingUploads(), 2) << "an export sends nothing";
}

TEST_F(CompetitionDialogsWinTest, TheWebPageButtonOpensTheCompetitionsPage) {
  COpenCompetitionDlg dlg(frame, *store);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    SelectCompetitionRow(w, 0);
    t::Click(w, IDC_COMPETITION_WEB);
    return 0;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  // A row was selected, but it is handed over only when the dialog is accepted.
  EXPECT_EQ(dlg.m_selected, nullptr);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_NE(shell.opened[0].find("https://services.velkora.example/competitions"), std::string::npos)
      << shell.opened[0];
}

// An owner that is never shown, there to give posted commands a queue. Read them with
// PostedCommands before pumping messages, or the STATIC window would swallow them. Copying is off
// because the destructor destroys the window.
class CompetitionOwnerWindow {
 public:
  CompetitionOwnerWindow() {
    window =
        ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 100, 100, 600, 500, nullptr, nullptr, nullptr, nullptr);
  }
  ~CompetitionOwnerWindow() { ::DestroyWindow(window); }
  CompetitionOwnerWindow(const CompetitionOwnerWindow&) = delete;
  CompetitionOwnerWindow& operator=(const CompetitionOwnerWindow&) = delete;
  HWND window = nullptr;
};

// Changes this thread's own key table, which GetKeyState reads, without touching the real
// keyboard. 0x80 is the "down" bit. The other keys are read first and written back unchanged.
void SetShiftKey(bool down) {
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

TEST_F(CompetitionDialogsWinTest, TheIntroStartsAtOnceWithShiftAndItsCancelReturnsToTheList) {
  CCompetitionList list;
  CCompetition* summer = Current(list, L"Summer cup");
  ASSERT_NE(summer, nullptr);
  CompetitionOwnerWindow owner;
  CUserDetails* bob = Users(frame.settings).Get(1);
  {
    CCompetitionIntroDlg dlg(frame);
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_INTRO_TITLE)), "Summer cup");
      EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_INTRO_DATE)), "Open until 31 December 2099, 23:59");
      EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_INTRO_ROUNDS)).rfind("This is round 1 of 5.", 0), 0u);
      // Ann has no gun: Bob is the one shooter, chosen with his gun.
      EXPECT_EQ(::SendDlgItemMessageW(w, IDC_COMPETITION_SHOOTERS, CB_GETCOUNT, 0, 0), 1);
      EXPECT_EQ(::SendDlgItemMessageW(w, IDC_COMPETITION_SHOOTERS, CB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(::SendDlgItemMessageW(w, IDC_COMPETITION_GUNS, CB_GETCURSEL, 0, 0), 0);
      EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_LAYOUT_TEXT)), "\r\n\r\n") << "the layout has no captions";
      EXPECT_TRUE(t::IsVisible(w, IDC_COMPETITION_START));
      EXPECT_TRUE(t::IsEnabled(w, IDC_COMPETITION_START));
      EXPECT_FALSE(t::IsVisible(w, IDOK));
      EXPECT_TRUE(t::SaveScreenshot(w, "competition_intro.png"));
      // Shift is held only around the click and released at once, because the key table outlives
      // the dialog and would affect later tests on this thread.
      SetShiftKey(true);
      t::Click(w, IDC_COMPETITION_START);
      SetShiftKey(false);
      return 0;
    });
    EXPECT_EQ(dlg.DoModal(owner.window, summer), 1);
    EXPECT_EQ(dlg.m_shooter, bob);
    EXPECT_EQ(dlg.m_gun, bob->guns.Get(0));
    // Starting posts nothing to the owner; only the way back to the list does, as the second intro
    // shows.
    EXPECT_TRUE(PostedCommands(owner.window).empty());
  }
  // Started now: the next intro offers OK; its Cancel goes back to the list.
  CCompetition* again = Current(list, L"Summer cup");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->started);
  {
    CCompetitionIntroDlg dlg(frame);
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      EXPECT_FALSE(t::IsVisible(w, IDC_COMPETITION_START));
      EXPECT_TRUE(t::IsVisible(w, IDOK));
      EXPECT_TRUE(t::IsEnabled(w, IDOK));
      EXPECT_FALSE(t::IsVisible(w, IDC_COMPETITION_START_GROUP));
      return t::Click(w, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(owner.window, again), IDCANCEL);
    EXPECT_EQ(PostedCommands(owner.window), std::vector<WPARAM>{kOpenCompetitionCommand});
  }
  // No recorder is active here, so a dialog that really opened would wait for a user. With no
  // competition, DoModal must return without showing one.
  CCompetitionIntroDlg none(frame);
  EXPECT_EQ(none.DoModal(owner.window, nullptr), IDCANCEL);
}

TEST_F(CompetitionDialogsWinTest, TheEndOfARoundOffersTheSendAndReturnsToTheList) {
  CCompetitionList list;
  CCompetition* spring = Current(list, L"Spring cup");
  ASSERT_NE(spring, nullptr);
  ShotInfo info;
  info.kills = 1;
  // Two shots of one kill each give the score of 2 expected in the text.
  spring->shotLog.AddShot(&info, 1, 0);
  spring->shotLog.AddShot(&info, 1, 0);
  CompetitionOwnerWindow owner;
  CCompetitionEndRoundDlg dlg(frame, *store);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_END_TEXT)), "Your score in this round: 2");
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_END_UPLOAD_TEXT)).rfind("Your best score has not been sent", 0),
              0u);
    EXPECT_TRUE(t::IsEnabled(w, IDC_COMPETITION_UPLOAD));
    EXPECT_TRUE(t::IsEnabled(w, IDC_COMPETITION_EXPORT));
    // Only one of the three rounds has been shot, so the notice stays hidden.
    EXPECT_FALSE(t::IsVisible(w, IDC_COMPETITION_NO_ROUND_LEFT));
    EXPECT_FALSE(t::IsVisible(w, IDC_COMPETITION_END_LIST_GROUP));
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.ShowResult(owner.window, *spring), IDOK);
  EXPECT_EQ(PostedCommands(owner.window), std::vector<WPARAM>{kOpenCompetitionCommand});
  spring->shotLog.Clear();

  // The last round shot, nothing waiting: 167, the buttons off and no round left.
  ASSERT_TRUE(store->ClearPendingUploads());
  // Sets the count in this loaded copy only, to 3 of 3, instead of shooting the remaining rounds.
  spring->roundsShot = spring->roundsAllowed;
  CCompetitionEndRoundDlg text(frame, *store);
  t::UiRecorder second;
  second.Drive([&](HWND w) {
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_END_TEXT)), "no shooters here");
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_COMPETITION_END_UPLOAD_TEXT)), "Your scores have been sent.");
    EXPECT_FALSE(t::IsEnabled(w, IDC_COMPETITION_UPLOAD));
    EXPECT_TRUE(t::IsVisible(w, IDC_COMPETITION_NO_ROUND_LEFT));
    wchar_t title[100] = {};
    ::GetWindowTextW(w, title, 100);
    EXPECT_EQ(t::Utf8(title), "Spring cup");
    return t::Click(w, IDOK);
  });
  // ShowText puts the given text and title in place of the computed score, while the send state
  // and the rounds left still come from the store and the competition.
  EXPECT_EQ(text.ShowText(owner.window, *spring, L"no shooters here", L"Spring cup"), IDOK);
  PostedCommands(owner.window);
}

}  // namespace
