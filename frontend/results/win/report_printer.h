// ReportPrinter: page lists printed on a printer's device context with plain GDI.
//
//   ReportPrinter printer(dialog, L"Velkora score card");
//   if (printer.StartDocument(0)) { printer.PrintPage(page); printer.EndDocument(); }
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "platform/core/cstring.h"
#include "results/page_items.h"
#include "results/printer_geometry.h"

// The job's abort procedure: dispatches the thread's waiting messages so the windows stay
// responsive while the spooler works; printing always goes on.
BOOL CALLBACK PrintAbortProc(HDC dc, int error);

class ReportPrinter {
 public:
  // The dialog's record (its device context printed on) must outlive the printer.
  ReportPrinter(const PRINTDLGW& dialog, const wchar_t* documentName);
  ~ReportPrinter();
  ReportPrinter(const ReportPrinter&) = delete;
  ReportPrinter& operator=(const ReportPrinter&) = delete;

  // Flag bit 0: positions from the paper's edge rather than the printable area's. False when the
  // job cannot start.
  bool StartDocument(int flags);
  // False when the page could not be started or ended; the job is then aborted.
  bool PrintPage(const PageItemList& page);
  // False when the job could not be ended; it is then aborted.
  bool EndDocument();
  // Aborts a job that was started and not ended.
  void Abort();

  void DrawItem(const PageItem& item);
  static void DrawImage(HDC dc, const wchar_t* path, int x, int y, int width, int height);

 private:
  HDC m_dc;
  CString m_name;
  PrinterGeometry m_geometry;
  HFONT m_font = nullptr;
  HBRUSH m_brush = nullptr;
  bool m_started = false;
};
