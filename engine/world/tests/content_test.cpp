// The shipped scenes, models and textures: they load, and damaged copies of them are refused
// with an error number, never a crash.
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "../../scene/tests/standard_clay.h"
#include "calibrate.h"
#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

const char* const kFiles[] = {"Ground.WDF", "TrapHouse.WDF", "Stand.WDF", "Tree.WDF",
                              "Clay.WDF",   "Clay.MDL",      "Grass.TEX", "Bark.TEX"};

std::string ContentFolder() {
  std::string folder = std::string(VK_TEST_SOURCE_DIR) + "/../../content/Scenes/";
  for (char& c : folder)
    if (c == '/') c = '\\';  // the engine's own file names
  return folder;
}

std::vector<uint8_t> ReadContent(const std::string& name) {
  std::string path = ContentFolder() + name;
#ifndef _WIN32
  for (char& c : path)
    if (c == '\\') c = '/';
#endif
  std::ifstream f(path, std::ios::binary);
  EXPECT_TRUE(f.good()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// An engine whose file system holds copies of the shipped scenes under "SCENES\".
class Content : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kFiles) world.os.files[std::string("SCENES\\") + name] = ReadContent(name);
  }
  RunResult Load(const std::string& scene) { return world.RunFile("SCENES\\" + scene); }
  World world;
};

TEST_F(Content, GroundBuildsItsField) {
  ASSERT_EQ(Load("Ground").error, 0);
  const SceneStore& s = world.store();
  // The field (one mesh of 50 x 50 squares), 56 fence posts of 7 faces, the rails, 7 markers.
  EXPECT_EQ(s.objects.size(), 1u + 56 + 1 + 7);
  EXPECT_EQ(s.faces.size(), 5000u + 56 * 7 + 1 + 7);
  EXPECT_EQ(world.object(0).vertexCount, 51u * 51);
  EXPECT_EQ(world.object(0).objectNumber, 1u);
  EXPECT_EQ(world.object(1).objectNumber, 2u);
  EXPECT_TRUE(Near(world.object(0).lowest, {-200, -200, 0}));
  EXPECT_TRUE(Near(world.object(0).highest, {200, 200, 0}));
  EXPECT_EQ(world.object(0).texture, 2u);
  EXPECT_EQ(world.w().textures[2].kind, 7);
  for (int t = 1; t <= 3; ++t) EXPECT_TRUE(world.engine.traps.at(t).flags & kRowDefined) << t;
  EXPECT_TRUE(world.engine.traps[2].flags & kRowAngle);
  EXPECT_EQ(world.w().stars.at(1).defined, 1);
  EXPECT_EQ(world.w().light.backgroundColour, 20);
}

