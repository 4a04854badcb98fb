// LayoutTargetNameList: the target names of a set of layouts, named by their layout names, in
// each layout's target order. Sessions and reports build it once and look names up.
//
//   LayoutTargetNameList names(app);
//   names.AddLayout(L"trap-starter");
//   if (const auto* record = names.Find(L"trap-starter")) record->targetNames[0] ...
#pragma once
#include <memory>
#include <vector>

#include "foundation/text_list.h"
#include "platform/core/cstring.h"

class CAppData;

class LayoutTargetNameList {
 public:
  struct Record {
    CString layoutName;     // as the caller gave it: no folder, no extension
    CTextList targetNames;  // target 1 first; empty when the layout cannot be read
  };

  explicit LayoutTargetNameList(CAppData& app) : m_app(app) {}

  void Clear() { m_records.clear(); }
  // Appends a record for the layout (the install folder's "Layouts4\" file, else the designer's
  // "CDLayouts\" one) with its targets' names. A name already present gets a second record.
  Record* AddLayout(const CString& layoutName);
  // The first record of that exact name (case included); none when there is none.
  Record* Find(const CString& layoutName) const;
  int IndexOf(const CString& layoutName) const;
  int GetCount() const { return static_cast<int>(m_records.size()); }

 private:
  CAppData& m_app;
  std::vector<std::unique_ptr<Record>> m_records;
};
