/*
 * Runs the print and save dialogs and returns page outputs that callers drive in a fixed order:
 * Begin with the page total, WritePage for the pages, then Finish. A printer output copies the
 * dialog's record, owns its device context and memory handles until it is destroyed, and passes
 * pages on to a ReportPrinter. A PDF output feeds a CPdfDocument over a file that the caller has
 * opened. A print job whose page count differs from the total given to Begin is aborted instead of
 * ended.
 */
#include "results/win/report_outputs.h"

#include <commdlg.h>

#include <vector>

#include "platform/ui_seam.h"
#include "foundation/text_list.h"
#include "results/pdf_document.h"
#include "results/win/gdiplus_pictures.h"
#include "results/win/report_printer.h"

namespace {

// One print job: the dialog's printer, the pages of its range, the owner disabled meanwhile so
// the abort procedure's message loop cannot close the window whose pages print.
class PrinterOutput : public PageOutput {
 public:
  // everyPage: the caller has applied the dialog's range itself.
  PrinterOutput(const PRINTDLGW& dialog, HWND owner, const CString& name, bool everyPage)
      : m_dialog(dialog), m_owner(owner), m_printer(m_dialog, name) {
    // With everyPage set, m_from stays 0, which WritePage takes as "no range", so pages are not
    // filtered twice.
    if ((m_dialog.Flags & PD_PAGENUMS) != 0 && !everyPage) {
      m_from = m_dialog.nFromPage;
      m_to = m_dialog.nToPage;
    }
  }
  ~PrinterOutput() override {
    // The job must be closed while its device context still exists, so this comes before DeleteDC.
    // The printer's own destructor aborts once more afterwards, which does nothing by then.
    m_printer.Abort();
    Enable();
    if (m_dialog.hDC != nullptr) DeleteDC(m_dialog.hDC);
    if (m_dialog.hDevMode != nullptr) GlobalFree(m_dialog.hDevMode);
    if (m_dialog.hDevNames != nullptr) GlobalFree(m_dialog.hDevNames);
  }
  bool Begin(int pages) override {
    m_pages = pages;
    // An owner that is already disabled is not recorded, so Enable will not switch on a window
    // that something else had disabled.
    if (m_owner != nullptr && IsWindowEnabled(m_owner)) {
      EnableWindow(m_owner, FALSE);
      m_disabled = true;
    }
    return m_printer.StartDocument(0);
  }
  bool WritePage(const PageItemList& page) override {
    ++m_written;
    if (m_written > m_pages) return false;
    // Pages outside the range report success and still count, because Finish compares the count
    // with the full total. With range 2 to 3 of 5 pages, pages 1, 4 and 5 are skipped and Finish
    // sees 5 of 5.
    if (m_from > 0 && (m_written < m_from || m_written > m_to)) return true;
    return m_printer.PrintPage(page);
  }
  bool Finish() override {
    const bool whole = m_written == m_pages;
    const bool ended = whole ? m_printer.EndDocument() : (m_printer.Abort(), false);
    Enable();
    return ended;
  }

 private:
  void Enable() {
    if (m_disabled) EnableWindow(m_owner, TRUE);
    m_disabled = false;
  }

  PRINTDLGW m_dialog;
  HWND m_owner;
  ReportPrinter m_printer;
  bool m_disabled = false;
  int m_pages = 0;
  int m_written = 0;
  int m_from = 0;
  int m_to = 0;
};

// A PDF document over an open file, with the install folder's font and GDI+ pictures.
class PdfOutput : public PageOutput {
 public:
  PdfOutput(FILE* file, std::vector<uint8_t> font, bool textAsImages, unsigned sequence)
      : m_sink(file), m_font(std::move(font)), m_document(m_sink, m_pictures, m_font, textAsImages, sequence) {}
  bool Begin(int pages) override { return m_document.Begin(pages); }
  bool WritePage(const PageItemList& page) override { return m_document.WritePage(page); }
  bool Finish() override { return m_document.Finish(); }

