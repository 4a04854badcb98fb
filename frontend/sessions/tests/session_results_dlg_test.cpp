// The session results and statistics dialogs driven as a user would: tabs, units, the print and
// PDF buttons against recording outputs, the graphs, and screenshots.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "designer/layout_target_names.h"
#include "fake_session_frame.h"
#include "foundation/win/dialog_helper.h"
#include "foundation/win/message_section.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "results/results_report.h"
#include "sessions/stats_graph.h"
#include "quiet_results_outputs.h"
#include "sessions/win/session_results_dlg.h"
#include "sessions/win/statistics_dlg.h"
#include "win_test_support.h"

namespace {

namespace t = vk::testing;
using t::U8;
using Strings = std::vector<std::string>;

using vk::testing::ProgramFolder;

using vk::testing::TempFolder;

std::string Text(HWND dlg, int id) { return t::Utf8(t::GetText(dlg, id)); }

// The setting is read through a function without arguments, so the value a test chooses has to
// live outside the fixture.
int g_imperial = 0;
int ImperialSetting() { return g_imperial; }

class ResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(ProgramFolder(), L"eng"));
    // Set back for each test, because one that switches to imperial leaves the value at 1.
    g_imperial = 0;
    SetImperialMeasuresSource(ImperialSetting);
  }
  void TearDown() override { SetImperialMeasuresSource(nullptr); }
};

// Crossing clays both ways, rising and falling, missed ahead and behind, above and below.
ShotRecord Shot(int i, int broken) {
  ShotRecord record{};
  // The sideways sign follows i modulo 2 and the vertical one i modulo 3, so the pattern repeats
  // after six shots. Shots 0 to 3 already give all four pairs of signs: (-,+), (+,-), (-,-),
  // (+,+).
  record.motion[0] = i % 2 != 0 ? 1.0f : -1.0f;
  record.motion[1] = i % 3 == 0 ? 1.0f : -1.0f;
  record.leadDistance = i % 2 != 0 ? 0.3f : -0.2f;
  // Runs through -0.1, 0 and 0.1 as i modulo 3 goes from 0 to 2.
  record.lineDistance = 0.1f * static_cast<float>(i % 3) - 0.1f;
  record.missDistance = broken != 0 ? 0.0f : 0.35f;
  record.broken = static_cast<std::uint16_t>(broken);
  return record;
}

// A log of n shots of which k are kills, 30 m away, dated day by day from a first day.
CShotLog MakeLog(int n, int kills, int firstDay = 0) {
  CShotLog log;
  for (int i = 0; i < n; ++i) {
    // The kills come first: with n = 4 and kills = 3, shots 0 to 2 are broken and shot 3 is
    // missed.
    const ShotRecord record = Shot(i, i < kills ? 1 : 0);
    ShotLogEntry* entry = log.AddShotResult(1, 1, 1, &record, 0, false, 1);
    entry->shotDistance = 27.432;  // 30 yards
    entry->shotTime = 1.25;
    // Without a first day the entry keeps the date that AddShotResult gave it.
    if (firstDay > 0) {
      // Turns a day number into seconds since 1970, at noon, so that a time zone shift of less
      // than twelve hours does not move a shot to another day. The shots go round seven days: of
      // 28 shots, numbers 0, 7, 14 and 21 fall on the first day.
      entry->date = (static_cast<std::int64_t>(firstDay + i % 7) - DayNumber(1970, 1, 1)) * 86400 + 43200;
    }
  }
  return log;
}

