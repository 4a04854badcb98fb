/*
 * Builds each solid as one scene object made of face groups. A builder opens the object with
 * BeginSceneObject, sends its faces through BeginFaceGroup, AddVertex and EndFace, and returns
 * through Done, which finishes or abandons the object. The open object and the settings for
 * normals and vertex merging live in WorldState, so a setting made for one vertex holds for the
 * next ones until it is changed. Corners are listed counterclockwise seen from outside, or from +z
 * for the flat shapes.
 */
#include "geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "scene_store.h"
#include "world_error.h"

namespace vk::engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Finishes the object, or abandons it when a builder step failed.
uint16_t Done(WorldState& w, uint16_t error) {
  if (error != 0) {
    AbandonSceneObject(w);
    return error;
  }
  FinishSceneObject(w);
  return 0;
}

// Opens a group, adds the corners in order and closes it. On an error the group stays open; the
// callers hand the error to Done, which drops the whole object.
uint16_t Face(WorldState& w, int smooth, const Vec3* corners, size_t count, const TexCoord* tex = nullptr) {
  if (uint16_t e = BeginFaceGroup(w, smooth)) return e;
  for (size_t i = 0; i < count; ++i)
    if (uint16_t e = AddVertex(w, corners[i], tex != nullptr ? &tex[i] : nullptr)) return e;
  EndFace(w);
  return 0;
}

// Corners of a regular polygon of n sides on the unit circle (or touching it), angles clockwise
// from +y, starting at 0 or half a step, stepping by sign x step.
std::vector<Vec3> Ring(uint32_t n, uint32_t shape, int sign) {
  double step = kTwoPi / n;
  // The middle of a side lies cos(pi / n) from the centre, so dividing by that puts the sides on
  // the circle: for n = 4 the corners move from radius 1 to 1.414.
  double divisor = (shape & kShapeTouchCircle) ? std::cos(kTwoPi / 2 / n) : 1.0;
  double start = (shape & kShapeStartAtZero) ? 0.0 : step / 2;
  std::vector<Vec3> ring(n);
  for (uint32_t k = 0; k < n; ++k) {
    // Sine goes to x and cosine to y, so sign 1 runs clockwise seen from +z and -1
    // counterclockwise.
    double a = start + sign * static_cast<double>(k) * step;
    ring[k] = {static_cast<float>(std::sin(a) / divisor), static_cast<float>(std::cos(a) / divisor), 0};
  }
  return ring;
}

// Whether n more vertices, faces and indices could still fit.
bool Fits(const WorldState& w, uint64_t vertices, uint64_t faces, uint64_t indices) {
  const SceneStore& s = w.store;
  return s.vertices.size() + vertices <= w.limits.vertices && s.faces.size() + faces <= w.limits.faces &&
         s.indices.size() + indices <= w.limits.indices;
}

struct SpherePoint {
  int16_t x, y, z;
};
using SphereTriangle = std::array<SpherePoint, 3>;

// Adds the two points and pushes the sum out to the sphere, where 32767 stands for radius 1: (0,
// 0, 32767) and (32767, 0, 0) give (23169, 0, 23169). The sum is the same in either order, so two
// triangles that share an edge get the same corner.
SpherePoint Midpoint(SpherePoint a, SpherePoint b) {
  double x = a.x + b.x, y = a.y + b.y, z = a.z + b.z;
  double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0) return a;
  return {static_cast<int16_t>(std::trunc(x / length * 32767)), static_cast<int16_t>(std::trunc(y / length * 32767)),
          static_cast<int16_t>(std::trunc(z / length * 32767))};
}

Vec3 Unscaled(SpherePoint p) { return {p.x / 32767.0f, p.y / 32767.0f, p.z / 32767.0f}; }

