#include "projector/projector_window.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "foundation/app_data.h"

namespace {
// The aim marks of each clay (ProjDisplayOptions).
constexpr unsigned kProjectorAimOption = 0x20;
// Display flags of the frame that keep the animation from starting.
constexpr unsigned kNoAnimationFlags = 0x7000000;
constexpr unsigned kBlinkShotFlag = 0x1000;

int TruncMs(double seconds) { return static_cast<int>(seconds * 1000.0); }

// The engine's records are packed: their floats are copied out before a pointer is taken.
void CopySamplePosition(const ClayPositionRecordEx& sample, float out[3]) {
  std::memcpy(out, reinterpret_cast<const char*>(&sample) + offsetof(ClayPositionRecordEx, position),
              3 * sizeof(float));
}
}  // namespace

// ---- ClayTrack ---------------------------------------------------------------------------------

void ClayTrack::Allocate(double seconds) {
  duration = seconds;
  sampleCount = seconds > 0 ? 1 + static_cast<int>(kSamplesPerSecond * seconds) : 0;
  samples.assign(static_cast<std::size_t>(sampleCount), ClayPositionRecordEx{});
  onScreenTime = projectedTime = 0;
}

const ClayPositionRecordEx* ClayTrack::Lookup(int t, bool ignoreHold) const {
  if (TruncMs(showTime) > t) return nullptr;
  if (hold.load() && !ignoreHold) return nullptr;
  // Unsigned, as the clock may stand before the track's start: no sample then.
  const unsigned index = static_cast<unsigned>(t - start.load()) * kSamplesPerSecond / 1000u;
  if (index >= static_cast<unsigned>(sampleCount)) return nullptr;
  return &samples[index];
}

// ---- ProjectorWindowCore -----------------------------------------------------------------------

ProjectorWindowCore::ProjectorWindowCore(CAppData& app, CProjectorView& view, ProjectorWindowEngine& engine,
                                         ProjectorClock& clock, ProjectorWindowHost& host)
    : m_app(app), m_view(view), m_engine(engine), m_clock(clock), m_host(host) {}

ProjectorWindowCore::~ProjectorWindowCore() { JoinAnimation(); }

bool ProjectorWindowCore::FindProjectorMonitor(ProjectorMonitors& monitors) {
  m_projectorMonitor = nullptr;
  m_activeMonitors = 0;
  m_mainRect = PixelRect();
  // Only the first adapter that has active monitors counts them.
  for (const std::vector<unsigned>& adapter : monitors.Adapters()) {
    const bool none = m_activeMonitors == 0;
    for (unsigned state : adapter)
      if ((state & 1u) != 0 && none) ++m_activeMonitors;
  }
  for (const ProjectorMonitor& monitor : monitors.Monitors()) {
    if (monitor.rect.left != 0) {
      m_projectorMonitor = monitor.handle != nullptr ? monitor.handle : &m_projectorRect;
      m_projectorRect = monitor.rect;
      return true;
    }
    m_mainRect = monitor.rect;
  }
  return false;
}

int ProjectorWindowCore::IsPlacementUsable(const PixelRect& saved) const {
  if (m_projectorMonitor != nullptr) return -1;
  const bool overlaps = saved.left < m_mainRect.right && m_mainRect.left < saved.right &&
                        saved.top < m_mainRect.bottom && m_mainRect.top < saved.bottom;
  return overlaps ? 1 : 0;
}

int ProjectorWindowCore::ClipToMonitor(int which, PixelRect& rect) const {
  if (which != 0 && which != 1) return 0;
  const PixelRect& monitor = which == 0 ? m_mainRect : m_projectorRect;
  rect.left = std::max(rect.left, monitor.left);
  rect.top = std::max(rect.top, monitor.top);
  rect.right = std::min(rect.right, monitor.right);
  rect.bottom = std::min(rect.bottom, monitor.bottom);
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  return 1;
}

// ---- sampling ----------------------------------------------------------------------------------

void ProjectorWindowCore::SampleTrap(ProjectorWindowFrame& frame, int index, int trap) {
  ClayTrack& track = m_tracks[index];
  if (trap <= 0) {
    track.Allocate(0);
    return;
  }
  track.Allocate(frame.SlotDuration(trap == frame.TrapA() ? 0 : 1));
  ClayPositionRecord first{};
  first.mode = kPositionMode;
  track.showTime = m_engine.GetClayPosition(trap, first) == 0 ? first.time : 0.05;
  for (int i = 0; i < track.sampleCount; ++i) {
    const double t = i * (1.0 / ClayTrack::kSamplesPerSecond);
    if (t > track.duration + 1e-9) break;
    ClayPositionRecordEx& record = track.samples[static_cast<std::size_t>(i)];
    record = ClayPositionRecordEx{};
    record.size = sizeof(ClayPositionRecordEx);
    record.position.time = static_cast<float>(t);
    record.position.mode = 0;
    if (m_engine.GetClayPositionEx(trap, record) == kErrorEndOfFlight) {
      // The engine's flight ended early: the samples stop here.
      track.sampleCount = i;
      break;
    }
  }
  track.start = 0;
  track.hold = false;
  ComputeOnScreenFraction(index);
}

