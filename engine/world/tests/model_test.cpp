// Model files, instances, posing, skinning, joints and the animation queue.
#include <cmath>
#include <string>

#include "models.h"
#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

// Writes small models into an in-memory file system, runs scene statements on them and compares
// the resulting objects, vertices and queued commands with values worked out by hand.
// Tetrahedron() covers loading, placing and textures; Arm() adds joints, keyframes, poses and
// animations small enough to compute on paper. The Models fixture stores both files, and Animation
// builds on it with instance 5 already placed. Statements such as ANIMATE, WALK and TURN queue
// commands on an instance; a test then sets the clock and calls Animate through At(), because
// queued work moves only there. Scene runs on one World add to what is there, so object numbers
// carry over from run to run.
constexpr float kHalfPi = 1.57079633f;
constexpr float kSin45 = 0.70710678f;

// A tetrahedron with its outward corner normals; one material, one part, no joints.
ModelSpec Tetrahedron() {
  // Corner order matters: each triangle runs counterclockwise seen from outside, so its cross
  // product agrees with the normal given. For (0, 2, 1) the edges are y and x, and y cross x is
  // -z.
  ModelSpec m;
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  auto tri = [](uint16_t a, uint16_t b, uint16_t c, Vec3 n) {
    return ModelSpec::Triangle{{a, b, c}, {n, n, n}, {0, 0, 1, 0, 0, 1}};
  };
  // One over the square root of three, so that the slanted face's normal (k, k, k) has length one.
  float k = 0.57735027f;
  m.triangles = {tri(0, 2, 1, {0, 0, -1}), tri(0, 1, 3, {0, -1, 0}), tri(0, 3, 2, {-1, 0, 0}), tri(1, 2, 3, {k, k, k})};
  m.materials = {{{10, 20, 30}, 0.3f, 5, "", 0}};
  m.parts = {{0, {0, 1, 2, 3}}};
  return m;
}

// Two joints: joint 0 slides along x by its translation keys, joint 1 (on joint 0, one up)
// turns about z by its rotation keys. One triangle: v0 on joint 0, v1 and v2 on joint 1.
ModelSpec Arm() {
  ModelSpec m;
  // A vertex is stored relative to its own joint, not to the model: v1 is (1, 0, 0) here but rests
  // at (1, 0, 1), because joint 1 sits one up.
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.triangles = {{{0, 1, 2}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, {0, 0, 1, 0, 0, 1}}};
  // The only part uses material 1, so a loader that always took the first material would show the
  // wrong colour index and a translucency of 0 instead of 77.
  m.materials = {{{200, 100, 50}, 0, 0, "", 0}, {{1, 1, 1}, 0, 0, "", 77}};
  // Joint 0 owns keys 0 and 1 as translations and has parent 255, meaning none. Joint 1 owns keys
  // 2 and 3 as rotations and hangs on joint 0.
  m.joints = {{{0, 0, 0}, {0, 0, 0}, 0, 0, 2, 255}, {{0, 0, 0}, {0, 0, 1}, 2, 2, 0, 0}};
  // Both tracks have keys at frames 1 and 11, so frame 6 lies exactly halfway: (6 - 1) / (11 - 1)
  // = 0.5.
  m.keys = {{1, {0, 0, 0}}, {11, {10, 0, 0}}, {1, {0, 0, 0}}, {11, {0, 0, kHalfPi}}};
  // Statements number poses from 1, and pose 0 is the rest position. Pose 1 stops on the last key,
  // pose 2 halfway, and pose 3 has frame 0, which marks it unused.
  m.poses = {{1, 11, 0, 11}, {1, 11, 0, 6}, {1, 11, 0, 0}};
  // Animation 1 takes 1000 ms, walks 2 and turns a quarter turn per cycle; 2 takes 500 ms, walks 3
  // and cannot turn; 3 starts at frame 0 and so is unused; 4 has no duration and cannot walk. The
  // fault and queue tests rely on these differences.
  m.animations = {{1, 11, 0, 1000, 2, kHalfPi}, {1, 11, 0, 500, 3, 0}, {0, 11, 0, 1000, 1, 1}, {1, 11, 0, 0, 0, 0}};
  m.vertexJoints = {0, 1, 1};
  m.parts = {{1, {0}}};
  return m;
}

class Models : public ::testing::Test {
 protected:
  // Names are stored in upper case while the scenes ask for lower case, which works because the
  // fake platform ignores case.
  void SetUp() override {
    world.os.files["TET.MDL"] = Tetrahedron().Write();
    world.os.files["ARM.MDL"] = Arm().Write();
  }
  // Vertex k of the instance's (or a static copy's) first object.
  Vec3 V(size_t object, size_t k) { return world.vertex(object, k); }
  World world;
};

