// The password and administrator password dialogs driven as a user would, over an access file
// with administrator, level-1 and shooter records (cheap keys), and the access file's questions
// through them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/user_access_file.h"
#include "data/win/password_dlg.h"
#include "data/win/set_password_dlg.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// What the projector was told, in order: the text and flags, or "clear".
class ProjectorDouble : public ProjectorMessageTarget {
 public:
  // Text and flags are joined with a bar, so one comparison checks both and the order of the
  // messages.
  std::vector<std::wstring> said;
  void ShowMessage(const CString& text, unsigned flags) override {
    said.push_back(std::wstring(text.GetString()) + L"|" + std::to_wstring(flags));
  }
  void ClearMessage() override { said.emplace_back(L"clear"); }
};

// Time stands still until a test changes `now`, so the gate's waiting time can be checked exactly
// and without sleeping.
class HandClock : public GateClock {
 public:
  std::int64_t now = 0;
  std::int64_t NowMilliseconds() override { return now; }
};

const AccessShooter kAnn{7, L"Ann Example"};
const AccessShooter kBen{8, L"Ben"};

class PasswordDlgTest : public ::testing::Test {
 protected:
  CString path;
  AppPlatform& platform = WindowsAppPlatform::Instance();
  // The clock is declared before the gate because the gate is built with a reference to it. Both
  // are new for each test, so wrong passwords from one test do not count in the next.
  HandClock clock;
  PasswordGate gate{clock};

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    path = CString(temp) + L"password_dlg_test.dua";
    DeleteFileW(path);
    // The cache outlives a single test, and each test creates its file anew under the same path.
    // Without the reset, records of an earlier file could answer.
    UserAccessFile::ResetCache();
    // Must come before `CreateNew` and the record writes, since it sets the cost of keys made from
    // then on.
    UserAccessFile::SetNewKeyIterations(5);
    UserAccessFile creator(platform, path, nullptr);
    ASSERT_EQ(creator.CreateNew(1, {}), 0);  // the administrator's password is "quorbix"
    ASSERT_EQ(creator.WriteUserRecord(&kAnn, L"ann7", kLevelUser), 1);
    ASSERT_EQ(creator.WriteUserRecord(&kBen, L"ben8", kLevelOne), 1);
  }
  // Undoes what reaches beyond the test. The questions object registered by a test is a local that
  // no longer exists here, so the pointer to it must go, and the normal key cost must be back for
  // tests that follow in the same process. The backup file lies beside the access file and is
  // removed too.
  void TearDown() override {
    SetPasswordQuestions(nullptr);
    UserAccessFile::SetNewKeyIterations(kAccessKeyIterations);
    UserAccessFile::ResetCache();
    DeleteFileW(path);
    DeleteFileW(path + L".bak");
  }
};

