// ReportOutputs: where the windows send their reports: a printer the user chooses in the print
// dialog (a page output over ReportPrinter), a file chosen in the save dialog, and a PDF document
// written to an open file (a page output over CPdfDocument with the install folder's font).
//
//   ReportOutputs outputs(TheAppData.installFolder, TheAppData.language);
//   if (auto printer = outputs.ChoosePrinter(dialog, L"Velkora score card", 1, &colour)) { ... }
#pragma once
#include <windows.h>

#include <cstdio>
#include <memory>

#include "platform/core/cstring.h"
#include "results/report_output.h"

class ReportOutputs {
 public:
  // The install folder (with its '\', where "Fonts\DejaVuSans.ttf" is) and the interface
  // language ("plk" draws texts as pictures) are read when a PDF is made; they must outlive the
  // outputs.
  ReportOutputs(const CString& installFolder, const CString& language)
      : m_installFolder(installFolder), m_language(language) {}

  // The print dialog for pages 1 to maxPage; null when it was cancelled. The output prints only
  // the pages of the range the user chose, and keeps owner disabled while its job runs. colour
  // (may be null): the printer has more than one bit per pixel or more than one plane.
  std::unique_ptr<PageOutput> ChoosePrinter(HWND owner, const CString& documentName, int maxPage, bool* colour);
  // The same dialog for a caller that reads the chosen range as its own numbers (shooters, say):
  // from and to get the range (0 and 0: all), and the output prints every page it is given.
  std::unique_ptr<PageOutput> ChoosePrinterRange(HWND owner, const CString& documentName, int maxPage, int& from,
                                                 int& to, bool* colour);
  // The save dialog (filter with "|" between its parts, default extension "pdf"); false when it
  // was cancelled.
  bool ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path);
  // A PDF document written to the open file (the caller closes it).
  std::unique_ptr<PageOutput> MakePdf(FILE* file);

 private:
  std::unique_ptr<PageOutput> ChooseFromDialog(HWND owner, const CString& documentName, int maxPage, bool* colour,
                                               int& from, int& to, bool everyPage);

  const CString& m_installFolder;
  const CString& m_language;
};
