// The Windows program's layout services: ".custom" files through the system's profile functions
// and layout message files through the message library (Textor32).
//
//   InstallSystemLayoutServices();   // at start-up, before the first layout is made
#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "data/layout_services.h"
#include "foundation/win/message_section.h"
#include "foundation/win/profile_file_win.h"

class WinProfileFileStore : public ProfileFileStore {
 public:
  ProfileFile& Open(const CString& path) override;

 private:
  std::map<std::wstring, std::unique_ptr<WinProfileFile>> m_files;
};

// Sections of layout message files read as UTF-8. A file that is not there is no error (most
// layouts have none): nothing is asked of the library for it. The last few sections stay loaded,
// so reading every name of a layout opens its file once.
class TextorLayoutTexts : public LayoutTexts {
 public:
  bool GetText(const CString& file, const CString& section, unsigned n, CString& out) override;

 private:
  static constexpr size_t kKeptSections = 4;
  struct Loaded {
    std::wstring key;
    std::unique_ptr<CMessageSection> section;  // null: the file or section is not there
  };
  std::list<Loaded> m_loaded;
  CMessageSection* Find(const CString& file, const CString& section);
};

// Makes the system's store and texts the process's layout services.
void InstallSystemLayoutServices();
