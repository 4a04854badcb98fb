/*
 * Turns the bytes of a model file into posed geometry in the scene store and plays queued commands
 * that change it over time. ParseModelFile checks an image once, and the record readers then index
 * it without range checks, so later steps depend on an entry it has accepted. PlaceModelInstance
 * sets up an instance, ComputeModelJoints turns an action and frame into matrices, and
 * BuildModelMesh applies them to the vertices, so the matrices must be brought up to date before
 * the mesh. SetModelState and StartModelMovement chain commands through one table in WorldState,
 * and AnimateModels plays the head of each waiting instance's chain.
 */
#include "models.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "scene_store.h"
#include "setup.h"
#include "textures.h"
#include "world_error.h"

namespace vk::engine {

namespace {

constexpr float kTwoPiF = 6.28318530717958647692f;
constexpr float kPiF = 3.14159265358979323846f;

// Record sizes of the file's sections.
constexpr size_t kVertexSize = 12, kTriangleSize = 66, kMaterialSize = 12, kTextureRefSize = 129;
constexpr size_t kJointSize = 34, kKeyframeSize = 14, kPoseSize = 8, kAnimationSize = 16;

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
// Copies the bytes rather than casting the pointer, because record sizes such as 129 and 66 leave
// fields at unaligned offsets. The caller guarantees that four bytes exist at the position.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
float F32(const std::vector<uint8_t>& b, size_t at) {
  float v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
Vec3 V3(const std::vector<uint8_t>& b, size_t at) { return {F32(b, at), F32(b, at + 4), F32(b, at + 8)}; }

// One joint as stored in the file: the rest angles and offset, then where its keyframes lie. The
// rotation keys come first from firstKey, and the translation keys follow directly after them. A
// parent of 255 means the joint hangs on the instance's root.
struct JointRecord {
  Vec3 angles, offset;
  uint32_t firstKey;
  uint16_t rotations, translations;
  uint8_t parent;
};

JointRecord ReadJoint(const ModelEntry& m, uint32_t j) {
  size_t at = m.joints + j * kJointSize;
  const auto& b = m.image;
  return {V3(b, at), V3(b, at + 12), U32(b, at + 24), U16(b, at + 28), U16(b, at + 30), b[at + 32]};
}

// A keyframe is a 2-byte frame number followed by three floats, which are angles in a rotation key
// and an offset in a translation key.
uint16_t KeyFrame(const ModelEntry& m, uint32_t k) { return U16(m.image, m.keyframes + k * kKeyframeSize); }
Vec3 KeyValues(const ModelEntry& m, uint32_t k) { return V3(m.image, m.keyframes + k * kKeyframeSize + 2); }

// A model without joints has no vertex-to-joint section, so 255 is returned instead of reading the
// bytes that follow; JointWorld maps 255 to the root.
uint8_t VertexJoint(const ModelEntry& m, uint32_t v) { return m.jointCount > 0 ? m.image[m.vertexJoints + v] : 255; }

struct Quaternion {
  float w, x, y, z;
};

// The product applies b first and then a, the same order as a matrix product, which is why
// FromAngles nests qx innermost.
Quaternion Multiply(Quaternion a, Quaternion b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The same rotation as JointRotation: Ry(ay) x Rz(az) x Rx(ax), in half-angle form.
Quaternion FromAngles(Vec3 a) {
  Quaternion qx{Cosf(a.x / 2), Sinf(a.x / 2), 0, 0};
  Quaternion qy{Cosf(a.y / 2), 0, Sinf(a.y / 2), 0};
  Quaternion qz{Cosf(a.z / 2), 0, 0, Sinf(a.z / 2)};
  return Multiply(qy, Multiply(qz, qx));
}

// Expects a unit quaternion. The elements m[0] to m[2] hold the image of the x axis: a quarter
// turn about z has w = z = 0.7071, which gives m[0] = 0 and m[1] = 1, so x turns onto y. The
// translation in m[12] to m[14] stays zero.
Matrix4 FromQuaternion(Quaternion q) {
  Matrix4 r = IdentityMatrix();
  float w = q.w, x = q.x, y = q.y, z = q.z;
  r.m[0] = 1 - 2 * (y * y + z * z), r.m[1] = 2 * (x * y + w * z), r.m[2] = 2 * (x * z - w * y);
  r.m[4] = 2 * (x * y - w * z), r.m[5] = 1 - 2 * (x * x + z * z), r.m[6] = 2 * (y * z + w * x);
  r.m[8] = 2 * (x * z + w * y), r.m[9] = 2 * (y * z - w * x), r.m[10] = 1 - 2 * (x * x + y * y);
  return r;
}

Quaternion Slerp(Quaternion a, Quaternion b, float f) {
  float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  // A quaternion and its negative describe the same rotation, so b is flipped when needed to blend
  // along the shorter arc.
  if (dot < 0) {
    b = {-b.w, -b.x, -b.y, -b.z};
    dot = -dot;
  }
  float wa = 1 - f, wb = f;
  // For nearly equal rotations sin(theta) approaches zero and the division would break down, so
  // the linear weights stay. The test also keeps Acosf away from a dot product that rounding has
  // pushed above 1.
  if (dot < 0.99999f) {
    float theta = Acosf(dot), s = Sinf(theta);
    wa = Sinf((1 - f) * theta) / s;
    wb = Sinf(f * theta) / s;
  }
  Quaternion r{wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
  // The linear weights do not keep unit length, and FromQuaternion needs it.
  float length = Sqrtf(r.w * r.w + r.x * r.x + r.y * r.y + r.z * r.z);
  if (length > 0) r = {r.w / length, r.x / length, r.y / length, r.z / length};
  return r;
}

// The key matrix of a joint at frame s of an action (between and around its keyframes).
Matrix4 InterpolateJointPose(const ModelEntry& m, const ModelAction& action, const JointRecord& joint, float s) {
  // The rotation track sets the timing when there is one; otherwise the translation track does.
  // With both present, translation p is paired with rotation p by position, and the translation
  // keys' own frame numbers are not read.
  bool rotations = joint.rotations > 0;
  uint32_t trackFirst = rotations ? joint.firstKey : joint.firstKey + joint.rotations;
  uint32_t trackCount = rotations ? joint.rotations : joint.translations;
  // An action may run backwards (start above end), so its range is ordered before keys are tested
  // against it.
  uint16_t lo = std::min(action.start, action.end), hi = std::max(action.start, action.end);
  std::vector<uint32_t> keys;  // positions in the track whose frames lie in the action's range
  for (uint32_t p = 0; p < trackCount; ++p) {
    uint16_t f = KeyFrame(m, trackFirst + p);
    if (f >= lo && f <= hi) keys.push_back(p);
  }
  if (keys.empty()) return IdentityMatrix();

  auto frame = [&](uint32_t p) { return static_cast<float>(KeyFrame(m, trackFirst + p)); };
  auto translation = [&](uint32_t p) {
    // The translation track may be shorter than the rotation track; keys past its end count as no
    // offset.
    if (joint.translations == 0 || p >= joint.translations) return Vec3{};
    return KeyValues(m, joint.firstKey + joint.rotations + p);
  };
  auto keyMatrix = [&](uint32_t p) {
    Matrix4 r = rotations ? JointRotation(KeyValues(m, trackFirst + p).x, KeyValues(m, trackFirst + p).y,
                                          KeyValues(m, trackFirst + p).z, Vec3{})
                          : IdentityMatrix();
    Vec3 t = translation(p);
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
  };

  const size_t n = keys.size();
  // A frame that falls on a key returns that key unblended, so the code below handles only frames
  // strictly between or outside the keys.
  for (uint32_t p : keys)
    if (std::fabs(frame(p) - s) <= 0.00001f) return keyMatrix(p);
  size_t before = n;  // the last keyframe below s
  // Keeps the last match, so the keys are expected in ascending frame order. If before stays at n,
  // then s lies ahead of the first key.
  for (size_t i = 0; i < n; ++i)
    if (frame(keys[i]) < s) before = i;
  bool noPrevious = before == n, noNext = !noPrevious && before + 1 >= n;

  size_t iPrev, iNext;
  float fPrev, fNext;
  if (!action.wrap) {
    // Without wrapping, the pose holds at the first or last key when s lies outside the keys.
    if (noPrevious) return keyMatrix(keys[0]);
    if (noNext) return keyMatrix(keys[n - 1]);
    iPrev = before, iNext = before + 1;
    fPrev = frame(keys[iPrev]), fNext = frame(keys[iNext]);
  } else {
    // With wrapping, the gap between the last and first keys is bridged by shifting one of them by
    // the range length. For a range of 1 to 20 (length 19) with keys at 5 and 15, frame 18 lies
    // between 15 and 5 + 19 = 24, so f = 3 / 9. Frame 2 lies between 15 - 19 = -4 and 5, so f = 6
    // / 9.
    float length = static_cast<float>(hi - lo);
    if (noPrevious) {
      iPrev = n - 1, iNext = 0;
      fPrev = frame(keys[iPrev]) - length, fNext = frame(keys[iNext]);
    } else if (noNext) {
      iPrev = n - 1, iNext = 0;
      fPrev = frame(keys[iPrev]), fNext = frame(keys[iNext]) + length;
    } else {
      iPrev = before, iNext = before + 1;
      fPrev = frame(keys[iPrev]), fNext = frame(keys[iNext]);
    }
  }
  // Prevents a division by zero when both neighbours fall on the same frame.
  if (fNext == fPrev) return keyMatrix(keys[iPrev]);
  float f = (s - fPrev) / (fNext - fPrev);

  // Outer neighbours: inside the range without wrapping, around it with wrapping.
  size_t i0, i3;
  if (action.wrap) {
    // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero when iPrev
    // is 0.
    i0 = (iPrev + n - 1) % n;
    i3 = (iNext + 1) % n;
  } else {
    i0 = iPrev > 0 ? iPrev - 1 : iPrev;
    i3 = iNext + 1 < n ? iNext + 1 : iNext;
  }

  Matrix4 r = IdentityMatrix();
  if (rotations)
    r = FromQuaternion(Slerp(FromAngles(KeyValues(m, trackFirst + keys[iPrev])),
                             FromAngles(KeyValues(m, trackFirst + keys[iNext])), f));
  // Translations follow a Catmull-Rom curve through k1 and k2, with k0 and k3 shaping the slopes.
  // At f = 0 the sum is k1, and at f = 1 the terms reduce to k1 + (k2 - k1) = k2, so neighbouring
  // segments meet at their shared key. Without wrapping, an end key stands in for its absent
  // neighbour.
  if (joint.translations > 0) {
    Vec3 k0 = translation(keys[i0]), k1 = translation(keys[iPrev]), k2 = translation(keys[iNext]),
         k3 = translation(keys[i3]);
    float f2 = f * f, f3 = f2 * f;
    Vec3 t = k1 + ((k2 - k0) * f + (k0 * 2 - k1 * 5 + k2 * 4 - k3) * f2 + (k1 * 3 - k0 - k2 * 3 + k3) * f3) * 0.5f;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
  }
  return r;
}

// Where the vertex's joint is (the root for the instance itself).
const Matrix4& JointWorld(const ModelInstance& inst, uint8_t joint) {
  return joint == 255 || joint >= inst.joints.size() ? inst.root : inst.joints[joint].world;
}

// Puts the store back to its size before a failed model was built.
void Truncate(WorldState& w, size_t objects, size_t faces, size_t indices, size_t vertices) {
  // The object under construction is dropped first, before the arrays it refers to are cut.
  AbandonSceneObject(w);
  SceneStore& s = w.store;
  s.objects.resize(std::min(objects, s.objects.size()));
  s.faces.resize(std::min(faces, s.faces.size()));
  s.indices.resize(std::min(indices, s.indices.size()));
  s.vertices.resize(std::min(vertices, s.vertices.size()));
  // Normals and texture coordinates run parallel to the vertices, so they take their length from
  // the vertex array.
  s.normals.resize(s.vertices.size());
  s.texCoords.resize(s.vertices.size());
}

// Brings a turn into (-pi, pi] so that the instance takes the shorter way: 3 pi / 2 becomes -pi /
// 2. Values within rounding of a half turn, on either side, become +pi, so a half turn keeps one
// direction instead of depending on rounding noise.
float NormaliseTurn(float change) {
  change = std::fmod(change, kTwoPiF);
  if (change > kPiF) change -= kTwoPiF;
  if (change <= -kPiF) change += kTwoPiF;
  if (std::fabs(change) >= 3.1414928f && std::fabs(change) <= 3.1416926f) change = kPiF;
  return change;
}

uint16_t RepeatCount(float cycles) {
  float c = std::ceil(cycles);
  // The negated test also catches NaN, as from 0 / 0, which must not reach the integer cast. Large
  // and infinite values are capped at 65535 for the same reason.
  if (!(c > 0)) return 0;
  return c >= 65535.0f ? 65535 : static_cast<uint16_t>(c);
}

}  // namespace

uint16_t ParseModelFile(std::vector<uint8_t> bytes, ModelEntry* model) {
  ModelEntry m;
  const size_t size = bytes.size();
  // A file of exactly the header size is refused as well. The size test has to come first, since
  // the comparison and the header reads below rely on those bytes.
  if (size <= kModelHeader || std::memcmp(bytes.data(), "VKMD", 4) != 0) return kErrModelCorrupt;
  if (bytes[5] != 0) return kErrModelVersion;
  m.vertexCount = U16(bytes, 6);
  m.triangleCount = U16(bytes, 8);
  m.materialCount = U16(bytes, 10);
  m.jointCount = U16(bytes, 12);
  m.poseCount = U16(bytes, 14);
  m.animationCount = U16(bytes, 16);
  m.partCount = U16(bytes, 18);
  m.keyframeCount = U32(bytes, 20);

  // Positions are added up in 64 bits because keyframeCount is a full 32-bit number and its
  // section length could overflow a 32-bit size. Nothing is read through a position until the
  // total has been compared with the file size.
  uint64_t at = kModelHeader;
  auto section = [&at](size_t* position, uint64_t length) {
    *position = static_cast<size_t>(at < SIZE_MAX ? at : SIZE_MAX);
    at += length;
  };
  section(&m.vertices, uint64_t{m.vertexCount} * kVertexSize);
  section(&m.triangles, uint64_t{m.triangleCount} * kTriangleSize);
  section(&m.materials, uint64_t{m.materialCount} * kMaterialSize);
  section(&m.textures, uint64_t{m.materialCount} * kTextureRefSize);
  section(&m.joints, uint64_t{m.jointCount} * kJointSize);
  section(&m.keyframes, uint64_t{m.keyframeCount} * kKeyframeSize);
  section(&m.poses, uint64_t{m.poseCount} * kPoseSize);
  section(&m.animations, uint64_t{m.animationCount} * kAnimationSize);
  section(&m.vertexJoints, m.jointCount > 0 ? m.vertexCount : 0);
  if (at > size) return kErrModelCorrupt;
  m.parts = static_cast<size_t>(at);

  // Parts: their material, their triangles and those triangles' corners must exist.
  size_t p = m.parts;
  for (uint16_t i = 0; i < m.partCount; ++i) {
    // p never exceeds size here, so the unsigned subtraction cannot wrap; comparing the remainder
    // also avoids overflow in p + 4.
    if (size - p < 4) return kErrModelCorrupt;
    ModelPartRef part;
    part.count = U16(bytes, p);
    part.material = U16(bytes, p + 2);
    part.triangles = p + 4;
    if (size - part.triangles < size_t{part.count} * 2) return kErrModelCorrupt;
    if (part.material >= m.materialCount) return kErrModelCorrupt;
    for (uint16_t k = 0; k < part.count; ++k) {
      uint16_t t = U16(bytes, part.triangles + 2 * k);
      if (t >= m.triangleCount) return kErrModelCorrupt;
      for (int c = 0; c < 3; ++c)
        if (U16(bytes, m.triangles + t * kTriangleSize + 2 * c) >= m.vertexCount) return kErrModelCorrupt;
    }
    m.partList.push_back(part);
    p = part.triangles + size_t{part.count} * 2;
  }
  m.end = p;
  // The image is handed over before the joint checks because ReadJoint and VertexJoint read from
  // the entry. From here bytes must not be used, and *model is assigned only after the last check,
  // so a rejected file leaves it untouched.
  m.image.swap(bytes);

  // Joints: their keyframe ranges and parents; vertices: their joints.
  for (uint32_t j = 0; j < m.jointCount; ++j) {
    JointRecord r = ReadJoint(m, j);
    if (uint64_t{r.firstKey} + r.rotations + r.translations > m.keyframeCount) return kErrModelCorrupt;
    if (r.parent != 255 && r.parent >= m.jointCount) return kErrModelCorrupt;
  }
  for (uint32_t v = 0; v < m.vertexCount; ++v) {
    uint8_t j = VertexJoint(m, v);
    if (j != 255 && j >= m.jointCount) return kErrModelCorrupt;
  }
  *model = std::move(m);
  return 0;
}

ModelAction ModelPose(const ModelEntry& m, uint32_t index) {
  size_t at = m.poses + index * kPoseSize;
  return {U16(m.image, at), U16(m.image, at + 2), U16(m.image, at + 4), U16(m.image, at + 6), 0, 0};
}

ModelAction ModelAnimation(const ModelEntry& m, uint32_t index) {
  size_t at = m.animations + index * kAnimationSize;
  return {U16(m.image, at),     U16(m.image, at + 2), U16(m.image, at + 4),
          U16(m.image, at + 6), F32(m.image, at + 8), F32(m.image, at + 12)};
}

uint16_t AddLoadedModel(EngineState& engine, WorldPlatform& platform, ModelEntry model, uint32_t* index) {
  WorldState& w = engine.world;
  bool textureModels = engine.setup.TextureModels != 0;
  // Materials are gathered locally, so a texture error returns before the palette or the model
  // list has changed. Textures loaded up to that point remain loaded.
  std::vector<ModelMaterial> materials(model.materialCount);
  for (uint32_t i = 0; i < model.materialCount; ++i) {
    const auto& b = model.image;
    size_t at = model.materials + i * kMaterialSize;
    ModelMaterial& mm = materials[i];
    mm.material = {b[at], b[at + 1], b[at + 2], b[at + 3], F32(b, at + 4), F32(b, at + 8)};
    size_t ref = model.textures + i * kTextureRefSize;
    mm.translucency = b[ref + 128];
    const char* name = reinterpret_cast<const char*>(&b[ref]);
    // The name takes at most 127 bytes and may lack a terminator, so the scan is bounded and the
    // length is passed along.
    size_t length = 0;
    while (length < 127 && name[length] != 0) ++length;
    if (!textureModels || length == 0) continue;
    // Named relative to the model's folder; a texture shared by models is loaded once.
    std::string full = BuildFileName(engine, name, static_cast<uint16_t>(length), model.fullName.c_str(), ".TEX");
    uint32_t slot = FindLoadedTexture(w, full);
    // Slot 0 means no texture, and the search for a free one visits odd slots only: 1, 3, 5 and so
    // on. It may end past the table's current size.
    if (slot == 0) {
      slot = 1;
      while (slot < w.textures.size() && w.textures[slot].kind != 0) slot += 2;
      uint16_t e = LoadTextureFile(w, platform, slot, full);
      // A texture file that cannot be opened does not fail the model; the material keeps the
      // colour read from the file. Other texture errors are returned.
      if (e == kErrTextureOpen) {
        w.textures[slot].fullName.clear();
        continue;
      }
      if (e != 0) return e;
    }
    mm.textureSlot = slot;
    mm.material.red = mm.material.green = mm.material.blue = 255;
    mm.material.defined = 0;
  }
  try {
    // Parts number their materials from 0 within the file, so the model records where its block
    // starts in the shared palette. This must be set before the entry is moved into the list.
    model.firstMaterial = static_cast<uint32_t>(w.modelPalette.size());
    w.modelPalette.insert(w.modelPalette.end(), materials.begin(), materials.end());
    w.models.push_back(std::move(model));
  } catch (const std::bad_alloc&) {
    return kErrInsufficientMemory;
  }
  *index = static_cast<uint32_t>(w.models.size() - 1);
  return 0;
}

float HeadingFromDegrees(float degrees) {
  // The sign is reversed, so 90 degrees becomes -pi / 2 and then 3 pi / 2.
  float h = std::fmod(-degrees * kWorldDegree, kTwoPiF);
  if (h < 0) h += kTwoPiF;
  // Adding 2 pi to a tiny negative value can round to 2 pi itself, which lies outside the
  // half-open range.
  if (h >= kTwoPiF) h = 0;
  return h;
}

// Heading 0 points along -y and grows towards +x: (0, -1) gives 0, (1, 0) gives pi / 2, (0, 1)
// gives pi and (-1, 0) gives 3 pi / 2. The arc cosine covers only half a turn, so the sign of dx
// picks the side. A direction too short to measure gives 0.
float HeadingFromDirection(float dx, float dy) {
  float length = Sqrtf(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  if (!(length > 0.00001f)) return 0;
  float h = Acosf(Clamp1(-dy / length));
  return dx < 0 ? kTwoPiF - h : h;
}

void ComputeModelJoints(WorldState& w, ModelInstance& m, const ModelAction& action, float t, float s,
                        const ModelCommand* command) {
  uint16_t kind = command != nullptr ? command->kindFlags & kCommandKindMask : 0;
  uint16_t flags = command != nullptr ? command->kindFlags : 0;
  // Works on local copies: the instance's stored position and heading stay at the start of the
  // move, and the caller stores the final values. An animate command blends by t, while other
  // kinds take the command's values at once.
  Vec3 position = m.position;
  float heading = m.heading;
  if (flags & kCommandPosition)
    position = kind == kCommandAnimate ? m.position + (command->position - m.position) * t : command->position;
  if (flags & kCommandHeading)
    heading = kind == kCommandAnimate ? m.heading + t * command->headingChange : command->heading;
  // The position is added after the product, so the placement's rotation and scale do not affect
  // it.
  m.root = heading == 0 ? m.placement : MultiplyTransform(m.placement, RotationZ(heading));
  m.root.m[12] += position.x;
  m.root.m[13] += position.y;
  m.root.m[14] += position.z;

  const ModelEntry& model = w.models[m.model];
  for (uint32_t j = 0; j < m.joints.size(); ++j) {
    JointRecord r = ReadJoint(model, j);
    Matrix4 local = m.joints[j].rest;
    if (s != 0 && r.rotations + r.translations > 0)
      local = MultiplyTransform(local, InterpolateJointPose(model, action, r, s));
    // A child is built on its parent's world matrix as it stands at this point in the loop, so a
    // parent must come before its children in the table for its new pose to reach them.
    uint8_t parent = m.joints[j].parent;
    m.joints[j].world = MultiplyTransform(parent == 255 ? m.root : m.joints[parent].world, local);
  }
}

uint16_t BuildModelMesh(WorldState& w, uint32_t instance, bool create) {
  ModelInstance& inst = w.instances[instance];
  const ModelEntry& model = w.models[inst.model];
  const auto& b = model.image;
  // Skins each vertex once into deformed; the triangles then copy from there, since several
  // corners may share a vertex.
  for (uint32_t v = 0; v < model.vertexCount; ++v)
    inst.deformed[v] =
        TransformByMatrix(JointWorld(inst, VertexJoint(model, v)), V3(b, model.vertices + v * kVertexSize));

  static const int kForward[3] = {0, 1, 2}, kBackward[3] = {2, 1, 0};
  // A mirrored placement reverses the winding of triangles, so the corners are taken backwards to
  // keep the faces' front sides.
  const int* order = inst.mirrored ? kBackward : kForward;
  SceneStore& s = w.store;
  // Reads one corner of a 66-byte triangle: three vertex numbers at 0, three normals at 6 and
  // three coordinate pairs at 42. The normal is made unit length again because the joint matrix
  // may contain the placement's scale.
  auto corner = [&](size_t triangle, int c, Vec3* normal, TexCoord* tex) {
    uint16_t v = U16(b, triangle + 2 * c);
    *normal = Normalise(RotateByMatrix(JointWorld(inst, VertexJoint(model, v)), V3(b, triangle + 6 + 12 * c)));
    *tex = {F32(b, triangle + 42 + 8 * c), F32(b, triangle + 46 + 8 * c)};
    return v;
  };

  // The update visits parts, triangles and corners in the same order as the creating pass below,
  // so k meets each corner's own vertex. Changing the order in one pass requires the same change
  // in the other. Texture coordinates do not depend on the pose and are left alone.
  if (!create) {
    size_t k = inst.firstVertex;
    size_t end = std::min(s.vertices.size(), size_t{inst.firstVertex} + inst.vertexCount);
    for (const ModelPartRef& part : model.partList) {
      for (uint16_t i = 0; i < part.count; ++i) {
        size_t triangle = model.triangles + U16(b, part.triangles + 2 * i) * kTriangleSize;
        for (int c = 0; c < 3 && k < end; ++c, ++k) {
          Vec3 normal;
          TexCoord tex;
          s.vertices[k] = inst.deformed[corner(triangle, order[c], &normal, &tex)];
          s.normals[k] = normal;
        }
      }
    }
    for (uint32_t o = inst.firstObject; o < inst.firstObject + inst.objectCount && o < s.objects.size(); ++o) {
      SceneObject& obj = s.objects[o];
      // The bounds start inverted, so the first vertex replaces both of them.
      obj.lowest = {1e20f, 1e20f, 1e20f};
      obj.highest = {-1e20f, -1e20f, -1e20f};
      for (uint32_t v = obj.firstVertex; v < obj.firstVertex + obj.vertexCount && v < s.vertices.size(); ++v) {
        Vec3 p = s.vertices[v];
        obj.lowest = {std::fmin(obj.lowest.x, p.x), std::fmin(obj.lowest.y, p.y), std::fmin(obj.lowest.z, p.z)};
        obj.highest = {std::fmax(obj.highest.x, p.x), std::fmax(obj.highest.y, p.y), std::fmax(obj.highest.z, p.z)};
      }
    }
    inst.compiled = 0;
    return 0;
  }

  inst.firstObject = static_cast<uint32_t>(s.objects.size());
  inst.firstFace = static_cast<uint32_t>(s.faces.size());
  inst.firstIndex = static_cast<uint32_t>(s.indices.size());
  inst.firstVertex = static_cast<uint32_t>(s.vertices.size());
  DrawingState& d = w.drawing;
  for (const ModelPartRef& part : model.partList) {
    const ModelMaterial& mm = w.modelPalette[model.firstMaterial + part.material];
    // The colour field carries an index into modelPalette with the top bit set, not a colour
    // value.
    d.colour = (model.firstMaterial + part.material) | 0x80000000u;
    d.texture = mm.textureSlot;
    // The drawing state carries over from one part to the next, so each flag is cleared as well as
    // set.
    d.properties = mm.textureSlot != 0 ? d.properties | kPropTexture : d.properties & ~kPropTexture;
    d.translucency = mm.translucency;
    d.properties = mm.translucency != 0 ? d.properties | kPropTranslucent : d.properties & ~kPropTranslucent;
    if (uint16_t e = BeginSceneObject(w, instance != 0 ? uint32_t{kObjectModelInstance} : 0u)) return e;
    w.builder.object.modelInstance = instance != 0 ? static_cast<int32_t>(instance) : -1;
    w.builder.mirror = false;  // the corners are reversed instead
    for (uint16_t i = 0; i < part.count; ++i) {
      size_t triangle = model.triangles + U16(b, part.triangles + 2 * i) * kTriangleSize;
      uint16_t e = BeginFaceGroup(w, 2);
      for (int c = 0; c < 3 && e == 0; ++c) {
        Vec3 normal;
        TexCoord tex;
        uint16_t v = corner(triangle, order[c], &normal, &tex);
        e = AddPlacedVertex(w, inst.deformed[v], normal, &tex);
      }
      // Only the unfinished object is dropped here. Objects completed for earlier parts stay in
      // the store until PlaceModelInstance truncates it.
      if (e != 0) {
        AbandonSceneObject(w);
        return e;
      }
      EndFace(w);
    }
    FinishSceneObject(w);
  }
  inst.objectCount = static_cast<uint32_t>(s.objects.size()) - inst.firstObject;
  inst.faceCount = static_cast<uint32_t>(s.faces.size()) - inst.firstFace;
  inst.indexCount = static_cast<uint32_t>(s.indices.size()) - inst.firstIndex;
  inst.vertexCount = static_cast<uint32_t>(s.vertices.size()) - inst.firstVertex;
  inst.compiled = 0;
  return 0;
}

uint16_t PlaceModelInstance(WorldState& w, uint32_t instance, uint32_t modelIndex, const ModelAction& pose,
                            uint16_t poseFrame, Vec3 position, float heading) {
  // An instance number already in use is replaced: its objects and its state go before the new
  // ones are made.
  if (instance != 0 && instance < w.instances.size() && w.instances[instance].state != kInstanceFree) {
    DeleteSceneObject(w, 0, instance);
    FreeModelInstance(w, instance);
  }
  // Growing the table can move the instances, so references into it are taken only afterwards.
  // Nine spare entries save a resize for the next few numbers.
  if (instance >= w.instances.size() || w.instances.empty()) {
    if (instance >= w.limits.tableEntries) return kErrInsufficientMemory;
    try {
      w.instances.resize(size_t{instance} + 10);
    } catch (const std::bad_alloc&) {
      return kErrInsufficientMemory;
    }
  }
  const ModelEntry& model = w.models[modelIndex];
  const DrawingState& d = w.drawing;
  ModelInstance& m = w.instances[instance];
  m = ModelInstance{};
  m.model = modelIndex;
  m.placement = MultiplyTransform(d.base, d.current);
  m.mirrored = d.currentMirror != d.baseMirror ? 1 : 0;
  if (instance != 0) {
    // The length of the placement's transformed x axis serves as the scale. StartModelMovement
    // divides by it, so a vanishing length is replaced by 1.
    float scale = Length({m.placement.m[0], m.placement.m[1], m.placement.m[2]});
    m.scale = scale < 0.00001f ? 1.0f : scale;
    w.drawing.properties &= ~kPropBackground;
  }
  m.position = m.targetPosition = position;
  m.heading = m.targetHeading = heading;
  try {
    m.joints.resize(model.jointCount);
    m.deformed.resize(model.vertexCount);
  } catch (const std::bad_alloc&) {
    m = ModelInstance{};
    return kErrInsufficientMemory;
  }
  for (uint32_t j = 0; j < model.jointCount; ++j) {
    JointRecord r = ReadJoint(model, j);
    m.joints[j].rest = JointRotation(r.angles.x, r.angles.y, r.angles.z, r.offset);
    m.joints[j].world = IdentityMatrix();
    m.joints[j].parent = r.parent;
  }
  ComputeModelJoints(w, m, pose, 0, poseFrame, nullptr);
  const SceneStore& s = w.store;
  // These sizes are taken after any old instance was deleted and before building, so Truncate
  // removes just what this call added.
  size_t objects = s.objects.size(), faces = s.faces.size(), indices = s.indices.size(), vertices = s.vertices.size();
  if (uint16_t e = BuildModelMesh(w, instance, true)) {
    Truncate(w, objects, faces, indices, vertices);
    w.instances[instance] = ModelInstance{};
    return e;
  }
  // The static copy's geometry stays in the store while entry 0 is cleared for the next one. A
  // real instance is marked shown only now, after nothing further can fail.
  if (instance == 0) {
    w.instances[0] = ModelInstance{};
  } else {
    w.instances[instance].state = kInstanceShown;
    w.newModelInstances = true;
  }
  return 0;
}

uint16_t MoveJoints(WorldState& w, uint32_t instance, uint16_t count, const uint16_t* joints, const float* angles) {
  if (instance == 0) return kErrInvalidModelValue;
  if (instance >= w.instances.size() || w.instances[instance].state == kInstanceFree) return kErrUndefinedModel;
  ModelInstance& m = w.instances[instance];
  if (count > 0 && (joints == nullptr || angles == nullptr)) return kErrInvalidModelValue;
  // The whole list is checked before anything is changed, so a bad joint number leaves the pose as
  // it was.
  for (uint16_t i = 0; i < count; ++i)
    if (joints[i] >= m.joints.size()) return kErrInvalidModelValue;
  std::vector<Matrix4> local(m.joints.size());
  for (size_t j = 0; j < m.joints.size(); ++j) local[j] = m.joints[j].rest;
  for (uint16_t i = 0; i < count; ++i) {
    const float* a = &angles[3 * i];
    // Angles apply to the rest matrix and not to the current pose, so repeated calls do not add
    // up. If a joint is listed twice, the last entry counts.
    local[joints[i]] = MultiplyTransform(m.joints[joints[i]].rest, JointRotation(a[0], a[1], a[2], Vec3{}));
  }
  for (size_t j = 0; j < m.joints.size(); ++j) {
    uint8_t parent = m.joints[j].parent;
    m.joints[j].world = MultiplyTransform(parent == 255 ? m.root : m.joints[parent].world, local[j]);
  }
  return BuildModelMesh(w, instance, false);
}

uint16_t MoveJoint(WorldState& w, uint32_t instance, uint16_t joint, float degrees) {
  const float angles[3] = {0, 0, degrees * kWorldDegree};
  return MoveJoints(w, instance, 1, &joint, angles);
}

uint16_t SetModelState(WorldState& w, uint32_t instance, const ModelCommand& command) {
  ModelInstance& m = w.instances[instance];
  // The targets describe where the instance will be once its queue has run, so they change now
  // even if the command has to wait. StartModelMovement measures the next move from them.
  if (command.kindFlags & kCommandPosition) m.targetPosition = command.position;
  if (command.kindFlags & kCommandHeading) m.targetHeading = command.heading;
  uint16_t kind = command.kindFlags & kCommandKindMask;
  // With nothing queued, a pose or show takes effect at once. Otherwise it joins the queue, to
  // keep its place behind earlier commands.
  if (m.firstCommand == 0 && (kind == kCommandPose || kind == kCommandShow)) {
    if (kind == kCommandShow) {
      m.state = (command.kindFlags & kCommandVisible) ? kInstanceShown : kInstanceHidden;
      return 0;
    }
    if (command.kindFlags & kCommandPosition) m.position = command.position;
    if (command.kindFlags & kCommandHeading) m.heading = command.heading;
    ComputeModelJoints(w, m, command.action, 0, command.frame, nullptr);
    return BuildModelMesh(w, instance, false);
  }
  auto& table = w.commands;
  // Entry 0 is never handed out, because 0 in firstCommand, lastCommand and next means none. An
  // entry with kindFlags 0 is free.
  uint32_t entry = 1;
  while (entry < table.size() && table[entry].kindFlags != 0) ++entry;
  if (entry >= table.size()) {
    if (table.size() >= w.limits.commands) return kErrInsufficientMemory;
    try {
      table.resize(std::max<size_t>(table.size(), 1) + 20);
    } catch (const std::bad_alloc&) {
      return kErrInsufficientMemory;
    }
  }
  table[entry] = command;
  table[entry].next = 0;
  if (m.lastCommand != 0)
    table[m.lastCommand].next = entry;
  else
    m.firstCommand = entry;
  m.lastCommand = entry;
  return 0;
}

uint16_t StartModelMovement(WorldState& w, uint32_t instance, ModelCommand command) {
  const ModelInstance& m = w.instances[instance];
  if (command.kindFlags & kCommandPosition) {
    float distance = Length(command.position - m.targetPosition);
    // Counts the walk cycles needed: a distance of 10 at 2.5 per cycle and scale 1 gives 4 -
    // 0.0001, rounded up to 4. The small deduction stops a result such as 4.00003 from becoming 5
    // cycles, and makes a distance of 0 give a count of 0.
    command.repeat = RepeatCount(distance / command.action.walk / m.scale - 0.0001f);
  } else if (command.kindFlags & kCommandHeading) {
    command.headingChange = NormaliseTurn(command.heading - m.targetHeading);
    command.repeat = RepeatCount(std::fabs(command.headingChange) / command.action.turn - 0.0001f);
  }
  if (command.repeat == 0) return 0;
  return SetModelState(w, instance, command);
}

namespace {

// Takes the first command off the queue and starts the next at now.
void RemoveFirstCommand(WorldState& w, ModelInstance& m, uint32_t now) {
  uint32_t first = m.firstCommand;
  // The link must be read before the entry is blanked for reuse.
  uint32_t next = first < w.commands.size() ? w.commands[first].next : 0;
  if (first < w.commands.size()) w.commands[first] = ModelCommand{};
  m.firstCommand = next < w.commands.size() ? next : 0;
  if (m.firstCommand == 0) m.lastCommand = 0;
  m.animating = 0;
  // The next command starts now rather than on the following call, so no time is lost between
  // commands. A start time of 0 means not started.
  m.startTime = m.firstCommand != 0 ? now : 0;
  if (m.firstCommand != 0 && (w.commands[m.firstCommand].kindFlags & kCommandKindMask) == kCommandAnimate)
    m.animating = 1;
}

}  // namespace

bool AnimateModelInstance(WorldState& w, uint32_t instance, uint32_t now) {
  ModelInstance& m = w.instances[instance];
  if (m.firstCommand == 0 || m.firstCommand >= w.commands.size()) return false;
  const ModelCommand command = w.commands[m.firstCommand];
  uint16_t kind = command.kindFlags & kCommandKindMask;
  if (kind == kCommandPose || kind == kCommandShow) {
    if (kind == kCommandShow) {
      m.state = (command.kindFlags & kCommandVisible) ? kInstanceShown : kInstanceHidden;
    } else {
      if (command.kindFlags & kCommandPosition) m.position = command.position;
      if (command.kindFlags & kCommandHeading) m.heading = command.heading;
      ComputeModelJoints(w, m, command.action, 0, command.frame, nullptr);
      BuildModelMesh(w, instance, false);
    }
    RemoveFirstCommand(w, m, now);
    return true;
  }
  // A command queued on an idle instance has no start time yet, so its clock starts with the first
  // call that sees it.
  if (m.startTime == 0) {
    m.startTime = now;
    if (kind == kCommandAnimate) m.animating = 1;
  }
  // Unsigned subtraction gives the right interval even if the clock wraps past its 32-bit limit.
  uint32_t elapsed = now - m.startTime;
  if (kind == kCommandAnimate) {
    const ModelAction& a = command.action;
    float n = command.repeat;
    // A cycle of no length ends at once on its end frame.
    float p = a.frameOrDuration != 0 ? static_cast<float>(elapsed) / a.frameOrDuration : n;
    float s;
    // p counts cycles and its fraction picks the frame. With start 1, end 21, a duration of 500
    // and 3 repeats, 1250 elapsed gives p = 2.5 and s = 1 + 0.5 * 20 = 11, with 2.5 / 3 of the
    // move done. At the end p is held at n, so the last step lands exactly on the target and the
    // end frame.
    if (p < n) {
      s = a.start + (p - std::floor(p)) * (static_cast<float>(a.end) - a.start);
    } else {
      p = n;
      s = a.end;
    }
    ComputeModelJoints(w, m, a, n > 0 ? p / n : 1.0f, s, &command);
    BuildModelMesh(w, instance, false);
    // The end position or heading is stored only now, since ComputeModelJoints blended from the
    // stored starting values until this step.
    if (p >= n) {
      if (command.kindFlags & kCommandPosition)
        m.position = command.position;
      else if (command.kindFlags & kCommandHeading)
        m.heading = command.heading;
      RemoveFirstCommand(w, m, now);
    }
    return true;
  }
  if (kind == kCommandPause && elapsed < command.pause) return false;
  RemoveFirstCommand(w, m, now);
  return false;
}

bool AnimateModels(WorldState& w, uint32_t now) {
  bool changed = false;
  // Starts at 1 because entry 0 serves static copies. The call stands before the || so that an
  // earlier change cannot short-circuit it and leave later instances unplayed.
  for (uint32_t i = 1; i < w.instances.size(); ++i)
    if (w.instances[i].state != kInstanceFree && w.instances[i].firstCommand != 0)
      changed = AnimateModelInstance(w, i, now) || changed;
  return changed;
}

bool ModelAnimating(const WorldState& w, uint32_t instance) {
  auto pending = [](const ModelInstance& m) { return m.state != kInstanceFree && m.firstCommand != 0; };
  if (instance != 0) return instance < w.instances.size() && pending(w.instances[instance]);
  for (const ModelInstance& m : w.instances)
    if (pending(m)) return true;
  return false;
}

}  // namespace vk::engine