// With a file and a page to fail at, that page writes part of itself and fails, as a PDF
// writer does on a full disk.
class ResultsDlgOutput : public PageOutput {
 public:
  explicit ResultsDlgOutput(Strings& log, FILE* file = nullptr, int failPage = 0)
      : m_log(log), m_file(file), m_failPage(failPage) {}
  bool Begin(int pages) override {
    // The page count announced here is what the tests compare with the number of pages written
    // after it.
    m_log.push_back("Begin " + std::to_string(pages));
    return true;
  }
  bool WritePage(const PageItemList& page) override {
    // The first item's text stands for the page: "first" from BuildPages, "shots" from
    // BuildSessionPage.
    m_log.push_back("Page " + (page.Items().empty() ? std::string() : U8(page.Items()[0].text)));
    if (m_file != nullptr) {
      // Written even for the page that fails, so the file on disk already has content by then and
      // has to be removed, not merely left unopened.
      std::fputs("1 0 obj\n", m_file);
    }
    // Pages count from 1: with a failing page of 2 the first call returns true and the second
    // false. The default 0 is never reached by the count, so nothing fails.
    return ++m_pages != m_failPage;
  }
  bool Finish() override {
    m_log.push_back("Finish");
    return true;
  }

 private:
  // Refers to the log of the ResultsDlgOutputs that made this output, which therefore has to live
  // longer.
  Strings& m_log;
  FILE* m_file;
  int m_failPage;
  int m_pages = 0;
};

// Two pages per log: the first page lists 10 shots, the next the rest.
class RecordingReport : public ResultsReportPages {
 public:
  explicit RecordingReport(Strings& log) : m_log(log) {}
  void SetStatistics(const LayoutTargetNameList* stations) override {
    m_log.push_back("SetStatistics " + std::to_string(stations != nullptr ? stations->GetCount() : 0));
  }
  int CountPages(CUserDetails*, const CShotLog* log, const CWorldDefinition*, int options) override {
    m_log.push_back("CountPages " + std::to_string(options));
    // Agrees with BuildPages and BuildSessionPage below: 4 shots make one page, 12 make two. If
    // the counts drifted apart, the number given to Begin would no longer match the pages written.
    return log->GetShotCount() > 10 ? 2 : 1;
  }
  int BuildPages(PageItemList& page, CUserDetails*, const CShotLog* log, const CWorldDefinition*, const CString* label,
                 int options) override {
    m_log.push_back("BuildPages " + std::to_string(options) + (label != nullptr ? " " + U8(*label) : ""));
    page.AddText(L"first", 0, 0, 1, 1);
    // Returns how many shots the page covers, which is where the next page starts: 10 of 12 shots,
    // so the caller goes on with BuildSessionPage from 10.
    return std::min(10, log->GetShotCount());
  }
  int BuildSessionPage(PageItemList& page, CUserDetails*, const CShotLog* log, const CString&, int first, int top,
                       int options) override {
    m_log.push_back("BuildSessionPage " + std::to_string(first) + " " + std::to_string(top) + " " +
                    std::to_string(options));
    page.AddText(L"shots", 0, 0, 1, 1);
    // Reports all shots as covered, which ends the report after this page.
    return log->GetShotCount();
  }

 private:
  Strings& m_log;
};

// Stands in for printer, save dialog and PDF writer. Each call, and each call on the outputs and
// reports made here, goes into one log, so a test can check the order across them.
class ResultsDlgOutputs : public ResultsOutputs {
 public:
  bool Available() override { return available; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND, const CString& documentName, int maxPage) override {
    log.push_back("ChoosePrinter " + U8(documentName) + " " + std::to_string(maxPage));
    // A null output is how a cancelled printer dialog looks to the caller.
    return choose ? std::make_unique<ResultsDlgOutput>(log, nullptr, printFailPage) : nullptr;
  }
  std::unique_ptr<PageOutput> ChoosePrinterRange(HWND owner, const CString& documentName, int maxPage, int& from,
                                                 int& to, bool*) override {
    log.push_back("ChoosePrinterRange");
    // Leaves no page range chosen, then goes through ChoosePrinter, so one call logs two entries.
    from = to = 0;
    return ChoosePrinter(owner, documentName, maxPage);
  }
  bool ChooseSavePath(HWND, const CString& title, const CString& filter, CString& path) override {
    log.push_back("ChooseSavePath " + U8(title) + " " + U8(filter));
    // The path is filled in even when the answer is false, so the caller has to go by the result
    // and not by the path.
    path = savePath;
    return choose;
  }
  std::unique_ptr<PageOutput> MakePdf(FILE* file) override {
    log.push_back("MakePdf");
    // Goes into the real file before any page does, so a failure on a later page leaves a partial
    // file to clean up.
    std::fputs("%PDF-1.3\n", file);
    return std::make_unique<ResultsDlgOutput>(log, file, failPage);
  }
  std::unique_ptr<ResultsReportPages> MakeReport() override { return std::make_unique<RecordingReport>(log); }
  Strings log;
  bool available = true;
  bool choose = true;
  CString savePath;
  int failPage = 0;       // the PDF file's page that fails to write (from 1), 0: none
  int printFailPage = 0;  // the same for the printer
};