// A corner on the edge from a to b at height t.
Vec3 Cut(Vec3 a, Vec3 b, float t) {
  // BuildSphere passes corners on different sides of t, so the divisor isn't zero: heights 1 and 0
  // with t = 0.25 give f = 0.75.
  float f = (t - a.z) / (b.z - a.z);
  Vec3 p = a + (b - a) * f;
  // The interpolation may miss t by a rounding error, and BuildSphere finds the rim with ==.
  p.z = t;
  return p;
}

}  // namespace

uint16_t BuildCube(WorldState& w) {
  static const Vec3 kFaces[6][4] = {
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
      {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}, {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}},
      {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}};
  if (uint16_t e = BeginSceneObject(w, 0)) return e;
  for (const auto& face : kFaces)
    if (uint16_t e = Face(w, 0, face, 4)) return Done(w, e);
  return Done(w, 0);
}

uint16_t BuildSphere(WorldState& w, float truncation, bool cap, int detail, float lowerScale) {
  std::vector<SphereTriangle> triangles;
  try {
    const SpherePoint top{0, 0, 32767}, bottom{0, 0, -32767};
    const SpherePoint px{32767, 0, 0}, nx{-32767, 0, 0}, py{0, 32767, 0}, ny{0, -32767, 0};
    triangles = {{top, py, nx},    {top, px, py},    {top, ny, px},    {top, nx, ny},
                 {bottom, nx, py}, {bottom, py, px}, {bottom, px, ny}, {bottom, ny, nx}};
    // Each round makes four triangles of one, so detail 2 ends with 8 x 16 = 128. Reserving them
    // here, inside the try, means the push_backs below don't allocate.
    triangles.reserve(size_t{8} << (2 * detail));
  } catch (const std::bad_alloc&) {
    return kErrInsufficientMemory;
  }
  for (int round = 0; round < detail; ++round) {
    // n is fixed before the loop, so the triangles added in this round wait for the next one.
    size_t n = triangles.size();
    for (size_t i = 0; i < n; ++i) {
      SphereTriangle t = triangles[i];
      SpherePoint ab = Midpoint(t[0], t[1]), bc = Midpoint(t[1], t[2]), ca = Midpoint(t[2], t[0]);
      triangles[i] = {t[0], ab, ca};
      triangles.push_back({ab, t[1], bc});
      triangles.push_back({ca, bc, t[2]});
      triangles.push_back({bc, ca, ab});
    }
  }

  if (uint16_t e = BeginSceneObject(w, 0)) return e;
  SetNormalCentre(w, TransformPoint(w.drawing, Vec3{}));
  std::vector<Vec3> rim;  // corners at the cut, by x and y
  float t = truncation;
  auto scaled = [&](Vec3 p) {
    // Recorded before the scaling below: the test needs the unscaled height, and the cap code
    // scales z itself.
    if (p.z == t) rim.push_back(p);
    if (p.z < 0) p.z *= lowerScale;
    return p;
  };
  for (const SphereTriangle& tri : triangles) {
    Vec3 p[3] = {Unscaled(tri[0]), Unscaled(tri[1]), Unscaled(tri[2])};
    bool below[3] = {p[0].z <= t, p[1].z <= t, p[2].z <= t};
    int count = below[0] + below[1] + below[2];
    if (count == 3) continue;
    Vec3 corners[4];
    size_t n = 0;
    if (count == 0) {
      for (Vec3 c : p) corners[n++] = scaled(c);
    } else {
      // The corner whose side differs from the other two.
      int odd = below[0] != below[1] ? (below[0] != below[2] ? 0 : 1) : 2;
      Vec3 a = p[odd], b = p[(odd + 1) % 3], c = p[(odd + 2) % 3];
      // One corner below leaves a quadrilateral, two leave a triangle. Starting at the odd corner
      // and going round by b and c keeps the winding.
      if (count == 1) {
        corners[n++] = scaled(Cut(a, b, t));
        corners[n++] = scaled(b);
        corners[n++] = scaled(c);
        corners[n++] = scaled(Cut(c, a, t));
      } else {
        corners[n++] = scaled(a);
        corners[n++] = scaled(Cut(a, b, t));
        corners[n++] = scaled(Cut(c, a, t));
      }
    }
    if (uint16_t e = Face(w, 1, corners, n)) return Done(w, e);
  }

  if (cap && t > -1) {
    // The cap's corners: y >= 0 in increasing x, then y < 0 in decreasing x, each x once.
    std::vector<Vec3> upper, lower;
    // Neighbouring triangles report the same rim corner, so equal x are removed, after sorting, as
    // std::unique drops only adjacent equals. Going right along y >= 0 and back along y < 0 is
    // clockwise seen from +z, so the cap faces down, out of the sphere.
    for (Vec3 r : rim) (r.y >= 0 ? upper : lower).push_back(r);
    auto byX = [](Vec3 a, Vec3 b) { return a.x < b.x; };
    auto sameX = [](Vec3 a, Vec3 b) { return a.x == b.x; };
    std::sort(upper.begin(), upper.end(), byX);
    upper.erase(std::unique(upper.begin(), upper.end(), sameX), upper.end());
    std::sort(lower.begin(), lower.end(), [](Vec3 a, Vec3 b) { return a.x > b.x; });
    lower.erase(std::unique(lower.begin(), lower.end(), sameX), lower.end());
    std::vector<Vec3> corners = upper;
    corners.insert(corners.end(), lower.begin(), lower.end());
    if (corners.size() >= 3) {
      // The rim holds unscaled corners, so t = -0.5 with lowerScale 2 puts the cap at -1, where
      // the cut faces end.
      float z = t < 0 ? t * lowerScale : t;
      std::vector<TexCoord> tex;
      for (Vec3& c : corners) {
        tex.push_back({c.x / 1.5f, c.y / 1.5f});
        c.z = z;
      }
      SetNoMerge(w, (w.builder.object.flags & kPropTexture) != 0);
      uint16_t e = Face(w, 0, corners.data(), corners.size(), tex.data());
      SetNoMerge(w, false);
      if (e != 0) return Done(w, e);
    }
  }
  return Done(w, 0);
}

