/*
 * Runs the shooting of a single target and of a complete layout on top of CShootingSession. The
 * frame owns the shared TargetCycleState; the sessions read the shots from it and write back the
 * current target, the place in the round order and the stand's score. For a layout, Start prepares
 * the order and the online scorecard, ScoreTarget logs the shots of each target, AdvanceTarget
 * picks the next one through SelectTarget, and OnFinished announces and uploads the result. Start
 * must come before OnFinished, which relies on the start position and scores id stored there.
 */
#include "sessions/layout_sessions.h"

#include "data/random_source.h"
#include "data/target_round.h"
#include "foundation/app_data.h"
#include "foundation/played_sounds.h"
#include "sessions/sound_cue_list.h"

namespace {

// Root messages.
constexpr int kEyeAboveCeilingMessage = 544;
constexpr int kStatisticsTitleMessage = 621;
constexpr int kRoundCompleteMessage = 690;
constexpr int kShareLinkMessage = 695;

// The shooter's eyes must stay this far below the ceiling (metres).
constexpr double kCeilingClearance = 0.15;
constexpr int kArcadeResultMessage = 5;
constexpr int kNotificationKind = 2;

// A missing order counts as length 0, so callers need no null test of their own.
int OrderLength(const TargetCycleState& cycle) {
  return cycle.roundOrder != nullptr ? cycle.roundOrder->GetTargetCount() : 0;
}

}  // namespace

// ---- CSingleTargetShootingSession --------------------------------------------------------

WindowHandle CSingleTargetShootingSession::GetPanelWindow() {
  return frame != nullptr ? frame->MainFormWindow() : nullptr;
}

int CSingleTargetShootingSession::Start(SessionFrame* owner) {
  frame = owner;
  ShooterValues shooter;
  // Without a current shooter there is no height to check and the start goes on. Eyes at 1.70
  // under a ceiling of 1.80 are refused, since 1.70 + 0.15 = 1.85.
  if (owner->GetCurrentShooter(shooter) &&
      shooter.eyeHeight + kCeilingClearance > static_cast<double>(owner->Settings().CeilingHeight)) {
    owner->ShowMessageBox(owner->RootMessage(kEyeAboveCeilingMessage, {shooter.name}),
                          owner->RootMessage(kBoxCaptionMessage, {}), msgbox::kOk | msgbox::kIconWarning);
    return -1;
  }
  return CShootingSession::Start(owner);
}

int CSingleTargetShootingSession::ScoreTarget(int shotsFired, int kills, int* counted) {
  // Two flights with a single shot count as one target. Otherwise the caller's value in counted is
  // left as it was.
  if (frame->Cycle().flightsLaunched >= 2 && shotsFired == 1 && counted != nullptr) {
    *counted = 1;
  }
  return 0;
}

void CSingleTargetShootingSession::OnFinished(int score, int standScore, int flags) {
  const int item = frame->GetTargetListSelection();
  if (item < 0) {
    return;
  }
  // The list item's data is the target number, so the target selected in the list becomes current
  // again. With no selection the cycle is left alone.
  frame->Cycle().currentTarget = static_cast<int>(frame->GetTargetListItemData(item));
  frame->OnTargetSelected(item);
}

// ---- CCompleteLayoutShootingSession ------------------------------------------------------

void CCompleteLayoutShootingSession::Attach(SessionFrame* owner, int option) {
  CSingleTargetShootingSession::Attach(owner, option);
  frame->PrepareLayoutSession(option);
}

