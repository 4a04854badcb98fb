/*
 * Projects a layout target's trap position through the engine and shows a laser spot at or near
 * the result. SelectTarget has to succeed before MoveSpot, which builds on the projection stored
 * by it.
 */
#include "modes/target_precision.h"

#include "data/world_definition.h"

namespace {

// The static target's 16-bit fields after the point: its laser on after the move, head 1, a
// room position.
constexpr std::uint16_t kSpotLaserMode = 1;
constexpr std::uint16_t kSpotHead = 1;
constexpr std::uint16_t kSpotFlags = 2;

}  // namespace

std::uint16_t CTargetPrecisionController::SelectTarget(int target) {
  // Cleared first, so a failed selection does not leave the previous target's projection behind.
  m_projection = ProjectRecord{};
  const LayoutTarget* t = m_layout.GetTarget(target);
  const LayoutTrap* trap = t != nullptr ? m_layout.GetTrap(t->firstTrap) : nullptr;
  if (trap == nullptr) return vk::kUndefinedTrap;
  m_projection.point[0] = static_cast<float>(trap->x);
  m_projection.point[1] = static_cast<float>(trap->y);
  m_projection.point[2] = static_cast<float>(trap->z);
  return m_engine.Project(m_projection, m_engine.HeadOneTrap());
}

int CTargetPrecisionController::MoveSpot(double dx, double dy) {
  SimTargetRecord spot{};
  // Offsets count from the stored projection, not from the last spot: moving by 1 twice ends at 1,
  // not 2.
  spot.x = static_cast<float>(m_projection.u + dx);
  spot.y = static_cast<float>(m_projection.v + dy);
  spot.reference = m_projection.surface;
  spot.laserMode = kSpotLaserMode;
  spot.head = kSpotHead;
  spot.flags = kSpotFlags;
  return m_engine.SimTarget(spot);
}
