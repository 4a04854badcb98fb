// The 3D view's shots: the evaluated shot of the simulator shown with its result, drawn into the
// scene, kept as the replay shot and handed to the session's shot log.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/gun_details.h"
#include "data/shot_log.h"
#include "data/user_details.h"
#include "data/world_definition.h"
#include "sessions/stats_graph.h"
#include "simulator/graph_view.h"

using namespace graph_view;

namespace {

// The shot record's values by their place in the engine's record.
float F(const ShotRecord& r, std::size_t at) {
  // Copying the bytes reads a value at any offset without alignment or aliasing trouble. The
  // caller must keep the offset plus the value's size inside the record.
  float v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&r) + at, sizeof v);
  return v;
}
std::uint16_t U16(const ShotRecord& r, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&r) + at, sizeof v);
  return v;
}
void PutU16(ShotRecord& r, std::size_t at, std::uint16_t v) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + at, &v, sizeof v);
}
// These checks tie the byte offsets used below to the struct's fields, so moving one of these
// fields stops the build instead of silently reading another value.
static_assert(offsetof(ShotRecord, options) == 60, "option bits");
static_assert(offsetof(ShotRecord, broken) == 180, "hit flag");
static_assert(offsetof(ShotRecord, inPattern) == 182, "near-miss flag");
static_assert(offsetof(ShotRecord, motionClass) == 184, "pattern count");
static_assert(offsetof(ShotRecord, obscured) == 186, "flag word");

constexpr std::size_t kHitFlag = 180, kNearMissFlag = 182, kPatternCount = 184, kFlagWord = 186;
constexpr std::uint16_t kOptionShow = 0x8000;  // option bit 15: the shot is shown

CString Number(const wchar_t* format, double v) {
  CString s;
  s.Format(format, v);
  return s;
}

// The log's calendar seconds of the shot the view shows (its minute; 0 before any shot), so the
// statistics put it on its day.
std::int64_t ShotDate(const CReplayShot& shot) {
  if (shot.year <= 0 || shot.month <= 0 || shot.day <= 0) return 0;
  // Days are counted from 1 January 1970 and the clock time is added as it stands, with no time
  // zone applied: 2 January 1970, 01:02 gives 86400 + 3600 + 120 = 90120.
  const std::int64_t days = DayNumber(shot.year, shot.month, shot.day) - DayNumber(1970, 1, 1);
  return days * 86400 + shot.hour * 3600 + shot.minute * 60;
}

}  // namespace

CString GraphView::FormatDistance(double metres, bool longForm) const {
  return graph_view::FormatDistance(metres, m_app.ImperialMeasures != 0, longForm);
}

int GraphView::DrawClay(int trap, DrawClayRecord* record) {
  return m_engine.DrawClay(static_cast<std::uint32_t>(trap), record);
}