TEST_F(Content, ObjectsOfTheLayout) {
  struct Case {
    const char* scene;
    size_t objects;
  } cases[] = {
      {"TrapHouse", 9},  // the bunker, its slot and seven roof boards
      {"Stand", 8},      // floor, four posts, rail, roof and number board
      {"Tree", 40},      // ten trees of a trunk and three cones
      {"Clay", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World w;
    for (const char* name : kFiles) w.os.files[std::string("SCENES\\") + name] = ReadContent(name);
    ASSERT_EQ(w.RunFile(std::string("SCENES\\") + c.scene).error, 0);
    EXPECT_EQ(w.store().objects.size(), c.objects);
  }
}

TEST_F(Content, LayoutCallsTheFunctionsOfEachFile) {
  ASSERT_EQ(Load("Ground").error, 0);
  ASSERT_EQ(world.Call("SCENES\\TrapHouse", "TrapHouse", {0, 15, 0}).error, 0);
  ASSERT_EQ(world.Call("SCENES\\Stand", "Stand", {0, 0, 180}).error, 0);
  ASSERT_EQ(world.Call("SCENES\\Tree", "Tree", {20, 90, 10}).error, 0);
  ASSERT_EQ(world.Call("SCENES\\Clay", "Clay", {7, 0, 15, 1.2f}).error, 0);
  EXPECT_EQ(world.store().objects.size(), 65u + 9 + 8 + 4 + 1);
  const ModelInstance& clay = world.w().instances.at(7);
  EXPECT_EQ(clay.state, kInstanceShown);
  EXPECT_NE(clay.firstCommand, 0u);
  // The clay spins: 110 mm across, on the throwing slot's height.
  const SceneObject& o = world.store().objects.back();
  EXPECT_NEAR(o.highest.x - o.lowest.x, 0.11f, 1e-3);
  EXPECT_NEAR(o.lowest.z, 1.2f, 1e-5);
  world.os.now = 1000;
  uint16_t changed = 0;
  Animate(world.engine, world.os, &changed);
  EXPECT_EQ(changed, 1);
}

// Damaged copies that must be refused, each with the error it gives.
TEST_F(Content, DamagedCopiesAreRefused) {
  struct Case {
    const char* what;
    const char* file;
    void (*damage)(std::vector<uint8_t>&);
    const char* scene;
    uint16_t error;
  } cases[] = {
      {"scene cut inside a function", "Ground.WDF", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }, "Ground",
       kErrBlockOpenAtEnd},
      {"scene cut inside a string", "Ground.WDF",
       [](std::vector<uint8_t>& f) {
         std::string s(f.begin(), f.end());
         f.resize(s.find("\"Grass") + 3);
       },
       "Ground", kErrUnmatchedQuote},
      {"scene with a stray brace", "Stand.WDF", [](std::vector<uint8_t>& f) { f.push_back('}'); }, "Stand",
       kErrExtraCloseBrace},
      {"scene with a control byte in a keyword", "TrapHouse.WDF",
       [](std::vector<uint8_t>& f) {
         std::string s(f.begin(), f.end());
         f[s.find("CUBE") + 1] = '#';
       },
       "TrapHouse", kErrUndefinedFunction},
      {"model cut short", "Clay.MDL", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }, "Clay",
       kErrModelCorrupt},
      {"model cut to its header", "Clay.MDL", [](std::vector<uint8_t>& f) { f.resize(40); }, "Clay", kErrModelCorrupt},
      {"model of a later version", "Clay.MDL", [](std::vector<uint8_t>& f) { f[5] = 1; }, "Clay", kErrModelVersion},
      {"model with more vertices than it holds", "Clay.MDL", [](std::vector<uint8_t>& f) { f[7] = 0x40; }, "Clay",
       kErrModelCorrupt},
      {"model joint beyond its keyframes", "Clay.MDL",
       [](std::vector<uint8_t>& f) {
         f[22] = 0;
         f[20] = 2;
       },
       "Clay", kErrModelCorrupt},
      {"texture cut short", "Grass.TEX", [](std::vector<uint8_t>& f) { f.resize(f.size() - 3); }, "Ground",
       kErrTextureCorrupt},
      {"texture of an unknown pixel kind", "Grass.TEX", [](std::vector<uint8_t>& f) { f[6] = 12; }, "Ground",
       kErrTextureVersion},
      {"texture wider than its pixels", "Bark.TEX", [](std::vector<uint8_t>& f) { f[8] = 9; }, "Tree",
       kErrTextureCorrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    for (const char* name : kFiles) w.os.files[std::string("SCENES\\") + name] = ReadContent(name);
    c.damage(w.os.files[std::string("SCENES\\") + c.file]);
    EXPECT_EQ(w.RunFile(std::string("SCENES\\") + c.scene).error, c.error);
  }
}

// Every cut and a spread of flipped bytes: whatever the result, no read goes astray.
TEST_F(Content, AnyDamageEndsInAnErrorNumberOrAScene) {
  for (const char* file : kFiles) {
    std::vector<uint8_t> sound = ReadContent(file);
    std::string name(file);
    std::string scene = name.substr(0, name.find('.'));
    if (name == "Clay.MDL") scene = "Clay";
    if (name == "Grass.TEX") scene = "Ground";
    if (name == "Bark.TEX") scene = "Tree";
    size_t step = sound.size() / 40 + 1;
    for (size_t cut = 0; cut < sound.size(); cut += step) {
      World w;
      for (const char* other : kFiles) w.os.files[std::string("SCENES\\") + other] = ReadContent(other);
      w.os.files["SCENES\\" + name].assign(sound.begin(), sound.begin() + static_cast<long>(cut));
      RunResult r = w.RunFile("SCENES\\" + scene);
      if (name.find(".WDF") == std::string::npos) {
        EXPECT_NE(r.error, 0) << name << " cut at " << cut;
      }
    }
    for (size_t at = 0; at < sound.size(); at += step) {
      World w;
      for (const char* other : kFiles) w.os.files[std::string("SCENES\\") + other] = ReadContent(other);
      w.os.files["SCENES\\" + name][at] ^= 0xA5;
      w.RunFile("SCENES\\" + scene);
      uint16_t changed = 0;
      w.os.now = 5000;
      Animate(w.engine, w.os, &changed);
    }
  }
}

