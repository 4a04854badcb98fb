/*
 * Completes the name of a PDF file and writes the file through a caller's page output, removing it
 * again if any step fails.
 */
#include "results/win/pdf_file.h"

#include <windows.h>

#include <cerrno>

#include "results/report_output.h"

int AddPdfEnding(CString& path) {
  // ReverseFind gives -1 when nothing is found. In "C:\a.b\card" the dot at 4 lies before the
  // backslash at 6, so it belongs to a folder and ".pdf" is added.
  const int dot = path.ReverseFind(L'.');
  if (dot > path.ReverseFind(L'\\') && dot > path.ReverseFind(L'/')) return 0;
  // A name of 255 characters grows to 259, leaving room for the closing null; one of 256 is
  // refused.
  if (path.GetLength() + 4 >= MAX_PATH) return ENAMETOOLONG;
  path += L".pdf";
  return 0;
}

int WritePdfFile(const CString& path, const std::function<std::unique_ptr<PageOutput>(std::FILE*)>& makePdf,
                 int pageCount, const std::function<bool(PageOutput&)>& pages) {
  errno = 0;
  FILE* file = _wfopen(path, L"wb");
  if (file == nullptr) {
    return errno != 0 ? errno : EIO;
  }
  bool written = false;
  // The output lives only inside this block, so it is destroyed while the file is still open and
  // before the stream is checked.
  if (std::unique_ptr<PageOutput> pdf = makePdf(file)) {
    written = pdf->Begin(pageCount) && pages(*pdf) && pdf->Finish();
  }
  written = written && std::ferror(file) == 0 && std::fflush(file) == 0;
  // Taken before fclose and _wremove, either of which may change errno.
  const int error = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0) {
    written = false;
  }
  if (written) {
    return 0;
  }
  _wremove(path);
  return error;
}
