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
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    const int order = a.name.CompareNoCase(b.name);
    return order != 0 ? order < 0 : a.index < b.index;
  });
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
  owned.reserve(m_list.squads.size() + m_removed.size());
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

// ---- the squad shooters window --------------------------------------------------------------

SquadShooterCells SquadShooterCellsOf(int row, int width, int rowsTop) {
  constexpr int kDefaultWidth = 260;
  constexpr int kMargin = 3;
  constexpr int kCellHeight = 50;
  const int w = width == 0 ? kDefaultWidth : width;
  SquadShooterCells c;
  c.nameId = kSquadShooterFirstId + 2 * row;
  c.scoreId = c.nameId + 1;
  c.nameLeft = kMargin;
  c.nameRight = w * 66 / 100;
  c.scoreLeft = c.nameRight + kMargin;
  c.scoreRight = c.nameRight + w * 33 / 100;
  c.top = rowsTop + kSquadShooterRowHeight * row + 2;
  c.bottom = c.top + kCellHeight;
  return c;
}

std::vector<SquadShooterBand> SquadShooterBands(int current, int rowCount, int height, int rowsTop) {
  std::vector<SquadShooterBand> bands;
  auto add = [&bands](int top, int bottom, SquadShooterBrush brush) {
    if (bottom > 0 && bottom > top) bands.push_back({top, bottom, brush});
  };
  const int bandTop = rowsTop + current * kSquadShooterRowHeight;
  if (current > 0) add(0, bandTop, SquadShooterBrush::kBackground);
  int rest = rowsTop;
  if (current < rowCount) {
    add(bandTop, bandTop + kSquadShooterRowHeight, SquadShooterBrush::kHighlight);
    rest = bandTop + kSquadShooterRowHeight;
  }
  add(rest, height, SquadShooterBrush::kBackground);
  return bands;
}

SquadShooterLabel SquadShooterLabelOf(int id, int current) {
  if (id < kSquadShooterFirstId || (id - kSquadShooterFirstId) % 2 != 0) return SquadShooterLabel::kDefault;
  return id == kSquadShooterFirstId + 2 * current ? SquadShooterLabel::kCurrent : SquadShooterLabel::kPlain;
}
