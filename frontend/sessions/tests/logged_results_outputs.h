// What the results dialogs' tests share: their tabs; outputs that keep a log of what they are
// given (the printer's and the PDF file's pages, the first text of each; the print dialog's range
// and the save dialog's path as the test sets them; a report of one page per log); and the real
// report and PDF writer over a folder the runner checks.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/shot_log.h"
#include "data/user_details.h"
#include "platform/testing/dialog_harness.h"
#include "platform/testing/ui_recorder.h"
#include "results/page_items.h"
#include "foundation/win/app_platform_win.h"
#include "results/report_output.h"
#include "results/win/report_outputs.h"
#include "sessions/win/report_card_outputs.h"
#include "sessions/win/session_results_dlg.h"
#include "win_test_support.h"

using PageLog = std::vector<std::string>;

// The results dialog's tab i: its name, and chosen as a click on it would.
inline std::wstring ResultsTabName(HWND dialog, int i) {
  wchar_t text[64] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  ::SendDlgItemMessageW(dialog, kResultsTabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  return text;
}

inline void SelectResultsTab(HWND dialog, int i) {
  ::SendDlgItemMessageW(dialog, kResultsTabs, TCM_SETCURSEL, static_cast<WPARAM>(i), 0);
  vk::testing::NotifyHeader(dialog, kResultsTabs, TCN_SELCHANGE);
}

// Pages as the printer or file receives them: the first text of each.
class LoggedPages : public PageOutput {
 public:
  LoggedPages(PageLog& log, FILE* file) : m_log(log), m_file(file) {}
  bool Begin(int pages) override {
    m_log.push_back("Begin " + std::to_string(pages));
    return true;
  }
  bool WritePage(const PageItemList& page) override {
    m_log.push_back(page.Items().empty() ? std::string("-") : vk::testing::Utf8(page.Items()[0].text.GetString()));
    if (m_file != nullptr) std::fputs("%page\n", m_file);
    return true;
  }
  bool Finish() override {
    m_log.push_back("Finish");
    return true;
  }

 private:
  PageLog& m_log;
  FILE* m_file;
};

// One page per log, named after the shooter and his shot count as filtered.
class OnePagePerLogReport : public ResultsReportPages {
 public:
  void SetStatistics(const LayoutTargetNameList*) override {}
  int CountPages(CUserDetails*, const CShotLog*, const CWorldDefinition*, int) override { return 1; }
  int BuildPages(PageItemList& page, CUserDetails* shooter, const CShotLog* log, const CWorldDefinition*,
                 const CString*, int) override {
    CString text;
    text.Format(L"%ls %d", shooter != nullptr ? shooter->name.GetString() : L"?", log->GetShotCount());
    page.AddText(text, 0, 0, 1, 1);
    return log->GetShotCount();
  }
  int BuildSessionPage(PageItemList&, CUserDetails*, const CShotLog* log, const CString&, int, int, int) override {
    return log->GetShotCount();
  }
};

class LoggedOutputs : public ResultsOutputs {
 public:
  PageLog log;
  int from = 0, to = 0;
  CString savePath;
  bool Available() override { return true; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND, const CString& name, int maxPage) override {
    log.push_back("ChoosePrinter " + vk::testing::Utf8(name.GetString()) + " " + std::to_string(maxPage));
    return std::make_unique<LoggedPages>(log, nullptr);
  }
  std::unique_ptr<PageOutput> ChoosePrinterRange(HWND owner, const CString& name, int maxPage, int& first, int& last,
                                                 bool*) override {
    first = from;
    last = to;
    return ChoosePrinter(owner, name, maxPage);
  }
  bool ChooseSavePath(HWND, const CString&, const CString&, CString& path) override {
    path = savePath;
    return true;
  }
  std::unique_ptr<PageOutput> MakePdf(FILE* file) override { return std::make_unique<LoggedPages>(log, file); }
  std::unique_ptr<ResultsReportPages> MakeReport() override { return std::make_unique<OnePagePerLogReport>(); }
};

// The real report and PDF writer over a folder: the runner's (VELKORA_OUTPUT_DIR), whose PDF files
// it checks once the program has ended (qpdf --check, and pdftotext finds the texts listed beside
// each), else a folder of the test's own.
class RealPdfOutputs {
 public:
  explicit RealPdfOutputs(const wchar_t* ownFolder) {
    wchar_t output[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"VELKORA_OUTPUT_DIR", output, MAX_PATH);
    m_runner = output[0] != 0;
    folder = m_runner ? CString(output) : vk::testing::OwnDataFolder(ownFolder);
  }
  RealPdfOutputs(const RealPdfOutputs&) = delete;
  RealPdfOutputs& operator=(const RealPdfOutputs&) = delete;

  // The file saved as name (its folder's) begins as a PDF file; the runner is to find the texts
  // (one a line) in it. Without the runner the own folder goes.
  void Check(const wchar_t* name, const char* texts) {
    const CString pdf = folder + name;
    FILE* file = _wfopen(pdf, L"rb");
    ASSERT_NE(file, nullptr);
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, file), 4u);
    std::fclose(file);
    EXPECT_EQ(std::string(head), "%PDF");
    if (!m_runner) {
      vk::testing::RemoveOwnDataFolder(folder);
      return;
    }
    FILE* expected = _wfopen(pdf + L".txt", L"wb");
    ASSERT_NE(expected, nullptr);
    std::fputs(texts, expected);
    std::fclose(expected);
  }

  CString folder;
  // The outputs keep the folder and language they are given: these live as long as they do.
  const CString install = vk::testing::ProgramFolder();
  const CString language = L"eng";
  ReportOutputs printer{install, language};
  PagesReportOutputs outputs{printer, WindowsAppPlatform::Instance()};

 private:
  bool m_runner = false;
};
