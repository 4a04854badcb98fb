// The world part of the engine state: the scene store that the statements of the scene language
// fill (and that line of sight, drawing and deletion read), the drawing state they place points
// with, the palettes, textures, models and their instances, star targets, the light, and what the
// interpreter keeps between runs (the source text, its functions and the globals).
//
// Reading the scene store (shot evaluation, renderer):
//   for each SceneObject o in store.objects:
//     o.flags             view mode (bits 0x3), properties, builder bits (0x04 line strip, 0x8000
//                         text, 0x10000 model instance object, 0x4000 hidden)
//     o.lowest/highest    bounding box of its vertices (scene coordinates)
//     faces               store.faces[o.firstFace .. o.firstFace + o.faceCount)
//     vertices            store.vertices[o.firstVertex .. o.firstVertex + o.vertexCount)
//   for each SceneFace f: f.normal (unit, or zero for a degenerate face), and the triangles
//     store.indices[f.firstIndex .. f.firstIndex + f.indexCount) three at a time (global vertex
//     numbers); a line object has one face whose indices are the points of its line strip.
//   store.normals and store.texCoords run beside store.vertices.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/shared_mutex.h"
#include "scene_faces.h"
#include "transform.h"
#include "vec3.h"

namespace vk::engine {

// Properties of the drawing state (SET), and the sun-following bit of MOVE LIGHT.
enum : uint32_t {
  kPropLight = 0x10,
  kPropAmbient = 0x20,
  kPropDepth = 0x40,
  kPropFog = 0x80,
  kPropShadow = 0x100,
  kPropTexture = 0x200,
  kPropBackground = 0x400,
  kPropSmooth = 0x800,
  kPropTranslucent = 0x1000,
  kPropSunFollowing = 0x2000,
  kPropNonObscuring = 0x20000,
  kPropEffects = 0x9D0,
  kPropEffectsOff = 0x21BD0,
  kPropStart = 0x950,
};

// Pending-work bits for the renderer: what its scene lists need compiled again before the next frame.
enum : uint32_t {
  kPendingBackgroundLists = 1,  // the background and shadow lists
  kPendingObjectLists = 2,      // the opaque and translucent lists as well
  kPendingTextures = 4,         // textures and glyph lists
};

struct TexCoord {
  float u = 0, v = 0;
};

struct SceneFace {
  Vec3 normal;
  uint32_t firstIndex = 0;
  uint32_t groupIndexCount = 0;  // in the first face of a group: indices of the whole group
  uint32_t groupFaceCount = 0;   // in the first face of a group: faces of the group
  uint32_t indexCount = 0;       // 3 x (corners - 2); points of a line strip
  uint16_t smooth = 0;           // 1: the group's vertices carry normals
};

struct SceneObject {
  uint32_t objectNumber = 0;
  int32_t modelInstance = -1;
  uint32_t colour = 0;  // palette entry; bit 31: entry of the model palette
  uint32_t flags = 0;
  uint32_t visibility = 0;
  Vec3 lowest{1e20f, 1e20f, 1e20f};
  Vec3 highest{-1e20f, -1e20f, -1e20f};
  uint32_t stipple = 0;
  uint32_t firstFace = 0;
  uint32_t firstVertex = 0;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  uint16_t spare = 0;
  uint32_t texture = 0;  // slot; slots run to twice the highest texture number
  uint8_t translucency = 0;
  // A text object's own (flag 0x8000): its font, alignment (0 left, 1 centre, 2 right), where
  // its matrix and bytes lie in the world's text data, and the offset its alignment gives.
  uint16_t font = 0;
  uint8_t alignment = 0;
  uint32_t textOffset = 0, textLength = 0;
  float alignmentOffset = 0;
};

// A text object's data: its 4 x 4 matrix (column order), then its bytes without a terminator.
constexpr size_t kTextMatrixBytes = sizeof(float) * 16;

struct SceneStore {
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<TexCoord> texCoords;
  std::vector<uint32_t> indices;
  std::vector<SceneFace> faces;
  std::vector<SceneObject> objects;
  uint32_t largestVertexCount = 0;
  uint32_t pending = 0;
};

// How far the scene may grow and how much work one run may do; beyond them the scene language
// answers as when memory runs out (or, for the work, with the loop iteration error), so a
// hostile file can neither exhaust memory nor run for ever.
struct WorldLimits {
  uint32_t vertices = 8000000;
  uint32_t indices = 24000000;
  uint32_t faces = 8000000;
  uint32_t objects = 1000000;
  uint32_t structureDepth = 100000;
  uint32_t drawingStack = 100000;
  uint32_t symbols = 1000000;
  uint32_t poolBytes = 64u << 20;
  uint64_t tokensPerRun = 100000000;
  uint32_t tableEntries = 65536;  // star targets, model instances
  uint32_t commands = 1000000;    // queued model commands
  uint32_t fileBytes = 256u << 20;
};

struct DrawingState {
  Matrix4 current = IdentityMatrix();
  bool currentIdentity = true;
  bool currentMirror = false;
  Matrix4 base = IdentityMatrix();
  bool baseIdentity = true;
  bool baseMirror = false;
  uint32_t properties = kPropStart;
  uint16_t viewMode = 1;
  uint32_t colour = 1;
  uint32_t texture = 0;
  uint16_t font = 0;
  uint16_t composition = 0;  // 0 post, 1 pre
  uint8_t translucency = 128;
  uint32_t objectNumber = 0;
};

// An exact vertex position (with -0 read as 0) for merging equal corners of an object.
struct VertexKey {
  uint32_t x, y, z;
  bool operator==(const VertexKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const {
    uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ (k.y * 0xBF58476D1CE4E5B9ull);
    h ^= (h >> 31) ^ (k.z * 0x94D049BB133111EBull);
    return static_cast<size_t>(h ^ (h >> 32));
  }
};

// The object being built by the builder operations.
struct SceneBuilder {
  bool active = false;
  SceneObject object;
  bool mirror = false;
  bool line = false;
  bool noMerge = false;
  bool fixedNormal = false;  // vertex normals are the given direction, not from the centre
  Vec3 normalCentre;
  Vec3 normalDirection;
  uint32_t face = 0;  // the face being built
  uint32_t faceVertexCount = 0;
  uint32_t faceFirstVertex = 0;  // vertex number of its first corner
  uint32_t previousVertex = 0;   // vertex number of its latest corner
  uint32_t groupFirstFace = 0;
  bool faceSmooth = false;
  bool previousSmooth = false;
  std::unordered_map<VertexKey, uint32_t, VertexKeyHash> merge;  // first vertex at a position
};

struct MaterialEntry {
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t defined = 0;
  float specular = 0;
  float shininess = 0;
};

struct ModelMaterial {
  MaterialEntry material;
  uint32_t textureSlot = 0;
  uint8_t translucency = 0;
};

struct TextureSlot {
  std::vector<uint8_t> image;  // the whole file; empty when the slot holds nothing
  uint32_t glName = 0;
  uint16_t kind = 0;  // pixel kind, 0 = empty
  std::string fullName;
};

// A GDI logical font as the scene language describes it.
struct FontDescription {
  int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  char faceName[32] = {};
};

// A scene font (FONT ... AS n): its glyphs become outline display lists for the characters the
// scene's text uses.
struct SceneFont {
  FontDescription description;
  float deviation = 0;  // chord deviation of the outline glyphs
  uint8_t outline = 0;  // 1: line outlines, 0: filled
  uint8_t extrusion = 0;
  float advances[256] = {};
  uint32_t listBase = 0;  // glyph list of the lowest character, 0 for none
  uint16_t listCount = 0;
  uint8_t lowest = 0, highest = 0;  // characters of the scene's text (lowest 0: none yet)
  uint16_t defined = 0;
  uint16_t rebuild = 0;  // the glyph lists must be built again
};

struct StarTarget {
  Vec3 centre;
  Vec3 normal;
  Vec3 across;
  uint16_t sectors = 0;
  uint16_t rings = 0;
  float sectorAngle = 0;
  float ringWidth = 0;
  uint16_t defined = 0;
};

// Light and sun values that the scene language sets (the clock itself moves them later).
struct LightState {
  float reflectance = 0.5f;
  float shininess = 100.0f;
  uint16_t shadowColour = 0;
  uint16_t backgroundColour = 0;
  uint8_t fogKind = 0;
  uint16_t fogColour = 0;
  float fogStart = 10, fogEnd = 1000, fogDensity = 0;
  float sunAzimuth = 0, sunElevation = 0;
  float distance = 1000000.0f;
  float dayAmbient = 0.5f, dayDiffuse = 1.0f, daySpecular = 0.5f, daySky = 1.0f;
  float nightAmbient = 0.1f, nightSky = 0.1f;
  float ambient = 0.5f, diffuse = 1.0f, specular = 0.5f, sky = 1.0f;  // current levels
  float daylight = 1.0f, previousDaylight = 0.0f;
  uint16_t dayOfYear = 0;  // 0 while the scene clock is not set
  Vec3 north{0, 1, 0};
  Vec3 position, previousPosition;
  Vec3 elevationAxis;
  // Clipping distances of the views: defaults, current, background.
  float nearDefault = 0.1f, farDefault = 1000.0f;
  float nearCurrent = 0.1f, farCurrent = 1000.0f;
  float backgroundNear = 0.01f, backgroundFar = 10000000.0f;
};

struct ModelPartRef {
  size_t triangles = 0;  // position of its triangle numbers in the image
  uint16_t count = 0;
  uint16_t material = 0;
};

// A model file as loaded: its image and the positions of its sections.
struct ModelEntry {
  std::vector<uint8_t> image;
  uint16_t vertexCount = 0, triangleCount = 0, materialCount = 0, jointCount = 0;
  uint16_t poseCount = 0, animationCount = 0, partCount = 0;
  uint32_t keyframeCount = 0;
  size_t vertices = 0, triangles = 0, materials = 0, textures = 0, joints = 0, keyframes = 0;
  size_t poses = 0, animations = 0, vertexJoints = 0, parts = 0, end = 0;
  std::vector<ModelPartRef> partList;
  uint32_t firstMaterial = 0;  // in the model palette
  std::string fullName;
};

// A pose (8 bytes in the file) or an animation (16 bytes).
struct ModelAction {
  uint16_t start = 0, end = 0, wrap = 0;
  uint16_t frameOrDuration = 0;  // pose frame of a pose, cycle duration (ms) of an animation
  float walk = 0, turn = 0;
};

enum : uint16_t {
  kCommandPose = 1,
  kCommandShow = 2,
  kCommandAnimate = 3,
  kCommandPause = 4,
  kCommandKindMask = 7,
  kCommandPosition = 0x08,
  kCommandHeading = 0x10,
  kCommandVisible = 0x20,
};

struct ModelCommand {
  uint32_t next = 0;
  ModelAction action;
  Vec3 position;
  uint32_t pause = 0;  // milliseconds of a pause
  float heading = 0, headingChange = 0;
  uint16_t frame = 0;
  uint16_t kindFlags = 0;  // 0: free entry
  uint16_t repeat = 0;
};

struct ModelJoint {
  Matrix4 rest, world;
  uint8_t parent = 255;
};

enum : uint16_t { kInstanceFree = 0, kInstanceHidden = 1, kInstanceShown = 3 };

struct ModelInstance {
  uint32_t model = 0;
  std::vector<ModelJoint> joints;
  std::vector<Vec3> deformed;
  Matrix4 placement = IdentityMatrix();
  uint8_t mirrored = 0;
  Matrix4 root = IdentityMatrix();
  Vec3 position, targetPosition;
  float heading = 0, targetHeading = 0;
  float scale = 1;
  uint32_t firstObject = 0, firstFace = 0, firstIndex = 0, firstVertex = 0;
  uint32_t objectCount = 0, faceCount = 0, indexCount = 0, vertexCount = 0;
  uint32_t firstCommand = 0, lastCommand = 0;
  uint32_t startTime = 0;
  uint32_t displayLists[2] = {0, 0};  // for the renderer
  uint16_t state = kInstanceFree;
  uint16_t compiled = 0;
  uint16_t animating = 0;
};

struct WorldFunction {
  std::string name;
  size_t position = 0;  // just behind the function's name
  uint16_t line = 0;
  uint16_t parameters = 0;
};

struct WorldGlobal {
  std::string name;
  float value = 0;
};

// What the interpreter keeps between runs.
struct WorldSource {
  std::string text;  // the source, without its terminating NUL
  bool present = false;
  std::string name;  // full file name; empty for text passed directly
  bool needsScan = false;
  std::vector<WorldFunction> functions;
  std::vector<WorldGlobal> globals;
};

// Everything the world holds, as the engine starts it.
struct WorldData {
  SceneStore store;
  SceneBuilder builder;
  DrawingState drawing;
  LightState light;
  std::vector<MaterialEntry> palette;
  std::vector<ModelMaterial> modelPalette;
  std::vector<TextureSlot> textures;
  std::vector<ModelEntry> models;
  std::vector<ModelInstance> instances;
  std::vector<ModelCommand> commands;
  std::vector<StarTarget> stars;
  std::vector<SceneFont> fonts;   // numbered from 1
  std::vector<uint8_t> textData;  // the text objects' matrices and bytes
  bool fontsChanged = false;      // text or fonts changed since the glyph lists were built
  WorldSource source;
  bool newModelInstances = false;  // the renderer gives new instances their display lists
};

// The scene store as the line of sight reads it.
class StoreFaces : public SceneFaces {
 public:
  explicit StoreFaces(const SceneStore* store) : s_(store) {}
  uint32_t ObjectCount() const override { return static_cast<uint32_t>(s_->objects.size()); }
  SightObject Object(uint32_t i) const override {
    const SceneObject& o = s_->objects[i];
    SightObject r;
    r.flags = o.flags;
    r.lowest = o.lowest;
    r.highest = o.highest;
    r.firstVertex = o.firstVertex;
    r.vertexCount = o.vertexCount;
    r.firstFace = o.firstFace;
    r.faceCount = o.faceCount;
    return r;
  }
  uint32_t VertexCount() const override { return static_cast<uint32_t>(s_->vertices.size()); }
  Vec3 Vertex(uint32_t i) const override { return s_->vertices[i]; }
  uint32_t FaceCount() const override { return static_cast<uint32_t>(s_->faces.size()); }
  SightFace Face(uint32_t i) const override {
    const SceneFace& f = s_->faces[i];
    SightFace r;
    r.normal = f.normal;
    r.firstIndex = f.firstIndex;
    r.indexCount = f.indexCount;
    return r;
  }
  uint32_t IndexCount() const override { return static_cast<uint32_t>(s_->indices.size()); }
  uint32_t Index(uint32_t i) const override { return s_->indices[i]; }

 private:
  const SceneStore* s_;
};

struct WorldState : WorldData {
  WorldState() = default;
  WorldState(const WorldState&) = delete;
  WorldState& operator=(const WorldState&) = delete;

  WorldLimits limits;
  // Held exclusively while the scene changes (a run, animation, joints, deletion); a reader on
  // another thread (the line of sight during play) holds it shared.
  mutable vk::SharedMutex lock;
  StoreFaces sightFaces{&store};
};

}  // namespace vk::engine
