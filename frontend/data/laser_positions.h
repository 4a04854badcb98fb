// Saved laser positions: the unit's laser heads do not hit the wall exactly where the room's
// geometry says, so the user corrects them at chosen points. A CLaserPosition is one such point
// with the correction (offset) of each head; the engine keeps a per-head table of them and
// interpolates between the points. CLaserPositionList holds the points of the connected unit,
// reads and writes them in the data folder's "velkora.hpa" (one file for every unit, each line
// keyed by its unit's serial number) and loads them into the engine.
//
// A line of "velkora.hpa" (UTF-8 with a byte-order mark; every line ends in CR CR LF, as the
// program has always written it):
//
//   1.1234=0,1.6,0,0,3,-2,0,5,*,Position 1
//
// n "." serial "=" x, y, point kind, tilt, the offsets x and y of head 1 and head 2, a marker
// ("m": the offsets are distances, written in thousandths; "*": servo steps) and the name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/layout_services.h"
#include "platform/core/cstring.h"

class CAppData;
class CWorldDefinition;

class CLaserPosition {
 public:
  // The tilt is the setting TiltAngle, truncated.
  explicit CLaserPosition(const CAppData& settings);

  CString name;
  float x = 0;                        // metres, with a sign for the side
  float y = 0;                        // height, metres
  int kind = 0;                       // coordinate kind; the engine takes 128 + kind
  int tilt = 0;                       // the unit's tilt when the point was made; sent only at that tilt
  int offsetKind = 0;                 // 0 servo steps, 1 distances
  std::int16_t baseServo[2][2] = {};  // per head: x, y where the servos point without adjustment
  float offsets[2][2] = {};           // per head: x, y
  float steps[2][2][2] = {};          // per head: the offset of one step along x, and along y

  // The engine's base servo position and step directions of a head (1 or 2) for this point;
  // the engine's error number (kBadHead for another head).
  std::uint16_t ReadFromSimulator(LayoutEngine& engine, int head);
  // For each head of the unit, stopping at the first error: the base position and directions,
  // then the offsets the engine's table gives at this point.
  std::uint16_t ReadAllFromSimulator(LayoutEngine& engine);
  // Offsets of the head += a steps along x and b steps along y.
  void Nudge(int head, int a, int b);
  // Offsets and base positions 0; with an engine, the base positions read again.
  void Reset(LayoutEngine* engine);
  // The value of the position's line in "velkora.hpa".
  CString Format() const;
  // The engine's laser-adjust entry of a head (1 or 2) for the table.
  LaserAdjustEntry AdjustEntry(int head) const;

  static constexpr std::uint16_t kBadHead = 61;  // the engine's number for a head it does not have
};

class CLaserPositionList {
 public:
  // Empty; with load, the file's positions of the engine's unit.
  CLaserPositionList(const CAppData& settings, bool load, LayoutEngine* engine);
  ~CLaserPositionList() { DeleteAll(); }
  CLaserPositionList(const CLaserPositionList&) = delete;
  CLaserPositionList& operator=(const CLaserPositionList&) = delete;

  int GetCount() const { return static_cast<int>(m_positions.size()); }
  CLaserPosition* Get(int i) const;  // null outside the list
  void Add(std::unique_ptr<CLaserPosition> position);
  // Takes a position out without deleting it: its former index, or -1.
  int Remove(const CLaserPosition* position);
  std::unique_ptr<CLaserPosition> Take(int index);
  void DeleteAll() { m_positions.clear(); }
  void Free() { std::vector<std::unique_ptr<CLaserPosition>>().swap(m_positions); }

  // Appends the file's positions of that serial, each read from the engine when one is given
  // (its errors ignored). 0, or the system's error number when the file cannot be read.
  int LoadFromFile(LayoutEngine* engine, std::uint32_t serial);
  // Replaces the serial's lines of the file by the list; the lines of other units stay as they
  // were, byte for byte. 0, or the error of the save (the file then holds what it held before;
  // the failure is reported to the user). A file that exists but cannot be read is not saved.
  int SaveToFile(std::uint32_t serial);
  // Loads each head's adjust table with the positions made at the current tilt; a layout given
  // first adds its own positions for the unit. 0.
  int SendToSimulator(LayoutEngine& engine, CWorldDefinition* layout);
  // Empties the adjust table of every head. 0.
  int ClearSimulatorLaserAdjust(LayoutEngine& engine);

  CString FilePath() const;

 private:
  const CAppData* m_settings;
  std::vector<std::unique_ptr<CLaserPosition>> m_positions;
};

// One line of "velkora.hpa" read as the list reads it: true when it is a position line; the
// key's serial and the position's values are then given (the engine is not asked).
bool ParseLaserPositionLine(const CString& line, std::uint64_t* serial, CLaserPosition* position);
