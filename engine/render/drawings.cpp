#include "drawings.h"

#include <cmath>
#include <mutex>
#include <new>
#include <vector>

#include "charge.h"
#include "flight.h"
#include "geometry.h"
#include "scene_store.h"
#include "traps.h"
#include "world_error.h"

namespace vk::engine {

namespace {

constexpr uint32_t kDrawnProperties = kPropLight | kPropAmbient | kPropDepth | kPropNonObscuring;  // 0x20070
constexpr uint32_t kPostProperties = kPropLight | kPropDepth | kPropSmooth | kPropNonObscuring;    // 0x20850
constexpr uint32_t kStippled = 0x08;

bool Finite(float v) { return std::isfinite(v); }

// What a drawing reads of its item: the path's extent, its points and its horizontal distances.
class Item {
 public:
  Item(const EngineState& e, const TrapState& row, uint16_t kind) : e_(e), row_(row), kind_(kind) {
    const ShotState& shot = row.shot;
    if (kind == kItemSight) {
      extent_ = 1;
      g_ = shot.gunDirection;
      range_ = shot.displayEndRange;
      barrel_ = e.env.shooter.barrelLength;
      horizontal_ = std::sqrt(g_.x * g_.x + g_.y * g_.y) * range_;
    } else if (kind == kItemShot) {
      extent_ = shot.displayEndTime;
      horizontal_ = ShotPositionAtTime(e, row, extent_).horizontal;
    } else {
      extent_ = row.segments[kind].endTime;
      ClayPosition p;
      ClayPositionAtTime(e, row, extent_, kind, &p);
      horizontal_ = p.horizontal;
    }
  }

  float Extent() const { return extent_; }          // T
  float Horizontal() const { return horizontal_; }  // R (the sight's: its horizontal length)

  // The point at parameter t; *last when a clay's segment ended there.
  Vec3 At(float t, bool* last = nullptr) const {
    if (last != nullptr) *last = false;
    if (kind_ == kItemSight) return row_.view.position + g_ * (t * range_ + barrel_);
    if (kind_ == kItemShot) {
      const FlightSample s = ShotPositionAtTime(e_, row_, t);
      return {s.x, s.y, s.z};
    }
    ClayPosition p;
    ClayPositionAtTime(e_, row_, t, kind_, &p);
    if (last != nullptr) *last = p.ended;
    return p.position;
  }

  // The parameter at which the item has covered the horizontal distance x, and its point there.
  float AtDistance(float x, Vec3* point) const {
    if (kind_ == kItemShot) {
      // Bisection on the time: the charge's horizontal range grows with it.
      float low = 0, high = x == 0 ? 0 : extent_, mid = 0;
      for (int k = 0; k < 100; ++k) {
        mid = (low + high) / 2;
        if (ShotPositionAtTime(e_, row_, mid).horizontal >= x)
          high = mid;
        else
          low = mid;
        if (high - low < 0.0001f) break;
      }
      if (point != nullptr) *point = At(mid);
      return mid;
    }
    float time = 0;
    Vec3 p;
    FindClayTime(e_, row_, x, true, kind_, &time, &p);
    if (point != nullptr) *point = p;
    return time;
  }

  // The parameter of a start or end value.
  float Parameter(float v) const { return v >= 0 ? v * extent_ : AtDistance(-v * horizontal_, nullptr); }

  // The horizontal distance covered at parameter t.
  float DistanceAt(float t) const {
    if (kind_ == kItemSight) return t * horizontal_;
    if (kind_ == kItemShot) return ShotPositionAtTime(e_, row_, t).horizontal;
    ClayPosition p;
    ClayPositionAtTime(e_, row_, t, kind_, &p);
    return p.horizontal;
  }

  // A marker's point: m metres of horizontal distance along the gun line for the sight, the point
  // at time m by time, else where the item has covered the horizontal distance m.
  Vec3 Marker(float m, bool byTime) const {
    if (kind_ == kItemSight) return row_.view.position + g_ * (m / horizontal_ * range_ + barrel_);
    if (byTime) return At(m);
    Vec3 p;
    AtDistance(m, &p);
    return p;
  }

