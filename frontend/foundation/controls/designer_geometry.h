// Geometry of the layout plan: free functions on 32-bit floats. Bearings are degrees from +y
// towards +x (0 north, 90 east), lengths in world units (metres). Portable.
#pragma once

struct PlanPoint {
  float x = 0;
  float y = 0;
};

// A bearing (0 to 360) and a distance.
struct BearingDistance {
  float bearing = 0;
  float distance = 0;
};

// A clockwise angle (0 to 360) and a distance.
struct AngleDistance {
  float angle = 0;
  float distance = 0;
};

// A rectangle in world units: left, top, width and height.
struct PlanRect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

// Bearing and distance from point 1 to point 2; (0, 0) for the same point.
BearingDistance BearingAndDistance(float x1, float y1, float x2, float y2);

// The point at that bearing and distance from (x, y); a coordinate below 0.0001 in size is 0.
PlanPoint PointAtBearing(float x, float y, float bearing, float distance);

// The clockwise angle at (x, y) from the direction of (x1, y1) to that of (x2, y2), 0 to 360,
// and the distance from (x, y) to (x1, y1).
AngleDistance AngleSpan(float x, float y, float x1, float y1, float x2, float y2);

// The box of a text label beside the middle of the line from (x, y) at the bearing over the
// distance; the label's height and width are in pixels, the zoom is the plan's pixels per unit.
// The box moves round the middle point with the bearing so that it never lies on the line.
PlanRect LabelRect(float zoom, float x, float y, float bearing, float distance, float height, float width);

// True when the two points are no farther apart than the limit.
bool IsWithinDistance(float x1, float y1, float x2, float y2, float limit);
