// Hit zones of a game target's picture: circles and polygons in metres on the picture (x to the
// right from its left edge, y up from its bottom edge) and an aim point, the point the target's
// position refers to. Zone texts:
//
//   "c(x y r0 r1)"   circle, radius r0 for radius set 0 and r1 for set 1
//   "h(x y)"         aim point
//   "m(x0 y0 X0 Y0 x1 y1 X1 Y1 ...)"  polygon, four values a vertex: set 0's x, y, then set 1's
//
// A set comes from a layout's "#HITZONE" line (named), the designer's built-in model, or a game
// target's own circle. A set with an aim zone is usable; one without finds no zone.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "data/layout_items.h"
#include "platform/core/cstring.h"
#include "sessions/score_card_draw.h"

// Where a set is drawn: the picture's box in pixels.
struct ShapeRect {
  float left = 0, top = 0, width = 0, height = 0;
};

// Flags of drawing: zones half transparent.
inline constexpr unsigned kShapesTranslucent = 0x100000;

class CTargetShape {
 public:
  enum Kind { kNoShape = 0, kAimPoint = 1, kCircle = 2, kPolygon = 3 };

  explicit CTargetShape(const CString& text);

  int GetKind() const { return m_kind; }
  const CString& GetText() const { return m_text; }
  const std::vector<CString>& Values() const { return m_values; }
  // Value i as a number; 0 when the zone has no such value.
  double Value(size_t i) const;
  // A polygon's continuation ("l" items of a "#HITZONE" line): more blank-separated values.
  void AppendValues(const CString& text);

  // The distance of the shot point (relative to the aim point) from the zone, 0 inside a
  // polygon; -1 for zones that are neither circle nor polygon. offset: the circle's centre
  // minus the shot, or the shot minus the polygon's centroid; rim: from there to the zone's
  // edge in the shot's direction ((0, 0) when no polygon edge is met). Either may be null.
  double GetDistance(float x, float y, float aimX, float aimY, int radiusSet, float* offset, float* rim) const;
  // A polygon's vertices of the radius set as x, y pairs: x = xOffset + scale * value, y =
  // scale * value. Empty for other zones.
  std::vector<float> GetPolygonPoints(int radiusSet, float scale, float xOffset) const;
  // The zone's draw steps in the box; targetWidth is the picture's width in metres.
  void Draw(std::vector<DrawStep>& steps, const ShapeRect& box, double targetWidth, int radiusSet,
            unsigned flags) const;

 private:
  double Radius(int radiusSet) const;

  int m_kind = kNoShape;
  std::vector<CString> m_values;
  CString m_text;
};

class CTargetShapeSet : public HitZoneItem {
 public:
  CTargetShapeSet() = default;
  // The fields of a "#HITZONE" line (field 0 the keyword, 1 the name, then zones).
  explicit CTargetShapeSet(const std::vector<CString>& fields);
  CTargetShapeSet(const CTargetShapeSet&) = delete;
  CTargetShapeSet& operator=(const CTargetShapeSet&) = delete;

  CString GetName() const override { return m_name; }
  CTargetShapeSet* AsShapeSet() override { return this; }

  void Clear();
  CTargetShape* SetAimPoint(float x, float y);
  // Adds a circle; an empty set first gets its aim point at the circle's centre.
  CTargetShape* AddCircle(float x, float y, float r0, float r1);
  bool GetAimPoint(double& x, double& y) const;
  // The index of the zone nearest to the shot (relative to the aim point), -1 when none.
  int FindNearestZone(float x, float y, int radiusSet, float* offset, float* rim);
  const CString& GetLastZoneText() const { return m_lastZone; }

  int Count() const { return static_cast<int>(m_zones.size()); }
  const CTargetShape* Zone(int index) const;

  void Draw(std::vector<DrawStep>& steps, const ShapeRect& box, double targetWidth, int radiusSet,
            unsigned flags) const;
  void DrawInRect(std::vector<DrawStep>& steps, float left, float top, float right, float bottom, double targetWidth,
                  int radiusSet, unsigned flags) const;

 private:
  void TakeAimFrom(const CTargetShape& zone);

  CString m_name;
  CString m_lastZone;
  std::vector<std::unique_ptr<CTargetShape>> m_zones;
  const CTargetShape* m_aim = nullptr;
  float m_aimX = 0, m_aimY = 0;
};
