// The report generator dialog on real windows over a replay log of three shooters on two
// layouts: the list's texts, the filter controls, check spreading, the PDF (checked by the
// runner with qpdf and pdftotext), the print on Wine's PostScript printer (read by the runner
// with Ghostscript), the statistics hand-over and a failed save.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/utf.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "memory_platform.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "results/results_report.h"
#include "results/win/report_generator_dlg.h"
#include "win_test_support.h"
#include "wine_printer.h"

namespace {

namespace t = vk::testing;
using Strings = std::vector<std::string>;
using Dlg = CReportGeneratorDlg;

CString GeneratorOutputFolder() {
  wchar_t folder[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"VELKORA_OUTPUT_DIR", folder, MAX_PATH);
  return folder;
}

class RecordingHost : public ReportGeneratorHost {
 public:
  CUserDetails* current = nullptr;
  std::vector<int> statisticsShots;
  std::vector<std::string> statisticsTitles;
  CUserDetails* CurrentShooter() override { return current; }
  CString ShotResult(const CReplayShot& shot, int message) override {
    CString s;
    s.Format(L"%d/%d", message, shot.stationPlace);
    return s;
  }
  std::unique_ptr<ResultsReportPages> MakeReport() override {
    DateParts now;
    now.year = 2024;
    now.month = 3;
    now.day = 9;
    return std::make_unique<ResultsReport>(WindowsAppPlatform::Instance(), false, now);
  }
  void ShowStatistics(HWND, const ReportStatisticsRequest& request) override {
    statisticsShots.push_back(request.shots->GetCount());
    statisticsTitles.push_back(t::Utf8(request.title.GetString()));
  }
};

// Ann (gun 21) shot pairs on "Club" on 3 and 4 March and single clays on "Field" on 5 March;
// Ben (gun 31) on "Field"; Cat (no gun) one shot on "Club".
class GeneratorDlgTest : public ::testing::Test {
 protected:
  t::FakePlatform platform;
  CAppData app{platform};
  RecordingHost host;
  CString installFolder = t::ProgramFolder();
  CString language = L"eng";
  ReportOutputs outputs{installFolder, language};
  CString logPath;
  CUserDetails* ann = nullptr;
  CUserDetails* ben = nullptr;
  CUserDetails* cat = nullptr;

  void SetUp() override {
    ASSERT_TRUE(LoadRootMessageSection(t::ProgramFolder(), L"eng"));
    TheSavedReportFilter() = SavedReportFilter();
    app.users = std::make_shared<CUserDetailsArray>(app);
    ann = AddUser(L"Ann", 11, 21);
    ben = AddUser(L"Ben", 12, 31);
    cat = AddUser(L"Cat", 13, 0);
    host.current = ann;
    logPath = GeneratorOutputFolder() + L"replay_fixture.csv";
    _wremove(logPath.GetString());
    CReplayLog log(logPath, &app);
    for (int day : {3, 4}) {
      for (int pair = 0; pair < 2; ++pair) {
        Add(log, ann, L"Club", day, pair + 1, 1, true);
        Add(log, ann, L"Club", day, pair + 1, 2, pair == 0);
      }
    }
    Add(log, ben, L"Field", 4, 1, 1, false);
    Add(log, ann, L"Field", 5, 2, 1, true);
    Add(log, ann, L"Field", 5, 3, 1, false);
    Add(log, cat, L"Club", 5, 1, 1, true);
  }
  void TearDown() override { _wremove(logPath.GetString()); }

