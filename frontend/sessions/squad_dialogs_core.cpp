/*
 * Holds the decisions behind the squad dialogs, apart from their windows: changing the squad list
 * so that it can be undone, placing the shooters window's cells and bands, and running the squad
 * login. The list part snapshots every squad at opening and rolls back to those copies unless
 * Commit is called. In the login part a layout is reduced to a SquadLoginLayout, rows are made
 * ready and reordered against it, the limits are checked, and the accepted choices go to the users
 * and the active squad. StoreSquadLogin then copies the users' values into the saved squad record,
 * so it needs them already set.
 */
#include "sessions/squad_dialogs_core.h"

#include <algorithm>

#include "data/gun_details.h"
#include "data/user_access_file.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/file_system.h"
#include "sessions/active_squad.h"

// The copy has its own member objects and starts without a cached list of users.
std::unique_ptr<CSquad> CopySquad(const CSquad& squad) {
  auto copy = std::make_unique<CSquad>();
  AssignSquad(*copy, squad);
  return copy;
}

void AssignSquad(CSquad& squad, const CSquad& from) {
  // Without this check, clearing the members would also empty the source.
  if (&squad == &from) return;
  squad.name = from.name;
  squad.layout = from.layout;
  // The old member objects are deleted here, so pointers to them do not survive, while the squad
  // object itself stays the same.
  squad.members.clear();
  for (const auto& m : from.members) squad.members.push_back(std::make_unique<CSquadMember>(*m));
}

// ---- the select squad dialog's list ---------------------------------------------------------

SelectSquadCore::SelectSquadCore(SquadList& list, int mode) : m_list(list), m_mode(mode) {
  // The pointer identifies the squad for Cancel; the deep copy keeps its contents as they were at
  // opening, whatever is edited later.
  for (const auto& squad : list.squads) m_opening.push_back({squad.get(), CopySquad(*squad)});
}

// A dialog closed without OK or Cancel (destroyed with its owner) leaves the list as at Cancel.
SelectSquadCore::~SelectSquadCore() {
  // Cancel works on the list, so the list must outlive this object.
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
  // Names are compared without case, and equal names fall back to their list order, so the result
  // is the same every time. The stored index still refers to the unsorted list, as Edited and
  // Remove need.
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
  // When managing, OK needs no selection; in other modes exactly one squad must be chosen.
  b.ok = mode == kManaging || selected == 1;
  return b;
}

void SelectSquadCore::Edited(int index) {
  if (m_list.Get(index) != nullptr) m_changed = true;
}

// The list owns the squad and m_added only remembers it. m_changed is left alone, since an added
// squad stays in the list even after Cancel.
int SelectSquadCore::Add(std::unique_ptr<CSquad> squad) {
  m_added.push_back(m_list.Add(std::move(squad)));
  return m_list.GetCount() - 1;
}

// A removed squad is parked, not deleted, so Cancel can put the same object back and pointers in
// m_added stay valid. Row indexes fetched earlier may no longer fit the list afterwards.
bool SelectSquadCore::Remove(int index) {
  std::unique_ptr<CSquad> taken = m_list.Remove(m_list.Get(index));
  if (!taken) return false;
  m_removed.push_back(std::move(taken));
  m_changed = true;
  return true;
}

// Writes the state Cancel would leave: the opening squads from their copies, then the added ones
// as they are now, even if removed again since. Copies are needed because the temporary list
// deletes its squads on return.
int SelectSquadCore::WriteKept(FileSystem& files, const CString& path, SaveResult* result) const {
  SquadList kept;
  for (const Kept& k : m_opening) kept.Add(CopySquad(*k.copy));
  for (const CSquad* squad : m_added) kept.Add(CopySquad(*squad));
  return WriteSquadFile(kept, files, path, result);
}

void SelectSquadCore::Commit() {
  // The active squad may still point at a removed one, so these move to the list's removed squads
  // rather than being deleted.
  for (auto& squad : m_removed) m_list.removed.push_back(std::move(squad));
  m_removed.clear();
  m_done = true;
}

