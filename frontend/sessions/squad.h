// Squads: named groups of shooters who shoot a layout together, each with an optional start
// target, handicap and gun. Every squad lives in the squad file "velkora.sqd" of the data folder
// (UTF-8 with a byte-order mark, CR LF lines of "Key: value"):
//
//   '****************************************************
//   '* Velkora Squad File
//   '****************************************************
//   Squad name: Tuesday
//   Layout: trap-starter.wdf        (only when the squad has one)
//   Member: Ann
//   Target: 0                       (always)
//   Handicap: 18                    (only above 0)
//   GunIndex: 2                     (only above 0)
//
// The file is the venue's own data: it is saved through SaveFileSafely, so a failed save keeps
// the previous file and says so.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"

class CAppData;
class CUserDetails;
class CUserDetailsArray;
class FileSystem;

// Users the squad code points at; they belong to the users list and are never deleted here.
using UserPointers = std::vector<CUserDetails*>;

class CSquadMember {
 public:
  CSquadMember() = default;
  // A member made from a user (the squad editor): his id, name, gun and handicap, target 0.
  explicit CSquadMember(const CUserDetails* user);

  int userId = -1;  // -1 when not known
  CString name;     // the key by which the member is found in the users list
  int target = 0;   // start target; 0 when none
  int gunIndex = -1;
  int handicap = -1;
};

class CSquad {
 public:
  CSquad() = default;
  CSquad(const CSquad&) = delete;
  CSquad& operator=(const CSquad&) = delete;

  CString name;
  CString layout;  // empty when the squad has none
  std::vector<std::unique_ptr<CSquadMember>> members;

  // Appends a member: id -1, target 0, gun -1, handicap -1.
  CSquadMember* AddMember(const CString& memberName);
  // Appends a member made from a user.
  CSquadMember* AddMember(const CUserDetails* user);
  // The members edited elsewhere take the place of the squad's; their users are found anew.
  void ReplaceMembers(std::vector<std::unique_ptr<CSquadMember>> newMembers);
  int GetMemberCount() const { return static_cast<int>(members.size()); }
  bool HasMember(const wchar_t* memberName) const;
  bool HasUser(const CUserDetails* user) const;
  // Renames the first member of that name; false when there is none.
  bool RenameMember(const wchar_t* oldName, const CString& newName);
  // The member names in order joined by the separator, appended to out.
  CString& JoinMemberNames(CString& out, const wchar_t* separator) const;
  // The users of the members, found by name in the users list, in member order, made on first
  // use (or again with rebuild). Each found user takes the member's gun, target and handicap
  // where they are 1 or more. Members not in the users list are left out (they stay in the
  // squad and in the file).
  const UserPointers* GetMemberDetails(const CUserDetailsArray& users, bool rebuild);

 private:
  std::unique_ptr<UserPointers> m_memberDetails;
};

// The squad list of the configuration object (CAppData::squads).
class SquadList {
 public:
  std::vector<std::unique_ptr<CSquad>> squads;
  // Squads taken out by the user (the select squad dialog's Delete): the active squad may still
  // point at one, so they live as long as the list.
  std::vector<std::unique_ptr<CSquad>> removed;

  int GetCount() const { return static_cast<int>(squads.size()); }
  CSquad* Get(int i) const;  // from 0; null outside
  CSquad* Add(std::unique_ptr<CSquad> squad);
  // Takes the squad out of the list; null when it is not there.
  std::unique_ptr<CSquad> Remove(const CSquad* squad);
  // Takes the squad out of the list into the removed ones; false when it is not there.
  bool Retire(const CSquad* squad);
};

// Appends the squads of the file's bytes; the number of squads in the list.
int ParseSquadFile(SquadList& list, std::string_view bytes);
// Appends the squads of the file; a file that cannot be read leaves the list as it was. The
// number of squads in the list.
int ReadSquadFile(SquadList& list, FileSystem& files, const CString& path);
// The file's text (lines ending in "\n", without the byte-order mark).
CString FormatSquadFile(const SquadList& list);
// Saves the list safely: 0, or -1 when any step failed (the previous file is then as it was).
// result, when given, receives the failed step.
struct SaveResult;
int WriteSquadFile(const SquadList& list, FileSystem& files, const CString& path, SaveResult* result = nullptr);

// Deletes every squad and frees the list's storage.
void FreeSquadList(SquadList& list);
// Deletes every squad; the list stays usable.
void ClearSquadList(SquadList& list);
// The first squad named exactly so, or null.
CSquad* FindSquadByName(const SquadList& list, const wchar_t* name);
// The first squad with a member of the user's name, or null.
CSquad* FindSquadOfUser(const SquadList& list, const CUserDetails* user);

// The configuration object's squad list, read from its squads file when first used and written
// to it. ReadSquadFile reads the list anew (the number of squads); a failed save is reported
// through the platform and gives -1.
SquadList& Squads(CAppData& app);
int ReadSquadFile(CAppData& app);
int WriteSquadFile(CAppData& app);
