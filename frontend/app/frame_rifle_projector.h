// The running rifle session as the projector's rifle panels read it (ProjectorRifleSession): the
// frame's current rifle session, its target's group drawn as the projector's steps, the last
// shot's ballistic data and the root texts. With no rifle session current (another took its
// place, or none runs) there is no target, so a view still attached draws nothing of it.
#pragma once
#include <vector>

#include "projector/projector_results.h"

class CRifleShootingSession;
class SessionFrame;

namespace rifle {
// The projector's bottom line while shots are awaited: the next shot of the target's shots, or
// of an endless group.
constexpr int kNextShotText = 42400;
constexpr int kNextEndlessShotText = 42401;
}  // namespace rifle

class RifleProjectorSession final : public ProjectorRifleSession {
 public:
  explicit RifleProjectorSession(SessionFrame& frame) : m_frame(frame) {}

  bool HasTarget() override;
  // The rings and the shots (the last one marked) in the rectangle; answers the shots drawn.
  int DrawTarget(std::vector<ProjectorStep>& steps, const PixelRect& rect) override;
  int ShotLimit() override;
  int PlannedShots() override;
  int ShotsFired() override;
  int TargetShotCount() override;
  double VerticalError(int shot) override;
  // The target's elapsed time while it is timed, else the group's time.
  CString StatusText() override;
  CString ClosingText() override;
  CString NextShotText() override;
  CString TargetName() override;
  double LastShotSeconds() override;
  BallisticText Ballistics() override;
  // The target's centre on the wall relative to the eye at that height.
  bool AimPoint(double heightValue, double& u, double& v) override;
  // The target's diameter over its distance: its size on the wall per metre from it.
  double AimRatio() override;

 private:
  CRifleShootingSession* Session() const;
  SessionFrame& m_frame;
};