void SelectSquadCore::Cancel() {
  // Every squad object stays the same object: the active squad may point at one.
  std::vector<std::unique_ptr<CSquad>> owned;
  // All squads are gathered first, from the list and the removed ones, because an opening squad
  // may be in either place.
  owned.reserve(m_list.squads.size() + m_removed.size());
  for (auto& squad : m_list.squads) owned.push_back(std::move(squad));
  for (auto& squad : m_removed) owned.push_back(std::move(squad));
  m_list.squads.clear();
  m_removed.clear();
  auto take = [&owned](const CSquad* wanted) {
    for (auto& squad : owned) {
      // Moving the pointer out leaves a null slot behind, so a squad can be taken only once.
      if (squad.get() == wanted) return std::move(squad);
    }
    return std::unique_ptr<CSquad>();
  };
  for (const Kept& k : m_opening) {
    std::unique_ptr<CSquad> squad = take(k.squad);
    if (!squad) continue;
    // The contents are restored into the original object, which undoes edits without changing its
    // address. Opening squads return in their opening order, and added ones follow.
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
    // Empty bands and bands wholly above the window are dropped.
    if (bottom > 0 && bottom > top) bands.push_back({top, bottom, brush});
  };
  const int bandTop = rowsTop + current * kSquadShooterRowHeight;
  if (current > 0) add(0, bandTop, SquadShooterBrush::kBackground);
  int rest = rowsTop;
  // With current at or past the row count nothing is highlighted, and the last background band
  // starts at the top of the rows.
  if (current < rowCount) {
    add(bandTop, bandTop + kSquadShooterRowHeight, SquadShooterBrush::kHighlight);
    rest = bandTop + kSquadShooterRowHeight;
  }
  add(rest, height, SquadShooterBrush::kBackground);
  return bands;
}

SquadShooterLabel SquadShooterLabelOf(int id, int current) {
  // An odd offset is a score cell, which keeps the default look even in the current row.
  if (id < kSquadShooterFirstId || (id - kSquadShooterFirstId) % 2 != 0) return SquadShooterLabel::kDefault;
  return id == kSquadShooterFirstId + 2 * current ? SquadShooterLabel::kCurrent : SquadShooterLabel::kPlain;
}

// ---- the squad login ------------------------------------------------------------------------

std::vector<int> SquadLoginLayout::Stands() const {
  // Stands are numbered from 1 in the layout but from 0 in the result. With 5 stands, targets on
  // 3, 1, 3 and 0 give {0, 2}: ascending, without repeats, and with numbers out of range ignored.
  std::vector<bool> used(static_cast<std::size_t>(std::max(standCount, 0)), false);
  for (const int stand : targetStands) {
    if (stand >= 1 && stand <= standCount) used[static_cast<std::size_t>(stand - 1)] = true;
  }
  std::vector<int> stands;
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (used[i]) stands.push_back(static_cast<int>(i));
  }
  return stands;
}

// Takes a stand value from 0 and returns a target number from 1, that of the first target on the
// stand. With targets on stands 1, 1, 2, stand value 1 gives target 3.
int SquadLoginLayout::StartTarget(int standValue) const {
  for (std::size_t t = 0; t < targetStands.size(); ++t) {
    if (targetStands[t] == standValue + 1) return static_cast<int>(t) + 1;
  }
  return IsTrench() ? -1 : 1;
}

SquadLoginLayout SquadLoginLayoutOf(const CWorldDefinition& layout) {
  SquadLoginLayout out;
  out.standCount = layout.GetStandCount();
  out.squaddingMode = layout.GetSquaddingValue(0);
  for (int t = 1; t <= layout.GetTargetCount(); ++t) {
    const LayoutTarget* target = layout.GetTarget(t);
    // A missing target still takes a slot, so that positions keep matching target numbers; its 0
    // is ignored by Stands.
    out.targetStands.push_back(target != nullptr ? target->stand : 0);
  }
  out.disciplineFlags = layout.DisciplineFlags();
  out.chargePerTarget = layout.GetSquadOrderLength(0);
  out.chargePerShot = layout.CountShotsInSquadOrder(0);
  return out;
}

// The data folder's three subfolders are tried in this order, so an earlier one hides a file of
// the same name in a later one. The installation path is returned without checking that the file
// exists.
CString SquadLayoutPath(FileSystem& files, const CString& dataFolder, const CString& installFolder,
                        const CString& name) {
  for (const wchar_t* folder : {L"CDLayouts\\", L"Imported\\", L"Layouts4\\"}) {
    const CString path = dataFolder + folder + name;
    if (files.Exists(path)) return path;
  }
  return installFolder + L"Layouts4\\" + name;
}

SquadLoginRows::SquadLoginRows(int memberCount) {
  const int rows = std::clamp(memberCount, 0, kSquadLoginRows);
  for (int r = 0; r < rows; ++r) {
    Row row;
    row.member = r;
    m_rows.push_back(row);
  }
}

