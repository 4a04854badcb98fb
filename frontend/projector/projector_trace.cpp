// The gun's motion on the projector: the recording's samples as screen points, the flat trace
// with its arrow heads and shot dots, the three-phase trace fitted to the clays' end marks; and
// the session and score sources the result panels read.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/app_data.h"
#include "projector/projector_recording.h"
#include "projector/projector_view.h"

namespace {

constexpr double kTracePi = 3.14159265358979323846;
// A point the engine could not project: far enough away that no line reaches it.
constexpr float kUnprojected = -100000.0f;
// Consecutive projected points this far apart (x or y) are not joined.
constexpr int kTraceGap = 300;
constexpr std::uint32_t kShotDotArgb = 0xFFFFFFC0;

// kLine takes its end as an offset, so w and h hold the difference and may be negative.
ProjectorStep TraceLine(PixelPoint from, PixelPoint to, std::uint32_t argb) {
  ProjectorStep step;
  step.op = ProjectorOp::kLine;
  step.x = static_cast<float>(from.x);
  step.y = static_cast<float>(from.y);
  step.w = static_cast<float>(to.x - from.x);
  step.h = static_cast<float>(to.y - from.y);
  step.argb = argb;
  step.width = 4.0f;
  step.antialias = true;
  return step;
}

// The angle in radians from the y axis towards x: (0, 1, 0) gives 0 and (1, 0, 0) gives pi/2. The
// vector's length does not matter here or in Elevation.
double Bearing(const double v[3]) { return std::atan2(v[0], v[1]); }
double Elevation(const double v[3]) { return std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1])); }

}  // namespace

// ---- sessions and results -------------------------------------------------------------------

void CProjectorView::SetSession(ProjectorRifleSession* rifleSession, bool reset) {
  m_session = rifleSession;
  m_finished = true;
  for (auto& slot : m_slots) slot.drawn = false;
  // Read before the flags are cleared below; without a reset, the repaint happens only if one of
  // the two low text bits was set.
  const bool shown = (m_textFlags & 3) != 0;
  for (auto& block : m_blocks) block->Clear();
  for (auto& text : m_blockText) text.Empty();
  m_textFlags = 0;
  if (reset)
    Reset();
  else if (shown)
    Repaint();
}

void CProjectorView::SetScoreSource(ProjectorScoreSource* scores, const wchar_t* targetName) {
  m_scores = scores;
  m_scoreTarget = targetName != nullptr ? targetName : L"";
}

void CProjectorView::ShowResults(ProjectorRecording* recording, int mode) {
  m_idleFlags &= ~static_cast<unsigned>(kIdleScreen);
  {
    // Recording and mode change under one lock, so a reader holding m_drawLock cannot pair the new
    // recording with the old mode. The scope ends before Repaint, which runs with this lock
    // released.
    std::lock_guard<std::mutex> lock(m_drawLock);
    m_recording = recording;
    m_recordingMode = mode;
  }
  Repaint();
}