// The driving function runs while `RunUser` is still inside the dialog, so it only collects values
// in locals and the checks follow once the dialog has closed. The wrong text has to stay in the
// field after the message box.
TEST_F(PasswordDlgTest, AWrongPasswordIsToldAndKeptTheRightOneEndsTheDialog) {
  t::UiRecorder ui;
  std::wstring prompt, keptText;
  size_t boxesAfterWrong = 0;
  bool screenshot = false;
  ui.Drive([&](HWND dlg) {
    prompt = t::GetText(dlg, IDC_PASSWORD_PROMPT);
    t::SetText(dlg, IDC_PASSWORD_EDIT, L"ann");
    t::Click(dlg, IDOK);
    boxesAfterWrong = ui.boxes().size();
    keptText = t::GetText(dlg, IDC_PASSWORD_EDIT);
    // Handles waiting messages, painting among them, so that the picture shows the finished
    // dialog.
    t::PumpMessages();
    screenshot = t::SaveScreenshot(dlg, "password_dialog.png");
    t::SetText(dlg, IDC_PASSWORD_EDIT, L"ann7");
    t::Click(dlg, IDOK);
    return -5;  // not reached when OK ended the dialog
  });
  ProjectorDouble projector;
  UserAccessFile access(platform, path, &kAnn);
  CPasswordDlg dlg(gate);
  EXPECT_EQ(dlg.RunUser(access, &projector), 1);
  EXPECT_EQ(access.GetLevel(), kLevelUser);
  EXPECT_EQ(prompt, L"Please type the password of Ann Example.");
  ASSERT_EQ(boxesAfterWrong, 1u);
  EXPECT_EQ(ui.boxes()[0].text, L"The password is wrong.");
  EXPECT_EQ(ui.boxes()[0].caption, L"Password");
  EXPECT_EQ(ui.boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(keptText, L"ann");
  EXPECT_EQ(ui.modals().at(0).resource, static_cast<UINT_PTR>(IDD_PASSWORD));
  // The projector gets the request once when the dialog opens and is cleared when it ends; the
  // wrong attempt in between adds nothing.
  EXPECT_EQ(projector.said, (std::vector<std::wstring>{L"Password, please|5", L"clear"}));
  EXPECT_EQ(gate.WrongInARow(), 0) << "the right password opened the gate again";
  EXPECT_TRUE(screenshot);
}

// A result of 1 means that OK ended the dialog, 2 that the password was refused and Cancel ended
// it. A refusal can still raise the level: Ben's own password gives him level one in the first
// row, although the administrator's was asked for. The administrator's password passes for a lower
// level too and brings the administrator's level with it.
TEST_F(PasswordDlgTest, EachLevelTakesItsPasswordsAndCancelClearsTheProjector) {
  struct Case {
    const AccessShooter* shooter;
    int level;
    const wchar_t* password;
    INT_PTR result;
    int levelAfter;
    const wchar_t* prompt;
  };
  const Case cases[] = {
      {&kBen, kLevelAdministrator, L"ben8", 2, kLevelOne, L"administrator"},  // level 1 is not enough
      {&kBen, kLevelAdministrator, L"quorbix", 1, kLevelAdministrator, L"administrator"},
      {&kBen, kLevelOne, L"ben8", 1, kLevelOne, L"level-1"},
      {&kAnn, kLevelOne, L"ann7", 2, kLevelUser, L"level-1"},
      {&kAnn, kLevelUser, L"quorbix", 1, kLevelAdministrator, L"Ann"},  // the administrator's passes
      {&kAnn, kLevelUser, L"", 2, kLevelNone, L"Ann"},                  // empty is tested like any text
  };
  for (const Case& c : cases) {
    t::UiRecorder ui;
    std::wstring prompt;
    ui.Drive([&](HWND dlg) {
      prompt = t::GetText(dlg, IDC_PASSWORD_PROMPT);
      t::SetText(dlg, IDC_PASSWORD_EDIT, c.password);
      t::Click(dlg, IDOK);
      return t::Click(dlg, IDCANCEL);  // ends it when the password was refused
    });
    ProjectorDouble projector;
    UserAccessFile access(platform, path, c.shooter);
    CPasswordDlg dlg(gate);
    INT_PTR r = 0;
    if (c.level == kLevelAdministrator)
      r = dlg.RunAdministrator(access, &projector);
    else if (c.level == kLevelOne)
      r = dlg.RunLevel1(access, &projector);
    else
      r = dlg.RunUser(access, &projector);
    EXPECT_EQ(r, c.result) << t::Utf8(c.password);
    EXPECT_EQ(access.GetLevel(), c.levelAfter) << t::Utf8(c.password);
    EXPECT_NE(prompt.find(c.prompt), std::wstring::npos) << t::Utf8(prompt);
    // A refused password shows exactly one message box, an accepted one none.
    EXPECT_EQ(ui.boxes().size(), c.result == 1 ? 0u : 1u) << t::Utf8(c.password);
    ASSERT_EQ(projector.said.size(), 2u);
    EXPECT_EQ(projector.said.back(), L"clear");
    // The rows share one gate. Setting it back keeps the refusals of earlier rows from adding up
    // until OK is disabled in a later one.
    gate.RecordRight();
  }
}

// Three wrong passwords are still free; the fourth closes the gate for 2 seconds, disables OK and
// shows the notice.
TEST_F(PasswordDlgTest, TheGateDisablesOkAndShowsTheSecondsAfterThreeWrongPasswords) {
  t::UiRecorder ui;
  bool okAfterThree = false, okAfterFour = true, noticeAfterFour = false, okAfterWait = false;
  bool noticeAfterWait = true;
  std::wstring notice;
  size_t boxesWhileClosed = 0;
  ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_PASSWORD_EDIT, L"guess");
    for (int i = 0; i < 3; ++i) t::Click(dlg, IDOK);
    okAfterThree = t::IsEnabled(dlg, IDOK);
    t::Click(dlg, IDOK);
    okAfterFour = t::IsEnabled(dlg, IDOK);
    noticeAfterFour = t::IsVisible(dlg, IDC_PASSWORD_WAIT);
    notice = t::GetText(dlg, IDC_PASSWORD_WAIT);
    // Enter sends OK although the button is disabled: nothing is checked.
    t::SetText(dlg, IDC_PASSWORD_EDIT, L"ann7");
    t::Notify(dlg, IDOK, BN_CLICKED);
    // Four boxes belong to the four wrong passwords. The count must not grow here, and the dialog
    // must still be open, although the right password is already in the field.
    boxesWhileClosed = ui.boxes().size();
    // The clock is moved by the whole wait of 2 seconds and the timer message is sent by hand, so
    // no real timer is needed. `SendMessageW` returns after the dialog has handled it, which is
    // why the button can be read on the next line.
    clock.now += 2000;
    SendMessageW(dlg, WM_TIMER, 1, 0);
    okAfterWait = t::IsEnabled(dlg, IDOK);
    noticeAfterWait = t::IsVisible(dlg, IDC_PASSWORD_WAIT);
    t::Click(dlg, IDOK);
    return -5;
  });
  UserAccessFile access(platform, path, &kAnn);
  CPasswordDlg dlg(gate);
  // A null projector is allowed; the dialog then works without one.
  EXPECT_EQ(dlg.RunUser(access, nullptr), 1);
  EXPECT_TRUE(okAfterThree);
  EXPECT_FALSE(okAfterFour);
  EXPECT_TRUE(noticeAfterFour);
  EXPECT_EQ(notice, L"Too many wrong passwords: please wait 2 s.");
  EXPECT_EQ(boxesWhileClosed, 4u);
  EXPECT_TRUE(okAfterWait);
  EXPECT_FALSE(noticeAfterWait);
  EXPECT_EQ(access.GetLevel(), kLevelUser);
}