// The results dialog of a squad of three: Ann (4 shots, 3 kills), Bob (no shots), Cat (12, 6).
struct Squad {
  // The members point into this object's own logs, so a Squad must stay where it was built: the
  // pointers in a copy would still lead to the first one's logs. Bob's null pointer stands for no
  // shots.
  Squad() : ann(MakeLog(4, 3)), cat(MakeLog(12, 6)) {
    members = {{nullptr, L"Ann", &ann}, {nullptr, L"Bob", nullptr}, {nullptr, L"Cat", &cat}};
    frame.SetSingleTargets(2);
  }
  CShotLog ann, cat;
  std::vector<ResultsMember> members;
  t::FakeSessionFrame frame;
};

TEST_F(ResultsTest, ASquadOfThreeGivesThreeTabs) {
  Squad squad;
  ResultsDlgOutputs outputs;
  CSquaddingSessionResultsDlg dlg(outputs);
  dlg.SetMembers(squad.members);
  dlg.SetFrame(&squad.frame);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(::SendDlgItemMessageW(w, kResultsTabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(w, 1378), "4");
    EXPECT_EQ(Text(w, 1376), "3");
    // 3 kills of 4 shots are 75 percent; Cat's 6 of 12 give the 50 further down.
    EXPECT_EQ(Text(w, 1375), "75");
    // 27.432 m shown with two decimals.
    EXPECT_EQ(Text(w, 1370), "27.43");
    EXPECT_EQ(Text(w, 1373), "m");
    EXPECT_EQ(Text(w, 1374), "m");
    EXPECT_TRUE(t::IsEnabled(w, kResultsPrintAll));
    EXPECT_FALSE(t::IsVisible(w, kResultsExtraButton));
    // The third member's tab.
    ::SendDlgItemMessageW(w, kResultsTabs, TCM_SETCURSEL, 2, 0);
    // TCM_SETCURSEL changes the tab without telling the parent, so the notification a click would
    // cause is sent by hand. Without it the page would still show the previous member.
    t::NotifyHeader(w, kResultsTabs, TCN_SELCHANGE);
    EXPECT_EQ(Text(w, 1378), "12");
    EXPECT_EQ(Text(w, 1375), "50");
    // Bob shot nothing: his page is emptied.
    ::SendDlgItemMessageW(w, kResultsTabs, TCM_SETCURSEL, 1, 0);
    t::NotifyHeader(w, kResultsTabs, TCN_SELCHANGE);
    // Ann's or Cat's figures must not stay behind when a member without a log is chosen.
    EXPECT_EQ(Text(w, 1378), "");
    EXPECT_EQ(Text(w, 1369), "");
    ::SendDlgItemMessageW(w, kResultsTabs, TCM_SETCURSEL, 0, 0);
    t::NotifyHeader(w, kResultsTabs, TCN_SELCHANGE);
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(w, "session_results_dialog.png"));
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 258u);
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Session results");
}