// Fills arrays that the recording allocates for this view: two floats per gun sample (skipped for
// kind 2) and three per clay path sample, the third being the clay's size. PlanFlatTrace and
// SetReplayPaths read them back by the same indices, so a sample that fails keeps its place with
// kUnprojected instead of being left out.
void CProjectorView::ProjectRecording(ProjectorRecording& recording, int shotCount) {
  if (m_frame == nullptr) return;
  double station[3] = {};
  m_frame->CurrentStation(station);
  if (recording.Kind() != 2) {
    const int n = recording.SampleCount();
    float* points = recording.AllocTracePoints(this, n);
    // The station's heading is in degrees and is converted before it is added to the recording's,
    // which is used as radians: 90 becomes pi/2.
    const double turn = recording.Heading() + m_frame->StationHeading() * kTracePi / 180.0;
    const double c = std::cos(turn), s = std::sin(turn);
    const int trap = m_frame->TrapA();
    for (int i = 0; points != nullptr && i < n; ++i) {
      points[2 * i] = points[2 * i + 1] = kUnprojected;
      ProjectorTraceSample sample;
      if (!recording.Sample(i, sample)) continue;
      const double* d = sample.direction;
      // A point 25 lengths of the direction vector away from the station, turned by the heading
      // about the vertical and raised by the shooter's height. With turn 0, direction (0, 1, 0)
      // lands 25 further along y.
      const float room[3] = {static_cast<float>(station[0] + 25.0 * (d[0] * c - d[1] * s)),
                             static_cast<float>(station[1] + 25.0 * (d[0] * s + d[1] * c)),
                             static_cast<float>(station[2] + 25.0 * d[2] + m_app.ShooterHeight)};
      PixelPoint p;
      if (ProjectPoint(trap, room, p, true, 1) != 0) continue;
      points[2 * i] = static_cast<float>(p.x);
      points[2 * i + 1] = static_cast<float>(p.y);
    }
  }
  // A shot count above kSlots is cut off, since m_paths has no entry beyond that.
  for (int slot = 0; slot < std::min(shotCount, static_cast<int>(kSlots)); ++slot) {
    const ClayPath& path = m_paths[slot];
    const int n = static_cast<int>(path.samples.size());
    float* points = recording.AllocPathPoints(this, slot, n);
    const int trap = slot == 0 ? m_frame->TrapA() : m_frame->TrapB();
    for (int k = 0; points != nullptr && k < n; ++k) {
      float* point = points + 3 * k;
      point[0] = point[1] = kUnprojected;
      point[2] = 0;
      if (!path.sampled[static_cast<std::size_t>(k)]) continue;
      const auto& sample = path.samples[static_cast<std::size_t>(k)];
      const float room[3] = {static_cast<float>(sample[0]), static_cast<float>(sample[1]),
                             static_cast<float>(sample[2])};
      PixelPoint p;
      if (ProjectPoint(trap, room, p, true) != 0) continue;
      const double d[3] = {sample[0] - station[0], sample[1] - station[1], sample[2] - station[2]};
      point[0] = static_cast<float>(p.x);
      point[1] = static_cast<float>(p.y);
      // The size follows from the straight distance between station and clay and never falls below
      // 3, so a far clay stays visible.
      point[2] =
          static_cast<float>(std::max(ClaySizeAtDistance(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])), 3.0));
    }
  }
}

void CProjectorView::SetReplayPaths(ProjectorRecording& recording, int show) {
  for (int slot = 0; slot < kSlots; ++slot) {
    int count = 0;
    const float* points = recording.PathPoints(this, slot, count);
    ClayPath& path = m_paths[slot];
    // Cleared before the null check takes effect, so a slot without stored points loses its old
    // replay too.
    path.replay.clear();
    for (int k = 0; points != nullptr && k < count; ++k)
      path.replay.push_back({points[3 * k], points[3 * k + 1], points[3 * k + 2]});
  }
  // Bit 0 stands for slot 0 and bit 1 for slot 1: show 0 gives no path, 1 the first, and any other
  // value both.
  m_pathBits = show == 0 ? 0u : show == 1 ? 1u : 3u;
}

// ---- the trace (layer 9) --------------------------------------------------------------------

ProjectorStep CProjectorView::DrawArrowHead(PixelPoint point, double size, double angle, std::uint32_t argb) {
  // The tip lies on the positive x axis, so angle is the direction the arrow points. The shape is
  // drawn for size 10; size 4 scales it by 0.4, with the tip 4 pixels ahead of the point and the
  // base corners 2.4 behind and 2.4 to either side.
  static constexpr double kShape[3][2] = {{10, 0}, {-6, 6}, {-6, -6}};
  ProjectorStep step;
  step.op = ProjectorOp::kFillPolygon;
  step.argb = argb;
  step.antialias = true;
  const double c = std::cos(angle), s = std::sin(angle), k = size / 10.0;
  for (const auto& p : kShape) {
    step.points.push_back(static_cast<float>(point.x + k * (p[0] * c - p[1] * s)));
    step.points.push_back(static_cast<float>(point.y + k * (p[0] * s + p[1] * c)));
  }
  return step;
}