 private:
  const EngineState& e_;
  const TrapState& row_;
  uint16_t kind_;
  float extent_ = 0, horizontal_ = 0;
  Vec3 g_;
  float range_ = 0, barrel_ = 0;
};

// The colour must be a defined palette entry; a scene error, this one or one left before, stops
// the drawing.
uint16_t CheckColour(EngineState& e, uint16_t colour) {
  const std::vector<MaterialEntry>& palette = e.world.palette;
  if (colour >= palette.size() || palette[colour].defined == 0) e.worldError = kErrUndefinedColour;
  return e.worldError != 0 ? vk::kUndefinedColourNumber : 0;
}

// A builder that ran out of room leaves its error as the scene's.
uint16_t BuilderFailed(EngineState& e, uint16_t error) {
  AbandonSceneObject(e.world);
  e.worldError = error;
  return vk::kInsufficientMemory;
}

uint16_t BuildLine(EngineState& e, const DrawClayRecord& rec, const std::vector<Vec3>& points) {
  WorldState& w = e.world;
  if (uint16_t error = CheckColour(e, rec.lineColour)) return error;
  w.drawing.colour = rec.lineColour;
  w.drawing.properties = kDrawnProperties;
  if (uint16_t error = BeginSceneObject(w, kObjectLineStrip | kStippled)) return BuilderFailed(e, error);
  w.builder.object.stipple = uint32_t{rec.stippleRepeat} * 65536 + rec.stipplePattern;
  if (uint16_t error = BeginFaceGroup(w, 0)) return BuilderFailed(e, error);
  for (const Vec3& p : points)
    if (uint16_t error = AddVertex(w, p, nullptr)) return BuilderFailed(e, error);
  EndFace(w);
  FinishSceneObject(w);
  return 0;
}

uint16_t BuildCurtain(EngineState& e, const DrawClayRecord& rec, const std::vector<Vec3>& points) {
  WorldState& w = e.world;
  if (uint16_t error = CheckColour(e, rec.curtainColour)) return error;
  DrawingState& d = w.drawing;
  d.colour = rec.curtainColour;
  d.viewMode = 2;
  const float scaled = rec.curtainTranslucency * 255;
  // The low 8 bits of the whole number (a value that is none counts as opaque).
  d.translucency = std::isfinite(scaled) && std::fabs(scaled) < 2e9f
                       ? static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFF)
                       : 0;
  d.properties = kDrawnProperties | (d.translucency != 0 ? uint32_t{kPropTranslucent} : 0u);
  if (uint16_t error = BeginSceneObject(w, 0)) return BuilderFailed(e, error);
  for (size_t i = 1; i < points.size(); ++i) {
    const Vec3 a = points[i - 1], b = points[i];
    if (uint16_t error = BeginFaceGroup(w, 0)) return BuilderFailed(e, error);
    const Vec3 corners[4] = {a, {a.x, a.y, 0}, {b.x, b.y, 0}, b};
    bool added = true;
    for (const Vec3& c : corners)
      if (AddVertex(w, c, nullptr) != 0) added = false;
    if (!added) e.worldError = kErrInsufficientMemory;  // the curtain goes on without it
    EndFace(w);
  }
  FinishSceneObject(w);
  return 0;
}

uint16_t BuildMarkers(EngineState& e, const DrawClayRecord& rec, const Item& item, uint16_t kind, float ts, float te) {
  WorldState& w = e.world;
  if (uint16_t error = CheckColour(e, rec.markerColour)) return error;
  DrawingState& d = w.drawing;
  d.colour = rec.markerColour;
  d.viewMode = 1;
  const float s = rec.markerSize;
  if (s == 0) {
    d.properties = kDrawnProperties;
  } else {
    d.properties = kPostProperties;
    d.current = IdentityMatrix();
    d.current.m[0] = d.current.m[5] = s;
    d.currentIdentity = false;
  }
  const bool byTime = (rec.parts & kDrawMarkersByTime) != 0;
  const float D = kind == kItemSight ? item.Horizontal() : byTime ? te : item.Horizontal();
  // A gun line straight up or down, or shown to a range of 0, has no horizontal distance to mark.
  if (kind == kItemSight && !(D > 0)) return 0;
  // Markers by distance begin where the drawing does: metres are compared with metres.
  const float first = kind == kItemSight ? ts * D : byTime ? ts : item.DistanceAt(ts);
  for (float m = 0; m <= D;) {
    const Vec3 M = m >= first ? item.Marker(m, byTime && kind != kItemSight) : Vec3{};
    // Nothing that is no number reaches the scene store.
    if (m >= first && Finite(M.x) && Finite(M.y) && Finite(M.z)) {
      if (s == 0) {
        if (BeginSceneObject(w, kObjectLineStrip) == 0) {
          if (BeginFaceGroup(w, 0) == 0 && AddVertex(w, M, nullptr) == 0 && AddVertex(w, {M.x, M.y, 0}, nullptr) == 0) {
            EndFace(w);
            FinishSceneObject(w);
          } else {
            AbandonSceneObject(w);
            e.worldError = kErrInsufficientMemory;
          }
        } else {
          e.worldError = kErrInsufficientMemory;
        }
      } else {
        d.current.m[10] = M.z;
        d.current.m[12] = M.x;
        d.current.m[13] = M.y;
        if (uint16_t error = BuildCylinder(w, 10, true, true, 0, 1)) e.worldError = error;
      }
    }
    const float next = m + rec.markerSpacing;
    if (!(next > m)) break;  // a spacing too small to move on from a large distance
    m = next;
  }
  return 0;
}

}  // namespace