TEST_F(Models, StaticCopyIsOrdinaryGeometry) {
  ASSERT_EQ(world.Run("MODEL \"tet\"").error, 0);
  ASSERT_EQ(world.store().objects.size(), 1u);
  const SceneObject& o = world.object(0);
  EXPECT_EQ(o.faceCount, 4u);
  EXPECT_EQ(o.vertexCount, 12u);  // three new corners per triangle
  // The top bit says that the rest is an index into modelPalette, not into the ordinary colours;
  // index 0 is the tetrahedron's one material.
  EXPECT_EQ(o.colour, 0x80000000u);
  EXPECT_EQ(o.modelInstance, -1);
  EXPECT_EQ(o.flags & kObjectModelInstance, 0u);
  ASSERT_EQ(world.w().modelPalette.size(), 1u);
  EXPECT_EQ(world.w().modelPalette[0].material.green, 20);
  EXPECT_FLOAT_EQ(world.w().modelPalette[0].material.specular, 0.3f);
  // A static copy takes no instance slot, so slot 0 stays free and nothing can later pose or
  // delete the copy.
  EXPECT_EQ(world.w().instances[0].state, kInstanceFree);
  const Vec3 normals[4] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {0.57735027f, 0.57735027f, 0.57735027f}};
  for (int f = 0; f < 4; ++f) EXPECT_TRUE(Near(world.face(0, f).normal, normals[f])) << f;
  EXPECT_TRUE(Near(world.store().normals[o.firstVertex], {0, 0, -1}));

  ASSERT_EQ(world.Run("MODEL 0, \"TET\"").error, 0);  // instance 0 is a static copy too
  // Reads are counted under the name as the loader asked for it, so the first spelling has one
  // read and the second has no entry.
  EXPECT_EQ(world.os.reads["tet.MDL"], 1);
  EXPECT_EQ(world.os.reads.count("TET.MDL"), 0u);  // the same file: loaded once
  EXPECT_EQ(world.w().models.size(), 1u);
  EXPECT_EQ(world.object(1).modelInstance, -1);
}

