// The frame's side of the shooter's shot group on layouts with grouped shots ("practical"): the
// group is reset at each new target, counts each shot that is not an extra one with where it
// went, and closes the target into a round that the history file, the score card and the score
// text take. The group is the current shooter's own; FrameShotGroup reaches him, the layout and
// the target through FrameForShotGroup, which FrameCore hands it.
//
//   frame.ShotGroupPart().CountGroupShot(hit, evaluated, false);
#pragma once
#include "app/target_cycle.h"

class CRifleSimulation;
class CShotGroup;
class CUserDetails;
class SessionWindowPort;

// What the shot group's steps read and change of the rest of the frame.
class FrameForShotGroup : public TargetCycleFrame {
 public:
  virtual CUserDetails* CurrentUser() = 0;
  // The window's rifle simulation (null: none made).
  virtual CRifleSimulation* RifleSimulation() = 0;
  // The score card's mark of the current target.
  virtual void MarkScoreCard(int shots, int kills, bool firstKilled) = 0;
};

class FrameShotGroup {
 public:
  FrameShotGroup(FrameForShotGroup& frame, GameTargetPort& gameTargets, SessionWindowPort& sessionWindow)
      : m_frame(frame), m_gameTargets(gameTargets), m_sessionWindow(sessionWindow) {}
  FrameShotGroup(const FrameShotGroup&) = delete;
  FrameShotGroup& operator=(const FrameShotGroup&) = delete;

  CShotGroup* ShooterGroup();  // null without a shooter
  bool KeepsShotGroups();
  void ResetShooterGroup();
  void CountGroupShot(bool hit, const ShotRecord& evaluated, bool rifleShot);
  // The target's round, with its allowed shots, into the history; then its mark on the card.
  void CloseGroupTarget();
  void MarkGroupRound();
  void ClearShooterGroup();

 private:
  FrameForShotGroup& m_frame;
  GameTargetPort& m_gameTargets;
  SessionWindowPort& m_sessionWindow;
};
