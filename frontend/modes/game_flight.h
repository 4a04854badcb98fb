// A game target's flight: at most 100 points, each a position in the room with optional timing,
// speed and curve values, and the two records the engine's game launch takes. A flight comes
// from the file "Game\<name>.gam" or from a layout's "#Flight" line; both use one grammar:
//
//   Launch position {          text outside a block is skipped; "{" opens a point
//    pos 1, 2, 3               keys: p/pos (x, y, z), t/time (after the previous time),
//    abstime 2                 a/abstime, v/vel, acc/accel, tension, bias, pause
//   }                          "}" closes it; "#" inside a block ends the line
//
// Inline text holds the same as groups: "{pos 1, 2, 3:t 2},{t 3}" (items joined by ":").
// A point starts at the position of the one before it.
#pragma once
#include <memory>
#include <vector>

#include "data/layout_items.h"
#include "modes/game_context.h"
#include "platform/core/cstring.h"
#include "vkgraph.h"

class CGameFlight : public GameFlightItem {
 public:
  static constexpr int kMaxPoints = 100;
  static constexpr std::int32_t kFlightRecordSize = 114;
  static constexpr std::int32_t kLaunchRecordSize = 112;

  // An empty flight; with a name, loaded from the inline text or else from the name's file.
  explicit CGameFlight(const GameModeContext& context, const CString& name = CString(), const wchar_t* text = nullptr);
  // A copy without a name, with its own points.
  CGameFlight(const CGameFlight& other);
  CGameFlight& operator=(const CGameFlight&) = delete;

  CString GetName() const override { return m_name; }
  CGameFlight* AsGameFlight() override { return this; }

  // 0, or the error number of opening the file (2 for a name that names no file).
  int Load(const CString& name, const wchar_t* text);
  // Writes "Game\<name>.gam" below the data folder; 0 or the system's error number.
  int Write(const CString& name) const;
  // The one-line form: prefix, then the first item (or, with flags bit 0, the name) and the
  // point groups, joined by ",".
  CString FormatInline(CString* out, const wchar_t* firstItem, const wchar_t* prefix, unsigned flags) const;
  void CopyPoints(const CGameFlight& source);

  void SetPointPosition(int index, float x, float y);
  void SetPointHeight(int index, float z);
  void SetPointTime(int index, float seconds);
  void SetPointVelocity(int index, float metresPerSecond);
  void SetPointTension(int index, float value);
  void SetPointBias(int index, float value);
  void ClearPointVelocity(int index);
  // A point at (x, y, z) with the timing kind and time, the others 0; its index, or -1 when the
  // flight holds kMaxPoints already.
  int AppendPoint(float x, float y, float z, std::uint16_t kind, float time);
  // Removes the point (later ones move down one place); false for an index outside the flight.
  bool RemovePoint(int index);
  // The point to change in place (its timing kind stays); null outside 0..count-1.
  GameFlightPoint* EditPoint(int index) { return At(index); }

  int PointCount() const { return static_cast<int>(m_header.count); }
  const GameFlightPoint* Point(int index) const;
  float HighestHeight() const { return m_highest; }
  GameFlightHeader& FlightRecord() { return m_header; }
  const GameFlightHeader& FlightRecord() const { return m_header; }
  GameData& LaunchRecord() { return m_launch; }
  const GameData& LaunchRecord() const { return m_launch; }

 private:
  GameFlightPoint* At(int index);
  void TakePoints(std::vector<GameFlightPoint> points, int count);
  void WriteLaunchConstants();
  CString FilePath(const CString& name) const;

  const GameModeContext& m_context;
  CString m_name;
  GameFlightHeader m_header{};
  GameData m_launch{};
  float m_highest = 0;
  std::vector<GameFlightPoint> m_points;
};

// Flights held by name (the flight editor's and tests' own lists; a layout keeps its "#Flight"
// lines' flights itself).
class CGameFlightList {
 public:
  void Add(std::unique_ptr<CGameFlight> flight) { m_flights.push_back(std::move(flight)); }
  // The first flight of exactly that name (case counts); null when none.
  CGameFlight* FindByName(const CString& name) const;
  void Free() { m_flights.clear(); }
  int Count() const { return static_cast<int>(m_flights.size()); }

 private:
  std::vector<std::unique_ptr<CGameFlight>> m_flights;
};
