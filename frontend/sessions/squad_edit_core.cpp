/*
 * Edits a squad's name and members on copies, so the squad itself changes only when SaveToSquad
 * runs. Users and members are matched by name alone, both for the ticks of Rows and for the filter
 * in Sync. Sync rebuilds the member list, so it needs the same filter the ticked rows were shown
 * with; another one would drop or double members.
 */
#include "sessions/squad_edit_core.h"

#include "data/user_details.h"
#include "foundation/text_list.h"

namespace {

// Mode 0: the filter's letters in the name in order, not necessarily together, in any case.
constexpr int kLettersInOrder = 0;

}  // namespace

void SquadEditCore::LoadFromSquad(const CSquad& squad) {
  name = squad.name;
  m_openingName = squad.name;
  m_members.clear();
  for (const auto& member : squad.members) m_members.push_back(std::make_unique<CSquadMember>(*member));
}

void SquadEditCore::SaveToSquad(CSquad& squad) const {
  squad.name = name;
  std::vector<std::unique_ptr<CSquadMember>> members;
  members.reserve(m_members.size());
  for (const auto& member : m_members) members.push_back(std::make_unique<CSquadMember>(*member));
  squad.ReplaceMembers(std::move(members));
}

std::vector<SquadEditCore::Row> SquadEditCore::Rows(const CUserDetailsArray& users, const CString& filter) const {
  const CTextFilter match(filter);
  std::vector<Row> rows;
  for (int i = 0; i < users.GetCount(); ++i) {
    CUserDetails* user = users.Get(i);
    if (user == nullptr || !match.Matches(user->name, kLettersInOrder)) continue;
    bool ticked = false;
    for (const auto& member : m_members) ticked = ticked || member->name == user->name;
    rows.push_back({user, ticked});
  }
  return rows;
}

void SquadEditCore::Sync(const CString& filter, const std::vector<const CUserDetails*>& tickedUsers) {
  std::vector<std::unique_ptr<CSquadMember>> kept;
  // With an empty filter no member is hidden, so the list is rebuilt from the ticks alone.
  if (!filter.IsEmpty()) {
    const CTextFilter match(filter);
    for (auto& member : m_members) {
      if (!match.Matches(member->name, kLettersInOrder)) kept.push_back(std::move(member));
    }
  }
  for (const CUserDetails* user : tickedUsers) {
    if (user != nullptr) kept.push_back(std::make_unique<CSquadMember>(user));
  }
  m_members = std::move(kept);
}

bool SquadEditCore::CanConfirm() const {
  return !name.IsEmpty() && MemberCount() >= 1 && MemberCount() <= squad_edit::kMostMembers;
}

bool SquadEditCore::NameTaken(const SquadList& squads) const {
  // The opening name is let through first, since the squad's own entry in the list would otherwise
  // count as taken.
  return name != m_openingName && FindSquadByName(squads, name) != nullptr;
}
