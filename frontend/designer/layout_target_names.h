// LayoutTargetNameList: the target names of a set of layouts, named by their layout names, in
// each layout's target order. Sessions, the statistics and the reports build it once and look
// names up, by name or by the place the caller added the layout at.
//
//   LayoutTargetNameList names(app);
//   names.AddLayout(L"trap-starter");
//   if (const auto* record = names.Find(L"trap-starter")) record->targetNames[0] ...
//   const CString* name = names.GetTargetName(0, 2);  // the first layout's second target
#pragma once
#include <memory>
#include <vector>

#include "foundation/text_list.h"
#include "platform/core/cstring.h"

class CAppData;

class LayoutTargetNameList {
 public:
  struct Record {
    CString layoutName;     // as the caller gave it: no folder; no extension, or ".wdf"
    CTextList targetNames;  // target 1 first; empty when the layout cannot be read
  };

  explicit LayoutTargetNameList(CAppData& app) : m_app(app) {}

  void Clear() { m_records.clear(); }
  // Appends a record for the layout with its targets' names, read from the install folder's
  // "Layouts4\" file, else the data folder's "Layouts4\" one, else its "CDLayouts\" one. A name
  // already present gets a second record, so places stay as the caller counts them.
  Record* AddLayout(const CString& layoutName);
  // The first record of that exact name (case included); none when there is none.
  Record* Find(const CString& layoutName) const;
  int IndexOf(const CString& layoutName) const;
  // The place of the layout's first record, added when there is none: for callers that meet a
  // layout's name again and again (a log's shots).
  int FindOrAddLayout(const CString& layoutName);
  int GetCount() const { return static_cast<int>(m_records.size()); }

  // The record at a place (from 0); null outside the list.
  const Record* GetRecord(int place) const;
  // Target n (from 1) of the layout at a place; null outside either.
  const CString* GetTargetName(int place, int n) const;
  int GetTargetCount(int place) const;

 private:
  CString FindLayoutFile(const CString& layoutName) const;

  CAppData& m_app;
  std::vector<std::unique_ptr<Record>> m_records;
};
