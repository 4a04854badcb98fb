/*
 * Builds what the projector views need to draw a target's flight and results, and works out the
 * falls and aim points of its targets. OnRelease is the centre: it resets the views, asks the
 * engine for each used trap's positions, packs them into launch records, and connects the
 * shooter's scores and the practice target. ShooterScoreSource and GamePracticeTarget answer from
 * the live user and target instead of keeping figures. Slots 0 and 1 stand for game targets A and
 * B, a trap number above 0 marks a used slot, and an engine result of 0 means success.
 */
#include "app/frame_projector_launch.h"

#include <algorithm>
#include <cstdlib>

#include "app/frame_projector.h"
#include "data/gun_details.h"
#include "data/shot_group.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "modes/game_target.h"
#include "modes/rifle_simulation.h"
#include "modes/target_shapes.h"

namespace {
// Display modes: the result panels, and with them the side panel.
constexpr unsigned kProjectorResults = 0x1;
// Contains the results bit 0x1 as well, since the side panel comes only together with the results.
constexpr unsigned kProjectorResultsWithSide = 0x3;
constexpr std::uint16_t kDimAim = 0x40;
// The engine's request for a trap's position at a time of its flight.
constexpr std::uint16_t kPositionAtTime = 0;
// Also the shortest flight for which OnRelease asks for a second position; one of 0.05 seconds
// gets none.
constexpr double kSecondPositionSeconds = 0.1;

// On failure the array is left unwritten, so a caller must keep the returned flag beside it, as
// FlightPositions does.
bool FlightPositionAt(FrameForProjector& views, int trap, double seconds, float at[3]) {
  ClayPositionRecordEx record{};
  record.size = sizeof(ClayPositionRecordEx);
  record.position.time = static_cast<float>(seconds);
  record.position.mode = kPositionAtTime;
  if (views.ClayPositionEx(trap, record) != 0) return false;
  for (int i = 0; i < 3; ++i) at[i] = record.position.position[i];
  return true;
}
}  // namespace

// ---- the score source and the practice target --------------------------------------------------

bool ShooterScoreSource::UserName(CString& name) {
  // The caller's name is left as it was; only the result tells that there is no user.
  if (m_user == nullptr) return false;
  name = m_user->name;
  return true;
}

// Looked up again on each call, so a change of the user's group is followed. Null covers both no
// user and no group, and the callers below turn it into 0 or an empty round.
CShotGroup* ShooterScoreSource::Group() const { return m_user != nullptr ? m_user->FindShotGroup() : nullptr; }

int ShooterScoreSource::RoundCount() {
  CShotGroup* group = Group();
  return group != nullptr ? group->GetRoundCount() : 0;
}

ProjectorRound ShooterScoreSource::Round(int index) {
  CShotGroup* group = Group();
  const ShotGroupRound* round = group != nullptr ? group->GetRound(index) : nullptr;
  if (round == nullptr) return {};  // the current round before its first shot
  ProjectorRound summary;
  summary.score = round->hits;
  summary.shots = round->shots;
  summary.spread = round->spread;
  return summary;
}

int ShooterScoreSource::TotalScore() {
  CShotGroup* group = Group();
  return group != nullptr ? group->GetTotalScore() : 0;
}

int ShooterScoreSource::MaxScore() {
  CShotGroup* group = Group();
  if (group == nullptr) return 0;
  // The best single round, not the sum: rounds of 3, 7 and 5 hits give 7. Starting at 0 also
  // covers a group without rounds.
  int most = 0;
  for (int i = 0; i < group->GetRoundCount(); ++i) most = std::max(most, group->GetRound(i)->hits);
  return most;
}

double ShooterScoreSource::MaxSpread() {
  CShotGroup* group = Group();
  return group != nullptr ? group->GetLargestSpread() : 0;
}

bool GamePracticeTarget::HasHitZones() {
  const CTargetShapeSet* zones = m_target.GetHitModel();
  // A hit model with no shapes in it counts the same as no model.
  return zones != nullptr && zones->Count() > 0;
}

double GamePracticeTarget::Width() { return m_target.GetImageWidth(); }
double GamePracticeTarget::Height() { return m_target.GetImageHeight(); }

double GamePracticeTarget::AimX() {
  // GetAimPoint delivers both coordinates at once, so AimX and AimY each ask for the pair and
  // return their half. Without a hit model the point is 0, 0.
  double x = 0, y = 0;
  const CTargetShapeSet* zones = m_target.GetHitModel();
  if (zones != nullptr) zones->GetAimPoint(x, y);
  return x;
}

