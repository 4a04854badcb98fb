#include "designer/layout_target.h"

namespace designer {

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

bool LayoutTarget::Forget(const WorldObject* object) {
  if (object == nullptr) return false;
  for (WorldObject** slot : {&m_stand, &m_trap1, &m_trap2, &m_game1, &m_game2}) {
    if (*slot == object) {
      *slot = nullptr;
      return true;
    }
  }
  return false;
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