double ProjectorWindowCore::ComputeOnScreenFraction(int index) {
  ClayTrack& track = m_tracks[index == 1 ? 1 : 0];
  track.onScreenTime = track.projectedTime = 0;
  if (track.sampleCount <= 0 || track.duration <= 0) return -1;
  const int trap = index == 1 ? m_target.trap[1] : m_target.trap[0];
  const double dt = track.duration / track.sampleCount;
  const PixelRect client = m_view.Client();
  for (int i = 0; i < track.sampleCount; ++i) {
    PixelPoint pixel;
    float at[3];
    CopySamplePosition(track.samples[static_cast<std::size_t>(i)], at);
    if (m_view.ProjectPoint(trap, at, pixel, true) != 0) continue;
    track.projectedTime += dt;
    if (pixel.x >= client.left && pixel.x < client.right && pixel.y >= client.top && pixel.y < client.bottom)
      track.onScreenTime += dt;
  }
  if (track.projectedTime <= 0) return -1;
  return track.onScreenTime / track.duration;
}

// ---- target cycle ------------------------------------------------------------------------------

int ProjectorWindowCore::LaunchTarget(ProjectorWindowFrame* frame, int trapA, int trapB, int targetKind,
                                      double timeScale, int precisionA, int precisionB) {
  m_frame = frame;
  // The loop reads the tracks: it ends before they are sampled again.
  JoinAnimation();
  m_target = TargetCopy();
  m_target.trap[0] = trapA;
  m_target.trap[1] = trapB;
  if (frame != nullptr) {
    SampleTrap(*frame, 0, trapA);
    SampleTrap(*frame, 1, trapB);
  }
  if (trapB > 0) m_tracks[1].hold = targetKind == 2 || targetKind == 3 || m_app.SimulatorHeadCount == 1;
  m_precision[0] = precisionA;
  m_precision[1] = precisionB;
  m_timeScale = timeScale;
  m_framesToRun = -1;
  m_view.AttachWindow();
  return 0;
}

void ProjectorWindowCore::BeginSession(ProjectorWindowFrame* frame) {
  m_frame = frame;
  JoinAnimation();
  m_view.ClearAnimation();
  m_baseTime = m_clock.NowMs();
  m_engineOffset = 0;
  m_lastShotTime = 0;
  m_finishedMask = 0;
  m_hitTimes[0] = 0;
  m_hitTimes[1] = 0;
  m_endPosted = false;
  m_framesToRun = -1;
  if (frame == nullptr) return;
  // A shot heard before this flight blinks in none.
  int heard = 0;
  frame->TakeShotHeard(heard);
  // The loop gets its own copy of what it reads of the main window and the settings.
  m_target.trap[0] = frame->TrapA();
  m_target.trap[1] = frame->TrapB();
  for (int i = 0; i < 2; ++i) m_target.clayType[i] = m_target.trap[i] > 0 ? frame->ClayType(m_target.trap[i]) : 0;
  m_target.gameTargets = frame->HasGameTargets();
  m_target.aimMarks = (m_app.ProjDisplayOptions & kProjectorAimOption) != 0;
  m_target.blinkTime = m_app.BlinkTime;
  const unsigned flags = frame->DisplayFlags();
  m_target.shotsBlink = (flags & kBlinkShotFlag) != 0 && m_target.blinkTime > 0;
  m_target.valid = true;
  m_flight = frame->BeginFlight();
  m_view.SetStepFrame(m_flight.get());
  m_stop = false;
  if (!m_host.IsVisible() || (flags & kNoAnimationFlags) != 0) return;
  m_loopEnded = false;
  m_thread = std::thread([this] { RunAnimationLoop(); });
}

void ProjectorWindowCore::RecordTargetTime(ProjectorWindowFrame* frame) {
  if (frame != nullptr) m_frame = frame;
  ProjectorWindowFrame* owner = m_frame;
  const int kind = owner != nullptr ? owner->TargetKind() : 0;
  m_tracks[1].start = kind == 2 || kind == 3 ? m_clock.NowMs() - m_baseTime : 0;
  m_tracks[1].hold = false;
}