double GamePracticeTarget::AimY() {
  double x = 0, y = 0;
  const CTargetShapeSet* zones = m_target.GetHitModel();
  if (zones != nullptr) zones->GetAimPoint(x, y);
  return y;
}

void GamePracticeTarget::Draw(std::vector<ProjectorStep>& steps, PixelRect& rect) {
  // Its frame at time 0, fitted with its aspect kept, half opaque, with its hit zones.
  constexpr unsigned kPracticeFlags = 0x390000;
  m_view.DrawGameTarget(&steps, nullptr, 0, &m_target, &rect, 0, kPracticeFlags);
}

// ---- the launch record --------------------------------------------------------------------------

ProjectorLaunch MakeProjectorLaunch(int trap, const FlightPositions& positions, double flightSeconds) {
  ProjectorLaunch launch;
  launch.trap = trap;
  for (int i = 0; i < 3; ++i) {
    // The start is taken without a look at its flag, so the caller must already have obtained it;
    // OnRelease skips a trap whose start fails.
    launch.start[i] = positions.startAt[i];
    // A flight shorter than a tenth of a second has no second position: its start stands in.
    launch.second[i] = positions.second ? positions.secondAt[i] : positions.startAt[i];
    // For a flight time of 0 both later positions are missing, and start, second and end coincide.
    launch.end[i] = positions.end ? positions.endAt[i] : positions.startAt[i];
  }
  launch.size = kProjectorClaySize;
  launch.time = flightSeconds;
  return launch;
}

bool AimRecordOfPerfectShot(std::uint16_t result, const PerfectShotPoint& point, ProjectorAimRecord& aim) {
  // Cleared first so that nothing survives from the record's earlier use. On an error the two
  // markers make the record itself show that it holds no point.
  aim = ProjectorAimRecord();
  // Error 12: no shot reaches the clay; any other error gives no point either.
  if (result != 0) {
    aim.flag = 0xFF;
    aim.grade = 255;
    return false;
  }
  aim.u = point.lateral;
  aim.v = point.height;
  aim.flag = point.onCeiling;
  // Only the one bit is kept, so the grade is 0 or 0x40: a status of 0x41 gives 0x40.
  aim.grade = static_cast<std::uint8_t>(point.status & kDimAim);
  return true;
}

// ---- the steps ------------------------------------------------------------------------------------

CGameTarget* ProjectorLaunchSteps::GameTarget(int index) {
  // Any index other than 1 means target A. The result is null for an empty slot and also for a
  // rule that is not a game target, so callers test it.
  GameRule* rule = index == 1 ? m_frame.Cycle().gameTargetB : m_frame.Cycle().gameTargetA;
  return rule != nullptr ? rule->AsGameTarget() : nullptr;
}

void ProjectorLaunchSteps::PrepareGameTargets(bool keep) { m_port.PrepareGameTargets(keep); }

void ProjectorLaunchSteps::ClearGameTargets() { m_port.ClearGameTargets(); }

void ProjectorLaunchSteps::ComputeShotSpread() { m_port.ComputeShotSpread(); }

void ProjectorLaunchSteps::ShowNewLayout() {
  const bool window = m_window.Exists();
  // Done before the modes and targets are set, so these go onto a view already free of the old
  // layout.
  if (window) m_port.ResetForLayout();
  // A practical layout's result panels on every view from the start, not from its first release.
  const unsigned mode = (m_frame.Layout().PlayOptions() & layout::kPractical) != 0 ? kProjectorResults : 0;
  m_port.SetDisplayModes(mode, mode);
  // Every view (the pane's too) takes the new round's targets; each one's trap extent (the shot
  // spread) first.
  m_port.PrepareGameTargets(false);
  if (window) m_frame.RefreshProjectorTargets();
}

void ProjectorLaunchSteps::OnUserLeaving(CUserDetails& user) {
  // m_scores refers to the user by pointer and can be asked for scores later, so it must let go
  // before the user is gone. Another user leaving changes nothing.
  if (m_scores.User() == &user) m_scores.SetUser(nullptr);
}

