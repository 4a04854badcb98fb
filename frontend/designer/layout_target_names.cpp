#include "designer/layout_target_names.h"

#include <string>

#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"

LayoutTargetNameList::Record* LayoutTargetNameList::AddLayout(const CString& layoutName) {
  m_records.push_back(std::make_unique<Record>());
  Record* record = m_records.back().get();
  record->layoutName = layoutName;
  FileSystem& files = m_app.Platform().Files();
  CString path = m_app.installFolder + L"Layouts4\\" + layoutName + L".wdf";
  if (!files.Exists(path)) {
    if (m_app.dataFolder.IsEmpty()) return record;
    path = m_app.dataFolder + L"CDLayouts\\" + layoutName + L".wdf";
    if (!files.Exists(path)) return record;
  }
  // An unreadable file gives no names and, unlike the reader's own failure, no box.
  std::string bytes;
  if (!files.ReadAll(path, bytes)) return record;
  CWorldDefinition layout(m_app);
  if (layout.Load(path, CWorldDefinition::kLoadKeepTilt) != CWorldDefinition::kLoadOk) return record;
  for (int n = 1; n <= layout.GetTargetCount(); ++n) {
    const ::LayoutTarget* target = layout.GetTarget(n);
    record->targetNames.Add(target != nullptr ? CString(target->name) : CString());
  }
  return record;
}

LayoutTargetNameList::Record* LayoutTargetNameList::Find(const CString& layoutName) const {
  const int at = IndexOf(layoutName);
  return at < 0 ? nullptr : m_records[static_cast<size_t>(at)].get();
}

int LayoutTargetNameList::IndexOf(const CString& layoutName) const {
  for (size_t i = 0; i < m_records.size(); ++i)
    if (m_records[i]->layoutName == layoutName) return static_cast<int>(i);
  return -1;
}