// A positive heading turns clockwise seen from above. When two numbers follow the position they
// are a direction, and the model's -y side ends up facing it: (1, 0) equals heading -90, and (0,
// 1) equals 180. In the last case later statements act on top of earlier ones, so (1, 0, 0) is
// moved to (1, 0, 5) and then doubled to (2, 0, 10).
TEST_F(Models, InstancesArePlacedAndHeaded) {
  struct Case {
    const char* scene;
    Vec3 corner1;  // where the tetrahedron's corner (1, 0, 0) goes
  } cases[] = {
      {"MODEL 5, \"tet\", 0, 1, 2, 3", {2, 2, 3}},
      {"MODEL 5, \"tet\", 0, 1, 2, 3, 90", {1, 1, 3}},  // heading 90 turns x to -y
      {"MODEL 5, \"tet\", 0, 0, 0, 0, -90", {0, 1, 0}},
      {"MODEL 5, \"tet\", 0, 0, 0, 0, 1, 0", {0, 1, 0}},  // the heading of direction (1, 0)
      {"MODEL 5, \"tet\", 0, 0, 0, 0, 0, 1", {-1, 0, 0}},
      {"MOVE 0, 0, 5: SCALE 2: MODEL 5, \"tet\"", {2, 0, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World w;
    w.os.files["TET.MDL"] = Tetrahedron().Write();
    ASSERT_EQ(w.Run(c.scene).error, 0);
    const SceneObject& o = w.object(0);
    EXPECT_EQ(o.modelInstance, 5);
    EXPECT_NE(o.flags & kObjectModelInstance, 0u);
    EXPECT_EQ(w.w().instances.at(5).state, kInstanceShown);
    // Triangle 1 is (v0, v1, v3): its second corner is v1.
    EXPECT_TRUE(Near(w.vertex(0, 4), c.corner1));
  }
}

// Scaling one axis by -1 reverses the sense in which corners run, so a normal taken from the
// corners would point inward unless the placement allows for it. The instance records the
// mirroring in its mirrored field.
TEST_F(Models, MirroredPlacementKeepsTrianglesOutward) {
  ASSERT_EQ(world.Run("SCALEX -1: MODEL 5, \"tet\"").error, 0);
  const SceneObject& o = world.object(0);
  EXPECT_TRUE(Near(o.lowest, {-1, 0, 0}));
  // The mean of the four mirrored corners. It lies inside the solid, so an outward normal has a
  // positive dot product with the way from here to its face's centre.
  Vec3 centre{-0.25f, 0.25f, 0.25f};
  const SceneStore& s = world.store();
  for (uint32_t f = 0; f < o.faceCount; ++f) {
    const SceneFace& face = s.faces[o.firstFace + f];
    Vec3 c = (s.vertices[s.indices[face.firstIndex]] + s.vertices[s.indices[face.firstIndex + 1]] +
              s.vertices[s.indices[face.firstIndex + 2]]) *
             (1.0f / 3);
    EXPECT_GT(Dot(face.normal, c - centre), 0) << f;
  }
  EXPECT_EQ(world.w().instances[5].mirrored, 1);
}

// MODEL sets its own colour, translucency and flags while it builds, and the FACE after it must
// see the scene's settings again.
TEST_F(Models, DrawingStateIsKeptAcrossTheStatement) {
  ASSERT_EQ(world.Run("SET BACKGROUND ON: TRANSLUCENT 0.5: MODEL 3, \"arm\": FACE 0,0,0, 1,0,0, 0,1,0").error, 0);
  const SceneObject& model = world.object(0);
  EXPECT_EQ(model.flags & kPropBackground, 0u);  // instances are not background
  EXPECT_EQ(model.translucency, 77);             // the material's
  EXPECT_NE(model.flags & kPropTranslucent, 0u);
  EXPECT_EQ(model.colour, 0x80000001u);
  const SceneObject& face = world.object(1);
  EXPECT_NE(face.flags & kPropBackground, 0u);
  // Half of 255 is 127.5, cut down to 127.
  EXPECT_EQ(face.translucency, 127);
  EXPECT_EQ(face.colour, 1u);
}

TEST_F(Models, ReplacingAndDeletingInstances) {
  ASSERT_EQ(world.Run("MODEL 5, \"tet\": MODEL 6, \"arm\": MOVE 0, 0, 9: CUBE").error, 0);
  ASSERT_EQ(world.Run("MODEL 5, \"arm\"").error, 0);  // replaces instance 5
  // Still three objects: the old instance's object goes when the new one arrives. The arm's three
  // vertices show that the tetrahedron's twelve are no longer the instance's.
  EXPECT_EQ(world.store().objects.size(), 3u);
  EXPECT_EQ(world.w().instances[5].vertexCount, 3u);
  ASSERT_EQ(world.Run("DELETEMODEL 5").error, 0);
  EXPECT_EQ(world.w().instances[5].state, kInstanceFree);
  ASSERT_EQ(world.store().objects.size(), 2u);
  EXPECT_EQ(world.object(0).modelInstance, 6);
  // Removing an object closes the gap, so instance 6 must have its stored object number moved
  // along, or later poses would write to some other object.
  EXPECT_EQ(world.w().instances[6].firstObject, 0u);
  EXPECT_TRUE(Near(world.object(1).lowest, {0, 0, 9}));  // the cube kept its corners
  EXPECT_EQ(world.Run("POSE 5, 1").error, kErrUndefinedModel);
}

TEST_F(Models, PosesInterpolateTheKeyframes) {
  // For frame 11, v1 is (1, 0, 0) on joint 1: a quarter turn gives (0, 1, 0), the joint's offset
  // (0, 1, 1), and joint 0's slide (10, 1, 1). Halfway the turn is 45 degrees and the slide 5,
  // which gives (5 + kSin45, kSin45, 1).
  struct Case {
    int pose;
    Vec3 v0, v1, v2;
  } cases[] = {
      {0, {0, 0, 0}, {1, 0, 1}, {0, 1, 1}},                              // rest
      {1, {10, 0, 0}, {10, 1, 1}, {9, 0, 1}},                            // frame 11: exact keyframes
      {2, {5, 0, 0}, {5 + kSin45, kSin45, 1}, {5 - kSin45, kSin45, 1}},  // frame 6: halfway
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pose);
    // A new World per case, so no pose can profit from the one before it.
    World w;
    w.os.files["ARM.MDL"] = Arm().Write();
    ASSERT_EQ(w.Run("MODEL 5, \"arm\", " + std::to_string(c.pose)).error, 0);
    EXPECT_TRUE(Near(w.vertex(0, 0), c.v0, 1e-4f));
    EXPECT_TRUE(Near(w.vertex(0, 1), c.v1, 1e-4f));
    EXPECT_TRUE(Near(w.vertex(0, 2), c.v2, 1e-4f));
  }
}

TEST_F(Models, TranslationKeysFollowACatmullRomCurve) {
  ModelSpec m = Arm();
  // Frames 3 and 6 lie at 0.2 and 0.5 between the keys. Only the first tells the curve from a
  // straight line: it gives 1.52 where a line gives 2, while both give 5 at the middle.
  m.poses = {{1, 11, 0, 3}, {1, 11, 0, 6}};
  world.os.files["CURVE.MDL"] = m.Write();
  // Ends taken as their own neighbours: p(f) = 10 (3 f^2 - 2 f^3) / 2 ... at f = 0.2 and 0.5.
  auto curve = [](float f) { return (10 * f + 30 * f * f - 20 * f * f * f) / 2; };
  ASSERT_EQ(world.Run("MODEL 5, \"curve\", 1: MODEL 6, \"curve\", 2").error, 0);
  EXPECT_NEAR(world.vertex(0, 0).x, curve(0.2f), 1e-4);
  EXPECT_NEAR(world.vertex(1, 0).x, curve(0.5f), 1e-4);
}

// The two keys hold the same angles, so a pose on a key and one between the keys must agree. A
// different order of the axes in either path, or a slip in the conversion to quaternions, would
// part them from the product written out below.
TEST_F(Models, QuaternionPathMatchesTheKeyframeRotation) {
  ModelSpec m;
  m.vertices = {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}};
  m.triangles = {{{0, 1, 2}, {}, {}}};
  m.materials = {{{1, 1, 1}, 0, 0, "", 0}};
  const Vec3 angles{0.3f, 0.5f, 0.7f};
  m.joints = {{{0, 0, 0}, {0, 0, 0}, 0, 2, 0, 255}};
  m.keys = {{1, angles}, {11, angles}};
  m.poses = {{1, 11, 0, 1}, {1, 11, 0, 6}};
  m.vertexJoints = {0, 0, 0};
  m.parts = {{0, {0}}};
  world.os.files["TWIST.MDL"] = m.Write();
  ASSERT_EQ(world.Run("MODEL 5, \"twist\", 1: MODEL 6, \"twist\", 2").error, 0);
  // Ry(0.5) Rz(0.7) Rx(0.3) applied to (1, 2, 3), written out.
  Vec3 p{1, 2, 3};
  float c = std::cos(angles.x), s = std::sin(angles.x);
  // The order is x, then z, then y. Each step needs the finished result of the one before, since
  // rotations about different axes do not commute.
  p = {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
  c = std::cos(angles.z), s = std::sin(angles.z);
  p = {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
  c = std::cos(angles.y), s = std::sin(angles.y);
  p = {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
  EXPECT_TRUE(Near(world.vertex(0, 0), p, 1e-5f));
  EXPECT_TRUE(Near(world.vertex(1, 0), p, 1e-5f));
}

// Instance 5 starts in pose 1, with joint 0 slid to x = 10. MoveJoints drops that pose, so v0
// returns to the origin and only the listed joints are turned.
TEST_F(Models, MoveJointsTurnsListedJointsFromRest) {
  ASSERT_EQ(world.Run("MODEL 5, \"arm\", 1: MODEL 7, \"tet\"").error, 0);
  WorldState& w = world.w();
  const uint16_t joint1[] = {1};
  // Three angles per listed joint, in radians; MoveJoint below takes one angle about z in degrees.
  const float quarter[] = {0, 0, kHalfPi};
  ASSERT_EQ(MoveJoints(w, 5, 1, joint1, quarter), 0);
  EXPECT_TRUE(Near(world.vertex(0, 0), {0, 0, 0}, 1e-5f));
  EXPECT_TRUE(Near(world.vertex(0, 1), {0, 1, 1}, 1e-5f));
  // With a count of zero the arrays are not needed, and the instance goes back to rest.
  ASSERT_EQ(MoveJoints(w, 5, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(Near(world.vertex(0, 1), {1, 0, 1}, 1e-5f));
  ASSERT_EQ(MoveJoint(w, 5, 1, -90), 0);
  EXPECT_TRUE(Near(world.vertex(0, 1), {0, -1, 1}, 1e-5f));

  // Instance 0 is refused as a value, 99 and the unused 6 as undefined. A null joint list is an
  // error only when the count is not zero.
  struct Case {
    uint32_t instance;
    uint16_t count;
    const uint16_t* joints;
    uint16_t error;
  } faults[] = {
      {0, 0, nullptr, kErrInvalidModelValue},
      {99, 0, nullptr, kErrUndefinedModel},
      {6, 0, nullptr, kErrUndefinedModel},
      {5, 1, nullptr, kErrInvalidModelValue},
  };
  for (const auto& f : faults) EXPECT_EQ(MoveJoints(w, f.instance, f.count, f.joints, quarter), f.error);
  // Joints are numbered from 0, so the arm's two are 0 and 1, and 2 is the first number beyond.
  const uint16_t beyond[] = {2};
  EXPECT_EQ(MoveJoints(w, 5, 1, beyond, quarter), kErrInvalidModelValue);
  EXPECT_EQ(MoveJoint(w, 5, 2, 10), kErrInvalidModelValue);
  EXPECT_EQ(MoveJoint(w, 7, 0, 10), kErrInvalidModelValue);  // a model without joints
  EXPECT_TRUE(Near(world.vertex(0, 1), {0, -1, 1}, 1e-5f));  // refusals change nothing
}

TEST_F(Models, TexturedMaterials) {
  ModelSpec m = Tetrahedron();
  m.materials[0].texture = "skin";
  world.os.files["C:\\M\\SKIN1.MDL"] = m.Write();
  world.os.files["C:\\M\\SKIN2.MDL"] = m.Write();
  world.os.files["C:\\M\\skin.TEX"] = TextureFile(7, 2, 2);
  // The models and their texture are named without a folder and are found beside the scene file.
  world.os.Put("C:\\M\\S.WDF", "MODEL \"skin1\": MODEL \"skin2\"");
  ASSERT_EQ(world.RunFile("C:\\M\\S").error, 0);
  EXPECT_EQ(world.os.reads["C:\\M\\skin.TEX"], 1);  // shared by both models
  // One palette entry for each model's material, though both use the same texture slot.
  ASSERT_EQ(world.w().modelPalette.size(), 2u);
  const ModelMaterial& mm = world.w().modelPalette[0];
  EXPECT_EQ(mm.textureSlot, 1u);
  // A textured material turns white in place of the file's (10, 20, 30), where the plain one
  // further down keeps its red of 10.
  EXPECT_EQ(mm.material.red, 255);
  EXPECT_EQ(mm.material.defined, 0);
  EXPECT_EQ(world.object(0).texture, 1u);
  EXPECT_NE(world.object(0).flags & kPropTexture, 0u);
  // The file stores u and v in pairs, corner by corner, so the second corner of 0, 0, 1, 0, 0, 1
  // has u = 1.
  EXPECT_EQ(world.store().texCoords[world.object(0).firstVertex + 1].u, 1);

  World off;
  // With the setting off the texture is not even looked for, and the material stays plain.
  off.engine.setup.TextureModels = 0;
  off.os.files["SKIN.MDL"] = m.Write();
  ASSERT_EQ(off.Run("MODEL \"skin\"").error, 0);
  EXPECT_EQ(off.w().modelPalette[0].textureSlot, 0u);
  EXPECT_EQ(off.os.reads.count("skin.TEX"), 0u);

  World missing;
  missing.os.files["SKIN.MDL"] = m.Write();
  ASSERT_EQ(missing.Run("MODEL \"skin\"").error, 0);  // an absent texture leaves it plain
  EXPECT_EQ(missing.w().modelPalette[0].textureSlot, 0u);
  EXPECT_EQ(missing.w().modelPalette[0].material.red, 10);

  World corrupt;
  corrupt.os.files["SKIN.MDL"] = m.Write();
  // Three bytes too many for the size in its header. A texture that cannot be opened is tolerated,
  // but a damaged one fails the statement, and the model must not stay in the list.
  corrupt.os.files["skin.TEX"] = TextureFile(7, 2, 2, 0, 3);
  EXPECT_EQ(corrupt.Run("MODEL \"skin\"").error, kErrTextureCorrupt);
  EXPECT_TRUE(corrupt.w().models.empty());
}

// Damaged files: every count and every number that indexes something is checked.
TEST_F(Models, DamagedFilesAreRefused) {
  // Starts from a sound arm for each change, so a refusal can come only from the one field that
  // was altered.
  auto with = [](auto change) {
    ModelSpec m = Arm();
    change(m);
    return m.Write();
  };
  std::vector<uint8_t> good = Arm().Write();
  // The 32 bytes are the header alone, whose counts then promise data that is not there. The arm
  // has 4 keys, so joint 1 with 3 rotations from key 2 would reach 5. A first key of 0xFFFFFFFF
  // plus 2 wraps to 1 in 32 bits, so a plain sum would pass the check. Joint 255 is no fault: it
  // ties a vertex to the instance itself.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint16_t error;
  } cases[] = {
      {"sound", good, 0},
      {"32 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 32), kErrModelCorrupt},
      {"wrong magic",
       [&] {
         auto f = good;
         f[1] = 'X';
         return f;
       }(),
       kErrModelCorrupt},
      {"version 1", with([](ModelSpec& m) { m.version = 1; }), kErrModelVersion},
      {"cut in the keyframes", std::vector<uint8_t>(good.begin(), good.begin() + 300), kErrModelCorrupt},
      {"cut in the parts", std::vector<uint8_t>(good.begin(), good.end() - 3), kErrModelCorrupt},
      {"part without its triangles", std::vector<uint8_t>(good.begin(), good.end() - 1), kErrModelCorrupt},
      {"part material beyond the materials", with([](ModelSpec& m) { m.parts[0].material = 2; }), kErrModelCorrupt},
      {"part triangle beyond the triangles", with([](ModelSpec& m) { m.parts[0].triangles = {1}; }), kErrModelCorrupt},
      {"corner beyond the vertices", with([](ModelSpec& m) { m.triangles[0].v[2] = 3; }), kErrModelCorrupt},
      {"keyframe range beyond the keyframes", with([](ModelSpec& m) { m.joints[1].rotations = 3; }), kErrModelCorrupt},
      {"first keyframe beyond", with([](ModelSpec& m) { m.joints[0].firstKey = 0xFFFFFFFF; }), kErrModelCorrupt},
      {"parent beyond the joints", with([](ModelSpec& m) { m.joints[1].parent = 2; }), kErrModelCorrupt},
      {"vertex joint beyond the joints", with([](ModelSpec& m) { m.vertexJoints[2] = 7; }), kErrModelCorrupt},
      {"vertex on the instance itself", with([](ModelSpec& m) { m.vertexJoints[2] = 255; }), 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.os.files["BAD.MDL"] = c.file;
    EXPECT_EQ(w.Run("MODEL 5, \"bad\", 1").error, c.error);
    // A refused file leaves neither a loaded model nor an object behind.
    EXPECT_EQ(w.w().models.size(), c.error == 0 ? 1u : 0u);
    EXPECT_EQ(w.store().objects.size(), c.error == 0 ? 1u : 0u);
  }
}

TEST_F(Models, StatementFaults) {
  // Many rows depend on the arm's tables: pose 4 and animation 5 lie past the end, animation 2 has
  // no turn and animation 4 no walk. WALK takes the target, then start and stop animations, then a
  // turning one, so the 9 names a start animation that does not exist. A repeat count of 65536 is
  // one more than 16 bits hold.
  struct Case {
    const char* scene;
    uint16_t error;
  } cases[] = {
      {"MODEL \"\"", kErrInvalidModelName},
      {"MODEL -1, \"tet\"", kErrInvalidModelValue},
      {"MODEL 3 \"tet\"", kErrInvalidQuotedString},
      {"MODEL 3, \"\"", kErrInvalidModelName},
      {"MODEL \"nothing\"", kErrModelOpen},
      {"MODEL \"arm\", 4", kErrInvalidPose},
      {"MODEL \"arm\", 3", kErrInvalidPose},  // pose frame 0: unused
      {"MODEL \"arm\", -1", kErrInvalidPose},
      {"MODEL \"arm\", 1, 2, 3", kErrExpectingComma},
      {"MODEL \"arm\", 1 AS", kErrExpectingComma},
      {"MODEL 5, \"arm\": POSE 5, 4", kErrInvalidPose},
      {"MODEL 5, \"arm\": POSE 0, 1", kErrInvalidModelValue},
      {"MODEL 5, \"arm\": POSE 99, 1", kErrUndefinedModel},
      {"MODEL 5, \"arm\": POSE 4, 1", kErrUndefinedModel},
      {"MODEL 5, \"arm\": POSE 5 1", kErrInvalidNumericValue},
      {"MODEL 5, \"arm\": ANIMATE 5, 3", kErrInvalidAnimation},  // start frame 0: unused
      {"MODEL 5, \"arm\": ANIMATE 5, 5", kErrInvalidAnimation},
      {"MODEL 5, \"arm\": ANIM 5, 1, 0", kErrInvalidRepeatCount},
      {"MODEL 5, \"arm\": ANIM 5, 1, 65536", kErrInvalidRepeatCount},
      {"MODEL 5, \"arm\": PAUSE 5, 0", kErrInvalidPause},
      {"MODEL 5, \"arm\": TURN 5, 2, 90", kErrCannotTurn},
      {"MODEL 5, \"arm\": WALK 5, 4, 1, 0, 0", kErrCannotWalk},
      {"MODEL 5, \"arm\": WALK 5, 1, 1, 0", kErrExpectingComma},
      {"MODEL 5, \"arm\": WALK 5, 1, 1, 0, 0, 9", kErrInvalidAnimation},
      {"MODEL 5, \"arm\": WALK 5, 1, 1, 0, 0, 0, 0, 2", kErrCannotTurn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World w;
    w.os.files["TET.MDL"] = Tetrahedron().Write();
    w.os.files["ARM.MDL"] = Arm().Write();
    EXPECT_EQ(w.Run(c.scene).error, c.error);
    // The slot list may be too short to hold instance 5 when the fault comes early. Where the slot
    // exists, the refused statement must have queued nothing; 0 means an empty queue.
    if (w.w().instances.size() > 5) {
      EXPECT_EQ(w.w().instances[5].firstCommand, 0u);
    }
  }
}

class Animation : public Models {
 protected:
  void SetUp() override {
    // The base class stores the model files, so it has to run before the MODEL statement.
    Models::SetUp();
    ASSERT_EQ(world.Run("MODEL 5, \"arm\"").error, 0);
  }
  // VKAnimate at the given time: whether anything changed.
  bool At(uint32_t now) {
    world.os.now = now;
    // Neither 0 nor 1, so an Animate that leaves the result unset is not taken for a change.
    uint16_t changed = 7;
    EXPECT_EQ(Animate(world.engine, world.os, &changed), 0);
    return changed == 1;
  }
  size_t Queued() {
    size_t n = 0;
    // Commands are linked by their index in one shared list, and index 0 ends a queue.
    for (uint32_t c = world.w().instances[5].firstCommand; c != 0; c = world.w().commands[c].next) ++n;
    return n;
  }
};

// A cycle is 1000 ms over frames 1 to 11, so 500 ms into it is frame 6. Three cycles end at 4000,
// where taking the time modulo the cycle would give frame 1 again; the figure has to stop on frame
// 11.
TEST_F(Animation, RepeatsAndEndsExactlyOnTheEndFrame) {
  ASSERT_EQ(world.Run("ANIMATE 5, 1, 3").error, 0);
  EXPECT_EQ(Queued(), 1u);
  EXPECT_TRUE(At(1000));  // starts: frame 1
  EXPECT_TRUE(Near(V(0, 1), {1, 0, 1}, 1e-4f));
  EXPECT_TRUE(world.w().instances[5].animating);
  EXPECT_TRUE(At(1500));  // half a cycle: frame 6
  EXPECT_TRUE(Near(V(0, 1), {5 + kSin45, kSin45, 1}, 1e-4f));
  EXPECT_TRUE(At(2500));  // the second cycle, halfway again
  EXPECT_TRUE(Near(V(0, 1), {5 + kSin45, kSin45, 1}, 1e-4f));
  EXPECT_TRUE(At(4000));  // three seconds: the end frame
  EXPECT_TRUE(Near(V(0, 1), {10, 1, 1}, 1e-4f));
  EXPECT_EQ(Queued(), 0u);
  EXPECT_FALSE(world.w().instances[5].animating);
  EXPECT_FALSE(At(5000));  // nothing queued: no change
}

// A pose on an idle instance acts within the statement; behind an animation it is queued. The call
// that ends the animation leaves the pose to the next call, which is why 2000 and 2001 are
// separate steps.
TEST_F(Animation, PoseWaitsItsTurnOnABusyInstance) {
  ASSERT_EQ(world.Run("POSE 5, 1").error, 0);  // idle: at once
  EXPECT_TRUE(Near(V(0, 1), {10, 1, 1}, 1e-4f));
  ASSERT_EQ(world.Run("ANIMATE 5, 1: POSE 5, 2, 0, 0, 3").error, 0);
  EXPECT_EQ(Queued(), 2u);
  EXPECT_TRUE(Near(V(0, 1), {10, 1, 1}, 1e-4f));  // nothing moves before the clock
  At(1000);
  At(2000);  // the animation ends
  EXPECT_EQ(Queued(), 1u);
  EXPECT_TRUE(At(2001));  // then the pose, moved up 3
  EXPECT_TRUE(Near(V(0, 1), {5 + kSin45, kSin45, 4}, 1e-4f));
  EXPECT_EQ(Queued(), 0u);
}

// SHOW acts at once on an idle instance but waits behind a pause. The 500 ms from 1000 are over at
// 1500; that call only removes the pause, and the instance appears on the next.
TEST_F(Animation, PausesAndShows) {
  ASSERT_EQ(world.Run("SHOW 5, 0").error, 0);
  EXPECT_EQ(world.w().instances[5].state, kInstanceHidden);
  ASSERT_EQ(world.Run("PAUSE 5, 500: SHOW 5, 1").error, 0);
  EXPECT_FALSE(At(1000));
  EXPECT_FALSE(At(1499));
  EXPECT_EQ(Queued(), 2u);
  EXPECT_FALSE(At(1500));  // the pause ends without a change
  EXPECT_EQ(Queued(), 1u);
  EXPECT_TRUE(At(1501));
  EXPECT_EQ(world.w().instances[5].state, kInstanceShown);
}

// Stored headings are radians in the opposite sense to the statement's degrees: 350 is held as 10
// degrees and the target 10 as 350. Going from 10 by -20 gives -10, brought back into the circle
// as 350.
TEST_F(Animation, TurnTakesTheShortWay) {
  ASSERT_EQ(world.Run("MODEL 5, \"arm\", 0, 0, 0, 0, 350: TURN 5, 1, 10").error, 0);
  ASSERT_EQ(Queued(), 1u);
  const ModelCommand& c = world.w().commands[world.w().instances[5].firstCommand];
  EXPECT_NEAR(c.headingChange, -20 * 0.017453292f, 1e-5);  // 20 degrees, not 340
  // Twenty degrees are less than one cycle's ninety, and part of a cycle still needs a whole one.
  EXPECT_EQ(c.repeat, 1);                                  // a quarter turn per cycle
  At(1000);
  At(2000);
  EXPECT_NEAR(world.w().instances[5].heading, 350 * 0.017453292f, 1e-5);
  // Joint 0 ends the cycle 10 along the figure's x, turned with the figure to -10 degrees.
  EXPECT_TRUE(Near(V(0, 0), {10 * std::cos(0.17453292f), -10 * std::sin(0.17453292f), 0}, 1e-4f));
}

// Ten metres at 2 per cycle make five cycles, 5000 ms in all. The instance's position and the
// joint's own slide add up: 5 + 5 at half time, 10 + 10 at the end. No turning animation is given,
// so the heading stays 0 and both run along x.
TEST_F(Animation, WalkingInterpolatesThePosition) {
  ASSERT_EQ(world.Run("WALK 5, 1, 10, 0, 0").error, 0);
  ASSERT_EQ(Queued(), 1u);
  EXPECT_EQ(world.w().commands[world.w().instances[5].firstCommand].repeat, 5);  // 2 m a cycle
  At(1000);
  At(3500);  // halfway: the figure at 5 m, its joint 0 halfway through a cycle
  EXPECT_TRUE(Near(V(0, 0), {10, 0, 0}, 1e-3f));
  At(6000);
  EXPECT_TRUE(Near(world.w().instances[5].position, {10, 0, 0}));
  EXPECT_TRUE(Near(V(0, 0), {20, 0, 0}, 1e-3f));
}

// The start and stop animations cover 3 each, 6 together, more than the 4 to go. No distance is
// left for walking cycles, and the two share the way equally, ending at 2 and 4.
TEST_F(Animation, ShortWalkQueuesNoWalkingCycles) {
  ASSERT_EQ(world.Run("WALK 5, 1, 4, 0, 0, 2, 2").error, 0);
  ASSERT_EQ(Queued(), 2u);
  const auto& commands = world.w().commands;
  const ModelCommand& start = commands[world.w().instances[5].firstCommand];
  const ModelCommand& stop = commands[start.next];
  EXPECT_EQ(start.action.frameOrDuration, 500);  // the start and stop animation, not the walk
  EXPECT_EQ(stop.action.frameOrDuration, 500);
  EXPECT_TRUE(Near(start.position, {2, 0, 0}));
  EXPECT_TRUE(Near(stop.position, {4, 0, 0}));
  // The instance keeps the end of its queued route apart from its present position, which has not
  // moved yet.
  EXPECT_TRUE(Near(world.w().instances[5].targetPosition, {4, 0, 0}));
}

// Animation 4 has a duration of 0, so there is no fraction of a cycle to compute; both repeats are
// over in the first call, which shows the end frame.
TEST_F(Animation, CycleWithoutLengthEndsAtOnce) {
  ASSERT_EQ(world.Run("ANIMATE 5, 4, 2").error, 0);
  EXPECT_TRUE(At(1000));
  EXPECT_EQ(Queued(), 0u);
  EXPECT_TRUE(Near(V(0, 1), {10, 1, 1}, 1e-4f));
}

TEST_F(Animation, DeletingAnInstanceDropsItsQueue) {
  ASSERT_EQ(world.Run("ANIMATE 5, 1, 3: PAUSE 5, 100: DELETEMODEL 5").error, 0);
  // A kindFlags of 0 marks a free entry, so both commands have gone back to the shared list.
  for (const ModelCommand& c : world.w().commands) EXPECT_EQ(c.kindFlags, 0);
  EXPECT_FALSE(At(1000));
}

}  // namespace
}  // namespace vk::engine::testing