// Takes the stored shot of slot index through the whole chain: fill the replay shot, let the
// engine evaluate a working copy, apply forced results, choose note and score, show, and log.
// Returns -1 if there is no shot to process, otherwise the engine's evaluation error, which is 0
// when no evaluation was asked for.
int GraphView::ProcessShot(const CWorldDefinition* layout, int index, GraphShotResult* result, unsigned flags) {
  SimShotSlot slot{};
  // The range test comes first, so a bad index never reaches CopyFirstShot.
  if (index < 0 || index > 1 || !SimEventState::Instance().CopyFirstShot(index, slot)) return -1;
  SimClayResult entry{};
  // The results begin 20 bytes into the slot, and this takes the first one. Only the basic size is
  // copied; whatever lies beyond it in entry stays zero.
  std::memcpy(&entry, slot.bytes + 20, kSimClayResultBasicSize);
  // Leaving here, before anything is written, keeps the previous replay shot intact.
  if (entry.trap <= 0) return -1;
  const int trap = entry.trap;
  // Slots count from 0, but guns, shooters and barrels count from 1, hence the index + 1 here and
  // below.
  CGunDetails* gun = m_main ? m_main->GetGun(index + 1) : nullptr;
  ExerciseServices* exercise = m_main ? m_main->GetExercise() : nullptr;

  if (m_main) {
    CReplayShot& r = m_replayShot;
    const SimulatorPlatform::LocalTime now = m_platform.Now();
    r.day = now.day;
    r.month = now.month;
    r.year = now.year;
    r.hour = now.hour;
    r.minute = now.minute;
    if (layout) {
      const CString& path = layout->GetPath();
      // Either kind of slash may come last. With neither, both searches give -1 and Mid(0) keeps
      // the whole string.
      const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
      r.layoutName = path.Mid(cut + 1);
      r.yardage = layout->GetTrapStandDistance();
    }
    r.station = m_main->GetCurrentStand();
    const int station = m_main->GetCurrentStation();
    r.stationPlace = station == 0 ? 1 : station;
    r.shooter = m_main->GetShooter(index + 1);
    r.gun = gun;
    r.barrel = index + 1;
    r.pairPlace = index + 1;
    r.trap = r.trapCopy = trap;
    r.slot = entry.head;
    r.shotTime = entry.shot.shotTime;
    r.shotDistance = F(entry.shot, 136);
    r.spot[0] = U16(entry.shot, 8);
    r.spot[1] = U16(entry.shot, 10);
    r.gunDirection[0] = F(entry.shot, 64);
    r.gunDirection[1] = F(entry.shot, 68);
    r.resultValue = F(entry.shot, 72);
    r.options = U16(entry.shot, 60);
    r.tiltAngle = static_cast<std::int32_t>(m_app.TiltAngle);
    // A key of -1 marks a shot without a gun.
    r.chokeKey = gun ? gun->Barrel(index == 0 ? 1 : 2).choke : -1;
    r.flagWord = entry.wrongClay;
    r.noteCode = entry.error;
    // The record is kept as stored, before the option bits and the evaluation below change the
    // working copy. ShowResult later writes the displayed outcome to separate fields of the replay
    // shot.
    r.record = entry.shot;
    r.record.size = kShotRecordBasicSize;
  }

  // From here on shot is changed freely, while entry still holds the stored values that the note
  // and score tests read.
  SimClayResult shot = entry;
  if (m_app.DistanceFormat != 0) shot.shot.options = static_cast<std::uint16_t>(shot.shot.options | 0x8);

  int error = 0;
  const bool shotgun = gun && gun->GunType == gun::kShotgun;
  if ((flags & (kShotEvaluate | kShotEvaluateOnly)) && shotgun) {
    if (flags & kShotEvaluateOnly) {
      // The copy is taken before bit 0x20 is set, so restoring it removes both that bit and
      // everything the engine wrote.
      const ShotRecord before = shot.shot;
      shot.shot.options = static_cast<std::uint16_t>(shot.shot.options | 0x20);
      error = m_engine.Shot(static_cast<std::uint32_t>(trap), &shot.shot);
      shot.shot = before;  // only the engine's error counts
    } else {
      error = m_engine.Shot(static_cast<std::uint32_t>(trap), &shot.shot);
    }
    // If both flags are set, the hit wins, here as in the chain below.
    if (flags & (kShotHit | kShotMiss)) PutU16(shot.shot, kHitFlag, (flags & kShotHit) ? 1 : 0);
  } else if (gun && gun->GunType != gun::kShotgun) {
    // For other guns the engine works on a throwaway copy, so the stored result is what gets shown
    // and error stays 0.
    ShotRecord copy = shot.shot;
    m_engine.Shot(static_cast<std::uint32_t>(trap), &copy);  // the answer is not used
  }

  // The exercise's judgement comes last and replaces both the engine's verdict and a forced hit or
  // miss.
  if ((flags & kShotExercise) && exercise) {
    const std::uint16_t accurate = exercise->IsPointingAccurate(shot.shot) ? 1 : 0;
    PutU16(shot.shot, kHitFlag, accurate);
    PutU16(shot.shot, kNearMissFlag, accurate);
  } else if (flags & kShotHit) {
    PutU16(shot.shot, kHitFlag, 1);
  } else if (flags & kShotMiss) {
    PutU16(shot.shot, kHitFlag, 0);
  }

  // Text 2 is the note beside the result. It is cleared on each shot so that an old note cannot
  // linger.
  m_resultTexts[2].Empty();
  if (entry.error != 0) {
    unsigned note = 432;
    // Code 12 has two wordings, one for when a game target is set; all other nonzero codes share
    // note 432.
    if (entry.error == 12) {
      const bool game = m_main && (m_main->GetGameTarget(0) || m_main->GetGameTarget(1));
      note = game ? 436 : 431;
    }
    m_resultTexts[2] = RootText(note);
  }
  // Comes after the error note on purpose: a flag word of 1 replaces it.
  if (U16(shot.shot, kFlagWord) == 1) m_resultTexts[2] = RootText(433);

  const bool hit = U16(shot.shot, kHitFlag) != 0;
  // In this discipline value 1 depends on the ring: ring 1 gives 20, ring 3 gives 10 and ring 5
  // gives 0. A miss, or a failed Star call, leaves it at 0.
  if (layout && (layout->DisciplineFlags() & 0x8)) {
    m_patternValues[0] = 20;
    m_patternValues[1] = 0;
    StarResult stars{};
    if (hit && m_engine.Star(static_cast<std::uint32_t>(trap), 1u, &stars) == 0 && stars.ring > 0)
      m_patternValues[1] = 25 - 5 * stars.ring;
  } else {
    m_patternValues[0] = 1;
    // A hit on the wrong clay scores nothing, although the hit flag itself stays set.
    m_patternValues[1] = hit && entry.wrongClay == 0 ? 1 : 0;
  }

  // After an engine error no new result is shown, but the note and score above are already
  // updated.
  if (error == 0) {
    unsigned message = exercise ? 774 : 425;
    // Message 775 is used only if its text exists; otherwise the general message stays.
    if (layout && (layout->DisciplineFlags() & 0x1F0) && !RootText(775).IsEmpty()) message = 775;
    // Only the listed bits travel on to ShowResult. The flagged mark is not the caller's to give;
    // it is derived from the stored entry.
    unsigned pass = flags & (kShotTextOnly | kShotSecondText | kShotNoHalo | 0x40 | kShotMiss | kShotBullet);
    if (entry.wrongClay != 0) pass |= kShotFlagged;
    ShowResult(layout, shot, index, trap, result, message, pass);
  }

  // Must follow ShowResult, which fills in the hit, the miss distances and the texts of the replay
  // shot.
  if (m_app.Replay == 1 && (flags & kShotLog) && gun && m_replayLog) m_replayLog->AppendShot(&m_replayShot);
  m_lastShotSlot = index;
  return error;
}