int CCompleteLayoutShootingSession::Start(SessionFrame* owner) {
  // A refused start returns before the order, the scorecard or the selection is touched.
  if (CSingleTargetShootingSession::Start(owner) < 0) {
    return -1;
  }
  const int options = frame->LayoutOptions(0);
  if (options & kLayoutRandomOrder) {
    SelectTarget(1);
  }
  TargetCycleState& cycle = frame->Cycle();
  // OnFinished needs this to tell a round shot from its beginning from one joined further on.
  startOrderPos = cycle.roundPosition;

  ShooterValues shooter;
  const bool haveShooter = frame->GetCurrentShooter(shooter);
  OnlineScorecard* card = frame->GetOnlineScorecard();
  if (card == nullptr) {
    card = frame->CreateOnlineScorecard(shooter.user);
  }
  // Cleared first, so that an id from an earlier start cannot lead to an upload for a shooter
  // without online scores or an email address.
  onlineScoresId = 0;
  if (card != nullptr) {
    card->SetShooter(shooter.user);
    if (haveShooter && shooter.onlineScores > 0 && !shooter.email.IsEmpty()) {
      onlineScoresId = shooter.onlineScores;
    }
    card->Reset();
  }

  // If both trap options are set, Olympic trap wins. The targets are built before the shuffle
  // below, which reads the order's length afresh.
  if (options & kLayoutOlympicTrap) {
    frame->BuildOlympicTrapTargets();
    frame->SelectTargetTraps();
  } else if (options & kLayoutRandomTrap) {
    frame->BuildRandomTrapTargets();
    frame->FillStandCombo();
    frame->UpdateScoreCard();
    frame->SelectTargetTraps();
  }

  // An empty order has nothing to shuffle and nothing to select.
  if ((options & kLayoutShuffle) && OrderLength(cycle) > 0) {
    cycle.roundOrder->Shuffle(frame->Random());
    // The shuffle may have moved another target to the front, so the list and the frame are both
    // set to the new first one.
    const int first = cycle.roundOrder->GetTarget(0);
    frame->SelectTargetListItem(first + frame->TargetListOffset());
    frame->SelectTarget(first, -1);
  }
  return 0;
}

int CCompleteLayoutShootingSession::ScoreTarget(int shotsFired, int kills, int* counted) {
  const TargetCycleState& cycle = frame->Cycle();
  // A game target that was not shot at still counts as presented.
  int unshot = 0;
  if (shotsFired == 0 && cycle.gameTargetA != nullptr) {
    unshot = 1;
    if (counted != nullptr) {
      *counted = 1;
    }
  }
  // For a pair of game targets, no shot counts both as presented and one shot counts one. Two
  // shots leave counted to the caller.
  if (shotsFired + unshot == 1 && cycle.gameTargetA != nullptr && cycle.gameTargetB != nullptr && counted != nullptr) {
    *counted = unshot != 0 ? 2 : 1;
  }
  if (shotsFired >= 1) {
    frame->AddShotToLog(0, shotLog, 0, false);
  }
  // Only the first two shots are logged, under indexes 0 and 1, however many were fired.
  if (shotsFired >= 2) {
    frame->AddShotToLog(1, shotLog, 0, false);
  }
  return CSingleTargetShootingSession::ScoreTarget(shotsFired, kills, counted);
}

bool CCompleteLayoutShootingSession::AdvanceTarget() {
  const TargetCycleState& cycle = frame->Cycle();
  int advance = cycle.shotsFired;
  // With no shot fired the same target normally comes again. Game targets, or the advance option
  // in the second options word, move on regardless.
  if (advance == 0 && (cycle.gameTargetA != nullptr || cycle.gameTargetB != nullptr ||
                       (frame->LayoutOptions(1) & kLayoutAdvance) != 0)) {
    advance = 1;
  }
  return SelectTarget(advance);
}