// The access file has no dialog of its own and asks through the registered object. The two driving
// functions are used in the order given, one for each dialog. In the second the right password is
// typed, but Cancel still gives 2.
TEST_F(PasswordDlgTest, TheAccessFileAsksThroughTheProgramsQuestions) {
  WinPasswordQuestions questions;
  SetPasswordQuestions(&questions);
  t::UiRecorder ui;
  ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_PASSWORD_EDIT, L"quorbix");
    return t::Click(dlg, IDOK);
  });
  ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_PASSWORD_EDIT, L"ann7");
    return t::Click(dlg, IDCANCEL);
  });
  UserAccessFile access(platform, path, &kBen);
  EXPECT_EQ(access.AskAdministratorPassword(nullptr), 1);
  EXPECT_TRUE(access.IsAdministrator());
  UserAccessFile ann(platform, path, &kAnn);
  EXPECT_EQ(ann.AskUserPassword(nullptr), 2);
  ASSERT_EQ(ui.modals().size(), 2u);
  EXPECT_EQ(ui.modals()[1].resource, static_cast<UINT_PTR>(IDD_PASSWORD));
}

TEST_F(PasswordDlgTest, TheAdministratorPasswordIsStoredAtOnceWhenAsked) {
  UserAccessFile access(platform, path, nullptr);
  // The change needs an administrator's level in `access`, so this login has to come before the
  // dialog.
  ASSERT_EQ(access.CheckPassword(L"quorbix"), kLevelAdministrator);
  t::UiRecorder ui;
  bool okAtFirst = true, okWithText = false;
  size_t boxesAfterDiffer = 0;
  ui.Drive([&](HWND dlg) {
    okAtFirst = t::IsEnabled(dlg, IDOK);
    t::SetText(dlg, IDC_ADMIN_PASSWORD, L"N3w-boss");
    okWithText = t::IsEnabled(dlg, IDOK);
    // The confirmation differs only in the case of one letter, and that is enough for the message;
    // nothing is stored and the dialog stays open.
    t::SetText(dlg, IDC_ADMIN_CONFIRM, L"n3w-boss");
    t::Click(dlg, IDOK);
    boxesAfterDiffer = ui.boxes().size();
    t::SetText(dlg, IDC_ADMIN_CONFIRM, L"N3w-boss");
    t::Click(dlg, IDOK);
    return -5;
  });
  CAdminSettingsDlg dlg(access, true);
  EXPECT_EQ(dlg.DoModal(nullptr), 1);
  EXPECT_FALSE(okAtFirst);
  EXPECT_TRUE(okWithText);
  ASSERT_EQ(boxesAfterDiffer, 1u);
  EXPECT_EQ(ui.boxes()[0].text, L"The two passwords are not the same.");
  EXPECT_EQ(dlg.m_password, CString(L"N3w-boss"));
  // A second object reads the result, so the check rests on what was stored and not on the state
  // of `access`. The old password now gives -1.
  UserAccessFile check(platform, path, nullptr);
  EXPECT_EQ(check.CheckPassword(L"N3w-boss"), kLevelAdministrator);
  EXPECT_EQ(check.CheckPassword(L"quorbix"), -1);
}