uint16_t BuildCylinder(WorldState& w, uint32_t sides, bool bottomCap, bool topCap, uint32_t shape, float taper) {
  if (sides < 3) return kErrInvalidSides;
  if (!Fits(w, uint64_t{3} * sides, uint64_t{3} * sides, uint64_t{9} * sides)) return kErrInsufficientMemory;
  std::vector<Vec3> bottom, top;
  try {
    bottom = Ring(sides, shape, 1);
    top = bottom;
  } catch (const std::bad_alloc&) {
    return kErrInsufficientMemory;
  }
  float r = taper;
  for (Vec3& c : top) c = {c.x * r, c.y * r, 1};
  bool cone = std::fabs(r) < 0.00001f;
  const DrawingState& d = w.drawing;
  if (uint16_t e = BeginSceneObject(w, 0)) return e;
  // Normals point away from these centres, which are placed so that both ends of a side get one at
  // right angles to it. With taper 0.5 the centres are at z = -0.5 and 0.75. As radius and height,
  // the normals are (1, 0.5) and (0.5, 0.25), both square to the side (-0.5, 1).
  Vec3 bottomCentre = TransformPoint(d, {0, 0, r - 1});
  Vec3 topCentre = TransformPoint(d, cone ? Vec3{} : Vec3{0, 0, r * r - r + 1});
  for (uint32_t k = 0; k < sides; ++k) {
    // Adding sides first keeps the unsigned value from wrapping at k = 0: with 6 sides prev is 5.
    uint32_t prev = (k + sides - 1) % sides;
    uint16_t e = BeginFaceGroup(w, 1);
    SetNormalCentre(w, bottomCentre);
    if (e == 0) e = AddVertex(w, bottom[k], nullptr);
    if (e == 0) e = AddVertex(w, bottom[prev], nullptr);
    SetNormalCentre(w, topCentre);
    if (e == 0 && !cone) e = AddVertex(w, top[prev], nullptr);
    if (e == 0 && !cone) e = AddVertex(w, top[k], nullptr);
    if (e == 0 && cone) {
      if (w.builder.faceSmooth && !(shape & kShapeSharedApex)) {
        // Each side keeps its own apex normal, at right angles to that side.
        SetNoMerge(w, true);
        SetNormalCentre(
            w, TransformPoint(d, {-(bottom[prev].x + bottom[k].x) / 2, -(bottom[prev].y + bottom[k].y) / 2, 0}));
        e = AddVertex(w, {0, 0, 1}, nullptr);
        SetNoMerge(w, false);
      } else {
        e = AddVertex(w, {0, 0, 1}, nullptr);
      }
    }
    if (e != 0) return Done(w, e);
    EndFace(w);
  }
  if (bottomCap)
    if (uint16_t e = Face(w, 0, bottom.data(), bottom.size())) return Done(w, e);
  if (topCap && !cone) {
    // The ring runs clockwise seen from +z, so as it stands it faces down; reversed, the top faces
    // up.
    std::reverse(top.begin(), top.end());
    if (uint16_t e = Face(w, 0, top.data(), top.size())) return Done(w, e);
  }
  return Done(w, 0);
}

