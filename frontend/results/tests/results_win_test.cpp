// The report printer and the PDF writer under Wine: a PDF with PNG, JPEG and grey pictures and
// non-Latin texts, one whose texts are pictures, and a page printed on Wine's PostScript driver
// to a file. The runner (check_outputs.py) checks the files once the program has ended.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/utf.h"
#include "platform/testing/ui_recorder.h"
#include "results/page_items.h"
#include "results/win/report_outputs.h"
#include "wine_printer.h"
#include "win_test_support.h"

namespace {

using vk::testing::kWinePrinter;

// The runner's folder (a Windows path with its '\'), with the pictures it made.
CString OutputFolder() {
  wchar_t folder[MAX_PATH] = L"";
  GetEnvironmentVariableW(L"VELKORA_OUTPUT_DIR", folder, MAX_PATH);
  return folder;
}

// The program's folder, where the build put "Fonts\DejaVuSans.ttf".
using vk::testing::ProgramFolder;

// The texts the runner must find in a file, one a line.
void Expect(const CString& path, const std::string& lines) {
  FILE* file = _wfopen(path, L"wb");
  ASSERT_NE(file, nullptr);
  std::fputs(lines.c_str(), file);
  std::fclose(file);
}

void ReportPage(PageItemList& page, const CString& folder) {
  page.SetFont(2, 160);
  page.AddText(L"Velkora report", 50, 30, 900, 30);
  page.SetFont(1, 120);
  page.AddText(L"\u0141\u00f3d\u017a", 50, 80, 900, 25, kPageAlignRight);
  page.AddText(L"\u03a9\u03bc\u03ad\u03b3\u03b1 \u20ac", 50, 110, 900, 25, kPageAlignCentre);
  page.AddImage(folder + L"rgb.png", 50, 200, 200, 100);
  page.AddImage(folder + L"photo.jpg", 300, 200, 200, 100);
  page.AddImage(folder + L"grey.png", 550, 200, 200, 100);
  page.AddScoreMark(L'/', 50, 400, 20, 20);
  page.AddScoreMark(L'0', 73, 400, 20, 20);
}

bool WritePdf(ReportOutputs& outputs, const CString& path, const PageItemList& page) {
  FILE* file = _wfopen(path, L"wb");
  if (file == nullptr) return false;
  bool written = false;
  if (auto pdf = outputs.MakePdf(file)) written = pdf->Begin(1) && pdf->WritePage(page) && pdf->Finish();
  return std::fclose(file) == 0 && written;
}

TEST(ReportOutputs, PdfWithPicturesAndNonLatinTexts) {
  const CString folder = OutputFolder();
  ASSERT_FALSE(folder.IsEmpty());
  const CString install = ProgramFolder();
  const CString english = L"eng";
  ReportOutputs outputs(install, english);
  PageItemList page;
  ReportPage(page, folder);
  ASSERT_TRUE(WritePdf(outputs, folder + L"report.pdf", page));
  Expect(folder + L"report.pdf.txt",
         "Velkora report\n\xc5\x81\xc3\xb3"
         "d\xc5\xba\n\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe2\x82\xac\n");
  // pdfimages -list: the PNG and the JPEG in colour, the grey PNG grey.
  Expect(folder + L"report.images",
         "   40    20  rgb     3   8  image  no\n   30    30  rgb     3   8  image  no\n   16    16  gray    1   8  "
         "image  no\n");

  // Without the install folder's font, a page of Latin texts is still written; Greek is not.
  const CString nowhere = folder + L"nowhere\\";
  ReportOutputs fontless(nowhere, english);
  PageItemList latin;
  latin.AddText(L"Latin only", 50, 50, 900, 25);
  EXPECT_TRUE(WritePdf(fontless, folder + L"latin.pdf", latin));
  EXPECT_FALSE(WritePdf(fontless, folder + L"greek.bad", page));
}

TEST(ReportOutputs, PolishTextsArePictures) {
  const CString folder = OutputFolder();
  const CString install = ProgramFolder();
  const CString polish = L"PLK";
  ReportOutputs outputs(install, polish);
  PageItemList page;
  page.SetFont(1, 140);
  page.AddText(L"Zdj\u0119cie", 50, 50, 900, 30);
  ASSERT_TRUE(WritePdf(outputs, folder + L"plk.pdf", page));
  Expect(folder + L"plk.images", "image  no\n");
}

TEST(ReportOutputs, PrintsOnThePrinterChosenInTheDialog) {
  const CString folder = OutputFolder();
  // The port: a file of the runner's folder.
  ASSERT_TRUE(vk::testing::InstallWinePrinter(vk::testing::LinuxPortPath(folder, "card.ps"),
                                              CString::FromUtf8(VK_TEST_SOURCE_DIR "\\tests\\velkora_test.ppd")));
  vk::testing::UiRecorder ui;
  const CString install = ProgramFolder();
  const CString english = L"eng";
  ReportOutputs outputs(install, english);
  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

  // Cancelled: no output.
  EXPECT_EQ(outputs.ChoosePrinter(owner, L"Velkora score card", 1, nullptr), nullptr);
  ui.AnswerPrint(kWinePrinter);
  bool colour = false;
  auto printer = outputs.ChoosePrinter(owner, L"Velkora score card", 1, &colour);
  ASSERT_NE(printer, nullptr);
  EXPECT_TRUE(colour);
  ASSERT_EQ(ui.prints().size(), 2u);
  EXPECT_NE(ui.prints()[1].flags & PD_RETURNDC, 0u);
  PageItemList page;
  page.SetFont(2, 160);
  page.AddText(L"Velkora score card", 50, 30, 900, 30);
  page.SetFont(1, 120);
  page.AddText(L"Stand 1", 50, 100, 240, 20);
  page.AddScoreMark(L'/', 300, 100, 40, 40);
  ASSERT_TRUE(printer->Begin(1));
  // The owner is disabled while the job runs, so its pages cannot go away meanwhile.
  EXPECT_FALSE(IsWindowEnabled(owner));
  ASSERT_TRUE(printer->WritePage(page));
  ASSERT_TRUE(printer->Finish());
  EXPECT_TRUE(IsWindowEnabled(owner));
  printer.reset();
  Expect(folder + L"card.ps.txt", "Velkora score card\nStand 1\n");

  // A page count that the pages written do not reach fails and prints nothing more.
  ui.AnswerPrint(kWinePrinter);
  auto partial = outputs.ChoosePrinter(owner, L"Velkora score card", 2, nullptr);
  ASSERT_NE(partial, nullptr);
  ASSERT_TRUE(partial->Begin(2));
  ASSERT_TRUE(partial->WritePage(page));
  EXPECT_FALSE(partial->Finish());
  DestroyWindow(owner);
}

}  // namespace
