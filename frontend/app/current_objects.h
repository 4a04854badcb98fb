// The frame's current shooter and gun as the engine sees them: the two shot-parameter records of
// the simulator view (barrel 1, then barrel 2) written from a gun, and what the shooter and gun
// commands ask of the window side (the simulator view's records, boxes, dialogs through runners),
// and FrameShooterCommands, the frame's part that runs the shooter, gun and release commands. It
// reaches the selection (the current shooter and gun, which stay FrameCore's) through
// FrameForShooterCommands, which FrameCore hands it.
//
//   frame.ShooterCommands().OnAddGun(gun::kShotgun);
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/core/cstring.h"

class CAppData;
class CGunDetails;
class CUserDetails;
class SoundMeterPort;

// Two consecutive 248-byte records, as the simulator view keeps them for the engine's play.
inline constexpr std::size_t kShotParameterRecordSize = 248;
inline constexpr std::size_t kShotParameterRecordsSize = 2 * kShotParameterRecordSize;

// Byte offsets of the fields the gun writes.
namespace shot_parameters {
inline constexpr std::size_t kSize = 0, kTime = 4, kVelocity = 12, kPatternDistance1 = 16, kPatternDistance2 = 20,
                             kPatternDiameter1 = 24, kPatternDiameter2 = 28, kCoreFraction = 32, kPelletCount = 36,
                             kLoadMass = 40, kPelletRadius = 44, kStrikeFactor = 48, kAngleRange = 52, kElevation = 56,
                             kPlateMarker = 60, kBarrel = 62, kCentreX = 112, kCentreY = 116, kLateral = 208;
}

// Writes the gun's barrels into the two records (barrel numbers: "FirstFireBarrel" in record 1,
// the other in record 2; "BarrelConfiguration" 2 makes record 2 a copy of record 1). A barrel
// whose choke key is not in the choke table takes the table's first choke, as a shot evaluated
// with the gun does, so no other gun's pattern stays behind; bit 0 (barrel 1) and bit 1 (barrel
// 2) of the answer say which barrels had an unknown choke. Load and pellet indexes outside their
// tables give 0. Fields the gun does not own keep their values.
unsigned WriteShotParameterRecords(std::uint8_t* records, const CGunDetails& gun, const CAppData& app);
// The test plate's one record: barrel b's record as above, its number b and 24 at byte 60.
void WriteTestPlateRecord(std::uint8_t* record, const CGunDetails& gun, int barrel, const CAppData& app);

// The muzzle alignment dialog's answer.
struct MuzzleAlignmentAnswer {
  int result = 2;  // 1 OK, 2 Cancel
  double x = 0, y = 0;
  std::uint8_t alignment[16] = {};
};

// The auto-release dialog's answer.
// The voice release set-up's choice: the computer's microphone (empty: the unit's) and the two
// thresholds.
struct VoiceReleaseAnswer {
  int result = 2;  // 1 OK, 2 Cancel
  CString microphoneId;
  int unitThreshold = 0;
  int microphoneThreshold = 0;
};

struct AutoReleaseAnswer {
  int result = 2;  // 1 OK, 2 Cancel
  int override = 0;
  int sound = 0;
  double interval = 0;
  double distanceSound = 0;
  bool demonstration = false;  // the check mark of command 32994
};

// What the shooter and gun operations ask of the window side.
class CurrentObjectsPort {
 public:
  virtual ~CurrentObjectsPort() = default;
  // The simulator view's two shot-parameter records (kShotParameterRecordsSize bytes); null
  // when there is no simulator view.
  virtual std::uint8_t* ShotParameterRecords() = 0;
  // A warning box over the frame (caption root message 1).
  virtual void ShowWarningText(const CString& text) = 0;
  // The unit's acoustic-release threshold; the sound-level meter started on a microphone.
  virtual void SendAcousticThreshold(int threshold) = 0;
  virtual void StartSoundLevelMeter(const CString& microphoneId, int threshold) = 0;
  // Whether the simulator can shoot now (the view says why not itself).
  virtual bool IsSimulatorReady() = 0;
  // The simulator view's target stopped (VKSimStop with a reason code).
  virtual void SimStop(int code) = 0;
  virtual void KillFrameTimer(unsigned id) = 0;
  virtual void StartFrameTimer(unsigned id, unsigned milliseconds) = 0;
  // The users file saved; false when it could not be (the list reported it).
  virtual bool SaveUsersFile() = 0;
  // The commands' modal dialogs, each through a runner that returns its answer.
  virtual MuzzleAlignmentAnswer RunAlignMuzzle(CGunDetails& gun, bool standAlone) = 0;
  // interval: the stored AutoReleaseInterval; the setting holds it negated while the dialog is up.
  virtual AutoReleaseAnswer RunAutoRelease(bool demonstration, double interval) = 0;
  // The voice release set-up on the current settings.
  virtual VoiceReleaseAnswer RunVoiceReleaseSetup() = 0;
};

