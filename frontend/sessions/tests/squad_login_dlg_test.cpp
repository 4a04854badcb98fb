// The squad login driven as the squad would: three members give three rows in a dialog three
// rows shorter, passwords typed (a wrong one, the member's own, the administrator's), a row
// moved by its picture, OK writing the members; the notice line in red when the layout has too
// few stands; the credits dialog reached after the administrator's password.
#include "sessions/win/squad_login_dlg.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "sessions/active_squad.h"
#include "quiet_results_outputs.h"
#include "sessions/win/session_results_dlg.h"
#include "squad_test_support.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

// The administrator's and level questions answered as the test says; a new password is the one
// given (none: the set-password dialog cancelled).
class LoginPasswords : public PasswordQuestions {
 public:
  bool answer = true;
  CString newPassword;
  std::vector<int> asked;
  std::vector<int> newFor;
  bool AskPassword(UserAccessFile&, int level, ProjectorMessageTarget*) override {
    asked.push_back(level);
    return answer;
  }
  bool AskNewPassword(const AccessShooter* shooter, CString& password) override {
    newFor.push_back(shooter != nullptr ? shooter->userId : 0);
    password = newPassword;
    return !newPassword.IsEmpty();
  }
};

// The layout chooser without a frame, answering with a path.
class LoginChooser : public SquadLoginLayoutChooser {
 public:
  CString answer;
  int runs = 0;
  bool Choose(HWND, const CString&, CString& chosen) override {
    ++runs;
    chosen = answer;
    return !answer.IsEmpty();
  }
};

class LoginNoPrinter : public QuietResultsOutputs {};

// Stands with one target each, in the squadding mode given.
std::string LoginLayout(int stands, int squadding) {
  std::string text = "#VERSION 3\r\n";
  for (int s = 1; s <= stands; ++s)
    text += "#STAND post" + std::to_string(s) + ", " + std::to_string(s) + ", 0, 0, 0\r\n";
  for (int s = 1; s <= stands; ++s)
    text += "#TARGET t" + std::to_string(s) + ", " + std::to_string(s) + ", 1, 0, 0\r\n";
  text += "#SQUADDING " + std::to_string(squadding) + ", 1, 1\r\n";
  return text;
}

// The notice line's pixels in its colour, painted into memory (other tests' windows may cover the
// dialog on the screen).
int LoginRedPixels(HWND dlg) {
  std::vector<unsigned> pixels;
  int width = 0;
  if (!t::SavePrintedScreenshot(dlg, "squad_login_printed.png", &pixels, &width) || width <= 0) return -1;
  HWND notice = GetDlgItem(dlg, IDC_SQUAD_LOGIN_NOTICE);
  RECT r{};
  GetClientRect(notice, &r);
  MapWindowPoints(notice, dlg, reinterpret_cast<POINT*>(&r), 2);
  const int height = static_cast<int>(pixels.size()) / width;
  int red = 0;
  for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(height, static_cast<int>(r.bottom)); ++y) {
    for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(width, static_cast<int>(r.right)); ++x)
      red += pixels[static_cast<size_t>(y) * width + x] == 0xC00000u ? 1 : 0;
  }
  return red;
}

// A click released on the left (down) or right (up) half of row r's picture.
void LoginClickPicture(HWND dlg, int r, bool down) {
  HWND picture = GetDlgItem(dlg, kSquadLoginRowIds[r].picture);
  RECT client{};
  GetClientRect(picture, &client);
  const int x = down ? 1 : client.right - 2;
  SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 2));
  SendMessageW(picture, WM_LBUTTONUP, 0, MAKELPARAM(x, 2));
  t::PumpMessages();
}

std::string LoginRowNames(HWND dlg, int rows) {
  std::string out;
  for (int r = 0; r < rows; ++r) out += (r > 0 ? "|" : "") + t::Utf8(t::GetText(dlg, kSquadLoginRowIds[r].name));
  return out;
}

std::string LoginComboText(HWND dlg, int id) {
  const auto index = static_cast<int>(SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0));
  if (index < 0) return "";
  wchar_t text[200] = {};
  SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return t::Utf8(text);
}