void ProjectorLaunchSteps::OnRelease() {
  m_port.ResetForLaunch(m_app.ProjectionRestartInterval > 0);
  // Each set trap's flight, with its game target standing at the start.
  const int traps[2] = {m_frame.Cycle().trapA, m_frame.Cycle().trapB};
  // With traps 3 and 0 and a flight of 2.5 seconds, slot 0 gets positions at 0, 0.1 and 2.5
  // seconds and slot 1 is skipped. The slot number goes along with each flight, so an empty slot 0
  // does not move trap B into its place.
  for (int slot = 0; slot < 2; ++slot) {
    const int trap = traps[slot];
    if (trap <= 0) continue;
    const double seconds = m_frame.FlightTime(slot);
    FlightPositions at;
    at.start = FlightPositionAt(m_frame, trap, 0.0, at.startAt);
    if (!at.start) continue;  // the engine has no flight for the trap: nothing to show
    if (seconds >= kSecondPositionSeconds)
      at.second = FlightPositionAt(m_frame, trap, kSecondPositionSeconds, at.secondAt);
    // The time is tested first, so a flight time of 0 sends no request and the record ends where
    // it starts.
    at.end = seconds > 0 && FlightPositionAt(m_frame, trap, seconds, at.endAt);
    m_port.PrepareFlight(slot, MakeProjectorLaunch(trap, at, seconds), GameTarget(slot));
  }
  m_port.SetScoreCounts(m_frame.Cycle().currentTarget, false);
  const bool practical = (m_frame.Layout().PlayOptions() & layout::kPractical) != 0;
  // The side panel's bit is in the first argument only; ShowPracticalResults later passes it in
  // both.
  m_port.SetDisplayModes(practical ? kProjectorResultsWithSide : 0, practical ? kProjectorResults : 0);
  // Set before the source is handed over, so the first question put to it already concerns this
  // shooter. No current user is allowed and reads as zero scores.
  m_scores.SetUser(m_frame.CurrentUser());
  const LayoutTarget* record = m_frame.Layout().GetTarget(m_frame.Cycle().currentTarget);
  const CString name = record != nullptr ? CString(record->name) : CString();
  m_port.SetScoreSource(&m_scores, name.GetString());
  CGameTarget* practice = GameTarget(0);
  // Null is passed in every other case, so that a practice target from an earlier release does not
  // stay.
  m_port.SetPracticeTarget(practical && practice != nullptr && practice->GetHitModel() != nullptr ? practice : nullptr);
}

void ProjectorLaunchSteps::LoadTrapPictures() { m_port.LoadTrapImages(); }

void ProjectorLaunchSteps::MarkGameTargetsEnded() {
  // There is no test for a hit: each slot with a game target gets the same mark that
  // MarkGameTargetHit gives to one.
  for (int slot = 0; slot < 2; ++slot) {
    if (CGameTarget* target = GameTarget(slot)) m_port.MarkTargetHit(slot, target);
  }
}

// The same call as in OnRelease, but with true, once the target has shots to show.
void ProjectorLaunchSteps::ShowTargetShots() { m_port.SetScoreCounts(m_frame.Cycle().currentTarget, true); }

void ProjectorLaunchSteps::ShowPracticalResults() {
  m_port.SetDisplayModes(kProjectorResultsWithSide, kProjectorResultsWithSide);
}

void ProjectorLaunchSteps::MarkGameTargetHit(int slot) {
  CGameTarget* target = GameTarget(slot);
  if (target != nullptr) m_port.MarkTargetHit(slot, target);
}

void ProjectorLaunchSteps::RefreshAfterStandScale() {
  m_frame.RefreshProjectorTargets();
  m_port.PrepareGameTargets(false);
  // Comes last, because the two steps before it change what the views draw.
  m_port.RedrawUnblanked();
}

void ProjectorLaunchSteps::ShowWind() {
  if (!m_window.Exists()) return;
  if (m_app.WindSpeedMax > 0) {
    double speed = 0, direction = 0;
    m_port.CurrentWind(speed, direction);
    // The cast drops the fraction of the direction: 271.9 becomes 271.
    m_port.SetWind(true, speed, static_cast<int>(direction));
  } else {
    // Nothing shown.
    m_port.SetWind(false, 5.0, 0);
  }
}

int ProjectorLaunchSteps::CountFallingTargets() {
  int falling = 0;
  for (int index = 0; index < 2; ++index) {
    const CGameTarget* target = GameTarget(index);
    if (target != nullptr && target->IsFalling()) ++falling;
  }
  return falling;
}

