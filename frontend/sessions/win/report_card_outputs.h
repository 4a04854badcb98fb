// The score card's and the squad credits' outputs over results output's printer and PDF writer.
#pragma once
#include "results/win/online_scorecard_win.h"
#include "results/win/report_outputs.h"
#include "sessions/win/score_card_view.h"
#include "sessions/win/session_results_dlg.h"

class ScoreCardReportOutputs : public ScoreCardOutputs {
 public:
  // The outputs must outlive this object.
  // Both must outlive this object.
  ScoreCardReportOutputs(ReportOutputs& outputs, const CAppData& app) : m_outputs(outputs), m_app(app) {}
  bool Available() override { return true; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND owner, const CString& documentName, bool* colour) override {
    return m_outputs.ChoosePrinter(owner, documentName, 1, colour);
  }
  bool ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path) override {
    return m_outputs.ChooseSavePath(owner, title, filter, path);
  }
  std::unique_ptr<PageOutput> MakePdf(FILE* file) override { return m_outputs.MakePdf(file); }
  bool EditSubscription(HWND owner, CString& email, int& onlineScores) override {
    return RunScorecardSubscription(owner, m_app, email, onlineScores) == IDOK;
  }

 private:
  ReportOutputs& m_outputs;
  const CAppData& m_app;
};

class AppPlatform;

// The results dialogs' outputs: results output's printer and PDF writer, and the results report
// with the texts of the platform's message file.
class PagesReportOutputs : public ResultsOutputs {
 public:
  // Both must outlive this object.
  PagesReportOutputs(ReportOutputs& outputs, AppPlatform& platform) : m_outputs(outputs), m_platform(platform) {}
  bool Available() override { return true; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND owner, const CString& documentName, int maxPage) override {
    return m_outputs.ChoosePrinter(owner, documentName, maxPage, nullptr);
  }
  std::unique_ptr<PageOutput> ChoosePrinterRange(HWND owner, const CString& documentName, int maxPage, int& from,
                                                 int& to, bool* colour) override {
    return m_outputs.ChoosePrinterRange(owner, documentName, maxPage, from, to, colour);
  }
  bool ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path) override {
    return m_outputs.ChooseSavePath(owner, title, filter, path);
  }
  std::unique_ptr<PageOutput> MakePdf(FILE* file) override { return m_outputs.MakePdf(file); }
  // Distances in the units the dialogs show; dated now.
  std::unique_ptr<ResultsReportPages> MakeReport() override;

 private:
  ReportOutputs& m_outputs;
  AppPlatform& m_platform;
};