// Shows a result already in the slot without asking the engine to evaluate it again. The hit and
// near-miss flags are taken as stored, and the replay shot's outcome fields are overwritten.
int GraphView::ShowStoredResult(const CWorldDefinition* layout, int slot, int entry, int trap, GraphShotResult* result,
                                unsigned message, unsigned flags) {
  SimShotSlot stored{};
  if (!SimEventState::Instance().CopyFirstShot(slot, stored) || entry < 0 || entry > 1) return -1;
  SimClayResult e{};
  // The two results lie back to back after the 20 leading bytes, so entry 1 starts at 20 +
  // kSimClayResultBasicSize.
  std::memcpy(&e, stored.bytes + 20 + static_cast<std::size_t>(entry) * kSimClayResultBasicSize,
              kSimClayResultBasicSize);
  if (e.wrongClay != 0) flags |= kShotFlagged;
  return ShowResult(layout, e, slot, trap, result, message, flags);
}

// Builds the twelve texts a message can refer to; "!n" stands for items[n - 1]. The message number
// is passed by reference because the wording may have to change with the items, so callers must
// look up the message text afterwards.
std::vector<CString> GraphView::ResultItems(const CWorldDefinition* layout, const ShotRecord& r, int index, int trap,
                                            unsigned& message, unsigned flags) {
  const bool hit = U16(r, kHitFlag) != 0;
  const int patternCount = U16(r, kPatternCount);
  ExerciseServices* exercise = m_main ? m_main->GetExercise() : nullptr;
  std::vector<CString> items(12);
  items[0].Format(L"%d", index + 1);
  CString verdict = RootText(hit ? 440 : 441);
  // A near miss replaces the plain miss text only where the layout has wildcard scoring rules, and
  // not for bullets. It must precede the flagged suffix, which is added to whichever verdict was
  // chosen.
  if (!hit && U16(r, kNearMissFlag) != 0 && !(flags & kShotBullet) && layout && layout->CountWildcardScoringRules() > 0)
    verdict = RootText(650);
  if (flags & kShotFlagged) verdict += RootText(449);
  items[1] = verdict;
  items[2] = FormatDistance(F(r, 172), false);
  // The sign at offset 164 picks the direction word, while the distance is shown separately. The
  // limits differ on purpose of wording: a pattern count of 1 uses the first pair here but the
  // 446/447 pair for the vertical direction below.
  if (patternCount <= 1)
    items[3] = RootText(F(r, 164) >= 0 ? 442 : 443);
  else
    items[3] = RootText(F(r, 164) >= 0 ? 438 : 439);
  items[4] = FormatDistance(F(r, 176), false);
  if (patternCount > 0)
    items[5] = RootText(F(r, 168) >= 0 ? 446 : 447);
  else
    items[5] = RootText(F(r, 168) >= 0 ? 444 : 445);
  items[6] = FormatDistance(F(r, 136), true);
  items[7] = Number(L" %0.2fs", F(r, 4));
  // Stays in place unless the block below can work out a real distance.
  items[8] = L"...";
  if (layout && (layout->DisciplineFlags() & 0x1000) && !(flags & kShotTextOnly) && m_main) {
    const LayoutStand* stand = layout->GetStand(m_main->GetCurrentStand());
    const LayoutTrap* t = layout->GetTrap(trap);
    if (stand && t) {
      // The pattern's distance from the line of the stand to the trap, across the ground.
      const double ax = t->x - stand->x, ay = t->y - stand->y;
      const double px = F(r, 100) - stand->x, py = F(r, 104) - stand->y;
      const double length = std::hypot(ax, ay);
      // The cross product divided by the line's length is the distance at right angles to it. With
      // the stand at 0, 0, the trap at 0, 10 and the pattern at 3, 4 it is 30 / 10 = 3. If stand
      // and trap coincide there is no line, and the distance from the stand is used.
      const double across = length > 0 ? std::fabs(ax * py - ay * px) / length : std::hypot(px, py);
      items[8] = FormatDistance(across, true);
      message = 426;
    }
  }
  items[9] = FormatDistance(F(r, 160), false);
  // Without an exercise this item stays empty, so "!11" vanishes from the text.
  if (exercise) items[10] = Number(L"%0.1f", exercise->GetCurrentValue());
  items[11] = Number(L"%0.2fs", F(r, 4));
  return items;
}

