// The squad editor's logic, portable: a squad's name and members edited as copies, the rows of
// the shooters' list for a filter text, the members kept in step with the ticked rows, and
// whether OK may end the editing.
//
//   SquadEditCore core;
//   core.LoadFromSquad(squad);                        // not for a new squad
//   rows = core.Rows(users, filter);                  // after every change of the filter
//   core.Sync(filter, tickedUsers);                   // after every change of a row's tick
//   if (core.CanConfirm() && !core.NameTaken(squads)) core.SaveToSquad(squad);
#pragma once
#include <memory>
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/squad.h"

namespace squad_edit {
constexpr int kMostMembers = 6;
}  // namespace squad_edit

class SquadEditCore {
 public:
  struct Row {
    CUserDetails* user;
    bool ticked;
  };

  CString name;

  // The squad's name and copies of its members; the name it had is kept for NameTaken.
  void LoadFromSquad(const CSquad& squad);
  // The name and copies of the members into the squad, in place of its members.
  void SaveToSquad(CSquad& squad) const;

  const std::vector<std::unique_ptr<CSquadMember>>& Members() const { return m_members; }
  int MemberCount() const { return static_cast<int>(m_members.size()); }

  // Every user whose name matches the filter, in list order, ticked when a member has his name.
  std::vector<Row> Rows(const CUserDetailsArray& users, const CString& filter) const;
  // The members after a tick changed: those the filter hides stay (none without a filter), then
  // one made from each ticked user of the rows shown, in row order.
  void Sync(const CString& filter, const std::vector<const CUserDetails*>& tickedUsers);

  bool TooManyMembers() const { return MemberCount() > squad_edit::kMostMembers; }
  // A name and one to six members.
  bool CanConfirm() const;
  // The name was changed and another squad of the list already has it.
  bool NameTaken(const SquadList& squads) const;

 private:
  CString m_openingName;
  std::vector<std::unique_ptr<CSquadMember>> m_members;
};
