/*
 * Turns a gun's two barrels into fixed-offset binary records, and runs the modal commands that
 * change shooters, guns and release settings. A command checks its preconditions or asks a
 * password, runs a dialog through a port, and acts on the answer, where result 1 means OK.
 * Accepted changes go into the shared application data; edits to users and guns are then saved to
 * the users file. The frame keeps the current user and gun, so commands that change them hand the
 * pair back to it, and those that disturb a target select, relaunch or arm it again afterwards.
 */
#include "app/current_objects.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/target_cycle.h"
#include "data/gun_details.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/equipment.h"

namespace {

// The width written is that of T, so callers cast to the exact field type first. Copying bytes
// lets a field sit at any alignment; the offset is not checked against the record's size.
template <typename T>
void Put(std::uint8_t* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// Record fields are 4-byte floats while the gun's data is double; passing a double straight to Put
// would write 8 bytes and run over the next field.
void PutFloat(std::uint8_t* record, std::size_t offset, double value) {
  Put(record, offset, static_cast<float>(value));
}

// One barrel into one record; false when its choke key is not in the table.
bool WriteBarrel(std::uint8_t* record, const GunBarrel& barrel, int barrelNumber, double lateralAngle,
                 const CAppData& app) {
  namespace sp = shot_parameters;
  const ChokeRecord* choke = app.FindChokeByKey(barrel.choke);
  // Taken before the fallback below, so the answer still reports the missing key once the first
  // choke stands in. With an empty table choke stays null and the four pattern fields become 0.
  const bool known = choke != nullptr;
  if (!known && !app.chokes.empty()) choke = app.chokes.front().get();
  Put(record, sp::kSize, static_cast<std::uint32_t>(kShotParameterRecordSize));
  Put(record, sp::kTime, std::uint32_t{0});
  PutFloat(record, sp::kVelocity, barrel.velocity);
  PutFloat(record, sp::kPatternDistance1, choke ? choke->distance1 : 0.0);
  PutFloat(record, sp::kPatternDistance2, choke ? choke->distance2 : 0.0);
  PutFloat(record, sp::kPatternDiameter1, choke ? choke->pattern1 : 0.0);
  PutFloat(record, sp::kPatternDiameter2, choke ? choke->pattern2 : 0.0);
  PutFloat(record, sp::kCoreFraction, 0.5);
  double pellets = 0, mass = 0, radius = 0, strike = 0;
  const int w = barrel.shotWeight;
  const int s = barrel.shotSize;
  if (w >= 0 && static_cast<std::size_t>(w) < app.shotLoads.size()) {
    // shotWeight picks the load, and shotSize picks both the count within that load and the entry
    // in the pellet table. Each index is checked separately: a valid load with an invalid size
    // still gives its mass, with pellet count, radius and strike factor 0.
    const ShotLoadRecord& load = *app.shotLoads[static_cast<std::size_t>(w)];
    if (s >= 0 && static_cast<std::size_t>(s) < load.counts.size()) pellets = load.counts[static_cast<std::size_t>(s)];
    mass = load.loadWeight / 1000.0;
  }
  if (s >= 0 && static_cast<std::size_t>(s) < app.pellets.size()) {
    // Halves the diameter and divides by 1000 in one step: 2.4 becomes a radius of 0.0012. The
    // load weight is scaled by 1000 likewise, 28 becoming 0.028.
    radius = app.pellets[static_cast<std::size_t>(s)]->diameter / 2000.0;
    strike = app.pellets[static_cast<std::size_t>(s)]->secondValue;
  }
  PutFloat(record, sp::kPelletCount, pellets);
  PutFloat(record, sp::kLoadMass, mass);
  PutFloat(record, sp::kPelletRadius, radius);
  PutFloat(record, sp::kStrikeFactor, strike);
  PutFloat(record, sp::kAngleRange, 20.0);
  PutFloat(record, sp::kElevation, barrel.poiAngle);
  // Must stay 16 bits wide: the field begins at byte 62, directly after the two-byte plate marker
  // at 60.
  Put(record, sp::kBarrel, static_cast<std::int16_t>(barrelNumber));
  Put(record, sp::kCentreX, std::uint32_t{0});
  Put(record, sp::kCentreY, std::uint32_t{0});
  PutFloat(record, sp::kLateral, lateralAngle);
  return known;
}

}  // namespace

unsigned WriteShotParameterRecords(std::uint8_t* records, const CGunDetails& gun, const CAppData& app) {
  unsigned unknown = 0;
  const int first = gun.FirstFireBarrel;
  for (int b = 1; b <= 2; ++b) {
    std::uint8_t* record = records + (b - 1) * kShotParameterRecordSize;
    // Swaps 1 and 2, so FirstFireBarrel has to be one of them. With 2, record 1 holds barrel 1's
    // data under number 2, and record 2 holds barrel 2's data under number 1.
    const int number = b == 1 ? first : 3 - first;
    if (!WriteBarrel(record, gun.Barrel(b), number, gun.horizontalPoiAngle[b - 1], app)) unknown |= 1u << (b - 1);
  }
  if (gun.BarrelConfiguration == gun::kSingleBarrel) {
    // Runs after the loop because it needs the finished record 1. All 248 bytes are copied, so
    // record 2 also takes over the barrel number and the fields not written from the gun.
    std::memcpy(records + kShotParameterRecordSize, records, kShotParameterRecordSize);
    // The copied barrel is the only one shot.
    if (unknown & 1u)
      unknown |= 2u;
    else
      unknown &= ~2u;
  }
  // If only barrel 2's choke is unknown, a two-barrel gun answers 2 and a single-barrel gun 0.
  return unknown;
}

// Builds both records in a zeroed buffer and copies one out, so the caller's whole record is
// replaced and fields the gun does not own become 0. Any barrel other than 2 counts as 1.
void WriteTestPlateRecord(std::uint8_t* record, const CGunDetails& gun, int barrel, const CAppData& app) {
  std::uint8_t records[kShotParameterRecordsSize] = {};
  WriteShotParameterRecords(records, gun, app);
  const int b = barrel == 2 ? 2 : 1;
  std::memcpy(record, records + (b - 1) * kShotParameterRecordSize, kShotParameterRecordSize);
  // The marker and number go in after the copy, which would overwrite them. The copied number
  // follows the firing order, whereas the plate needs the barrel asked for.
  Put(record, shot_parameters::kPlateMarker, std::int16_t{24});
  Put(record, shot_parameters::kBarrel, static_cast<std::int16_t>(b));
}

CString UnknownChokeWarning(const CGunDetails& gun) {
  CString text;
  text.Format(
      L"The choke of the gun \"%ls\" is not in the choke table: its shots use the first choke of the table. "
      L"Edit the gun to choose its choke.",
      gun.name.GetString());
  return text;
}

// ---- the shooter, gun and release commands ----------------------------------------------------

FrameShooterCommands::FrameShooterCommands(FrameForShooterCommands& frame, CAppData& app, CurrentObjectsPort& port,
                                           UserCommandsPort& users, SoundMeterPort& soundMeter)
    : m_frame(frame), m_app(app), m_port(port), m_users(users), m_soundMeter(soundMeter) {}

// An empty microphoneId selects the unit's own release: its threshold is stored and sent, and
// MicrophoneThreshold keeps its old value. Otherwise unitThreshold is ignored and 200 is sent in
// its place.
void FrameShooterCommands::SetAcousticRelease(const CString& microphoneId, int unitThreshold, int microphoneThreshold) {
  CAppData& app = m_app;
  app.MicrophoneId = microphoneId;
  // With a microphone the unit's own acoustic release stays out of the way.
  app.ARThreshold = microphoneId.IsEmpty() ? unitThreshold : 200;
  m_port.SendAcousticThreshold(app.ARThreshold);
  if (microphoneId.IsEmpty()) return;
  app.MicrophoneThreshold = microphoneThreshold;
  m_port.StartSoundLevelMeter(app.MicrophoneId, app.MicrophoneThreshold);
}

void FrameShooterCommands::OnAlignMuzzle() {
  CurrentObjectsPort& port = m_port;
  CAppData& app = m_app;
  if (!port.IsSimulatorReady()) return;
  // Stopped only once the simulator is known to be ready, so the early return has nothing to
  // restore. Every later path reaches the restart at the end.
  port.KillFrameTimer(47);
  // The walk's launches would take the unit from the dialog.
  m_frame.StopWalk();
  CUserDetails* const user = m_frame.CurrentUser();
  if (m_frame.CurrentGun() != nullptr) {
    CGunDetails& gun = *m_frame.CurrentGun();
    // Both flags are read once, before the dialog, so the clean-up after it takes the branch that
    // matches the preparation.
    const bool running = m_frame.SessionRunning();
    const bool standAlone = !running && m_frame.SessionMode() != 5;
    // The dialog's shots come as fast as the shooter likes: the gun's no-fire time waits.
    const std::uint32_t noFireTime = gun.NoFireTime;
    gun.NoFireTime = 0;
    m_frame.SyncGunNoFireTime();
    port.KillFrameTimer(32);
    if (!standAlone) port.SimStop(22);
    if (user != nullptr) user->shootingPosition = L'S';
    if ((app.ArcadeOptions & 1u) != 0 && standAlone && app.MuzzleAlignOptions == 0) {
      // The arcade lasers show the targets: their anchor errors as the dialog opens.
      m_frame.UpdateAnchorErrors();
    } else if (app.MuzzleAlignOptions == 1) {
      m_frame.ApplyGunParameters(user, &gun, nullptr);
      m_frame.SetSimulatorEnvironment(&gun, user ? user->GetEyeHeight(true) : 0.0);
    }
    const MuzzleAlignmentAnswer answer = port.RunAlignMuzzle(gun, standAlone);
    // Restored before the answer is looked at, so Cancel also brings the no-fire time back; the
    // second sync passes it on as the first passed on the 0.
    gun.NoFireTime = noFireTime;
    m_frame.SyncGunNoFireTime();
    // A cancelled dialog changes nothing: neither the gun, the shooter nor the users file.
    if (answer.result == 1) {
      app.environment.muzzleAngles[0] = static_cast<float>(answer.x);
      app.environment.muzzleAngles[1] = static_cast<float>(answer.y);
      app.ApplyCalibrationDefaults();
      gun.muzzleAligned = true;
      // The calibration block holds the 16 alignment bytes followed by x and y as floats in bytes
      // 16 to 23, so it must have room for at least 24 bytes.
      std::memcpy(gun.muzzleCalibration, answer.alignment, sizeof answer.alignment);
      const float offsets[2] = {static_cast<float>(answer.x), static_cast<float>(answer.y)};
      std::memcpy(gun.muzzleCalibration + sizeof answer.alignment, offsets, sizeof offsets);
      gun.muzzleAdjustment[0] = answer.x;
      gun.muzzleAdjustment[1] = answer.y;
      if (user != nullptr) {
        user->muzzleAlignment[0] = answer.x;
        user->muzzleAlignment[1] = answer.y;
      }
      port.SaveUsersFile();
    }
    if (!standAlone) {
      m_frame.ArmArcadeShooting(0);
      m_frame.RelaunchCurrentTarget();
    } else {
      m_frame.ArmArcadeShooting(m_frame.StopMotionShown() ? 0 : 2);
      // The aligned muzzle moves where the traps' lasers fall.
      m_frame.UpdateAnchorErrors();
    }
  }
  // The interval is in seconds and the timer takes milliseconds: 5 gives 5000. Zero or a negative
  // interval leaves the timer off.
  if (app.ProjectionRestartInterval > 0)
    port.StartFrameTimer(47, static_cast<unsigned>(app.ProjectionRestartInterval) * 1000u);
}

void FrameShooterCommands::OnAutoReleaseSettings() {
  CAppData& app = m_app;
  const double remembered = app.AutoReleaseInterval;
  // Auto-release pauses while the dialog is up.
  if (remembered > 0) {
    m_port.KillFrameTimer(32);
    // The sign marks the pause while keeping the value: 3.5 is held as -3.5. A setting that is
    // already 0 or negative is left as it is.
    app.AutoReleaseInterval = -remembered;
  }
  // The dialog shows the setting as it was, not its paused form.
  const AutoReleaseAnswer answer = m_port.RunAutoRelease(m_frame.IsCommandChecked(32994), remembered);
  if (answer.result == 1) {
    app.AutoReleaseOverride = answer.override;
    app.AutoReleaseSound = answer.sound;
    app.AutoReleaseInterval = answer.interval;
    app.TargetDistanceSound = answer.distanceSound;
    m_frame.CheckCommand(32994, answer.demonstration);
  } else {
    // Undoes the negation; without this a cancelled dialog would leave auto-release paused.
    app.AutoReleaseInterval = remembered;
  }
  if (m_frame.SessionRunning())
    m_frame.RelaunchCurrentTarget();
  else
    m_frame.ArmArcadeShooting(2);
}

// The meter listens to no call while the dialog runs its own; on OK it starts again on the
// chosen microphone.
void FrameShooterCommands::OnVoiceReleaseSettings() {
  m_port.KillFrameTimer(32);
  m_soundMeter.Arm(0, 0);
  const VoiceReleaseAnswer answer = m_port.RunVoiceReleaseSetup();
  if (answer.result == 1) SetAcousticRelease(answer.microphoneId, answer.unitThreshold, answer.microphoneThreshold);
  if (m_frame.SessionRunning())
    m_frame.RelaunchCurrentTarget();
  else
    m_frame.ArmArcadeShooting(2);
}

// ---- the user and gun commands ----

void FrameShooterCommands::OnAddUser() {
  if (m_users.AskPassword(UserCommandsPort::Password::kLevel1) != 1) return;
  // The dialog edits a user that is not yet in the list, so leaving early simply destroys it.
  auto user = std::make_unique<CUserDetails>(m_app, CString());
  const UserCommandsPort::UserAnswer answer = m_users.RunUserDialog(*user, false);
  if (answer.result != 1 || !m_app.users) return;  // the new user is dropped
  // Add takes ownership and leaves the local pointer empty, so the access record must be written
  // through the returned pointer. The new user is not made current.
  CUserDetails* added = m_app.users->Add(std::move(user));
  m_app.users->SaveToFile(m_app.usersFile);
  m_users.WriteUserRecord(*added, answer.password, answer.level);
  m_users.RefreshShooterLines();
}

void FrameShooterCommands::OnAddGun(int kind) {
  if (m_frame.CurrentUser() == nullptr) return;
  if (m_users.AskPassword(UserCommandsPort::Password::kUser) != 1) return;
  auto gun = std::make_unique<CGunDetails>(m_app, kind);
  if (m_users.RunGunDialog(*gun, true) != 1) {
    // Cancel drops the new gun but still applies the current pair again.
    m_frame.SetShooter(m_frame.CurrentUser(), m_frame.CurrentGun(), 5);
    return;
  }
  CGunDetails* added = m_frame.CurrentUser()->guns.Add(std::move(gun));
  if (m_app.users) m_app.users->SaveToFile(m_app.usersFile);
  m_frame.SetShooter(m_frame.CurrentUser(), added, 5);
  m_users.RefreshShooterLines();
}

void FrameShooterCommands::OnEditGun() {
  // Without a gun there is nothing to edit.
  if (m_frame.CurrentGun() == nullptr) return;
  if (m_users.AskPassword(UserCommandsPort::Password::kUser) != 1) return;
  // The dialog works on the current gun itself, not on a copy, so the pair is applied again after
  // either answer; only OK saves the file.
  if (m_users.RunGunDialog(*m_frame.CurrentGun(), false) == 1) {
    if (m_app.users) m_app.users->SaveToFile(m_app.usersFile);
    m_frame.SetShooter(m_frame.CurrentUser(), m_frame.CurrentGun(), 5);
    m_users.RefreshShooterLines();
  } else {
    m_frame.SetShooter(m_frame.CurrentUser(), m_frame.CurrentGun(), 5);
  }
}

void FrameShooterCommands::OnManageUsers(bool ownDetailsOnly) {
  // Tested before anything is stopped, so a session that refuses changes keeps its target running.
  if (m_frame.SessionRefusesChange()) return;
  m_frame.StopTarget();
  if (m_users.AskPassword(UserCommandsPort::Password::kUser) != 1) return;
  if (!ownDetailsOnly && m_users.MayManageAllUsers()) {
    m_users.RunManageUsers();
  } else {
    if (m_frame.CurrentUser() == nullptr) return;
    const UserCommandsPort::UserAnswer answer = m_users.RunUserDialog(*m_frame.CurrentUser(), false);
    if (answer.result != 1) return;
    // An access record that already exists is not written again here.
    if (!m_users.HasUserRecord(*m_frame.CurrentUser()))
      m_users.WriteUserRecord(*m_frame.CurrentUser(), answer.password, answer.level);
  }
  if (m_app.users) m_app.users->SaveToFile(m_app.usersFile);
  // Users may have left the list: the frame's pointers go to users it still holds.
  const bool stillListed = m_app.users && m_app.users->Contains(m_frame.CurrentUser());
  m_frame.KeepShooterInList();
  // Only a user who stayed in the list is made to have a gun. If that fails the command ends
  // without applying the pair, though the users file has already been saved.
  if (stillListed && m_frame.EnsureUserHasGun() == 0) return;
  m_frame.SetShooter(m_frame.CurrentUser(), m_frame.CurrentGun(), 5);
  m_users.RefreshShooterLines();
}

void FrameShooterCommands::OnSelectUser() {
  const UserCommandsPort::SelectedShooter chosen = m_users.RunSelectUser();
  if (chosen.result != 1 || chosen.user == nullptr) return;
  // Only sets the pointers, so the steps below apply the pair themselves: gun parameters, then
  // both views' environments, then the target stopped and selected again. The null check above is
  // what allows CurrentUser() to be dereferenced.
  m_frame.SetCurrentShooter(chosen.user, chosen.gun);
  m_users.RefreshShooterLines();
  m_frame.ApplyGunParameters(m_frame.CurrentUser(), m_frame.CurrentGun(), nullptr);
  const double eye = m_frame.CurrentUser()->eyeHeight;
  m_frame.SetMainViewEnvironment(m_frame.CurrentGun(), eye);
  m_frame.SetSimulatorEnvironment(m_frame.CurrentGun(), eye);
  m_frame.StopTarget();
  m_frame.SelectTarget(m_frame.CurrentTarget(), -1);
}

void FrameShooterCommands::OnEditSquads() {
  if (m_users.RunEditSquads() == 1) m_users.RefreshShooterLines();
}

void FrameShooterCommands::OnEditEquipment(bool chokes, int preselect) {
  if (m_users.AskPassword(UserCommandsPort::Password::kAdministrator) != 1) return;
  const int result = chokes ? m_users.RunEditChokes(preselect) : m_users.RunEditClays(preselect);
  if (result != 1) return;
  // The same test as standAlone in OnAlignMuzzle: outside a session the current target is selected
  // again, otherwise it is relaunched. A cancelled editor leaves the target alone.
  if (!m_frame.SessionRunning() && m_frame.SessionMode() != 5)
    m_frame.SelectTarget(m_frame.CurrentTarget(), -1);
  else
    m_frame.RelaunchCurrentTarget();
}
