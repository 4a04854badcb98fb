// LayoutTarget: one target of a layout in the course designer: the stand the shooter stands on
// and one or two launchers (traps or game points), with the launch mode, the designated first
// launcher and the direction. The World owns its targets; they refer to its objects by pointer
// while the layout is open and by number in the layout text ("#Target" lines, read and written
// by the hook that the target line's item registers with the World).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/cstring.h"

namespace designer {

class World;
class WorldObject;

class LayoutTarget {
 public:
  LayoutTarget() = default;
  explicit LayoutTarget(World* world) : m_world(world) {}
  // The target of the rest of a "#Target" line: "name" (quoted, commas allowed), stand,
  // first and second launcher, designator, mode, direction; valid when it holds at most nine
  // pieces (an empty rest is a valid target with the initial values). The launchers are traps
  // by their numbers, else game points by their launcher numbers.
  LayoutTarget(World* world, const CString& rest);

  // "#Target \"name\",stand,first,second,designator,mode,direction" and CR LF.
  CString WriteLine() const;

  // The same name, references, mode, designator, direction, world and delay.
  std::unique_ptr<LayoutTarget> Clone() const;
  // Takes over the stand and the four launcher references of another target.
  void CopyReferences(const LayoutTarget& other);

  // The stand and the set launchers: stand, trap 1, trap 2, game 1, game 2 (empty slots left out).
  std::vector<WorldObject*> GetObjects() const;
  // True when the object is the stand or one of the launchers.
  bool References(const WorldObject* object) const;
  // Clears every slot that holds the object (stand, trap 1, trap 2, game 1, game 2); true when
  // one was cleared.
  bool Forget(const WorldObject* object);

  World* GetWorld() const { return m_world; }
  void SetWorld(World* world) { m_world = world; }
  const CString& GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  WorldObject* GetStand() const { return m_stand; }
  void SetStand(WorldObject* stand) { m_stand = stand; }
  // Slot 1 or 2; none for other slots.
  WorldObject* GetTrap(int slot) const;
  WorldObject* GetGame(int slot) const;
  void SetTrap(int slot, WorldObject* trap);
  // Sets the slot's game point and clears its trap: a slot holds one kind of launcher.
  void SetGameLauncher(int slot, WorldObject* game);
  std::int32_t GetMode() const { return m_mode; }
  void SetMode(std::int32_t mode) { m_mode = mode; }
  std::int32_t GetDesignator() const { return m_designator; }
  void SetDesignator(std::int32_t designator) { m_designator = designator; }
  // A layout angle in degrees.
  float GetDirection() const { return m_direction; }
  void SetDirection(float direction) { m_direction = direction; }
  bool IsValid() const { return m_valid != 0; }
  // The delay of a followed launch (mode 3) when one is set, else the fallback.
  float GetFollowDelay(float fallback) const;
  // The number the line writes for the first (0) or second (1) launcher: trap numbers when a
  // trap slot is set, else game points' launcher numbers; 0 for an empty slot, -1 when the
  // target has no launcher or for another index.
  int GetLauncherNumber(int which) const;
  // 1 or 2, -1 when the object is in neither slot.
  int TrapSlotOf(const WorldObject* object) const;
  int GameSlotOf(const WorldObject* object) const;
  // Exchanges the two traps when there are two, else the two game points when there are two.
  void SwapLaunchers();
  bool HasTrap() const { return m_trap1 != nullptr || m_trap2 != nullptr; }
  bool HasGame() const { return m_game1 != nullptr || m_game2 != nullptr; }
  bool HasSecondLauncher() const { return m_trap2 != nullptr || m_game2 != nullptr; }
  // A stand and at least one launcher.
  bool IsComplete() const { return m_stand != nullptr && (HasTrap() || HasGame()); }
  // A game launcher is set and the first game point has no flight.
  bool HasGameWithoutFlight() const;
  void SetValid(bool valid) { m_valid = valid ? 1 : 0; }
  const std::optional<float>& GetDelay() const { return m_delay; }
  void SetDelay(std::optional<float> delay) { m_delay = delay; }

 private:
  void ReadPiece(int index, const CString& piece);
  void SetLauncher(int slot, int number);

  World* m_world = nullptr;
  CString m_name;
  WorldObject* m_stand = nullptr;
  WorldObject* m_trap1 = nullptr;
  WorldObject* m_trap2 = nullptr;
  WorldObject* m_game1 = nullptr;
  WorldObject* m_game2 = nullptr;
  std::int32_t m_mode = -1;
  std::int32_t m_designator = 0;
  float m_direction = 90.0F;
  std::int32_t m_valid = 0;
  std::optional<float> m_delay;
};

}  // namespace designer