 private:
  FilePdfSink m_sink;
  GdiplusPictures m_pictures;
  std::vector<uint8_t> m_font;
  // Constructed from the three members above it, so it has to stay declared last; it is then also
  // destroyed before them.
  CPdfDocument m_document;
};

// The whole file; empty when it cannot be read.
std::vector<uint8_t> ReadWholeFile(const CString& path) {
  std::vector<uint8_t> bytes;
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[16384];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // A read error discards what was read so far, so the caller gets no half-read font.
  if (std::ferror(file) != 0) bytes.clear();
  std::fclose(file);
  return bytes;
}

}  // namespace

std::unique_ptr<PageOutput> ReportOutputs::ChoosePrinter(HWND owner, const CString& documentName, int maxPage,
                                                         bool* colour) {
  int from = 0, to = 0;
  return ChooseFromDialog(owner, documentName, maxPage, colour, from, to, false);
}

std::unique_ptr<PageOutput> ReportOutputs::ChoosePrinterRange(HWND owner, const CString& documentName, int maxPage,
                                                              int& from, int& to, bool* colour) {
  return ChooseFromDialog(owner, documentName, maxPage, colour, from, to, true);
}

std::unique_ptr<PageOutput> ReportOutputs::ChooseFromDialog(HWND owner, const CString& documentName, int maxPage,
                                                            bool* colour, int& from, int& to, bool everyPage) {
  from = to = 0;
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.Flags = PD_RETURNDC | PD_NOSELECTION | (maxPage > 1 ? 0 : PD_NOPAGENUMS);
  dialog.nMinPage = 1;
  dialog.nMaxPage = static_cast<WORD>(maxPage > 1 ? maxPage : 1);
  dialog.nFromPage = 1;
  dialog.nToPage = dialog.nMaxPage;
  // Without an output to take over the two memory handles, they have to be freed here.
  if (!vk::ui::RunPrintDialog(&dialog) || dialog.hDC == nullptr) {
    if (dialog.hDevMode != nullptr) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames != nullptr) GlobalFree(dialog.hDevNames);
    return nullptr;
  }
  if (colour != nullptr) {
    *colour = GetDeviceCaps(dialog.hDC, BITSPIXEL) > 1 || GetDeviceCaps(dialog.hDC, PLANES) > 1;
  }
  if ((dialog.Flags & PD_PAGENUMS) != 0) {
    from = dialog.nFromPage;
    to = dialog.nToPage;
  }
  return std::make_unique<PrinterOutput>(dialog, owner, documentName, everyPage);
}

bool ReportOutputs::ChooseSavePath(HWND owner, const CString& title, const CString& filter, CString& path) {
  const std::wstring filters = FileDialogFilter(filter);
  wchar_t name[MAX_PATH] = L"";
  // The buffer carries the proposed name in, cut to MAX_PATH with its terminator, and the chosen
  // name out. The caller's path changes only after the dialog was accepted.
  lstrcpynW(name, path.GetString(), MAX_PATH);
  OPENFILENAMEW file{};
  file.lStructSize = sizeof file;
  file.hwndOwner = owner;
  file.lpstrFilter = filters.c_str();
  file.nFilterIndex = 1;
  file.lpstrFile = name;
  file.nMaxFile = MAX_PATH;
  file.lpstrTitle = title.GetString();
  file.lpstrDefExt = L"pdf";
  file.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!vk::ui::RunSaveFileDialog(&file)) return false;
  path = name;
  return true;
}

std::unique_ptr<PageOutput> ReportOutputs::MakePdf(FILE* file) {
  // Static, so the numbering runs on across calls and ReportOutputs objects: the first PDF of the
  // process gets 1, the next 2.
  static unsigned sequence = 0;
  // A missing font still makes files of Latin texts; a page that needs it fails the save.
  std::vector<uint8_t> font = ReadWholeFile(m_installFolder + L"Fonts\\DejaVuSans.ttf");
  const bool textAsImages = m_language.CompareNoCase(L"plk") == 0;
  return std::make_unique<PdfOutput>(file, std::move(font), textAsImages, ++sequence);
}
