/*
 * Feeds raw bytes to the scene engine as a scene text, a model file or a texture file. Each entry
 * point starts from a newly initialised engine in its own FuzzEngine. There MemoryFiles answers
 * file requests from a map and the clock from a plain field, which RunSceneInput moves by hand.
 * The constructor puts a small model and texture in the map; RunTextureInput replaces the texture
 * with its input before it runs a scene.
 */
#include "fuzz_harness.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "models.h"
#include "scene_store.h"
#include "setup.h"
#include "textures.h"
#include "world.h"
#include "world_run.h"

namespace vk::engine::fuzz {

namespace {

class MemoryFiles : public WorldPlatform {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  uint32_t now = 1;
  // Walks the map instead of looking the key up, because SameFileName and not plain equality
  // decides a match. A file over the limit leaves bytes untouched.
  FileRead ReadWholeFile(const std::string& name, size_t limit, std::vector<uint8_t>* bytes) override {
    for (const auto& f : files) {
      if (!SameFileName(f.first, name)) continue;
      if (f.second.size() > limit) return FileRead::kTooLarge;
      *bytes = f.second;
      return FileRead::kOk;
    }
    return FileRead::kCantOpen;
  }
  uint32_t Milliseconds() override { return now; }
  void ShowWorldError(void*, const std::string&) override {}
};

// Low byte first: 300 (0x012C) is stored as 0x2C, 0x01.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
void PutF(std::vector<uint8_t>& b, float f) {
  uint32_t v;
  static_assert(sizeof v == sizeof f, "f32");
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}

// A small sound model for scenes to load: one triangle on a joint with a pose and an animation.
std::vector<uint8_t> SmallModel() {
  std::vector<uint8_t> b = {'V', 'K', 'M', 'D', 0, 0};
  for (uint16_t count : {3, 1, 1, 1, 1, 1, 1}) Put16(b, count);
  Put32(b, 2);
  b.resize(b.size() + 8);
  // Three corners, (0, 0, 0), (1, 0, 0) and (0, 1, 0), which the next line lists by number.
  for (float f : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) PutF(b, f);
  Put16(b, 0), Put16(b, 1), Put16(b, 2);
  for (int i = 0; i < 15; ++i) PutF(b, i % 3 == 2 ? 1.f : 0.f);
  b.insert(b.end(), {200, 100, 0, 1});
  PutF(b, 0), PutF(b, 0);
  std::vector<uint8_t> name(128, 0);
  name[0] = 'T';
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  for (int i = 0; i < 6; ++i) PutF(b, 0);
  Put32(b, 0), Put16(b, 2), Put16(b, 0), b.push_back(255), b.push_back(0);
  Put16(b, 1), PutF(b, 0), PutF(b, 0), PutF(b, 0);
  Put16(b, 11), PutF(b, 0), PutF(b, 0), PutF(b, 1.5f);
  Put16(b, 1), Put16(b, 11), Put16(b, 0), Put16(b, 6);
  Put16(b, 1), Put16(b, 11), Put16(b, 1), Put16(b, 100), PutF(b, 1), PutF(b, 1);
  b.insert(b.end(), {0, 0, 255});
  Put16(b, 1), Put16(b, 0), Put16(b, 0);
  return b;
}

std::vector<uint8_t> SmallTexture() {
  std::vector<uint8_t> b = {'V', 'K', 'T', 'X', 0, 0};
  Put16(b, 7), Put16(b, 2), Put16(b, 2);
  // Twelve bytes are written by now, so this adds 32 bytes of 90: twenty to fill up the first 32
  // and twelve after them.
  b.resize(32 + 12, 90);
  return b;
}

void SmallLimits(WorldLimits& l) {
  l.vertices = 100000;
  l.indices = 300000;
  l.faces = 100000;
  l.objects = 20000;
  l.structureDepth = 2000;
  l.drawingStack = 2000;
  l.symbols = 20000;
  l.poolBytes = 4u << 20;
  l.tokensPerRun = 200000;
  l.tableEntries = 4096;
  l.commands = 20000;
  l.fileBytes = 1u << 20;
}

// An engine with small limits and a model and a texture at hand.
struct FuzzEngine {
  // The limits go in before EngineInit, so that it already sees them. EngineClose runs in the
  // destructor's body, while files still exists.
  FuzzEngine() {
    SmallLimits(engine.world.limits);
    EngineInit(engine);
    files.files["M.MDL"] = SmallModel();
    files.files["T.TEX"] = SmallTexture();
  }
  ~FuzzEngine() { EngineClose(engine); }
  EngineState engine;
  MemoryFiles files;
};

}  // namespace

void RunSceneInput(const uint8_t* data, size_t size) {
  FuzzEngine fuzz;
  EngineState& engine = fuzz.engine;
  MemoryFiles& files = fuzz.files;
  std::string text(reinterpret_cast<const char*>(data), size);
  const float values[3] = {1, 2, 3};
  LoadWorldFunc(engine, files, nullptr, text.c_str(), nullptr, 0, nullptr, 0, nullptr, kRunSourceIsText | kRunNoBox);
  // With no source given, TakeSource keeps the text that the call above loaded. F gets the number
  // 1 and, because position 2 is the string's, the text "M" in place of values[1].
  LoadWorldFunc(engine, files, nullptr, nullptr, "F", 2, values, 2, "M", kRunNoBox);
  for (uint32_t t : {1u, 50u, 120u, 5000u, 100000u}) {
    files.now = t;
    uint16_t changed = 0;
    Animate(engine, files, &changed);
  }
  DeleteSceneObject(engine.world, 1, 1);
}

void RunModelInput(const uint8_t* data, size_t size) {
  FuzzEngine fuzz;
  EngineState& engine = fuzz.engine;
  ModelEntry entry;
  if (ParseModelFile(std::vector<uint8_t>(data, data + size), &entry) != 0) return;
  entry.fullName = "M.MDL";
  // Read now, because the entry is moved into the engine below.
  uint16_t poses = entry.poseCount, animations = entry.animationCount, joints = entry.jointCount;
  uint32_t model = 0;
  WorldState& w = engine.world;
  if (AddLoadedModel(engine, fuzz.files, std::move(entry), &model) != 0) return;
  // Step 0 places the model with a default action and step p with pose p - 1, so three poses take
  // four steps, and eight steps reach pose 6. The numbers 1 and 2 alternate, so from the third
  // step on a number is used again.
  for (uint32_t p = 0; p <= poses && p < 8; ++p) {
    ModelAction pose = p == 0 ? ModelAction{} : ModelPose(w.models[model], p - 1);
    if (PlaceModelInstance(w, 1 + p % 2, model, pose, pose.frameOrDuration, {1, 2, 3}, 0.5f) != 0) break;
  }
  // The first placement may have failed, so instance 1 is checked before anything moves it.
  if (w.instances.size() > 1 && w.instances[1].state != kInstanceFree) {
    for (uint32_t a = 0; a < animations && a < 8; ++a) {
      ModelCommand c;
      c.action = ModelAnimation(w.models[model], a);
      c.kindFlags = kCommandAnimate | kCommandPosition;
      c.repeat = 2;
      c.position = {5, 0, 0};
      SetModelState(w, 1, c);
      c.kindFlags = kCommandAnimate | kCommandHeading;
      c.heading = 2;
      StartModelMovement(w, 1, c);
    }
    // Steps of 97 from 1 give 31 times, the last 2911.
    for (uint32_t t = 1; t < 3000; t += 97) AnimateModels(w, t);
    std::vector<uint16_t> list;
    std::vector<float> angles;
    // list and angles grow together: entry j of list owns angles 3j to 3j + 2.
    for (uint16_t j = 0; j < joints && j < 64; ++j) {
      list.push_back(j);
      angles.insert(angles.end(), {0.1f * j, 0.2f, 0.3f});
    }
    MoveJoints(w, 1, static_cast<uint16_t>(list.size()), list.data(), angles.data());
    MoveJoint(w, 1, 0, 30);
  }
  DeleteSceneObject(w, 0, 1);
  DeleteSceneObject(w, 0, 2);
}

void RunTextureInput(const uint8_t* data, size_t size) {
  FuzzEngine fuzz;
  std::vector<uint8_t> bytes(data, data + size);
  // The file as a scene's texture, and as the texture a model names.
  fuzz.files.files["X.TEX"] = bytes;
  fuzz.files.files["T.TEX"] = bytes;
  static const char kScene[] =
      "TEXTURE \"X\" AS 1: SET TEXTURE ON: TEXTURE 1, 1, 2: SPHERE 0, 1, 1: CUBE: TEXTURE OFF\n"
      "MODEL 1, \"M\", 1, 0, 0, 0, 90\n"
      "TEXTURE \"X\" AS 2: TEXTURE 2: MESH 3, 2, 1, 1\n";
  LoadWorldFunc(fuzz.engine, fuzz.files, nullptr, kScene, nullptr, 0, nullptr, 0, nullptr,
                kRunSourceIsText | kRunNoBox);
  WorldState& w = fuzz.engine.world;
  LoadTextureFile(w, fuzz.files, 40, "X.TEX");
  FindLoadedTexture(w, "x.tex");
  DeleteSceneObject(w, 0, 1);
}

}  // namespace vk::engine::fuzz