// Plans the line and arrow for one pair of neighbouring samples after another, then the shot dots,
// so the dots lie on top. Mode 1 samples are placed here from their a and b values; others need
// the points that ProjectRecording stored for this view, and without them nothing is planned.
void CProjectorView::PlanFlatTrace(std::vector<ProjectorStep>& steps, ProjectorRecording& recording) {
  // The two looks differ mainly in alpha: arrows at 0x80 against 0x20, the line at 0xC0 against
  // 0x30.
  const bool strong = m_recordingMode == 1;
  const std::uint32_t red = strong ? 0x80FF0000 : 0x20FF0000;
  const std::uint32_t green = strong ? 0x8000FF00 : 0x2000FF00;
  const std::uint32_t pen = strong ? 0xC0E0E0E0 : 0x30E0E0E0;
  double firstShot = 1000.0;  // no shot: every arrow red
  double shotTime = 0, shotPosition[3];
  if (recording.Shot(0, shotTime, shotPosition)) firstShot = shotTime;
  const int n = recording.SampleCount();
  ProjectorTraceSample first;
  if (!recording.Sample(0, first)) return;
  // The arrow at the earlier point looks back along the line: red before the first shot.
  const auto arrow = [&](PixelPoint from, PixelPoint to, double time) {
    // The vector runs from the later point to the earlier one. From (100, 50) to (110, 50) the
    // angle is pi, so the tip lies at x 96, away from the next point.
    const double angle = std::atan2(static_cast<double>(from.y - to.y), static_cast<double>(from.x - to.x));
    steps.push_back(DrawArrowHead(from, 4, angle, firstShot > time ? red : green));
  };
  // The first sample's mode decides for the whole recording. This branch joins all its points
  // without a gap test and returns before the shot dots.
  if (first.mode == 1) {
    const double d = m_app.ShooterToWall;
    PixelPoint previous;
    for (int i = 0; i < n; ++i) {
      ProjectorTraceSample sample;
      if (!recording.Sample(i, sample)) break;
      PixelPoint p;
      AngleToScreen(p, -1.5 * d * sample.a, -1.5 * d * sample.b);
      if (i > 0) {
        steps.push_back(TraceLine(previous, p, pen));
        arrow(previous, p, sample.time);
      }
      previous = p;
    }
    return;
  }
  const float* points = recording.TracePoints(this);
  if (points == nullptr) return;
  for (int i = 1; i < n; ++i) {
    const PixelPoint from{static_cast<int>(points[2 * i - 2]), static_cast<int>(points[2 * i - 1])};
    const PixelPoint to{static_cast<int>(points[2 * i]), static_cast<int>(points[2 * i + 1])};
    // A jump of 300 drops line and arrow, 299 keeps them. This also cuts the line between a real
    // point and kUnprojected; two unprojected neighbours pass, but their line lies around -100000,
    // far outside the picture.
    if (std::abs(to.x - from.x) >= kTraceGap || std::abs(to.y - from.y) >= kTraceGap) continue;
    ProjectorTraceSample sample;
    if (!recording.Sample(i, sample)) break;
    steps.push_back(TraceLine(from, to, pen));
    arrow(from, to, sample.time);
  }
  int shot = 0;
  if (!recording.Shot(shot, shotTime, shotPosition)) return;
  for (int i = 0; i < n; ++i) {
    ProjectorTraceSample sample;
    if (!recording.Sample(i, sample)) break;
    // A dot goes on the first sample not earlier than the shot. The single pass relies on shots in
    // rising time order, and one sample takes at most one dot: with shots at 1.00 and 1.01 and
    // samples at 0.99, 1.02 and 1.04, the dots fall on 1.02 and 1.04.
    if (sample.time < shotTime) continue;
    ProjectorStep dot;
    dot.op = ProjectorOp::kFillRect;
    dot.x = points[2 * i] - 2;
    dot.y = points[2 * i + 1] - 2;
    dot.w = dot.h = 4;
    dot.argb = kShotDotArgb;
    steps.push_back(dot);
    if (!recording.Shot(++shot, shotTime, shotPosition)) break;
  }
}

