#include "app/current_objects.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/frame_core.h"
#include "app/frame_training.h"
#include "data/gun_details.h"
#include "data/multi_shooter_training.h"
#include "data/user_details.h"
#include "foundation/app_data.h"
#include "foundation/app_platform.h"
#include "foundation/equipment.h"
#include "modes/rifle_simulation.h"
#include "sessions/active_squad.h"
#include "sessions/shooting_session.h"

namespace {

template <typename T>
void Put(std::uint8_t* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

void PutFloat(std::uint8_t* record, std::size_t offset, double value) {
  Put(record, offset, static_cast<float>(value));
}

// One barrel into one record; false when its choke key is not in the table.
bool WriteBarrel(std::uint8_t* record, const GunBarrel& barrel, int barrelNumber, double lateralAngle,
                 const CAppData& app) {
  namespace sp = shot_parameters;
  const ChokeRecord* choke = app.FindChokeByKey(barrel.choke);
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
    const ShotLoadRecord& load = *app.shotLoads[static_cast<std::size_t>(w)];
    if (s >= 0 && static_cast<std::size_t>(s) < load.counts.size()) pellets = load.counts[static_cast<std::size_t>(s)];
    mass = load.loadWeight / 1000.0;
  }
  if (s >= 0 && static_cast<std::size_t>(s) < app.pellets.size()) {
    radius = app.pellets[static_cast<std::size_t>(s)]->diameter / 2000.0;
    strike = app.pellets[static_cast<std::size_t>(s)]->secondValue;
  }
  PutFloat(record, sp::kPelletCount, pellets);
  PutFloat(record, sp::kLoadMass, mass);
  PutFloat(record, sp::kPelletRadius, radius);
  PutFloat(record, sp::kStrikeFactor, strike);
  PutFloat(record, sp::kAngleRange, 20.0);
  PutFloat(record, sp::kElevation, barrel.poiAngle);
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
    const int number = b == 1 ? first : 3 - first;
    if (!WriteBarrel(record, gun.Barrel(b), number, gun.horizontalPoiAngle[b - 1], app)) unknown |= 1u << (b - 1);
  }
  if (gun.BarrelConfiguration == gun::kSingleBarrel) {
    std::memcpy(records + kShotParameterRecordSize, records, kShotParameterRecordSize);
    // The copied barrel is the only one shot.
    if (unknown & 1u)
      unknown |= 2u;
    else
      unknown &= ~2u;
  }
  return unknown;
}

void WriteTestPlateRecord(std::uint8_t* record, const CGunDetails& gun, int barrel, const CAppData& app) {
  std::uint8_t records[kShotParameterRecordsSize] = {};
  WriteShotParameterRecords(records, gun, app);
  const int b = barrel == 2 ? 2 : 1;
  std::memcpy(record, records + (b - 1) * kShotParameterRecordSize, kShotParameterRecordSize);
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

// ---- FrameCore: the current shooter and gun ---------------------------------------------------

void FrameCore::ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void*) {
  CAppData& app = *m_app;
  if (gun != nullptr) {
    app.environment.barrelLength = static_cast<float>(gun->barrelLength);
    app.environment.muzzleAngles[0] = static_cast<float>(gun->muzzleAdjustment[0]);
    app.environment.muzzleAngles[1] = static_cast<float>(gun->muzzleAdjustment[1]);
  }
  if (user != nullptr) {
    app.ShooterHeight = static_cast<float>(user->eyeHeight);
    app.UsableWall = static_cast<float>(user->eyeHeight);
  }
  std::uint8_t* records = currentObjects.ShotParameterRecords();
  if (records != nullptr && gun != nullptr) {
    if (WriteShotParameterRecords(records, *gun, app) != 0) currentObjects.ShowWarningText(UnknownChokeWarning(*gun));
  }
  if (user != nullptr) user->LoadHoldPoints(layout);
  if ((layout.DisciplineFlags() & 0x1F0) != 0 && currentUser != nullptr && currentUser->Handicap > 0)
    layout.BuildTrapStands(currentUser->Handicap);
  if (session != nullptr && records != nullptr) {
    ShotRecord first{};
    std::memcpy(static_cast<void*>(&first), records,
                sizeof first < kShotParameterRecordSize ? sizeof first : kShotParameterRecordSize);
    session->OnGunParametersSet(&first);
  }
  LoadUserLayoutSettings();
}