// Uses advance only as a yes or no: two shots still move one place. With 0 the current target is
// selected again. Returns false once the order is used up or when the frame cannot select the
// target.
bool CCompleteLayoutShootingSession::SelectTarget(int advance) {
  TargetCycleState& cycle = frame->Cycle();
  const int options = frame->LayoutOptions(0);
  const int n = OrderLength(cycle);
  bool ok = true;
  int t = cycle.currentTarget;
  if (advance > 0 && n == 0) {
    t = t + 1;
  } else if (advance > 0 && (options & kLayoutRandomOrder)) {
    // The draw ignores the order's sequence and leaves roundPosition where it is.
    t = 1 + DrawBelow(frame->Random(), n);
  } else if (advance > 0) {
    ++cycle.roundPosition;
    // In an order of 25, the step from position 24 to 25 ends the round. The position stays at 25,
    // which OnFinished reads as shot to the end.
    if (cycle.roundPosition >= n) {
      ok = false;
    } else {
      const int next = cycle.roundOrder->GetTarget(cycle.roundPosition);
      // A target repeated in the order is neither announced nor given a new score: with 1, 1, 2
      // the score runs on over both 1s and is cleared on reaching 2. In a shuffled round each step
      // counts as a change, even between equal neighbours.
      if (next != t || (options & kLayoutShuffle)) {
        t = next;
        const int speech = frame->Settings().SpeechLevel;
        CSoundCueList sounds;
        if (speech >= 2 && !(options & kLayoutShuffle)) {
          // The score has to be queued before roundScore is cleared below.
          sounds.AddNumber(cycle.roundScore, sounds::kScore, nullptr, 400);
          sounds.AddPause(1000);
        }
        if ((speech == 1 && !(options & kLayoutShortAnnouncementMask)) ||
            (speech >= 2 && !(options & kLayoutNoNextTargetAnnouncement))) {
          sounds.AddSound(sounds::kNextTarget);
        }
        if (!sounds.IsEmpty()) {
          frame->PlaySoundSequence(sounds, kSoundSequence);
        }
        cycle.roundScore = 0;
      }
    }
  }
  frame->SelectTargetListItem(t + frame->TargetListOffset());
  cycle.currentTarget = t;
  // At the end of the order the frame's selection is not called, though the list has been set to
  // the last target again.
  return ok && frame->SelectTarget(t, -1);
}

void CCompleteLayoutShootingSession::OnFinished(int score, int standScore, int flags) {
  frame->ShowScoreText();
  const TargetCycleState& cycle = frame->Cycle();
  if (ArcadeGame* arcade = frame->GetArcadeGame(false)) {
    arcade->ShowResult(kArcadeResultMessage, &shotLog, cycle.shotsAllowed <= 2 ? 18 : 128);
  }

  const int speech = frame->Settings().SpeechLevel;
  if (speech >= 1 && !(flags & kFinishedNothingCounted)) {
    CSoundCueList sounds;
    if (speech >= 2) {
      // Level 2 speaks the stand's score, the round-complete phrase and the final score in that
      // order; level 1 has only the phrase.
      sounds.AddNumber(standScore, sounds::kScore, nullptr, 400);
      sounds.AddPause(1000);
    }
    sounds.AddSound(sounds::kRoundComplete);
    if (speech >= 2) {
      sounds.AddNumber(score, sounds::kFinalScore, nullptr, 600);
    }
    frame->PlaySoundSequence(sounds, kSoundSequence);
  }

  const int n = OrderLength(cycle);
  // With 25 targets, a round from position 0 to 25 is complete; one begun at position 5 is not,
  // even if it reaches the end.
  const bool complete = startOrderPos <= 1 && n > 0 && cycle.roundPosition >= n;
  if (OnlineScorecard* card = frame->GetOnlineScorecard()) {
    // The card learns the result whether or not it is uploaded.
    card->SetComplete(complete);
    // A card whose shooter was deleted during the round goes out under no one.
    if (complete && card->Shooter() != nullptr && onlineScoresId != 0 && !frame->LayoutDisciplineCode().IsEmpty()) {
      card->Upload(shotLog);
    }
  }

  if (!(flags & kFinishedNothingCounted)) {
    const CString link =
        (frame->LayoutOptions(0) & kLayoutShareLink) ? frame->RootMessage(kShareLinkMessage, {}) : CString();
    // The link is empty unless the layout has the share option; the notification appears either
    // way.
    frame->ShowNotification(frame->RootMessage(kRoundCompleteMessage, {}), link, 0, 0, kNotificationKind);
  }
}

int CCompleteLayoutShootingSession::OnFrameEvent(int code, void* data) {
  if (code == kFrameEventShowResults) {
    ShooterValues shooter;
    frame->GetCurrentShooter(shooter);
    const CString name = frame->LayoutDisplayName();
    StatisticsRequest request;
    request.title = frame->RootMessage(kStatisticsTitleMessage, {name});
    request.shooter = shooter.user;
    // The request points at this session's own log, so the session must live as long as the
    // request's log is read.
    request.log = &shotLog;
    request.layouts.push_back(name);
    frame->ShowStatistics(request);
  }
  return 0;
}
