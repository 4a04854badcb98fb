// The sessions of ordinary practice. CSingleTargetShootingSession: the target picked in the
// main form's target list, again and again. CCompleteLayoutShootingSession: every target of the
// layout in round order (or at random, or shuffled), with spoken scores, its own shot log and
// the online score card of a complete round.
#pragma once
#include "data/shot_log.h"
#include "sessions/shooting_session.h"

// Layout option bits (the first option word) that these sessions act on.
enum LayoutSessionOptions : int {
  kLayoutOlympicTrap = 0x2,
  kLayoutRandomTrap = 0x200,
  kLayoutNoNextTargetAnnouncement = 0x8000,
  kLayoutShortAnnouncementMask = 0x8206,
  kLayoutShuffle = 0x200000,
  kLayoutShareLink = 0x20000000,
  kLayoutRandomOrder = 0x40000000,
};
// The second option word's "advance": a target without a shot counts as shot.
constexpr int kLayoutAdvance = 0x2;

class CSingleTargetShootingSession : public CShootingSession {
 public:
  WindowHandle GetPanelWindow() override;
  // Refuses (root message 544) when the shooter's eyes would be within 15 cm of the ceiling.
  int Start(SessionFrame* frame) override;
  // A pair at which one shot was fired counts its other clay too; the frame scores.
  int ScoreTarget(int shotsFired, int kills, int* counted) override;
  // The target selected in the main form's list becomes current again.
  void OnFinished(int score, int standScore, int flags) override;
};

class CCompleteLayoutShootingSession : public CSingleTargetShootingSession {
 public:
  void Attach(SessionFrame* frame, int option) override;
  int Start(SessionFrame* frame) override;
  int ScoreTarget(int shotsFired, int kills, int* counted) override;
  bool AdvanceTarget() override;
  void OnFinished(int score, int standScore, int flags) override;
  CShotLog* GetShotLog() override { return &shotLog; }
  // Code 5 opens the statistics of the round.
  int OnFrameEvent(int code, void* data) override;

  // Moves to the next target of the round (advance above 0) and announces a change of stand;
  // false when the round is over or the frame refuses the target.
  bool SelectTarget(int advance);

  int GetStartOrderPosition() const { return startOrderPos; }
  int GetOnlineScoresId() const { return onlineScoresId; }

 protected:
  CShotLog shotLog;
  int startOrderPos = 0;
  int onlineScoresId = 0;
};
