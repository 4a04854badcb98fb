// What the scene-language tests share: an engine with an in-memory file system and a settable
// clock, a runner for scene texts, and writers for model and texture files.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scene_store.h"
#include "textures.h"
#include "setup.h"
#include "world.h"
#include "world_run.h"

namespace vk::engine::testing {

// Lets a test run scene text through the real engine without touching disk, clock or screen. World
// owns an engine and a FakeWorldPlatform and hands both to LoadWorldFunc on each run; the platform
// serves files from a map, counts reads, returns a settable time and collects error boxes. State
// stays in the engine between runs on one World, so a test that needs a fresh start makes a new
// one. Bytes, TextureFile and ModelSpec produce the binary files that go into the map, unchecked,
// so damaged files can be made as easily as sound ones.
class FakeWorldPlatform : public WorldPlatform {
 public:
  std::map<std::string, std::vector<uint8_t>> files;  // by full name
  std::map<std::string, int> reads;
  std::vector<std::pair<void*, std::string>> boxes;
  uint32_t now = 1000;

  // File names are found without regard to case, as on Windows.
  FileRead ReadWholeFile(const std::string& name, size_t limit, std::vector<uint8_t>* bytes) override {
    // Counted before the search, so an attempt to read an absent file shows up too.
    ++reads[name];
    // The map's own lookup respects case, so the names are compared one after another.
    auto it = files.begin();
    while (it != files.end() && !SameFileName(it->first, name)) ++it;
    if (it == files.end()) return FileRead::kCantOpen;
    // A file of exactly the limit is accepted, and a larger one leaves the output untouched.
    if (it->second.size() > limit) return FileRead::kTooLarge;
    *bytes = it->second;
    return FileRead::kOk;
  }
  uint32_t Milliseconds() override { return now; }
  void ShowWorldError(void* owner, const std::string& text) override { boxes.emplace_back(owner, text); }

  void Put(const std::string& name, const std::string& text) { files[name].assign(text.begin(), text.end()); }
};

struct RunResult {
  uint16_t error;
  uint16_t line;
};

class World {
 public:
  World() { EXPECT_EQ(EngineInit(engine), 0); }
  ~World() { EngineClose(engine); }
  // The destructor closes the engine, so a copy would close the same engine state a second time.
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Runs scene text (no box unless asked for).
  RunResult Run(const std::string& text, uint16_t flags = kRunNoBox) {
    // The text flag is added to the caller's flags; without it the loader takes the string as a
    // file name, as RunFile does.
    return Split(LoadWorldFunc(engine, os, nullptr, text.c_str(), nullptr, 0, nullptr, 0, nullptr,
                               static_cast<uint16_t>(flags | kRunSourceIsText)));
  }
  RunResult RunFile(const std::string& name, uint16_t flags = kRunNoBox) {
    return Split(LoadWorldFunc(engine, os, nullptr, name.c_str(), nullptr, 0, nullptr, 0, nullptr, flags));
  }
  // Runs one named function of the source with numeric arguments, whose count is taken from the
  // vector, and optionally one text argument at the given position.
  RunResult Call(const char* source, const char* function, std::vector<float> values, uint16_t stringPosition = 0,
                 const char* text = nullptr, uint16_t flags = kRunNoBox) {
    return Split(LoadWorldFunc(engine, os, nullptr, source, function, static_cast<uint16_t>(values.size()),
                               values.data(), stringPosition, text, flags));
  }
  static RunResult Split(uint32_t r) { return {static_cast<uint16_t>(r & 0xFFFF), static_cast<uint16_t>(r >> 16)}; }

  // The value of a global, NaN when there is none.
  float Global(const std::string& name) const {
    for (const WorldGlobal& g : engine.world.source.globals)
      if (g.name == name) return g.value;
    // NaN equals nothing, itself included, so an equality check on an undefined global fails
    // instead of passing by chance on 0.
    return NAN;
  }

  WorldState& w() { return engine.world; }
  SceneStore& store() { return engine.world.store; }
  const SceneObject& object(size_t i) { return engine.world.store.objects.at(i); }
  // Vertex k of object i.
  Vec3 vertex(size_t i, size_t k) { return store().vertices.at(object(i).firstVertex + k); }
  const SceneFace& face(size_t i, size_t f) { return store().faces.at(object(i).firstFace + f); }

  EngineState engine;
  FakeWorldPlatform os;
};

// Compares axis by axis, not by distance. A NaN fails each comparison and so counts as not near.
inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float tolerance = 1e-5f) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

// Little-endian writer for binary fixtures.
class Bytes {
 public:
  Bytes& u8(uint8_t v) {
    data.push_back(v);
    return *this;
  }
  // Low byte first, whatever the machine's own order: 0x1234 is written as 34 12. The wider
  // writers build on this one.
  Bytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  Bytes& f32(float v) {
    uint32_t u;
    // Copies the bits unchanged; a cast would convert the number, turning 0.5 into 0.
    std::memcpy(&u, &v, 4);
    return u32(u);
  }
  Bytes& text(const std::string& s, size_t width) {
    // Short text is filled up with zeros and long text cut at the width. Text of exactly the width
    // has no closing zero, which is what the four-letter marks need; an empty text writes plain
    // filler.
    for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    return *this;
  }
  std::vector<uint8_t> data;
};