// Whether the row shows its password (login mode) or its lists (ready mode).
std::string LoginRowMode(HWND dlg, int r) {
  const SquadLoginRowIds& ids = kSquadLoginRowIds[r];
  if (t::IsVisible(dlg, ids.password) && !t::IsVisible(dlg, ids.stand)) return "login";
  if (!t::IsVisible(dlg, ids.password) && t::IsVisible(dlg, ids.stand)) return "ready";
  return "mixed";
}

class SquadLoginDlgTest : public ::testing::Test {
 protected:
  t::SquadApp app;
  LoginPasswords passwords;
  LoginChooser chooser;
  LoginNoPrinter outputs;
  CSquad record;
  CActiveSquad squad;
  std::vector<CUserDetails*> users;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    CInteractivePictureControl::RegisterControlClass();
    SetPasswordQuestions(&passwords);
    app.app->installFolder = t::ProgramFolder();
    const wchar_t* names[] = {L"Ann Example", L"Bob Sample", L"Cleo Trial"};
    CUserDetailsArray& all = Users(*app.app);
    for (int i = 0; i < 3; ++i) {
      CUserDetails* user = all.Add(std::make_unique<CUserDetails>(*app.app, names[i]));
      user->UserID = i + 1;
      auto gun = std::make_unique<CGunDetails>(*app.app, 0);
      gun->GunID = 10 + i;
      gun->name = CString(i == 0 ? L"Over-under" : i == 1 ? L"Side-by-side" : L"Pump");
      gun->muzzleAdjustment[0] = 0.5 * (i + 1);
      user->guns.Add(std::move(gun));
      users.push_back(user);
      record.AddMember(CString(names[i]));
    }
    record.name = L"Tuesday";
    ASSERT_EQ(squad.LoadMembers(&record, all), 3);
    app.platform.files.AddFile(L"C:\\Layouts\\four.wdf", LoginLayout(4, 2));
    app.platform.files.AddFile(L"C:\\Layouts\\two.wdf", LoginLayout(2, 1));
    app.platform.files.AddFile(L"C:\\Layouts\\american-single.wdf", LoginLayout(3, 2));
  }
  void TearDown() override { SetPasswordQuestions(nullptr); }

  // Records for the three members with passwords of their own.
  void MakeRecords() {
    ASSERT_TRUE(app.MakeAccessFile({1, 2, 3}));
    const wchar_t* own[] = {L"ann-pw", L"bob-pw", L"cleo-pw"};
    for (int i = 0; i < 3; ++i) {
      AccessShooter shooter{i + 1, users[static_cast<std::size_t>(i)]->name};
      UserAccessFile access(*app.app, &shooter);
      ASSERT_TRUE(access.LoadCurrentUserLevel());
      const CString password = own[i];
      ASSERT_EQ(access.SetPassword(&password, kLevelUser), 1);
    }
  }
  std::unique_ptr<CSquadLoginDlg> Dialog(const wchar_t* layout) {
    auto dlg = std::make_unique<CSquadLoginDlg>(*app.app, chooser, outputs);
    dlg->m_squad = &squad;
    dlg->m_layoutPath = layout;
    return dlg;
  }
};

