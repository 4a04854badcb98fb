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

// A displacement along x and y.
struct PlanVector {
  float dx = 0;
  float dy = 0;
};

// (x + dx, y + dy); a coordinate below 0.0001 in size is 0.
PlanPoint OffsetPoint(float dx, float dy, float x, float y);

// From point 1 to point 2.
PlanVector VectorBetween(float x1, float y1, float x2, float y2);

// a + b, less 360 when above 360.
float AddAngle(float a, float b);

// a − b, plus 360 when negative.
float AngleDifference(float a, float b);

// The bearing the other way: a + 180, less 360 when above 360.
float OppositeBearing(float a);

// Case 0 or 3: b − a; case 1 or 2: a − b; then plus 360 when negative. Any other case: 0.
float AngleBetween(float a, float b, int which);

// The distance from (x, y) to the foot of the perpendicular from (px, py) on the line through
// (x, y) along the bearing.
float DistanceAlongBearingLine(float x, float y, float bearing, float px, float py);

// c moved by |a − b| towards d.
float MoveTowards(float a, float b, float c, float d);

// The value rounded to the nearest multiple of the step, halves up; the value itself for step 0.
float RoundToMultiple(float value, float step);

// The value truncated towards zero; beyond an int's range its nearest end, not an undefined
// number (a layout file may put an object anywhere); 0 for NaN.
int TruncatedToInt(float value);

// The rectangle two corners span: the smaller x and y, then the width and height.
PlanRect NormaliseRect(float x1, float y1, float x2, float y2);

float MetresToFeet(float metres);
float MetresToInches(float metres);
float MetresToYards(float metres);
