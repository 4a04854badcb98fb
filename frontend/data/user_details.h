// The shooters: CUserDetails (a name, an eye height, a handicap, the guns he owns, the online
// score-card login and a few run-time records) and the users list CUserDetailsArray, read once
// at start-up from the users file of the data folder and written back after every change.
//
// The users file is the user's own data: it is written through SaveFileSafely, so a failed save
// leaves the previous file as it was and is reported.
#pragma once
#include <memory>
#include <vector>

#include "data/gun_details.h"
#include "data/shot_group.h"
#include "data/shot_log.h"
#include "platform/core/cstring.h"

class CAppData;
class CUserDetailsArray;
class CWorldDefinition;

namespace users {
constexpr int kHoldPointTargets = 25;
constexpr int kSequenceSize = 25;
constexpr int kKeyWidth = 23;
}  // namespace users

class CUserDetails {
 public:
  // The configuration object gives the settings and the equipment tables; it must outlive the
  // user.
  CUserDetails(const CAppData& settings, const CString& name);

  int UserID = 0;  // 0 or below: none given yet
  CString name;
  double eyeHeight = static_cast<double>(1.6f);  // metres
  int Handicap = 16;
  int NextTarget = 0;
  int GunIndex = 0;    // GunID of the current gun
  int RifleIndex = 0;  // GunID of the current rifle
  double muzzleAlignment[2] = {};
  int OnlineScores = 1;
  CString Email;
  int targetSequence[users::kSequenceSize] = {};
  double holdPoints[users::kHoldPointTargets][2] = {};  // per target 1..25: barrel 1, barrel 2
  GunList guns;
  wchar_t shootingPosition = L'S';  // 'S', 'K' or 'P'; never stored
  CString password;                 // entered in this run; never written

  // The eye height for the shooting position; unless ownOnly, the setting HorizonHeight when it
  // is 0 or more.
  double GetEyeHeight(bool ownOnly) const;
  // A session lends the shooter another eye height (a rifle target's shooting position): the
  // views and the shots read it in eyeHeight while it is lent, the users file keeps his own, and
  // ReturnEyeHeight gives his own back. A height typed for him meanwhile is his own from then on.
  void LendEyeHeight(double height);
  void ReturnEyeHeight();
  bool IsEyeHeightLent() const { return m_eyeHeightLent; }
  // The eye height the users file keeps: his own, also while another is lent.
  double OwnEyeHeight() const;
  CGunDetails* FindGunById(int id) const;
  bool HasGun(const CGunDetails* gun) const { return guns.Contains(gun); }
  // Takes the gun out of his guns; null when he has none such. While he is in a users list, its
  // watchers hear of it before the caller frees the gun.
  std::unique_ptr<CGunDetails> RemoveGun(const CGunDetails* gun);
  // A new shotgun with the shotgun fields of gun, not shared.
  CGunDetails* AddGunCopy(const CGunDetails& gun);
  // The 25 hold-point pairs and the eye height.
  void CopyHoldPointsFrom(const CUserDetails& user);
  // Pair n := this shooter's hold points of target n (1 .. min(target count, 25)).
  void LoadHoldPoints(const CWorldDefinition& layout);
  // The generated target order of an Olympic, random-doubles or universal trench layout: 0;
  // -1, the sequence left alone, for any other layout.
  int BuildTargetSequence(CWorldDefinition& layout);

  CShotLog* GetShotLog();                                    // made on first use
  CShotLog* FindShotLog() const { return m_shotLog.get(); }  // null until made
  void AddTargetToLog(const ShotInfo* first, const ShotInfo* second, int flags);
  void FreeShotLog() { m_shotLog.reset(); }

  CShotGroup* GetShotGroup();                                      // made on first use
  CShotGroup* FindShotGroup() const { return m_shotGroup.get(); }  // null until made
  // Entry n (1 .. the layout's target count) of the results per target, filled from the shot
  // group; null unless the layout keeps grouped shots (second option word 0x4) or outside.
  const TargetGroupEntry* GetTargetRecord(const CWorldDefinition& layout, int n);
  // Result i (from 0); null when there are none or outside.
  const TargetGroupEntry* GetTargetResult(int i) const;
  int GetTargetResultCount() const { return static_cast<int>(m_targetResults.size()); }
  // The next GetTargetRecord starts a fresh array.
  void FreeTargetResults() { m_targetResults.clear(); }

 private:
  friend class CUserDetailsArray;

  const CAppData* m_settings;
  CUserDetailsArray* m_list = nullptr;  // the list that holds him: its watchers hear of his guns
  bool m_eyeHeightLent = false;
  double m_ownEyeHeight = 0;   // while lent
  double m_lentEyeHeight = 0;  // the height lent
  std::unique_ptr<CShotLog> m_shotLog;
  std::unique_ptr<CShotGroup> m_shotGroup;
  std::vector<TargetGroupEntry> m_targetResults;
};

