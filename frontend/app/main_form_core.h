// The main form's decisions that need no window: where its groups go when the form is sized,
// which target entry a choice in the list means, the replay buttons' states, the clock's text
// and what a change of shooter or gun in its combo boxes does.
#pragma once
#include <string>

class CGunDetails;
class CUserDetails;
class CUserDetailsArray;

struct FormBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  bool operator==(const FormBox& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The groups that move when the form is laid out (client pixels).
struct MainFormGroups {
  FormBox shooter;     // 1219
  FormBox gun;         // 1220
  FormBox note;        // 1221
  FormBox stopMotion;  // 1254
  FormBox replay;      // 1226
};
// Groups 1219 and 1220 share the space right of the note group (in replay mode, right of the
// replay group moved beside the stop-motion group) up to 8 pixels from the right edge.
MainFormGroups LayoutMainForm(const MainFormGroups& groups, int clientWidth, bool replayMode);
inline constexpr int kFormMargin = 8;
inline constexpr int kReplayGroupGap = 4;

// A control placed inside its group: left and width in percent of the group's width, or in
// pixels when negative. The result's left and right are the control's.
FormBox PlaceInGroup(const FormBox& group, const FormBox& control, int left, int width);
inline constexpr int kPictureButtonSize = 24;
inline constexpr int kPictureButtonGap = 4;

// The entry of the target list a selection means: a separator (item data 0) stands for the
// entry above it, except in first place.
int ChosenTargetEntry(int index, unsigned long long itemData);
// The entry SelectTarget selects: the list holds the rounds (at least one line), a separator,
// then the targets; target ≤ 0 means the round's first target (0 when its order is empty).
int TargetListEntry(int roundCount, int target, int firstTargetOfRound);

struct ReplayButtons {
  bool next = false;
  bool previous = false;
};
ReplayButtons ReplayButtonStates(int shot, int count);

// "%02d:%02d / %02d:%02d": the local hour and minute, then the engine's two clock values.
std::string MainFormClockText(int hour, int minute, int first, int second);

// What the main form forwards to the frame. The frame implements each by the name it has in the
// frame's own parts.
class MainFormFrame {
 public:
  virtual ~MainFormFrame() = default;
  virtual void OnAddUser() = 0;
  virtual void OnManageUsers(int mode) = 0;
  virtual void OnEditGun() = 0;
  // Gun type 0 shotgun, 1 rifle, 2 pistol.
  virtual void OnAddGun(int type) = 0;
  virtual void OnAlignMuzzle() = 0;
  virtual void OnAutoReleaseSettings() = 0;
  virtual void OnProjectedTargetPositions() = 0;
  virtual void OnTargetSelected(int entry) = 0;
  // The user and gun made current (flags 5) after the stop-motion display closed unresumed.
  virtual void SetShooter(CUserDetails* user, CGunDetails* gun, int flags) = 0;
  virtual CUserDetails* CurrentUser() = 0;
  virtual CGunDetails* CurrentGun() = 0;
  // The user dialog on a user who has no gun, OK refused until he has one; the users file saved
  // after OK. True after OK.
  virtual bool EditUserToAddGun(CUserDetails& user) = 0;
  // The score and the current round's points become 0, the score text and card are shown again.
  virtual void ResetScore() = 0;
  virtual void ResetAfterSession() = 0;
  // The replay log's next (+1) or previous (-1) shot, when a log is open.
  virtual void ReplayNextShot(int step) = 0;
  virtual bool EnterStopMotion() = 0;
  virtual bool ShowStopMotion(int position) = 0;
  virtual void LeaveStopMotion(int resume) = 0;
  // The stop-motion value a coaching page may have set is cleared, and the target tools form
  // follows the slider.
  virtual void StopMotionMoved(int position) = 0;
  // WM_COMMAND to the frame (the start/stop button is command 32775).
  virtual void PostCommand(unsigned id) = 0;
  // The rifle ballistics library is bound.
  virtual bool BallisticsBound() = 0;
};

// A shooter or gun chosen in the form's combo boxes.
class ShooterChoiceQuestions {
 public:
  virtual ~ShooterChoiceQuestions() = default;
  // The user has no usable gun: asks whether to add one (message 419); on yes the user's
  // password is asked and the user dialog edits him, the users file saved on OK. True when all
  // of that went through (the caller then looks at the user's guns again).
  virtual bool AddGunForUser(CUserDetails* user) = 0;
};
struct ShooterChoice {
  bool apply = false;          // false: the combos go back to the frame's user and gun
  bool refillGuns = false;     // the gun list is refilled with the user's guns
  CGunDetails* gun = nullptr;  // the gun to make current
};
ShooterChoice DecideShooterChoice(const CUserDetailsArray& users, CUserDetails* user, CGunDetails* gun,
                                  ShooterChoiceQuestions& questions);

// The unit's check right after it was opened.
struct DeviceCheckFacts {
  unsigned status = 0;   // the identity read's status
  int firstVersion = 0;  // the open record's version words, in tenths
  int secondVersion = 0;
  bool otherInstance = false;
};
enum class DeviceCheckStep {
  kUsable,                    // result 1
  kAskWarning,                // flags bit 2: the pending warning asked; declined gives 0, else 1
  kRefuse,                    // result 0, nothing shown (another instance runs)
  kRefuseWithBox,             // message 603, result 0
  kV3EnvironmentThenUpgrade,  // the version-3 environment, then the upgrade dialog in mode 0
  kRequiredUpgrade,           // the upgrade dialog in mode 1
};
DeviceCheckStep DeviceCheckDecision(const DeviceCheckFacts& facts, int flags);
enum DeviceStatus : unsigned {
  kUnitNeedsV3Environment = 140,
  kUnitNeedsUpgrade = 142,
  kUnitNeedsUpgradeToo = 143,
};
inline constexpr int kCheckAskWarning = 4;
inline constexpr unsigned kDeviceBrokenMessage = 603;
