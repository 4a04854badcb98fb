// RifleTargetScore: the shots of one ring target with their ring scores, the group's size and its
// record in the target history "targetrecord.dat"; and the draw steps of the target and its shots.
//
// A shot is stored as its miss from the target's centre (m, horizontal then vertical); a timed-out
// shot as (-1000, -1000), which scores nothing and stands outside the group's size. The ring width
// is the ring scale (the outermost ring's diameter) / 20, and a shot whose edge (2.25 mm) touches a
// ring line counts the higher ring.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cstring.h"
#include "sessions/score_card_draw.h"

class CRifleSimulation;

// A file records are appended to, opened "a+b".
class RecordFile {
 public:
  virtual ~RecordFile() = default;
  virtual int64_t Length() = 0;  // -1 when unknown
  // All the bytes at the end in one write; false when not all of them were written.
  virtual bool Append(std::string_view bytes) = 0;
  virtual bool Truncate(int64_t length) = 0;
};

namespace rifle {
constexpr float kTimedOut = -1000.0f;
constexpr double kShotEdge = 0.00225;  // m
constexpr int kRifleGroupKind = 1;
// Appends one record whole: a record written short is cut off again, so that it does not
// misalign the records after it. False when nothing was kept.
bool AppendRecord(RecordFile& file, std::string_view record);
// A drawing offset truncated to an int, held within +-1e6 (NaN far off): shots read back from a
// file may lie anywhere.
int PixelOffset(double value);
// The pixel rectangle a target is drawn in.
struct DrawRect {
  float left, top, right, bottom;
};
// A rectangle of a report page (thousandths of the page, from its top-left corner).
struct PageBox {
  int left, top, right, bottom;
};
// Draw flags of DrawShots.
enum DrawShotsFlag : int { kMarkLastShot = 1, kShowScore = 2, kNoMissArrow = 4 };
constexpr std::uint32_t kShotRed = 0xFFFF0000;
constexpr std::uint32_t kLastShotMagenta = 0xFFFF00FF;
constexpr std::uint32_t kScoreTextBrush = 0xA0000060;
}  // namespace rifle

class PageItemList;

class RifleTargetScore {
 public:
  RifleTargetScore(int capacity, int kind);
  RifleTargetScore(int capacity, double ringScale, double value1, double value2);

  // The new count, or -1 when the group is full. No shot: a timed-out one. When this fills the
  // group and a simulation is given, the time text becomes its target elapsed text.
  int AddShot(CRifleSimulation* simulation, const float* shot);
  int AddMiss(CRifleSimulation* simulation) { return AddShot(simulation, nullptr); }
  double GetShotRadius(int i) const;
  // Twice the largest distance of a shot from the shots' mean point; timed-out shots are left
  // out, and fewer than two shots give 0.
  double GetGroupSize() const;
  CString FormatScore() const;
  void SetCapacity(int n);

  // The rifle group record: size 48 + 8 x count, kind, time (UTC seconds), ring scale, the
  // simulation's target distance and height (0 without one), count, 0, the shots.
  std::string RecordBytes(const CRifleSimulation* simulation, int64_t utcSeconds) const;
  bool WriteRecord(RecordFile& file, const CRifleSimulation* simulation, int64_t utcSeconds) const;

  // Draw steps in pixels, y downward.
  void DrawRings(std::vector<DrawStep>& steps, const rifle::DrawRect& rect) const;
  // The number of shots walked; a miss outside the picture sets the simulation's miss text.
  int DrawShots(std::vector<DrawStep>& steps, const rifle::DrawRect& rect, CRifleSimulation* simulation,
                double markerScale, int flags) const;
  // The target on a report page: a grey disk with ten rings (the inner four white, the rest black)
  // in the box (none: a square of 800 at the page's centre) and the shots inside it as red marks
  // of the radius, outlined white. A group without a ring scale (read back from the history with
  // none) draws no shots.
  void DrawToPage(PageItemList& page, const rifle::PageBox* box, int markerRadius) const;

  int Kind() const { return m_kind; }
  int Count() const { return m_count; }
  int Capacity() const { return m_capacity; }
  bool IsFull() const { return m_count >= m_capacity; }
  const float* Shot(int i) const { return i >= 0 && i < m_count && i < m_capacity ? &m_shots[2 * i] : nullptr; }
  double RingScale() const { return m_ringScale; }
  double Value(int i) const { return i == 0 ? m_values[0] : m_values[1]; }  // carried for the history
  const CString& Marks() const { return m_marks; }
  int Total() const { return m_total; }
  const CString& TimeText() const { return m_timeText; }

 private:
  int m_kind;
  int m_count = 0;
  int m_capacity = 0;
  std::vector<float> m_shots;
  double m_ringScale = 0;
  double m_values[2] = {};
  CString m_marks;
  int m_total = 0;
  CString m_timeText;
};
