/*
 * Runs a session whose targets stand together, each with a row state: standing, hit or pending.
 * Start stands every row up and sets the countdown. Release divides the rows not yet hit into
 * standing and pending by the simulator's view, EvaluateShot fells the nearest standing one, and
 * AdvanceTarget picks what is presented after a flight. The rows belong to the frame's round
 * order, so the methods share them through States() and must cope with its null. Of the methods
 * here only Start raises a hit row again.
 */
#include "sessions/plinking_session.h"

#include <algorithm>

// The comparisons are strict, so rectangles that merely share an edge do not meet: 0 to 10 and 10
// to 20 give false. Both must have left below right and top below bottom.
bool PlinkingRect::Intersects(const PlinkingRect& other) const {
  return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

// Null until the cycle has a round order and the rules are there; callers test for it before
// touching a row.
std::vector<TargetStateRow>* CPlinkingSession::States() {
  TargetCycleState& cycle = frame->Cycle();
  const TargetRuleLookup* rules = m_services.TargetRules();
  if (cycle.roundOrder == nullptr || rules == nullptr) return nullptr;
  return &cycle.roundOrder->GetTargetStates(*rules);
}

void CPlinkingSession::Attach(SessionFrame* owner, int option) {
  CCompleteLayoutShootingSession::Attach(owner, option);
  m_services.PreparePanel();
}

WindowHandle CPlinkingSession::GetPanelWindow() { return m_services.RiflePanelWindow(); }

int CPlinkingSession::Start(SessionFrame* owner) {
  frame = owner;
  m_countdown = plinking::kCountdownStart;
  std::vector<TargetStateRow>* states = States();
  // A round without targets has nothing to present.
  if (states == nullptr || states->empty()) return -1;
  // Every session starts with all its targets up, whatever an earlier one left.
  for (TargetStateRow& row : *states) row.state = plinking::kStanding;
  frame->SelectTarget(states->front().target, -1);
  const int result = CCompleteLayoutShootingSession::Start(owner);
  m_services.ClearGameTargets();
  m_services.PrepareGameTargets(1);
  m_services.SetCountdown(m_countdown);
  return result;
}

int CPlinkingSession::CountdownTick() {
  // Before Start the value is -1 and after the last tick 0, so further ticks change nothing. From
  // 4 the ticks give 3, 2, 1 and 0, and just the fourth runs and releases the target.
  if (m_countdown <= 0) return m_countdown;
  --m_countdown;
  m_services.SetCountdown(m_countdown);
  if (m_countdown == 0) {
    frame->RunTarget(0);
    frame->ReleaseTarget(true);
  }
  return m_countdown;
}

int CPlinkingSession::SelectNextTarget() {
  if (std::vector<TargetStateRow>* states = States()) {
    // Rows that were hit keep their state, or a felled target would come back. The others wait as
    // pending until Release sees which of them are in view.
    for (TargetStateRow& row : *states)
      if (row.state != plinking::kHit) row.state = plinking::kPending;
  }
  m_services.RedrawViews();
  return -1;
}

int CPlinkingSession::Release() {
  std::vector<TargetStateRow>* states = States();
  if (states == nullptr) return -1;
  double clay[3] = {};
  double screen[2] = {};
  // A failure here, or of the field of view below, returns before the loop, so the rows keep the
  // states they had.
  if (m_services.GetClayPosition(frame->Cycle().trapA, clay) != 0 || m_services.Project(clay, screen) != 0) return -1;
  double corners[4] = {};
  const int error = m_services.FieldOfView(corners);
  // These two errors still give a usable view: half a radian to either side in yaw and pitch. Any
  // other error gives up.
  if (error == plinking::kNoFieldOfView || error == plinking::kNoFieldOfViewDevice) {
    corners[0] = corners[1] = -plinking::kWholeField;
    corners[2] = corners[3] = plinking::kWholeField;
  } else if (error != 0) {
    return -1;
  }
  double x[2] = {};
  double y[2] = {};
  if (!m_services.AngleToScreen(corners[0], corners[1], x[0], y[0]) ||
      !m_services.AngleToScreen(corners[2], corners[3], x[1], y[1]))
    return -1;
  PlinkingRect view;
  // The corners may arrive in either order and Intersects needs ordered edges, hence the sorting
  // of both axes.
  view.left = std::min(x[0], x[1]);
  view.right = std::max(x[0], x[1]);
  view.top = std::min(y[0], y[1]);
  view.bottom = std::max(y[0], y[1]);
  for (size_t i = 0; i < states->size(); ++i) {
    TargetStateRow& row = (*states)[i];
    if (row.state == plinking::kHit) continue;
    PlinkingRect target;
    // The rectangle is asked for by row index, not by target number. A target the view shows no
    // rectangle for becomes pending, like one outside the field of view.
    row.state = m_services.TargetRectangle(static_cast<int>(i), target) && target.Intersects(view) ? plinking::kStanding
                                                                                                   : plinking::kPending;
  }
  m_services.RedrawViews();
  return -1;
}

int CPlinkingSession::OnEngineEvent(int type, SimShotRecord* event) {
  // The frame never reaches its shots-allowed limit and never ends the target by itself.
  frame->Cycle().shotsFired = 0;
  return -1;
}

int CPlinkingSession::EvaluateShot(SimShotRecord* event, ShotRecord* shot) {
  std::vector<TargetStateRow>* states = States();
  if (states == nullptr || shot == nullptr) return 1;
  TargetStateRow* best = nullptr;
  double bestDistance = 0.0;
  TargetStateRow* pending = nullptr;
  int standing = 0;
  for (TargetStateRow& row : *states) {
    if (row.state == plinking::kStanding) {
      ++standing;
      const double d = GetTargetDistance(*shot, row.target);
      // A negative distance means the miss could not be computed, so that target cannot be the one
      // meant. At equal distances the earlier row wins.
      if (d >= 0.0 && (best == nullptr || d < bestDistance)) {
        best = &row;
        bestDistance = d;
      }
    } else if (row.state == plinking::kPending && pending == nullptr) {
      pending = &row;
    }
  }
  if (best != nullptr) {
    // A target without a definition has no hit distance: it never falls.
    const bool hit = best->gameTarget != nullptr && m_services.HitDistance(best->gameTarget) >= bestDistance;
    if (hit) {
      best->state = plinking::kHit;
      // The count was taken before the fall; with the last standing target felled it reaches 0,
      // and the next one is presented within this same call.
      --standing;
    }
    std::vector<CString> items(10);
    items[0].Format(L"%.2f", bestDistance);
    items[9].Format(L"%d", best->target);
    m_services.ShowMessage(frame->RootMessage(plinking::kDistanceMessage, items), plinking::kMessageMode);
    m_services.RedrawViews();
    // Card rows count from 0 and targets from 1, so target 3 marks row 2.
    m_services.AppendCardMark(best->target - 1, hit ? L'/' : L'0');
    // The score text counts the targets felled of the shots taken at them.
    TargetCycleState& cycle = frame->Cycle();
    ++cycle.targetsScored;
    if (hit) {
      ++cycle.score;
      ++cycle.roundScore;
    }
    frame->ShowScoreText();
  }
  // The next targets come into view only once none of these stands.
  if (standing == 0 && pending != nullptr) {
    m_services.SimStop(-1);
    frame->SelectTarget(pending->target, -1);
    frame->RunTarget(0);
  } else if (standing == 0) {
    frame->FinishSession(true);
    m_services.SetStartButtonText(frame->RootMessage(plinking::kAllDownMessage, {}));
  }
  m_services.RestartProjectorTimeout();
  return 1;
}

int CPlinkingSession::ScoreTarget(int shotsFired, int kills, int* counted) {
  // The flight's shots still go to the shot log, as the complete layout keeps them.
  CCompleteLayoutShootingSession::ScoreTarget(shotsFired, kills, counted);
  return 1;
}

bool CPlinkingSession::AdvanceTarget() {
  std::vector<TargetStateRow>* states = States();
  if (states == nullptr) return false;
  const int current = frame->Cycle().currentTarget;
  const TargetStateRow* next = nullptr;
  // The current target goes first while it is not hit, even if it is only pending. Otherwise any
  // standing row beats a pending one: with current 3 hit, 1 pending and 5 standing, 5 is chosen.
  for (const TargetStateRow& row : *states)
    if (row.target == current && row.state != plinking::kHit) next = &row;
  for (int wanted : {plinking::kStanding, plinking::kPending}) {
    for (const TargetStateRow& row : *states) {
      if (next == nullptr && row.state == wanted) next = &row;
    }
  }
  if (next == nullptr) return false;
  // A target that is already current is not selected again; for another one the frame may still
  // refuse.
  return next->target == current || frame->SelectTarget(next->target, -1);
}

void CPlinkingSession::SetSightAdjustment(double x, double y) { m_services.SetSightAdjustment(x, y); }

void CPlinkingSession::OnFinished(int score, int standScore, int flags) {
  frame->ShowScoreText();
  if (ArcadeGame* arcade = frame->GetArcadeGame(false))
    arcade->ShowResult(plinking::kArcadeResultMessage, &shotLog, plinking::kArcadeDisplayMode);
  // A countdown of -1 means Start never set one. Otherwise 0 keeps later ticks from running a
  // target, and the -1 passed on takes the number off the views.
  if (m_countdown >= 0) {
    m_countdown = 0;
    m_services.SetCountdown(-1);
  }
  m_services.SimStop(-1);
}