TEST_F(ResultsTest, ImperialUnitsAndNoOutputs) {
  g_imperial = 1;
  Squad squad;
  QuietResultsOutputs outputs;
  CSquaddingSessionResultsDlg dlg(outputs);
  // No frame is set here, so the dialog also has to open without one.
  dlg.SetMembers(squad.members);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(Text(w, 1370), "30.00");  // 27.432 m are 30 yards
    EXPECT_EQ(Text(w, 1373), "yd");
    EXPECT_EQ(Text(w, 1374), "");
    // These outputs offer neither printer nor PDF, so the three buttons that need them are
    // disabled.
    for (int id : {kResultsPrintAll, kResultsPrintSelected, kResultsSavePdf}) {
      EXPECT_FALSE(t::IsEnabled(w, id)) << id;
    }
    return IDCANCEL;
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
}

TEST_F(ResultsTest, PrintAndSaveThePages) {
  Squad squad;
  ResultsDlgOutputs outputs;
  CSquaddingSessionResultsDlg dlg(outputs);
  dlg.SetMembers(squad.members);
  dlg.SetFrame(&squad.frame);
  const std::string folder = TempFolder();
  const CString name = CString::FromUtf8(folder + "vk_results");
  // Removes what an earlier run may have left; otherwise the check that the file exists could pass
  // without anything being saved.
  _wremove(name + L".pdf");
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    // The 3 given to ChoosePrinter is the number of members, Bob included, as it is logged before
    // any page is counted. The 3 given to Begin is the page total, 1 for Ann and 2 for Cat. Cat's
    // second page starts at shot 10, the value BuildPages returned.
    t::Click(w, kResultsPrintAll);
    // Members with a log only: Ann on one page, Cat on two.
    EXPECT_EQ(outputs.log, (Strings{"ChoosePrinter Velkora results 3", "CountPages 1", "CountPages 1", "Begin 3",
                                    "BuildPages 1", "Page first", "BuildPages 1", "Page first",
                                    "BuildSessionPage 10 50 0", "Page shots", "Finish"}));
    outputs.log.clear();
    ::SendDlgItemMessageW(w, kResultsTabs, TCM_SETCURSEL, 2, 0);
    t::NotifyHeader(w, kResultsTabs, TCN_SELCHANGE);
    t::Click(w, kResultsPrintSelected);
    // One member is chosen, so ChoosePrinter gets 1, while Begin gets Cat's 2 pages.
    EXPECT_EQ(outputs.log, (Strings{"ChoosePrinter Velkora results 1", "CountPages 1", "Begin 2", "BuildPages 1",
                                    "Page first", "BuildSessionPage 10 50 0", "Page shots", "Finish"}));
    outputs.log.clear();
    // Saved as PDF: every member, the name with its ending.
    outputs.savePath = name;
    // The path was given without an ending, and the file is looked for below with .pdf added.
    t::Click(w, kResultsSavePdf);
    EXPECT_EQ(outputs.log.front(), "ChooseSavePath Save the results PDF files (*.pdf)|*.pdf|All files (*.*)|*.*");
    EXPECT_EQ(outputs.log[1], "CountPages 1");
    EXPECT_EQ(outputs.log.back(), "Finish");
    EXPECT_NE(GetFileAttributesW(name + L".pdf"), INVALID_FILE_ATTRIBUTES);
    // A folder that does not exist.
    outputs.savePath = CString::FromUtf8(folder + "vk_no_such_folder\\results");
    // Leads to the single message box checked after the dialog closes.
    t::Click(w, kResultsSavePdf);
    // Cancelled: nothing.
    outputs.log.clear();
    outputs.choose = false;
    t::Click(w, kResultsPrintAll);
    t::Click(w, kResultsSavePdf);
    // One entry each for the printer and the save path question: after a cancel no report is made
    // and no page is counted.
    EXPECT_EQ(outputs.log.size(), 2u);
    return t::Click(w, IDOK);
  });
  dlg.DoModal(nullptr);
  _wremove(name + L".pdf");
  // One box, from the missing folder: the successful save and the two cancelled choices show none.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(t::Utf8(ui.boxes()[0].text),
            "The results could not be saved in " + folder + "vk_no_such_folder\\results.pdf (error 2).");
  EXPECT_EQ(t::Utf8(ui.boxes()[0].caption), "Results");
}

