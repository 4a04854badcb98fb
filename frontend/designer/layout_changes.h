// Layout changes: updates the program applies to every layout at start-up, so that layouts
// written by earlier versions gain the settings later ones expect. Start-up builds the list,
// applies it once with ApplyLayoutChanges and frees it.
//
//   LayoutChangeList changes;
//   changes.push_back(std::make_unique<CLayoutChangeSetLaserStartPos>(app));
//   ApplyLayoutChanges(app, changes);
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class ProfileFileStore;

class CLayoutChange {
 public:
  virtual ~CLayoutChange() = default;
  // layoutPath: the layout file; customPath: its ".custom" settings file, empty when there is
  // none; flag 0 for a shipped layout, 1 for a copy in the data folder. A count the caller adds up.
  virtual std::int32_t Apply(const CString& layoutPath, const CString& customPath, int flag) {
    return 0;  // the base changes nothing
  }
};

// Gives a shipped layout's custom settings "LaserStart=1" when they hold no such value.
class CLayoutChangeSetLaserStartPos : public CLayoutChange {
 public:
  // The custom settings through the process's profile files unless profiles is given.
  explicit CLayoutChangeSetLaserStartPos(CAppData& app, ProfileFileStore* profiles = nullptr)
      : m_app(app), m_profiles(profiles) {}
  std::int32_t Apply(const CString& layoutPath, const CString& customPath, int flag) override;

 private:
  CAppData& m_app;
  ProfileFileStore* m_profiles;
};

using LayoutChangeList = std::vector<std::unique_ptr<CLayoutChange>>;

// Every change on the shipped layouts (with their ".custom" files in the data folder) and on
// the data folder's copies in "Layouts4\"; the designer's "CDLayouts\" get none. The sum of the
// changes' results.
std::int32_t ApplyLayoutChanges(CAppData& app, const LayoutChangeList& changes);
