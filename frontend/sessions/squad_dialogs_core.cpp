#include "sessions/squad_dialogs_core.h"

#include <algorithm>

#include "foundation/file_system.h"

std::unique_ptr<CSquad> CopySquad(const CSquad& squad) {
  auto copy = std::make_unique<CSquad>();
  AssignSquad(*copy, squad);
  return copy;
}

void AssignSquad(CSquad& squad, const CSquad& from) {
  if (&squad == &from) return;
  squad.name = from.name;
  squad.layout = from.layout;
  squad.members.clear();
  for (const auto& m : from.members) squad.members.push_back(std::make_unique<CSquadMember>(*m));
}

// ---- the select squad dialog's list ---------------------------------------------------------

SelectSquadCore::SelectSquadCore(SquadList& list, int mode) : m_list(list), m_mode(mode) {
  for (const auto& squad : list.squads) m_opening.push_back({squad.get(), CopySquad(*squad)});
}

// A dialog closed without OK or Cancel (destroyed with its owner) leaves the list as at Cancel.
SelectSquadCore::~SelectSquadCore() {
  if (!m_done) Cancel();
}

std::vector<SelectSquadCore::Row> SelectSquadCore::Rows() const {
  std::vector<Row> rows;
  for (int i = 0; i < m_list.GetCount(); ++i) {
    const CSquad* squad = m_list.Get(i);
    Row row;
    row.name = squad->name;
    squad->JoinMemberNames(row.members, L", ");
    row.index = i;
    rows.push_back(row);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.name.CompareNoCase(b.name) < 0; });
  return rows;
}

SelectSquadCore::Buttons SelectSquadCore::ButtonStates(int selected, int mode) {
  Buttons b;
  b.remove = selected > 0;
  b.edit = selected == 1;
  b.ok = mode == kManaging || selected == 1;
  return b;
}

void SelectSquadCore::Edited(int index) {
  if (m_list.Get(index) != nullptr) m_changed = true;
}

int SelectSquadCore::Add(std::unique_ptr<CSquad> squad) {
  m_added.push_back(m_list.Add(std::move(squad)));
  return m_list.GetCount() - 1;
}

bool SelectSquadCore::Remove(int index) {
  std::unique_ptr<CSquad> taken = m_list.Remove(m_list.Get(index));
  if (!taken) return false;
  m_removed.push_back(std::move(taken));
  m_changed = true;
  return true;
}

int SelectSquadCore::WriteKept(FileSystem& files, const CString& path, SaveResult* result) const {
  SquadList kept;
  for (const Kept& k : m_opening) kept.Add(CopySquad(*k.copy));
  for (const CSquad* squad : m_added) kept.Add(CopySquad(*squad));
  return WriteSquadFile(kept, files, path, result);
}

void SelectSquadCore::Commit() {
  for (auto& squad : m_removed) m_list.removed.push_back(std::move(squad));
  m_removed.clear();
  m_done = true;
}

void SelectSquadCore::Cancel() {
  // Every squad object stays the same object: the active squad may point at one.
  std::vector<std::unique_ptr<CSquad>> owned;
  for (auto& squad : m_list.squads) owned.push_back(std::move(squad));
  for (auto& squad : m_removed) owned.push_back(std::move(squad));
  m_list.squads.clear();
  m_removed.clear();
  auto take = [&owned](const CSquad* wanted) {
    for (auto& squad : owned) {
      if (squad.get() == wanted) return std::move(squad);
    }
    return std::unique_ptr<CSquad>();
  };
  for (const Kept& k : m_opening) {
    std::unique_ptr<CSquad> squad = take(k.squad);
    if (!squad) continue;
    AssignSquad(*squad, *k.copy);
    m_list.Add(std::move(squad));
  }
  for (const CSquad* added : m_added) {
    if (std::unique_ptr<CSquad> squad = take(added)) m_list.Add(std::move(squad));
  }
  m_changed = false;
  m_done = true;
}