TEST_F(SquadLoginDlgTest, ThreeMembersSignInWithTheirPasswordsAndOkWritesThem) {
  MakeRecords();
  auto dlg = Dialog(L"C:\\Layouts\\four.wdf");
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    // Three rows; the dialog lost the three other rows' height.
    EXPECT_EQ(LoginRowNames(w, 3), "Ann Example|Bob Sample|Cleo Trial");
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(t::IsVisible(w, kSquadLoginRowIds[r].group)) << r;
    for (int r = 3; r < 6; ++r) EXPECT_FALSE(t::IsVisible(w, kSquadLoginRowIds[r].group)) << r;
    RECT group{};
    GetWindowRect(GetDlgItem(w, kSquadLoginRowIds[0].group), &group);
    RECT full{0, 0, 0, 244};
    MapDialogRect(w, &full);
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.bottom, full.bottom - 3 * (group.bottom - group.top));
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_SQUAD_LOGIN_LAYOUT_NAME)), "Four");
    // Members with a record start present, in login mode; OK waits for them.
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(IsDlgButtonChecked(w, kSquadLoginRowIds[r].present), BST_CHECKED) << r;
      EXPECT_EQ(LoginRowMode(w, r), "login") << r;
    }
    EXPECT_FALSE(t::IsEnabled(w, IDOK));
    EXPECT_FALSE(t::IsVisible(w, IDC_SQUAD_LOGIN_NOTICE));

    // Bob moves up (the right half of his picture); the first row cannot go up.
    LoginClickPicture(w, 1, false);
    EXPECT_EQ(LoginRowNames(w, 3), "Bob Sample|Ann Example|Cleo Trial");
    LoginClickPicture(w, 0, false);
    EXPECT_EQ(LoginRowNames(w, 3), "Bob Sample|Ann Example|Cleo Trial");

    // A wrong password keeps the row in login mode; his own signs him in.
    t::SetText(w, kSquadLoginRowIds[1].password, L"nope");
    t::Click(w, kSquadLoginRowIds[1].login);
    EXPECT_EQ(LoginRowMode(w, 1), "login");
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kSquadLoginRowIds[1].password);
    t::SetText(w, kSquadLoginRowIds[1].password, L"ann-pw");
    t::Click(w, kSquadLoginRowIds[1].login);
    EXPECT_EQ(LoginRowMode(w, 1), "ready");
    EXPECT_EQ(LoginComboText(w, kSquadLoginRowIds[1].stand), "post1");
    EXPECT_EQ(LoginComboText(w, kSquadLoginRowIds[1].gun), "Over-under");
    EXPECT_EQ(LoginRowMode(w, 0), "login");
    EXPECT_FALSE(t::IsEnabled(w, IDOK));

    // The administrator's password signs in every present row still in login mode: Cleo is
    // unchecked (absent) and stays out.
    t::Click(w, kSquadLoginRowIds[2].present);
    EXPECT_EQ(IsDlgButtonChecked(w, kSquadLoginRowIds[2].present), BST_UNCHECKED);
    t::SetText(w, kSquadLoginRowIds[0].password, L"quorbix");
    t::Click(w, kSquadLoginRowIds[0].login);
    EXPECT_EQ(LoginRowMode(w, 0), "ready");
    EXPECT_EQ(LoginRowMode(w, 2), "login");
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    // Bob chooses the second stand; nobody shares a gun, so each list holds his own.
    SendDlgItemMessageW(w, kSquadLoginRowIds[0].stand, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendDlgItemMessageW(w, kSquadLoginRowIds[0].gun, CB_GETCOUNT, 0, 0), 1);
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(w, "squad_login.png"));
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDOK);
  ASSERT_EQ(ui.modals().size(), 1U);
  EXPECT_EQ(ui.modals()[0].resource, 259U);
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Squad login");
  // Present members in row order; Cleo absent.
  ASSERT_EQ(squad.GetMemberCount(), 2);
  EXPECT_EQ(squad.GetMember(0), users[1]);
  EXPECT_EQ(squad.GetMember(1), users[0]);
  ASSERT_EQ(squad.GetLoginList().size(), 1U);
  EXPECT_EQ(squad.GetLoginList()[0], users[2]);
  EXPECT_EQ(dlg->GetRowOrder(), (std::vector<int>{1, 0, 2}));
  // Bob starts on the second stand's target, Ann on the first; their guns are theirs.
  EXPECT_EQ(users[1]->NextTarget, 2);
  EXPECT_EQ(users[0]->NextTarget, 1);
  EXPECT_EQ(users[0]->GunIndex, 10);
  EXPECT_DOUBLE_EQ(users[0]->muzzleAlignment[0], 0.5);
  EXPECT_EQ(users[1]->GunIndex, 11);
  EXPECT_TRUE(passwords.asked.empty());
}