void FrameCore::KeepShooterInList() {
  const CUserDetailsArray* users = m_app->users.get();
  const auto held = [users](const CGunDetails* gun) {
    for (int i = 0; users != nullptr && i < users->GetCount(); ++i)
      if (users->Get(i)->HasGun(gun)) return true;
    return false;
  };
  // The gun a rifle target gives back at its end goes when its owner deleted it.
  if (!held(m_rifleSession.savedGun)) m_rifleSession.savedGun = nullptr;
  if (users == nullptr || !users->Contains(currentUser)) {
    currentUser = users != nullptr ? users->Get(0) : nullptr;
    currentGun = currentUser != nullptr ? currentUser->guns.Get(0) : nullptr;
    return;
  }
  if (!held(currentGun)) currentGun = currentUser->guns.Get(0);
}

void FrameCore::OnUserLeaving(CUserDetails& user) {
  const auto holds = [&user](const UserPointers& list) {
    return std::find(list.begin(), list.end(), &user) != list.end();
  };
  const bool inSquad =
      activeSquad != nullptr && (holds(activeSquad->GetMembers()) || holds(activeSquad->GetLoginList()));
  const bool inTraining = m_training.training != nullptr && m_training.training->FindEntryForUser(&user) != nullptr;
  if (inSquad || inTraining) CloseSession();
  // A round's card without its shooter has nothing left to send.
  if (m_onlineScorecard != nullptr && m_onlineScorecard->Shooter() == &user) {
    m_onlineScorecard->SetShooter(nullptr);
    m_onlineScorecard->Reset();
  }
  projectorLaunch.ForgetShooter(user);
  if (rifleSimulation != nullptr && rifleSimulation->AttachedShooter() == &user)
    rifleSimulation->AttachAimSource(nullptr);
  if (currentUser == &user || user.HasGun(currentGun) || user.HasGun(m_rifleSession.savedGun)) KeepShooterInList();
}

int FrameCore::EnsureUserHasGun() {
  if (currentUser != nullptr && currentUser->guns.GetCount() > 0) return 1;
  if (CUserDetailsArray* users = m_app->users.get()) {
    for (int i = 0; i < users->GetCount(); ++i) {
      CUserDetails* user = users->Get(i);
      if (user != nullptr && user->guns.GetCount() > 0) {
        currentUser = user;
        currentGun = user->guns.Get(0);
        return 1;
      }
    }
  }
  // Nobody to give a gun to: the caller keeps what it has.
  if (currentUser == nullptr) return 0;
  while (currentUser->guns.GetCount() == 0) {
    const int answer = ShowMessageBox(RootMessage(419, {currentUser->name}), RootMessage(1, {}),
                                      msgbox::kYesNo | msgbox::kIconQuestion);
    if (answer != msgbox::kIdYes) return 0;
    if (userCommands.AskOwnPasswordOrSet(*currentUser) != 1) return 0;
    if (userCommands.RunUserDialog(*currentUser, true).result != 1) return 0;
    if (m_app->users) m_app->users->SaveToFile(m_app->usersFile);
  }
  currentGun = currentUser->guns.Get(0);
  return 1;
}

void FrameCore::LoadUserLayoutSettings() {
  // The view angles are the shooter's own; without a shooter the layout's stay.
  if (currentUser != nullptr) {
    for (int i = 0; i < layout.GetTargetCount(); ++i) layout.LoadViewAngle(i, currentUser->name.GetString());
  }
  layout.LoadSimAngle();
  layout.LoadRoomSettings(0);
}

void FrameCore::SetStationAngle(int degrees) {
  if (degrees < 0) degrees += 360;
  LayoutTarget* target = layout.GetTarget(cycle.currentTarget > 0 ? cycle.currentTarget : 1);
  if (target == nullptr || static_cast<int>(target->viewAngle) == degrees) return;
  target->viewAngle = degrees;
  // The main view's camera at the stand, looking the new way.
  m_views->SetStandView(FrameViewsPort::kMainView);
}

void FrameCore::SetAcousticRelease(const CString& microphoneId, int unitThreshold, int microphoneThreshold) {
  CAppData& app = *m_app;
  app.MicrophoneId = microphoneId;
  // With a microphone the unit's own acoustic release stays out of the way.
  app.ARThreshold = microphoneId.IsEmpty() ? unitThreshold : 200;
  currentObjects.SendAcousticThreshold(app.ARThreshold);
  if (microphoneId.IsEmpty()) return;
  app.MicrophoneThreshold = microphoneThreshold;
  currentObjects.StartSoundLevelMeter(app.MicrophoneId, app.MicrophoneThreshold);
}