// What the user and gun commands ask of the window side: the access file's passwords and the
// modal dialogs they open, each through a runner that returns its answer.
class UserCommandsPort {
 public:
  virtual ~UserCommandsPort() = default;
  enum class Password { kUser, kLevel1, kAdministrator };
  // 1 when the password was given.
  virtual int AskPassword(Password kind) = 0;
  // Management of every user is open: access control off, or the current user an administrator
  // or of level 1.
  virtual bool MayManageAllUsers() = 0;
  struct UserAnswer {
    int result = 2;  // 1 OK
    int level = 0;
    CString password;
  };
  // mustHaveGun: OK is refused while the user has no gun.
  virtual UserAnswer RunUserDialog(CUserDetails& user, bool mustHaveGun) = 0;
  // The user's own password, or a new one set when he has none yet (1 when given): the first
  // start's shooter without a gun edits his own details with it.
  virtual int AskOwnPasswordOrSet(const CUserDetails& user) = 0;
  // The user's access record: written; whether one exists.
  virtual void WriteUserRecord(const CUserDetails& user, const CString& password, int level) = 0;
  virtual bool HasUserRecord(const CUserDetails& user) = 0;
  // The shotgun dialog (kind 0) or the rifle dialog on a gun; 1 OK.
  virtual int RunGunDialog(CGunDetails& gun, bool isNew) = 0;
  virtual void RunManageUsers() = 0;
  struct SelectedShooter {
    int result = 2;
    CUserDetails* user = nullptr;
    CGunDetails* gun = nullptr;
  };
  virtual SelectedShooter RunSelectUser() = 0;
  // The squad editor; 1 OK (the squad file is then written).
  virtual int RunEditSquads() = 0;
  virtual int RunEditChokes(int preselect) = 0;
  virtual int RunEditClays(int preselect) = 0;
  // The shooter lines of the main form and the exercise form.
  virtual void RefreshShooterLines() = 0;
};

// The warning for a gun whose choke the table does not have.
CString UnknownChokeWarning(const CGunDetails& gun);

// What the shooter, gun and release commands ask of the rest of the frame.
class FrameForShooterCommands {
 public:
  virtual ~FrameForShooterCommands() = default;
  virtual CUserDetails* CurrentUser() = 0;
  virtual CGunDetails* CurrentGun() = 0;
  // The user and gun made current as they are (nothing applied).
  virtual void SetCurrentShooter(CUserDetails* user, CGunDetails* gun) = 0;
  // The user and gun made current and applied (FrameCore::SetShooter's flags).
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  virtual bool SessionRefusesChange() = 0;
  virtual void StopTarget() = 0;
  // The frame's shooter and gun kept to users of the list; a user made to have a gun (1) or not (0).
  virtual void KeepShooterInList() = 0;
  virtual int EnsureUserHasGun() = 0;
  virtual void ApplyGunParameters(CUserDetails* user, CGunDetails* gun, void* options) = 0;
  // The main or the simulator view's environment: the gun and the eye height.
  virtual void SetMainViewEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  virtual void SetSimulatorEnvironment(CGunDetails* gun, double eyeHeight) = 0;
  virtual bool SelectTarget(int target, int refresh) = 0;
  virtual void RelaunchCurrentTarget() = 0;
  virtual void ArmArcadeShooting(int flags) = 0;
  virtual bool IsCommandChecked(unsigned id) = 0;
  virtual void CheckCommand(unsigned id, bool check) = 0;
  virtual bool StopMotionShown() = 0;
  // A session's targets run; the target cycle's session mode.
  virtual bool SessionRunning() = 0;
  virtual int SessionMode() = 0;
  virtual int CurrentTarget() = 0;
  // A course walk going on stops.
  virtual void StopWalk() = 0;
  // The anchor errors of the current target's traps computed again.
  virtual void UpdateAnchorErrors() = 0;
  // The current gun's no-fire time changed: the shots the unit hears follow it.
  virtual void SyncGunNoFireTime() = 0;
};

// The shooter, gun and user commands and the release settings (muzzle alignment, automatic
// release, voice release).
class FrameShooterCommands {
 public:
  FrameShooterCommands(FrameForShooterCommands& frame, CAppData& app, CurrentObjectsPort& port, UserCommandsPort& users,
                       SoundMeterPort& soundMeter);
  FrameShooterCommands(const FrameShooterCommands&) = delete;
  FrameShooterCommands& operator=(const FrameShooterCommands&) = delete;

  void SetAcousticRelease(const CString& microphoneId, int unitThreshold, int microphoneThreshold);
  void OnAlignMuzzle();
  void OnAutoReleaseSettings();
  void OnVoiceReleaseSettings();
  void OnAddUser();
  void OnAddGun(int kind);
  void OnEditGun();
  void OnManageUsers(bool ownDetailsOnly);
  void OnSelectUser();
  void OnEditSquads();
  // The choke (chokes true) or clay editor with an item chosen first.
  void OnEditEquipment(bool chokes, int preselect);

 private:
  FrameForShooterCommands& m_frame;
  CAppData& m_app;
  CurrentObjectsPort& m_port;
  UserCommandsPort& m_users;
  SoundMeterPort& m_soundMeter;
};