std::uint16_t ProjectorWindowCore::HitTarget(ProjectorWindowFrame* frame, int trap, int index, float hitSeconds,
                                             const float* shotPosition, const ShotRecord* shot) {
  if (frame != nullptr) m_frame = frame;
  ProjectorWindowFrame* owner = m_frame;
  const int slot = index == 1 ? 1 : 0;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  std::uint16_t error = 0;
  const bool gameTarget = owner != nullptr && owner->HitGameTarget(slot, trap, hitSeconds, shot, error);
  if (error != 0) return error;
  m_hitTimes[slot] = TruncMs(hitSeconds);
  m_framesToRun = kFramesAfterHit;
  if (gameTarget) return 0;  // it falls on its own flight
  const int clayType = owner != nullptr && trap > 0 ? owner->ClayType(trap) : 1;
  m_view.BreakClay(slot, static_cast<int>(m_timeScale * GetFlightTimeMs()), shotPosition, clayType);
  return 0;
}

void ProjectorWindowCore::StartTarget(ProjectorWindowFrame* frame) {
  if (frame != nullptr) m_frame = frame;
  StopAnimation(true);
  if (m_frame.load() != nullptr && m_target.gameTargets) m_frame.load()->EndGameTargets(m_finishedMask.load());
  m_view.FreezeScene(false);
  if (m_app.ProjectionResultsTimeout > 0) m_host.SetResultsTimer(m_app.ProjectionResultsTimeout);
}

void ProjectorWindowCore::OnResultsTimer() {
  m_host.KillResultsTimer();
  if (m_view.Recording() == nullptr) m_view.SetMarkerFlags(0, 0);
}

void ProjectorWindowCore::StopAnimation(bool wait) {
  m_stop = true;
  if (!wait) return;
  // The loop runs its frames after a hit to the end, then is joined.
  if (m_thread.joinable()) m_thread.join();
  EndFlight();
  m_view.Redraw();
}

void ProjectorWindowCore::JoinAnimation() {
  m_framesToRun = 0;
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  EndFlight();
}

void ProjectorWindowCore::EndFlight() {
  m_view.SetStepFrame(nullptr);
  m_flight.reset();
}

// ---- the target clock --------------------------------------------------------------------------

int ProjectorWindowCore::GetFlightTimeMs() {
  const int elapsed = m_clock.NowMs() - m_baseTime;
  const unsigned done = (m_hitTimes[0] != 0 ? 3u : 0u) | m_finishedMask.load();
  const unsigned present = (m_target.trap[1] > 0 ? 2u : 0u) | (m_target.trap[0] > 0 ? 1u : 0u);
  if (done == present) return m_engineOffset + elapsed;
  SimTrapTimeRecord record{};
  record.size = sizeof(record);
  int result = -1;  // not asked
  if ((done & 1u) == 0) result = m_engine.SimGetTrapTime(m_target.trap[0], record);
  if (result != 0 && m_target.trap[1] > 0 && (done & 2u) == 0) {
    record = SimTrapTimeRecord{};
    record.size = sizeof(record);
    result = m_engine.SimGetTrapTime(m_target.trap[1], record);
  }
  if (result == 0) {
    const int unit = TruncMs(record.pairTime);
    m_engineOffset = unit - elapsed;
    return unit;
  }
  if (result == kErrorNoTrapTime) m_engineOffset = 0;
  return m_engineOffset + elapsed;
}

std::uint16_t ProjectorWindowCore::GetClayState(int index, int t, const ClayPositionRecordEx** sample,
                                                ProjectorAimRecord* aim, unsigned flags) {
  const int slot = index == 1 ? 1 : 0;
  const ClayTrack& track = m_tracks[slot];
  const ClayPositionRecordEx* found = track.Lookup(t, (flags & 1u) != 0);
  if (sample != nullptr) *sample = found;
  if (aim == nullptr) return 0;
  const int trap = m_target.trap[slot];
  if (trap <= 0) return 0;
  *aim = ProjectorAimRecord();
  // No flight (the aim is the loop's), no gun, no sample or no answer from the engine: no aim
  // point.
  ProjectorFlight* flight = m_flight.get();
  float at[3] = {};
  if (found != nullptr) CopySamplePosition(*found, at);
  if (flight == nullptr || found == nullptr ||
      !flight->AimPoint(trap, slot + 1, (t - track.start.load()) / 1000.0, at, *aim)) {
    aim->flag = 0xFF;
    aim->grade = 255;
  }
  return 0;
}

bool ProjectorWindowCore::GetClayStateAtTime(int trap, double seconds, double position[3]) {
  const int index = trap > 0 && trap == m_target.trap[1] && trap != m_target.trap[0] ? 1 : 0;
  const ClayPositionRecordEx* sample = nullptr;
  GetClayState(index, static_cast<int>(m_timeScale * seconds * 1000.0), &sample, nullptr, 1);
  if (sample == nullptr) return false;
  float at[3];
  CopySamplePosition(*sample, at);
  for (int i = 0; i < 3; ++i) position[i] = at[i];
  return true;
}

// ---- the animation loop ------------------------------------------------------------------------

