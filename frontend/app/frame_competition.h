// The competition panel's way to the main frame: the round started as the current session again,
// its end, the shooter and gun, and the frame's muzzle and release commands.
#pragma once
#include "sessions/competition_dialogs_core.h"

class FrameCore;

class FrameCompetitionPanelPort final : public CompetitionPanelFrame {
 public:
  explicit FrameCompetitionPanelPort(FrameCore& frame) : m_frame(frame) {}

  bool StartSession() override;
  void FinishSession() override;
  void EndSessionMode() override;
  void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) override;
  void OnAlignMuzzle() override;
  void OnAutoReleaseSettings() override;
  const CUserDetailsArray* Users() override;
  CUserDetails* CurrentShooter() override;
  CGunDetails* CurrentGun() override;
  int TargetsScored() override;

 private:
  FrameCore& m_frame;
};