uint16_t DrawSceneItem(EngineState& e, TrapState& row, DrawClayRecord* rec, uint16_t kind, uint32_t* number) {
  if (rec == nullptr || rec->size != sizeof(DrawClayRecord)) return vk::kStructureIsIncorrectLength;
  const uint32_t n = rec->points;
  if (n == 0) return vk::kZeroLineSegments;
  const float h = 1.0f / static_cast<float>(n);
  if (!Finite(rec->start) || !Finite(rec->end) || std::fabs(rec->start) > 1 || std::fabs(rec->end) > 1)
    return vk::kInvalidTrajectoryDisplayRange;
  // A spacing that is not above 0 would never end the markers.
  if ((rec->parts & kDrawMarkers) && !(Finite(rec->markerSpacing) && rec->markerSpacing > 0))
    return vk::kInvalidTrajectoryDisplayRange;
  if (rec->end == 0) rec->end = 1;
  if (kind == kItemSight) {
    rec->start = std::fabs(rec->start);
    rec->end = std::fabs(rec->end);
  }
  const Item item(e, row, kind);
  const float ts = item.Parameter(rec->start), te = item.Parameter(rec->end);
  if (!(ts < te)) return vk::kInvalidTrajectoryDisplayRange;

  std::vector<Vec3> points;
  try {
    const double count = std::trunc(static_cast<double>(te - ts) * n) + 2;
    if (!(count < 1e7)) return vk::kInsufficientMemory;
    points.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return vk::kInsufficientMemory;
  }
  RenderState& r = Renderer(e);
  WorldState& w = e.world;
  const uint32_t drawing = --r.drawnObjects;
  w.drawing.objectNumber = drawing;
  const size_t capacity = points.capacity();
  // Each point's time from the start, not by adding up steps: their rounding would put a point
  // just short of the end before the end itself.
  for (uint32_t k = 0;; ++k) {
    const float t = static_cast<float>(std::fmin(ts + static_cast<double>(k) * h, te));
    bool last = false;
    points.push_back(item.At(t, &last));
    if (last || t >= te || points.size() == capacity) break;
  }
  w.drawing.currentIdentity = w.drawing.baseIdentity = true;  // the points are world positions

  if (rec->parts & kDrawLine)
    if (uint16_t error = BuildLine(e, *rec, points)) return error;
  if (rec->parts & kDrawCurtain)
    if (uint16_t error = BuildCurtain(e, *rec, points)) return error;
  if (rec->parts & kDrawMarkers)
    if (uint16_t error = BuildMarkers(e, *rec, item, kind, ts, te)) return error;
  *number = drawing;
  return 0;
}

