/*
 * Turns a session's shot log into the JSON score card and passes it to the upload dialog.
 * UploadCard takes the layout, counters and date from the host; BuildScorecardJson walks the
 * layout's targets and calls AddTargetJson, which reads the log and adds its sums to the
 * ScoreTotals its caller keeps for the stand. ChooseScorecardDialog then turns the shooter's mode
 * and password into a request. m_uploaded holds back a second upload until ResetFlags clears it.
 */
#include "results/online_scorecard.h"

#include "common/json/json.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "data/world_definition.h"

namespace {

constexpr int kOkEnd = 1;

// The first clay of a pair counts half the pair's clays.
int FirstTrapClays(int clays, bool pair) { return pair ? clays / 2 : clays; }

void AddStandTotals(CJsonNode* node, const ScoreTotals& totals) {
  node->AddInt(L"hit_total", totals.kills);
  node->AddInt(L"clay_total", totals.clays);
}

}  // namespace

ScorecardLayout ScorecardLayoutOf(const CWorldDefinition& layout) {
  ScorecardLayout out;
  out.discipline = layout.GetDiscipline();
  out.options = layout.GetDisciplineOptions();
  out.standCount = layout.GetStandCount();
  for (int n = 1; n <= layout.GetTargetCount(); ++n) {
    const LayoutTarget* target = layout.GetTarget(n);
    ScorecardLayout::Target t;
    if (target != nullptr) {
      t.stand = target->stand;
      t.pair = target->secondTrap > 0;
    }
    // A null target still takes its slot, so target n stays at index n - 1. Its stand remains 0,
    // which the walk over stands, starting at 1, does not match.
    out.targets.push_back(t);
  }
  out.firstPoints = layout.GetScoringValue(0);
  out.secondPoints = layout.GetScoringValue(1);
  return out;
}

// Returns the array it was given or made, and the caller hands that to the next call for the same
// stand, so the stand gets one "targets" array. A bad index or a target without clays leaves the
// JSON and the totals untouched.
CJsonNode* COnlineScorecard::AddTargetJson(const ScorecardLayout& layout, const CShotLog& log, CJsonNode* stand,
                                           CJsonNode* targets, int index, ScoreTotals& totals, int options) {
  if (index < 0 || index >= static_cast<int>(layout.targets.size())) return targets;
  const int number = index + 1;
  const bool pair = layout.targets[static_cast<size_t>(index)].pair;
  int kills = 0;
  int clays = 0;
  int firstKills = 0;
  log.GetTargetSummary(number, pair ? 2 : 1, &kills, &clays, &firstKills);
  if (clays == 0) return targets;
  if (targets == nullptr) targets = stand->AddArray(L"targets");
  CJsonNode* target = targets->AddUnnamedObject();
  const bool separate = (options & layout::kSeparateTargets) != 0 && (options & layout::kByTarget) == 0;
  CJsonNode* clayList = separate ? nullptr : target->AddArray(L"clays");
  const bool points = layout.ScoresPoints();
  // -1 stands for a layout without points and is tested for below; a scoring layout starts at 0,
  // so a target with misses alone still reports 0.
  int running = points ? 0 : -1;

  // The log's first and second shots stand for the two barrels, as its target counts take them.
  const int count = log.GetCount();
  for (int k = 0; k < count; ++k) {
    const ShotLogEntry* entry = log.GetEntry(k);
    if (entry == nullptr || entry->target != number) continue;
    bool hit = entry->kills > 0;
    int score = hit ? layout.firstPoints : 0;
    const ShotLogEntry* next = k + 1 < count ? log.GetEntry(k + 1) : nullptr;
    // With 3 and 2 points, a miss followed by a second-shot kill scores 2, and a first-shot kill
    // scores 3 whatever follows. The two entries must be adjacent in the log; the extra ++k keeps
    // the second from being listed as another clay. On a pair each entry is a clay of its own.
    if (!pair && entry->shotNumber == 1 && next != nullptr && next->target == number && next->shotNumber == 2) {
      // One clay shot at twice.
      hit = entry->kills > 0 || next->kills > 0;
      score = entry->kills > 0 ? layout.firstPoints : next->kills > 0 ? layout.secondPoints : 0;
      ++k;
    }
    CJsonNode* list = separate ? target->AddArray(L"clays") : clayList;
    CJsonNode* clay = list->AddUnnamedObject();
    clay->AddBool(L"hit", hit);
    if (points) {
      clay->AddInt(L"score", score);
      running += score;
    }
  }

  if (options & layout::kByTarget) {
    target->AddInt(L"hit_total", kills);
    target->AddInt(L"clay_total", clays);
    // The division for a pair rounds down: 5 clays give 2.
    target->AddInt(L"first_trap_clay_total", FirstTrapClays(clays, pair));
    if (running != -1) target->AddInt(L"score_total", running);
  }
  totals.kills += kills;
  totals.firstKills += firstKills;
  totals.clays += clays;
  if (running != -1 && totals.score != -1) totals.score += running;
  return targets;
}

