// The select squad dialog driven as a user would: the list in name order, a new squad made
// through the squad editor and written at once, a deletion and an edit undone by Cancel, the
// choice by double click, and the passwords that guard the buttons.
#include "sessions/win/select_squad_dlg.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "squad_test_support.h"

namespace {

namespace t = vk::testing;

// Keeps the path up to and including the last backslash: "C:\t\a.exe" has it at index 4, so
// Left(5) gives "C:\t\". The messages are loaded from that folder, next to the test program.
CString SelectSquadTestFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder = path;
  return folder.Left(folder.ReverseFind(L'\\') + 1);
}

// Password questions answered as the test says; every level asked is kept.
class AnsweredPasswords : public PasswordQuestions {
 public:
  bool answer = true;
  std::vector<int> asked;
  bool AskPassword(UserAccessFile&, int level, ProjectorMessageTarget*) override {
    // The level is kept before the answer is given, so refused questions are counted too.
    asked.push_back(level);
    return answer;
  }
  // Refuses and leaves the CString as it came.
  bool AskNewPassword(const AccessShooter*, CString&) override { return false; }
};

// The squad editor as the user fills it: a new squad gets the name and members given here; an
// edited one is renamed.
class FilledEditor : public SquadEditorRunner {
 public:
  int result = IDOK;
  CString name = L"Friday";
  std::vector<CString> members{L"Bob Sample"};
  std::vector<std::string> runs;
  // The name is recorded before it is overwritten, so a run shows the squad as the dialog handed
  // it over: "new " with an empty name, or "edit Tuesday" for a squad that is then renamed. Any
  // result but IDOK returns with the squad untouched.
  int Run(HWND, CSquad& squad, bool load, UserAccessFile&) override {
    runs.push_back((load ? "edit " : "new ") + squad.name.ToUtf8());
    if (result != IDOK) return result;
    squad.name = name;
    // Without this an edited squad would keep its old members beside the given ones. Tuesday, with
    // Ann and Bob, comes out with Bob alone.
    squad.members.clear();
    for (const CString& m : members) squad.AddMember(m);
    return IDOK;
  }
};

// Reads one cell through the list's own message, so the tests compare what is displayed and not
// the squads behind it. Text beyond 199 characters would be cut.
std::string SquadCell(HWND dlg, int row, int column) {
  wchar_t text[200] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 200;
  ::SendDlgItemMessageW(dlg, IDC_SELECT_SQUAD_LIST, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(&item));
  return t::Utf8(text);
}

