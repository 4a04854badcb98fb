/*
 * Runs SquadCredits and the charge at a squad's end against an access file in memory, with
 * passwords and message boxes answered from queues. The file holds targets shot and targets owed
 * for each shooter; paid and credit left are worked out from these two. Edits stay pending until
 * Commit writes them and returns the names of those it could not write. Tests make the users and
 * their records first, then set counters, and build SquadCredits after that. A fault hook in the
 * file system makes writes fail where a test needs it.
 */
#include "sessions/squad_credits.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "results/page_items.h"
#include "results/report_output.h"
#include "layout_test_support.h"
#include "sessions/active_squad.h"
#include "squad_test_support.h"

namespace {

using vk::testing::MemoryFileSystem;
using Texts = std::vector<CString>;

class NewPasswords : public PasswordQuestions {
 public:
  std::deque<CString> typed;  // none left: Cancel
  std::vector<CString> askedFor;
  bool AskPassword(UserAccessFile&, int, ProjectorMessageTarget*) override { return false; }
  bool AskNewPassword(const AccessShooter* shooter, CString& password) override {
    // Noted before the queue is looked at, so a cancelled question counts too. A null shooter is
    // noted as a question mark.
    askedFor.push_back(shooter != nullptr ? shooter->name : CString(L"?"));
    if (typed.empty()) return false;
    password = typed.front();
    typed.pop_front();
    return true;
  }
};

// Pages as a printer's job receives them.
class RecordingOutput : public PageOutput {
 public:
  // Stays -1 until Begin is called, which tells a print that never started from one begun with 0
  // pages.
  int begun = -1;
  std::vector<PageItemList> pages;
  bool finished = false;
  bool Begin(int count) override {
    begun = count;
    return true;
  }
  bool WritePage(const PageItemList& page) override {
    // The page is copied, so a test can still look at it after Print has returned.
    pages.push_back(page);
    return true;
  }
  bool Finish() override {
    finished = true;
    return true;
  }
};

struct SquadCreditsTest : ::testing::Test {
  vk::testing::SquadApp app;
  // Built from the app, so it has to be declared after it.
  CUserDetailsArray users{*app.app};
  UserPointers shooters;
  NewPasswords questions;

  SquadCreditsTest() { SetPasswordQuestions(&questions); }
  ~SquadCreditsTest() override { SetPasswordQuestions(nullptr); }
  // A copy's destructor would clear the password handler while the first fixture still needed it.
  SquadCreditsTest(const SquadCreditsTest&) = delete;
  SquadCreditsTest& operator=(const SquadCreditsTest&) = delete;