// Gives the text alone, touching neither the view nor the replay shot. With no layout and
// kShotTextOnly set the message is not switched, and the shot number always reads 1.
CString GraphView::ComposeResultText(const ShotRecord& record, unsigned message, unsigned flags) {
  const std::vector<CString> items = ResultItems(nullptr, record, 0, 0, message, flags | kShotTextOnly);
  return InsertItems(RootText(message), items);
}

int GraphView::ShowResult(const CWorldDefinition* layout, const SimClayResult& entry, int index, int trap,
                          GraphShotResult* result, unsigned message, unsigned flags) {
  const ShotRecord& r = entry.shot;
  // Has to run before the message text is fetched, since it may change message.
  const std::vector<CString> items = ResultItems(layout, r, index, trap, message, flags);
  const bool hit = U16(r, kHitFlag) != 0;
  const int patternCount = U16(r, kPatternCount);

  m_replayShot.hit = hit ? 1 : 0;
  m_replayShot.patternCount = patternCount;
  m_replayShot.horizontalMiss = F(r, 172);
  m_replayShot.verticalMiss = F(r, 176);
  m_replayShot.missDistance = F(r, 160);
  // The texts start at the second item, leaving out the shot number, so kTextCount must not exceed
  // 11.
  for (int i = 0; i < CReplayShot::kTextCount; ++i) m_replayShot.texts[i] = items[static_cast<std::size_t>(i) + 1];
  m_slide = 100;

  const bool shown = (r.options & kOptionShow) != 0;
  // Text-only calls set the text even if the record's show bit is clear; drawing below always
  // needs that bit.
  if (shown || (flags & kShotTextOnly)) {
    const CString text = InsertItems(RootText(message), items);
    m_resultTexts[(flags & kShotSecondText) ? 1 : 0] = text;
  }

  if (shown && layout && !(flags & (kShotTextOnly | kShotNoDrawing))) {
    // Each of the two shots has its own halo id, so the second does not overwrite the first. A
    // null pointer means no halo is drawn.
    std::int32_t* halo = (flags & kShotNoHalo) ? nullptr : &m_haloIds[index == 0 ? 0 : 1];
    DrawShotObjects(layout, r, m_app.ClaySizeMultiplier2, halo, flags & (kDrawOwnWorld | kDrawGame | kShotBullet));
    DrawClayRecord drawing{};
    drawing.size = sizeof drawing;
    drawing.parts = 1;
    drawing.points = 20;
    drawing.stipplePattern = 0xFF00;
    drawing.stippleRepeat = 1;
    drawing.lineColour = drawing.curtainColour = drawing.markerColour = 4;
    const std::uint16_t error = m_engine.DrawShot(static_cast<std::uint32_t>(trap), &drawing);
    // Codes 5, 12 and 13 are passed over without a report, as in GetShotPosition. The other
    // nonzero codes are reported, and showing the result still goes on.
    if (error != 0 && error != 5 && error != 12 && error != 13) ReportEngineError(error, L"ShowResult - VKDrawShot");
    if (error == 0 && drawing.object != 0) {
      // This id comes from the engine and not from NewId, so it has to be added to m_objects by
      // hand.
      m_objects.AddId(static_cast<std::int32_t>(drawing.object));
      m_engine.ShowObject(m_host.Window(), drawing.object, 0, std::int16_t{1});
    }
    // The camera position is asked for only after a successful drawing; otherwise the caller's
    // result stays as it was.
    if (result && error == 0) GetShotPosition(trap, r, result);
  }
  Repaint();
  return 0;
}

