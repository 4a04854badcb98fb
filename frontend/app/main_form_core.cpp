/*
 * Computes group positions, list entries and the clock text from the values passed in, and decides
 * what a shooter choice or a unit check leads to. No state is kept between calls. The two decision
 * functions return a result for the caller to carry out; only the shooter choice calls back,
 * through its questions object.
 */
#include "app/main_form_core.h"

#include <cstdio>
#include <vector>

#include "data/gun_details.h"
#include "data/user_details.h"

MainFormGroups LayoutMainForm(const MainFormGroups& groups, int clientWidth, bool replayMode) {
  MainFormGroups g = groups;
  const int margin = clientWidth - kFormMargin;
  int freeLeft = 0;
  if (replayMode) {
    const int dx = g.stopMotion.right + kReplayGroupGap - g.replay.left;
    g.replay.left += dx;
    g.replay.right += dx;
    freeLeft = g.replay.right + kFormMargin;
  } else {
    freeLeft = g.note.right + kFormMargin;
  }
  // With clientWidth 800 and freeLeft 400, margin is 792 and freeWidth 392: the shooter group gets
  // 400 to 596, the gun group 604 to 792.
  const int freeWidth = margin - freeLeft;
  g.shooter.left = freeLeft;
  g.shooter.right = freeLeft + freeWidth / 2;
  g.gun.left = g.shooter.right + kFormMargin;
  g.gun.right = margin;
  return g;
}

FormBox PlaceInGroup(const FormBox& group, const FormBox& control, int left, int width) {
  FormBox r = control;
  const int w = group.Width();
  // In a group from 100 to 300, left 50 and width -24 give a control from 200 to 224.
  r.left = group.left + (left < 0 ? -left : w * left / 100);
  r.right = r.left + (width < 0 ? -width : w * width / 100);
  return r;
}

int ChosenTargetEntry(int index, unsigned long long itemData) { return itemData == 0 && index > 0 ? index - 1 : index; }

int TargetListEntry(int roundCount, int target, int firstTargetOfRound) {
  // Targets count from 1: with 3 rounds in entries 0 to 2 and the separator in 3, target 2 is
  // entry 5.
  if (target <= 0) target = firstTargetOfRound;
  return target + (roundCount <= 0 ? 1 : roundCount);
}

ReplayButtons ReplayButtonStates(int shot, int count) { return {shot<count, shot> 1}; }

std::string MainFormClockText(int hour, int minute, int first, int second) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d / %02d:%02d", hour, minute, first, second);
  return text;
}

ShooterChoice DecideShooterChoice(const CUserDetailsArray& users, CUserDetails* user, CGunDetails* gun,
                                  ShooterChoiceQuestions& questions) {
  ShooterChoice c;
  if (user == nullptr) return c;
  if (gun != nullptr && !user->HasGun(gun) && gun->Sharing != 1) {
    // Stays set even if a later return leaves apply false.
    c.refillGuns = true;
    gun = user->guns.Get(0);
  }
  std::vector<CGunDetails*> usable;
  users.GetAvailableGuns(usable, user);
  if (usable.empty()) {
    if (!questions.AddGunForUser(user)) return c;
    users.GetAvailableGuns(usable, user);
    if (usable.empty()) return c;
  }
  if (gun == nullptr) gun = usable.front();
  c.apply = true;
  c.gun = gun;
  return c;
}

DeviceCheckStep DeviceCheckDecision(const DeviceCheckFacts& facts, int flags) {
  using S = DeviceCheckStep;
  if (facts.status != 0 && facts.secondVersion >= 1 && facts.secondVersion <= 30) return S::kRefuseWithBox;
  // A first version of 40 or more passes on to the last line despite status 140.
  if (facts.status == kUnitNeedsV3Environment && facts.firstVersion < 40) {
    return facts.otherInstance ? S::kRefuse : S::kV3EnvironmentThenUpgrade;
  }
  if (facts.status == kUnitNeedsUpgrade || facts.status == kUnitNeedsUpgradeToo) {
    return facts.otherInstance ? S::kRefuse : S::kRequiredUpgrade;
  }
  return (flags & kCheckAskWarning) != 0 ? S::kAskWarning : S::kUsable;
}
