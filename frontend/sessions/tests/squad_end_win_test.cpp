// A squad's end on real windows: the results dialog made from the members' shots of the session
// (tabs, pages, print and PDF through the real writer), and the charge of their targets to a
// user-access file on the disk that is read-only, with its box and Retry.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/layout_text.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "results/report_output.h"
#include "results/win/report_outputs.h"
#include "sessions/active_squad.h"
#include "sessions/squad_credits.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/session_results_dlg.h"
#include "logged_results_outputs.h"
#include "squad_test_support.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;
using Strings = std::vector<std::string>;

// A squad of three shooting a layout of two targets on two stands, one shot each before the
// next shooter (squadding mode 0, count 1): Ann, Bob, Cleo, then each again at target 2.
struct ShotSquad {
  explicit ShotSquad(CAppData& app) : users(app), layout(app) {
    for (int stand = 1; stand <= 2; ++stand) {
      layout.AddStand();
      LayoutTarget* target = layout.AddTarget();
      target->stand = stand;
      CopyLayoutName(target->name, stand == 1 ? L"High house" : L"Low house");
    }
    layout.SetSquadding(0, 1, 1);
    const wchar_t* names[] = {L"Ann", L"Bob", L"Cleo"};
    for (int i = 0; i < 3; ++i) {
      users.Add(std::make_unique<CUserDetails>(app, names[i]))->UserID = i + 1;
      squad.AddMember(names[i])->target = 1;
    }
    active.LoadMembers(&squad, users);
    // As the squad session's start: the rotation, empty logs, round counters.
    active.Start(&layout);
    active.FreeShotLogs();
    active.ResetRound();
  }
  // The current shooter's target as the squad session scores it: his result, his shots logged,
  // then the rotation.
  int Shoot(std::vector<bool> kills) {
    ShotInfo shots[2];
    int killed = 0;
    for (size_t i = 0; i < kills.size() && i < 2; ++i) {
      shots[i].target = 1;
      shots[i].shotNumber = static_cast<int>(i) + 1;
      shots[i].kind = 1;
      shots[i].record.broken = kills[i] ? 1 : 0;
      shots[i].record.missDistance = kills[i] ? 0.0f : 0.4f;
      shots[i].record.rangeAtImpact = 25.0f;
      killed += kills[i] ? 1 : 0;
    }
    active.AddTargetResult(static_cast<int>(kills.size()), killed);
    active.LogTargetForCurrentShooter(kills.size() >= 1 ? &shots[0] : nullptr, kills.size() >= 2 ? &shots[1] : nullptr);
    return active.Advance(nullptr);
  }
  // Ann kills both her targets with one shot each; Bob fires two at his first (one kill) and
  // misses his second; Cleo misses her first and kills her second.
  void ShootTheRound() {
    ASSERT_EQ(Shoot({true}), kSquadNextShooter);
    ASSERT_EQ(Shoot({false, true}), kSquadNextShooter);
    ASSERT_EQ(Shoot({false}), kSquadMovedOn);
    ASSERT_EQ(Shoot({true}), kSquadNextShooter);
    ASSERT_EQ(Shoot({false}), kSquadNextShooter);
    ASSERT_EQ(Shoot({true}), kSquadAllRoundsDone);
  }

  CUserDetailsArray users;
  CWorldDefinition layout;
  CSquad squad;
  CActiveSquad active;
};

class SquadEndTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng")); }
};