uint16_t BuildPolygon(WorldState& w, uint32_t sides, uint32_t shape) {
  if (sides < 3) return kErrInvalidSides;
  if (!Fits(w, sides, 1, uint64_t{3} * sides)) return kErrInsufficientMemory;
  std::vector<Vec3> corners;
  try {
    corners = Ring(sides, shape, -1);
  } catch (const std::bad_alloc&) {
    return kErrInsufficientMemory;
  }
  if (uint16_t e = BeginSceneObject(w, 0)) return e;
  return Done(w, Face(w, 0, corners.data(), corners.size()));
}

uint16_t BuildMesh(WorldState& w, uint32_t columns, uint32_t rows, float uExtent, float vExtent) {
  if (columns < 1 || rows < 1) return kErrMeshSize;
  uint64_t squares = uint64_t{columns} * rows;
  // Counts each grid point once and two triangles a square: 3 x 2 squares need 12 points, 12 faces
  // and 36 indices.
  if (!Fits(w, (uint64_t{columns} + 1) * (uint64_t{rows} + 1), 2 * squares, 6 * squares)) return kErrInsufficientMemory;
  if (uint16_t e = BeginSceneObject(w, 0)) return e;
  const DrawingState& d = w.drawing;
  // Subtracting the transformed origin removes the translation and leaves a pure direction.
  SetNormalDirection(w, TransformPoint(d, {0, 0, 1}) - TransformPoint(d, {0, 0, 0}));
  float du = uExtent / static_cast<float>(columns), dv = vExtent / static_cast<float>(rows);
  float x0 = -static_cast<float>(columns) / 2, y0 = -static_cast<float>(rows) / 2;
  for (uint32_t j = 0; j < rows; ++j) {
    for (uint32_t i = 0; i < columns; ++i) {
      float x = x0 + static_cast<float>(i), y = y0 + static_cast<float>(j);
      float u0 = static_cast<float>(i) * du, u1 = static_cast<float>(i + 1) * du;
      float v0 = static_cast<float>(j) * dv, v1 = static_cast<float>(j + 1) * dv;
      const Vec3 first[3] = {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}};
      const TexCoord firstTex[3] = {{u0, v0}, {u1, v0}, {u1, v1}};
      // Both triangles run counterclockwise seen from +z and share the diagonal from (x, y) to (x
      // + 1, y + 1).
      const Vec3 second[3] = {{x + 1, y + 1, 0}, {x, y + 1, 0}, {x, y, 0}};
      const TexCoord secondTex[3] = {{u1, v1}, {u0, v1}, {u0, v0}};
      if (uint16_t e = Face(w, 2, first, 3, firstTex)) return Done(w, e);
      if (uint16_t e = Face(w, 2, second, 3, secondTex)) return Done(w, e);
    }
  }
  return Done(w, 0);
}

}  // namespace vk::engine
