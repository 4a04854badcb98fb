/*
 * Lets the members of a squad shoot in turn on top of the single-target session. Start checks the
 * guns and prepares targets and squad; BeginTarget then sets the frame up for the current shooter,
 * ScoreTarget gives the squad his result and AdvanceTarget rotates the squad. Whose turn it is is
 * held by the active squad, not here, and each step asks the frame for that squad again. Scoring
 * has to come before advancing, because the rotation changes whom the squad reports as current.
 */
#include "sessions/squad_session.h"

#include <vector>

#include "data/gun_details.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "foundation/app_data.h"
#include "foundation/played_sounds.h"
#include "sessions/competition_session.h"
#include "sessions/sound_cue_list.h"

namespace {

// Root messages.
constexpr int kSquadStatusMessage = 167;
constexpr int kMembersWithoutGunMessage = 550;
constexpr int kShooterUpMessage = 716;

// Commands a running squad keeps from the user.
constexpr int kDisabledCommands[] = {32855, 32799};
// Side-panel sections after the squad: the squad shooters (3) goes, the sections come back and
// the score card (4) opens.
constexpr int kSquadSection = 3;
constexpr int kScoreCardSection = 4;
constexpr int kProjectorShotDisplay = 3;

}  // namespace

// GunIndex is looked up as a gun id, not as a position in a list. The member's own guns come
// first, so a shared gun with the same id is used only when he has none.
CGunDetails* CSquadShootingSession::FindMemberGun(const CUserDetails* member, const CUserDetailsArray& users) {
  if (member == nullptr) return nullptr;
  if (CGunDetails* gun = member->FindGunById(member->GunIndex)) return gun;
  return users.FindSharedGunById(member->GunIndex);
}

WindowHandle CSquadShootingSession::GetPanelWindow() { return m_squadFrame.ExerciseFormWindow(); }

// The gun check comes before the targets are built and the squad is started, so a squad refused
// for a missing gun has not been started and keeps its logs and round.
int CSquadShootingSession::Start(SessionFrame* owner) {
  // A refused single-target start (its box shown) refuses the squad too.
  if (CSingleTargetShootingSession::Start(owner) < 0) return -1;
  CActiveSquad* squad = m_squadFrame.GetActiveSquad();
  if (squad == nullptr) return -1;

  // Every member must have a gun of his own or a shared one, or he would shoot with the gun of
  // the shooter before him.
  CString missing;
  // The loop goes through the whole squad before refusing, so one box names every member without a
  // gun.
  for (CUserDetails* member : squad->GetMembers()) {
    if (FindMemberGun(member, m_squadFrame.GetUsers()) != nullptr) continue;
    if (!missing.IsEmpty()) missing += L", ";
    missing += member->name;
  }
  if (!missing.IsEmpty()) {
    owner->ShowMessageBox(owner->RootMessage(kMembersWithoutGunMessage, {missing}),
                          owner->RootMessage(kBoxCaptionMessage, {}), msgbox::kOk | msgbox::kIconWarning);
    return -1;
  }

  const int options = owner->LayoutOptions(0);
  // With both options set, only the Olympic targets are built. Either way this is done before
  // squad->Start is handed the layout.
  if ((options & kLayoutOlympicTrap) != 0) {
    owner->BuildOlympicTrapTargets();
  } else if ((options & kLayoutRandomTrap) != 0) {
    owner->BuildRandomTrapTargets();
  }
  squad->Start(m_squadFrame.GetSquadLayout());
  m_squadFrame.ShowSquad(squad);
  squad->FreeShotLogs();
  squad->ResetRound();
  m_squadFrame.ExerciseSetItemText(kSquadStatusItem, owner->RootMessage(kSquadStatusMessage, {}));
  for (int command : kDisabledCommands) m_squadFrame.EnableCommand(command, false);
  return 0;
}

// Numbers count from 1: a log with 4 targets gives shot number 5. No shooter also gives 1.
int CSquadShootingSession::ShotNumberOf(CUserDetails* shooter) {
  // The log is made on first use; a shooter without one is at his first target.
  return shooter != nullptr ? shooter->GetShotLog()->GetTargetCount() + 1 : 1;
}

