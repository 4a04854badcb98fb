/*
 * Collects the shots of one target, scores each as it arrives, and turns the group into a history
 * record, screen draw steps or report page items. AddShot is the way in: it fills m_shots and
 * keeps the count, the marks and the total in step, and the other methods only read these. The
 * ring scale ties it together, since it sets the ring width for scoring and the size for drawing;
 * without one, shots are kept unscored. Offsets pass through rifle::PixelOffset before they become
 * pixels, because shots read from a file can hold extreme values.
 */
#include "modes/rifle_score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "modes/rifle_simulation.h"
#include "results/page_items.h"

namespace {

// The record's fields, lowest byte first.
void PutLe(std::string& out, uint64_t value, int bytes) {
  // Shifting makes the order independent of the machine: 88 in 4 bytes gives 58 00 00 00 in hex.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
void PutDouble(std::string& out, double value) {
  uint64_t bits;
  // Copies the bit pattern, so the exact value is kept and no aliasing rule is broken.
  std::memcpy(&bits, &value, sizeof bits);
  PutLe(out, bits, 8);
}
void PutFloat(std::string& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutLe(out, bits, 4);
}

bool IsTimedOut(const float* shot) { return shot[0] == rifle::kTimedOut && shot[1] == rifle::kTimedOut; }

}  // namespace

int rifle::PixelOffset(double value) {
  constexpr double kFar = 1e6;
  // The test is negated so that NaN, which fails every comparison, lands here too; converting NaN
  // or a value beyond int's range would be undefined.
  if (!(value > -kFar)) return -static_cast<int>(kFar);  // NaN counts as far off
  return static_cast<int>(std::min(value, kFar));
}

bool rifle::AppendRecord(RecordFile& file, std::string_view record) {
  // The length has to be read before the write, as it is the point to cut back to. When it is
  // unknown (-1) no cut is tried.
  const int64_t before = file.Length();
  if (file.Append(record)) return true;
  if (before >= 0) file.Truncate(before);
  return false;
}

// Leaves the ring scale at 0, so AddShot stores shots of such a group with mark 0 and no score.
RifleTargetScore::RifleTargetScore(int capacity, int kind) : m_kind(kind) { SetCapacity(capacity); }

RifleTargetScore::RifleTargetScore(int capacity, double ringScale, double value1, double value2)
    : m_kind(rifle::kRifleGroupKind), m_ringScale(ringScale), m_values{value1, value2} {
  SetCapacity(capacity);
}

void RifleTargetScore::SetCapacity(int n) {
  m_capacity = n > 0 ? n : 0;
  // Two floats per shot, horizontal then vertical; a capacity of 0 or less makes room for none.
  m_shots.assign(static_cast<size_t>(m_capacity) * 2, 0.0f);
}

int RifleTargetScore::AddShot(CRifleSimulation* simulation, const float* shot) {
  if (m_count >= m_capacity) return -1;
  float* stored = &m_shots[static_cast<size_t>(m_count) * 2];
  stored[0] = shot ? shot[0] : rifle::kTimedOut;
  stored[1] = shot ? shot[1] : rifle::kTimedOut;
  ++m_count;
  // A timed-out shot gets a dot as its mark and adds nothing to the total, but it still uses up a
  // place in the group.
  if (shot == nullptr) {
    m_marks += L'.';
  } else if (m_ringScale <= 0) {
    // A group read from a target-group record has no rings: stored unscored.
    m_marks += L'0';
  } else {
    // With a ring scale of 0.2 m a ring is 0.01 m wide. A shot 0.025 m out gives (0.025 - 0.00225)
    // * 100 = 2.275, floored to 2, so it scores 8. A dead-centre shot gives floor(-0.225) = -1 and
    // thus 11, which the cap brings to 10. NaN fails ring > 0 and scores 0.
    const double r = std::hypot(static_cast<double>(stored[0]), static_cast<double>(stored[1]));
    // In doubles until the score is known: a shot read back from a file may be anything.
    const double ring = 10.0 - std::floor((r - rifle::kShotEdge) * 20.0 / m_ringScale);
    const int score = ring > 0 ? static_cast<int>(std::min(ring, 10.0)) : 0;
    if (score > 0) m_total += score;
    m_marks += score >= 10 ? L'X' : (score <= 0 ? L'0' : static_cast<wchar_t>(L'0' + score));
  }
  if (m_count == m_capacity && simulation != nullptr) m_timeText = simulation->GetTargetElapsedText();
  return m_count;
}

double RifleTargetScore::GetShotRadius(int i) const {
  // An index without a shot gives -1; a timed-out shot gives its stored distance, about 1414.
  const float* s = Shot(i);
  return s ? std::hypot(static_cast<double>(s[0]), static_cast<double>(s[1])) : -1.0;
}

double RifleTargetScore::GetGroupSize() const {
  // The first pass finds the mean point, the second the shot farthest from it. This is not the
  // widest gap between two shots: at x = 0, 0 and 0.03 the mean is 0.01, the farthest shot is 0.02
  // away and the result is 0.04.
  double sx = 0, sy = 0;
  int n = 0;
  for (int i = 0; i < m_count; ++i) {
    const float* s = Shot(i);
    if (IsTimedOut(s)) continue;
    sx += s[0];
    sy += s[1];
    ++n;
  }
  if (n < 2) return 0;
  const double mx = sx / n, my = sy / n;
  double largest = 0;
  for (int i = 0; i < m_count; ++i) {
    const float* s = Shot(i);
    if (!IsTimedOut(s)) largest = std::max(largest, std::hypot(s[0] - mx, s[1] - my));
  }
  return largest * 2;
}

CString RifleTargetScore::FormatScore() const {
  CString text;
  // The maximum counts timed-out shots too: 25 points from three shots read "25 / 30".
  text.Format(L"%d / %d", m_total, m_count * 10);
  return text;
}

std::string RifleTargetScore::RecordBytes(const CRifleSimulation* simulation, int64_t utcSeconds) const {
  std::string out;
  const int count = std::min(m_count, m_capacity);
  // The size includes this field itself: the fixed fields take 48 bytes and each shot two 4-byte
  // floats, so five shots give 88. A field added below must raise the 48.
  PutLe(out, 48u + 8u * static_cast<uint32_t>(count), 4);
  PutLe(out, static_cast<uint32_t>(m_kind), 4);
  PutLe(out, static_cast<uint64_t>(utcSeconds), 8);
  PutDouble(out, m_ringScale);
  PutDouble(out, simulation ? simulation->targetDistance : 0.0);
  PutDouble(out, simulation ? simulation->targetHeight : 0.0);
  PutLe(out, static_cast<uint32_t>(count), 4);
  PutLe(out, 0, 4);
  for (int i = 0; i < count; ++i) {
    PutFloat(out, m_shots[static_cast<size_t>(i) * 2]);
    PutFloat(out, m_shots[static_cast<size_t>(i) * 2 + 1]);
  }
  return out;
}

bool RifleTargetScore::WriteRecord(RecordFile& file, const CRifleSimulation* simulation, int64_t utcSeconds) const {
  return rifle::AppendRecord(file, RecordBytes(simulation, utcSeconds));
}

// ---- drawing ----

void RifleTargetScore::DrawRings(std::vector<DrawStep>& steps, const rifle::DrawRect& rect) const {
  const float cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  // Only the width sets the size. At 200 pixels wide the outer ring's radius is 100, the disc's is
  // 50 and the rings stand 10 apart; ring 5 runs along the disc's edge, so the rings inside it are
  // white to show on black.
  const float a = (rect.right - rect.left) / 2;
  DrawStep disc;
  disc.op = DrawOp::kFillEllipse;
  disc.x = cx - a / 2;
  disc.y = cy - a / 2;
  disc.w = disc.h = a;
  disc.argb = kCardBlack;
  steps.push_back(disc);
  for (int i = 1; i <= 10; ++i) {
    const float r = static_cast<float>(i) * a / 10;
    DrawStep ring;
    ring.op = DrawOp::kFrameEllipse;
    ring.x = cx - r;
    ring.y = cy - r;
    ring.w = ring.h = 2 * r;
    ring.argb = i < 5 ? kCardWhite : kCardBlack;
    ring.width = 1;
    steps.push_back(ring);
  }
}

int RifleTargetScore::DrawShots(std::vector<DrawStep>& steps, const rifle::DrawRect& rect, CRifleSimulation* simulation,
                                double markerScale, int flags) const {
  const float cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  const int a = static_cast<int>((rect.right - rect.left) / 2);
  if (flags & rifle::kShowScore) {
    DrawStep text;
    text.op = DrawOp::kText;
    text.x = rect.left;
    text.y = rect.top;
    text.w = rect.right - rect.left;
    text.h = rect.bottom - rect.top;
    text.argb = rifle::kScoreTextBrush;
    text.text = FormatScore();
    text.font = kFontBold;
    text.align = kAlignCentre;
    steps.push_back(text);
  }
  // A shot half the scale from the centre lands on the rim: with a scale of 0.25 and a = 100,
  // 0.0625 m becomes 50 pixels.
  const double scale = simulation ? simulation->targetDiameter : m_ringScale;
  const int radius = simulation ? 4 : static_cast<int>(markerScale * 5);
  const int count = std::min(m_count, m_capacity);
  bool lastOutside = false;
  double lastAngle = 0;
  for (int i = 0; i < count; ++i) {
    const float* s = Shot(i);
    const int m = scale > 0 ? rifle::PixelOffset(s[0] * 2 * a / scale) : 0;
    const int o = scale > 0 ? rifle::PixelOffset(s[1] * 2 * a / scale) : 0;
    // Cleared for each shot, so only the last one can leave an arrow; a timed-out last shot leaves
    // none.
    lastOutside = false;
    // Each axis is tested alone, so a shot in a corner of the square is still drawn as a dot,
    // though it lies beyond the outer ring.
    if (std::abs(m) <= a && std::abs(o) <= a) {
      const bool last = (flags & rifle::kMarkLastShot) && i == count - 1;
      DrawStep dot;
      dot.op = DrawOp::kFillEllipse;
      dot.x = cx + static_cast<float>(m - radius);
      dot.y = cy + static_cast<float>(o - radius);
      dot.w = dot.h = static_cast<float>(2 * radius);
      dot.argb = last ? rifle::kLastShotMagenta : rifle::kShotRed;
      steps.push_back(dot);
      DrawStep outline = dot;
      outline.op = DrawOp::kFrameEllipse;
      outline.argb = kCardWhite;
      outline.width = 1;
      steps.push_back(outline);
    } else if (!IsTimedOut(s)) {
      lastOutside = true;
      lastAngle = std::atan2(static_cast<double>(o), static_cast<double>(m));
      if (simulation) simulation->missText.Format(L"Miss %d, %d (angle=%g)", m, o, lastAngle);
    }
  }
  if (lastOutside && !(flags & rifle::kNoMissArrow)) {
    // A triangle on the rim pointing toward the miss.
    const double c = std::cos(lastAngle), sn = std::sin(lastAngle);
    // The triangle is laid out pointing right, its base 2 pixels outside the rim and its tip 10,
    // then turned by the miss angle about the centre. With a = 100 and a miss straight to the
    // right, the tip is 110 pixels from the centre.
    const double shift = a + 2;
    const double points[3][2] = {{8, 0}, {0, 7}, {0, -7}};
    DrawStep arrow;
    arrow.op = DrawOp::kFillPolygon;
    arrow.argb = rifle::kShotRed;
    for (const auto& p : points) {
      const double x = p[0] + shift, y = p[1];
      arrow.points.push_back(static_cast<float>(cx + x * c - y * sn));
      arrow.points.push_back(static_cast<float>(cy + x * sn + y * c));
    }
    steps.push_back(arrow);
  }
  return count;
}

void RifleTargetScore::DrawToPage(PageItemList& page, const rifle::PageBox* box, int markerRadius) const {
  constexpr int kPageCentre = 500;
  constexpr int kPageSide = 800;
  constexpr int kViewport = 1000;
  constexpr int kRings = 10;
  constexpr int kWhiteRings = 5;
  constexpr int kGrey = 0x808080;
  constexpr int kWhite = 0xFFFFFF;
  constexpr int kBlack = 0;
  constexpr int kMarkRed = 204;
  const int cx = box != nullptr ? (box->left + box->right) / 2 : kPageCentre;
  const int cy = box != nullptr ? (box->top + box->bottom) / 2 : kPageCentre;
  // The shorter side is used so that the target fits the box. The default 800 gives an outer
  // radius of 400, a disk of 200 and rings 40 apart.
  const int e = box != nullptr ? std::min(box->right - box->left, box->bottom - box->top) : kPageSide;
  const int d = e / 2;
  page.SetColour(kGrey);
  page.AddFilledCircle(cx, cy, d / 2);
  for (int i = 1; i <= kRings; ++i) {
    page.SetColour(i < kWhiteRings ? kWhite : kBlack);
    page.AddCircle(cx, cy, i * d / kRings);
  }
  // The marks below are given as offsets from the centre, without cx and cy, so they must stay
  // between BeginViewport and EndViewport.
  page.BeginViewport(cx, cy, kViewport, kViewport);
  for (int i = 0; m_ringScale > 0 && i < m_count; ++i) {
    const float* shot = Shot(i);
    const int m = rifle::PixelOffset(shot[0] * e / m_ringScale);
    const int o = rifle::PixelOffset(shot[1] * e / m_ringScale);
    // Leaves out shots beyond the outer ring's square, and with them timed-out shots at any ring
    // scale below 2000.
    if (std::abs(m) > d || std::abs(o) > d) continue;
    page.SetColour(kMarkRed);
    page.AddFilledCircle(m, o, markerRadius);
    page.SetColour(kWhite);
    page.AddCircle(m, o, markerRadius);
  }
  page.EndViewport();
}