// The squad's results as the frame shows them for an ordinary layout: a tab per member in
// member order, each page filled from his shots of the session; Print all prints every member,
// Print the selected one.
TEST_F(SquadEndTest, TheResultsListEachMembersTargets) {
  t::SquadApp app;
  ShotSquad squad(*app.app);
  squad.ShootTheRound();
  LoggedOutputs outputs;
  t::UiRecorder ui;
  std::wstring tabs;
  int tabCount = 0;
  Strings shots, kills, percentages;
  ui.Drive([&](HWND w) {
    tabCount = static_cast<int>(::SendDlgItemMessageW(w, kResultsTabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < tabCount; ++i) {
      tabs += ResultsTabName(w, i) + L"|";
      SelectResultsTab(w, i);
      shots.push_back(t::Utf8(t::GetText(w, 1378)));
      kills.push_back(t::Utf8(t::GetText(w, 1376)));
      percentages.push_back(t::Utf8(t::GetText(w, 1375)));
    }
    t::Click(w, kResultsPrintAll);
    SelectResultsTab(w, 1);
    t::Click(w, kResultsPrintSelected);
    t::SavePrintedScreenshot(w, "squad_results.png");
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(ShowSquadSessionResults(nullptr, outputs, nullptr, squad.active.GetMembers()), IDOK);
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 258u);
  EXPECT_EQ(tabs, L"Ann|Bob|Cleo|");
  EXPECT_EQ(shots, (Strings{"2", "3", "2"}));
  EXPECT_EQ(kills, (Strings{"2", "1", "1"}));
  EXPECT_EQ(percentages, (Strings{"100", "33", "50"}));
  EXPECT_EQ(outputs.log, (Strings{"ChoosePrinter Velkora results 3", "Begin 3", "Ann 2", "Bob 3", "Cleo 2", "Finish",
                                  "ChoosePrinter Velkora results 1", "Begin 1", "Bob 3", "Finish"}));
  EXPECT_TRUE(ui.boxes().empty());
}

// The real report and PDF writer: the runner checks the file (qpdf --check, and pdftotext finds
// each member, as listed beside it).
TEST_F(SquadEndTest, SavePdfWritesEveryMembersResultsWithTheRealWriter) {
  t::SquadApp app;
  ShotSquad squad(*app.app);
  squad.ShootTheRound();
  RealPdfOutputs real(L"vk_squad_results_pdf");
  t::UiRecorder ui;
  ui.AnswerSaveFile((real.folder + L"squad-results").GetString());
  ui.Drive([&](HWND w) {
    t::Click(w, kResultsSavePdf);
    return t::Click(w, IDOK);
  });
  ShowSquadSessionResults(nullptr, real.outputs, nullptr, squad.active.GetMembers());
  for (const auto& box : ui.boxes()) ADD_FAILURE() << t::Utf8(box.text);
  real.Check(L"squad-results.pdf", "Ann\nBob\nCleo\nShots\nKill\nMiss\n");
}

// The squad's targets charged to a user-access file on the disk that was made read-only before
// the squad ended: the box names the shooters with their targets and the system's refusal; after
// Cancel the targets stay owed and the records as they were; once the file is writable again the
// next charge adds them once.
TEST_F(SquadEndTest, AReadOnlyAccessFileKeepsTheChargeOwedAndNamesTheShooters) {
  CAppData app(WindowsAppPlatform::Instance());
  app.SetDefaults(2);
  app.dataFolder = t::OwnDataFolder(L"vk_squad_charge");
  UserAccessFile::ResetCache();
  UserAccessFile::SetNewKeyIterations(1);
  const CString access = app.DataFilePath(L"velkora.dua");
  {
    UserAccessFile file(app, nullptr);
    ASSERT_EQ(file.CreateNew(1, {1, 2, 3}), 0);
  }
  const auto counters = [&app](int id) {
    AccessShooter shooter{id, L""};
    UserAccessFile file(app, &shooter);
    if (!file.LoadCurrentUserLevel()) return std::string("-");
    return std::to_string(file.GetBalance()) + "/" + std::to_string(file.GetCredits());
  };
  ShotSquad squad(app);
  squad.ShootTheRound();
  ASSERT_TRUE(SetFileAttributesW(access, FILE_ATTRIBUTE_READONLY));

  t::UiRecorder ui;
  ui.Answer(IDRETRY);  // still read-only: asked again
  ui.Answer(IDCANCEL);
  const SquadCharge charge = SettleSquadCredits(squad.active, app, nullptr);
  EXPECT_FALSE(charge.Settled());
  EXPECT_EQ(SquadEndNotice(charge.Settled()), 694);
  ASSERT_EQ(ui.boxes().size(), 2u);
  const std::string text = t::Utf8(ui.boxes()[0].text);
  EXPECT_EQ(ui.boxes()[0].style, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONWARNING));
  EXPECT_EQ(t::Utf8(ui.boxes()[0].caption), "Squad credits");
  for (const char* line : {"Ann, 2 targets: ", "Bob, 2 targets: ", "Cleo, 2 targets: "}) {
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line << " in " << text;
    EXPECT_NE(text.find("(error 5)", at), std::string::npos) << text;
  }
  EXPECT_NE(text.find(access.ToUtf8()), std::string::npos) << text;
  EXPECT_EQ(ui.boxes()[1].text, ui.boxes()[0].text);
  EXPECT_TRUE(squad.active.IsChargePending());
  for (int id : {1, 2, 3}) EXPECT_EQ(counters(id), "0/0") << id;

  ASSERT_TRUE(SetFileAttributesW(access, FILE_ATTRIBUTE_NORMAL));
  ui.Clear();
  const SquadCharge retry = SettleSquadCredits(squad.active, app, nullptr);
  EXPECT_TRUE(retry.Settled());
  EXPECT_EQ(retry.charged, 3);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(SquadEndNotice(retry.Settled()), 691);
  for (int id : {1, 2, 3}) EXPECT_EQ(counters(id), "2/2") << id;
  // Nothing twice.
  EXPECT_EQ(squad.active.ChargeCredits(app).charged, 0);
  for (int id : {1, 2, 3}) EXPECT_EQ(counters(id), "2/2") << id;

  SetFileAttributesW(access + L".bak", FILE_ATTRIBUTE_NORMAL);
  UserAccessFile::SetNewKeyIterations(kAccessKeyIterations);
  UserAccessFile::ResetCache();
  t::RemoveOwnDataFolder(app.dataFolder);
}

}  // namespace
