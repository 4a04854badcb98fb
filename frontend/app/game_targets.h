// The frame's game-target port over a layout's game targets (the target modes' objects): it
// attaches their flights, reads their position codes and counts, switches their pictures and
// tests shots against their hit zones. Plain game rules (layouts loaded without the target
// modes) have no flight and nothing to test.
#pragma once
#include "app/target_cycle.h"

class CWorldDefinition;

class LayoutGameTargets : public GameTargetPort {
 public:
  explicit LayoutGameTargets(const CWorldDefinition& layout) : m_layout(layout) {}

  // The flight's point count; -1 when the named flight gave no points (the frame reports it),
  // 0 for a target without a name.
  int LoadFlight(GameRule* target) override;
  int NextSequenceCode(GameRule* target, int restart) override;
  bool HasFlight(GameRule* target) override;
  CString Name(GameRule* target) override;
  // The shot mode and the sequence total.
  int StartValue(GameRule* target) override;
  int ShotCount(GameRule* target) override;
  void FollowTrapA(GameRule* target, double trapASeconds) override;
  void ShowHighlightImages(GameRule* target) override;
  void ShowNormalImages(GameRule* target) override;
  int TestShot(GameRule* target, const ShotRecord& shot, int radiusSet) override;
  double HitRadius(GameRule* target, int set) override;

 private:
  const CWorldDefinition& m_layout;
};
