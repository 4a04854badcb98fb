/*
 * Collects the target names of layouts, one record per added layout, and answers lookups by name
 * or by place. AddLayout finds the layout file, loads it through a temporary CWorldDefinition and
 * copies the names out, so later lookups touch no file. A layout that cannot be found or read
 * still gets its record, with no names, which keeps the callers' places in step. Places count from
 * 0, targets from 1.
 */
#include "designer/layout_target_names.h"

#include <string>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"

namespace {

// The length test keeps names shorter than the extension out of the comparison, which ignores
// case.
bool TargetNamesHaveLayoutExtension(const CString& name) {
  return name.GetLength() >= 4 && name.Right(4).CompareNoCase(L".wdf") == 0;
}

}  // namespace

CString LayoutTargetNameList::FindLayoutFile(const CString& layoutName) const {
  // Logs keep the layout's file name with its extension; callers may pass either.
  const CString file = TargetNamesHaveLayoutExtension(layoutName) ? layoutName : layoutName + L".wdf";
  FileSystem& files = m_app.Platform().Files();
  // The data folder's "Layouts4\" holds the designed layouts and the copies sessions play.
  const CString folders[] = {
      m_app.installFolder.IsEmpty() ? CString() : m_app.installFolder + L"Layouts4\\",
      m_app.layoutsFolder,
      m_app.dataFolder.IsEmpty() ? CString() : m_app.dataFolder + L"CDLayouts\\",
  };
  // The first folder holding the file wins. Unset folders are skipped, as an empty one would make
  // the path relative.
  for (const CString& folder : folders) {
    if (!folder.IsEmpty() && files.Exists(folder + file)) return folder + file;
  }
  return CString();
}

LayoutTargetNameList::Record* LayoutTargetNameList::AddLayout(const CString& layoutName) {
  // Records are held by pointer, so a returned Record stays valid while the list grows, until
  // Clear.
  m_records.push_back(std::make_unique<Record>());
  Record* record = m_records.back().get();
  record->layoutName = layoutName;
  const CString path = FindLayoutFile(layoutName);
  if (path.IsEmpty()) return record;
  // An unreadable file gives no names and, unlike the reader's own failure, no box.
  FileSystem& files = m_app.Platform().Files();
  std::string bytes;
  if (!files.ReadAll(path, bytes)) return record;
  CWorldDefinition layout(m_app);
  if (layout.Load(path, CWorldDefinition::kLoadKeepTilt) != CWorldDefinition::kLoadOk) return record;
  for (int n = 1; n <= layout.GetTargetCount(); ++n) {
    const ::LayoutTarget* target = layout.GetTarget(n);
    // A missing target adds an empty name, so that the names after it keep their target numbers.
    record->targetNames.Add(target != nullptr ? CString(target->name) : CString());
  }
  return record;
}

LayoutTargetNameList::Record* LayoutTargetNameList::Find(const CString& layoutName) const {
  const int at = IndexOf(layoutName);
  return at < 0 ? nullptr : m_records[static_cast<size_t>(at)].get();
}

int LayoutTargetNameList::IndexOf(const CString& layoutName) const {
  // The comparison is exact: "trap-starter" and "trap-starter.wdf" lead to the same file but are
  // separate records.
  for (size_t i = 0; i < m_records.size(); ++i)
    if (m_records[i]->layoutName == layoutName) return static_cast<int>(i);
  return -1;
}

int LayoutTargetNameList::FindOrAddLayout(const CString& layoutName) {
  const int known = IndexOf(layoutName);
  // A layout that failed to load is found here too, so its file is not tried again.
  if (known >= 0) return known;
  AddLayout(layoutName);
  return GetCount() - 1;
}

const LayoutTargetNameList::Record* LayoutTargetNameList::GetRecord(int place) const {
  return place >= 0 && place < GetCount() ? m_records[static_cast<size_t>(place)].get() : nullptr;
}

const CString* LayoutTargetNameList::GetTargetName(int place, int n) const {
  const Record* record = GetRecord(place);
  // Targets count from 1 and the list from 0: target 2 is item 1.
  if (record == nullptr || n < 1 || n > record->targetNames.GetCount()) return nullptr;
  return &record->targetNames.items[static_cast<size_t>(n - 1)];
}

int LayoutTargetNameList::GetTargetCount(int place) const {
  const Record* record = GetRecord(place);
  return record != nullptr ? record->targetNames.GetCount() : 0;
}
