// The shooter dialog driven as a user would under Wine, over an access file with administrator,
// level-1 and shooter records (cheap keys) in a data folder of its own: the password group and
// who may change what, the gun buttons through the real gun editor, the delete question, and OK's
// refusals and record writes.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/user_details.h"
#include "data/win/manage_users_dlg.h"
#include "data/win/user_dlg.h"
#include "foundation/app_data.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "win_test_support.h"

namespace t = vk::testing;

namespace {

using vk::testing::ProgramFolder;

// Turns each request for new points of impact into one count, whatever barrel argument it carries.
// A gun recomputed for both barrels in a single call therefore counts as 1, not 2.
class NoPoi : public PoiCalculator {
 public:
  int calls = 0;
  void UpdatePoiAngles(CGunDetails&, CUserDetails*, double, int, int) override { ++calls; }
};

// Gives the dialog a host without rifle mode or subscription, whose two nested dialogs answer
// IDCANCEL at once without opening a window. Poi() hands out the address of a member, so the host
// must outlive the dialog. gtest builds a new fixture for each test, so the counts start at 0.
class HostDouble : public UserDialogHost {
 public:
  NoPoi poi;
  int pagesOpened = 0;
  PoiCalculator* Poi() override { return &poi; }
  bool HasRifleMode() override { return false; }
  int RunRifleDialog(CGunDetails&, bool) override { return IDCANCEL; }
  bool HasSubscription() override { return false; }
  int RunSubscription(CString&, int&) override { return IDCANCEL; }
  void OpenScorecardsPage() override { ++pagesOpened; }
};

// Puts Ben in a squad and nobody else, comparing by exact name. That answer is what makes the
// shooters list refuse to delete him.
class SquadsDouble : public ShooterSquads {
 public:
  int RenameMember(const CString&, const CString&) override { return 0; }
  bool WriteSquads() override { return true; }
  CString SquadWithMember(const CString& name) override { return name == L"Ben" ? L"Tuesday" : L""; }
};

std::string FileText(const CString& path) {
  std::string bytes;
  TheAppData.Platform().Files().ReadAll(path, bytes);
  return bytes;
}

// Adds to the selection: the mask limits the change to the selected bit, and rows selected earlier
// stay selected. Call SelectNone first when just the given rows should be chosen.
void SelectRows(HWND dlg, int id, std::initializer_list<int> rows) {
  for (int row : rows) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendDlgItemMessageW(dlg, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
}

// A list view takes item -1 as all items, and a state of 0 under the selected mask clears that bit
// in each of them.
void SelectNone(HWND dlg, int id) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  SendDlgItemMessageW(dlg, id, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

using vk::testing::WindowHeight;

// Fills the list of the global TheAppData with two shooters whose ids match records that
// MakeAccessFile writes. The list owns both, so ann and ben are borrowed pointers: good until
// DeleteAll, or until a dialog deletes the shooter.
class UserDlgTest : public ::testing::Test {
 protected:
  HostDouble host;
  CUserDetails* ann = nullptr;  // shooter, UserID 7, password "ann7"
  CUserDetails* ben = nullptr;  // level 1, UserID 8, password "ben8"
  // The id must equal the UserID given in SetUp; it ties the shooter in the list to his record in
  // the access file.
  AccessShooter annShooter{7, L"Ann"};
  AccessShooter benShooter{8, L"Ben"};

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    CInteractivePictureControl::RegisterControlClass();
    UseAppDataSettings();
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Set before BuildFilePaths, so that the file names are built under this folder and not under
    // one left from elsewhere.
    TheAppData.dataFolder = CString(temp) + L"vk_user_dlg\\";
    TheAppData.ImperialMeasures = 0;
    ASSERT_TRUE(TheAppData.BuildFilePaths());
    // TheAppData outlives each test, so tables filled by an earlier one are emptied before the
    // equipment is read again.
    TheAppData.chokes.clear();
    TheAppData.clays.clear();
    TheAppData.pellets.clear();
    TheAppData.shotLoads.clear();
    ASSERT_TRUE(TheAppData.ReadEquipmentFile());
    Users(TheAppData).DeleteAll();
    ann = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Ann"));
    ann->UserID = 7;
    // The gun's name turns up in the delete question, and having exactly one gun is what makes the
    // count of impact requests 1.
    ann->guns.Add(std::make_unique<CGunDetails>(TheAppData, gun::kShotgun))->name = L"Over-under";
    ben = Users(TheAppData).Add(std::make_unique<CUserDetails>(TheAppData, L"Ben"));
    ben->UserID = 8;
  }
  // The key cost and the cache are static, shared by the whole process, so both are put back for
  // whatever test runs next.
  void TearDown() override {
    Users(TheAppData).DeleteAll();
    UserAccessFile::SetNewKeyIterations(kAccessKeyIterations);
    UserAccessFile::ResetCache();
  }
  // Writes the same three records in either mode; mode 1 switches access control on and 0 leaves
  // it off. The cache is dropped before and after, so that access objects made later do not start
  // from what the creator left there. A failed ASSERT leaves this helper but not the calling test.
  void MakeAccessFile(int mode) {
    UserAccessFile::ResetCache();
    // Must come before CreateNew and WriteUserRecord, which make the keys; the low count keeps
    // them quick.
    UserAccessFile::SetNewKeyIterations(5);
    UserAccessFile creator(TheAppData, nullptr);
    ASSERT_EQ(creator.CreateNew(mode, {}), 0);  // the administrator's password is "quorbix"
    ASSERT_EQ(creator.WriteUserRecord(&annShooter, L"ann7", kLevelUser), 1);
    ASSERT_EQ(creator.WriteUserRecord(&benShooter, L"ben8", kLevelOne), 1);
    UserAccessFile::ResetCache();
  }
};

// Opens the dialog once per row. The script given to Drive runs while DoModal is active, reads the
// controls and cancels; the comparisons follow after the dialog has closed.
TEST_F(UserDlgTest, WhoMayChangeWhatAndThePasswordGroupWithAccessControlOff) {
  struct Case {
    int mode;
    const wchar_t* callerPassword;  // the caller's access object checked with it
    bool groupShown, levelEnabled, nameReadOnly;
  };
  const Case cases[] = {
      {1, L"quorbix", true, true, false},  // administrator
      {1, L"ben8", true, false, false},    // level 1
      {1, L"ann7", true, false, true},     // the shooter himself
      {0, L"", false, false, false},       // access control off
  };
  int heightOn = 0, heightOff = 0;
  for (const Case& c : cases) {
    MakeAccessFile(c.mode);
    // The std::wstring makes this a comparison of text; two plain pointers would compare
    // addresses. The administrator's row also calls as Ann, so the rights it expects come from the
    // password that was checked.
    const AccessShooter* caller = c.callerPassword == std::wstring(L"ben8") ? &benShooter : &annShooter;
    UserAccessFile access(TheAppData, caller);
    if (c.mode == 1) ASSERT_GE(access.CheckPassword(c.callerPassword), 0);
    t::UiRecorder ui;
    bool groupShown = false, passwordShown = false, levelEnabled = false, nameReadOnly = false;
    int height = 0;
    // The results go into locals because the controls exist only while the dialog is open.
    ui.Drive([&](HWND dlg) {
      groupShown = t::IsVisible(dlg, IDC_USER_PASSWORD_GROUP);
      passwordShown = t::IsVisible(dlg, IDC_USER_PASSWORD);
      levelEnabled = t::IsEnabled(dlg, IDC_USER_LEVEL1);
      nameReadOnly = (GetWindowLongW(GetDlgItem(dlg, IDC_USER_NAME), GWL_STYLE) & ES_READONLY) != 0;
      height = WindowHeight(dlg);
      if (c.mode == 1 && c.levelEnabled) {
        t::PumpMessages();
        EXPECT_TRUE(t::SaveScreenshot(dlg, "user_dialog.png"));
      }
      return t::Click(dlg, IDCANCEL);
    });
    CUserDlg dlg(host, access, TheAppData);
    dlg.m_user = ann;
    dlg.m_users = &Users(TheAppData);
    // 2 is IDCANCEL, the button the script pressed.
    EXPECT_EQ(dlg.DoModal(nullptr), 2);
    EXPECT_EQ(groupShown, c.groupShown) << c.mode;
    EXPECT_EQ(passwordShown, c.groupShown) << c.mode;
    EXPECT_EQ(levelEnabled, c.levelEnabled) << t::Utf8(c.callerPassword);
    EXPECT_EQ(nameReadOnly, c.nameReadOnly) << t::Utf8(c.callerPassword);
    (c.mode == 1 ? heightOn : heightOff) = height;
    EXPECT_EQ(ui.modals().at(0).resource, static_cast<UINT_PTR>(IDD_EDIT_USER));
  }
  EXPECT_LT(heightOff, heightOn) << "the dialog shrank by the group";
}

// Two scripts are queued before DoModal: the first drives the shooter dialog, the second the gun
// editor that its New button opens. Ann's one gun gives 1 row after the cancelled editor, 1 after
// No and 0 after Yes.
TEST_F(UserDlgTest, ANewShotgunGoesThroughTheGunEditorAndDeleteAsksFirst) {
  MakeAccessFile(0);
  UserAccessFile access(TheAppData, &annShooter);
  t::UiRecorder ui;
  int rowsAfterCancel = 0, rowsAfterNo = 0, rowsAfterYes = 0;
  bool deleteAtFirst = true, deleteSelected = false;
  ui.Drive([&](HWND dlg) {
    deleteAtFirst = t::IsEnabled(dlg, IDC_USER_DELETE_GUN);
    t::Click(dlg, IDC_USER_NEW_SHOTGUN);  // the gun editor, cancelled below
    rowsAfterCancel = static_cast<int>(SendDlgItemMessageW(dlg, IDC_USER_GUNS, LVM_GETITEMCOUNT, 0, 0));
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    // The list view notifies its parent before this call returns, so the state of the Delete
    // button can be read on the next line.
    SendDlgItemMessageW(dlg, IDC_USER_GUNS, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    deleteSelected = t::IsEnabled(dlg, IDC_USER_DELETE_GUN);
    // The answer is queued before the click, because the question comes up inside it.
    ui.Answer(IDNO);
    t::Click(dlg, IDC_USER_DELETE_GUN);
    rowsAfterNo = static_cast<int>(SendDlgItemMessageW(dlg, IDC_USER_GUNS, LVM_GETITEMCOUNT, 0, 0));
    ui.Answer(IDYES);
    t::Click(dlg, IDC_USER_DELETE_GUN);
    rowsAfterYes = static_cast<int>(SendDlgItemMessageW(dlg, IDC_USER_GUNS, LVM_GETITEMCOUNT, 0, 0));
    return t::Click(dlg, IDCANCEL);
  });
  ui.Drive([](HWND gunEditor) { return t::Click(gunEditor, IDCANCEL); });
  CUserDlg dlg(host, access, TheAppData);
  dlg.m_user = ann;
  EXPECT_EQ(dlg.DoModal(nullptr), 2);
  ASSERT_EQ(ui.modals().size(), 2u);
  EXPECT_EQ(ui.modals()[1].resource, 221u) << "the real gun editor";
  EXPECT_FALSE(deleteAtFirst);
  EXPECT_TRUE(deleteSelected);
  EXPECT_EQ(rowsAfterCancel, 1);
  EXPECT_EQ(rowsAfterNo, 1);
  EXPECT_EQ(rowsAfterYes, 0);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text, L"Delete the gun Over-under?");
  EXPECT_EQ(ui.boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
  EXPECT_EQ(ann->guns.GetCount(), 0) << "the delete holds although the dialog was cancelled";
}

// Leads one open dialog through four refused OKs and then an accepted one. Each step mends what
// was refused before, so the next refusal comes from the next check; the last OK stores the fields
// and writes Ann's access record.
TEST_F(UserDlgTest, OkRefusesAndThenStoresWithTheRecordWrites) {
  MakeAccessFile(1);
  UserAccessFile admin(TheAppData, nullptr);
  ASSERT_EQ(admin.CheckPassword(L"quorbix"), kLevelAdministrator);
  t::UiRecorder ui;
  std::vector<std::wstring> refusals;
  ui.Drive([&](HWND dlg) {
    // Compares the number of boxes before and after the click. An OK that raised no box thus
    // records an empty text instead of repeating the previous refusal.
    auto tryOk = [&] {
      const size_t before = ui.boxes().size();
      t::Click(dlg, IDOK);
      refusals.push_back(ui.boxes().size() > before ? ui.boxes().back().text : L"");
    };
    t::SetText(dlg, IDC_USER_NAME, L"ben");
    tryOk();
    t::SetText(dlg, IDC_USER_NAME, L"Ann: B");
    tryOk();
    // An acceptable name lets the check reach the eye height, where 0.29 m is too low.
    t::SetText(dlg, IDC_USER_NAME, L"Annie");
    t::SetText(dlg, IDC_USER_EYE, L"0.29");
    tryOk();
    t::SetText(dlg, IDC_USER_EYE, L"1.75");
    // The two differ just in the case of one letter, which is enough for a refusal.
    t::SetText(dlg, IDC_USER_PASSWORD, L"New1");
    t::SetText(dlg, IDC_USER_CONFIRM, L"new1");
    tryOk();
    t::SetText(dlg, IDC_USER_CONFIRM, L"New1");
    t::Click(dlg, IDC_USER_LEVEL1);
    t::Click(dlg, IDOK);
    // The accepted OK has already set the result: DoModal is expected to return 1 (IDOK), not this
    // value.
    return -5;
  });
  CUserDlg dlg(host, admin, TheAppData);
  dlg.m_user = ann;
  dlg.m_users = &Users(TheAppData);
  EXPECT_EQ(dlg.DoModal(nullptr), 1);
  ASSERT_EQ(refusals.size(), 4u);
  EXPECT_NE(refusals[0].find(L"already a shooter called Ben"), std::wstring::npos) << t::Utf8(refusals[0]);
  EXPECT_NE(refusals[1].find(L"colon"), std::wstring::npos) << t::Utf8(refusals[1]);
  EXPECT_NE(refusals[2].find(L"Eye height"), std::wstring::npos) << t::Utf8(refusals[2]);
  EXPECT_EQ(refusals[3], L"The two passwords are not the same.");
  EXPECT_EQ(ann->name, CString(L"Annie"));
  EXPECT_NEAR(ann->eyeHeight, 1.75, 1e-9);
  EXPECT_EQ(host.poi.calls, 1) << "one gun, both barrels at once";
  EXPECT_TRUE(dlg.m_password.IsEmpty()) << "Ann has a record: it was written here";
  // Looks the record up with id 7 and the old name Ann, although she is now Annie. Getting
  // kLevelOne for the new password shows that password and level were both written.
  UserAccessFile check(TheAppData, &annShooter);
  EXPECT_EQ(check.CheckPassword(L"New1"), kLevelOne);
}

// Runs three dialogs: the shooters list and, inside it, the shooter dialog twice. The rows are
// then Ann, Ben, Bob and Cyd, 0 to 3, and each attempt to delete brings up one box, so the box
// count tells the attempts apart.
TEST_F(UserDlgTest, TheShootersListAddsWithAndWithoutAPasswordAndDeletesKeepingRecords) {
  MakeAccessFile(1);
  UserAccessFile admin(TheAppData, nullptr);
  ASSERT_EQ(admin.CheckPassword(L"quorbix"), kLevelAdministrator);
  SquadsDouble squads;
  // Returns a script that runs later, so it captures by value; the captured pointers refer to
  // string literals, which stay valid.
  auto addShooter = [](const wchar_t* name, const wchar_t* password) {
    return [=](HWND dlg) {
      t::SetText(dlg, IDC_USER_NAME, name);
      t::SetText(dlg, IDC_USER_PASSWORD, password);
      t::SetText(dlg, IDC_USER_CONFIRM, password);
      return t::Click(dlg, IDOK);
    };
  };
  t::UiRecorder ui;
  size_t boxesAllChosen = 0, boxesSquad = 0;
  std::wstring squadText;
  bool adminShown = false, deleteEnabled = false;
  ui.Drive([&](HWND dlg) {
    adminShown = t::IsVisible(dlg, IDC_USERS_ADMINISTRATOR);
    t::Click(dlg, IDC_USERS_ADD);  // Bob with a password
    t::Click(dlg, IDC_USERS_ADD);  // Cyd without one
    // With all four rows chosen nobody would remain, so Delete is enabled but refuses.
    SelectRows(dlg, IDC_USERS_LIST, {0, 1, 2, 3});
    deleteEnabled = t::IsEnabled(dlg, IDC_USERS_DELETE);
    t::Click(dlg, IDC_USERS_DELETE);
    boxesAllChosen = ui.boxes().size();
    SelectNone(dlg, IDC_USERS_LIST);
    SelectRows(dlg, IDC_USERS_LIST, {1});  // Ben, of the squad Tuesday
    t::Click(dlg, IDC_USERS_DELETE);
    boxesSquad = ui.boxes().size();
    squadText = ui.boxes().back().text;
    SelectNone(dlg, IDC_USERS_LIST);
    SelectRows(dlg, IDC_USERS_LIST, {0});  // Ann: yes
    ui.Answer(IDYES);
    t::Click(dlg, IDC_USERS_DELETE);
    return t::Click(dlg, IDCANCEL);
  });
  ui.Drive(addShooter(L"Bob", L"b0b"));
  ui.Drive(addShooter(L"Cyd", L""));
  CManageUsersDlg dlg(host, Users(TheAppData), admin, TheAppData, squads);
  dlg.DoModal(nullptr);
  EXPECT_TRUE(adminShown);
  EXPECT_TRUE(deleteEnabled);
  ASSERT_EQ(boxesAllChosen, 1u);
  EXPECT_NE(ui.boxes()[0].text.find(L"At least one shooter"), std::wstring::npos);
  ASSERT_EQ(boxesSquad, 2u);
  EXPECT_NE(squadText.find(L"Ben shoots in the squad Tuesday"), std::wstring::npos) << t::Utf8(squadText);
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_NE(ui.boxes()[2].text.find(L"Delete the shooter Ann?"), std::wstring::npos) << t::Utf8(ui.boxes()[2].text);

  // The list was left with Cancel, yet the file already has both new shooters and lacks Ann:
  // adding and deleting are saved as they happen.
  const std::string file = FileText(TheAppData.usersFile);
  EXPECT_NE(file.find("Bob"), std::string::npos) << file;
  EXPECT_NE(file.find("Cyd"), std::string::npos) << file;
  EXPECT_EQ(file.find(": Ann"), std::string::npos) << file;
  CUserDetails* bob = Users(TheAppData).FindUserByName(L"Bob");
  CUserDetails* cyd = Users(TheAppData).FindUserByName(L"Cyd");
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(cyd, nullptr);
  // Ids 7 and 8 were taken by Ann and Ben, so a new one has to lie above 8.
  EXPECT_GT(bob->UserID, 8) << "the save gave him his UserID";
  const AccessShooter bobShooter{bob->UserID, L"Bob"};
  UserAccessFile bobAccess(TheAppData, &bobShooter);
  EXPECT_EQ(bobAccess.CheckPassword(L"b0b"), kLevelUser);
  UserAccessFile cydAccess(TheAppData, nullptr);
  EXPECT_FALSE(cydAccess.FindRecord(nullptr, cyd->UserID, kLevelUser)) << "no record without a password";
  UserAccessFile annAccess(TheAppData, &annShooter);
  EXPECT_EQ(annAccess.CheckPassword(L"ann7"), kLevelUser) << "a deleted shooter's record stays";
}

}  // namespace
