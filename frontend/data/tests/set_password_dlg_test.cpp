// The set-password dialog driven as a user would, and the access file's set step through it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "data/user_access_file.h"
#include "data/win/set_password_dlg.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

class SetPasswordTest : public ::testing::Test {
 protected:
  // The texts must be loaded before a dialog opens; if that fails, the test body does not run.
  void SetUp() override { ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng")); }
};

// A copy of what the dialog shows at one moment, taken inside the callback and checked after the
// dialog has closed.
struct State {
  bool okEnabled = false;
  bool noticeVisible = false;
};

// Pixels of the notice painted in its dark red.
int RedPixels(HWND dlg) {
  HWND notice = GetDlgItem(dlg, IDC_SET_PASSWORD_NOTICE);
  RECT r{};
  GetClientRect(notice, &r);
  HDC dc = GetDC(notice);
  int n = 0;
  for (int y = 0; y < r.bottom; ++y) {
    for (int x = 0; x < r.right; ++x) {
      // A pixel that cannot be read comes back as CLR_INVALID, whose green and blue are 255, so it
      // is not counted.
      const COLORREF c = GetPixel(dc, x, y);
      // Red must be strong and the other two weak: (160, 0, 0) counts, while grey (128, 128, 128)
      // fails on green and black fails on red.
      n += GetRValue(c) > 120 && GetGValue(c) < 60 && GetBValue(c) < 60 ? 1 : 0;
    }
  }
  ReleaseDC(notice, dc);
  return n;
}

State StateOf(HWND dlg) { return {t::IsEnabled(dlg, IDOK), t::IsVisible(dlg, IDC_SET_PASSWORD_NOTICE)}; }

// Goes through the pairs of texts in one dialog, recording the state after each edit. Two empty
// fields are equal and show no notice, yet OK must stay disabled, so equality alone is not enough.
TEST_F(SetPasswordTest, OkOnlyForTwoEqualTextsAndTheNoticeWhileTheyDiffer) {
  t::UiRecorder ui;
  State empty, firstOnly, differ, caseDiffers, same, secondOnly;
  std::wstring prompt, notice;
  bool screenshot = false;
  int red = 0;
  ui.Drive([&](HWND dlg) {
    empty = StateOf(dlg);
    prompt = t::GetText(dlg, IDC_SET_PASSWORD_PROMPT);
    notice = t::GetText(dlg, IDC_SET_PASSWORD_NOTICE);
    t::SetText(dlg, IDC_SET_PASSWORD_NEW, L"Eagle7");
    firstOnly = StateOf(dlg);
    // The beginning of the first text, which must still count as different.
    t::SetText(dlg, IDC_SET_PASSWORD_CONFIRM, L"Eagle");
    differ = StateOf(dlg);
    // Lets the pending paint messages run, so that the screenshot and the pixel count see the
    // notice drawn.
    t::PumpMessages();
    screenshot = t::SaveScreenshot(dlg, "set_password_differ.png");
    red = RedPixels(dlg);
    // Differs from the first text only in the case of one letter, so the comparison must be
    // case-sensitive.
    t::SetText(dlg, IDC_SET_PASSWORD_CONFIRM, L"eagle7");
    caseDiffers = StateOf(dlg);
    t::SetText(dlg, IDC_SET_PASSWORD_CONFIRM, L"Eagle7");
    same = StateOf(dlg);
    // Emptied first, so that the next edit leaves text in the second field alone.
    t::SetText(dlg, IDC_SET_PASSWORD_NEW, L"");
    t::SetText(dlg, IDC_SET_PASSWORD_CONFIRM, L"x");
    secondOnly = StateOf(dlg);
    // Makes the fields equal again, which enables OK for the click; this last text is the one
    // expected in m_password.
    t::SetText(dlg, IDC_SET_PASSWORD_NEW, L"x");
    return t::Click(dlg, IDOK);
  });
  const AccessShooter ann{7, L"Ann Example"};
  CSetPasswordDlg dlg;
  // The dialog is given only a pointer, so the shooter must live until DoModal returns.
  dlg.m_user = &ann;
  EXPECT_EQ(dlg.DoModal(nullptr, 120), 1);
  EXPECT_EQ(dlg.m_password, CString(L"x"));
  EXPECT_FALSE(empty.okEnabled);
  EXPECT_FALSE(empty.noticeVisible);
  EXPECT_FALSE(firstOnly.okEnabled);
  EXPECT_TRUE(firstOnly.noticeVisible);
  EXPECT_FALSE(differ.okEnabled);
  EXPECT_TRUE(differ.noticeVisible);
  EXPECT_FALSE(caseDiffers.okEnabled);
  EXPECT_TRUE(same.okEnabled);
  EXPECT_FALSE(same.noticeVisible);
  EXPECT_FALSE(secondOnly.okEnabled);
  EXPECT_TRUE(secondOnly.noticeVisible);
  EXPECT_NE(prompt.find(L"Ann Example"), std::wstring::npos) << t::Utf8(prompt);
  EXPECT_EQ(notice, L"The two passwords are not the same.");
  EXPECT_TRUE(screenshot);
  // A lower bound and not an exact count, since the number of red pixels depends on how the font
  // is drawn.
  EXPECT_GT(red, 20);
}

TEST_F(SetPasswordTest, CancelPromptsAndAMissingTemplate) {
  struct Case {
    const AccessShooter* user;
    int prompt;
    const wchar_t* shows;  // a part of the prompt
  };
  const AccessShooter ben{8, L"Ben"};
  const Case cases[] = {{&ben, 120, L"Ben"}, {nullptr, 120, L"?"}, {&ben, 0, L"Please type"}};
  for (const Case& c : cases) {
    t::UiRecorder ui;
    std::wstring prompt;
    ui.Drive([&](HWND dlg) {
      prompt = t::GetText(dlg, IDC_SET_PASSWORD_PROMPT);
      // Two equal texts would allow OK, so the empty m_password afterwards is due to Cancel and
      // not to a refused entry.
      t::SetText(dlg, IDC_SET_PASSWORD_NEW, L"a");
      t::SetText(dlg, IDC_SET_PASSWORD_CONFIRM, L"a");
      return t::Click(dlg, IDCANCEL);
    });
    CSetPasswordDlg dlg;
    dlg.m_user = c.user;
    EXPECT_EQ(dlg.DoModal(nullptr, c.prompt), 2);
    EXPECT_TRUE(dlg.m_password.IsEmpty());
    EXPECT_NE(prompt.find(c.shows), std::wstring::npos) << t::Utf8(prompt);
  }
  CSetPasswordDlg missing;
  // No callback is registered, as no dialog is expected to open: DoModal must report the failure
  // as -1, apart from 1 for OK and 2 for Cancel.
  missing.m_template = 29500;
  EXPECT_EQ(missing.DoModal(nullptr, 120), -1);
}

TEST_F(SetPasswordTest, TheSetStepWritesALevelZeroRecordThroughTheDialog) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const CString path = CString(temp) + L"set_password_test.dua";
  // Removes what an earlier run may have left, so that CreateNew starts without a file.
  DeleteFileW(path);
  UserAccessFile::ResetCache();
  // Set for the whole class and not for one object, so the normal count is put back at the end for
  // the tests that follow.
  UserAccessFile::SetNewKeyIterations(5);
  WinPasswordQuestions questions;
  // Registers the address of a local object, which has to be withdrawn before this test returns.
  SetPasswordQuestions(&questions);
  AppPlatform& platform = WindowsAppPlatform::Instance();
  {
    UserAccessFile creator(platform, path, nullptr);
    ASSERT_EQ(creator.CreateNew(0, {3}), 0);  // access control off: nothing asked first
  }
  const AccessShooter cy{9, L"Cy"};
  t::UiRecorder ui;
  std::wstring prompt;
  ui.Drive([&](HWND dlg) {
    prompt = t::GetText(dlg, IDC_SET_PASSWORD_PROMPT);
    // The accented letter checks that text outside ASCII survives the way into the record: the
    // same spelling must match and plain "heron" must not.
    t::SetText(dlg, IDC_SET_PASSWORD_NEW, L"h\u00e9ron");
    t::SetText(dlg, IDC_SET_PASSWORD_CONFIRM, L"h\u00e9ron");
    return t::Click(dlg, IDOK);
  });
  UserAccessFile access(platform, path, &cy);
  EXPECT_EQ(access.AskUserPasswordOrSet(nullptr), 1);
  EXPECT_NE(prompt.find(L"Cy"), std::wstring::npos);
  // A second object looks the record up, so the result does not rest on what the first one holds
  // in its members.
  UserAccessFile check(platform, path, &cy);
  UserAccessRecord r{};
  ASSERT_TRUE(check.FindRecord(&r, 9, 0));
  EXPECT_EQ(r.level, 0);
  EXPECT_EQ(r.scheme, kAccessKeyScheme);
  EXPECT_EQ(check.CheckPassword(L"h\u00e9ron"), 0);
  EXPECT_EQ(check.CheckPassword(L"heron"), -1);
  // The system's generator gave the salt: not all zero.
  int nonZero = 0;
  for (std::uint8_t b : r.salt) nonZero += b != 0 ? 1 : 0;
  EXPECT_GT(nonZero, 0);
  SetPasswordQuestions(nullptr);
  UserAccessFile::SetNewKeyIterations(kAccessKeyIterations);
  UserAccessFile::ResetCache();
  DeleteFileW(path);
  DeleteFileW(path + L".bak");
}

}  // namespace
