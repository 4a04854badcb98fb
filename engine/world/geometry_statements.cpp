// The geometry statements: their arguments, then the builders of geometry.cpp.
#include <cstdint>

#include "geometry.h"
#include "scene_store.h"
#include "world_number.h"
#include "world_run.h"

namespace vk::engine {

namespace {

// Casting a float beyond the range of uint32_t is undefined in C++, so it is held between 0 and
// UINT32_MAX first.
uint32_t Count(float v) { return static_cast<uint32_t>(TruncateClamped(v, 0, UINT32_MAX)); }

}  // namespace

bool WorldRun::Built(uint16_t error) { return error == 0 ? true : Fail(error); }

bool WorldRun::GeometryStatement(uint16_t t) {
  switch (t) {
    case kTokLine:
      return PointListStatement(true);
    case kTokFace:
      return PointListStatement(false);
    case kTokCube:
      // CUBE takes no arguments, so the end of the statement is checked before anything is built.
      return EndStatement() && Built(BuildCube(world_));
    case kTokSphere:
      return SphereStatement();
    case kTokCylinder:
    case kTokPrism:
      return CylinderStatement(false);
    case kTokCone:
      return CylinderStatement(true);
    case kTokPolygon:
      return PolygonStatement();
    case kTokMesh:
      return MeshStatement();
    default:
      return Fail(kErrInvalidSymbolAtStart);
  }
}

// The number of points is known only at the end of the list, so the object is opened first and
// each point goes in as it is read. A comma after a point means another follows. A failure leaves
// the loop for AbandonSceneObject, so the half-built object is dropped.
bool WorldRun::PointListStatement(bool line) {
  // An object's flags hold the drawing properties beside its own bits, in one word.
  // NOLINTNEXTLINE(bugprone-suspicious-enum-usage)
  if (!Built(BeginSceneObject(world_, line ? kObjectLineStrip | kPropAmbient : 0))) return false;
  uint16_t e = BeginFaceGroup(world_, 0);
  uint32_t points = 0;
  while (e == 0) {
    float p[3];
    if (!ReadValues(p, 3, kErrExpectingXYZ)) break;
    e = AddVertex(world_, {p[0], p[1], p[2]}, nullptr);
    if (e != 0) break;
    ++points;
    bool more = false;
    if (!NextIsComma(&more)) break;
    if (!more) {
      if (points < (line ? 2u : 3u)) {
        e = line ? kErrLineVertices : kErrFaceVertices;
        break;
      }
      EndFace(world_);
      FinishSceneObject(world_);
      return true;
    }
  }
  AbandonSceneObject(world_);
  // With e still 0 the reading call has already reported its own error, so no second one is
  // reported.
  return e != 0 ? Fail(e) : false;
}

bool WorldRun::SphereStatement() {
  float t = 0, cap = 0, detail = 0, k = 1;
  if (!ReadValue(&t)) return false;
  // Written as a negated test so that a NaN is refused too.
  if (!(t >= -1 && t < 1)) return Fail(kErrSphereTruncation);
  if (!ExpectComma(kErrExpectingComma) || !ReadValue(&cap) || !ExpectComma(kErrExpectingComma)) return false;
  if (!ReadValue(&detail)) return false;
  // The limit is below 6, not up to 5, so 5.9 passes and is cut to 5.
  if (!(detail >= 0 && detail < 6)) return Fail(kErrSphereDetail);
  bool more = false;
  if (!NextIsComma(&more)) return false;
  if (more && !ReadValue(&k)) return false;
  return Built(BuildSphere(world_, t, cap != 0, static_cast<int>(detail), k));
}

bool WorldRun::CylinderStatement(bool cone) {
  float sides = 0, taper = 0, bottom = 0, top = 0, shape = 0;
  if (!ReadValue(&sides) || !ExpectComma(kErrExpectingComma)) return false;
  if (!(sides >= 3)) return Fail(kErrInvalidSides);
  // A cone has no taper and no top flag: CONE takes sides, bottom and shape, while CYLINDER and
  // PRISM take sides, taper, bottom, top and shape. The shape may be left out.
  if (!cone) {
    if (!ReadValue(&taper)) return false;
    if (!(taper >= 0)) return Fail(kErrCylinderTaper);
    if (!ExpectComma(kErrExpectingComma)) return false;
  }
  if (!ReadValue(&bottom)) return false;
  if (!cone && (!ExpectComma(kErrExpectingComma) || !ReadValue(&top))) return false;
  bool more = false;
  if (!NextIsComma(&more)) return false;
  if (more && !ReadValue(&shape)) return false;
  return Built(BuildCylinder(world_, Count(sides), bottom != 0, !cone && top != 0, Count(shape), cone ? 0.0f : taper));
}

bool WorldRun::PolygonStatement() {
  float sides = 0, shape = 0;
  if (!ReadValue(&sides)) return false;
  if (!(sides >= 3)) return Fail(kErrInvalidSides);
  bool more = false;
  // Unlike NextIsComma in the other statements, OptionalComma fails unless a comma or the end of
  // the statement follows.
  if (!OptionalComma(&more, kErrExpectingComma)) return false;
  if (more && !ReadValue(&shape)) return false;
  return Built(BuildPolygon(world_, Count(sides), Count(shape)));
}

bool WorldRun::MeshStatement() {
  // u and v stay 1 unless both are given, which spreads the texture once over the whole mesh: with
  // 4 columns a square covers 0.25 of it.
  float columns = 0, rows = 0, u = 1, v = 1;
  if (!ReadValue(&columns) || !ExpectComma(kErrExpectingComma)) return false;
  if (!(columns >= 1)) return Fail(kErrMeshSize);
  if (!ReadValue(&rows)) return false;
  if (!(rows >= 1)) return Fail(kErrMeshSize);
  bool more = false;
  if (!NextIsComma(&more)) return false;
  if (more && (!ReadValue(&u) || !ExpectComma(kErrExpectingComma) || !ReadValue(&v))) return false;
  return Built(BuildMesh(world_, Count(columns), Count(rows), u, v));
}

}  // namespace vk::engine
