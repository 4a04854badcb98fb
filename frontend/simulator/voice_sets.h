// CVoiceSetList: the voice sets of the release announcements, as "Sound\voice.ini" of the
// program's folder lists them:
//
//   [Voices]                 one key per voice set: its name (the value is not read)
//   USFemale=1
//   [USFemale]
//   Description=American English, female     shown to the user (at most 199 characters)
//   Directory=USFemale                       sub-folder of "Sound" (at most 299 characters)
//
// The engine binding finds a voice set's folder through it; the configuration dialog lists the
// names and descriptions.
#pragma once
#include <vector>

#include "foundation/profile_file.h"
#include "platform/core/cstring.h"

class CVoiceSetList {
 public:
  // Reads the names from the file (which must outlive the list).
  explicit CVoiceSetList(ProfileFile& file);

  // Empties the list and reads every key name of [Voices] in file order.
  void Load();
  int GetCount() const { return static_cast<int>(m_names.size()); }
  // Name i; empty outside the list.
  CString GetName(int i) const;
  // The "Description" of set i; empty when it has none or i is outside the list.
  CString GetDescription(int i) const;
  // The "Directory" of the set of that name (compared without regard to case); empty when there
  // is no such set.
  CString GetDirectoryByName(const wchar_t* name) const;

  static constexpr int kMaxDescription = 199;
  static constexpr int kMaxDirectory = 299;

 private:
  ProfileFile* m_file;
  std::vector<CString> m_names;
};
