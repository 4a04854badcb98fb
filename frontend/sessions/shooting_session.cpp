/*
 * Supplies the default behaviour of a shooting session. Many methods just return the neutral
 * answer that leaves a step to the frame, and the rest do their work through the frame pointer.
 * Attach or Start must have set that pointer before the distance, speed, message or upload methods
 * run, since they use it without a test. ShowTargetDistances also stores the distances that the
 * getters return later.
 */
#include "sessions/shooting_session.h"

#include <cmath>

#include "common/json/json.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/units.h"
#include "sessions/score_upload.h"

namespace {

constexpr int kNoHitMessage = 430;

}  // namespace

// Copies the shooter's values out of the user record. For a null user it returns false and leaves
// values as it was.
bool ShooterValuesOf(CUserDetails* user, ShooterValues& values) {
  if (user == nullptr) return false;
  values.user = user;
  values.id = user->UserID;
  values.name = user->name;
  values.eyeHeight = user->eyeHeight;
  values.onlineScores = user->OnlineScores;
  values.email = user->Email;
  return true;
}

// Only the frame is stored here; option has an effect only in an override.
void CShootingSession::Attach(SessionFrame* owner, int option) { frame = owner; }

WindowHandle CShootingSession::GetPanelWindow() { return nullptr; }

int CShootingSession::UsesCustomSidebar() { return 0; }

int CShootingSession::Start(SessionFrame* owner) {
  // Bit 0 of the check refuses the start: a result of 3 gives -1, a result of 2 gives 0. The frame
  // is stored either way.
  frame = owner;
  // The frame has shown its warning when the current target's flight data is missing.
  return (frame->CheckFlightData() & 1) != 0 ? -1 : 0;
}

void CShootingSession::OnStopped(SessionFrame* owner) {}

int CShootingSession::PrepareTrap(int trap, const LayoutTarget* target, int flags) {
  frame->PrepareTrapInEngine(trap, target, flags, this);
  // Nonzero lets the preparation go on.
  return 1;
}

int CShootingSession::AdjustLaunch(LaunchRecord* launch) { return 0; }

int CShootingSession::OnGunParametersSet(const ShotRecord* barrels) { return 0; }

void CShootingSession::ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA, int trapB) {
  const bool yards = frame->Settings().ImperialMeasures != 0;
  double standPosition[3] = {};
  double trapPosition[3] = {};
  // These values stand when a position can't be found: 0 for the first distance, -1 for a second
  // trap that does not exist.
  distanceA = 0;
  distanceB = -1.0;
  if (frame->GetStationPosition(layout, station, standPosition) &&
      frame->GetTrapPosition(layout, trapA, trapPosition)) {
    distanceA = RoomDistance(standPosition, trapPosition);
    if (yards) {
      distanceA /= kMetresPerYard;
    }
  }
  // Trap numbers start at 1 here, so anything lower means a single target, and distanceB keeps its
  // -1.
  if (trapB < 1) {
    frame->ShowTargetDistances(distanceA, -1.0);
    return;
  }
  // From here on there is a second trap, so a position that can't be found shows as 0 and not as
  // -1.
  distanceB = 0;
  if (frame->GetTrapPosition(layout, trapB, trapPosition)) {
    distanceB = RoomDistance(standPosition, trapPosition);
    if (yards) {
      distanceB /= kMetresPerYard;
    }
  }
  frame->ShowTargetDistances(distanceA, distanceB);
}

int CShootingSession::BeginTarget(CString* status) { return 0; }

double CShootingSession::GetTargetSpeed() { return frame->Settings().ClaySpeed; }

int CShootingSession::CountdownTick() { return 0; }

int CShootingSession::SelectNextTarget() { return -1; }

int CShootingSession::Release() { return -1; }

int CShootingSession::OnEngineEvent(int type, SimShotRecord* event) { return -1; }

int CShootingSession::EvaluateShot(SimShotRecord* event, ShotRecord* shot) { return 0; }

int CShootingSession::FilterDisplayFlags(int flags) { return flags; }

int CShootingSession::ScoreTarget(int shotsFired, int kills, int* counted) { return 0; }

int CShootingSession::ChargeTarget(int flights) { return 0; }

CString CShootingSession::GetNoHitText() { return frame->RootMessage(kNoHitMessage, {}); }

bool CShootingSession::AdvanceTarget() { return true; }

void CShootingSession::OnFinished(int score, int standScore, int flags) {}

void CShootingSession::OnTargetAbort() {}

bool CShootingSession::ConfirmChange() { return true; }

const LayoutTarget* CShootingSession::GetStationName() { return nullptr; }

CShotLog* CShootingSession::GetShotLog() { return nullptr; }

void CShootingSession::SetSightAdjustment(double x, double y) {}

int CShootingSession::OnFrameEvent(int code, void* data) { return 0; }

void CShootingSession::UploadScore() {
  CJsonHelper json;
  ScoreUpload::BuildSessionUpload(*frame, json);
  frame->PostScoreUpload(json);
}

int CShootingSession::OnAttached() { return 0; }

void CShootingSession::OnStepTimer() {}

void CShootingSession::NotifyPanel(int code, int value) {
  // The call is virtual, so an override's panel gets the message. With this class's null panel, or
  // before a frame is set, nothing is sent.
  WindowHandle panel = GetPanelWindow();
  if (panel != nullptr && frame != nullptr) {
    frame->SendPanelNotification(panel, code, value);
  }
}

int CShootingSession::ScoredTargetsValue(int targetsScored, int score) {
  // The mask keeps a negative score out of the upper half: -1 fills only the low 16 bits. 25
  // targets with a score of 23 give 25 * 65536 + 23 = 1638423.
  const unsigned value = (static_cast<unsigned>(targetsScored) << 16) | (static_cast<unsigned>(score) & 0xFFFFu);
  return static_cast<int>(value);
}