void FrameCore::OnAlignMuzzle() {
  CurrentObjectsPort& port = currentObjects;
  CAppData& app = *m_app;
  if (!port.IsSimulatorReady()) return;
  port.KillFrameTimer(47);
  if (currentGun != nullptr) {
    CGunDetails& gun = *currentGun;
    const bool running = run.sessionRunning;
    const bool standAlone = !running && cycle.sessionMode != 5;
    const std::uint32_t noFireTime = gun.NoFireTime;
    gun.NoFireTime = 0;
    port.KillFrameTimer(32);
    if (!standAlone) port.SimStop(22);
    if (currentUser != nullptr) currentUser->shootingPosition = L'S';
    if (app.MuzzleAlignOptions == 1) {
      ApplyGunParameters(currentUser, currentGun, nullptr);
      m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun,
                              currentUser ? currentUser->GetEyeHeight(true) : 0.0);
    }
    const MuzzleAlignmentAnswer answer = port.RunAlignMuzzle(gun, standAlone);
    gun.NoFireTime = noFireTime;
    // A cancelled dialog changes nothing: neither the gun, the shooter nor the users file.
    if (answer.result == 1) {
      app.environment.muzzleAngles[0] = static_cast<float>(answer.x);
      app.environment.muzzleAngles[1] = static_cast<float>(answer.y);
      app.ApplyCalibrationDefaults();
      gun.muzzleAligned = true;
      std::memcpy(gun.muzzleCalibration, answer.alignment, sizeof answer.alignment);
      const float offsets[2] = {static_cast<float>(answer.x), static_cast<float>(answer.y)};
      std::memcpy(gun.muzzleCalibration + sizeof answer.alignment, offsets, sizeof offsets);
      gun.muzzleAdjustment[0] = answer.x;
      gun.muzzleAdjustment[1] = answer.y;
      if (currentUser != nullptr) {
        currentUser->muzzleAlignment[0] = answer.x;
        currentUser->muzzleAlignment[1] = answer.y;
      }
      port.SaveUsersFile();
    }
    if (!standAlone) {
      ArmArcadeShooting(0);
      RelaunchCurrentTarget();
    } else {
      ArmArcadeShooting(stopMotionShown ? 0 : 2);
    }
  }
  if (app.ProjectionRestartInterval > 0)
    port.StartFrameTimer(47, static_cast<unsigned>(app.ProjectionRestartInterval) * 1000u);
}

void FrameCore::OnAutoReleaseSettings() {
  CAppData& app = *m_app;
  const double remembered = app.AutoReleaseInterval;
  // Auto-release pauses while the dialog is up.
  if (remembered > 0) {
    currentObjects.KillFrameTimer(32);
    app.AutoReleaseInterval = -remembered;
  }
  // The dialog shows the setting as it was, not its paused form.
  const AutoReleaseAnswer answer = currentObjects.RunAutoRelease(m_window->IsCommandChecked(32994), remembered);
  if (answer.result == 1) {
    app.AutoReleaseOverride = answer.override;
    app.AutoReleaseSound = answer.sound;
    app.AutoReleaseInterval = answer.interval;
    app.TargetDistanceSound = answer.distanceSound;
    m_window->CheckCommand(32994, answer.demonstration);
  } else {
    app.AutoReleaseInterval = remembered;
  }
  if (run.sessionRunning)
    RelaunchCurrentTarget();
  else
    ArmArcadeShooting(2);
}

// The meter listens to no call while the dialog runs its own; on OK it starts again on the
// chosen microphone.
void FrameCore::OnVoiceReleaseSettings() {
  currentObjects.KillFrameTimer(32);
  soundMeter.Arm(0, 0);
  const VoiceReleaseAnswer answer = currentObjects.RunVoiceReleaseSetup();
  if (answer.result == 1) SetAcousticRelease(answer.microphoneId, answer.unitThreshold, answer.microphoneThreshold);
  if (run.sessionRunning)
    RelaunchCurrentTarget();
  else
    ArmArcadeShooting(2);
}

void FrameCore::RelaunchCurrentTarget() {
  PrepareTargets(cycle.trapA, cycle.trapB, true, 0);
  RunTarget(0);
}

// ---- FrameCore: the user and gun commands -----------------------------------------------------

void FrameCore::OnAddUser() {
  if (userCommands.AskPassword(UserCommandsPort::Password::kLevel1) != 1) return;
  auto user = std::make_unique<CUserDetails>(*m_app, CString());
  const UserCommandsPort::UserAnswer answer = userCommands.RunUserDialog(*user, false);
  if (answer.result != 1 || !m_app->users) return;  // the new user is dropped
  CUserDetails* added = m_app->users->Add(std::move(user));
  m_app->users->SaveToFile(m_app->usersFile);
  userCommands.WriteUserRecord(*added, answer.password, answer.level);
  userCommands.RefreshShooterLines();
}