// Sets up the turn of the squad's current shooter: first the frame's shooter and gun, then stands,
// panel and engine, and last the target. Every path returns 1, so a turn is not refused here;
// missing guns are dealt with in Start.
int CSquadShootingSession::BeginTarget(CString* status) {
  CActiveSquad* squad = m_squadFrame.GetActiveSquad();
  CUserDetails* shooter = squad != nullptr ? squad->GetCurrentShooter() : nullptr;
  // An empty squad: the frame's own shooter goes on.
  if (shooter == nullptr) return 1;
  m_squadFrame.SetCurrentShooter(shooter);
  CGunDetails* gun = FindMemberGun(shooter, m_squadFrame.GetUsers());
  if (gun == nullptr) return 1;
  m_squadFrame.SetCurrentGun(gun);
  if (status != nullptr) *status = frame->RootMessage(kShooterUpMessage, {shooter->name});

  CWorldDefinition* layout = m_squadFrame.GetSquadLayout();
  // The members share one layout but can have different handicaps, so the stands are built again
  // at each turn. A handicap of 0 builds none.
  if ((frame->LayoutOptions(0) & layout::kAtaDisciplines) != 0 && shooter->Handicap > 0 && layout != nullptr) {
    layout->BuildTrapStands(shooter->Handicap);
  }
  m_squadFrame.ExerciseSetShooter(shooter, gun);
  m_squadFrame.ApplyGunParameters(shooter, gun);
  m_squadFrame.SetEnvironment(gun, shooter->GetEyeHeight(false));

  const int target = shooter->NextTarget;
  // The target is selected only when it differs from the current one. The panel's list has its own
  // numbering: target 3 with an offset of 1 selects item 4.
  if (target != frame->Cycle().currentTarget) {
    frame->SelectTarget(target, -1);
    m_squadFrame.ExerciseSelectTargetItem(target + frame->TargetListOffset());
  }
  m_squadFrame.ExerciseSetShotNumber(ShotNumberOf(shooter));
  return 1;
}

void CSquadShootingSession::ShowTargetDistances(const CWorldDefinition* layout, int station, int trapA, int trapB) {
  CShootingSession::ShowTargetDistances(layout, station, trapA, trapB);
  // The distances are read after the base call. A second distance of 0 or less is passed as -1,
  // which the panel takes as a single distance.
  m_squadFrame.ExerciseShowDistances(distanceA, distanceB > 0 ? distanceB : -1.0);
}

int CSquadShootingSession::ScoreTarget(int shotsFired, int kills, int* counted) {
  CActiveSquad* squad = m_squadFrame.GetActiveSquad();
  if (squad == nullptr) return 1;
  CUserDetails* shooter = squad->GetCurrentShooter();
  const bool grouped = (frame->LayoutOptions(1) & kGroupedShotOption) != 0;
  CShotGroup* group = grouped && shooter != nullptr ? shooter->GetShotGroup() : nullptr;
  // On shot-group layouts the arguments are replaced by the counts of the shooter's current round.
  // If that round holds 5 shots and 4 hits, the squad gets 5 and 4 whatever was passed in; without
  // a shooter, group or round it gets 0 and 0.
  if (grouped) {
    const ShotGroupRound* round = group != nullptr ? group->GetRound(shotgroup::kCurrentRound) : nullptr;
    shotsFired = round != nullptr ? round->shots : 0;
    kills = round != nullptr ? round->hits : 0;
  }
  squad->AddTargetResult(shotsFired, kills);
  if (!grouped) {
    ShotInfo first;
    ShotInfo second;
    // A view is asked for its shot only when that many shots were fired, so an earlier target's
    // shot is not logged for this one. A missing shot goes to the log as null. The pointers refer
    // to locals of this block.
    const bool hasFirst = shotsFired >= 1 && m_squadFrame.GetViewShotInfo(0, first);
    const bool hasSecond = shotsFired >= 2 && m_squadFrame.GetViewShotInfo(1, second);
    squad->LogTargetForCurrentShooter(hasFirst ? &first : nullptr, hasSecond ? &second : nullptr);
  }
  m_squadFrame.ShowSquad(squad);
  if (grouped) {
    // The round is finished only now, after its shots and hits have been read for the squad above.
    if (group != nullptr) {
      group->AddAllowed(frame->Cycle().shotsAllowed);
      group->FinishRound();
      group->AppendToHistory(m_squadFrame.GetSquadLayout(), frame->Cycle().currentTarget);
    }
    m_squadFrame.SetProjectorDisplayMode(kProjectorShotDisplay);
  }
  return 1;
}