void ProjectorWindowCore::RunAnimationLoop() {
  // The rate is measured on the loop's own clock: the flight time jumps when the unit's time is
  // taken up late or lost as its flight ends.
  const int start = m_clock.NowMs();
  int slot = 0;
  int frames = 0;
  int last = std::numeric_limits<int>::min();
  // The stop request is taken (and cleared) only once the frames after a hit have run.
  while (m_framesToRun.load() > 0 || !m_stop.exchange(false)) {
    const int now = GetFlightTimeMs();
    // A flight time that went back would hold every update until it caught up again.
    if (now < last) slot = 0;
    last = now;
    // Compared unrounded: a slot's start rounded down to whole milliseconds would let a second
    // update into the slot the last one ended in.
    if (static_cast<long long>(now) * kUpdatesPerSecond >= static_cast<long long>(slot) * 1000) {
      UpdateFrame(now);
      const int after = GetFlightTimeMs();
      int left = m_framesToRun.load();
      while (left > 0 && !m_framesToRun.compare_exchange_weak(left, left - 1)) {
      }
      ++frames;
      slot = after * kUpdatesPerSecond / 1000 + 1;
      last = after;
    }
    m_clock.Sleep(1);
  }
  const int elapsed = m_clock.NowMs() - start;
  // A loop that ended in the millisecond it started measured nothing.
  m_framesPerSecond = elapsed > 0 ? static_cast<int>(static_cast<long long>(frames) * 1000 / elapsed) : 0;
  m_loopEnded = true;
}

void ProjectorWindowCore::TakeShotHeard(ProjectorWindowFrame& frame, int t) {
  int heardAt = 0;
  if (!frame.TakeShotHeard(heardAt) || !m_target.shotsBlink) return;
  const int since = std::max(m_clock.NowMs() - heardAt, 0);
  // The engine's thread may hear the target's shot before this thread began its flight (a busy
  // window thread): it blinks from the flight's start, not never.
  m_lastShotTime = m_timeScale * std::max(t - since, 1) / 1000.0;
}

void ProjectorWindowCore::UpdateFrame(int t) {
  ProjectorWindowFrame* frame = m_frame;
  ProjectorFlight* flight = m_flight.get();
  if (frame == nullptr || flight == nullptr || !m_target.valid) return;
  const int ts = static_cast<int>(t * m_timeScale);
  const bool aimWanted = m_target.aimMarks;
  if (m_target.gameTargets) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    unsigned falling = 0, present = 0, finished = m_finishedMask.load();
    for (int i = 0; i < 2; ++i) {
      // A falling target has no aim point to show.
      ProjectorAimRecord aim;
      aim.flag = 0xFF;
      aim.grade = 255;
      if (aimWanted && !flight->GameTargetFalling(i)) GetClayState(i, ts, nullptr, &aim, 0);
      const bool hasAim = aim.flag == 0 && aim.grade != 255;
      bool isFalling = false, isFinished = false;
      if (!flight->StepGameTarget(i, ts / 1000.0, hasAim ? &aim : nullptr, m_precision[0], m_precision[1], isFalling,
                                  isFinished))
        continue;
      const unsigned bit = 1u << i;
      present |= bit;
      if (isFalling)
        falling |= bit;
      else if (isFinished)
        finished |= bit;
    }
    m_finishedMask = finished;
    // The main window ends the target once per flight, when every present target is done.
    if (present != 0 && falling == 0 && (present & finished) == present && !m_endPosted.exchange(true))
      m_host.PostEndTarget();
    return;
  }
  if (!m_view.IncrementalDrawing()) return;
  TakeShotHeard(*frame, t);
  const double last = m_lastShotTime.load();
  if (last > 0 && ts / 1000.0 - last > m_target.blinkTime) m_lastShotTime = 0;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  CDrawList list(m_view.Client());
  const ClayPositionRecordEx* samples[2] = {};
  ProjectorAimRecord aims[2];
  bool hasAim[2] = {};
  for (int i = 0; i < 2; ++i) {
    const unsigned bit = 1u << i;
    const bool wanted = aimWanted && (m_view.OutsideBits() & bit) == 0 && m_view.ShownBits() != 0;
    GetClayState(i, ts, &samples[i], wanted ? &aims[i] : nullptr, 0);
    hasAim[i] = wanted && aims[i].flag == 0;
  }
  for (int i = 0; i < 2; ++i) {
    // A broken clay flies no further: from its break on the view draws its burst.
    if (m_view.BrokenBy(i, ts)) samples[i] = nullptr;
    float at[3] = {};
    if (samples[i] != nullptr) CopySamplePosition(*samples[i], at);
    m_view.DrawClayFrame(&list, m_target.trap[i], i, ts, samples[i] != nullptr ? at : nullptr, nullptr,
                         hasAim[i] ? &aims[i] : nullptr);
  }
  m_view.FlushDrawList(list);
}