// Whoever holds shooters or guns of a users list beyond a call (the main frame, a side panel's
// lists, ...) watches the list: it hears of each removal while the shooter or gun is still alive,
// and lets go of it there. Any number watch one list; a watcher watches one list at a time and
// stops when it goes (or when the list goes first).
//
//   class Panel : private UserListWatcher { ... };   Watch(users) in its constructor
class UserListWatcher {
 public:
  UserListWatcher() = default;
  UserListWatcher(const UserListWatcher&) = delete;
  UserListWatcher& operator=(const UserListWatcher&) = delete;
  virtual ~UserListWatcher() { StopWatching(); }

  // Hears the list's removals from now on (and no longer another list's). Watching does not
  // change the list: a const one may be watched.
  void Watch(const CUserDetailsArray& users);
  void StopWatching();
  const CUserDetailsArray* WatchedList() const { return m_watched; }

  // The user is out of the list already; he, and with him his guns, is freed after the call.
  virtual void OnUserLeaving(CUserDetails& user) = 0;
  // The gun is out of its owner's guns already (the owner is still listed); it is freed after
  // the call.
  virtual void OnGunLeaving(CUserDetails& owner, CGunDetails& gun) = 0;

 private:
  friend class CUserDetailsArray;
  const CUserDetailsArray* m_watched = nullptr;
};

class CUserDetailsArray {
 public:
  explicit CUserDetailsArray(CAppData& settings);
  // Its watchers watch nothing from then on.
  virtual ~CUserDetailsArray();
  CUserDetailsArray(const CUserDetailsArray&) = delete;
  CUserDetailsArray& operator=(const CUserDetailsArray&) = delete;

  // Appends the users of a users file and remembers its path; the number of users. A file that
  // cannot be read leaves the list as it was.
  int LoadFromFile(const CString& path);
  // Writes the whole list (users without an id get one first). False, reported through the
  // platform and with the previous file kept byte for byte, when the save fails.
  bool SaveToFile(const CString& path);
  // The file's text as SaveToFile writes it (lines ending in "\n").
  CString FormatFile();
  const CString& GetPath() const { return m_path; }

  int GetCount() const { return static_cast<int>(m_users.size()); }
  CUserDetails* Get(int i) const;  // from 0; null outside
  CUserDetails* Add(std::unique_ptr<CUserDetails> user);
  // Start-up's: the list emptied before anyone holds a user (the watchers are not told).
  void DeleteAll() { m_users.clear(); }
  // Takes the user out of the list and tells the watchers; null when it is not there.
  std::unique_ptr<CUserDetails> RemoveUser(const CUserDetails* user);
  int GetWatcherCount() const { return static_cast<int>(m_watchers.size()); }
  bool Contains(const CUserDetails* user) const;
  CUserDetails* FindUserById(int id) const;
  CUserDetails* FindUserByName(const wchar_t* name) const;  // exact, with case
  // Guns shared by their owners (Sharing 1), in list order: by exact name, or by the low 16
  // bits of the id.
  CGunDetails* FindSharedGun(const wchar_t* name) const;
  CGunDetails* FindSharedGunById(int id) const;
  // The first gun of any user with the choke on either barrel.
  CGunDetails* FindGunUsingChoke(int choke) const;
  // Appends the user's own guns, then every other user's shared guns; the number appended.
  int GetAvailableGuns(std::vector<CGunDetails*>& list, const CUserDetails* user) const;
  // Above every shooter's id and every id of the user-access file.
  int NextUserId() const;
  int NextGunId() const;

  // A name the users file can hold: no colon (the reader takes the text after one as a gun)
  // and no line break.
  static bool CheckName(const CString& name);

 protected:
  CAppData* m_settings;

 private:
  friend class CUserDetails;
  friend class UserListWatcher;

  std::vector<int> UsedUserIds() const;  // every shooter's and the access file's highest
  std::vector<int> UsedGunIds() const;
  // Each watcher in turn; one that stopped watching meanwhile (it went with another's answer)
  // is passed over.
  template <typename Tell>
  void TellWatchers(Tell tell);

  std::vector<std::unique_ptr<CUserDetails>> m_users;
  CString m_path;
  // Who hears of removals, in the order they began to watch. Watching is not part of the list's
  // contents, so a const list may be watched.
  mutable std::vector<UserListWatcher*> m_watchers;
};

// The configuration object's users list: from usersFile when it exists, else from the older
// oldUsersFile; the number of users. Saving writes usersFile.
int ReadUsersFile(CAppData& app);
bool SaveUsersFile(CAppData& app);
CUserDetailsArray& Users(CAppData& app);