// A page of the PDF file that fails to write: no file that looks saved is left, and the user is
// told; a page the printer does not take is told too. The results of a squad and the statistics
// alike.
TEST_F(ResultsTest, APageThatFailsToWriteLeavesNoFile) {
  Squad squad;
  const CString name = CString::FromUtf8(TempFolder() + "vk_results_failed");
  for (const bool statistics : {false, true}) {
    SCOPED_TRACE(statistics);
    ResultsDlgOutputs outputs;
    outputs.savePath = name;
    // For the squad, page 2 is Cat's first page, after Ann's single one; for the statistics it is
    // the second page of Cat's own entry.
    outputs.failPage = 2;
    outputs.printFailPage = 2;
    std::unique_ptr<CSquaddingSessionResultsDlg> dlg;
    if (statistics) {
      // Filled through its own type first, because AddEntry is not reached through the base
      // pointer used for the rest of the test.
      auto stats = std::make_unique<CStatisticsDlg>(outputs);
      stats->AddEntry(nullptr, L"Cat", &squad.cat, L"Cat today");
      dlg = std::move(stats);
    } else {
      dlg = std::make_unique<CSquaddingSessionResultsDlg>(outputs);
      dlg->SetMembers(squad.members);
      dlg->SetFrame(&squad.frame);
    }
    _wremove(name + L".pdf");
    t::UiRecorder ui;
    ui.Drive([&](HWND w) {
      t::Click(w, kResultsSavePdf);
      // The squad dialog opens on Ann, whose single page would never reach the failing page 2, so
      // Cat's tab is chosen. In the statistics Cat is the sole entry and already selected.
      if (!statistics) {
        ::SendDlgItemMessageW(w, kResultsTabs, TCM_SETCURSEL, 2, 0);
        t::NotifyHeader(w, kResultsTabs, TCN_SELCHANGE);
      }
      t::Click(w, kResultsPrintSelected);
      return IDOK;
    });
    dlg->DoModal(nullptr);
    // The partial file has to be gone, though its header and two pages had been written to it.
    EXPECT_EQ(GetFileAttributesW(name + L".pdf"), INVALID_FILE_ATTRIBUTES);
    // The print job is ended after its failed page (the printer's own output then aborts it).
    EXPECT_EQ(std::count(outputs.log.begin(), outputs.log.end(), "Finish"), 1);
    // The printing comes second, so the single Finish belongs to it: the PDF output is dropped
    // after its failed page without being finished.
    EXPECT_EQ(outputs.log.back(), "Finish");
    // The boxes come in the order of the clicks, first the PDF file and then the printer.
    ASSERT_EQ(ui.boxes().size(), 2u) << ::testing::PrintToString(outputs.log) << " "
                                     << (ui.boxes().empty() ? std::string() : t::Utf8(ui.boxes()[0].text));
    EXPECT_NE(t::Utf8(ui.boxes()[0].text).find("vk_results_failed.pdf"), std::string::npos);
    EXPECT_EQ(t::Utf8(ui.boxes()[1].text), "The results could not be printed: the printer did not take every page.");
  }
}

// Records the slots that do nothing in the base.
class AnnouncingDlg : public CSquaddingSessionResultsDlg {
 public:
  using CSquaddingSessionResultsDlg::CSquaddingSessionResultsDlg;
  void OnAnnounce() override { ++announced; }
  void OnComboSelect(LPARAM data) override { chosen = static_cast<int>(data); }
  int announced = 0;
  // Starts at a value that no combo entry here carries, so an unchanged -1 shows that the slot was
  // not called.
  int chosen = -1;
};

