/*
 * Turns the rest of a "#Target" line into a target and back into text. The constructor splits the
 * text and hands the pieces to ReadPiece in line order, which matters because the designator is
 * resolved against launchers set just before. Numbers become object pointers through the World on
 * reading, and WriteLine asks the same World for the numbers again. The other methods work on the
 * five object pointers, which the target does not own, so an object that is going away has to be
 * dropped with Forget.
 */
#include "designer/layout_target.h"

#include <cmath>
#include <cwchar>
#include <utility>

#include "designer/layout_line.h"
#include "designer/world.h"

namespace designer {

namespace {

constexpr int kMostTargetPieces = 9;

// An overflowing number comes back from wcstof as infinity and is turned into 0, as are "inf" and
// "nan".
float ReadFloat(const CString& text) {
  const float value = std::wcstof(text.GetString(), nullptr);
  return std::isfinite(value) ? value : 0.0F;
}

}  // namespace

LayoutTarget::LayoutTarget(World* world, const CString& rest) : m_world(world) {
  if (rest.IsEmpty()) {
    m_valid = 1;
    return;
  }
  // A comma inside the quoted name stays in the name; a line with more pieces than a target
  // holds is not read.
  const std::vector<CString> pieces = QuotedPieces(rest);
  // Returning here leaves m_valid at 0, and World::ReadLayout then drops the target.
  if (static_cast<int>(pieces.size()) > kMostTargetPieces) return;
  for (int i = 0; i < static_cast<int>(pieces.size()); ++i) ReadPiece(i, pieces[static_cast<size_t>(i)]);
  m_valid = 1;
}

void LayoutTarget::ReadPiece(int index, const CString& piece) {
  switch (index) {
    case 0:
      m_name = piece;
      // Every quote goes, not just the outer pair, because WriteLine puts its own pair around the
      // name.
      m_name.Remove(L'"');
      break;
    case 1:
      m_stand = m_world != nullptr ? m_world->GetStand(ReadTruncated(piece)) : nullptr;
      break;
    case 2:
    case 3:
      SetLauncher(index - 1, ReadTruncated(piece));
      break;
    // Relies on pieces 2 and 3 having been read. With launchers 3 and 5, a 3 is stored as 1 and a
    // 5 as 2; zero and negative numbers are kept unchanged.
    case 4: {
      const int d = ReadTruncated(piece);
      // The designated launcher by its number: the first when it is the first's, else the second.
      m_designator = d > 0 ? (d == GetLauncherNumber(0) ? 1 : 2) : d;
      break;
    }
    // A letter selects the mode, upper case only: "F2.50" gives mode 3 with a delay of 2.5. Any
    // other piece is read as the mode number itself, so an empty one gives 0.
    case 5: {
      const wchar_t first = piece.IsEmpty() ? L'\0' : piece[0];
      if (first == L'F') {
        CString delay = piece;
        delay.Remove(L'F');
        m_mode = 3;
        m_delay = ReadFloat(delay);
      } else if (first == L'S') {
        m_mode = 0;
      } else if (first == L'D') {
        m_mode = 1;
      } else if (first == L'R') {
        m_mode = 2;
      } else {
        m_mode = ReadTruncated(piece);
      }
      break;
    }
    case 6:
      m_direction = ReadFloat(piece);
      break;
    default:
      break;  // pieces 7 and 8 carry nothing the designer keeps
  }
}

// Traps are tried before game points, so a number known to both selects the trap. A number known
// to neither leaves the slot as it was.
void LayoutTarget::SetLauncher(int slot, int number) {
  if (m_world == nullptr) return;
  if (WorldObject* trap = m_world->GetTrap(number)) {
    SetTrap(slot, trap);
  } else if (WorldObject* game = m_world->GetGameByNumber(number)) {
    SetGameLauncher(slot, game);
  }
}

CString LayoutTarget::WriteLine() const {
  const int first = GetLauncherNumber(0);
  const int second = GetLauncherNumber(1);
  // Reverses the mapping of ReadPiece: with launchers 3 and 5, a stored 2 is written as 5. Values
  // other than 1 and 2 are written unchanged.
  const int designator = m_designator == 1 ? first : m_designator == 2 ? second : m_designator;
  CString mode;
  if (m_mode == 3) {
    mode.Format(L"F%.2f", static_cast<double>(m_delay.value_or(0.0F)));
  } else {
    mode.Format(L"%d", m_mode);
  }
  const int stand = m_world != nullptr ? m_world->GetStandNumber(m_stand) : 0;
  CString line;
  line.Format(L"#Target \"%ls\",%d,%d,%d,%d,%ls,%.2f\r\n", m_name.GetString(), stand, first, second, designator,
              mode.GetString(), static_cast<double>(m_direction));
  return line;
}

// Both conditions are needed, as a mode piece of plain "3" sets the mode without a delay.
float LayoutTarget::GetFollowDelay(float fallback) const { return m_mode == 3 && m_delay ? *m_delay : fallback; }

int LayoutTarget::GetLauncherNumber(int which) const {
  if ((which != 0 && which != 1) || (!HasTrap() && !HasGame())) return -1;
  const bool traps = HasTrap();
  // One set trap slot decides the kind for both launchers; game points are looked at only when
  // neither trap slot is set. The index counts from 0, the slots from 1.
  const WorldObject* launcher = traps ? GetTrap(which + 1) : GetGame(which + 1);
  if (launcher == nullptr || m_world == nullptr) return 0;
  return traps ? m_world->GetTrapNumber(launcher) : m_world->GetGameTrapNumber(launcher);
}

int LayoutTarget::TrapSlotOf(const WorldObject* object) const {
  if (object == nullptr) return -1;
  return object == m_trap1 ? 1 : object == m_trap2 ? 2 : -1;
}

int LayoutTarget::GameSlotOf(const WorldObject* object) const {
  if (object == nullptr) return -1;
  return object == m_game1 ? 1 : object == m_game2 ? 2 : -1;
}

// The designator is left alone. It names a slot, so after the swap it designates the other
// launcher.
void LayoutTarget::SwapLaunchers() {
  if (m_trap2 != nullptr) {
    std::swap(m_trap1, m_trap2);
  } else if (m_game2 != nullptr) {
    std::swap(m_game1, m_game2);
  }
}

// An empty first slot counts as well: with only the second game point set, the result is true.
bool LayoutTarget::HasGameWithoutFlight() const { return HasGame() && (m_game1 == nullptr || !m_game1->IsDefined()); }

// The copy points to the same World and the same objects; no object is duplicated.
std::unique_ptr<LayoutTarget> LayoutTarget::Clone() const {
  auto copy = std::make_unique<LayoutTarget>(m_world);
  copy->m_name = m_name;
  copy->CopyReferences(*this);
  copy->m_mode = m_mode;
  copy->m_designator = m_designator;
  copy->m_direction = m_direction;
  copy->m_valid = m_valid;
  copy->m_delay = m_delay;
  return copy;
}

void LayoutTarget::CopyReferences(const LayoutTarget& other) {
  m_stand = other.m_stand;
  m_trap1 = other.m_trap1;
  m_trap2 = other.m_trap2;
  m_game1 = other.m_game1;
  m_game2 = other.m_game2;
}

std::vector<WorldObject*> LayoutTarget::GetObjects() const {
  std::vector<WorldObject*> objects;
  for (WorldObject* o : {m_stand, m_trap1, m_trap2, m_game1, m_game2})
    if (o != nullptr) objects.push_back(o);
  return objects;
}

bool LayoutTarget::References(const WorldObject* object) const {
  if (object == nullptr) return false;
  return object == m_stand || object == m_trap1 || object == m_trap2 || object == m_game1 || object == m_game2;
}

// World::ReadLayout calls this on its targets before removing a trap, because the slots are plain
// pointers that do not notice an object's removal.
bool LayoutTarget::Forget(const WorldObject* object) {
  if (object == nullptr) return false;
  // One trap may fill both launcher slots: every slot holding it is cleared.
  bool forgotten = false;
  for (WorldObject** slot : {&m_stand, &m_trap1, &m_trap2, &m_game1, &m_game2}) {
    if (*slot == object) {
      *slot = nullptr;
      forgotten = true;
    }
  }
  return forgotten;
}

WorldObject* LayoutTarget::GetTrap(int slot) const {
  if (slot == 1) return m_trap1;
  if (slot == 2) return m_trap2;
  return nullptr;
}

WorldObject* LayoutTarget::GetGame(int slot) const {
  if (slot == 1) return m_game1;
  if (slot == 2) return m_game2;
  return nullptr;
}

void LayoutTarget::SetTrap(int slot, WorldObject* trap) {
  if (slot == 1) m_trap1 = trap;
  if (slot == 2) m_trap2 = trap;
}

void LayoutTarget::SetGameLauncher(int slot, WorldObject* game) {
  if (slot == 1) {
    m_trap1 = nullptr;
    m_game1 = game;
  } else if (slot == 2) {
    m_trap2 = nullptr;
    m_game2 = game;
  }
}

}  // namespace designer
