#include "sight.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <shared_mutex>

namespace vk::engine {

namespace {

Vec3 ViewOf(const SightBasis& b, Vec3 v) {
  return {Dot(b.right, v) + b.plane[1], Dot(b.up, v) + b.plane[2], Dot(b.e, v) + b.plane[0]};
}

// Side and depth bits of the box corners: all four sides present means the box straddles the
// sight line; depth bits only 0x10 (behind the eye) or only 0x20 (beyond the point) rule it out.
bool BoxStraddles(const SightObject& o, const SightBasis& b, float far) {
  unsigned bits = 0;
  for (int corner = 0; corner < 8; ++corner) {
    Vec3 c{(corner & 1) ? o.highest.x : o.lowest.x, (corner & 2) ? o.highest.y : o.lowest.y,
           (corner & 4) ? o.highest.z : o.lowest.z};
    Vec3 v = ViewOf(b, c);
    bits |= v.x >= 0 ? 2u : 1u;
    bits |= v.y >= 0 ? 8u : 4u;
    bits |= v.z > 0 ? 0x10u : (v.z < -far ? 0x20u : 0x40u);
  }
  unsigned depth = bits & 0x70u;
  return (bits & 0x0Fu) == 0x0Fu && depth != 0x10u && depth != 0x20u;
}

}  // namespace

void FaceList::AddObject(uint32_t flags, const std::vector<std::vector<Vec3>>& polygons) {
  SightObject o;
  o.flags = flags;
  o.firstVertex = static_cast<uint32_t>(vertices.size());
  o.firstFace = static_cast<uint32_t>(faces.size());
  o.lowest = {1e20f, 1e20f, 1e20f};
  o.highest = {-1e20f, -1e20f, -1e20f};
  for (const std::vector<Vec3>& polygon : polygons) {
    auto first = static_cast<uint32_t>(vertices.size());
    for (Vec3 p : polygon) {
      vertices.push_back(p);
      o.lowest = {std::min(o.lowest.x, p.x), std::min(o.lowest.y, p.y), std::min(o.lowest.z, p.z)};
      o.highest = {std::max(o.highest.x, p.x), std::max(o.highest.y, p.y), std::max(o.highest.z, p.z)};
    }
    SightFace f;
    f.firstIndex = static_cast<uint32_t>(indices.size());
    if (polygon.size() >= 3) f.normal = Normalise(Cross(polygon[1] - polygon[0], polygon[2] - polygon[0]));
    for (uint32_t i = 1; i + 1 < polygon.size(); ++i) {
      indices.push_back(first);
      indices.push_back(first + i);
      indices.push_back(first + i + 1);
    }
    f.indexCount = static_cast<uint32_t>(indices.size()) - f.firstIndex;
    faces.push_back(f);
  }
  o.vertexCount = static_cast<uint32_t>(vertices.size()) - o.firstVertex;
  o.faceCount = static_cast<uint32_t>(faces.size()) - o.firstFace;
  objects.push_back(o);
}

SightBasis SightBasisTowards(Vec3 S, Vec3 P) {
  SightBasis b;
  b.e = Normalise(S - P);
  b.right = Normalise(Cross(std::fabs(Dot(kAxisZ, b.e)) > 0.99999f ? kAxisX : kAxisZ, b.e));
  b.up = Normalise(Cross(b.e, b.right));
  b.plane[0] = -Dot(S, b.e);
  b.plane[1] = -Dot(S, b.right);
  b.plane[2] = -Dot(S, b.up);
  return b;
}

bool TestLineOfSight(const SceneFaces& scene, const SightObject& o, const SightBasis& b, float far,
                     std::vector<Vec3>& buffer, uint16_t* error) {
  if (!BoxStraddles(o, b, far)) return false;
  // Vertices outside the scene, and indices outside the object's own vertices, are never used.
  uint32_t total = scene.VertexCount();
  uint32_t first = std::min(o.firstVertex, total);
  uint32_t end = first + std::min(o.vertexCount, total - first);
  if (buffer.size() < end - first) {
    try {
      buffer.resize(end - first);
    } catch (const std::bad_alloc&) {
      *error = vk::kInsufficientMemory;
      return false;
    }
  }
  for (uint32_t i = first; i < end; ++i) buffer[i - first] = ViewOf(b, scene.Vertex(i));

  const bool twoSided = (o.flags & kObjectFilled) == kObjectTwoSided;
  const uint32_t faceCount = scene.FaceCount(), indexCount = scene.IndexCount();
  for (uint32_t k = 0; k < o.faceCount; ++k) {
    uint32_t fi = o.firstFace + k;
    if (fi < o.firstFace || fi >= faceCount) break;
    SightFace f = scene.Face(fi);
    float den = Dot(f.normal, b.e);
    if (!(std::fabs(den) >= 1e-5f)) continue;
    if (den < 0 && !twoSided) continue;
    if (f.indexCount < 3 || f.firstIndex >= indexCount || indexCount - f.firstIndex < f.indexCount) continue;
    uint32_t v0 = scene.Index(f.firstIndex);
    if (v0 < first || v0 >= end) continue;
    Vec3 p = buffer[v0 - first];
    float z = (Dot(f.normal, b.up) * p.y + Dot(f.normal, b.right) * p.x) / den + p.z;
    if (!(z >= -far && z < 0)) continue;
    float sign = den < 0 ? -1.0f : 1.0f;
    for (uint32_t t = 0; t + 3 <= f.indexCount; t += 3) {
      uint32_t ia = scene.Index(f.firstIndex + t), ib = scene.Index(f.firstIndex + t + 1),
               ic = scene.Index(f.firstIndex + t + 2);
      if (ia < first || ia >= end || ib < first || ib >= end || ic < first || ic >= end) continue;
      Vec3 a = buffer[ia - first], bb = buffer[ib - first], c = buffer[ic - first];
      float c1 = sign * (a.x * bb.y - a.y * bb.x);
      float c2 = sign * (bb.x * c.y - bb.y * c.x);
      float c3 = sign * (c.x * a.y - c.y * a.x);
      if (c1 > 0 && c2 > 0 && c3 > 0) return true;
    }
  }
  return false;
}

uint16_t IsClayObscured(EngineState& state, const TrapState& row, Vec3 point) {
  if (row.flags & kRowPoint) return 0;
  // The scene may change on the caller's thread (a run, an animation) while the motion thread
  // looks along a line of sight: readers hold the world's lock shared.
  std::shared_lock<vk::SharedMutex> reading(state.world.lock);
  const SceneFaces* scene = state.faces;
  if (scene == nullptr) return 0;
  Vec3 S = row.view.position;
  SightBasis b = SightBasisTowards(S, point);
  float far = Length(S - point);
  // The view coordinates of one object at a time, local to the call: the motion thread and the
  // caller's thread may test lines of sight at the same time. (Not a thread_local: in the
  // Windows build one with a destructor is destroyed after its storage is freed.)
  std::vector<Vec3> buffer;
  uint32_t n = scene->ObjectCount();
  for (uint32_t i = 0; i < n; ++i) {
    SightObject o = scene->Object(i);
    if ((o.flags & kObjectNeverObscures) != 0 || (o.flags & kObjectFilled) == 0) continue;
    uint16_t error = 0;
    bool blocked = TestLineOfSight(*scene, o, b, far, buffer, &error);
    if (error != 0) state.worldError = 120;
    if (blocked) return 1;
  }
  return 0;
}

}  // namespace vk::engine
