/*
 * Answers the projector's rifle panels from the rifle session the frame holds at the moment of
 * each call. Session() is the gate: it looks the session up afresh, and the methods that need one
 * turn a null session, or a missing current group, into a neutral answer such as 0, an empty text
 * or false. Drawing and shot counts come from the current group, while limits, the last shot and
 * aiming come from the session's simulation. No session pointer is kept between calls, so two
 * calls in a row may read different sessions.
 */
#include "app/frame_rifle_projector.h"

#include <cmath>
#include <cstdint>

#include "modes/rifle_session.h"
#include "projector/draw_list.h"
#include "sessions/session_frame.h"

// The cast gives null both when the frame has no session and when its session is of another kind.
CRifleShootingSession* RifleProjectorSession::Session() const {
  return dynamic_cast<CRifleShootingSession*>(m_frame.GetSession());
}

bool RifleProjectorSession::HasTarget() {
  const CRifleShootingSession* session = Session();
  return session != nullptr && session->CurrentGroup() != nullptr;
}

int RifleProjectorSession::DrawTarget(std::vector<ProjectorStep>& steps, const PixelRect& rect) {
  CRifleShootingSession* session = Session();
  if (session == nullptr || session->CurrentGroup() == nullptr) return 0;
  const rifle::DrawRect box{static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                            static_cast<float>(rect.bottom)};
  std::vector<DrawStep> drawn;
  const RifleTargetScore& group = *session->CurrentGroup();
  // Rings go in before shots, so the shot marks follow them in the step list.
  group.DrawRings(drawn, box);
  const int walked = group.DrawShots(drawn, box, &session->Simulation(), 1.0, rifle::kMarkLastShot);
  AppendShapeSteps(drawn, 0, 0, steps);  // the plate's texts are left out: the panel writes the score
  return walked;
}

int RifleProjectorSession::ShotLimit() {
  const CRifleShootingSession* session = Session();
  return session != nullptr ? session->Simulation().ShotsPerTarget() : kNoShotLimit;
}

int RifleProjectorSession::PlannedShots() { return ShotLimit(); }  // the target's shot limit

int RifleProjectorSession::ShotsFired() { return TargetShotCount(); }  // the shots taken at this target

int RifleProjectorSession::TargetShotCount() {
  const CRifleShootingSession* session = Session();
  return session != nullptr && session->CurrentGroup() != nullptr ? session->CurrentGroup()->Count() : 0;
}

double RifleProjectorSession::VerticalError(int shot) {
  const CRifleShootingSession* session = Session();
  const float* s =
      session != nullptr && session->CurrentGroup() != nullptr ? session->CurrentGroup()->Shot(shot) : nullptr;
  // With no group, or no such shot in it, the caller gets kTimedOut in place of a coordinate.
  return s != nullptr ? s[1] : rifle::kTimedOut;
}

CString RifleProjectorSession::StatusText() {
  CRifleShootingSession* session = Session();
  if (session == nullptr) return CString();
  CRifleSimulation& simulation = session->Simulation();
  // A running clock wins even when a group exists; the group's own time shows only while nothing
  // is being timed.
  if (simulation.IsTiming()) return simulation.GetTargetElapsedText();
  return session->CurrentGroup() != nullptr ? session->CurrentGroup()->TimeText() : CString();
}

CString RifleProjectorSession::ClosingText() {
  const CRifleShootingSession* session = Session();
  if (session == nullptr) return CString();
  const int mode = session->Simulation().triggerMode;
  // Mode 4 has a message of its own; other modes are offsets, so mode 2 reads kEndTextBase + 2.
  return m_frame.RootMessage(mode == 4 ? 687 : rifle::kEndTextBase + mode, {});
}

CString RifleProjectorSession::NextShotText() {
  // The shot awaited is one past those taken: with 3 of 10 done, the message gets 4 and 10.
  const int next = TargetShotCount() + 1;
  const int planned = PlannedShots();
  CString shot;
  shot.Format(L"%d", next);
  if (planned == rifle::kEndlessGroup) return m_frame.RootMessage(rifle::kNextEndlessShotText, {shot});
  CString of;
  of.Format(L"%d", planned);
  return m_frame.RootMessage(rifle::kNextShotText, {shot, of});
}

CString RifleProjectorSession::TargetName() { return m_frame.RootMessage(rifle::kRifleTitleText, {}); }

double RifleProjectorSession::LastShotSeconds() {
  const CRifleShootingSession* session = Session();
  return session != nullptr ? session->Simulation().lastShot.record.shot.shotTime : 0.0;
}

ProjectorRifleSession::BallisticText RifleProjectorSession::Ballistics() {
  BallisticText text;
  const CRifleShootingSession* session = Session();
  if (session == nullptr) return text;
  const RifleShotGroup& last = session->Simulation().lastShot;
  // Made unsigned before the split, so the shift brings in no sign bits: id 70000 gives 4464 in
  // whole[2] and 1 in whole[3].
  const auto id = static_cast<std::uint32_t>(last.shotId);
  text.whole[0] = last.result.clicks1;
  text.whole[1] = last.result.clicks2;
  text.whole[2] = static_cast<int>(id & 0xFFFFu);
  text.whole[3] = static_cast<int>(id >> 16);
  text.real[0] = last.result.time;
  text.real[1] = last.elevation;
  for (int i = 0; i < 3; ++i) text.real[2 + i] = last.record.shot.gunDirection[i];
  text.real[5] = last.azimuth;
  return text;
}

bool RifleProjectorSession::AimPoint(double heightValue, double& u, double& v) {
  const CRifleShootingSession* session = Session();
  // The negated comparison turns away a NaN distance as well as zero and below. On every false
  // answer u and v keep the caller's values.
  if (session == nullptr || !(session->Simulation().targetDistance > 0)) return false;
  float hold[2] = {};
  session->Simulation().GetHoldOffset(hold, heightValue, 0);
  if (!std::isfinite(hold[1])) return false;
  u = hold[0];
  v = hold[1];
  return true;
}

double RifleProjectorSession::AimRatio() {
  const CRifleShootingSession* session = Session();
  if (session == nullptr) return 0;
  const CRifleSimulation& simulation = session->Simulation();
  return simulation.targetDistance > 0 ? simulation.targetDiameter / simulation.targetDistance : 0;
}