bool ProjectorLaunchSteps::HitGameTarget(int index, int trap, float hitSeconds, const ShotRecord* shot,
                                         std::uint16_t& error) {
  // The result tells whether there is a game target at this index, not whether the fall worked;
  // the caller must look at error too. For a target that drops on the spot error is not written
  // and keeps the caller's value.
  CGameTarget* target = GameTarget(index);
  if (target == nullptr) return false;
  double fallSeconds = 0;
  // A target without a fall picture ("*") drops where it was hit.
  if (target->GetFallImageName() != L"*") {
    FallingBirdRecord fall{};
    fall.size = sizeof(FallingBirdRecord);
    // Stands in when the hit comes without a shot: the engine then gets a zeroed record.
    const ShotRecord none{};
    error = m_port.FallingBird(trap, shot != nullptr ? *shot : none, fall);
    // Leaves before Fall, so when the engine fails the target is not set falling.
    if (error != 0) return true;
    // landingTime counts from the hit and is added to it: a hit at 1.2 seconds with 0.8 to land
    // gives Fall(1.2, 2.0).
    fallSeconds = fall.landingTime;
  }
  target->Fall(hitSeconds, hitSeconds + fallSeconds);
  return true;
}

void ProjectorLaunchSteps::EndGameTargets(unsigned finishedMask) {
  const int traps[2] = {m_frame.Cycle().trapA, m_frame.Cycle().trapB};
  for (int index = 0; index < 2; ++index) {
    // Bit 0 of the mask is A and bit 1 is B. A mask of 1 passes over A; B is taken down if its
    // start delay is above 0 and its trap is set.
    const CGameTarget* target = GameTarget(index);
    // A target still out when the target ended: the unit takes it down.
    if (target != nullptr && (finishedMask & (1u << index)) == 0 && target->GetStartDelay() > 0 && traps[index] > 0)
      m_port.SimHitTarget(traps[index]);
  }
}

FlightGun FlightGun::Of(const CGunDetails* gun) {
  // The values are copied so that a flight can compute aim points without going back to the gun
  // object. Without a gun the copy is returned as constructed.
  FlightGun copy;
  if (gun == nullptr) return copy;
  copy.present = true;
  copy.type = gun->GunType;
  // Barrels are numbered from 1 but stored from 0, so barrel 2 lands in barrels[1].
  for (int barrel = 1; barrel <= 2; ++barrel) gun->FillShotParameters(copy.barrels[barrel - 1], barrel, 0.0);
  return copy;
}

bool ProjectorLaunchSteps::AimPoint(const FlightGun& gun, ProjectorConversions& wall, int trap, int barrel,
                                    double seconds, const float* position, ProjectorAimRecord& aim) {
  // This exit leaves aim untouched, whereas the failures further on clear it first.
  if (!gun.present || trap <= 0) return false;
  if (gun.type != gun::kShotgun) return RifleAimPoint(wall, trap, seconds, position, aim);
  // A copy, because the shot time differs from call to call while the gun's records serve the
  // whole flight. Any barrel other than 1 takes the second record.
  ShotRecord shot = gun.barrels[barrel == 1 ? 0 : 1];
  shot.shotTime = static_cast<float>(seconds);
  PerfectShotPoint point{};
  const std::uint16_t result = m_port.PerfectShot(trap, shot, point);
  return AimRecordOfPerfectShot(result, point, aim);
}

bool ProjectorLaunchSteps::RifleAimPoint(ProjectorConversions& wall, int trap, double seconds, const float* position,
                                         ProjectorAimRecord& aim) {
  aim = ProjectorAimRecord();
  if (position == nullptr) return false;  // no sample of the clay: nothing to aim at
  // Starts as the clay's own position and stays so when there is no simulation or it reports an
  // error; the aim then lies on the clay itself.
  float at[3] = {position[0], position[1], position[2]};
  // The rifle simulation moves the point to where its bullet meets the target.
  if (m_frame.RifleSimulation() != nullptr) {
    const float sample[4] = {at[0], at[1], at[2], static_cast<float>(seconds)};
    float impact[3];
    if (m_frame.RifleSimulation()->ComputeImpactPoint(m_frame.RifleShots(), trap, sample, impact) == 0)
      for (int i = 0; i < 3; ++i) at[i] = impact[i];
  }
  ProjectRecord record{};
  for (int i = 0; i < 3; ++i) record.point[i] = at[i];
  // Turns the room position into the wall's coordinates. If that fails, aim remains cleared from
  // the start of the method.
  if (wall.Project(trap, record) != 0) return false;
  aim.u = record.u;
  aim.v = record.v;
  return true;
}
