// Results outputs of the dialogs' tests: nothing can be printed or written, so the dialogs show
// none of their output buttons. Tests derive from it and give what they drive.
#pragma once
#include "sessions/win/session_results_dlg.h"

class QuietResultsOutputs : public ResultsOutputs {
 public:
  bool Available() override { return false; }
  std::unique_ptr<PageOutput> ChoosePrinter(HWND, const CString&, int) override { return nullptr; }
  std::unique_ptr<PageOutput> ChoosePrinterRange(HWND, const CString&, int, int& from, int& to, bool*) override {
    from = to = 0;
    return nullptr;
  }
  bool ChooseSavePath(HWND, const CString&, const CString&, CString&) override { return false; }
  std::unique_ptr<PageOutput> MakePdf(FILE*) override { return nullptr; }
  std::unique_ptr<ResultsReportPages> MakeReport() override { return nullptr; }
};