bool CSquadShootingSession::AdvanceTarget() {
  CActiveSquad* squad = m_squadFrame.GetActiveSquad();
  if (squad == nullptr) return false;
  // The shooter's result on this target, for the results per target at the end.
  CUserDetails* shooter = squad->GetCurrentShooter();
  // This has to happen before Advance, which can make another shooter current.
  CWorldDefinition* layout = m_squadFrame.GetSquadLayout();
  if (shooter != nullptr && layout != nullptr) shooter->GetTargetRecord(*layout, frame->Cycle().currentTarget);
  // A no-bird: the same shooter shoots the same target again, and the squad does not rotate.
  if (frame->Cycle().shotsFired == 0) return true;

  // From here on GetCurrentShooter gives the shooter of the next target, so the panel shows his
  // shot number. After the last round there is no next target and the number stays.
  const int r = squad->Advance(frame->Cycle().roundOrder);
  if (r != kSquadAllRoundsDone) m_squadFrame.ExerciseSetShotNumber(ShotNumberOf(squad->GetCurrentShooter()));

  if (frame->Settings().SpeechLevel >= 1) {
    if (r == kSquadMovedOn || r == kSquadAllRoundsDone) {
      CSoundCueList cue;
      squad->AddScoresToCue(cue, sounds::kScores, r == kSquadAllRoundsDone ? sounds::kAndOut : sounds::kSquadChange,
                            false);
      frame->PlaySoundSequence(cue, kSoundSequence);
    } else if (r == kSquadNextShooter && squad->GetLastTurnCount() > 1) {
      frame->PlaySoundFile(sounds::kNextShooter, kSoundSequence);
    }
  }
  // The pass kills are cleared after the scores cue is built, and outside the speech check, so
  // they start afresh with speech off too.
  if (r == kSquadMovedOn || r == kSquadAllRoundsDone) squad->ClearPassKills();
  return r != kSquadAllRoundsDone;
}

// Not forced, so this ends only a squad that is still shooting; OnFinished forces the end.
void CSquadShootingSession::OnTargetAbort() { m_squadFrame.EndSquad(false); }

void CSquadShootingSession::OnFinished(int score, int standScore, int flags) {
  m_squadFrame.EndSquad(true);
  CActiveSquad* squad = m_squadFrame.GetActiveSquad();
  if (frame->Settings().SpeechLevel >= 1 && squad != nullptr) {
    CSoundCueList cue;
    squad->AddScoresToCue(cue, sounds::kFinalScores, nullptr, true);
    frame->PlaySoundSequence(cue, kSoundSequence);
  }
  // When the user ended the shooting, the layout and the side panel stay as they are.
  if ((flags & kFinishedByUser) == 0) {
    frame->RestorePreviousLayout();
    m_squadFrame.ShowSidebarSection(kSquadSection);
    m_squadFrame.RestoreSidebarSections();
    m_squadFrame.ExpandSidebarSection(kScoreCardSection);
    m_squadFrame.PostCommand(kCommandStandView);
  }
}

int CSquadShootingSession::OnFrameEvent(int code, void* data) {
  if (code == kFrameEventShowResults) {
    m_squadFrame.ShowSquadResults((frame->LayoutOptions(1) & kGroupedShotOption) != 0 ? kSquadResultsPerTarget
                                                                                      : kSquadResultsDialog);
  }
  return 0;
}

// Has to run before the frame asks the factory for a squad session. The session keeps a reference
// to squadFrame, which must outlive it; the caller owns the session.
void RegisterSquadSession() {
  GetSessionFactory().squad = [](SquadSessionFrame& squadFrame) -> std::unique_ptr<CShootingSession> {
    return std::make_unique<CSquadShootingSession>(squadFrame);
  };
}