// The number stored with the row, which the tests expect to be the squad's index in the list and
// not its row. Tuesday was added first and has value 0, though it stands on the last row.
LPARAM ItemValue(HWND dlg, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  ::SendDlgItemMessageW(dlg, IDC_SELECT_SQUAD_LIST, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

// "name (value): members" per row, "|" between.
std::string Rows(HWND dlg) {
  std::string out;
  const int n = static_cast<int>(::SendDlgItemMessageW(dlg, IDC_SELECT_SQUAD_LIST, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < n; ++r) {
    out += (out.empty() ? "" : "|") + SquadCell(dlg, r, 0) + " (" + std::to_string(ItemValue(dlg, r)) +
           "): " + SquadCell(dlg, r, 1);
  }
  return out;
}

// Adds rows to the selection and never clears the others, since each message touches one row's
// state. A call with {2} followed by one with {0} leaves both rows selected.
void SelectRows(HWND dlg, std::initializer_list<int> rows) {
  for (int row : rows) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendDlgItemMessageW(dlg, IDC_SELECT_SQUAD_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(&item));
  }
  // Lets anything the selection change posted be handled before the caller looks at the buttons.
  t::PumpMessages();
}

// Sends the notification by hand, without a mouse. Its iItem stays 0 whatever row is meant, so
// callers select the row first and the dialog has to go by the selection.
void DoubleClick(HWND dlg) {
  NMITEMACTIVATE activate{};
  activate.hdr.hwndFrom = ::GetDlgItem(dlg, IDC_SELECT_SQUAD_LIST);
  activate.hdr.idFrom = IDC_SELECT_SQUAD_LIST;
  activate.hdr.code = NM_DBLCLK;
  ::SendMessageW(dlg, WM_NOTIFY, IDC_SELECT_SQUAD_LIST, reinterpret_cast<LPARAM>(&activate));
}

// One letter per enabled button in the order Delete, Edit, OK, with a dash for a disabled one:
// "D--" means that just Delete can be pressed.
std::string Buttons(HWND dlg) {
  std::string out;
  out += t::IsEnabled(dlg, IDC_SELECT_SQUAD_DELETE) ? "D" : "-";
  out += t::IsEnabled(dlg, IDC_SELECT_SQUAD_EDIT) ? "E" : "-";
  out += t::IsEnabled(dlg, IDOK) ? "O" : "-";
  return out;
}

class SelectSquadDlgTest : public ::testing::Test {
 protected:
  t::SquadApp app;
  AnsweredPasswords passwords;
  FilledEditor editor;
  SquadList* squads = nullptr;
  CUserDetails* ann = nullptr;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(SelectSquadTestFolder(), L"eng"));
    // The address of a fixture member is registered outside the fixture, so TearDown has to take
    // it back before the member is destroyed.
    SetPasswordQuestions(&passwords);
    const wchar_t* names[] = {L"Ann Example", L"Bob Sample", L"Cleo Trial"};
    CUserDetailsArray& users = Users(*app.app);
    // The IDs run from 1 to 3 and match the ones the access file is made for below.
    for (int i = 0; i < 3; ++i) users.Add(std::make_unique<CUserDetails>(*app.app, names[i]))->UserID = i + 1;
    ann = users.Get(0);
    ASSERT_TRUE(app.MakeAccessFile({1, 2, 3}));
    squads = &Squads(*app.app);
    auto add = [this](const wchar_t* name, std::initializer_list<const wchar_t*> members) {
      auto squad = std::make_unique<CSquad>();
      squad->name = name;
      for (const wchar_t* m : members) squad->AddMember(CString(m));
      squads->Add(std::move(squad));
    };
    // The order here fixes the indexes: Tuesday 0, alpha 1, Monday 2. It differs from the name
    // order, and the small first letter shows that sorting ignores case, as a plain comparison
    // would put alpha last.
    add(L"Tuesday", {L"Ann Example", L"Bob Sample"});
    add(L"alpha", {L"Cleo Trial"});
    add(L"Monday", {L"Ann Example"});
    // The file starts out equal to the list, so a test can tell an untouched file from a rewritten
    // one.
    ASSERT_EQ(WriteSquadFile(*app.app), 0);
  }
  void TearDown() override { SetPasswordQuestions(nullptr); }
  // Reads the bytes as they are at the call, so it can also be used while the dialog is still
  // open.
  std::string SquadFile() { return app.platform.files.Bytes(app.app->squadsFile); }
  // The file a list of squads makes, in the front-end's text mode.
  static std::string FileOf(const SquadList& list) { return t::TextModeBytes(FormatSquadFile(list).ToUtf8()); }
  // The dialog is given the fixture's editor and pointers to its squads and user, so the fixture
  // has to outlive it. It does, as each test holds the dialog locally.
  std::unique_ptr<CSelectSquadDlg> Dialog(int mode) {
    auto dlg = std::make_unique<CSelectSquadDlg>(*app.app, editor);
    dlg->m_user = ann;
    dlg->m_squads = squads;
    dlg->m_mode = mode;
    return dlg;
  }
};

TEST_F(SelectSquadDlgTest, ANewSquadIsWrittenAtOnceAndStaysAfterCancel) {
  // The expected list is made of copies before the dialog runs, so nothing the dialog does to the
  // real squads can leak into it.
  SquadList expected;
  for (const auto& s : squads->squads) expected.Add(CopySquad(*s));
  auto friday = std::make_unique<CSquad>();
  friday->name = L"Friday";
  friday->AddMember(CString(L"Bob Sample"));
  expected.Add(std::move(friday));

  auto dlg = Dialog(SelectSquadCore::kChoosing);
  t::UiRecorder ui;
  std::string fileAfterNew;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(Rows(w), "alpha (1): Cleo Trial|Monday (2): Ann Example|Tuesday (0): Ann Example, Bob Sample");
    EXPECT_EQ(Buttons(w), "---");
    SelectRows(w, {2});
    EXPECT_EQ(Buttons(w), "DEO");
    SelectRows(w, {0});
    EXPECT_EQ(Buttons(w), "D--");  // two rows: no edit, no choice
    EXPECT_EQ(::SendMessageW(w, CSelectSquadDlg::kIgnoredMessage, 0, 0), 0);
    t::Click(w, IDC_SELECT_SQUAD_NEW);
    fileAfterNew = SquadFile();
    // The new squad goes to the end with the next index, 3, and is not sorted in: Friday stands
    // after Tuesday.
    EXPECT_EQ(
        Rows(w),
        "alpha (1): Cleo Trial|Monday (2): Ann Example|Tuesday (0): Ann Example, Bob Sample|Friday (3): Bob Sample");
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(w, "select_squad.png"));
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDCANCEL);
  ASSERT_EQ(ui.modals().size(), 1U);
  EXPECT_EQ(ui.modals()[0].resource, 234U);
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Squads");
  EXPECT_EQ(editor.runs, std::vector<std::string>{"new "});
  EXPECT_EQ(fileAfterNew, FileOf(expected));
  EXPECT_EQ(SquadFile(), FileOf(expected));
  EXPECT_EQ(FormatSquadFile(*squads), FormatSquadFile(expected));
  EXPECT_EQ(dlg->m_chosen, nullptr);
  // Ann was asked for her password: nobody had signed in.
  EXPECT_EQ(passwords.asked.size(), 1U);
}

