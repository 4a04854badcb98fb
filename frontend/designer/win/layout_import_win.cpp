/*
 * Gives the layout import its Windows services: reading a package file from start to end, turning
 * ANSI bytes into wide text, and asking the user for a file. OpenPackage hands the open handle to
 * a WinPackageStream, which closes it when destroyed. Failures come back as values: a null stream
 * with the system error code, an empty text, or false from the dialog.
 */
#include "designer/win/layout_import_win.h"

#include <windows.h>

#include <vector>

#include "platform/ui_seam.h"
#include "foundation/text_list.h"

namespace {

class WinPackageStream : public PackageStream {
 public:
  explicit WinPackageStream(HANDLE file) : m_file(file) {}
  ~WinPackageStream() override { ::CloseHandle(m_file); }
  WinPackageStream(const WinPackageStream&) = delete;
  WinPackageStream& operator=(const WinPackageStream&) = delete;

  // ReadFile may deliver less than asked, so the loop goes on until the buffer is full. A result
  // shorter than size means end of file or a failed read; the two look the same here.
  std::size_t Read(void* out, std::size_t size) override {
    std::size_t total = 0;
    while (total < size) {
      DWORD got = 0;
      if (!::ReadFile(m_file, static_cast<char*>(out) + total, static_cast<DWORD>(size - total), &got, nullptr) ||
          got == 0)
        break;
      total += got;
    }
    return total;
  }

 private:
  HANDLE m_file;
};

}  // namespace

std::unique_ptr<PackageStream> WinLayoutImportPort::OpenPackage(const CString& path, int* error) {
  HANDLE file =
      ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = static_cast<int>(::GetLastError());
    return nullptr;
  }
  return std::make_unique<WinPackageStream>(file);
}

CString WinLayoutImportPort::FromAnsi(std::string_view bytes) {
  if (bytes.empty()) return CString();
  const int size = static_cast<int>(bytes.size());
  // This call only measures. As the byte count is passed explicitly, units includes no terminator,
  // and the text is built from exactly that many characters.
  const int units = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return CString();
  std::vector<wchar_t> text(static_cast<size_t>(units));
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, text.data(), units);
  return CString(text.data(), units);
}

bool WinLayoutImportPort::ChooseFile(void* owner, const CString& title, const CString& filter, CString* path) {
  // Must live until the dialog has returned, since lpstrFilter points into it.
  const std::wstring pairs = FileDialogFilter(filter.Left(149));
  wchar_t file[MAX_PATH] = {};
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = static_cast<HWND>(owner);
  dialog.lpstrFilter = pairs.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_HIDEREADONLY;
  if (!vk::ui::RunOpenFileDialog(&dialog)) return false;
  *path = file;
  return true;
}