// Draws the shot through functions of the world text and returns the new object's id. The id is
// returned whether or not the drawing function succeeded.
int GraphView::DrawShotObjects(const CWorldDefinition* layout, const ShotRecord& record, double factor,
                               std::int32_t* haloSlot, unsigned flags) {
  const std::int32_t id = m_objects.NewId();
  const bool bullet = (flags & kShotBullet) != 0;
  const bool game = (flags & kDrawGame) != 0;
  // The order is the parameter order of the world functions. The three values that only some of
  // them take come last, so that shortening the list is enough to suit the others.
  std::vector<float> values = {static_cast<float>(id),
                               F(record, 100),
                               F(record, 104),
                               F(record, 108),
                               F(record, 112),
                               F(record, 116),
                               F(record, 120),
                               bullet ? 0.05f : F(record, 124),
                               F(record, 188),
                               F(record, 192),
                               F(record, 196),
                               F(record, 200),
                               static_cast<float>(factor * 0.055),
                               static_cast<float>(factor * 0.015),
                               1.0f};
  const CString* world = (flags & kDrawOwnWorld) && layout ? &layout->GetPath() : nullptr;
  if (!game && !bullet) {
    // On return value 63 the older form is tried with 14 values, that is without the closing 1.0.
    if (CallWorldFunction("DrawShot2", values, world) == 63) {
      values.resize(14);
      CallWorldFunction("DrawShot", values, world);
    }
  } else {
    // These functions take the first 12 values, without the two sizes scaled by factor.
    values.resize(12);
    CallWorldFunction(game ? (bullet ? "DrawGameBullet" : "DrawGameShot") : "DrawBullet", values, world);
  }
  m_engine.ShowObject(m_host.Window(), static_cast<std::uint32_t>(id), 0, std::int16_t{1});
  if (haloSlot) {
    const std::int32_t halo = m_objects.NewId();
    const std::vector<float> haloValues = {
        static_cast<float>(halo), F(record, 100), F(record, 104), F(record, 108), F(record, 188), F(record, 192), 1.0f};
    // The slot receives an id only if the halo was really drawn. Otherwise it is set to 0, so no
    // id of an earlier halo remains there.
    if (CallWorldFunction("DrawHalo", haloValues) == 0) {
      *haloSlot = halo;
      m_engine.ShowObject(m_host.Window(), static_cast<std::uint32_t>(halo), 0, std::int16_t{1});
    } else {
      *haloSlot = 0;
    }
  }
  return id;
}

