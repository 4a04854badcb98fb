/*
 * Builds, deletes and moves the scene's geometry, which lives in flat tables of vertices, indices,
 * faces and objects shared by the whole world. An object is built by BeginSceneObject, then for
 * each face BeginFaceGroup, its vertices and EndFace, and last FinishSceneObject. The builder in
 * WorldState carries the progress between these calls, and one object at a time grows at the tail
 * of the tables. That makes AbandonSceneObject a plain truncation, which also clears up after a
 * step that ran out of memory. Deletion closes the gaps and renumbers, so object numbers do not
 * survive it.
 */
#include "scene_store.h"

#include <cmath>
#include <cstring>
#include <new>

#include "world_error.h"

namespace vk::engine {

namespace {

// -0 and 0 are the same position; NaN is no position at all.
bool MakeKey(Vec3 p, VertexKey* key) {
  if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return false;
  // The key is made of raw bits, in which -0 and 0 differ; adding 0 turns -0 into 0 so both give
  // the same key.
  float c[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
  std::memcpy(key, c, sizeof c);
  return true;
}

void Widen(SceneObject& o, Vec3 p) {
  // fmin and fmax ignore a NaN operand, so a vertex with a NaN coordinate does not spoil the
  // bounds.
  o.lowest = {std::fmin(o.lowest.x, p.x), std::fmin(o.lowest.y, p.y), std::fmin(o.lowest.z, p.z)};
  o.highest = {std::fmax(o.highest.x, p.x), std::fmax(o.highest.y, p.y), std::fmax(o.highest.z, p.z)};
}

// Appends a vertex with its normal and texture coordinates; false when the store is full.
bool AppendVertex(WorldState& w, Vec3 position, Vec3 normal, TexCoord tex) {
  SceneStore& s = w.store;
  size_t n = s.vertices.size();
  if (n >= w.limits.vertices) return false;
  try {
    s.vertices.push_back(position);
    s.normals.push_back(normal);
    s.texCoords.push_back(tex);
  } catch (const std::bad_alloc&) {
    // The second or third push can fail after the first succeeded. Cutting all three back keeps
    // them equally long, as one vertex number indexes them all.
    s.vertices.resize(n);
    s.normals.resize(n);
    s.texCoords.resize(n);
    return false;
  }
  return true;
}

bool AppendIndex(WorldState& w, uint32_t n) {
  if (w.store.indices.size() >= w.limits.indices) return false;
  try {
    w.store.indices.push_back(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Appends the vertex number to the current face (mirrored objects keep their outward side).
uint16_t IndexVertex(WorldState& w, uint32_t number) {
  SceneBuilder& b = w.builder;
  SceneStore& s = w.store;
  if (!AppendIndex(w, number)) return kErrInsufficientMemory;
  b.faceVertexCount++;
  // Mirroring turns the winding round, so the order is reversed here. A line strip gets each
  // vertex at its front, A B C becoming C B A; a triangle has its last two corners swapped, A B C
  // becoming A C B.
  if (b.mirror) {
    uint32_t first = s.faces[b.face].firstIndex;
    if (b.line) {
      // Works down from the end so that no index is overwritten before it has been copied.
      for (size_t i = s.indices.size() - 1; i > first; --i) s.indices[i] = s.indices[i - 1];
      s.indices[first] = number;
    } else if (b.faceVertexCount >= 3) {
      std::swap(s.indices[s.indices.size() - 1], s.indices[s.indices.size() - 2]);
    }
  }
  // Kept apart from the index table because a mirrored triangle no longer ends with its newest
  // vertex, and ContinueFan needs that one.
  b.previousVertex = number;
  if (b.faceVertexCount == 1) b.faceFirstVertex = number;
  return 0;
}

// Continues a face of more than three corners as a fan around its first corner.
uint16_t ContinueFan(WorldState& w) {
  SceneBuilder& b = w.builder;
  // Runs before each new corner. Up to the third nothing is added; from the fourth on, the first
  // and previous corners go in ahead of it, so A B C D is stored as A B C A C D. A face of n
  // corners, n at least 3, takes 3(n - 2) indices.
  if (b.line || b.faceVertexCount < 3) return 0;
  if (!AppendIndex(w, b.faceFirstVertex) || !AppendIndex(w, b.previousVertex)) return kErrInsufficientMemory;
  return 0;
}

Vec3 VertexNormal(const SceneBuilder& b, Vec3 placed) {
  // Flat faces leave the vertex normal at its default; their direction is the face normal computed
  // by EndFace.
  if (!b.faceSmooth) return {};
  if (b.fixedNormal) return b.normalDirection;
  return Normalise(placed - b.normalCentre);
}

}  // namespace

Vec3 TransformPoint(const DrawingState& d, Vec3 p) {
  if (!d.currentIdentity) p = TransformByMatrix(d.current, p);
  if (!d.baseIdentity) p = TransformByMatrix(d.base, p);
  return p;
}

void ComposeTransform(DrawingState& d, const Matrix4& e, bool mirror) {
  // The order of the factors decides whether e acts outside or inside what has been composed so
  // far.
  d.current = d.composition == 0 ? MultiplyTransform(e, d.current) : MultiplyTransform(d.current, e);
  d.currentIdentity = false;
  // Toggled, not set, because two reflections cancel each other.
  if (mirror) d.currentMirror = !d.currentMirror;
}

// Translucency is the one setting carried across; everything else, both matrices included, returns
// to its default.
void ResetDrawingState(DrawingState& d) {
  uint8_t translucency = d.translucency;
  d = DrawingState{};
  d.translucency = translucency;
}

uint16_t BeginSceneObject(WorldState& w, uint32_t extraBits) {
  SceneBuilder& b = w.builder;
  SceneStore& s = w.store;
  const DrawingState& d = w.drawing;
  // An unfinished object must go first: the new one would otherwise start behind its leftovers in
  // the tables.
  if (b.active) AbandonSceneObject(w);
  if (s.objects.size() >= w.limits.objects) return kErrInsufficientMemory;
  // Capacity grows from 0 to at least 100, then 300, then 700, so most objects begin without a
  // reallocation.
  try {
    // Room for the record now, so that finishing the object cannot fail.
    if (s.objects.size() == s.objects.capacity()) s.objects.reserve(s.objects.size() * 2 + 100);
  } catch (const std::bad_alloc&) {
    return kErrInsufficientMemory;
  }
  b.object = SceneObject{};
  SceneObject& o = b.object;
  // These three positions are the start of the object's ranges and also the lengths
  // AbandonSceneObject cuts back to.
  o.firstFace = static_cast<uint32_t>(s.faces.size());
  o.firstVertex = static_cast<uint32_t>(s.vertices.size());
  o.firstIndex = static_cast<uint32_t>(s.indices.size());
  o.colour = d.colour;
  o.texture = d.texture;
  o.translucency = d.translucency;
  o.objectNumber = d.objectNumber;
  o.flags = d.viewMode | d.properties | extraBits;
  b.active = true;
  // A mirrored base and a mirrored current transformation cancel, so only one of the two reverses
  // the winding.
  b.mirror = d.baseMirror != d.currentMirror;
  b.line = (extraBits & kObjectLineStrip) != 0;
  b.noMerge = false;
  b.fixedNormal = false;
  b.normalCentre = {};
  b.faceSmooth = b.previousSmooth = false;
  b.faceVertexCount = 0;
  b.merge.clear();
  s.pending |= kPendingBackgroundLists | kPendingObjectLists;
  return 0;
}

uint16_t BeginFaceGroup(WorldState& w, int smoothRequest) {
  SceneBuilder& b = w.builder;
  SceneStore& s = w.store;
  bool smooth = smoothRequest == 2 || (smoothRequest == 1 && (b.object.flags & kPropSmooth) != 0);
  if (s.faces.size() >= w.limits.faces) return kErrInsufficientMemory;
  SceneFace face;
  face.firstIndex = static_cast<uint32_t>(s.indices.size());
  face.smooth = smooth ? 1 : 0;
  try {
    s.faces.push_back(face);
  } catch (const std::bad_alloc&) {
    return kErrInsufficientMemory;
  }
  b.face = static_cast<uint32_t>(s.faces.size() - 1);
  // Consecutive smooth faces of an object form one group, and a flat face is a group by itself.
  // Smooth, smooth, flat, smooth gives groups starting at faces 0, 2 and 3. The faceCount test
  // stops a group from reaching back into an earlier object.
  bool continuesGroup = b.object.faceCount > 0 && smooth && b.previousSmooth;
  if (!continuesGroup) b.groupFirstFace = b.face;
  b.faceSmooth = smooth;
  b.faceVertexCount = 0;
  return 0;
}

uint16_t AddVertex(WorldState& w, Vec3 point, const TexCoord* texture) {
  SceneBuilder& b = w.builder;
  SceneStore& s = w.store;
  // The fan corners must enter the index table before the new vertex, or the triangle would be
  // closed in the wrong order.
  if (uint16_t e = ContinueFan(w)) return e;
  Vec3 placed = TransformPoint(w.drawing, point);
  // Objects that follow the sun are stored relative to the light's place; ComputeLightDirection
  // later shifts them by its movement.
  if (b.object.flags & kPropSunFollowing) placed = placed + w.light.position;

  VertexKey key;
  bool keyed = MakeKey(placed, &key);
  // Merging works across all faces of the object, so a shared corner is stored once and keeps the
  // normal and texture coordinates it was first given. SetNoMerge is for corners that need their
  // own.
  if (keyed && !b.noMerge) {
    auto it = b.merge.find(key);
    if (it != b.merge.end()) return IndexVertex(w, it->second);
  }
  TexCoord tex;
  // The fallback uses the point before placement, so the texture stays fixed to the object when it
  // is moved or turned.
  if (b.object.flags & kPropTexture) tex = texture != nullptr ? *texture : TexCoord{point.x, point.z};
  uint32_t number = static_cast<uint32_t>(s.vertices.size());
  if (!AppendVertex(w, placed, VertexNormal(b, placed), tex)) return kErrInsufficientMemory;
  Widen(b.object, placed);
  if (keyed) {
    try {
      b.merge.emplace(key, number);
    } catch (const std::bad_alloc&) {
      // The vertex is already stored at this point; abandoning the object removes it.
      return kErrInsufficientMemory;
    }
  }
  return IndexVertex(w, number);
}

uint16_t AddPlacedVertex(WorldState& w, Vec3 position, Vec3 normal, const TexCoord* texture) {
  SceneBuilder& b = w.builder;
  // The position is taken as it stands, but the fan and the reversed winding of a mirrored object
  // still apply. No merge key is recorded, so later vertices cannot join this one.
  if (uint16_t e = ContinueFan(w)) return e;
  TexCoord tex;
  if ((b.object.flags & kPropTexture) && texture != nullptr) tex = *texture;
  uint32_t number = static_cast<uint32_t>(w.store.vertices.size());
  if (!AppendVertex(w, position, normal, tex)) return kErrInsufficientMemory;
  Widen(b.object, position);
  return IndexVertex(w, number);
}

void EndFace(WorldState& w) {
  SceneBuilder& b = w.builder;
  SceneStore& s = w.store;
  SceneFace& face = s.faces[b.face];
  face.indexCount = static_cast<uint32_t>(s.indices.size()) - face.firstIndex;
  // Group totals are kept on the group's first face only, which may be this very face.
  SceneFace& group = s.faces[b.groupFirstFace];
  group.groupFaceCount++;
  group.groupIndexCount += face.indexCount;
  if (!b.line && face.indexCount >= 3) {
    // Only the first triangle counts, so a bent face takes the direction of its first three
    // corners. Reading them through the index table picks up the reversed order of mirrored
    // objects: corners (0,0,0), (1,0,0), (1,1,0) give (0,0,1), and so does their mirror image in
    // x.
    Vec3 v0 = s.vertices[s.indices[face.firstIndex]];
    Vec3 v1 = s.vertices[s.indices[face.firstIndex + 1]];
    Vec3 v2 = s.vertices[s.indices[face.firstIndex + 2]];
    face.normal = Normalise(Cross(v1 - v0, v2 - v1));
  }
  b.object.faceCount++;
  b.previousSmooth = b.faceSmooth;
}

uint32_t FinishSceneObject(WorldState& w) {
  SceneBuilder& b = w.builder;
  SceneStore& s = w.store;
  SceneObject& o = b.object;
  o.indexCount = static_cast<uint32_t>(s.indices.size()) - o.firstIndex;
  o.vertexCount = static_cast<uint32_t>(s.vertices.size()) - o.firstVertex;
  // A high-water mark: deleting objects does not lower it, while ClearScene sets it back to 0.
  if (o.vertexCount > s.largestVertexCount) s.largestVertexCount = o.vertexCount;
  s.objects.push_back(o);  // room was reserved when the object was begun
  b.active = false;
  b.merge.clear();
  return static_cast<uint32_t>(s.objects.size() - 1);
}

// Does nothing when no object is being built, so callers need not check first.
void AbandonSceneObject(WorldState& w) {
  SceneBuilder& b = w.builder;
  SceneStore& s = w.store;
  if (!b.active) return;
  s.vertices.resize(b.object.firstVertex);
  s.normals.resize(b.object.firstVertex);
  s.texCoords.resize(b.object.firstVertex);
  s.indices.resize(b.object.firstIndex);
  s.faces.resize(b.object.firstFace);
  b.active = false;
  b.merge.clear();
}

// Centre and fixed direction replace each other and act on vertices added from then on.
// BeginSceneObject resets both choices and the merge setting, so these setters belong after it.
void SetNormalCentre(WorldState& w, Vec3 placedCentre) {
  w.builder.fixedNormal = false;
  w.builder.normalCentre = placedCentre;
}

void SetNormalDirection(WorldState& w, Vec3 placedDirection) {
  w.builder.fixedNormal = true;
  w.builder.normalDirection = Normalise(placedDirection);
}

void SetNoMerge(WorldState& w, bool noMerge) { w.builder.noMerge = noMerge; }

void FreeModelInstance(WorldState& w, uint32_t instance) {
  if (instance >= w.instances.size()) return;
  ModelInstance& m = w.instances[instance];
  // The queue is a chain through the shared table; a bound keeps a damaged chain finite.
  uint32_t c = m.firstCommand;
  // Command 0 ends the chain. The next link is read before the entry is cleared, since clearing
  // wipes it.
  for (size_t guard = 0; c != 0 && c < w.commands.size() && guard < w.commands.size(); ++guard) {
    uint32_t next = w.commands[c].next;
    w.commands[c] = ModelCommand{};
    c = next;
  }
  m = ModelInstance{};
}

void ClearScene(WorldState& w) {
  AbandonSceneObject(w);
  SceneStore& s = w.store;
  s.vertices.clear();
  s.normals.clear();
  s.texCoords.clear();
  s.indices.clear();
  s.faces.clear();
  s.objects.clear();
  w.textData.clear();
  s.largestVertexCount = 0;
  // The slots are reset but the table keeps its length, so instance numbers stay within range.
  for (uint32_t i = 0; i < w.instances.size(); ++i) FreeModelInstance(w, i);
  w.commands.clear();
  s.pending |= kPendingBackgroundLists | kPendingObjectLists;
}

// Works in two passes: the first marks what goes, the second copies the survivors into new tables.
// Nothing in the store has been compacted when no match is found.
uint16_t DeleteSceneObject(WorldState& w, uint32_t id, uint32_t group) {
  SceneStore& s = w.store;
  if (id == 0 && group == 0) {
    ClearScene(w);
    return 0;
  }
  AbandonSceneObject(w);
  // One mark per object, because removing an instance can also mark objects the loop has yet to
  // reach.
  std::vector<char> removed(s.objects.size(), 0);
  bool any = false;
  for (size_t i = 0; i < s.objects.size(); ++i) {
    if (removed[i]) continue;
    const SceneObject& o = s.objects[i];
    bool byGroup =
        group != 0 && group != 0xFFFFFFFFu && o.modelInstance >= 0 && static_cast<uint32_t>(o.modelInstance) == group;
    if (!byGroup && !(id != 0 && o.objectNumber == id)) continue;
    any = true;
    removed[i] = 1;
    if (o.modelInstance < 0 || static_cast<uint32_t>(o.modelInstance) >= w.instances.size()) continue;
    ModelInstance& m = w.instances[static_cast<uint32_t>(o.modelInstance)];
    if (m.state == kInstanceFree) continue;
    // A match on one object of a live instance takes all of the instance's objects, even when only
    // the object number matched. The sum is formed in 64 bits so that it cannot wrap.
    for (uint64_t k = m.firstObject; k < uint64_t(m.firstObject) + m.objectCount && k < s.objects.size(); ++k)
      removed[k] = 1;
    FreeModelInstance(w, static_cast<uint32_t>(o.modelInstance));
  }
  if (!any) return kNothingDeleted;

  // Close up the tables, keeping each object's vertices, faces and indices together and
  // renumbering what follows a removed range.
  SceneStore kept;
  // Maps old object numbers to new ones; the entry of a removed object stays 0 and means nothing.
  std::vector<uint32_t> newNumber(s.objects.size(), 0);
  for (size_t i = 0; i < s.objects.size(); ++i) {
    if (removed[i]) continue;
    SceneObject o = s.objects[i];
    newNumber[i] = static_cast<uint32_t>(kept.objects.size());
    // Text objects own no ranges in the geometry tables, so only their record is copied.
    if (!(o.flags & kObjectText)) {
      // The shift is how far the object slides down. If it began at vertex 10 and 4 vertices have
      // been kept, the shift is 6 and a stored index of 12 becomes 6.
      uint32_t vertexShift = o.firstVertex - static_cast<uint32_t>(kept.vertices.size());
      uint32_t indexShift = o.firstIndex - static_cast<uint32_t>(kept.indices.size());
      kept.vertices.insert(kept.vertices.end(), s.vertices.begin() + o.firstVertex,
                           s.vertices.begin() + o.firstVertex + o.vertexCount);
      kept.normals.insert(kept.normals.end(), s.normals.begin() + o.firstVertex,
                          s.normals.begin() + o.firstVertex + o.vertexCount);
      kept.texCoords.insert(kept.texCoords.end(), s.texCoords.begin() + o.firstVertex,
                            s.texCoords.begin() + o.firstVertex + o.vertexCount);
      for (uint32_t k = 0; k < o.indexCount; ++k) kept.indices.push_back(s.indices[o.firstIndex + k] - vertexShift);
      for (uint32_t k = 0; k < o.faceCount; ++k) {
        SceneFace f = s.faces[o.firstFace + k];
        f.firstIndex -= indexShift;
        kept.faces.push_back(f);
      }
      o.firstVertex -= vertexShift;
      o.firstIndex -= indexShift;
      o.firstFace = static_cast<uint32_t>(kept.faces.size()) - o.faceCount;
    }
    kept.objects.push_back(o);
  }
  // Only the tables are swapped, so the pending bits and the largest vertex count of the store
  // stay as they were.
  s.vertices.swap(kept.vertices);
  s.normals.swap(kept.normals);
  s.texCoords.swap(kept.texCoords);
  s.indices.swap(kept.indices);
  s.faces.swap(kept.faces);
  s.objects.swap(kept.objects);
  for (ModelInstance& m : w.instances) {
    // Live instances hold copies of where their first object's data starts, and these must follow
    // the renumbering.
    if (m.state == kInstanceFree || m.objectCount == 0 || m.firstObject >= newNumber.size()) continue;
    m.firstObject = newNumber[m.firstObject];
    const SceneObject& first = s.objects[m.firstObject];
    m.firstFace = first.firstFace;
    m.firstIndex = first.firstIndex;
    m.firstVertex = first.firstVertex;
  }
  s.pending |= kPendingBackgroundLists | kPendingObjectLists;
  return 0;
}

void ComputeLightDirection(WorldState& w) {
  LightState& l = w.light;
  SceneStore& s = w.store;
  constexpr float kLowestElevation = 0.0046542115f;
  if (l.daylight != 0) {
    // Turns north by the azimuth about z, then tilts the result by the elevation about a
    // horizontal axis at right angles to it.
    Vec3 v = TransformByMatrix(ClockwiseRotation(kAxisZ, l.sunAzimuth), l.north);
    l.elevationAxis = Normalise(Vec3{-v.y, v.x, 0});
    v = TransformByMatrix(ClockwiseRotation(l.elevationAxis, l.sunElevation), v);
    Vec3 candidate = v * l.distance;
    // Skips the work when the sun has not moved; the first call after daylight comes on goes
    // through regardless.
    if (l.previousDaylight != 0 && candidate.x == l.position.x && candidate.y == l.position.y &&
        candidate.z == l.position.z)
      return;
    l.position = candidate;
  } else if (l.previousDaylight == 0) {
    return;
  }
  Vec3 move = l.position - l.previousPosition;
  for (SceneObject& o : s.objects) {
    if (!(o.flags & kPropSunFollowing) || (o.flags & kObjectText)) continue;
    // Without daylight the followers are hidden and not moved, so they can be shifted from their
    // old place when it returns.
    if (l.daylight == 0) {
      o.flags |= kObjectHidden;
      continue;
    }
    o.flags &= ~kObjectHidden;
    for (uint32_t k = 0; k < o.vertexCount; ++k) s.vertices[o.firstVertex + k] = s.vertices[o.firstVertex + k] + move;
    o.lowest = o.lowest + move;
    o.highest = o.highest + move;
  }
  if (l.daylight != 0) {
    // The position is remembered before the lift below, so followers track the sun itself while
    // the light stays above the lowest elevation. At an elevation of -0.1 the light is raised by
    // about 0.10465.
    l.previousPosition = l.position;
    if (l.sunElevation < kLowestElevation)
      l.position = TransformByMatrix(ClockwiseRotation(l.elevationAxis, kLowestElevation - l.sunElevation), l.position);
  }
  s.pending |= kPendingBackgroundLists;
  l.previousDaylight = l.daylight;
}

float TextAlignmentOffset(const WorldState& w, const SceneObject& o) {
  if (o.alignment == 0 || o.font >= w.fonts.size()) return 0;
  const SceneFont& f = w.fonts[o.font];
  float sum = 0;
  // The characters lie behind a matrix in the text data, hence the added offset; the second test
  // stops at the end of that data. Advances of 4, 6 and 2 give -6 centred and -12 right-aligned.
  for (uint32_t k = 0; k < o.textLength && size_t{o.textOffset} + kTextMatrixBytes + k < w.textData.size(); ++k)
    sum += f.advances[w.textData[o.textOffset + kTextMatrixBytes + k]];
  return o.alignment == 1 ? -sum / 2 : -sum;
}

void InitWorldState(WorldState& w) {
  // Assigning through the base type resets the WorldData part and leaves alone whatever WorldState
  // adds to it.
  static_cast<WorldData&>(w) = WorldData{};
  w.palette.assign(50, MaterialEntry{});
  w.palette[0] = {0, 0, 76, 1, 0, 0};
  w.palette[1] = {255, 255, 255, 1, 0, 0};
  // Comes last, since it works from the light settings just reset.
  ComputeLightDirection(w);
}

// Unlike the start, this leaves the palette at its default, so InitWorldState must run before the
// world is used again.
void CloseWorldState(WorldState& w) { static_cast<WorldData&>(w) = WorldData{}; }

}  // namespace vk::engine