// The drawings' numbers in a trap row are written by the caller's thread alone, while the motion
// thread copies whole rows: each is stored through the row helper once the world's lock is let
// go (the whistle's check takes the world's lock under the shot lock, never the other way round).

uint16_t DrawShot(EngineState& e, uint32_t trap, DrawClayRecord* rec, bool sight) {
  if ((e.env.word & kEnvComplete) != kEnvComplete) return vk::kEnvironmentNotDefined;
  const uint16_t flags = TrapRowFlags(e, trap);
  if (!(flags & kRowDefined)) return vk::kUndefinedTrap;
  if (!(flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  if (!(flags & kRowShotHeld)) return vk::kUndefinedShot;
  if (rec == nullptr) return vk::kStructureIsIncorrectLength;
  TrapState& row = e.traps[trap];
  const int32_t drawn = sight ? row.shot.drawnSight : row.shot.drawnShot;
  uint32_t number = 0;
  uint16_t error = 0;
  {
    std::unique_lock<vk::SharedMutex> hold(e.world.lock);
    if (rec->parts == 0) {
      if (drawn != 0) DeleteSceneObject(e.world, static_cast<uint32_t>(drawn), 0);
    } else {
      error = DrawSceneItem(e, row, rec, sight ? kItemSight : kItemShot, &number);
    }
  }
  // A drawing refused keeps the one before.
  if (error != 0) return error;
  ChangeTrapRow(e, trap,
                [&](TrapState& r) { (sight ? r.shot.drawnSight : r.shot.drawnShot) = static_cast<int32_t>(number); });
  if (number != 0) rec->object = number;
  return 0;
}

uint16_t DrawClay(EngineState& e, uint32_t trap, DrawClayRecord* rec) {
  if (!(e.env.word & kEnvPhysical)) return vk::kEnvironmentNotDefined;
  const uint16_t flags = TrapRowFlags(e, trap);
  if (!(flags & kRowDefined)) return vk::kUndefinedTrap;
  if (!(flags & kRowLaunched)) return vk::kUnlaunchedTrap;
  if (rec == nullptr) return vk::kStructureIsIncorrectLength;
  TrapState& row = e.traps[trap];
  const int segment = (rec->parts & kDrawFallingBird) ? 1 : 0;
  const int32_t drawn = row.segments[segment].sceneObject;
  uint32_t number = 0;
  uint16_t error = 0;
  {
    // The drawing before goes first, whether or not a new one can be made.
    std::unique_lock<vk::SharedMutex> hold(e.world.lock);
    if (drawn != 0) DeleteSceneObject(e.world, static_cast<uint32_t>(drawn), 0);
    auto draw = [&]() -> uint16_t {
      if (flags & kRowPoint) return vk::kCantDrawStationaryTarget;
      if (segment == 1) {
        if (!(flags & kRowGamePath)) return vk::kTrapIsNotAGamePath;
        if (!(row.game.options & kGameDriftAndFall)) return vk::kGameDataHasNoFall;
        if (!(flags & kRowFallingBird)) return vk::kFallingBirdNotComputed;
      }
      return DrawSceneItem(e, row, rec, static_cast<uint16_t>(segment), &number);
    };
    if ((rec->parts & ~kDrawFallingBird) != 0) error = draw();
  }
  ChangeTrapRow(e, trap, [&](TrapState& r) { r.segments[segment].sceneObject = static_cast<int32_t>(number); });
  if (error != 0) return error;
  if (number != 0) rec->object = number;
  return 0;
}

uint16_t DeleteObjects(EngineState& e, uint32_t id, uint32_t group) {
  std::unique_lock<vk::SharedMutex> hold(e.world.lock);
  return DeleteSceneObject(e.world, id, group);
}

}  // namespace vk::engine