// The refusal is met only when OK tries to store the password, as both fields agree. The dialog
// tells it and stays open, so Cancel is needed to end it with 2.
TEST_F(PasswordDlgTest, AnAdministratorPasswordThatCannotBeStoredIsToldAndTheDialogStays) {
  UserAccessFile notLoggedIn(platform, path, nullptr);  // level -1: the change is refused
  t::UiRecorder ui;
  size_t boxes = 0;
  ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_ADMIN_PASSWORD, L"x");
    t::SetText(dlg, IDC_ADMIN_CONFIRM, L"x");
    t::Click(dlg, IDOK);
    boxes = ui.boxes().size();
    return t::Click(dlg, IDCANCEL);
  });
  CAdminSettingsDlg dlg(notLoggedIn, true);
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  ASSERT_EQ(boxes, 1u);
  EXPECT_NE(ui.boxes()[0].text.find(L"could not be stored"), std::wstring::npos);
  // Without the flag the caller keeps the password for its own use.
  t::UiRecorder ui2;
  ui2.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_ADMIN_PASSWORD, L"y");
    t::SetText(dlg, IDC_ADMIN_CONFIRM, L"y");
    return t::Click(dlg, IDOK);
  });
  // With false, OK ends the dialog with 1 even without a login, because nothing is written; the
  // text is handed over in `m_password`.
  CAdminSettingsDlg keep(notLoggedIn, false);
  EXPECT_EQ(keep.DoModal(nullptr), 1);
  EXPECT_EQ(keep.m_password, CString(L"y"));
  UserAccessFile check(platform, path, nullptr);
  // The old password still works, so neither of the two dialogs changed the file.
  EXPECT_EQ(check.CheckPassword(L"quorbix"), kLevelAdministrator);
}

}  // namespace