void BuildScorecardJson(const ScorecardLayout& layout, const CShotLog& log, int hitTotal, int clayTotal,
                        const ScorecardDate& date, CJsonRoot& root) {
  CJsonNode* card = root.NewRootArray()->AddUnnamedObject();
  card->AddString(L"context", L"d");
  card->AddString(L"discipline", layout.discipline);
  CString day;
  day.Format(L"%02d/%02d/%04d", date.day, date.month, date.year);
  card->AddString(L"date", day);
  CJsonNode* round = card->AddArray(L"rounds")->AddUnnamedObject();
  CJsonNode* stands = round->AddArray(L"stands");
  const bool points = layout.ScoresPoints();
  const int targetCount = static_cast<int>(layout.targets.size());

  if (layout.options & layout::kByTarget) {
    for (int i = 0; i < targetCount; ++i) {
      // The stand is added before its clays are known, so a target not shot leaves an empty object
      // and the position in the array still tells the target.
      CJsonNode* stand = stands->AddUnnamedObject();
      ScoreTotals totals = ScoreTotals::Fresh(points);
      COnlineScorecard::AddTargetJson(layout, log, stand, nullptr, i, totals, layout::kByTarget);
      if (totals.clays == 0) continue;
      AddStandTotals(stand, totals);
      stand->AddInt(L"first_trap_clay_total",
                    FirstTrapClays(totals.clays, layout.targets[static_cast<size_t>(i)].pair));
      if (totals.score != -1) stand->AddInt(L"score_total", totals.score);
    }
  } else {
    for (int s = 1; s <= layout.standCount; ++s) {
      ScoreTotals totals = ScoreTotals::Fresh(points);
      CJsonNode* stand = nullptr;
      CJsonNode* targets = nullptr;
      for (int i = 0; i < targetCount; ++i) {
        if (layout.targets[static_cast<size_t>(i)].stand != s) continue;
        // Made at the first target found on the stand: a stand number without targets gets no
        // object, while one whose targets were not shot gets totals of 0.
        if (stand == nullptr) stand = stands->AddUnnamedObject();
        targets = COnlineScorecard::AddTargetJson(layout, log, stand, targets, i, totals,
                                                  layout.options & layout::kSeparateTargets);
      }
      if (stand == nullptr) continue;
      AddStandTotals(stand, totals);
      if (totals.score != -1) stand->AddInt(L"score_total", totals.score);
    }
  }
  round->AddInt(L"hit_total", hitTotal);
  round->AddInt(L"clay_total", clayTotal);
  card->AddInt(L"hit_total", hitTotal);
  card->AddInt(L"clay_total", clayTotal);
}

// The automatic mode needs a remembered password; with an empty one the dialog asks for it
// instead. A mode not named here gets the manual prompt.
ScorecardUploadRequest ChooseScorecardDialog(int mode, const CString& rememberedPassword) {
  ScorecardUploadRequest request;
  request.password = rememberedPassword;
  if (mode == kScorecardModePrompt) {
    request.prompt = kPromptAutomatic;
  } else if (mode == kScorecardModeAutomatic) {
    request.prompt = kPromptPassword;
    request.automatic = !rememberedPassword.IsEmpty();
  } else {
    request.prompt = kPromptManual;
  }
  return request;
}

int COnlineScorecard::UploadCard(const CShotLog& log) {
  if (m_uploaded) {
    m_host.WarnAlreadyUploaded();
    return 0;
  }
  int hitTotal = 0;
  int clayTotal = 0;
  m_host.GetCounters(&hitTotal, &clayTotal);
  CJsonRoot root;
  BuildScorecardJson(m_host.CurrentLayout(), log, hitTotal, clayTotal, m_host.Today(), root);

  const int mode = m_shooter != nullptr ? m_shooter->OnlineScores : kScorecardModeAsk;
  ScorecardUploadRequest request = ChooseScorecardDialog(mode, m_shooter != nullptr ? m_shooter->password : CString());
  if (m_shooter != nullptr) request.email = m_shooter->Email;
  request.json = root.ToText();
  const ScorecardUploadResult result = m_host.RunUploadDialog(request);
  // A cancelled dialog returns before m_uploaded changes, so the card can be sent later. An
  // automatic run that ends otherwise than OK goes on and returns 0, with result.done alone
  // deciding whether the card counts as sent.
  if (!request.automatic && result.endCode != kOkEnd) return -1;
  if (result.endCode == kOkEnd && result.remember && m_shooter != nullptr) m_shooter->password = result.password;
  m_uploaded = result.done;
  return 0;
}