  CUserDetails* AddUser(const wchar_t* name, int id, int gunId) {
    CUserDetails* user = app.users->Add(std::make_unique<CUserDetails>(app, name));
    user->UserID = id;
    if (gunId > 0) {
      auto gun = std::make_unique<CGunDetails>(app, 0);
      gun->GunID = gunId;
      gun->name.Format(L"Gun %d", gunId);
      user->guns.Add(std::move(gun));
    }
    return user;
  }
  static void Add(CReplayLog& log, CUserDetails* who, const wchar_t* layout, int day, int place, int barrel,
                  bool kill) {
    CReplayShot s;
    s.day = day;
    s.month = 3;
    s.year = 2024;
    s.hour = 9;
    s.minute = 5;
    s.layoutName = layout;
    s.station = 1;
    s.shooter = who;
    s.gun = who->guns.GetCount() > 0 ? who->guns.Get(0) : nullptr;
    s.stationPlace = place;
    s.barrel = barrel;
    s.record.barrel = static_cast<std::uint16_t>(barrel);
    s.record.broken = kill ? 1 : 0;
    s.record.shotTime = 0.5f;
    s.record.rangeAtImpact = 27.5f;
    ASSERT_EQ(log.AppendShot(&s), 0);
  }
};

// The scan runs on its own thread: its end comes as a posted message.
bool WaitForScan(HWND w) {
  for (int i = 0; i < 2000 && !t::IsVisible(w, Dlg::kShotList); ++i) {
    t::PumpMessages();
    ::Sleep(5);
  }
  return t::IsVisible(w, Dlg::kShotList);
}

Strings Column(HWND w, int c) {
  HWND list = ::GetDlgItem(w, Dlg::kShotList);
  Strings out;
  const auto rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) {
    wchar_t text[200] = L"";
    LVITEMW item{};
    item.iSubItem = c;
    item.pszText = text;
    item.cchTextMax = 200;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    out.push_back(t::Utf8(text));
  }
  return out;
}

Strings ComboTexts(HWND w, int id) {
  Strings out;
  const auto count = static_cast<int>(::SendDlgItemMessageW(w, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[200] = L"";
    ::SendDlgItemMessageW(w, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.push_back(t::Utf8(text));
  }
  return out;
}

std::vector<bool> Checks(HWND w) {
  HWND list = ::GetDlgItem(w, Dlg::kShotList);
  std::vector<bool> out;
  const auto rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r)
    out.push_back((::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(r), LVIS_STATEIMAGEMASK) >> 12) == 2);
  return out;
}

