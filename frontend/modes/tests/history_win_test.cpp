// The target history (345) and the squad's results per target (346) under Wine on real dialogs
// with the dialog harness: a prepared "targetrecord.dat" of rifle groups and of the shipped game
// layout's target groups; figures in metres and in yards and inches; eight cells of nine chosen;
// pages printed on Wine's PostScript printer and saved as PDF files, which the runner
// (check_outputs.py) checks with qpdf and pdftotext; target groups plotted on their game targets'
// pictures, and their marks where the screen has them on the printed and saved page. Screenshots
// painted into memory: bin\screenshots\history_one_rifle.png, history_target_group_page.png,
// history_nine.png, squad_results.png, history_target_group.png, history_target_cells.png,
// history_moved_layout.png, squad_results_plot.png, squad_results_plot_bob.png,
// squad_results_plot_one.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/shot_group.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/win/app_platform_win.h"
#include "foundation/win/message_section.h"
#include "foundation/win/win_file_system.h"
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

// A shooter's shot group appending its target groups to the history file, as VK2 does.
struct GroupWriter {
  WinFileSystem files;
  std::int64_t now = 0;
  CShotGroup group{nullptr, [this] { return now; }};
  bool Append(const CString& history, const CString& layout, int target, const float* shots, int count,
              std::int64_t time) {
    group.Reset();
    for (int i = 0; i < count; ++i) group.AddPosition(shots[2 * i], shots[2 * i + 1]);
    now = time;
    return group.AppendToHistory(files, history, layout, target);
  }
};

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
  std::unique_ptr<PageOutput> ChoosePrinterRange(HWND owner, const CString& name, int maxPage, int& from, int& to,
                                                 bool* colour) override {
    return Wrap(m_outputs.ChoosePrinterRange(owner, name, maxPage, from, to, colour), 0);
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
    GroupWriter writer;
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
        ASSERT_TRUE(writer.Append(historyPath, woodland, 1 + (i / 2) % 2, shots, 2, time));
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

// Where the target plot puts a woodland target's points in a dialog's client area: both game
// targets have pictures of 128 x 102 pixels, 0.35 m wide, with the aim point 0.175 m from their
// left edge and 0.14 m from their top. The plot fills the control less the margin from its
// top-left corner, proportions kept.
struct WoodlandPlot {
  float left = 0, top = 0, width = 0, height = 0, k = 0;
  // A point (x, y) in metres from the aim point, y upward, in the dialog's pixels.
  POINT At(float x, float y) const {
    return POINT{static_cast<LONG>(left + (0.175f + x) * k), static_cast<LONG>(top + (0.14f - y) * k)};
  }
};
WoodlandPlot PlotOf(HWND dialog, int id, int margin) {
  RECT r;
  GetClientRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(GetDlgItem(dialog, id), dialog, reinterpret_cast<POINT*>(&r), 2);
  WoodlandPlot plot;
  plot.left = static_cast<float>(r.left + margin);
  plot.top = static_cast<float>(r.top + margin);
  const float rw = static_cast<float>(r.right - r.left - 2 * margin);
  const float rh = static_cast<float>(r.bottom - r.top - 2 * margin);
  const float s = std::max(128.0f / rw, 102.0f / rh);
  plot.width = 128.0f / s;
  plot.height = 102.0f / s;
  plot.k = plot.width / 0.35f;
  return plot;
}

// The pixels of a window painted into memory.
struct PrintedPixels {
  std::vector<unsigned> pixels;
  int width = 0;
  unsigned At(LONG x, LONG y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
  // The colour within one pixel of (x, y) (a mark 4 pixels across covers the point's neighbours).
  bool Near(POINT p, unsigned colour) const {
    for (LONG dy = -1; dy <= 1; ++dy)
      for (LONG dx = -1; dx <= 1; ++dx)
        if (At(p.x + dx, p.y + dy) == colour) return true;
    return false;
  }
  // Pixels of the box (in the dialog's pixels) that are not white.
  int Coloured(LONG left, LONG top, LONG right, LONG bottom) const {
    int n = 0;
    for (LONG y = top; y < bottom; ++y)
      for (LONG x = left; x < right; ++x) n += At(x, y) != 0xFFFFFFu ? 1 : 0;
    return n;
  }
};
PrintedPixels PrintDialog(HWND dialog, const char* path) {
  CreateDirectoryA("screenshots", nullptr);
  PrintedPixels printed;
  EXPECT_TRUE(vk::testing::SavePrintedScreenshot(dialog, path, &printed.pixels, &printed.width));
  return printed;
}

constexpr unsigned kPlotRed = 0xFF0000u;

// The woodland groups' shots of WriteHistory: right of and above the aim point, left and below.
constexpr float kShot1[2] = {0.05f, 0.02f};
constexpr float kShot2[2] = {-0.04f, -0.01f};

void ExpectWoodlandGroup(const PrintedPixels& printed, const WoodlandPlot& plot) {
  EXPECT_TRUE(printed.Near(plot.At(kShot1[0], kShot1[1]), kPlotRed));
  EXPECT_TRUE(printed.Near(plot.At(kShot2[0], kShot2[1]), kPlotRed));
  // Stored y is upward: nothing where the first shot would stand mirrored below the aim point.
  EXPECT_FALSE(printed.Near(plot.At(kShot1[0], -kShot1[1]), kPlotRed));
  // The aim point half-transparent blue over the picture.
  const POINT aim = plot.At(0, 0);
  const unsigned colour = printed.At(aim.x, aim.y);
  EXPECT_GT(colour & 0xFFu, (colour >> 16) & 0xFFu) << std::hex << colour;
  EXPECT_NE(colour, 0x0000FFu);
}

TEST_F(HistoryDialogs, TargetGroupsArePlottedOnTheirLayoutTargetsPictures) {
  WriteHistory(4);  // rows: rabbit (target 2), rifle, pheasant (target 1), rifle
  CTargetShootingHistoryDlg dlg(TheAppData, *outputs, historyPath);
  ui.Drive([&](HWND d) {
    // One group: the pheasant fills the area's width less 40 pixels a side, space below it.
    Choose(d, {2});
    const PrintedPixels one = PrintDialog(d, "screenshots\\history_target_group.png");
    const WoodlandPlot plot = PlotOf(d, kHistoryArea, 40);
    ExpectWoodlandGroup(one, plot);
    const auto left = static_cast<LONG>(plot.left), top = static_cast<LONG>(plot.top);
    const auto right = static_cast<LONG>(plot.left + plot.width);
    const auto bottom = static_cast<LONG>(plot.top + plot.height);
    EXPECT_GT(one.Coloured(left, top, right, bottom), (right - left) * (bottom - top) / 10);
    RECT area;
    GetClientRect(GetDlgItem(d, kHistoryArea), &area);
    MapWindowPoints(GetDlgItem(d, kHistoryArea), d, reinterpret_cast<POINT*>(&area), 2);
    EXPECT_GT(area.bottom - 40, bottom + 2);
    EXPECT_EQ(one.Coloured(area.left, bottom + 2, area.right, area.bottom), 0);
    EXPECT_EQ(one.Coloured(area.left, area.top, area.right, top - 1), 0);

    // Three groups: the rabbit and the pheasant plotted in their cells (less 5 pixels a side), the
    // rifle group between them on its face.
    Choose(d, {0, 1, 2});
    const PrintedPixels three = PrintDialog(d, "screenshots\\history_target_cells.png");
    for (int cell : {0, 2}) {
      SCOPED_TRACE(cell);
      ExpectWoodlandGroup(three, PlotOf(d, kHistoryCells[cell], 5));
    }
    return vk::testing::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_TRUE(ui.boxes().empty());
}

// Where the page builder puts a point (x, y) of a woodland target (metres from the aim point, y
// upward) when the group is alone on its page: the picture (128 x 102) fills 900 thousandths of
// the page's width from 50 and stands from 141 down, 900 / 0.35 thousandths a metre both ways;
// the aim point 0.175 m from the picture's left and 0.14 m from its top. In thousandths of the
// page's width and height, truncated as the page's items are.
POINT PageOfWoodland(float x, float y) {
  const double k = 900.0 / 0.35;
  return POINT{static_cast<LONG>(50 + (0.175 + x) * k), static_cast<LONG>(141 + (0.14 - y) * k)};
}

// The runner's check of a page's first picture: red marks at the shots' places, none where the
// first would stand mirrored. place turns page thousandths into fractions of the picture.
void ExpectMarksOnPage(const CString& output, const std::function<std::pair<double, double>(POINT)>& place) {
  FILE* file = _wfopen((output + L".marks").GetString(), L"wb");
  ASSERT_NE(file, nullptr);
  const std::pair<const char*, POINT> marks[] = {{"red", PageOfWoodland(kShot1[0], kShot1[1])},
                                                 {"red", PageOfWoodland(kShot2[0], kShot2[1])},
                                                 {"clear", PageOfWoodland(kShot1[0], -kShot1[1])}};
  for (const auto& mark : marks) {
    const std::pair<double, double> at = place(mark.second);
    std::fprintf(file, "%s %.4f %.4f\n", mark.first, at.first, at.second);
  }
  std::fclose(file);
}

// A group shot above and right of the aim point stands above and right of it on the printed and
// the saved page too, as on the screen: the runner (check_outputs.py) finds the red marks where
// the page puts them in the PDF drawn by pdftoppm and in the printer's PostScript drawn by
// Ghostscript.
TEST_F(HistoryDialogs, ATargetGroupsMarksStandOnThePageAsOnTheScreen) {
  WriteHistory(4);  // row 2: the pheasant (target 1) with kShot1 and kShot2
  ASSERT_TRUE(vk::testing::InstallWinePrinter(
      vk::testing::LinuxPortPath(folder, "history_group.ps"),
      CString::FromUtf8(VK_TEST_SOURCE_DIR "\\..\\results\\tests\\velkora_test.ppd"), vk::testing::kSecondWinePrinter));
  const CString pdf = folder + L"history_group.pdf";
  CTargetShootingHistoryDlg dlg(TheAppData, *outputs, historyPath);
  ui.Drive([&](HWND d) {
    Choose(d, {2});
    // On the screen the first shot is above the aim point, the second below it.
    const PrintedPixels screen = PrintDialog(d, "screenshots\\history_target_group_page.png");
    ExpectWoodlandGroup(screen, PlotOf(d, kHistoryArea, 40));
    ui.AnswerSaveFile(pdf.GetString());
    vk::testing::Click(d, kHistoryPdf);
    ui.AnswerPrint(vk::testing::kSecondWinePrinter);
    vk::testing::Click(d, kHistoryPrint);
    return vk::testing::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_TRUE(ui.boxes().empty()) << Narrow(ui.boxes().empty() ? std::wstring() : ui.boxes().front().text);
  ASSERT_EQ(outputs->pages.size(), 2u);
  EXPECT_EQ(outputs->pages[0].images, 1);

  // The PDF's page: thousandths of its width and height.
  ExpectMarksOnPage(pdf, [](POINT p) { return std::pair{p.x / 1000.0, p.y / 1000.0}; });
  // The printer's: thousandths of its printable area, which stands off the paper's edges.
  HDC printer = CreateDCW(nullptr, vk::testing::kSecondWinePrinter, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  const double width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
  const double left = GetDeviceCaps(printer, PHYSICALOFFSETX), top = GetDeviceCaps(printer, PHYSICALOFFSETY);
  const double paperWidth = GetDeviceCaps(printer, PHYSICALWIDTH);
  const double paperHeight = GetDeviceCaps(printer, PHYSICALHEIGHT);
  DeleteDC(printer);
  const CString ps = folder + L"history_group.ps";
  ExpectMarksOnPage(ps, [&](POINT p) {
    return std::pair{(left + width * p.x / 1000) / paperWidth, (top + height * p.y / 1000) / paperHeight};
  });
  FILE* plain = _wfopen((ps + L".plain").GetString(), L"wb");  // no score marks on this page
  ASSERT_NE(plain, nullptr);
  std::fclose(plain);
}

TEST_F(HistoryDialogs, AGroupWhoseLayoutIsGoneLeavesItsAreaWhite) {
  // The group's layout record names a layout that is not there (moved since).
  GroupWriter writer;
  ASSERT_TRUE(writer.Append(historyPath, folder + L"moved away.wdf", 1, kShot1, 1, kFirstTime));
  CTargetShootingHistoryDlg dlg(TheAppData, *outputs, historyPath);
  ui.Drive([&](HWND d) {
    Choose(d, {0});
    EXPECT_TRUE(IsVisible(d, kHistoryArea));
    const PrintedPixels printed = PrintDialog(d, "screenshots\\history_moved_layout.png");
    RECT area;
    GetClientRect(GetDlgItem(d, kHistoryArea), &area);
    MapWindowPoints(GetDlgItem(d, kHistoryArea), d, reinterpret_cast<POINT*>(&area), 2);
    EXPECT_EQ(printed.Coloured(area.left, area.top, area.right, area.bottom), 0);
    return vk::testing::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDOK);
  EXPECT_TRUE(ui.boxes().empty());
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

TEST_F(HistoryDialogs, TheSquadsResultsArePlottedOnTheLayoutsGameTargets) {
  CWorldDefinition layout(TheAppData);
  ASSERT_EQ(layout.Load(woodland.GetString(), 0), 0);
  ASSERT_EQ(layout.GetTargetCount(), 2);
  CUserDetails ann(TheAppData, L"Ann"), bob(TheAppData, L"Bob");
  RecordingResults results;
  auto entry = std::make_unique<TargetHistoryEntry>(2, 0, 0, 0);
  entry->AddShot(nullptr, kShot1);
  entry->AddShot(nullptr, kShot2);
  results.results[{&ann, 0}] = std::move(entry);  // Ann on the pheasant; nobody on the rabbit
  CTargetSquaddingResultsDlg dlg(TheAppData, *outputs, results, layout, {&ann, &bob});
  ui.Drive([&](HWND d) {
    // Both targets chosen: two cells, each the whole cell's plot.
    EXPECT_TRUE(IsVisible(d, kHistoryCells[1]));
    const PrintedPixels annCells = PrintDialog(d, "screenshots\\squad_results_plot.png");
    ExpectWoodlandGroup(annCells, PlotOf(d, kHistoryCells[0], 0));
    // The rabbit without a result: its picture and aim point, no shot.
    const WoodlandPlot rabbit = PlotOf(d, kHistoryCells[1], 0);
    EXPECT_FALSE(annCells.Near(rabbit.At(kShot1[0], kShot1[1]), kPlotRed));
    EXPECT_GT(
        annCells.Coloured(static_cast<LONG>(rabbit.left), static_cast<LONG>(rabbit.top),
                          static_cast<LONG>(rabbit.left + rabbit.width), static_cast<LONG>(rabbit.top + rabbit.height)),
        100);

    // Bob's tab: the pheasant without marks.
    SendDlgItemMessageW(d, kSquadResultsTabs, TCM_SETCURSEL, 1, 0);
    vk::testing::NotifyHeader(d, kSquadResultsTabs, TCN_SELCHANGE);
    const PrintedPixels bobCells = PrintDialog(d, "screenshots\\squad_results_plot_bob.png");
    EXPECT_FALSE(bobCells.Near(PlotOf(d, kHistoryCells[0], 0).At(kShot1[0], kShot1[1]), kPlotRed));

    // Back to Ann with the pheasant alone: the large area.
    SendDlgItemMessageW(d, kSquadResultsTabs, TCM_SETCURSEL, 0, 0);
    vk::testing::NotifyHeader(d, kSquadResultsTabs, TCN_SELCHANGE);
    SendDlgItemMessageW(d, kSquadResultsList, LB_SETSEL, FALSE, -1);
    SendDlgItemMessageW(d, kSquadResultsList, LB_SETSEL, TRUE, 0);
    vk::testing::Notify(d, kSquadResultsList, LBN_SELCHANGE);
    EXPECT_TRUE(IsVisible(d, kSquadResultsArea));
    const PrintedPixels large = PrintDialog(d, "screenshots\\squad_results_plot_one.png");
    ExpectWoodlandGroup(large, PlotOf(d, kSquadResultsArea, 0));
    return vk::testing::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(HistoryDialogs, ASquadWithoutMembersEndsAtOnce) {
  CWorldDefinition layout(TheAppData);
  RecordingResults results;
  CTargetSquaddingResultsDlg dlg(TheAppData, *outputs, results, layout, {});
  EXPECT_EQ(dlg.DoModal(nullptr), IDCANCEL);
}

}  // namespace