// A texture file: header and pixels (value i for byte i).
inline std::vector<uint8_t> TextureFile(uint16_t kind, uint16_t width, uint16_t height, uint8_t version = 0,
                                        int extraBytes = 0) {
  // Bytes per pixel, indexed by kind. Kind 0 has none, and it and kinds past 8 are written with
  // one byte per pixel, so files of unknown kind still have pixel data.
  static const int kBytes[9] = {0, 1, 1, 1, 1, 1, 2, 3, 4};
  Bytes b;
  b.text("VKTX", 4).u8(0).u8(version).u16(kind).u16(width).u16(height).text("", 20);
  // Widened before multiplying, so large sizes are not cut to 16 bits. The extra may be negative:
  // 2 x 2 of kind 7 is 12 bytes, and -1 leaves 11.
  long pixels = long{width} * height * (kind < 9 && kBytes[kind] != 0 ? kBytes[kind] : 1) + extraBytes;
  for (long i = 0; i < pixels; ++i) b.u8(static_cast<uint8_t>(i));
  return b.data;
}

// A model described field by field, written as a ".MDL" file.
struct ModelSpec {
  struct Triangle {
    uint16_t v[3];
    Vec3 normal[3];
    // u and v in turn for corner 0, 1 and 2.
    float uv[6];
  };
  struct Material {
    uint8_t rgb[3];
    float specular = 0, shininess = 0;
    std::string texture;
    uint8_t translucency = 0;
  };
  struct Joint {
    Vec3 angles, offset;
    // Index into the model's shared key list, where this joint's keys begin; the two counts below
    // say how many belong to it.
    uint32_t firstKey = 0;
    uint16_t rotations = 0, translations = 0;
    // Index of the joint this one hangs on; 255 means it hangs on none.
    uint8_t parent = 255;
  };
  struct Key {
    uint16_t frame;
    Vec3 values;
  };
  struct Pose {
    // First and last frame of the range, then the frame to show; a frame of 0 marks an unused
    // pose.
    uint16_t start, end, wrap, frame;
  };
  struct Animation {
    // The duration is in milliseconds for one cycle; walk and turn are the distance and the
    // radians covered in that cycle, 0 where the animation cannot do it.
    uint16_t start, end, wrap, duration;
    float walk, turn;
  };
  struct Part {
    uint16_t material;
    std::vector<uint16_t> triangles;
  };
  std::vector<Vec3> vertices;
  std::vector<Triangle> triangles;
  std::vector<Material> materials;
  std::vector<Joint> joints;
  std::vector<Key> keys;
  std::vector<Pose> poses;
  std::vector<Animation> animations;
  // One joint index per vertex, 255 for a vertex that follows the instance itself.
  std::vector<uint8_t> vertexJoints;
  std::vector<Part> parts;
  uint8_t version = 0;

  // Writes the sections in a fixed order with no offsets stored, so a reader finds each one only
  // by adding up the counts before it. Counts come from the vectors' sizes; the indices inside are
  // written as given, even when they point nowhere.
  std::vector<uint8_t> Write() const {
    Bytes b;
    b.text("VKMD", 4).u8(0).u8(version);
    b.u16(static_cast<uint16_t>(vertices.size())).u16(static_cast<uint16_t>(triangles.size()));
    b.u16(static_cast<uint16_t>(materials.size())).u16(static_cast<uint16_t>(joints.size()));
    b.u16(static_cast<uint16_t>(poses.size())).u16(static_cast<uint16_t>(animations.size()));
    // The key count has 32 bits where the others have 16. Eight zero bytes bring the header to 32:
    // 6 for mark and version, 14 for seven counts, 4 for the keys and 8 of filler.
    b.u16(static_cast<uint16_t>(parts.size())).u32(static_cast<uint32_t>(keys.size())).text("", 8);
    for (Vec3 v : vertices) b.f32(v.x).f32(v.y).f32(v.z);
    for (const Triangle& t : triangles) {
      for (uint16_t v : t.v) b.u16(v);
      for (Vec3 n : t.normal) b.f32(n.x).f32(n.y).f32(n.z);
      for (float f : t.uv) b.f32(f);
    }
    for (const Material& m : materials) b.u8(m.rgb[0]).u8(m.rgb[1]).u8(m.rgb[2]).u8(1).f32(m.specular).f32(m.shininess);
    // A second pass over the materials: names and translucencies form a section of their own after
    // all the colours, 129 bytes each.
    for (const Material& m : materials) b.text(m.texture, 128).u8(m.translucency);
    for (const Joint& j : joints) {
      b.f32(j.angles.x).f32(j.angles.y).f32(j.angles.z).f32(j.offset.x).f32(j.offset.y).f32(j.offset.z);
      b.u32(j.firstKey).u16(j.rotations).u16(j.translations).u8(j.parent).u8(0);
    }
    for (const Key& k : keys) b.u16(k.frame).f32(k.values.x).f32(k.values.y).f32(k.values.z);
    for (const Pose& p : poses) b.u16(p.start).u16(p.end).u16(p.wrap).u16(p.frame);
    for (const Animation& a : animations) b.u16(a.start).u16(a.end).u16(a.wrap).u16(a.duration).f32(a.walk).f32(a.turn);
    // A model without joints has no such section at all. With joints there is one byte for each
    // vertex, and vertices the list does not reach get 255.
    if (!joints.empty())
      for (size_t v = 0; v < vertices.size(); ++v) b.u8(v < vertexJoints.size() ? vertexJoints[v] : 255);
    for (const Part& p : parts) {
      // Parts differ in length, so each carries its own triangle count in front: 4 bytes, then 2
      // per triangle.
      b.u16(static_cast<uint16_t>(p.triangles.size())).u16(p.material);
      for (uint16_t t : p.triangles) b.u16(t);
    }
    return b.data;
  }
};

}  // namespace vk::engine::testing