// In squadding mode 1 rows spread over the stands: if a ready row holds the first, this one gets
// the second. In other modes, or when all those stands are taken, the first is used; a layout
// without stands gives -1.
void SquadLoginRows::Activate(int r, const SquadLoginLayout& layout, int nextStand) {
  Row& row = At(r);
  const std::vector<int> stands = layout.Stands();
  std::size_t entry = 0;
  if (layout.squaddingMode == 1) {
    // The first stand no other row holds, among the first as many stands as rows.
    const std::size_t limit = std::min(stands.size(), m_rows.size());
    for (std::size_t n = 0; n < limit; ++n) {
      const bool taken = std::any_of(m_rows.begin(), m_rows.end(), [&](const Row& other) {
        return &other != &row && other.ready && other.stand == stands[n];
      });
      if (!taken) {
        entry = n;
        break;
      }
    }
  }
  row.stand = entry < stands.size() ? stands[entry] : -1;
  // A valid next stand overrides the computed one; one the layout does not use is ignored.
  if (nextStand >= 0 && std::find(stands.begin(), stands.end(), nextStand) != stands.end()) row.stand = nextStand;
  row.ready = true;
}

std::vector<int> SquadLoginRows::Login(int r, int level, const SquadLoginLayout& layout,
                                       const std::vector<int>& nextStands) {
  auto nextStand = [&](int row) {
    return static_cast<std::size_t>(row) < nextStands.size() ? nextStands[static_cast<std::size_t>(row)] : -1;
  };
  // The row is marked present before the level is looked at, so an administrator's own row is
  // among those made ready. A negative level marks it present and does no more.
  At(r).present = true;
  std::vector<int> activated;
  if (level == kLevelAdministrator) {
    for (int i = 0; i < Count(); ++i) {
      if (At(i).ready || !At(i).present) continue;
      // Rows are made ready one at a time, so each sees the stands already given to the rows
      // before it.
      Activate(i, layout, nextStand(i));
      activated.push_back(i);
    }
  } else if (level >= 0 && !At(r).ready) {
    Activate(r, layout, nextStand(r));
    activated.push_back(r);
  }
  return activated;
}

int SquadLoginRows::ReadyCount() const {
  return static_cast<int>(
      std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.present && row.ready; }));
}

bool SquadLoginRows::OkEnabled(int limit) const {
  const int absent =
      static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& row) { return !row.present; }));
  const int ready = ReadyCount();
  // Every present row must be ready, and at least one: of 5 rows, 3 ready and 2 absent pass, but
  // one present and not ready blocks OK. A limit other than 0 blocks it too.
  return limit == 0 && ready > 0 && ready + absent == Count();
}

bool SquadLoginRows::Move(int r, bool down, bool handicapLayout) {
  const int other = down ? r + 1 : r - 1;
  if (r < 0 || r >= Count() || other < 0 || other >= Count()) return false;
  Row& a = At(r);
  Row& b = At(other);
  // The stands stay with the rows unless the present boxes differ or the layout has handicaps.
  const bool standsMove = a.present != b.present || handicapLayout;
  const int standA = a.stand;
  const int standB = b.stand;
  const int handicapA = a.handicap;
  const int handicapB = b.handicap;
  // The whole rows are swapped first, then the values that belong to the position are put back,
  // since a and b still refer to the same two places.
  std::swap(a, b);
  if (!standsMove) {
    a.stand = standA;
    b.stand = standB;
  }
  if (!handicapLayout) {
    a.handicap = handicapA;
    b.handicap = handicapB;
  }
  return true;
}

std::vector<int> SquadLoginRows::Order() const {
  std::vector<int> order;
  order.reserve(m_rows.size());
  for (const Row& row : m_rows) order.push_back(row.member);
  return order;
}

SquadLoginLimit CheckSquadLoginLimits(const SquadLoginRows& rows, const SquadLoginLayout& layout,
                                      const SquadLoginBilling& billing, const std::vector<int>& credits,
                                      const std::vector<CString>& names) {
  SquadLoginLimit limit;
  // The stand limit is checked before billing, so its message wins when both apply.
  if (layout.squaddingMode == 1 && rows.ReadyCount() > layout.standCount) {
    limit.result = layout.standCount;
    limit.message = kSquadLoginTooManyMessage;
    limit.item.Format(L"%d", layout.standCount);
    return limit;
  }
  if (!billing.on) return limit;
  const int charge = billing.perShot ? layout.chargePerShot : layout.chargePerTarget;
  for (int r = 0; r < rows.Count(); ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (!rows.At(r).present || i >= credits.size() || i >= names.size()) continue;
    // The credits values count targets owing, so credit is their negative. With a charge of 25,
    // -25 is enough and -24 puts the shooter's name in the message.
    if (-credits[i] >= charge) continue;
    if (!limit.item.IsEmpty()) limit.item += L", ";
    limit.item += names[i];
  }
  if (!limit.item.IsEmpty()) {
    limit.result = -1;
    limit.message = kSquadLoginShortCreditMessage;
    limit.creditsButton = true;
  }
  return limit;
}