void SetRowState(HWND w, int row, UINT mask, UINT state) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  ::SendDlgItemMessageW(w, Dlg::kShotList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// A picker set as the user would: the new day, then its notification.
void PickDay(HWND w, int id, int day) {
  SYSTEMTIME time{};
  time.wYear = 2024;
  time.wMonth = 3;
  time.wDay = static_cast<WORD>(day);
  ::SendDlgItemMessageW(w, id, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
  NMDATETIMECHANGE change{};
  change.nmhdr.hwndFrom = ::GetDlgItem(w, id);
  change.nmhdr.idFrom = static_cast<UINT_PTR>(id);
  change.nmhdr.code = DTN_DATETIMECHANGE;
  change.st = time;
  ::SendMessageW(w, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&change));
}

// The dialog's client area drawn by the dialog and each of its controls into a memory picture
// (the shared screen may be covered).
BOOL CALLBACK PrintChildInto(HWND child, LPARAM dc) {
  if (!::IsWindowVisible(child) || ::GetParent(child) != ::GetAncestor(child, GA_ROOT)) return TRUE;
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  // Each control into a picture of its own size, then into its place: controls set their own
  // origins while they draw.
  const auto memory = reinterpret_cast<HDC>(dc);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC own = ::CreateCompatibleDC(memory);
  HBITMAP bitmap = ::CreateCompatibleBitmap(memory, width, height);
  HGDIOBJ old = ::SelectObject(own, bitmap);
  const RECT area{0, 0, width, height};
  ::FillRect(own, &area, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(own), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  ::BitBlt(memory, r.left, r.top, width, height, own, 0, 0, SRCCOPY);
  ::SelectObject(own, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(own);
  return TRUE;
}

bool SavePicture(HWND w, const std::string& path) {
  RECT r{};
  ::GetClientRect(w, &r);
  const int width = r.right, height = r.bottom;
  HDC window = ::GetDC(w);
  HDC memory = ::CreateCompatibleDC(window);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::FillRect(memory, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  ::SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  ::EnumChildWindows(w, PrintChildInto, reinterpret_cast<LPARAM>(memory));
  ::GdiFlush();
  std::vector<unsigned> pixels(static_cast<const unsigned*>(bits),
                               static_cast<const unsigned*>(bits) + static_cast<size_t>(width) * height);
  for (unsigned& p : pixels) p &= 0xFFFFFFu;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(w, window);
  return t::WritePng(path, width, height, pixels.data());
}

TEST_F(GeneratorDlgTest, ListsFiltersSpreadsChecksAndSavesTheCheckedShots) {
  Dlg dlg(app, outputs, host, logPath);
  const CString pdf = GeneratorOutputFolder() + L"generator.pdf";
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_FALSE(t::IsEnabled(w, Dlg::kPdfButton));
    EXPECT_TRUE(WaitForScan(w));
    EXPECT_TRUE(t::IsEnabled(w, Dlg::kPdfButton));
    EXPECT_TRUE(t::IsEnabled(w, Dlg::kShooterCombo));
    EXPECT_FALSE(t::IsVisible(w, Dlg::kProgressBar));
    // Ann's ten shots, newest first, numbered back from the newest record of the log.
    EXPECT_EQ(ComboTexts(w, Dlg::kShooterCombo), (Strings{"Cat", "Ann", "Ben"}));
    EXPECT_EQ(t::Utf8(t::GetText(w, Dlg::kShooterCombo)), "Ann");
    EXPECT_EQ(ComboTexts(w, Dlg::kLayoutCombo), (Strings{"All layouts", "Field", "Club"}));
    EXPECT_EQ(ComboTexts(w, Dlg::kGunCombo), (Strings{"All guns", "Gun 21"}));
    EXPECT_EQ(Column(w, 0), (Strings{"2", "3", "5", "6", "7", "8", "9", "10", "11", "12"}));
    EXPECT_EQ(Column(w, 2),
              (Strings{"Field", "Field", "Club", "Club", "Club", "Club", "Club", "Club", "Club", "Club"}));
    EXPECT_EQ(Column(w, 3), (Strings{"3", "2", "2", "2", "1", "1", "2", "2", "1", "1"}));
    EXPECT_EQ(Column(w, 4), (Strings{"1", "1", "2", "1", "2", "1", "2", "1", "2", "1"}));
    EXPECT_EQ(Column(w, 5)[0], "0.500");
    EXPECT_EQ(Column(w, 6)[0], "27.500 m");
    EXPECT_EQ(Column(w, 7), (Strings{"Miss", "Kill", "Miss", "Kill", "Kill", "Kill", "Miss", "Kill", "Kill", "Kill"}));
    EXPECT_EQ(Column(w, 8)[0], "771/3");
    EXPECT_EQ(Column(w, 9)[0], "772/3");
    EXPECT_NE(Column(w, 1)[0].find("09:05"), std::string::npos);

    // Second shots of pairs only, then from 4 March on.
    t::SelectComboIndex(w, Dlg::kPlaceCombo, 2);
    EXPECT_EQ(Column(w, 0), (Strings{"5", "7", "9", "11"}));
    PickDay(w, Dlg::kFirstDayPicker, 4);
    EXPECT_EQ(Column(w, 0), (Strings{"5", "7"}));
    EXPECT_EQ(TheSavedReportFilter().firstDay, 240304);
    EXPECT_EQ(TheSavedReportFilter().place, 2);
    PickDay(w, Dlg::kFirstDayPicker, 3);
    t::SelectComboIndex(w, Dlg::kPlaceCombo, 0);
    // One layout: its rows only.
    t::SelectComboIndex(w, Dlg::kLayoutCombo, 1);
    EXPECT_EQ(Column(w, 0), (Strings{"2", "3"}));
    EXPECT_EQ(t::Utf8(TheSavedReportFilter().layout.GetString()), "Field");
    // Another shooter: his layouts and guns, every one of his shots.
    t::SelectComboIndex(w, Dlg::kShooterCombo, 2);
    EXPECT_EQ(ComboTexts(w, Dlg::kLayoutCombo), (Strings{"All layouts", "Field"}));
    EXPECT_EQ(ComboTexts(w, Dlg::kGunCombo), (Strings{"All guns", "Gun 31"}));
    EXPECT_EQ(Column(w, 0), (Strings{"4"}));
    t::SelectComboIndex(w, Dlg::kShooterCombo, 1);
    EXPECT_EQ(Column(w, 0).size(), 10u);

    // Unchecking one of three selected rows unchecks all three; another row stays.
    for (int row : {1, 2, 3}) SetRowState(w, row, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(w, 2, LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(Checks(w), (std::vector<bool>{true, false, false, false, true, true, true, true, true, true}));
    EXPECT_EQ(dlg.Generator().CheckedShots(true).GetCount(), 7);
    t::PumpMessages();
    EXPECT_TRUE(SavePicture(w, "report_generator_dialog.png"));

    ui.AnswerSaveFile(GeneratorOutputFolder().GetString() + std::wstring(L"generator"));
    t::Click(w, Dlg::kPdfButton);
    t::Click(w, Dlg::kStatisticsButton);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  ASSERT_EQ(ui.modals().size(), 1u);
  EXPECT_EQ(ui.modals()[0].resource, 277u);
  EXPECT_EQ(t::Utf8(ui.modals()[0].caption), "Report generator");
  EXPECT_TRUE(ui.boxes().empty()) << t::Utf8(ui.boxes().empty() ? L"" : ui.boxes()[0].text);
  ASSERT_EQ(ui.saveFiles().size(), 1u);
  EXPECT_EQ(t::Utf8(ui.saveFiles()[0].title), "Save the report as PDF");
  EXPECT_EQ(t::Utf8(ui.saveFiles()[0].defaultExtension), "pdf");
  // The statistics of the seven checked shots, titled as the pages are.
  ASSERT_EQ(host.statisticsShots.size(), 1u);
  EXPECT_EQ(host.statisticsShots[0], 7);
  EXPECT_NE(host.statisticsTitles[0].find("(checked shots only)"), std::string::npos) << host.statisticsTitles[0];
  FILE* file = _wfopen(pdf.GetString(), L"rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // The runner looks for the table's rows and the statistics page in the file.
  FILE* expect = _wfopen((pdf + L".txt").GetString(), L"wb");
  ASSERT_NE(expect, nullptr);
  std::fputs("Ann\nAll layouts\nNo.\nField\nClub\nKill\nMiss\n27.500 m\nSummary\nKill percentage\n", expect);
  std::fclose(expect);
}

TEST_F(GeneratorDlgTest, AMissingLogEndsItsScanWithAnEmptyListAndButtonsEnabled) {
  Dlg dlg(app, outputs, host, GeneratorOutputFolder() + L"no_such_log.csv");
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_TRUE(WaitForScan(w));
    EXPECT_TRUE(Column(w, 0).empty());
    EXPECT_TRUE(ComboTexts(w, Dlg::kShooterCombo).empty());
    for (int id : {Dlg::kPrintButton, Dlg::kPdfButton, Dlg::kStatisticsButton}) EXPECT_TRUE(t::IsEnabled(w, id)) << id;
    return t::Click(w, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
}

TEST_F(GeneratorDlgTest, ASavedFilterOfAnotherShooterFallsBackToTheFirstShooterFound) {
  TheSavedReportFilter().layout = L"Field";
  TheSavedReportFilter().place = 2;
  CUserDetails stranger(app, L"Dan");
  host.current = &stranger;
  Dlg dlg(app, outputs, host, logPath);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_TRUE(WaitForScan(w));
    EXPECT_EQ(t::Utf8(t::GetText(w, Dlg::kShooterCombo)), "Cat");
    EXPECT_EQ(t::Utf8(t::GetText(w, Dlg::kLayoutCombo)), "All layouts");
    EXPECT_EQ(Column(w, 0), (Strings{"1"}));
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
}

TEST_F(GeneratorDlgTest, ASaveThatFailsSaysSoWithThePathAndLeavesNoFile) {
  Dlg dlg(app, outputs, host, logPath);
  const std::wstring path = GeneratorOutputFolder().GetString() + std::wstring(L"no_such_folder\\report.pdf");
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_TRUE(WaitForScan(w));
    ui.AnswerSaveFile(path);
    t::Click(w, Dlg::kPdfButton);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_NE(ui.boxes()[0].text.find(path), std::wstring::npos) << t::Utf8(ui.boxes()[0].text);
  EXPECT_EQ(t::Utf8(ui.boxes()[0].caption), "Report generator");
}

std::string ReportLogBytes(const CString& path) {
  std::string bytes;
  if (FILE* file = _wfopen(path.GetString(), L"rb")) {
    std::vector<char> block(1 << 20);
    size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), file)) > 0) bytes.append(block.data(), n);
    std::fclose(file);
  }
  return bytes;
}

// Closed while a long log is read (as soon as the dialog shows, before its scan has got going,
// and half-way through it): the dialog ends without waiting for the rest of the log, nothing
// is filled in or saved, and the log is left as it was.
TEST_F(GeneratorDlgTest, ClosingDuringALongScanStopsItAndLeavesEverythingAsItWas) {
  // The fixture's first record written 100,000 times after the header: about 50 MB.
  const std::string fixture = ReportLogBytes(logPath);
  const size_t headerEnd = fixture.find("\r\n") + 2;
  const size_t recordEnd = fixture.find("\r\n", headerEnd) + 2;
  ASSERT_GT(recordEnd, headerEnd + 100);
  const std::string record = fixture.substr(headerEnd, recordEnd - headerEnd);
  constexpr size_t kRecords = 100000;
  std::string bytes = fixture.substr(0, headerEnd);
  bytes.reserve(headerEnd + kRecords * record.size());
  for (size_t i = 0; i < kRecords; ++i) bytes += record;
  const CString longLog = GeneratorOutputFolder() + L"replay_long.csv";
  FILE* out = _wfopen(longLog.GetString(), L"wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  std::fclose(out);

  TheSavedReportFilter().layout = L"Club";
  TheSavedReportFilter().place = 2;
  TheSavedReportFilter().firstDay = 240304;
  struct Case {
    const char* name;
    bool midway;    // closed once the scan has read part of the log
    bool titleBar;  // the window's close box (else the Close button)
  };
  for (const Case& c : {Case{"Close at once", false, false}, Case{"the close box half-way", true, true}}) {
    SCOPED_TRACE(c.name);
    Dlg dlg(app, outputs, host, longLog);
    t::UiRecorder ui;
    int progress = -1;
    double closeMs = 0;
    size_t listed = 0;
    ui.Drive([&](HWND w) {
      if (c.midway) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (dlg.Generator().Progress() == 0 && std::chrono::steady_clock::now() < until) ::Sleep(1);
      }
      progress = dlg.Generator().Progress();
      EXPECT_FALSE(t::IsVisible(w, Dlg::kShotList));
      EXPECT_FALSE(t::IsEnabled(w, Dlg::kShooterCombo));
      const auto start = std::chrono::steady_clock::now();
      // The close box's WM_CLOSE comes back to the dialog as a posted Cancel.
      if (c.titleBar) {
        ::SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else {
        t::Click(w, IDOK);
      }
      t::PumpMessages();
      closeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      // The dialog has ended itself, its scan already stopped.
      EXPECT_FALSE(::IsWindowVisible(w));
      listed = dlg.Generator().Entries().size();
      t::PumpMessages();  // what the scan had still posted finds the dialog ended
      return IDABORT;     // not used: the dialog has ended
    });
    EXPECT_EQ(dlg.DoModal(nullptr), c.titleBar ? IDCANCEL : IDOK);
    std::printf("%s: closed at %d/1000 of the log in %.1f ms, %zu of %zu records listed\n", c.name, progress, closeMs,
                listed, kRecords);
    if (c.midway) {
      EXPECT_GT(progress, 0);
    }
    EXPECT_LT(progress, 1000);
    // The scan stopped where it was: most of the log was never listed, and nothing after.
    EXPECT_LT(listed, kRecords / 2);
    EXPECT_EQ(dlg.Generator().Entries().size(), listed);
    EXPECT_LT(dlg.Generator().Progress(), 1000);
    EXPECT_TRUE(dlg.Generator().Rows().empty());
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_TRUE(ui.saveFiles().empty());
  }
  // Nothing was saved over the filter, and the log is as it was.
  EXPECT_EQ(t::Utf8(TheSavedReportFilter().layout.GetString()), "Club");
  EXPECT_EQ(TheSavedReportFilter().place, 2);
  EXPECT_EQ(TheSavedReportFilter().firstDay, 240304);
  EXPECT_EQ(TheSavedReportFilter().lastDay, 0);
  EXPECT_TRUE(ReportLogBytes(longLog) == bytes);
  EXPECT_EQ(_wremove(longLog.GetString()), 0);
}

// Print: the table page of Ann's shots and the statistics page after it, both offered in the
// print dialog, on Wine's PostScript printer; the runner reads the file with Ghostscript.
TEST_F(GeneratorDlgTest, PrintsTheTablePagesAndTheStatisticsPage) {
  const CString folder = GeneratorOutputFolder();
  // The score card's test prints on the first printer.
  ASSERT_TRUE(t::InstallWinePrinter(t::LinuxPortPath(folder, "generator.ps"),
                                    CString::FromUtf8(VK_TEST_SOURCE_DIR "\\tests\\velkora_test.ppd"),
                                    t::kSecondWinePrinter));
  Dlg dlg(app, outputs, host, logPath);
  t::UiRecorder ui;
  ui.Drive([&](HWND w) {
    EXPECT_TRUE(WaitForScan(w));
    ui.AnswerPrint(t::kSecondWinePrinter);
    t::Click(w, Dlg::kPrintButton);
    return t::Click(w, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  ASSERT_EQ(ui.prints().size(), 1u);
  // The dialog offered one table page (Ann's ten shots) and the statistics page; both printed.
  EXPECT_EQ(ui.prints()[0].to, 2);
  // Wine's spooler writes the port's file after the job has ended.
  std::string printed;
  for (int wait = 0; wait < 100 && printed.find("%%EOF") == std::string::npos; ++wait) {
    printed.clear();
    if (FILE* ps = _wfopen((folder + L"generator.ps").GetString(), L"rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, ps)) > 0) printed.append(buffer, n);
      std::fclose(ps);
    }
    Sleep(50);
  }
  size_t pages = 0;
  for (size_t at = printed.find("%%Page:"); at != std::string::npos; at = printed.find("%%Page:", at + 1)) ++pages;
  EXPECT_EQ(pages, 2u) << printed.size();
  EXPECT_TRUE(ui.boxes().empty()) << t::Utf8(ui.boxes().empty() ? L"" : ui.boxes()[0].text);
  // The texts of both pages; the pages hold no score marks (no kill mark for the runner to find).
  FILE* expect = _wfopen((folder + L"generator.ps.txt").GetString(), L"wb");
  ASSERT_NE(expect, nullptr);
  std::fputs("Ann\nClub\nField\nKill\nMiss\nSummary\n", expect);
  std::fclose(expect);
  FILE* plain = _wfopen((folder + L"generator.ps.plain").GetString(), L"wb");
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
}

}  // namespace