TEST_F(ResultsTest, TheAnnouncementComesOnceFromTimer20) {
  Squad squad;
  squad.frame.settings.SpeechLevel = 1;
  QuietResultsOutputs outputs;
  AnnouncingDlg dlg(outputs);
  dlg.SetMembers(squad.members);
  dlg.SetFrame(&squad.frame);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    ::SendMessageW(w, WM_TIMER, CSquaddingSessionResultsDlg::kAnnounceTimer, 0);
    ::SendMessageW(w, WM_TIMER, CSquaddingSessionResultsDlg::kAnnounceTimer + 1, 0);
    // Two timer messages were sent, and the one with the next higher number must not count.
    EXPECT_EQ(dlg.announced, 1);
    CDialogHelper helper(w);
    // The entry's data, 42, differs from its index, 0, so the check below shows that the slot
    // receives the data.
    helper.AddComboItem(kResultsFilterCombo, L"Round 2", 42);
    t::SelectComboIndex(w, kResultsFilterCombo, 0);
    EXPECT_EQ(dlg.chosen, 42);
    return IDOK;
  });
  dlg.DoModal(nullptr);
}

TEST_F(ResultsTest, StatisticsOfTwoLogsAndTheirGraph) {
  const int may = DayNumber(2024, 5, 1);
  // 28 shots from 4 to 10 May, four a day. The second log has 14 shots from 11 to 17 May, two a
  // day, so the two series share no day.
  CShotLog first = MakeLog(28, 21, may + 3);
  CShotLog second = MakeLog(14, 4, may + 10);
  ResultsDlgOutputs outputs;
  CStatisticsDlg dlg(outputs);
  t::FakeSessionFrame frame;
  LayoutTargetNameList layouts(frame.settings);
  layouts.AddLayout(L"Sporting One")->targetNames.Add(L"High house");  // no such file: the name given here
  dlg.AddEntry(nullptr, L"Ann", &first, L"Ann in May");
  dlg.AddEntry(nullptr, L"Bob", &second, L"Bob in May");
  dlg.AddEntry(nullptr, L"Ann", &first, L"Ann in May");  // the same label and shots: Ann's tab again
  EXPECT_EQ(dlg.Entries().GetCount(), 2);
  EXPECT_EQ(dlg.GetSelectedTab(), 0);
  dlg.SetStationList(&layouts);
  // The third field is the day of the week and the fourth the day: Wednesday 1 May, and below
  // Friday 31 May at 23:00.
  SYSTEMTIME from{2024, 5, 3, 1, 0, 0, 0, 0};
  SYSTEMTIME to{2024, 5, 5, 31, 23, 0, 0, 0};
  FILETIME fromTime{}, toTime{};
  SystemTimeToFileTime(&from, &fromTime);
  SystemTimeToFileTime(&to, &toTime);
  dlg.SetDateRange(fromTime, toTime);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_EQ(U8(CWindow(w).GetWindowText()), "Statistics");
    EXPECT_EQ(::SendDlgItemMessageW(w, kResultsTabs, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(w, kResultsLabel), "Ann in May");
    EXPECT_EQ(Text(w, 1375), "75");
    EXPECT_TRUE(t::IsVisible(w, kResultsExtraButton));
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(w, "statistics_dialog.png"));
    // Opens the graphs dialog from inside this script; the second script below drives it.
    t::Click(w, kResultsExtraButton);
    // Printing: each entry's first page; the selected entry's pages with the report options.
    t::Click(w, kResultsPrintAll);
    EXPECT_EQ(outputs.log,
              (Strings{"ChoosePrinter Velkora results 2", "SetStatistics 1", "Begin 2", "BuildPages 9 Ann in May",
                       "Page first", "BuildPages 9 Bob in May", "Page first", "Finish"}));
    outputs.log.clear();
    // Ann's 28 shots exceed 10, so CountPages gives 2 and a session page follows from shot 10 on.
    t::Click(w, kResultsPrintSelected);
    EXPECT_EQ(outputs.log,
              (Strings{"ChoosePrinter Velkora results 1", "SetStatistics 1", "CountPages 11", "Begin 2",
                       "BuildPages 9 Ann in May", "Page first", "BuildSessionPage 10 50 10", "Page shots", "Finish"}));
    // WM_USER+60 closes the enabled dialog.
    ::SendMessageW(w, CSquaddingSessionResultsDlg::kExternalCloseMessage, 0, 0);
    t::PumpMessages();
    return IDCANCEL;
  });
  // Filled while the graphs dialog is open and checked after both have closed, as the graph
  // control is gone by then.
  int days = 0;
  int value = 0;
  // Has to be registered before DoModal, because the first script opens the graphs while DoModal
  // is still running.
  ui.Drive([&](HWND graphs) {
    CStatsGraphControl* graph = CStatsGraphControl::FromWindow(GetDlgItem(graphs, CStatsGraphsDlg::kGraphControl));
    EXPECT_NE(graph, nullptr);
    if (graph != nullptr) {
      // Both ends count, hence the + 1: 1 to 31 May are 31 days, the range set on the dialog and
      // not the days with shots.
      days = graph->Graph().GetLastDay() - graph->Graph().GetFirstDay() + 1;
      value = graph->Graph().GetValue(0, may + 3);
      EXPECT_EQ(graph->Graph().GetSeriesCount(), 2);
    }
    t::PumpMessages();
    EXPECT_TRUE(t::SaveScreenshot(graphs, "statistics_graphs.png"));
    return t::Click(graphs, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_EQ(days, 31);
  EXPECT_EQ(value, 75);  // 4 shots on the first day, of which 3 kills (the first 21 of 28 are kills)
  // The statistics dialog is recorded first and the graphs it opened second.
  ASSERT_EQ(ui.modals().size(), 2u);
  EXPECT_EQ(ui.modals()[1].resource, 319u);
  EXPECT_EQ(t::Utf8(ui.modals()[1].caption), "Statistics graphs");
}

TEST_F(ResultsTest, TheGraphControlOnAWindowOfItsOwn) {
  // CreateWindowExW looks the class up by name, so it has to be registered before the window is
  // made.
  ASSERT_NE(CStatsGraphControl::RegisterControlClass(), 0);
  HWND window = CreateWindowExW(0, L"STATSGRAPHCONTROLCLASSNAME", L"", WS_POPUP | WS_VISIBLE, 50, 50, 220, 120, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  CStatsGraphControl* graph = CStatsGraphControl::FromWindow(window);
  ASSERT_NE(graph, nullptr);
  // A window of another class has to give null and not a pointer to something that is no graph.
  EXPECT_EQ(CStatsGraphControl::FromWindow(GetDesktopWindow()), nullptr);
  // In this window of 220 pixels ten days take 20 pixels each from x = 10 on, so day 4 lies at 10
  // + 3 * 20 = 70.
  graph->SetDayRange(1, 10);
  const int series = graph->Graph().AddSeries();
  graph->Graph().SetValue(series, 1, 100);
  graph->Graph().SetValue(series, 4, 100);
  graph->SetBackground(RGB(255, 255, 255));
  // Lets the window paint before its pixels are read.
  t::PumpMessages();
  // The line from day 1 to day 4 at 100: from (10, 10) to (70, 10).
  HDC dc = GetDC(window);
  // x = 40 lies between day 2 at 30 and day 3 at 50, which have no values, so the colour there can
  // come just from the line joining days 1 and 4.
  const COLORREF middle = GetPixel(dc, 40, 10);
  // To the right of the last value and below the line, where the background set above has to show.
  const COLORREF blank = GetPixel(dc, 150, 30);
  ReleaseDC(window, dc);
  EXPECT_EQ(middle, RGB(0xCC, 0, 0));
  EXPECT_EQ(blank, RGB(255, 255, 255));
  DestroyWindow(window);
}

}  // namespace