namespace {
// The eyes stay this far (metres) below the ceiling.
constexpr double kSquadLoginCeilingClearance = 0.15;
}  // namespace

SquadLoginVerdict AcceptSquadLogin(const SquadLoginRows& rows, const std::vector<SquadLoginChoice>& choices,
                                   const SquadLoginLayout& layout, double ceilingHeight, CActiveSquad& squad) {
  SquadLoginVerdict verdict;
  auto choiceOf = [&](int r) {
    return static_cast<std::size_t>(r) < choices.size() ? choices[static_cast<std::size_t>(r)] : SquadLoginChoice{};
  };
  // Every row is checked before any member changes: a refused OK leaves them all as they were.
  for (int r = 0; r < rows.Count(); ++r) {
    const CUserDetails* member = choiceOf(r).member;
    // With a ceiling of 2.0, eyes at 1.9 are refused, because 1.9 + 0.15 is above it.
    if (member != nullptr && member->eyeHeight + kSquadLoginCeilingClearance > ceilingHeight) {
      verdict.message = kSquadLoginEyeHeightMessage;
      verdict.name = member->name;
      return verdict;
    }
  }
  if (layout.IsHandicap()) {
    for (int r = 0; r < rows.Count(); ++r) {
      const int handicap = rows.At(r).handicap;
      if (choiceOf(r).member != nullptr && (handicap < kSquadLoginMinHandicap || handicap > kSquadLoginMaxHandicap)) {
        verdict.message = kSquadLoginBadHandicapMessage;
        return verdict;
      }
    }
  }
  UserPointers present;
  // The login list is emptied only after every check has passed, and before absent members are
  // added to it below.
  squad.ClearLoginList();
  for (int r = 0; r < rows.Count(); ++r) {
    const SquadLoginChoice choice = choiceOf(r);
    CUserDetails* member = choice.member;
    if (member == nullptr) continue;
    const SquadLoginRows::Row& row = rows.At(r);
    member->NextTarget = layout.StartTarget(row.stand);
    // Without a gun the index and both alignments become 0, so values of an earlier gun do not
    // linger on the user.
    member->GunIndex = choice.gun != nullptr ? choice.gun->GunID : 0;
    member->muzzleAlignment[0] = choice.gun != nullptr ? choice.gun->muzzleAdjustment[0] : 0.0;
    member->muzzleAlignment[1] = choice.gun != nullptr ? choice.gun->muzzleAdjustment[1] : 0.0;
    if (layout.IsHandicap()) member->Handicap = row.handicap;
    // Chosen members who are not present go to the login list instead of the squad's active
    // members.
    if (row.present) {
      present.push_back(member);
    } else {
      squad.AddLoginMember(member);
    }
  }
  squad.SetMembers(present);
  return verdict;
}

void StoreSquadLogin(CSquad& record, const UserPointers& openingMembers, const std::vector<int>& order,
                     const CString& layoutPath) {
  auto matches = [](const CSquadMember& m, const CUserDetails& user) {
    // A member with a known id is matched by id alone, so a changed name does not matter; the
    // others are matched by name.
    return m.userId > 0 ? m.userId == user.UserID : m.name == user.name;
  };
  // The members are taken out and put back in the new order: with A, B, C and order {2, 0} the
  // record becomes C, A, B. Members not matched keep their relative order at the end, so none is
  // lost.
  std::vector<std::unique_ptr<CSquadMember>> rest = std::move(record.members);
  record.members.clear();
  for (const int index : order) {
    if (index < 0 || static_cast<std::size_t>(index) >= openingMembers.size()) continue;
    const CUserDetails* user = openingMembers[static_cast<std::size_t>(index)];
    if (user == nullptr) continue;
    auto it = std::find_if(rest.begin(), rest.end(), [&](const auto& m) { return m && matches(*m, *user); });
    if (it == rest.end()) continue;
    CSquadMember& member = **it;
    member.userId = user->UserID;
    member.target = user->NextTarget;
    member.handicap = user->Handicap;
    member.gunIndex = user->GunIndex;
    record.members.push_back(std::move(*it));
    // Erasing the emptied slot keeps a member from being matched twice; an index repeated in order
    // then finds nothing, unless another member matches the same user.
    rest.erase(it);
  }
  for (auto& member : rest) record.members.push_back(std::move(member));
  const int slash = layoutPath.ReverseFind(L'\\');
  // Only the file name is stored, as SquadLayoutPath adds the folder. A path without a backslash
  // leaves the old layout in place.
  if (slash >= 0) record.layout = layoutPath.Mid(slash + 1);
}