int GraphView::GetShotPosition(int trap, const ShotRecord& record, GraphShotResult* result) {
  // The camera's place: on the charge's path, ZoomDistance back from where it met the clay,
  // a little ahead along the path.
  ShotPositionQuery query{};
  query.size = sizeof query;
  query.length = static_cast<float>(-m_app.ZoomDistance);
  query.mode = 1;  // by path length
  query.frame = 0;
  query.offset[1] = 0.2f;
  const std::uint16_t error = m_engine.GetShotPositionEx(static_cast<std::uint32_t>(trap), &query);
  if (error == 0) {
    // Without a result to fill, the query still runs and its error is still reported and returned.
    if (result) {
      result->pattern[0] = query.position[0];
      result->pattern[1] = query.position[1];
      // Both heights are held at 0 or above, so neither the eye nor the point looked at lies below
      // ground level.
      result->pattern[2] = std::max(0.0f, query.position[2]);
      result->values[0] = F(record, 112);
      result->values[1] = F(record, 116);
      result->values[2] = std::max(0.0f, F(record, 120));
      result->further[0] = query.patternRadius;
      result->further[1] = query.distance;
    }
  } else if (error != 5 && error != 12 && error != 13) {
    ReportEngineError(error, L"ShowResult - VKGetShotPositionEx");
  }
  return error;
}

bool GraphView::LookAlongShot(const GraphShotResult& shot) {
  // No shot position: the view keeps its camera.
  if (shot.pattern[0] == 0 && shot.pattern[1] == 0 && shot.pattern[2] == 0) return false;
  // The eye is the pattern position and the target is the point in values, just as GetShotPosition
  // filled them.
  const float pose[6] = {shot.pattern[0], shot.pattern[1], shot.pattern[2],
                         shot.values[0],  shot.values[1],  shot.values[2]};
  return LookFrom(pose);
}

bool GraphView::LookFrom(const float pose[6]) {
  // With eye and target at the same point there is no direction to look in.
  if (pose[0] == pose[3] && pose[1] == pose[4] && pose[2] == pose[5]) return false;
  // The engine's camera is that of the view selected last: this view's, not the one drawn before.
  SetView();
  // If the engine refuses the camera, the view is not repainted and the caller gets false.
  if (m_engine.Look(pose[0], pose[1], pose[2], pose[3], pose[4], pose[5]) != 0) return false;
  Repaint();
  return true;
}

void GraphView::AddReplayShotToLog(CShotLog* log) {
  if (!log) return;
  // An empty entry: no evaluation, nothing broken.
  ShotInfo info;
  info.target = m_main ? m_main->GetCurrentStation() : 0;
  info.station = m_replayShot.station;
  info.shotNumber = m_replayShot.pairPlace;
  info.kind = -1;
  info.noKill = true;
  info.date = ShotDate(m_replayShot);
  // This also changes the view's own replay shot, so it no longer counts as a hit afterwards.
  m_replayShot.hit = 0;
  m_replayShot.resultIndex = -1;
  log->AddShot(&info, m_replayShot.barrel, 0);
}

bool GraphView::LastShotInfo(ShotInfo* info) const {
  // The trap is set only when ProcessShot records a shot, so 0 means there is nothing to report
  // yet.
  if (info == nullptr || m_replayShot.trap <= 0) return false;
  *info = ShotInfo{};
  info->target = m_main ? m_main->GetCurrentStation() : 0;
  info->station = m_replayShot.station;
  info->shotNumber = m_replayShot.pairPlace;
  info->record = m_replayShot.record;
  info->kind = m_replayShot.record.motionClass;
  // This is the score ProcessShot left: 0 or 1, or the ring's points in a star discipline.
  info->kills = m_patternValues[1];
  info->shotTime = m_replayShot.shotTime;
  info->shotDistance = m_replayShot.shotDistance;
  info->missDistance = m_replayShot.record.missDistance;
  info->date = ShotDate(m_replayShot);
  return true;
}

void GraphView::AddShotToLog(CShotLog* log, int value, bool force) {
  if (!log) return;
  // A shot with an error note is not logged unless the caller forces it.
  if (!force && m_replayShot.noteCode != 0) return;
  ShotInfo info;
  info.target = m_main ? m_main->GetCurrentStation() : 0;
  info.station = m_replayShot.station;
  // The shot number follows the trap and not the barrel. The test against 0 keeps an unset trap
  // from matching a second trap that is also 0.
  const bool second = m_main && m_replayShot.trap == m_main->GetSecondTrap() && m_replayShot.trap != 0;
  info.shotNumber = second ? 2 : 1;
  info.record = m_replayShot.record;
  info.kind = m_replayShot.record.motionClass;
  info.date = ShotDate(m_replayShot);
  // A negative value is logged as 0.
  log->AddShot(&info, m_replayShot.barrel, value >= 0 ? value : 0);
}
