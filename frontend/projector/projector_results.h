// What the projector's result panels read: the current shooter's scores (the score panel and
// the charts), the practice target with its hit zones (the side panel) and an attached rifle
// session (the rifle panel and its aiming mark). The sessions implement them; the panels keep
// nothing between frames.
#pragma once
#include <vector>

#include "projector/projector_steps.h"

// One round of the shooter's shot group.
struct ProjectorRound {
  int score = 0;
  int shots = 0;
  double spread = 0;
};

class ProjectorScoreSource {
 public:
  virtual ~ProjectorScoreSource() = default;
  // The current shooter's name; false without a current shooter.
  virtual bool UserName(CString& name) = 0;
  // The shooter's shot group: false when there is none.
  virtual bool HasShotGroup() = 0;
  // The finished rounds' summaries; Round(RoundCount()) is the current round.
  virtual int RoundCount() = 0;
  virtual ProjectorRound Round(int index) = 0;
  virtual int TotalScore() = 0;
  virtual int MaxScore() = 0;
  virtual double MaxSpread() = 0;
};

// The practice target of the side panel: a game target with a hit-zone set.
class ProjectorPracticeTarget {
 public:
  virtual ~ProjectorPracticeTarget() = default;
  virtual bool HasHitZones() = 0;
  // The target's size and its hit-zone set's aim point, in the target's own units.
  virtual double Width() = 0;
  virtual double Height() = 0;
  virtual double AimX() = 0;
  virtual double AimY() = 0;
  virtual int MaxScore() = 0;
  // Its frame at time 0 fitted into the rectangle (aspect kept, half opacity, hit zones); the
  // fitted rectangle is written back.
  virtual void Draw(std::vector<ProjectorStep>& steps, PixelRect& rect) = 0;
};

// The rifle session attached to a projector view.
class ProjectorRifleSession {
 public:
  static constexpr int kNoShotLimit = 0x7FFF;
  // The numbers of the data text (message 670): items 2 to 5 whole, 6 and 8 to 12 in "%g".
  struct BallisticText {
    int whole[4] = {};
    double real[6] = {};
  };

  virtual ~ProjectorRifleSession() = default;
  virtual bool HasTarget() = 0;
  // The target draws itself into the rectangle and answers its score.
  virtual int DrawTarget(std::vector<ProjectorStep>& steps, const PixelRect& rect) = 0;
  virtual int ShotLimit() = 0;
  virtual int PlannedShots() = 0;
  virtual int ShotsFired() = 0;
  // The shots the target holds and each one's vertical error (metres).
  virtual int TargetShotCount() = 0;
  virtual double VerticalError(int shot) = 0;
  virtual CString StatusText() = 0;
  virtual CString ClosingText() = 0;
  virtual CString NextShotText() = 0;
  virtual CString TargetName() = 0;
  virtual double LastShotSeconds() = 0;
  virtual BallisticText Ballistics() = 0;
  // The aim point on the projection plane (metres) for the shooter's height value; false when
  // the ballistic data gives none.
  virtual bool AimPoint(double heightValue, double& u, double& v) = 0;
  // The ratio of the ballistic data's two values that sizes the aiming mark.
  virtual double AimRatio() = 0;
};

// The data text: "!n" in the message replaced by item n (1 to 12).
CString FillResultItems(const CString& message, const CString items[12]);
// A target name of more than 20 characters as "..." and its last 20.
CString ShortTargetName(const CString& name);
// The wind arrow's length in pixels for the speed (5 to 16; 5 when the maximum is 0).
int WindArrowLength(double speed, double maxSpeed);