// Works in three stages: collect the last samples and their markers, turn the directions and
// project them, then fit the pixels so that the markers meet the slots' end marks. Without a
// marker the fit is skipped and the trace stays where the projection puts it.
void CProjectorView::DrawRovAzovezTrace3D(std::vector<ProjectorStep>& steps, ProjectorRecording& recording) {
  ProjectorTraceSample sample;
  if (!recording.Sample(1, sample)) return;
  const int m = recording.SampleCount();
  // At most the last 100 samples, and never sample 0: 250 samples start at 150, 50 start at 1.
  const int from = std::max(1, m - 100);
  std::vector<ProjectorTraceSample> samples;
  int marker[3] = {-1, -1, -1};  // the index (in samples) of the last sample of flag 1 and 2
  int k = 0;
  for (int i = from; i < m && recording.Sample(i, sample); ++i) {
    if (sample.marker == 1 || sample.marker == 2) {
      // Indices count from the start of samples, not of the recording, and a later sample with the
      // same flag replaces the earlier one. k counts flagged samples rather than different flags,
      // so the tests below check the indices as well.
      marker[sample.marker] = static_cast<int>(samples.size());
      ++k;
    }
    samples.push_back(sample);
  }
  if (samples.empty()) return;
  double h = 0, v = 0;
  double t = 0, c1[3] = {}, c2[3] = {};
  const bool hasC1 = recording.Shot(0, t, c1);
  const bool hasC2 = recording.Shot(1, t, c2);
  const ProjectorTraceSample* g1 = marker[1] >= 0 ? &samples[static_cast<std::size_t>(marker[1])] : nullptr;
  const ProjectorTraceSample* g2 = marker[2] >= 0 ? &samples[static_cast<std::size_t>(marker[2])] : nullptr;
  if (k >= 2 && g1 != nullptr && g2 != nullptr && hasC1 && hasC2) {
    h = (Bearing(c1) - Bearing(c2)) - (Bearing(g1->direction) - Bearing(g2->direction));
    v = Elevation(g1->direction) - Elevation(c1);
  } else if (k >= 1 && (g1 != nullptr || g2 != nullptr) && hasC1) {
    const ProjectorTraceSample* g = g1 != nullptr ? g1 : g2;
    h = Bearing(c1) - Bearing(g->direction);
    v = Elevation(c1) - Elevation(g->direction);
  }
  // Each direction, negated, turned by h about the vertical and by -v about the x axis.
  std::vector<std::array<double, 2>> points;
  points.reserve(samples.size());
  const double ch = std::cos(h), sh = std::sin(h), cv = std::cos(-v), sv = std::sin(-v);
  for (const ProjectorTraceSample& s : samples) {
    const double x = -s.direction[0], y = -s.direction[1], z = -s.direction[2];
    const double x1 = x * ch - y * sh;
    const double y1 = x * sh + y * ch;
    // The depth after the tilt is not computed, because AngleToScreen takes only the sideways and
    // the height value.
    const double z2 = y1 * sv + z * cv;
    PixelPoint p;
    AngleToScreen(p, x1, z2);
    points.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
  }
  // The anchor of the fit is marker 1, or marker 2 when it is the only one; either way it is moved
  // onto slot 0's end mark.
  const int first = marker[1] >= 0 ? marker[1] : marker[2];
  if (k >= 1 && first >= 0) {
    // A copy, since the loops below change points. Scaling is done about this position, so it
    // stays valid for the shift afterwards.
    const auto p1 = points[static_cast<std::size_t>(first)];
    if (k >= 2 && marker[1] >= 0 && marker[2] >= 0) {
      // The second marker lands as far from the first as slot 1's end mark from slot 0's; an
      // axis on which the markers coincide stays unscaled.
      const auto p2 = points[static_cast<std::size_t>(marker[2])];
      const double want[2] = {static_cast<double>(m_slots[1].end.x - m_slots[0].end.x),
                              static_cast<double>(m_slots[1].end.y - m_slots[0].end.y)};
      for (int axis = 0; axis < 2; ++axis) {
        const double have = p2[static_cast<std::size_t>(axis)] - p1[static_cast<std::size_t>(axis)];
        if (have == 0.0) continue;
        // With markers at x 100 and 150 and end marks at 300 and 400, the scale is 100 / 50 = 2: a
        // point at 120 goes to 140, and the later shift by 200 puts it at 340. Marker 2 goes to
        // 200 and then to 400. A negative scale mirrors the axis.
        const double scale = want[axis] / have;
        for (auto& p : points) {
          const auto a = static_cast<std::size_t>(axis);
          p[a] = p1[a] + (p[a] - p1[a]) * scale;
        }
      }
    }
    const double dx = m_slots[0].end.x - p1[0], dy = m_slots[0].end.y - p1[1];
    for (auto& p : points) {
      p[0] += dx;
      p[1] += dy;
    }
  }
  for (std::size_t i = 1; i < points.size(); ++i) {
    // A segment takes the colour of its earlier point: red before marker 1, green from it, blue
    // from marker 2. With marker 1 at index 40, the segment from 40 to 41 is the first green one.
    // The blue test comes last, so it wins where both hold.
    const int index = static_cast<int>(i) - 1;
    std::uint32_t argb = 0xC0E02020;
    if (marker[1] >= 0 && index >= marker[1]) argb = 0xC020E020;
    if (k >= 2 && marker[2] >= 0 && index >= marker[2]) argb = 0xC02020E0;
    const PixelPoint a{static_cast<int>(points[i - 1][0]), static_cast<int>(points[i - 1][1])};
    const PixelPoint b{static_cast<int>(points[i][0]), static_cast<int>(points[i][1])};
    steps.push_back(TraceLine(a, b, argb));
  }
}

