// The plan's figures, in metres: what the objects draw and what their hit tests run on. A figure
// is an outline of points (closed or open); circles, ellipses and Bézier curves are flattened
// into points, curves in steps no longer than 0.25 m off the curve.
#pragma once
#include <vector>

#include "foundation/controls/designer_geometry.h"

namespace designer {

struct PlanFigure {
  std::vector<PlanPoint> points;
  bool closed = true;
};

// The axis-aligned box of points: left, top (the least y), width, height.
PlanRect FigureBounds(const PlanFigure& figure);

PlanFigure Polygon(std::vector<PlanPoint> points);
PlanFigure Segment(PlanPoint a, PlanPoint b);
PlanFigure Circle(PlanPoint centre, float radius);
// Half-axes rx along x and ry along y before rotation.
PlanFigure Ellipse(PlanPoint centre, float rx, float ry);
// The cubic curve from p0 to p3 with control points p1 and p2, flattened.
PlanFigure Bezier(PlanPoint p0, PlanPoint p1, PlanPoint p2, PlanPoint p3);

// Turned clockwise by the bearing (degrees) about the centre, as the plan's bearings turn.
PlanFigure Rotated(const PlanFigure& figure, PlanPoint centre, float bearing);
PlanFigure Moved(const PlanFigure& figure, float dx, float dy);

// True when the point lies inside a closed figure, or on its outline within the tolerance (an
// open figure: beside its pieces within the tolerance, not beyond its two ends, as a pen with flat
// ends strokes it).
bool IsInsideOrOnOutline(const PlanFigure& figure, PlanPoint p, float tolerance);
// The distance from the point to the nearest piece of the outline.
float DistanceToOutline(const PlanFigure& figure, PlanPoint p);

}  // namespace designer