TEST_F(SelectSquadDlgTest, DeleteAndEditAreUndoneByCancel) {
  const std::string before = SquadFile();
  // Kept to check below that Cancel leaves the very same object in place and not an equal copy.
  CSquad* tuesday = squads->Get(0);
  auto dlg = Dialog(SelectSquadCore::kManaging);
  t::UiRecorder ui;
  // The answer for the question that Delete asks, given before the dialog runs.
  ui.Answer(IDYES);
  ui.Drive([&](HWND w) {
    // When managing, OK is enabled without a selection, unlike when choosing.
    EXPECT_EQ(Buttons(w), "--O");
    SelectRows(w, {0});  // alpha
    t::Click(w, IDC_SELECT_SQUAD_DELETE);
    // With alpha (index 1) gone, Monday moves from 2 to 1. Tuesday stays 0.
    EXPECT_EQ(Rows(w), "Monday (1): Ann Example|Tuesday (0): Ann Example, Bob Sample");
    SelectRows(w, {1});  // Tuesday, renamed by a double click's edit
    editor.name = L"Wednesday";
    DoubleClick(w);
    EXPECT_EQ(Rows(w), "Monday (1): Ann Example|Wednesday (0): Bob Sample");
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDCANCEL);
  ASSERT_EQ(ui.boxes().size(), 1U);
  EXPECT_EQ(t::Utf8(ui.boxes()[0].text), "Do you want to delete the squad alpha?");
  EXPECT_EQ(t::Utf8(ui.boxes()[0].caption), "Squads");
  EXPECT_EQ(editor.runs, std::vector<std::string>{"edit Tuesday"});
  EXPECT_EQ(SquadFile(), before);
  EXPECT_EQ(squads->GetCount(), 3);
  EXPECT_EQ(squads->Get(0), tuesday);
  EXPECT_EQ(tuesday->name, L"Tuesday");
  EXPECT_EQ(tuesday->GetMemberCount(), 2);
  EXPECT_EQ(squads->Get(1)->name, L"alpha");
}

TEST_F(SelectSquadDlgTest, OkAfterADeletionWritesTheFileAndKeepsTheSquadObject) {
  // Taken before the dialog runs, because the list no longer holds the squad at this index
  // afterwards.
  CSquad* alpha = squads->Get(1);
  auto dlg = Dialog(SelectSquadCore::kManaging);
  t::UiRecorder ui;
  ui.Answer(IDYES);
  ui.Drive([&](HWND w) {
    SelectRows(w, {0});
    t::Click(w, IDC_SELECT_SQUAD_DELETE);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDOK);
  EXPECT_EQ(SquadFile(), FileOf(*squads));
  EXPECT_EQ(SquadFile().find("alpha"), std::string::npos);
  // The deleted squad moves to the removed list and is not destroyed, so pointers to it held
  // elsewhere stay valid.
  ASSERT_EQ(squads->removed.size(), 1U);
  EXPECT_EQ(squads->removed[0].get(), alpha);
}

TEST_F(SelectSquadDlgTest, ChoosingByDoubleClickGivesTheSquad) {
  auto dlg = Dialog(SelectSquadCore::kChoosing);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    SelectRows(w, {1});  // Monday
    DoubleClick(w);
    // No button is pressed: the double click itself has to end the dialog with IDOK.
    return 0;
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDOK);
  // Monday is on row 1 but has index 2 in the list, so a mix-up of row and index would give alpha
  // here.
  EXPECT_EQ(dlg->m_chosen, squads->Get(2));
  EXPECT_TRUE(editor.runs.empty());
}

// A refused password leaves New, Edit and Delete without effect.
TEST_F(SelectSquadDlgTest, ARefusedPasswordChangesNothing) {
  passwords.answer = false;
  const std::string before = SquadFile();
  auto dlg = Dialog(SelectSquadCore::kManaging);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    SelectRows(w, {0});
    t::Click(w, IDC_SELECT_SQUAD_NEW);
    t::Click(w, IDC_SELECT_SQUAD_EDIT);
    t::Click(w, IDC_SELECT_SQUAD_DELETE);
    EXPECT_EQ(Rows(w), "alpha (1): Cleo Trial|Monday (2): Ann Example|Tuesday (0): Ann Example, Bob Sample");
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg->DoModal(nullptr), IDOK);
  // One question per button: a refusal is not remembered for the next one.
  EXPECT_EQ(passwords.asked.size(), 3U);
  EXPECT_TRUE(editor.runs.empty());
  // The password comes before the question whether to delete, so a refusal shows no box at all.
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(SquadFile(), before);
}

}  // namespace
