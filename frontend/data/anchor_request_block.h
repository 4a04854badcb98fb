// CAnchorRequestBlock: the request with which the room set-up asks the engine's anchor
// computation where a stand or trap has to be placed so that the room's anchor points line up.
// The block only carries the values: their meaning is the engine's and its callers'.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/cstring.h"

// One anchor point as the engine takes it (24 bytes).
struct AnchorRequestEntry {
  float x, y, z;    // position in the active coordinate set
  float alongWall;  // position along its wall x the unit factor
  float height;     // negative: the engine computes it
  std::uint16_t wall;
  std::uint16_t padding;
};
static_assert(sizeof(AnchorRequestEntry) == 24, "AnchorRequestEntry");
static_assert(offsetof(AnchorRequestEntry, wall) == 20, "AnchorRequestEntry.wall");

// The request header (64 bytes); the engine writes its two results into it.
struct AnchorRequestHeader {
  std::uint32_t size;  // 64
  float limit1;        // x the unit factor
  float limit2;
  float limit3;  // x the unit factor
  float limit4;
  float value;
  float options[4];  // the values of option flags 0x8, 0x10, 0x20, 0x40
  std::uint16_t flags;
  std::uint16_t padding;
  float results[2];
  std::uint8_t reserved[12];
};
static_assert(sizeof(AnchorRequestHeader) == 64, "AnchorRequestHeader");
static_assert(offsetof(AnchorRequestHeader, value) == 20, "AnchorRequestHeader.value");
static_assert(offsetof(AnchorRequestHeader, options) == 24, "AnchorRequestHeader.options");
static_assert(offsetof(AnchorRequestHeader, flags) == 40, "AnchorRequestHeader.flags");
static_assert(offsetof(AnchorRequestHeader, results) == 44, "AnchorRequestHeader.results");

// The view record given to the engine for the trap before the anchor call (20 bytes).
struct AnchorTrapView {
  std::int32_t size;  // 20
  float x, y;         // the stand's position
  float value;        // the request's value
  float heading;      // the stand's heading
};
static_assert(sizeof(AnchorTrapView) == 20, "AnchorTrapView");

// An anchor point of the room as the block reads it.
struct AnchorPointValues {
  std::uint16_t number = 0;
  float position[3] = {};  // in the active coordinate set
  double alongWall = 0;    // position along its wall
  double height = 0;       // negative when unknown
  std::uint16_t wall = 0;
  bool flagged = false;
};

// What ComputeTrap asks of the layout and the engine.
class AnchorRequestContext {
 public:
  virtual ~AnchorRequestContext() = default;
  virtual int GetStationCount() = 0;
  // The station of target n (from 1); 0 for a target the layout does not have.
  virtual int GetTargetStation(int target) = 0;
  // Position and heading of the layout's trap stand for the yards and the station; false when
  // there is none.
  virtual bool GetTrapStandPosition(int yards, int station, float& x, float& y, float& heading) = 0;
  // The engine's trap-view and anchor calls: their 16-bit error numbers.
  virtual int SetTrapView(int trap, const AnchorTrapView& view) = 0;
  virtual int Anchor(int trap, int count, AnchorRequestEntry* entries, AnchorRequestHeader* header) = 0;
};

class CAnchorRequestBlock {
 public:
  // The station given to ComputeTrap lies outside the layout.
  static constexpr int kBadStation = -30;

  // Room for capacity entries; unitFactor is the room's usable wall half width
  // (CAppData::GetUsableWallHalfWidth(false)), which scales positions and two limits.
  CAnchorRequestBlock(int capacity, double unitFactor);

  // Restarts the entries: for each number of the zero-terminated list, the first anchor point
  // with that number is added (while there is room). Bit i of the result is set for anchor
  // point i of the list (i & 31).
  int AddTargets(const std::uint16_t* numbers, const std::vector<AnchorPointValues>& anchors);
  // The same with the numbers as the characters of a text.
  int AddTargets(const wchar_t* numbers, const std::vector<AnchorPointValues>& anchors);
  // Option values v8, v16, v32, v64 for the flags 0x8, 0x10, 0x20, 0x40 that are set.
  int SetOptions(int flags, double v8, double v16, double v32, double v64);
  int SetLimits(double a, double b, double c, double d);
  // Places the trap: the station is that of target index when index is above 0, else -index;
  // the stand's position is the layout's trap stand (yards standNumber, that station). The
  // engine's error number, kBadStation for a station outside the layout; out gets the two
  // results when it is 0.
  int ComputeTrap(AnchorRequestContext& context, int trap, int index, double value, int standNumber, float out[2],
                  int flags);

  const AnchorRequestEntry* GetEntry(int n) const;
  int GetCount() const { return m_count; }
  int GetFlaggedCount() const { return m_flaggedCount; }
  double GetUnitFactor() const { return m_unitFactor; }
  const AnchorRequestHeader& Header() const { return m_header; }

  CString name;

 private:
  std::vector<AnchorRequestEntry> m_entries;  // capacity entries
  int m_count = 0;
  int m_flaggedCount = 0;
  AnchorRequestHeader m_header{};
  int m_optionFlags = 0;
  double m_unitFactor;
};