TEST_F(SquadLoginDlgTest, TooManyShootersForTheStandsShowTheNoticeInRed) {
  // Access control off: everyone is ready at once; mode 1 on two stands holds two shooters.
  ASSERT_EQ(UserAccessFile(*app.app, nullptr).CreateNew(0, {1, 2, 3}), 0);
  auto dlg = Dialog(L"C:\\Layouts\\two.wdf");
  t::UiRecorder ui;
  int red = 0;
  int redAfter = -1;
  ui.Drive([&](HWND w) {
    for (int r = 0; r < 3; ++r) EXPECT_EQ(LoginRowMode(w, r), "ready") << r;
    // The first two take the two stands; the third has none free and takes the first entry.
    EXPECT_EQ(LoginComboText(w, kSquadLoginRowIds[0].stand), "post1");
    EXPECT_EQ(LoginComboText(w, kSquadLoginRowIds[1].stand), "post2");
    EXPECT_TRUE(t::IsVisible(w, IDC_SQUAD_LOGIN_NOTICE));
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_SQUAD_LOGIN_NOTICE)),
              "The layout has only 2 stands: fewer shooters can shoot it at once.");
    EXPECT_FALSE(t::IsVisible(w, IDC_SQUAD_LOGIN_CREDITS));
    EXPECT_FALSE(t::IsEnabled(w, IDOK));
    UpdateWindow(w);
    t::PumpMessages();
    red = LoginRedPixels(w);
    EXPECT_TRUE(t::SaveScreenshot(w, "squad_login_notice.png"));
    // One shooter absent: OK, and the line goes.
    t::Click(w, kSquadLoginRowIds[2].present);
    EXPECT_FALSE(t::IsVisible(w, IDC_SQUAD_LOGIN_NOTICE));
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    UpdateWindow(w);
    t::PumpMessages();
    redAfter = LoginRedPixels(w);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDCANCEL);
  EXPECT_GT(red, 20);
  EXPECT_EQ(redAfter, 0);
  // Cancel changes nothing.
  EXPECT_EQ(squad.GetMemberCount(), 3);
  EXPECT_EQ(users[0]->NextTarget, 0);
}

TEST_F(SquadLoginDlgTest, AnotherLayoutGivesTheSignedInRowsItsStandsAndHandicaps) {
  ASSERT_EQ(UserAccessFile(*app.app, nullptr).CreateNew(0, {1, 2, 3}), 0);
  auto dlg = Dialog(L"C:\\Layouts\\four.wdf");
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    const SquadLoginRowIds& ann = kSquadLoginRowIds[0];
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    EXPECT_FALSE(t::IsEnabled(w, ann.handicap));
    EXPECT_EQ(SendDlgItemMessageW(w, ann.handicap, CB_GETCOUNT, 0, 0), 0);
    // A layout that cannot be read changes nothing.
    chooser.answer = L"C:\\Layouts\\gone.wdf";
    t::Click(w, IDC_SQUAD_LOGIN_CHANGE_LAYOUT);
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_SQUAD_LOGIN_LAYOUT_NAME)), "Four");
    EXPECT_EQ(SendDlgItemMessageW(w, ann.stand, CB_GETCOUNT, 0, 0), 4);
    // Too few stands for three in mode 1: the notice, OK disabled.
    chooser.answer = L"C:\\Layouts\\two.wdf";
    t::Click(w, IDC_SQUAD_LOGIN_CHANGE_LAYOUT);
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_SQUAD_LOGIN_LAYOUT_NAME)), "Two");
    EXPECT_EQ(SendDlgItemMessageW(w, ann.stand, CB_GETCOUNT, 0, 0), 2);
    EXPECT_TRUE(t::IsVisible(w, IDC_SQUAD_LOGIN_NOTICE));
    EXPECT_FALSE(t::IsEnabled(w, IDOK));
    // A handicap layout: the handicap lists, 16 to 27 yards, each member's own selected.
    chooser.answer = L"C:\\Layouts\\american-single.wdf";
    t::Click(w, IDC_SQUAD_LOGIN_CHANGE_LAYOUT);
    EXPECT_FALSE(t::IsVisible(w, IDC_SQUAD_LOGIN_NOTICE));
    EXPECT_TRUE(t::IsEnabled(w, IDOK));
    EXPECT_TRUE(t::IsEnabled(w, ann.handicap));
    EXPECT_EQ(SendDlgItemMessageW(w, ann.handicap, CB_GETCOUNT, 0, 0), 12);
    EXPECT_EQ(LoginComboText(w, ann.handicap), "16 yards");
    t::SelectComboIndex(w, ann.handicap, 11);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDOK);
  EXPECT_EQ(chooser.runs, 3);
  EXPECT_EQ(dlg->m_layoutPath, CString(L"C:\\Layouts\\american-single.wdf"));
  EXPECT_EQ(users[0]->Handicap, 27);
  EXPECT_EQ(users[1]->Handicap, 16);
}

