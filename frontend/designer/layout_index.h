// CLayoutIndex: every layout file the front-end can offer (the shipped "Layouts4\" folder of the
// install folder, the course designer's "CDLayouts\" and the "Imported\" folder of the data
// folder), with the stored copy "layouts.idx" of the data folder read first. An entry's details
// (name, description, option words) are read from its file only when asked (LoadDetails), so
// building the index reads directory entries and message texts alone.
//
//   CLayoutIndex index(app);
//   index.Build();
//   for (int i = 0; i < index.Count(); ++i) if (index.Get(i)->kind & 5) ...
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class CWorldDefinition;
class LayoutTexts;

enum LayoutIndexKind : std::uint32_t {
  kLayoutFromIndexFile = 0,  // read from "layouts.idx", its file not (yet) found
  kLayoutShipped = 1,        // install folder "Layouts4\"
  kLayoutDesigned = 2,       // data folder "CDLayouts\"
  kLayoutImported = 4,       // data folder "Imported\"
};

// Option bits the index and the chooser read.
inline constexpr std::uint32_t kLayoutOptionGame = 0x8000;
inline constexpr std::uint32_t kLayoutOptionEditable = 0x80000;
inline constexpr std::uint32_t kLayoutOption2Practical = 0x4;

struct LayoutIndexEntry {
  CString path;         // full path of the layout file
  CString name;         // display name
  CString description;  // first information line, "\r\n\r\n", the further ones
  std::uint32_t kind = kLayoutFromIndexFile;
  std::uint32_t options = 0;
  std::uint32_t options2 = 0;
  std::uint64_t written = 0;  // last-write time (FILETIME units), 0 when unknown

  bool IsGameLayout() const { return (options & kLayoutOptionGame) != 0 && (options2 & kLayoutOption2Practical) == 0; }
  int IsPractical() const { return (options2 & kLayoutOption2Practical) != 0 ? 1 : 0; }
  // The characters of text, lower-cased, in order (not necessarily together) in the name; an
  // empty text matches.
  bool MatchesSearch(const wchar_t* text) const;
};

class CLayoutIndex {
 public:
  explicit CLayoutIndex(CAppData& app);
  ~CLayoutIndex();
  CLayoutIndex(const CLayoutIndex&) = delete;
  CLayoutIndex& operator=(const CLayoutIndex&) = delete;

  // The layout message texts the names come from (the program's message files by default).
  void SetLayoutTexts(LayoutTexts& texts);

  // "layouts.idx", then the shipped, designed and imported folders (merging into the entries
  // read when there are any).
  void Build();
  // Reads "layouts.idx" into the list; always -1.
  int ReadIndexFile();
  // Reads an index file's bytes into the list.
  void ReadIndexBytes(std::string_view bytes);
  // Adds or updates the entries of one folder's "*.wdf" files and of its folders' (not those
  // beginning with "."); folder empty: the shipped layouts, a copy of the same name in the
  // language folder "Layouts4.<language>\" preferred. The number of entries afterwards, or -1
  // when the folder holds neither a layout file nor a folder.
  int ScanFolder(std::uint32_t kind, const CString& folder, bool merge);
  // The index as "layouts.idx" stores it (entries of kind 0 left out).
  std::string IndexBytes() const;

  void Clear() { m_entries.clear(); }
  // Removes and frees the entry; false when it is not in the list (nothing freed).
  bool Remove(const LayoutIndexEntry* entry);
  LayoutIndexEntry* FindByPath(const CString& path) const;
  LayoutIndexEntry* FindByName(const CString& name) const;
  int Count() const { return static_cast<int>(m_entries.size()); }
  LayoutIndexEntry* Get(int i) const {
    return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)].get() : nullptr;
  }
  LayoutIndexEntry* Append();
  const CString& IndexFilePath() const { return m_indexPath; }

  // Reads the entry's layout file: name, description, option words. The reader's result (0 when
  // read), the entry unchanged otherwise; -1 for an entry of kind 0.
  int LoadDetails(LayoutIndexEntry& entry) const;
  // The category test: pattern null matches everything, an empty one nothing; else the '|'
  // separated prefixes are tried in order on the lower-cased subject (the file-name part of the
  // path with useFileName, else the name; a path without '\' matches nothing). A prefix ending
  // in '!' yields a label into label (when given): text 3 of the subject's layout message file,
  // else the rest of the subject after the prefix, its first letter upper-cased, '-' as blanks
  // and cut before its last '.'.
  bool MatchesCategory(const LayoutIndexEntry& entry, const wchar_t* pattern, bool useFileName, CString* label) const;
  // Text 3 of the layout's message file, else the file name with its first letter upper-cased
  // and '-' as blanks; a trailing ".wdf" cut off.
  CString DisplayNameFromFile(const CString& fileName) const;

 private:
  CAppData& m_app;
  CString m_indexPath;
  std::unique_ptr<CWorldDefinition> m_names;  // reads the layouts' message texts
  std::vector<std::unique_ptr<LayoutIndexEntry>> m_entries;
};
