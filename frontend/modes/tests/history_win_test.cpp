// The target history (345) and the squad's results per target (346) under Wine on real dialogs
// with the dialog harness: a prepared "targetrecord.dat" of rifle groups and of the shipped game
// layout's target groups; figures in metres and in yards and inches; eight cells of nine chosen;
// pages printed on Wine's PostScript printer and saved as PDF files, which the runner
// (check_outputs.py) checks with qpdf and pdftotext. Screenshots painted into memory:
// bin\screenshots\history_one_rifle.png, history_nine.png, squad_results.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "modes/target_history.h"
#include "modes/win/game_pictures_win.h"
#include "modes/win/squad_results_dlg.h"
#include "modes/win/target_history_dlg.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "results/page_items.h"
#include "results/win/report_outputs.h"
#include "sessions/win/session_results_dlg.h"
#include "wine_printer.h"

namespace {

using vk::testing::GetText;
using vk::testing::IsVisible;
using vk::testing::kWinePrinter;

CString OutputFolder() {
  wchar_t folder[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"VELKORA_OUTPUT_DIR", folder, MAX_PATH);
  return folder;
}

std::string Narrow(const std::wstring& text) { return CString(text.c_str()).ToUtf8(); }

// The texts the runner must find in a PDF, one a line.
void ExpectTexts(const CString& pdf, const std::vector<std::string>& lines) {
  FILE* file = _wfopen((pdf + L".txt").GetString(), L"wb");
  ASSERT_NE(file, nullptr);
  for (const std::string& line : lines) std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
}

std::string ReadWhole(const CString& path) {
  std::string bytes;
  FILE* file = _wfopen(path.GetString(), L"rb");
  if (file == nullptr) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A page as written: its texts and its frames.
struct WrittenPage {
  std::vector<std::string> texts;
  int frames = 0;
  int images = 0;
};

// Results output's printer and PDF writer, with every page the dialogs write recorded; a PDF
// output may be made to fail at a page (a write failing after the file was opened).
class RecordingOutputs : public ResultsOutputs {
 public:
  explicit RecordingOutputs(ReportOutputs& outputs) : m_outputs(outputs) {}
  std::vector<WrittenPage> pages;
  int failPdfAtPage = 0;  // 0: never

  bool Available() override { return true; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND owner, const CString& name, int maxPage) override {
    return Wrap(m_outputs.ChoosePrinter(owner, name, maxPage, nullptr), 0);
  }
  bool ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path) override {
    return m_outputs.ChooseSavePath(owner, title, filter, path);
  }
  std::unique_ptr<PageOutput> MakePdf(FILE* file) override { return Wrap(m_outputs.MakePdf(file), failPdfAtPage); }
  std::unique_ptr<ResultsReportPages> MakeReport() override { return nullptr; }

 private:
  class Recorder : public PageOutput {
   public:
    Recorder(std::unique_ptr<PageOutput> inner, std::vector<WrittenPage>& pages, int failAt)
        : m_inner(std::move(inner)), m_pages(pages), m_failAt(failAt) {}
    bool Begin(int n) override { return m_inner->Begin(n); }
    bool WritePage(const PageItemList& list) override {
      WrittenPage page;
      for (const PageItem& item : list.Items()) {
        if (item.kind == kPageText) page.texts.push_back(item.text.ToUtf8());
        if (item.kind == kPageRectangle) ++page.frames;
        if (item.kind == kPageImage) ++page.images;
      }
      m_pages.push_back(page);
      if (m_failAt > 0 && static_cast<int>(m_pages.size()) >= m_failAt) return false;
      return m_inner->WritePage(list);
    }
    bool Finish() override { return m_inner->Finish(); }

   private:
    std::unique_ptr<PageOutput> m_inner;
    std::vector<WrittenPage>& m_pages;
    int m_failAt;
  };
  std::unique_ptr<PageOutput> Wrap(std::unique_ptr<PageOutput> inner, int failAt) {
    if (inner == nullptr) return nullptr;
    return std::make_unique<Recorder>(std::move(inner), pages, failAt);
  }
  ReportOutputs& m_outputs;
};

constexpr std::int64_t kFirstTime = 1797249600;  // 2026-12-14 12:00 UTC

std::string RifleRecord(std::int64_t time, std::vector<float> shots) {
  RifleTargetScore group(static_cast<int>(shots.size() / 2), 0.2, 0, 0);
  for (size_t i = 0; i + 1 < shots.size(); i += 2) group.AddShot(nullptr, &shots[i]);
  std::string record = group.RecordBytes(nullptr, time);
  const double distance = 50, height = 1.25;  // as the rifle session stores them
  std::memcpy(&record[24], &distance, 8);
  std::memcpy(&record[32], &height, 8);
  return record;
}

struct HistoryDialogs : ::testing::Test {
  vk::testing::UiRecorder ui;
  std::unique_ptr<WinGameModes> modes;
  CString folder = OutputFolder();
  CString historyPath;
  CString woodland;
  std::unique_ptr<ReportOutputs> reports;
  std::unique_ptr<RecordingOutputs> outputs;
  CString english = L"eng";