TEST(ContentOnDisk, ShippedScenesLoadFromTheirFolder) {
  EngineState engine;
  ASSERT_EQ(EngineInit(engine), 0);
  NativeWorldPlatform os;
  for (const char* scene : {"Ground", "TrapHouse", "Stand", "Tree", "Clay"}) {
    std::string name = ContentFolder() + scene;
    EXPECT_EQ(LoadWorldFunc(engine, os, nullptr, name.c_str(), nullptr, 0, nullptr, 0, nullptr, kRunNoBox), 0u)
        << scene;
  }
  EXPECT_EQ(engine.world.models.size(), 1u);
  EXPECT_EQ(engine.world.textures.at(4).kind, 7);
  EngineClose(engine);
}

}  // namespace
}  // namespace vk::engine::testing

namespace vk::engine::testing {
namespace {

// The shipped layouts: the front-end reads their '#' lines, and the engine runs the whole text
// as the 3D view hands it over (its '#' lines are comments to it).
//
// The colours the front-end draws with must be defined by the scene it draws into: the flight
// paths (7), a coached trap's path (5) and a shot's line after the shot (4). A drawing in an
// undefined colour fails with "Undefined colour number" and leaves its scene error behind, which
// stops every later drawing of the scene as well (the result's shot line among them).
void ExpectTheFrontEndsColours(World& world) {
  for (const uint16_t colour : {4, 5, 7}) {
    ASSERT_LT(colour, world.w().palette.size());
    EXPECT_EQ(world.w().palette[colour].defined, 1) << "colour " << colour;
  }
}

const char* const kShippedLayouts[] = {"default",
                                       "trap-starter",
                                       "testplate",
                                       "trap-american-single",
                                       "trap-american-double",
                                       "trap-american-fixed",
                                       "trap-olympic-single",
                                       "trap-universal",
                                       "trap-random-doubles",
                                       "sporting-anchors",
                                       "woodland-game",
                                       "sporting-messages",
                                       "demonstration",
                                       "training-ata",
                                       "training-dtl",
                                       "training-abt"};

std::string ShippedLayoutText(const char* name) {
  std::ifstream f(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/" + name + ".wdf", std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(ShippedLayouts, RunInTheSceneLanguage) {
  for (const char* name : kShippedLayouts) {
    SCOPED_TRACE(name);
    const std::string text = ShippedLayoutText(name);
    World world;
    const RunResult r = world.Run(text);
    EXPECT_EQ(r.error, 0) << "line " << r.line;
    EXPECT_GT(world.engine.traps.size(), 1u);
    EXPECT_TRUE(world.engine.traps.at(1).flags & kRowDefined);
    ExpectTheFrontEndsColours(world);
  }
}

// Every trap of a shipped layout can be flown in air: a trap given by measurements (its height at
// a distance, its end point) is calibrated before each flight, and one no clay can fly stops the
// target with "Flight path is impossible". A clay ends its flight on the ground; an end point
// above it after a long flight cannot be reached through the measured height. A case a quarter
// of a layout's traps: the calibrations take half a minute in all, most of it the Olympic layout's,
// and shares of the program split them.
constexpr uint32_t kTrapQuarters = 4;
class EveryShippedLayout : public ::testing::TestWithParam<std::tuple<const char*, uint32_t>> {};

TEST_P(EveryShippedLayout, EachTrapCanBeFlownInAir) {
  const auto [name, quarter] = GetParam();
  const ClayParameters clay = StandardClay();
  World world;
  ASSERT_EQ(world.Run(ShippedLayoutText(name)).error, 0) << name;
  world.engine.env.physical.gravity = 9.81f;
  world.engine.env.physical.airDensity = 1.2f;
  world.engine.env.word |= kEnvPhysical;
  for (uint32_t trap = 1; trap < world.engine.traps.size(); ++trap) {
    if (trap % kTrapQuarters != quarter || (world.engine.traps[trap].flags & kRowDefined) == 0) continue;
    EXPECT_EQ(CalibrateTrap(world.engine, trap, &clay), 0) << name << " trap " << trap;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedLayouts, EveryShippedLayout,
                         ::testing::Combine(::testing::ValuesIn(kShippedLayouts), ::testing::Range(0u, kTrapQuarters)),
                         [](const ::testing::TestParamInfo<EveryShippedLayout::ParamType>& info) {
                           std::string name = std::get<0>(info.param);
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name + "_" + std::to_string(std::get<1>(info.param));
                         });

// The world library, which the layouts the designer writes take in ("#Options uselibrary"),
// defines them as well when it is run as part of such a layout.
TEST(ShippedLayouts, TheWorldLibraryDefinesTheFrontEndsColours) {
  std::ifstream f(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/general.wlf", std::ios::binary);
  ASSERT_TRUE(f.good());
  const std::string library((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  World world;
  const RunResult r = world.Run("#Options uselibrary\r\nRGB 90, 140, 60 AS 21\r\n" + library);
  ASSERT_EQ(r.error, 0) << "line " << r.line;
  ExpectTheFrontEndsColours(world);
}

// The course designer's layouts call "InitialiseWorld" first; an empty one, with its information,
// picture and projection lines, runs with the world library after it as the 3D views load it.
TEST(ShippedLayouts, AnEmptyDesignerLayoutRunsWithTheWorldLibrary) {
  std::ifstream f(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/general.wlf", std::ios::binary);
  ASSERT_TRUE(f.good());
  const std::string library((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string layout =
      "#Version 4 \r\n#Options uselibrary, editable \r\n#Limits 0,0,0,0 \r\n#Info Practice ground\r\n"
      "#Image *,\"C:\\pics\\ground.png\"\r\nInitialiseWorld \r\n#Projection 3\r\n";
  World world;
  const RunResult r = world.Run(layout + "\r\n" + library);
  ASSERT_EQ(r.error, 0) << "line " << r.line;
  EXPECT_TRUE(world.store().objects.empty());
}

// The front-end hands the world library a shot's values as the engine's evaluated record holds
// them: the clay at impact, the pattern's centre and radius, the clay's and the charge's angles,
// then the clay's size. The pattern is drawn round its centre, the clay at its place.

// The middle of the object's bounds.
void ExpectCentredAt(const SceneObject& object, float x, float y, float z) {
  EXPECT_NEAR((object.lowest.x + object.highest.x) / 2, x, 1e-3);
  EXPECT_NEAR((object.lowest.y + object.highest.y) / 2, y, 1e-3);
  EXPECT_NEAR((object.lowest.z + object.highest.z) / 2, z, 1e-3);
}

TEST(ShippedLayouts, TheWorldLibraryDrawsTheShotsPatternAtItsCentreAndTheClayAtItsPlace) {
  std::ifstream f(std::string(VK_TEST_SOURCE_DIR) + "/../../content/Layouts4/general.wlf", std::ios::binary);
  ASSERT_TRUE(f.good());
  const std::string library((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  struct Case {
    const char* function;
    size_t values;
    bool clay;
  } cases[] = {{"DrawShot2", 15, true}, {"DrawShot", 14, true}, {"DrawGameShot", 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    World world;
    // Clay at (2, 30, 3); pattern centre (2.5, 30.2, 3.4), radius 0.6; angles far off any place.
    std::vector<float> values = {50, 2, 30, 3, 2.5f, 30.2f, 3.4f, 0.6f, -80, 170, -85, 160, 0.055f, 0.015f, 1};
    values.resize(c.values);
    const RunResult r = world.Call(library.c_str(), c.function, values, 0, nullptr, kRunNoBox | kRunSourceIsText);
    ASSERT_EQ(r.error, 0) << "line " << r.line;
    ASSERT_EQ(world.store().objects.size(), c.clay ? 2u : 1u);
    const SceneObject& pattern = world.store().objects[0];
    ExpectCentredAt(pattern, 2.5f, 30.2f, 3.4f);
    EXPECT_NEAR(pattern.highest.x - pattern.lowest.x, 1.2f, 0.05f);
    // The clay inside a pattern that broke it shows through.
    EXPECT_NE(pattern.flags & kPropTranslucent, 0u);
    EXPECT_GT(pattern.translucency, 0);
    if (!c.clay) continue;
    const SceneObject& clay = world.store().objects[1];
    ExpectCentredAt(clay, 2.0f, 30.0f, 3.0f);
    EXPECT_NEAR(clay.highest.x - clay.lowest.x, 0.11f, 0.005f);
    EXPECT_EQ(clay.flags & kPropTranslucent, 0u);
  }
}

}  // namespace
}  // namespace vk::engine::testing