  // Shooters with ids 1..n; those in withRecord get a record in the access file.
  void Shooters(const std::vector<std::wstring>& names, const std::vector<int>& withRecord) {
    for (size_t i = 0; i < names.size(); ++i) {
      CUserDetails* user = users.Add(std::make_unique<CUserDetails>(*app.app, names[i].c_str()));
      // The id is one more than the row: row 0 in SquadCredits is shooter 1 in the access file.
      user->UserID = static_cast<int>(i) + 1;
      shooters.push_back(user);
    }
    ASSERT_TRUE(app.MakeAccessFile(withRecord));
  }
  // Needs a record for the id, and loads it before writing. A negative owing is a credit. Each
  // setter is expected to return 1.
  void SetCounters(int id, int shot, int owing) {
    AccessShooter shooter{id, L""};
    UserAccessFile file(*app.app, &shooter);
    ASSERT_TRUE(file.LoadCurrentUserLevel());
    ASSERT_EQ(file.SetCounter1(shot), 1);
    ASSERT_EQ(file.SetCounter2(owing), 1);
  }
  std::string AccessBytes() { return app.platform.files.Bytes(app.app->DataFilePath(L"velkora.dua")); }
};

TEST_F(SquadCreditsTest, PaidShotAndCreditLeftBeforeAndAfterASquad) {
  Shooters({L"Ann"}, {1});
  SetCounters(1, 40, -10);  // shot 40, paid for 50
  {
    SquadCredits credits(*app.app, shooters);
    EXPECT_EQ(credits.RowTexts(0), (Texts{L"Ann", L"50", L"40", L"10"}));
  }
  // A squad in which Ann shot 12 targets.
  CSquad squad;
  squad.AddMember(L"Ann");
  CActiveSquad active;
  CWorldDefinition layout(*app.app);
  active.LoadMembers(&squad, users);
  active.Start(&layout);
  for (int i = 0; i < 12; ++i) active.AddTargetResult(1, 1);
  EXPECT_TRUE(active.ChargeCredits(*app.app).Settled());
  // A new SquadCredits is made after the charge, so the texts come from the file as it now is.
  // Twelve targets raise shot from 40 to 52 and owed from -10 to 2: paid stays 52 - 2 = 50 and the
  // credit is -2.
  SquadCredits credits(*app.app, shooters);
  EXPECT_EQ(credits.RowTexts(0), (Texts{L"Ann", L"50", L"52", L"-2"}));
}

// The squad's end on a read-only user-access file: the box names each shooter whose targets could
// not be charged, how many, and why; Retry while the file is still read-only asks again, Retry
// once it is writable charges what is owed (nothing twice), and the end then reads as settled.
// Cancel leaves the targets owed in the squad.
TEST_F(SquadCreditsTest, TheSquadsEndNamesTheShootersNotChargedUntilRetryCharges) {
  vk::testing::LoadShippedMessages(app.platform, {L"SquadCredits", L"FileErrors"});
  Shooters({L"Ann", L"Bob", L"Cleo"}, {1, 2});  // Cleo has no record
  SetCounters(1, 40, -10);
  CSquad squad;
  for (const wchar_t* name : {L"Ann", L"Bob", L"Cleo"}) squad.AddMember(name)->target = 1;
  // Two targets on two stands, one shot each before the next shooter.
  CWorldDefinition layout(*app.app);
  for (int stand = 1; stand <= 2; ++stand) {
    layout.AddStand();
    layout.AddTarget()->stand = stand;
  }
  layout.SetSquadding(0, 1, 1);
  CActiveSquad active;
  active.LoadMembers(&squad, users);
  active.Start(&layout);
  for (int i = 0; i < 3; ++i) active.AddTargetResult(1, 1);  // Ann, three targets
  MemoryFileSystem& files = app.platform.files;
  const CString access = app.app->DataFilePath(L"velkora.dua");
  // Done only now, because the records and counters above had to be written first.
  files.MakeReadOnly(access);

  // Cancel: still owed, and the notice says so.
  app.platform.boxAnswers = {msgbox::kIdCancel};
  // The address of the file system serves as a recognisable owner, which the box must carry
  // unchanged.
  SquadCharge charge = SettleSquadCredits(active, *app.app, &files);
  ASSERT_EQ(app.platform.boxes.size(), 1u);
  const auto& box = app.platform.boxes[0];
  EXPECT_EQ(box.owner, &files);
  EXPECT_EQ(box.caption, L"Squad credits");
  EXPECT_EQ(box.style, static_cast<unsigned>(msgbox::kRetryCancel | msgbox::kIconWarning));
  EXPECT_EQ(box.text.ToUtf8(),
            CString(L"The targets of these shooters could not be charged in " + access +
                    L":\n\nAnn, 3 targets: the new contents could not be put in its place (error 5)\n\n"
                    L"The file may be read-only or in use. Their accounts are as they were and the targets "
                    L"are still owed: Retry charges them (and nothing twice), Cancel keeps them owed.")
                .ToUtf8());
  EXPECT_FALSE(charge.Settled());
  // The notice depends on whether everything was charged: 694 while targets are owed, 691 once
  // settled.
  EXPECT_EQ(SquadEndNotice(charge.Settled()), 694);
  EXPECT_TRUE(active.IsChargePending());

  // Bob shoots two more; Retry while read-only asks again, then the file is made writable.
  ASSERT_EQ(active.Advance(nullptr), kSquadNextShooter);
  ASSERT_EQ(active.GetCurrentShooter(), users.Get(1));
  // Bob's results pass 0 where Ann's passed 1, and are charged all the same.
  active.AddTargetResult(1, 0);
  active.AddTargetResult(1, 0);
  app.platform.boxes.clear();
  int asked = 0;
  app.platform.boxAnswers = {msgbox::kIdRetry, msgbox::kIdRetry};
  // Returns 0 every time, so it fails nothing itself; it only watches for the moment. Once the
  // second box has been shown, the next file operation makes the file writable, and the second
  // Retry succeeds. The counter lets that happen just once.
  files.fault = [&](MemoryFileSystem::Op, const CString&) {
    if (app.platform.boxes.size() == 2 && asked++ == 0) files.MakeReadOnly(access, false);
    return 0;
  };
  charge = SettleSquadCredits(active, *app.app, nullptr);
  // The hook refers to local variables, so it is removed as soon as it has served.
  files.fault = nullptr;
  ASSERT_EQ(app.platform.boxes.size(), 2u);
  EXPECT_NE(app.platform.boxes[0].text.Find(L"Ann, 3 targets"), -1) << app.platform.boxes[0].text.ToUtf8();
  EXPECT_NE(app.platform.boxes[0].text.Find(L"Bob, 2 targets"), -1);
  EXPECT_TRUE(charge.Settled());
  // Counts shooters, not targets: Ann and Bob. Cleo shot nothing, so her missing record does not
  // matter.
  EXPECT_EQ(charge.charged, 2);
  EXPECT_EQ(SquadEndNotice(charge.Settled()), 691);
  EXPECT_FALSE(active.IsChargePending());
  SquadCredits credits(*app.app, shooters);
  // Three targets are charged once in spite of three attempts: shot 40 + 3 = 43, owed -10 + 3 =
  // -7, so 7 left. Charging again would have given 46.
  EXPECT_EQ(credits.RowTexts(0), (Texts{L"Ann", L"50", L"43", L"7"}));
  EXPECT_EQ(credits.RowTexts(1), (Texts{L"Bob", L"0", L"2", L"-2"}));
  // A settled squad asks nothing more.
  app.platform.boxes.clear();
  EXPECT_TRUE(SettleSquadCredits(active, *app.app, nullptr).Settled());
  EXPECT_TRUE(app.platform.boxes.empty());
}

TEST_F(SquadCreditsTest, EditsArePendingUntilOkAndCancelWritesNothing) {
  Shooters({L"Ann"}, {1});
  SetCounters(1, 52, 2);
  const std::string before = AccessBytes();
  SquadCredits credits(*app.app, shooters);
  CString paid;
  CString left;
  // The two texts come back through the last arguments, for the row being edited. Owing becomes
  // shot minus paid, 52 - 100 = -48, which is a credit of 48.
  ASSERT_TRUE(credits.EditCell(0, kCreditsPaid, 100, paid, left));
  EXPECT_EQ(credits.GetPendingOwing(0), 52 - 100);
  EXPECT_EQ(paid, L"100");
  EXPECT_EQ(left, L"48");
  // The list shows the stored values until OK.
  EXPECT_EQ(credits.RowTexts(0), (Texts{L"Ann", L"50", L"52", L"-2"}));
  credits.Cancel();
  // An empty answer means only that no name failed; the comparison of the bytes shows that nothing
  // was written.
  EXPECT_TRUE(credits.Commit().empty());
  EXPECT_EQ(AccessBytes(), before);

  // Credit left typed as 5: owing -5, paid S + 5.
  ASSERT_TRUE(credits.EditCell(0, kCreditsLeft, 5, paid, left));
  EXPECT_EQ(paid, L"57");
  EXPECT_EQ(left, L"5");
  // The shot column cannot be edited and row 1 is past the only shooter. Both calls are refused
  // and leave the pending credit of 5 as it was, as the commit shows.
  EXPECT_FALSE(credits.EditCell(0, kCreditsShot, 5, paid, left));
  EXPECT_FALSE(credits.EditCell(1, kCreditsPaid, 5, paid, left));
  EXPECT_TRUE(credits.Commit().empty());
  EXPECT_EQ(app.Counters(1), "52/-5");
  EXPECT_EQ(credits.RowTexts(0), (Texts{L"Ann", L"57", L"52", L"5"}));
  // A commit that succeeds clears the pending value, and the new one is then the stored value.
  EXPECT_EQ(credits.GetPendingOwing(0), SquadCredits::kUnchanged);
}

TEST_F(SquadCreditsTest, AFilterKeepsTheEditsOfHiddenRowsAndResetZeroesBoth) {
  Shooters({L"Ann", L"Bob", L"Cleo"}, {1, 2, 3});
  SetCounters(2, 30, 10);
  SetCounters(3, 8, 8);
  SquadCredits credits(*app.app, shooters);
  CString paid;
  CString left;
  credits.EditCell(1, kCreditsPaid, 30, paid, left);  // Bob paid for all 30
  // Filter ignores case and returns row numbers of the full list, not positions in the answer.
  // Those numbers are what EditCell and Reset take.
  EXPECT_EQ(credits.Filter(L"cl"), (std::vector<int>{2}));
  EXPECT_EQ(credits.Filter(L"B"), (std::vector<int>{1}));
  EXPECT_EQ(credits.Filter(L""), (std::vector<int>{0, 1, 2}));
  // Reset zeroes shot and owed, while an edit changes owed alone: Bob's 30 shot stay and only his
  // 10 owed become 0.
  credits.Reset(2);
  EXPECT_TRUE(credits.Commit().empty());
  EXPECT_EQ(app.Counters(1), "0/0");
  EXPECT_EQ(app.Counters(2), "30/0");
  EXPECT_EQ(app.Counters(3), "0/0");
}

TEST_F(SquadCreditsTest, ValuesThatCannotBeWrittenAreNamed) {
  Shooters({L"Ann", L"Bob", L"Cleo"}, {1, 2});  // Cleo has no record
  SetCounters(1, 4, 4);
  SquadCredits credits(*app.app, shooters);
  EXPECT_FALSE(credits.HasRecord(2));
  CString paid;
  CString left;
  for (int i = 0; i < 3; ++i) credits.EditCell(i, kCreditsPaid, 4, paid, left);
  // Writing the access file fails for everyone.
  app.platform.files.fault = [](MemoryFileSystem::Op op, const CString&) {
    // A value other than 0 fails the operation with that error. Reading still works, so records
    // can be loaded and the failure comes at the write.
    return op == MemoryFileSystem::Op::Write ? 5 : 0;
  };
  // Cleo would be named even without the fault, since she has no record. The names come in the
  // order of the shooters.
  EXPECT_EQ(credits.Commit(), (Texts{L"Ann", L"Bob", L"Cleo"}));
  EXPECT_EQ(credits.GetOwing(0), 4);  // the shown value stays
  app.platform.files.fault = nullptr;
  EXPECT_EQ(app.Counters(1), "4/4");
}

TEST_F(SquadCreditsTest, AShooterWithoutARecordGetsOneThroughThePasswordDialog) {
  Shooters({L"Ann", L"Dora"}, {1});
  SquadCredits credits(*app.app, shooters);
  // With no password queued the question counts as cancelled, and Dora stays without a record,
  // which Counters shows as a dash.
  EXPECT_EQ(credits.EnsureRecord(1), SquadCredits::kRecordNotMade);  // cancelled
  EXPECT_EQ(questions.askedFor, Texts{L"Dora"});
  EXPECT_EQ(app.Counters(2), "-");
  questions.typed.push_back(L"héron");
  EXPECT_EQ(credits.EnsureRecord(1), SquadCredits::kRecordThere);
  EXPECT_TRUE(credits.HasRecord(1));
  EXPECT_EQ(credits.EnsureRecord(0), SquadCredits::kRecordThere);  // Ann has one: nothing asked
  // Two questions in all, both about Dora: the cancelled one and the answered one.
  EXPECT_EQ(questions.askedFor.size(), 2U);
  CString paid;
  CString left;
  // A new record starts at 0 shot and 0 owed, so a credit of 10 is stored as -10.
  credits.EditCell(1, kCreditsLeft, 10, paid, left);
  EXPECT_TRUE(credits.Commit().empty());
  EXPECT_EQ(app.Counters(2), "0/-10");

  // A record that cannot be written stops the edit.
  questions.typed.push_back(L"x");
  // Eve is row 2 but has id 5: EnsureRecord takes the row, Counters the id.
  users.Add(std::make_unique<CUserDetails>(*app.app, L"Eve"))->UserID = 5;
  shooters.push_back(users.Get(2));
  SquadCredits more(*app.app, shooters);
  app.platform.files.fault = [](MemoryFileSystem::Op op, const CString&) {
    return op == MemoryFileSystem::Op::Write ? 5 : 0;
  };
  // Unlike a cancelled question this one was answered, but the record could not be written, so the
  // result is a different one.
  EXPECT_EQ(more.EnsureRecord(2), SquadCredits::kRecordFailed);
  app.platform.files.fault = nullptr;
  EXPECT_EQ(app.Counters(5), "-");
}

TEST_F(SquadCreditsTest, ThirtySixShootersPrintOnTwoPages) {
  std::vector<std::wstring> names;
  std::vector<int> ids;
  for (int i = 1; i <= 36; ++i) {
    names.push_back(L"Shooter " + std::to_wstring(i));
    ids.push_back(i);
  }
  Shooters(names, ids);
  // Stored are 7 shot and 2 owed, so 5 paid. The pending credit of 3 turns this into 7 + 3 = 10
  // paid, which is what the last page must show.
  SetCounters(36, 7, 2);
  SquadCredits credits(*app.app, shooters);
  CString paid;
  CString left;
  credits.EditCell(35, kCreditsLeft, 3, paid, left);  // pending owing -3: printed as such
  SquadCreditsPageTexts texts;
  texts.title = L"Squad credits";
  texts.date = L"13 December 2026";
  texts.logo = L"C:\\Velkora\\Images\\VK400Grey.png";
  // The other three headings stay empty but are still printed as empty texts, so they keep their
  // places in the lists compared below.
  texts.headings[0] = L"Name";
  texts.pageOf = L"Page !1 of !2";
  // A null filter lists everyone, as an empty one does.
  const std::vector<int> rows = credits.Filter(nullptr);
  // A page holds 35 rows, so the 36th opens a second page; no rows make no page.
  EXPECT_EQ(SquadCredits::PageCount(36), 2);
  EXPECT_EQ(SquadCredits::PageCount(35), 1);
  EXPECT_EQ(SquadCredits::PageCount(0), 0);

  auto texts_of = [](const PageItemList& page) {
    std::vector<std::string> out;
    for (const PageItem& item : page.Items()) {
      if (item.kind == kPageText) out.push_back(item.text.ToUtf8());
    }
    return out;
  };
  RecordingOutput all;
  // A range of 0 to 0 prints all pages, and the answer is the number of pages printed.
  EXPECT_EQ(credits.Print(all, rows, 0, 0, texts), 2);
  EXPECT_EQ(all.begun, 2);
  ASSERT_EQ(all.pages.size(), 2U);
  EXPECT_TRUE(all.finished);
  // Title, date, 4 headings, 35 rows of 4, the page number.
  EXPECT_EQ(texts_of(all.pages[0]).size(), 6U + 35 * 4 + 1);
  EXPECT_EQ(texts_of(all.pages[0]).back(), "Page 1 of 2");
  EXPECT_EQ(texts_of(all.pages[1]).back(), "Page 2 of 2");

  RecordingOutput second;
  EXPECT_EQ(credits.Print(second, rows, 2, 2, texts), 1);
  ASSERT_EQ(second.pages.size(), 1U);
  const std::vector<std::string> page = texts_of(second.pages[0]);
  // Page 2 holds the one row left over. As it is the only page chosen, it counts as page 1 of 1.
  EXPECT_EQ(page, (std::vector<std::string>{"Squad credits", "13 December 2026", "Name", "", "", "", "Shooter 36", "10",
                                            "7", "3", "Page 1 of 1"}));
  // The row at its place, the rules from the headings to the end of the only row.
  const auto& items = second.pages[0].Items();
  // Both start false, so an item that is missing fails the test just as one in the wrong place
  // does.
  bool rowAt145 = false;
  bool ruleToRowEnd = false;
  for (const PageItem& item : items) {
    if (item.kind == kPageText && item.text == L"Shooter 36") rowAt145 = item.x == 55 && item.y == 145;
    // The vertical rule at x 950 runs from 119 to 166, so it is 47 high: it ends with the single
    // row and does not run on down an empty page.
    if (item.kind == kPageLine && item.x == 950) ruleToRowEnd = item.y == 119 && item.y + item.h == 166;
  }
  EXPECT_TRUE(rowAt145);
  EXPECT_TRUE(ruleToRowEnd);
}

}  // namespace
