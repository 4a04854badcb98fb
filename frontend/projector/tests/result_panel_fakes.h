// Fakes of what the result panels read: a shooter's scores, a practice target and a rifle
// session, each holding plain values the tests set.
#pragma once
#include <vector>

#include "projector/projector_results.h"

namespace vk::testing {

// The totals and maxima are plain fields, not worked out from the rounds, so a test that changes
// the rounds must set them to match.
class FakeScores : public ProjectorScoreSource {
 public:
  CString name = L"Anna Lind";
  bool hasUser = true;
  bool hasGroup = true;
  std::vector<ProjectorRound> rounds;  // the finished rounds, then the current one
  int total = 0, maxScore = 0;
  double maxSpread = 0;

  bool UserName(CString& out) override {
    out = name;
    return hasUser;
  }
  bool HasShotGroup() override { return hasGroup; }
  // The last entry is the round still being shot, so it is left out: 26 entries give 25 finished
  // rounds, and an empty list gives 0 instead of -1.
  int RoundCount() override { return rounds.empty() ? 0 : static_cast<int>(rounds.size()) - 1; }
  ProjectorRound Round(int index) override {
    // The current round can be read too, at index RoundCount(); an index outside the list gives a
    // default round.
    return index >= 0 && index < static_cast<int>(rounds.size()) ? rounds[static_cast<std::size_t>(index)]
                                                                 : ProjectorRound{};
  }
  int TotalScore() override { return total; }
  int MaxScore() override { return maxScore; }
  double MaxSpread() override { return maxSpread; }
};

class FakePracticeTarget : public ProjectorPracticeTarget {
 public:
  bool hitZones = true;
  double width = 1.0, height = 1.0, aimX = 0.5, aimY = 0.5;
  int maxScore = 10;
  PixelRect asked;
  PixelRect fitted{10, 20, 110, 120};  // what the target fits itself into

  bool HasHitZones() override { return hitZones; }
  double Width() override { return width; }
  double Height() override { return height; }
  double AimX() override { return aimX; }
  double AimY() override { return aimY; }
  int MaxScore() override { return maxScore; }
  // Keeps the rectangle asked for, then overwrites the caller's with the fitted one, so a test can
  // check the request and the hit positions separately. One frame step stands for the whole
  // target.
  void Draw(std::vector<ProjectorStep>& steps, PixelRect& rect) override {
    asked = rect;
    rect = fitted;
    ProjectorStep step;
    step.op = ProjectorOp::kFrameRect;
    steps.push_back(step);
  }
};

class FakeRifleSession : public ProjectorRifleSession {
 public:
  bool hasTarget = true;
  int score = 47, limit = 50, planned = 5, fired = 2;
  // The number of shots on the target is this list's size and does not depend on the fired count.
  std::vector<double> errors;
  CString name = L"Ten-metre target";
  double lastShot = 1.25;
  BallisticText data;
  bool aim = true;
  double aimU = 0, aimV = 0, ratio = 0.01;
  PixelRect targetRect;
  // Stays negative until AimPoint is called, which shows whether the eye height was passed on.
  double askedHeight = -1;

  bool HasTarget() override { return hasTarget; }
  int DrawTarget(std::vector<ProjectorStep>&, const PixelRect& rect) override {
    targetRect = rect;
    return score;
  }
  int ShotLimit() override { return limit; }
  int PlannedShots() override { return planned; }
  int ShotsFired() override { return fired; }
  int TargetShotCount() override { return static_cast<int>(errors.size()); }
  // The index is not checked: callers must stay below TargetShotCount().
  double VerticalError(int shot) override { return errors[static_cast<std::size_t>(shot)]; }
  CString StatusText() override { return L"status"; }
  CString ClosingText() override { return L"closing"; }
  CString NextShotText() override { return L"next shot"; }
  CString TargetName() override { return name; }
  double LastShotSeconds() override { return lastShot; }
  BallisticText Ballistics() override { return data; }
  // The coordinates are written even when the answer is false, so only the return value tells
  // whether there is an aim point.
  bool AimPoint(double heightValue, double& u, double& v) override {
    askedHeight = heightValue;
    u = aimU;
    v = aimV;
    return aim;
  }
  double AimRatio() override { return ratio; }
};

}  // namespace vk::testing