void FrameCore::OnAddGun(int kind) {
  if (currentUser == nullptr) return;
  if (userCommands.AskPassword(UserCommandsPort::Password::kUser) != 1) return;
  auto gun = std::make_unique<CGunDetails>(*m_app, kind);
  if (userCommands.RunGunDialog(*gun, true) != 1) {
    SetShooter(currentUser, currentGun, 5);
    return;
  }
  CGunDetails* added = currentUser->guns.Add(std::move(gun));
  if (m_app->users) m_app->users->SaveToFile(m_app->usersFile);
  SetShooter(currentUser, added, 5);
  userCommands.RefreshShooterLines();
}

void FrameCore::OnEditGun() {
  // Without a gun there is nothing to edit.
  if (currentGun == nullptr) return;
  if (userCommands.AskPassword(UserCommandsPort::Password::kUser) != 1) return;
  if (userCommands.RunGunDialog(*currentGun, false) == 1) {
    if (m_app->users) m_app->users->SaveToFile(m_app->usersFile);
    SetShooter(currentUser, currentGun, 5);
    userCommands.RefreshShooterLines();
  } else {
    SetShooter(currentUser, currentGun, 5);
  }
}

void FrameCore::OnManageUsers(bool ownDetailsOnly) {
  if (session != nullptr && !session->ConfirmChange()) return;
  StopTarget();
  if (userCommands.AskPassword(UserCommandsPort::Password::kUser) != 1) return;
  if (!ownDetailsOnly && userCommands.MayManageAllUsers()) {
    userCommands.RunManageUsers();
  } else {
    if (currentUser == nullptr) return;
    const UserCommandsPort::UserAnswer answer = userCommands.RunUserDialog(*currentUser, false);
    if (answer.result != 1) return;
    if (!userCommands.HasUserRecord(*currentUser))
      userCommands.WriteUserRecord(*currentUser, answer.password, answer.level);
  }
  if (m_app->users) m_app->users->SaveToFile(m_app->usersFile);
  // Users may have left the list: the frame's pointers go to users it still holds.
  const bool stillListed = m_app->users && m_app->users->Contains(currentUser);
  KeepShooterInList();
  if (stillListed && EnsureUserHasGun() == 0) return;
  SetShooter(currentUser, currentGun, 5);
  userCommands.RefreshShooterLines();
}

void FrameCore::OnSelectUser() {
  const UserCommandsPort::SelectedShooter chosen = userCommands.RunSelectUser();
  if (chosen.result != 1 || chosen.user == nullptr) return;
  currentUser = chosen.user;
  currentGun = chosen.gun;
  userCommands.RefreshShooterLines();
  ApplyGunParameters(currentUser, currentGun, nullptr);
  const double eye = currentUser->eyeHeight;
  m_views->SetEnvironment(FrameViewsPort::kMainView, currentGun, eye);
  m_views->SetEnvironment(FrameViewsPort::kSimulatorView, currentGun, eye);
  StopTarget();
  SelectTarget(cycle.currentTarget, -1);
}

void FrameCore::OnEditSquads() {
  if (userCommands.RunEditSquads() == 1) userCommands.RefreshShooterLines();
}

void FrameCore::OnEditEquipment(bool chokes, int preselect) {
  if (userCommands.AskPassword(UserCommandsPort::Password::kAdministrator) != 1) return;
  const int result = chokes ? userCommands.RunEditChokes(preselect) : userCommands.RunEditClays(preselect);
  if (result != 1) return;
  if (!run.sessionRunning && cycle.sessionMode != 5)
    SelectTarget(cycle.currentTarget, -1);
  else
    RelaunchCurrentTarget();
}

bool FrameCore::RunCurrentObjectsCommand(unsigned id) {
  switch (id) {
    case 32782:
      OnManageUsers(false);
      return true;
    case 32848:
      OnEditSquads();
      return true;
    case 32783:
    case 32784:
      OnEditEquipment(id == 32783, 0);
      return true;
    case 57601:
      OnOpenLayout();
      return true;
    case 32799:
    case 32911:
      OnTestPlate();
      return true;
    case 32867:
      OnAlignMuzzle();
      return true;
    case 32919:
      OnAutoReleaseSettings();
      return true;
    case 33006:
      OnVoiceReleaseSettings();
      return true;
    case 32975:
      OnImportWorld();
      return true;
    case 32850:
      OnATATrapSettings();
      return true;
    case 32800:
      OnHandicapYardage();
      return true;
    case 32802:
      OnOlympicTrapTable();
      return true;
    case 32803:
      OnUniversalTrenchTable();
      return true;
    default:
      return false;
  }
}
