// The squad editor driven as a user would under Wine, on the real check-box list: the filter and
// the members it hides, the member limit with its notice and OK, a name another squad has, and a
// new shooter made on the spot through the real shooter dialog (over an access file with cheap
// keys), ticked, saved and given his record.
#include "sessions/win/edit_squads_dlg.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "data/user_details.h"
#include "foundation/controls/win/interactive_picture_control.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "squad_test_support.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;

// Answers no or cancel to each question, so a dialog given this host gets no rifle mode, no
// subscription and no further window from it.
class EditSquadsHostDouble : public UserDialogHost {
 public:
  PoiCalculator* Poi() override { return nullptr; }
  bool HasRifleMode() override { return false; }
  int RunRifleDialog(CGunDetails&, bool) override { return IDCANCEL; }
  bool HasSubscription() override { return false; }
  int RunSubscription(CString&, int&) override { return IDCANCEL; }
  void OpenScorecardsPage() override {}
};

// The rows of the list, "*" before a ticked one.
std::string SquadRows(HWND dlg) {
  std::string out;
  const int rows = static_cast<int>(::SendDlgItemMessageW(dlg, IDC_SQUAD_SHOOTERS, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    // Holds 79 characters and the terminator, and a longer name would come back cut. The item
    // below is zeroed, so its iSubItem is 0 and the text read is that of the first column.
    wchar_t text[80] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 80;
    ::SendDlgItemMessageW(dlg, IDC_SQUAD_SHOOTERS, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(&item));
    const UINT state = static_cast<UINT>(::SendDlgItemMessageW(dlg, IDC_SQUAD_SHOOTERS, LVM_GETITEMSTATE,
                                                               static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    // The check box is a state image, whose index the list view keeps in bits 12 to 15: 1 is
    // clear, 2 is ticked. A ticked row gives 0x2000, and 0x2000 >> 12 is 2.
    out += (out.empty() ? "" : ",") + std::string((state >> 12) == 2 ? "*" : "") + t::Utf8(text);
  }
  return out;
}

// A click in a row's check box, as the list reports it: the state changes and the list notifies.
void TickRow(HWND dlg, int row, bool ticked) {
  // The mask limits the change to the check box bits, so selection and focus stay as they were.
  // The row is a position in the list as now shown, so under a filter the same number can mean
  // another shooter.
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
  ::SendDlgItemMessageW(dlg, IDC_SQUAD_SHOOTERS, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
}

// GoogleTest builds a new fixture for each test, so users, ids and squads start afresh every time.
// The squads list here is separate from the program's own, which Squads(*app.app) returns.
class EditSquadsDlgTest : public ::testing::Test {
 protected:
  t::SquadApp app;
  EditSquadsHostDouble host;
  SquadList squads;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    // A window class must be registered before a dialog whose template uses it can be created.
    CInteractivePictureControl::RegisterControlClass();
    CUserDetailsArray& users = Users(*app.app);
    // Ids run from 1 to 7 in the order of the names. Later tests rely on this: Jane signs in as 1,
    // and a new shooter must get an id above 7.
    int id = 1;
    for (const wchar_t* name : {L"Jane", L"ABEL", L"Bob", L"Cleo", L"Dora", L"Emil", L"Finn"}) {
      users.Add(std::make_unique<CUserDetails>(*app.app, name))->UserID = id++;
    }
    for (const wchar_t* name : {L"Tuesday", L"Friday"}) {
      auto squad = std::make_unique<CSquad>();
      squad->name = name;
      squad->AddMember(CString(L"Bob"));
      squads.Add(std::move(squad));
    }
  }
};

TEST_F(EditSquadsDlgTest, FilterLimitAndNameOnTheRealList) {
  CSquad& tuesday = *squads.Get(0);
  std::string opening, filtered, unfiltered, atSeven;
  // Each flag here and below starts as the opposite of what is expected, so a callback that never
  // ran would fail the test.
  bool okAtOpening = false, noticeAtOpening = true, okAtSeven = true, noticeAtSeven = false;
  bool okAtSix = false, noticeAtSix = true;
  std::wstring nameTakenBox;
  t::UiRecorder ui;
  // The callback has to be queued before DoModal, which does not return until the dialog closes.
  // It only collects results; most are checked afterwards.
  ui.Drive([&](HWND dlg) {
    opening = SquadRows(dlg);
    okAtOpening = t::IsEnabled(dlg, IDOK);
    noticeAtOpening = t::IsVisible(dlg, IDC_SQUAD_TOO_MANY);
    // "ae" finds Jane and ABEL; Jane ticked there, Bob (hidden) stays a member.
    t::SetText(dlg, IDC_SQUAD_FILTER, L"ae");
    filtered = SquadRows(dlg);
    TickRow(dlg, 0, true);
    t::SetText(dlg, IDC_SQUAD_FILTER, L"");
    unfiltered = SquadRows(dlg);
    // With the filter cleared, rows 0 to 6 are all seven shooters. Jane and Bob are ticked
    // already, and ticking them again must not count them twice: seven is over the limit, six is
    // within it.
    for (int row = 0; row < 7; ++row) TickRow(dlg, row, true);
    atSeven = SquadRows(dlg);
    okAtSeven = t::IsEnabled(dlg, IDOK);
    noticeAtSeven = t::IsVisible(dlg, IDC_SQUAD_TOO_MANY);
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(dlg, "edit_squads.png"));
    // Row 6 is Finn, which leaves Jane to Emil as the six members saved at the end.
    TickRow(dlg, 6, false);
    okAtSix = t::IsEnabled(dlg, IDOK);
    noticeAtSix = t::IsVisible(dlg, IDC_SQUAD_TOO_MANY);
    // Another squad's name is refused; the squad's own is taken.
    t::SetText(dlg, IDC_SQUAD_NAME, L"Friday");
    t::Click(dlg, IDOK);
    // Calling back() on an empty list is undefined, so without a box the text stays empty and the
    // comparison below fails instead.
    if (!ui.boxes().empty()) nameTakenBox = ui.boxes().back().text;
    t::SetText(dlg, IDC_SQUAD_NAME, L"Tuesday");
    t::Click(dlg, IDOK);
    // DoModal must return 1, so this value could not pass for a dialog closed by OK.
    return -5;
  });
  CEditSquadsDlg dlg(host, *app.app, squads, nullptr);
  dlg.LoadFromSquad(tuesday);
  ASSERT_EQ(dlg.DoModal(nullptr), 1);
  ASSERT_EQ(ui.modals().size(), 1U);
  EXPECT_EQ(ui.modals()[0].resource, static_cast<UINT_PTR>(IDD_EDIT_SQUADS));
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Squad");

  EXPECT_EQ(opening, "Jane,ABEL,*Bob,Cleo,Dora,Emil,Finn");
  EXPECT_TRUE(okAtOpening);
  EXPECT_FALSE(noticeAtOpening);
  EXPECT_EQ(filtered, "Jane,ABEL");
  EXPECT_EQ(unfiltered, "*Jane,ABEL,*Bob,Cleo,Dora,Emil,Finn") << "Bob, hidden by the filter, stayed";
  EXPECT_EQ(atSeven, "*Jane,*ABEL,*Bob,*Cleo,*Dora,*Emil,*Finn");
  EXPECT_FALSE(okAtSeven);
  EXPECT_TRUE(noticeAtSeven);
  EXPECT_TRUE(okAtSix);
  EXPECT_FALSE(noticeAtSix);
  EXPECT_EQ(t::Utf8(nameTakenBox), "There is already a squad called Friday. Please choose another name.");
  ASSERT_EQ(ui.boxes().size(), 1U);
  // The mask keeps only the icon bits, so the choice of buttons does not affect the check.
  EXPECT_EQ(ui.boxes()[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));

  EXPECT_EQ(tuesday.GetMemberCount(), 1) << "the squad changes only when saved";
  dlg.SaveToSquad(tuesday);
  CString joined;
  // Names come out in list order, not in the order they joined: Bob was the first member but
  // stands third.
  tuesday.JoinMemberNames(joined, L",");
  EXPECT_EQ(joined.ToUtf8(), "Jane,ABEL,Bob,Cleo,Dora,Emil");
  EXPECT_EQ(tuesday.name, CString(L"Tuesday"));
}

TEST_F(EditSquadsDlgTest, ANewShooterIsTickedSavedAndHasHisRecord) {
  ASSERT_TRUE(app.MakeAccessFile({1, 2}));  // the administrator's password is "quorbix"
  UserAccessFile admin(*app.app, nullptr);
  // The sign-in has to come before the editor opens, because the button for a new shooter is
  // offered only to an administrator while access control is on.
  ASSERT_EQ(admin.CheckPassword(L"quorbix"), kLevelAdministrator);
  std::string afterCancel, afterNew;
  bool okWithoutMembers = true, okAfterNew = false;
  t::UiRecorder ui;
  ui.Drive([&](HWND dlg) {
    t::SetText(dlg, IDC_SQUAD_NAME, L"Sunday");
    okWithoutMembers = t::IsEnabled(dlg, IDOK);
    // The click returns only once the nested shooter dialog has closed, so the rows read next
    // already show its outcome.
    t::Click(dlg, IDC_SQUAD_NEW_SHOOTER);  // cancelled below
    afterCancel = SquadRows(dlg);
    t::Click(dlg, IDC_SQUAD_NEW_SHOOTER);
    afterNew = SquadRows(dlg);
    okAfterNew = t::IsEnabled(dlg, IDOK);
    t::Click(dlg, IDOK);  // the program's list has a Sunday
    t::SetText(dlg, IDC_SQUAD_NAME, L"Saturday");
    return t::Click(dlg, IDOK);
  });
  // Callbacks are used in the order queued, one per modal dialog: the editor first, then the
  // shooter dialog that is cancelled, then the one that makes Gina.
  ui.Drive([](HWND shooter) { return t::Click(shooter, IDCANCEL); });
  ui.Drive([](HWND shooter) {
    t::SetText(shooter, IDC_USER_NAME, L"Gina");
    t::SetText(shooter, IDC_USER_PASSWORD, L"gina9");
    t::SetText(shooter, IDC_USER_CONFIRM, L"gina9");
    return t::Click(shooter, IDOK);
  });
  // A new squad, as the select squad dialog's New makes it, over the program's squad list.
  auto& programSquads = Squads(*app.app);
  // RunSquadEditor is given no squad list, and the name is checked against the program's own.
  // Sunday must therefore be there before the editor runs.
  programSquads.Add(std::make_unique<CSquad>())->name = L"Sunday";
  CSquad added;
  ASSERT_EQ(RunSquadEditor(nullptr, host, *app.app, added, false, admin), 1);
  ASSERT_EQ(ui.modals().size(), 3U);
  ASSERT_EQ(ui.boxes().size(), 1U);
  EXPECT_EQ(t::Utf8(ui.boxes()[0].text), "There is already a squad called Sunday. Please choose another name.");
  EXPECT_EQ(ui.modals()[1].resource, static_cast<UINT_PTR>(IDD_EDIT_USER)) << "the real shooter dialog";
  EXPECT_EQ(afterCancel, "Jane,ABEL,Bob,Cleo,Dora,Emil,Finn");
  EXPECT_EQ(afterNew, "Jane,ABEL,Bob,Cleo,Dora,Emil,Finn,*Gina");
  EXPECT_FALSE(okWithoutMembers);
  EXPECT_TRUE(okAfterNew) << "he became the member";

  CUserDetailsArray& users = Users(*app.app);
  // Seven from the fixture and Gina; the cancelled dialog added nobody.
  ASSERT_EQ(users.GetCount(), 8);
  CUserDetails* gina = users.FindUserByName(L"Gina");
  ASSERT_NE(gina, nullptr);
  EXPECT_GT(gina->UserID, 7);
  EXPECT_NE(app.platform.files.Bytes(app.app->usersFile).find("Gina"), std::string::npos);
  const AccessShooter shooter{gina->UserID, gina->name};
  // Naming a shooter makes the password check run against his record, giving user level, where a
  // null shooter gave the administrator's.
  UserAccessFile record(*app.app, &shooter);
  EXPECT_EQ(record.CheckPassword(L"gina9"), kLevelUser);

  EXPECT_EQ(added.name, CString(L"Saturday"));
  ASSERT_EQ(added.GetMemberCount(), 1);
  EXPECT_EQ(added.members[0]->name, CString(L"Gina"));
  EXPECT_EQ(added.members[0]->userId, gina->UserID);
}

TEST_F(EditSquadsDlgTest, OnlyTheAdministratorAddsShootersWhileAccessControlIsOn) {
  ASSERT_TRUE(app.MakeAccessFile({1}));
  const AccessShooter jane{1, L"Jane"};
  UserAccessFile shooter(*app.app, &jane);
  ASSERT_TRUE(shooter.LoadCurrentUserLevel());
  UserAccessFile admin(*app.app, nullptr);
  ASSERT_EQ(admin.CheckPassword(L"quorbix"), kLevelAdministrator);
  const struct {
    const char* who;
    UserAccessFile* access;
    bool shown;
  } cases[] = {
      {"a shooter", &shooter, false}, {"nobody signed in", nullptr, false}, {"the administrator", &admin, true}};
  for (const auto& c : cases) {
    // Both start as the opposite of the expected value, so they match only if the callback set
    // them.
    bool shown = !c.shown, enabled = !c.shown;
    t::UiRecorder ui;
    ui.Drive([&](HWND dlg) {
      shown = t::IsVisible(dlg, IDC_SQUAD_NEW_SHOOTER);
      // Visible and enabled are separate window states, so a hidden button could still be enabled;
      // both are checked.
      enabled = t::IsEnabled(dlg, IDC_SQUAD_NEW_SHOOTER);
      return t::Click(dlg, IDCANCEL);
    });
    CEditSquadsDlg dlg(host, *app.app, squads, c.access);
    // 2 is IDCANCEL, from the click that closes the dialog in each case.
    EXPECT_EQ(dlg.DoModal(nullptr), 2) << c.who;
    EXPECT_EQ(shown, c.shown) << c.who;
    EXPECT_EQ(enabled, c.shown) << c.who;
  }
}

}  // namespace
