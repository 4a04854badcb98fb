// The layout import's Win32 side: the package read through the system's file calls, texts in
// the thread's ANSI code page and the open-file dialog through the modal seam. The competition
// store lies above the designer: the program's port adds AddCompetition.
#pragma once
#include "designer/layout_import.h"

class WinLayoutImportPort : public LayoutImportPort {
 public:
  std::unique_ptr<PackageStream> OpenPackage(const CString& path, int* error) override;
  CString FromAnsi(std::string_view bytes) override;
  bool ChooseFile(void* owner, const CString& title, const CString& filter, CString* path) override;
};