  void SetUp() override {
    TheAppData.SetDefaults(2);
    TheAppData.BuildFilePaths();
    UseAppDataSettings();
    TheAppData.ImperialMeasures = 0;
    ASSERT_TRUE(LoadRootMessageSection(TheAppData.installFolder, L"eng"));
    modes = std::make_unique<WinGameModes>(TheAppData);
    ASSERT_FALSE(folder.IsEmpty());
    reports = std::make_unique<ReportOutputs>(TheAppData.installFolder, english);
    outputs = std::make_unique<RecordingOutputs>(*reports);
    woodland = TheAppData.InstallFilePath(L"Layouts4\\woodland-game.wdf");
    historyPath = folder + L"targetrecord.dat";
    _wremove(historyPath.GetString());
  }
  void TearDown() override { TheAppData.ImperialMeasures = 0; }

  // Twelve groups, oldest first: rifle groups at even minutes, the woodland layout's targets 1
  // and 2 in turn at odd ones; so the newest (listed first) is a target group.
  void WriteHistory(int groups) {
    TargetHistoryMark mark;
    for (int i = 0; i < groups; ++i) {
      const std::int64_t time = kFirstTime + 60 * i;
      if (i % 2 == 0) {
        // A 9 (shot 1), an X and a 5 at a quarter of the face to the right.
        const std::string record = RifleRecord(time, {0.0123f, 0, 0, 0, 0.05f, 0});
        std::unique_ptr<RecordFile> file = OpenAppendRecordFile(historyPath);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(rifle::AppendRecord(*file, record));
      } else {
        const float shots[4] = {0.05f, 0.02f, -0.04f, -0.01f};
        ASSERT_TRUE(AppendTargetGroupFile(historyPath, mark, woodland, 1 + (i / 2) % 2, shots, 2, time));
      }
    }
  }
  static void Choose(HWND dialog, std::initializer_list<int> rows) {
    HWND list = GetDlgItem(dialog, kHistoryList);
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (int row : rows) SendMessageW(list, LB_SETSEL, TRUE, row);
    vk::testing::Notify(dialog, kHistoryList, LBN_SELCHANGE);
  }
  static void ChooseFirst(HWND dialog, int n) {
    HWND list = GetDlgItem(dialog, kHistoryList);
    SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (int row = 0; row < n; ++row) SendMessageW(list, LB_SETSEL, TRUE, row);
    vk::testing::Notify(dialog, kHistoryList, LBN_SELCHANGE);
  }
};

TEST_F(HistoryDialogs, OneRifleEntrysFiguresInMetresThenInYardsAndInches) {
  WriteHistory(2);  // a rifle group, then a target group (listed first)
  struct Case {
    int imperial;
    const wchar_t *distance, *height, *scale, *unit, *scaleUnit;
  } cases[] = {{0, L"50.00", L"1.25", L"200.00", L"m", L"mm"}, {1, L"54.68", L"1.37", L"7.87", L"yd", L"in"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.imperial);
    TheAppData.ImperialMeasures = c.imperial;
    CTargetShootingHistoryDlg dlg(TheAppData, *outputs, historyPath);
    ui.Drive([&](HWND d) {
      EXPECT_EQ(SendDlgItemMessageW(d, kHistoryList, LB_GETCOUNT, 0, 0), 2);
      EXPECT_TRUE(IsVisible(d, kHistoryHint));
      EXPECT_FALSE(IsVisible(d, kHistoryArea));
      EXPECT_FALSE(vk::testing::IsEnabled(d, kHistoryPrint));
      // The list: the newest first; a target group names its target.
      wchar_t text[100] = L"";
      SendDlgItemMessageW(d, kHistoryList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
      EXPECT_NE(std::wstring(text).find(L", target 1"), std::wstring::npos) << Narrow(text);
      Choose(d, {1});
      EXPECT_TRUE(IsVisible(d, kHistoryArea));
      EXPECT_FALSE(IsVisible(d, kHistoryHint));
      EXPECT_TRUE(vk::testing::IsEnabled(d, kHistoryPdf));
      EXPECT_EQ(GetText(d, kHistoryFigureLabel1), L"Distance");
      EXPECT_EQ(GetText(d, kHistoryFigure1), c.distance);
      EXPECT_EQ(GetText(d, kHistoryFigure2), c.height);
      EXPECT_EQ(GetText(d, kHistoryFigure3), c.scale);
      EXPECT_EQ(GetText(d, kHistoryDistanceUnit), c.unit);
      EXPECT_EQ(GetText(d, kHistoryScaleUnit), c.scaleUnit);
      EXPECT_EQ(GetText(d, kHistoryScore), L"25 / 30");
      if (c.imperial == 0) {
        // The face and the shots, painted into memory: the centre black, the 5 at a quarter of
        // the face's width to the right red.
        CreateDirectoryA("screenshots", nullptr);
        std::vector<unsigned> pixels;
        int width = 0;
        EXPECT_TRUE(vk::testing::SavePrintedScreenshot(d, "screenshots\\history_one_rifle.png", &pixels, &width));
        RECT area;
        GetClientRect(GetDlgItem(d, kHistoryArea), &area);
        MapWindowPoints(GetDlgItem(d, kHistoryArea), d, reinterpret_cast<POINT*>(&area), 2);
        const int side = std::min(area.right - area.left, area.bottom - area.top) - 80;
        const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
        auto pixel = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
        EXPECT_EQ(pixel(cx - side / 8, cy - side / 8), 0x000000u);
        EXPECT_EQ(pixel(cx + side / 4, cy), 0xFF0000u);
        EXPECT_EQ(pixel(area.left + 3, area.top + 3), 0xFFFFFFu);
      }
      // A target group after it: its shots and size, no third figure.
      Choose(d, {0});
      EXPECT_EQ(GetText(d, kHistoryFigureLabel1), L"Shots");
      EXPECT_EQ(GetText(d, kHistoryFigure1), L"2");
      EXPECT_EQ(GetText(d, kHistoryFigure2), c.imperial ? L"3.7" : L"0.09");
      EXPECT_EQ(GetText(d, kHistoryFigure3), L"");
      EXPECT_EQ(GetText(d, kHistoryScore), L"");
      EXPECT_EQ(GetText(d, kHistoryDistanceUnit), L"");
      return vk::testing::Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  }
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(HistoryDialogs, NineChosenShowEightCellsAndPrintTwoPagesTheSecondWithTheNinthOnly) {
  WriteHistory(12);
  ASSERT_TRUE(
      vk::testing::InstallWinePrinter(vk::testing::LinuxPortPath(folder, "history.prn"),
                                      CString::FromUtf8(VK_TEST_SOURCE_DIR "\\..\\results\\tests\\velkora_test.ppd")));
  CTargetShootingHistoryDlg dlg(TheAppData, *outputs, historyPath);
  ui.Drive([&](HWND d) {
    ChooseFirst(d, 9);
    EXPECT_EQ(GetText(d, kHistoryNote).find(L"More than eight"), 0u);
    EXPECT_FALSE(IsVisible(d, kHistoryArea));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(IsVisible(d, kHistoryCells[i])) << i;
    // Rifle groups show their score under the cell; target groups nothing.
    EXPECT_EQ(GetText(d, kHistoryCellLines[0]), L"");
    EXPECT_EQ(GetText(d, kHistoryCellLines[1]), L"25 / 30");
    EXPECT_EQ(GetText(d, kHistoryFigure1), L"");
    EXPECT_FALSE(IsVisible(d, kHistoryFigureLabel1));  // under the cells
    CreateDirectoryA("screenshots", nullptr);
    std::vector<unsigned> pixels;
    int width = 0;
    EXPECT_TRUE(vk::testing::SavePrintedScreenshot(d, "screenshots\\history_nine.png", &pixels, &width));
    // The second cell holds a rifle face: black at its centre's upper left.
    RECT cell;
    GetClientRect(GetDlgItem(d, kHistoryCells[1]), &cell);
    MapWindowPoints(GetDlgItem(d, kHistoryCells[1]), d, reinterpret_cast<POINT*>(&cell), 2);
    const int side = std::min(cell.right - cell.left, cell.bottom - cell.top) - 10;
    const int cx = (cell.left + cell.right) / 2, cy = (cell.top + cell.bottom) / 2;
    EXPECT_EQ(pixels[static_cast<size_t>(cy - side / 8) * width + cx - side / 8], 0x000000u);

    // Pages 2 to 2 of the print dialog: both pages are built, the printer takes the second.
    ui.AnswerPrint(kWinePrinter, 2, 2);
    vk::testing::Click(d, kHistoryPrint);
    return vk::testing::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  ASSERT_EQ(outputs->pages.size(), 2u);
  EXPECT_EQ(outputs->pages[0].frames, 8);
  EXPECT_EQ(outputs->pages[1].frames, 0);  // one entry: large, no frame
  // The ninth group (a target group: its date, no score), as the big one on its page.
  ASSERT_EQ(outputs->pages[1].texts.size(), 1u);
  EXPECT_EQ(outputs->pages[1].images, 1);
  ASSERT_EQ(ui.prints().size(), 1u);
  const std::string printed = ReadWhole(folder + L"history.prn");
  EXPECT_EQ(CountOf(printed, "%%Page:"), 1u) << printed.size();
  EXPECT_TRUE(ui.boxes().empty());
  // No check_outputs.py kill mark here: the file is not the runner's ".ps".
}

TEST_F(HistoryDialogs, PdfsOfNineAndTwelveGroupsAndAWriteThatFails) {
  WriteHistory(12);
  struct Case {
    int chosen;
    const wchar_t* file;
    std::vector<int> frames;
  } cases[] = {{9, L"history9.pdf", {8, 0}}, {12, L"history12.pdf", {8, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    outputs->pages.clear();
    const CString path = folder + c.file;
    CTargetShootingHistoryDlg dlg(TheAppData, *outputs, historyPath);
    ui.Drive([&](HWND d) {
      ChooseFirst(d, c.chosen);
      ui.AnswerSaveFile((folder + c.file).GetString());
      vk::testing::Click(d, kHistoryPdf);
      return vk::testing::Click(d, IDOK);
    });
    dlg.DoModal(nullptr);
    ASSERT_EQ(outputs->pages.size(), c.frames.size());
    for (size_t p = 0; p < c.frames.size(); ++p) EXPECT_EQ(outputs->pages[p].frames, c.frames[p]) << p;
    const std::string pdf = ReadWhole(path);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
    // The runner finds the rifle groups' scores and the groups' dates in the file.
    ExpectTexts(path, {"25 / 30", outputs->pages[0].texts[0]});
    EXPECT_TRUE(ui.boxes().empty());
  }

  // A folder that does not exist, and a write failing on the second page: message 111 each time,
  // and nothing left behind.
  const CString missing = folder + L"no such folder\\history.pdf";
  const CString failing = folder + L"failing.pdf";
  outputs->failPdfAtPage = 2;
  CTargetShootingHistoryDlg dlg(TheAppData, *outputs, historyPath);
  ui.Drive([&](HWND d) {
    ChooseFirst(d, 9);
    ui.AnswerSaveFile(missing.GetString());
    vk::testing::Click(d, kHistoryPdf);
    ui.AnswerSaveFile(failing.GetString());
    vk::testing::Click(d, kHistoryPdf);
    return vk::testing::Click(d, IDOK);
  });
  dlg.DoModal(nullptr);
  const std::vector<vk::testing::RecordedBox> boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find(missing.GetString()), std::wstring::npos) << Narrow(boxes[0].text);
  EXPECT_EQ(boxes[0].caption, L"Target shooting history");
  EXPECT_NE(boxes[1].text.find(L"(error 5)"), std::wstring::npos) << Narrow(boxes[1].text);
  EXPECT_EQ(GetFileAttributesW(failing.GetString()), INVALID_FILE_ATTRIBUTES);
}

// Each member's result on each target, as the frame's source will give them from the shot groups.
class RecordingResults : public SquadResultsSource {
 public:
  std::map<std::pair<CUserDetails*, int>, std::unique_ptr<TargetHistoryEntry>> results;
  std::vector<std::string> asked;
  const TargetHistoryEntry* GetTargetResult(CUserDetails& member, int index) override {
    asked.push_back(member.name.ToUtf8() + " " + std::to_string(index));
    auto found = results.find({&member, index});
    return found != results.end() ? found->second.get() : nullptr;
  }
  bool GetFirstRoundTime(CUserDetails& member, std::int64_t& time) override {
    time = kFirstTime;
    return member.name != L"Cy";
  }
};

TEST_F(HistoryDialogs, TheSquadsResultsPerMemberPrintedAllOrShownAndSaved) {
  CWorldDefinition layout(TheAppData);
  ASSERT_EQ(layout.Load(TheAppData.InstallFilePath(L"Layouts4\\trap-random-doubles.wdf").GetString(), 0), 0);
  ASSERT_GE(layout.GetTargetCount(), 9);
  CUserDetails ann(TheAppData, L"Ann"), bob(TheAppData, L"Bob"), cy(TheAppData, L"Cy");
  RecordingResults results;
  for (CUserDetails* member : {&ann, &bob}) {
    for (int index = 0; index < 3; ++index) {
      auto entry = std::make_unique<TargetHistoryEntry>(1, 0, 0, 0);
      const float shot[2] = {0.01f, 0.02f};
      entry->AddShot(nullptr, shot);
      results.results[{member, index}] = std::move(entry);
    }
  }
  ASSERT_TRUE(
      vk::testing::InstallWinePrinter(vk::testing::LinuxPortPath(folder, "squad.prn"),
                                      CString::FromUtf8(VK_TEST_SOURCE_DIR "\\..\\results\\tests\\velkora_test.ppd")));
  CTargetSquaddingResultsDlg dlg(TheAppData, *outputs, results, layout, {&ann, &bob, &cy});
  const CString pdf = folder + L"squad.pdf";
  ui.Drive([&](HWND d) {
    EXPECT_EQ(SendDlgItemMessageW(d, kSquadResultsTabs, TCM_GETITEMCOUNT, 0, 0), 3);
    // Every target chosen: eight cells, each line naming its target.
    EXPECT_EQ(static_cast<int>(dlg.ChosenIndexes().size()), layout.GetTargetCount());
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(IsVisible(d, kHistoryCells[i])) << i;
    EXPECT_EQ(GetText(d, kHistoryCellLines[0]), std::wstring(layout.GetTarget(1)->name));
    EXPECT_FALSE(IsVisible(d, kSquadResultsArea));
    EXPECT_EQ(dlg.ShownMember(), &ann);
    SendDlgItemMessageW(d, kSquadResultsTabs, TCM_SETCURSEL, 1, 0);
    vk::testing::NotifyHeader(d, kSquadResultsTabs, TCN_SELCHANGE);
    EXPECT_EQ(dlg.ShownMember(), &bob);
    CreateDirectoryA("screenshots", nullptr);
    EXPECT_TRUE(vk::testing::SavePrintedScreenshot(d, "screenshots\\squad_results.png"));

    ui.AnswerPrint(kWinePrinter);
    vk::testing::Click(d, kSquadResultsPrintAll);
    ui.AnswerPrint(kWinePrinter);
    vk::testing::Click(d, kSquadResultsPrintShown);
    ui.AnswerSaveFile(pdf.GetString());
    vk::testing::Click(d, kSquadResultsPdf);

    // One target chosen: the large area, no cells.
    SendDlgItemMessageW(d, kSquadResultsList, LB_SETSEL, FALSE, -1);
    SendDlgItemMessageW(d, kSquadResultsList, LB_SETSEL, TRUE, 2);
    vk::testing::Notify(d, kSquadResultsList, LBN_SELCHANGE);
    EXPECT_TRUE(IsVisible(d, kSquadResultsArea));
    EXPECT_FALSE(IsVisible(d, kHistoryCells[0]));
    return vk::testing::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  // Print all: a page per member in squad order; print shown: Bob's; the PDF a page per member.
  ASSERT_EQ(outputs->pages.size(), 3u + 1u + 3u);
  const char* headers[] = {"Ann", "Bob", "Cy", "Bob", "Ann", "Bob", "Cy"};
  for (size_t p = 0; p < outputs->pages.size(); ++p) {
    ASSERT_FALSE(outputs->pages[p].texts.empty());
    EXPECT_EQ(outputs->pages[p].texts[0], headers[p]) << p;
    EXPECT_EQ(outputs->pages[p].frames, 8) << p;
  }
  // The header's date only for members with a stored round; the targets' names as titles.
  EXPECT_EQ(outputs->pages[0].texts.size(), 2u + 8u + 3u);  // name, date, titles, three scores
  EXPECT_EQ(outputs->pages[2].texts.size(), 1u + 8u);
  EXPECT_NE(std::find(outputs->pages[0].texts.begin(), outputs->pages[0].texts.end(),
                      CString(layout.GetTarget(1)->name).ToUtf8()),
            outputs->pages[0].texts.end());
  ExpectTexts(pdf, {"Ann", "Bob", "Cy", CString(layout.GetTarget(2)->name).ToUtf8()});
  EXPECT_NE(ReadWhole(pdf).find("/Count 3"), std::string::npos);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(HistoryDialogs, ASquadWithoutMembersEndsAtOnce) {
  CWorldDefinition layout(TheAppData);
  RecordingResults results;
  CTargetSquaddingResultsDlg dlg(TheAppData, *outputs, results, layout, {});
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
}

}  // namespace
