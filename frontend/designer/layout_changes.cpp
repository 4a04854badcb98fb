/*
 * Applies a list of changes to the layouts, adding up what they return. The first pass hands each
 * shipped layout over with its ".custom" file and flag 0, the second each copy in the data folder
 * with flag 1. The laser change acts in the first pass alone.
 */
#include "designer/layout_changes.h"

#include "data/layout_services.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/file_system.h"

std::int32_t CLayoutChangeSetLaserStartPos::Apply(const CString&, const CString& customPath, int flag) {
  if (customPath.IsEmpty() || flag != 0) return 0;
  CWorldDefinition layout(m_app);
  if (m_profiles != nullptr) layout.SetProfileFiles(*m_profiles);
  layout.SetCustomSettingsPath(customPath);
  // The default of -1 marks a missing setting, so a stored value of 0 or more is kept.
  if (layout.ReadSettingInt(L"VelkoraSystem", L"LaserStart", -1) < 0) layout.SaveLaserStart(1);
  return 0;
}

std::int32_t ApplyLayoutChanges(CAppData& app, const LayoutChangeList& changes) {
  if (changes.empty()) return 0;
  FileSystem& files = app.Platform().Files();
  std::int32_t sum = 0;
  const CString shipped = app.installFolder + L"Layouts4\\";
  for (const CString& name : files.ListFiles(shipped, L"*.wdf")) {
    CString custom;
    if (!app.dataFolder.IsEmpty()) {
      const int dot = name.ReverseFind(L'.');
      custom = app.dataFolder + (dot < 0 ? name : name.Left(dot)) + L".custom";
      // An empty path tells a change that the layout has no custom file; the laser change then
      // does nothing.
      if (!files.Exists(custom)) custom.Empty();
    }
    for (const auto& change : changes) sum += change->Apply(shipped + name, custom, 0);
  }
  if (app.dataFolder.IsEmpty()) return sum;
  const CString copies = app.dataFolder + L"Layouts4\\";
  for (const CString& name : files.ListFiles(copies, L"*.wdf"))
    for (const auto& change : changes) sum += change->Apply(shipped + name, copies + name, 1);
  // The designer's layouts ("CDLayouts\") are the user's own, written by this version: no change
  // is applied to them.
  return sum;
}