TEST_F(SquadLoginDlgTest, ShortCreditNamesTheMembersAndTheCreditsButtonOpensTheCreditsDialog) {
  MakeRecords();
  {
    UserAccessFile header(*app.app, nullptr);
    ASSERT_EQ(header.WriteHeader(true, true, kPayShootersPay | kPayRefuseUncovered), 0);
  }
  UserAccessFile::ResetCache();
  auto dlg = Dialog(L"C:\\Layouts\\four.wdf");
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(t::Utf8(t::GetText(w, IDC_SQUAD_LOGIN_NOTICE)),
              "Not enough credit for this layout: Ann Example, Bob Sample, Cleo Trial.");
    EXPECT_TRUE(t::IsVisible(w, IDC_SQUAD_LOGIN_CREDITS));
    EXPECT_TRUE(t::IsEnabled(w, IDC_SQUAD_LOGIN_CREDITS));
    t::Click(w, IDC_SQUAD_LOGIN_CREDITS);
    return t::Click(w, IDCANCEL);
  });
  ui.Drive([&](HWND w) { return t::Click(w, IDCANCEL); });
  EXPECT_EQ(dlg->DoModal(nullptr), IDCANCEL);
  ASSERT_EQ(ui.modals().size(), 2U);
  EXPECT_EQ(ui.modals()[1].resource, 263U);
  EXPECT_EQ(passwords.asked, std::vector<int>{kLevelAdministrator});
}

TEST_F(SquadLoginDlgTest, AMemberWithoutARecordGetsOneOnlyAfterTheAdministratorsPassword) {
  ASSERT_TRUE(app.MakeAccessFile({1}));
  passwords.newPassword = L"first-pw";
  // The administrator says no: nobody sets Bob's or Cleo's first password; they stay absent.
  passwords.answer = false;
  auto refused = Dialog(L"C:\\Layouts\\four.wdf");
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(IsDlgButtonChecked(w, kSquadLoginRowIds[0].present), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(w, kSquadLoginRowIds[1].present), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(w, kSquadLoginRowIds[2].present), BST_UNCHECKED);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(refused->DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(passwords.asked, std::vector<int>{kLevelAdministrator});  // once for both
  EXPECT_TRUE(passwords.newFor.empty());
  EXPECT_EQ(app.Counters(2), "-");

  // Given: each chooses his password; he signs in with it like the others.
  passwords.answer = true;
  passwords.asked.clear();
  auto allowed = Dialog(L"C:\\Layouts\\four.wdf");
  ui.Drive([&](HWND w) {
    EXPECT_EQ(IsDlgButtonChecked(w, kSquadLoginRowIds[1].present), BST_UNCHECKED);
    t::SetText(w, kSquadLoginRowIds[1].password, L"first-pw");
    t::Click(w, kSquadLoginRowIds[1].login);
    EXPECT_EQ(LoginRowMode(w, 1), "ready");
    EXPECT_EQ(IsDlgButtonChecked(w, kSquadLoginRowIds[1].present), BST_CHECKED);
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(allowed->DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(passwords.asked, std::vector<int>{kLevelAdministrator});
  EXPECT_EQ(passwords.newFor, (std::vector<int>{2, 3}));
  EXPECT_EQ(app.Counters(2), "0/0");
  EXPECT_EQ(app.Counters(3), "0/0");
}

}  // namespace