// On failure the slots and shown bits keep their values, because the positions are read into a
// local record first.
bool CProjectorView::LoadClaysFromRecording(ProjectorRecording& recording) {
  ProjectorClayPositions clays;
  if (!recording.LoadClays(this, clays)) return false;
  for (int i = 0; i < kSlots; ++i) {
    m_slots[i].start = PixelPoint{clays.start[i][0], clays.start[i][1]};
    m_slots[i].end = PixelPoint{clays.end[i][0], clays.end[i][1]};
    m_slots[i].size = clays.size[i];
  }
  // Only the bits of the two slots are taken over; higher bits in the record are dropped.
  m_shownBits = clays.shown & 3u;
  return true;
}

// The counterpart of LoadClaysFromRecording: the same fields of the slots go out under this view,
// and the result tells whether the recording took them.
bool CProjectorView::StoreClayPositions(ProjectorRecording& recording) {
  ProjectorClayPositions clays;
  clays.shown = m_shownBits;
  for (int i = 0; i < kSlots; ++i) {
    clays.start[i][0] = m_slots[i].start.x;
    clays.start[i][1] = m_slots[i].start.y;
    clays.end[i][0] = m_slots[i].end.x;
    clays.end[i][1] = m_slots[i].end.y;
    clays.size[i] = m_slots[i].size;
  }
  return recording.StoreClays(this, clays);
}
