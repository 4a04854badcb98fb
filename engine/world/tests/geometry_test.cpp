// The scene store as the geometry and transformation statements fill it: counts, placed
// vertices, face and vertex normals, computed here from the shapes' own definitions.
#include <cmath>
#include <string>

#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

constexpr float kS = 0.70710678f;  // sin 45

// Every face of a closed object faces away from the object's centre.
::testing::AssertionResult Outward(World& world, size_t object) {
  const SceneObject& o = world.object(object);
  // The centre is the middle of the object's box, so this check suits convex solids. A flat object
  // fails it even with a correct normal: its face centre lies in the same plane as the box centre,
  // and the dot product is 0.
  Vec3 centre = (o.lowest + o.highest) * 0.5f;
  const SceneStore& s = world.store();
  for (uint32_t f = 0; f < o.faceCount; ++f) {
    const SceneFace& face = s.faces[o.firstFace + f];
    // Fewer than three indices enclose no area. Skipping them also keeps the division by
    // indexCount below from dividing by zero.
    if (face.indexCount < 3) continue;
    Vec3 c{};
    // The sum runs over indices, so corners shared by two triangles of a face count twice. The
    // result is still a point inside a convex face. For the cube's first face the six corners add
    // up to (3, 0, 3), which gives (0.5, 0, 0.5); less the centre (0.5, 0.5, 0.5) that is (0,
    // -0.5, 0), and the normal (0, -1, 0) yields 0.5.
    for (uint32_t k = 0; k < face.indexCount; ++k) c = c + s.vertices[s.indices[face.firstIndex + k]];
    c = c * (1.0f / static_cast<float>(face.indexCount));
    // Written as a negated "greater than" so that a NaN normal fails too, as does a zero one.
    if (!(Dot(face.normal, c - centre) > 0)) return ::testing::AssertionFailure() << "face " << f << " faces inwards";
  }
  return ::testing::AssertionSuccess();
}

// Expected totals of the whole store after one scene. Indices count triangulated faces: one of n
// corners takes 3 * (n - 2), so the cube's six squares need 6 * 6 = 36. A line keeps one index for
// each point instead.
struct CountCase {
  const char* scene;
  size_t objects, faces, vertices, indices;
};

// The sphere rows follow from an octahedron whose faces split in four at each level of detail: 8 *
// 4^5 = 8192 faces at level 5. Each of the four triangles that become quadrilaterals adds one
// triangle, hence the extra 4 * 3 indices. The cone rows differ in their apex: it is stored once
// per side, giving 4 + 4 vertices, unless the option 4 or "SET SMOOTH OFF" makes the sides share
// it, giving 5.
TEST(Geometry, ObjectCounts) {
  const CountCase cases[] = {
      {"CUBE", 1, 6, 8, 36},
      {"FACE 0,0,0, 1,0,0, 1,1,0, 0,1,0", 1, 1, 4, 6},
      {"LINE 0,0,0, 1,0,0, 1,1,0", 1, 1, 3, 3},
      {"SPHERE 0, 1, 0", 1, 5, 5, 12 + 6},
      // Cut at the bottom pole, the four triangles around it become quadrilaterals.
      {"SPHERE -1, 0, 0", 1, 8, 6, 8 * 3 + 4 * 3},
      {"SPHERE -1, 0, 1", 1, 32, 18, 32 * 3 + 4 * 3},
      {"SPHERE -1, 0, 5", 1, 8192, 4098, 8192 * 3 + 4 * 3},
      {"CYLINDER 4, 1, 1, 1", 1, 6, 8, 4 * 6 + 2 * 6},
      {"PRISM 5, 0.5, 0, 0", 1, 5, 10, 5 * 6},
      {"CONE 4, 1", 1, 5, 8, 4 * 3 + 6},
      {"CONE 4, 1, 4", 1, 5, 5, 4 * 3 + 6},
      {"SET SMOOTH OFF: CONE 4, 0", 1, 4, 5, 4 * 3},
      {"POLYGON 6", 1, 1, 6, 12},
      {"MESH 2, 3", 1, 12, 12, 36},
      {"CUBE: CUBE", 2, 12, 16, 72},
      {"FACE 0,0,0, 1,0,0, 0,1,0: FACE 0,0,0, 1,0,0, 0,1,0", 2, 2, 6, 6},
      {"{ FACE 0,0,0, 1,0,0, 0,1,0 }", 1, 1, 3, 3},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    ASSERT_EQ(world.Run(c.scene).error, 0);
    EXPECT_EQ(world.store().objects.size(), c.objects);
    EXPECT_EQ(world.store().faces.size(), c.faces);
    EXPECT_EQ(world.store().vertices.size(), c.vertices);
    EXPECT_EQ(world.store().indices.size(), c.indices);
    // Normals and texture coordinates run parallel to the vertices, so one index addresses all
    // three arrays. They must stay equally long even in scenes that say nothing about texture.
    EXPECT_EQ(world.store().normals.size(), c.vertices);
    EXPECT_EQ(world.store().texCoords.size(), c.vertices);
  }
}

TEST(Geometry, CubeCornersNormalsAndBox) {
  World world;
  ASSERT_EQ(world.Run("CUBE").error, 0);
  // The order matters as much as the values: the four sides come first, then the top, then the
  // bottom.
  const Vec3 normals[6] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) EXPECT_TRUE(Near(world.face(0, f).normal, normals[f])) << "face " << f;
  EXPECT_TRUE(Near(world.object(0).lowest, {0, 0, 0}));
  EXPECT_TRUE(Near(world.object(0).highest, {1, 1, 1}));
  // The first face's corners, as stated, make the first two triangles as a fan.
  const SceneStore& s = world.store();
  const SceneFace& f0 = world.face(0, 0);
  // Corners 0, 1, 2 and then 0, 2, 3: a square's fan starts both triangles at its first corner,
  // which makes 2 * 3 = 6 indices.
  const Vec3 fan[6] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  ASSERT_EQ(f0.indexCount, 6u);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(Near(s.vertices[s.indices[f0.firstIndex + k]], fan[k])) << k;
  EXPECT_TRUE(Outward(world, 0));
}

// Where the drawing state puts the first corner of a face, and which way the face looks.
struct PlacementCase {
  // Statements run before a face with the corners (0,0,0), (1,0,0) and (0,1,0). Its first corner
  // is the origin, so firstCorner shows just the translation that results, while turns and
  // mirrorings show in the normal.
  const char* transforms;
  Vec3 firstCorner;
  Vec3 normal;
};

// A mirroring state has to turn the normal computed from the placed corners around. "SCALEX -1"
// puts them at (0,0,0), (-1,0,0), (0,1,0), whose cross product points to -z, yet +z is expected.
// "SCALE -1" gives a cross product towards +z and the expected normal is -z. The saved states test
// order as well: "PREAPPLY" lets the stored turn act before the move and leaves (1, 0, 0),
// "POSTAPPLY" lets it act afterwards and gives (0, 1, 0).
TEST(Geometry, TransformationsPlacePointsAndKeepFacesOutward) {
  const PlacementCase cases[] = {
      {"", {0, 0, 0}, {0, 0, 1}},
      {"MOVE 1, 2, 3", {1, 2, 3}, {0, 0, 1}},
      {"MOVE 1, 0, 0: ROTZ 90", {0, 1, 0}, {0, 0, 1}},       // post: the turn acts last
      {"PRE: MOVE 1, 0, 0: ROTZ 90", {1, 0, 0}, {0, 0, 1}},  // pre: the turn acts first
      {"ROTX 90", {0, 0, 0}, {0, -1, 0}},
      {"ROTY 90", {0, 0, 0}, {1, 0, 0}},
      {"MOVEX 4: MOVEY 5: MOVEZ 6", {4, 5, 6}, {0, 0, 1}},
      {"SCALEX -1", {0, 0, 0}, {0, 0, 1}},  // mirrored, still facing +z
      {"REFLECTY", {0, 0, 0}, {0, 0, 1}},
      {"REFLECTZ", {0, 0, 0}, {0, 0, -1}},
      {"SCALE -1", {0, 0, 0}, {0, 0, -1}},  // a point reflection turns it over
      {"SCALE 2, -1, 1: MOVE 0, 0, 1", {0, 0, 1}, {0, 0, 1}},
      {"ENTER: MOVE 5, 0, 0: EXIT", {0, 0, 0}, {0, 0, 1}},
      {"MOVE 1, 0, 0: ENTER: MOVE 0, 2, 0", {1, 2, 0}, {0, 0, 1}},
      {"ROTZ 90: ENTER: MOVE 1, 0, 0", {0, 1, 0}, {0, 0, 1}},  // the base turns what follows
      {"PUSH: MOVE 3, 0, 0: POP", {0, 0, 0}, {0, 0, 1}},
      {"PUSH: MOVE 3, 0, 0: DISCARD", {3, 0, 0}, {0, 0, 1}},
      {"MOVE 1, 0, 0: SAVE A: RESET: MOVE 0, 2, 0: APPLY A", {1, 2, 0}, {0, 0, 1}},
      {"MOVE 1, 0, 0: SAVE A: ROTZ 90: RESTORE A", {1, 0, 0}, {0, 0, 1}},
      {"ROTZ 90: SAVE A: RESET: MOVE 1, 0, 0: PREAPPLY A", {1, 0, 0}, {0, 0, 1}},
      {"ROTZ 90: SAVE A: RESET: MOVE 1, 0, 0: POSTAPPLY A", {0, 1, 0}, {0, 0, 1}},
      {"REFLECTX: SAVE M: RESET: APPLY M", {0, 0, 0}, {0, 0, 1}},
      {"STATE A, B: MOVE 7, 0, 0: RESTORE A", {0, 0, 0}, {0, 0, 1}},
      {"MOVE 3, 0, 0: RESET", {0, 0, 0}, {0, 0, 1}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.transforms);
    World world;
    // The line break ends the last transformation as a ":" would, and with an empty case it merely
    // leaves a blank first line.
    ASSERT_EQ(world.Run(std::string(c.transforms) + "\r\nFACE 0,0,0, 1,0,0, 0,1,0").error, 0);
    EXPECT_TRUE(Near(world.vertex(0, 0), c.firstCorner));
    EXPECT_TRUE(Near(world.face(0, 0).normal, c.normal));
  }
}

// A shear adds a multiple of one coordinate to another: "SHEARXY 2" turns x into 1 + 2 * 1 = 3. In
// the last case the turn takes (1, 1, 1) to (-1, 1, 1) and the move then brings it to (0, 1, 1).
TEST(Geometry, ScaleAndShearMoveCorners) {
  struct Case {
    const char* scene;
    Vec3 corner;  // of the point (1, 1, 1)
  } cases[] = {
      {"SCALE 2", {2, 2, 2}},   {"SCALE 2, 3, 4", {2, 3, 4}},
      {"SCALEX 3", {3, 1, 1}},  {"SHEARXY 2", {3, 1, 1}},
      {"SHEARXZ 2", {3, 1, 1}}, {"SHEARYX 2", {1, 3, 1}},
      {"SHEARYZ 2", {1, 3, 1}}, {"SHEARZX 2", {1, 1, 3}},
      {"SHEARZY 2", {1, 1, 3}}, {"ROTZ 90: MOVE 1, 0, 0", {0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    // The second point is there because a line of one point is refused with kErrLineVertices. It
    // plays no part in the result.
    ASSERT_EQ(world.Run(std::string(c.scene) + ": LINE 1,1,1, 0,0,0").error, 0);
    EXPECT_TRUE(Near(world.vertex(0, 0), c.corner));
  }
}

// Scenes with an odd number of negative factors swap left and right, which would leave each face
// looking inwards if the winding were not corrected. The scenes without a mirroring guard against
// correcting where nothing was mirrored.
TEST(Geometry, MirroredSolidsStayOutward) {
  const char* scenes[] = {"REFLECTX: CUBE",
                          "SCALE -1: CUBE",
                          "SCALEZ -2: CYLINDER 6, 0.5, 1, 1",
                          "REFLECTY: SPHERE 0, 1, 1",
                          "ROTX 30: CYLINDER 5, 1, 1, 1",
                          "CUBE",
                          "SPHERE -1, 0, 2"};
  for (const char* scene : scenes) {
    SCOPED_TRACE(scene);
    World world;
    ASSERT_EQ(world.Run(scene).error, 0);
    EXPECT_TRUE(Outward(world, 0));
  }
  // The box has to be taken from the placed vertices, since transforming its two ends is not
  // enough: mirrored in x, (0,0,0) stays and (1,1,1) becomes (-1,1,1), so the lowest x now comes
  // from the former highest corner.
  World world;
  ASSERT_EQ(world.Run("REFLECTX: CUBE").error, 0);
  EXPECT_TRUE(Near(world.object(0).lowest, {-1, 0, 0}));
  EXPECT_TRUE(Near(world.object(0).highest, {0, 1, 1}));
}

TEST(Geometry, SphereCutsAtItsTruncation) {
  World world;
  ASSERT_EQ(world.Run("SPHERE 0, 1, 0").error, 0);
  // The upper half of the octahedron: four triangles around (0, 0, 1), closed by a square cap.
  ASSERT_EQ(world.object(0).faceCount, 5u);
  for (int f = 0; f < 4; ++f) {
    Vec3 n = world.face(0, f).normal;
    EXPECT_NEAR(Length(n), 1, 1e-6);
    // A face of the octahedron passes through the ends of three axes, so its unit normal has
    // components of equal size, 1 / sqrt(3) each.
    EXPECT_NEAR(n.z, 1 / std::sqrt(3.0f), 1e-5) << f;
  }
  // The cap comes after the sides: face 4 of five here, and faceCount - 1 below. Its four corners
  // make two triangles, hence six indices.
  EXPECT_TRUE(Near(world.face(0, 4).normal, {0, 0, -1}));
  EXPECT_EQ(world.face(0, 4).indexCount, 6u);

  World cut;
  ASSERT_EQ(cut.Run("SPHERE 0.5, 1, 2").error, 0);
  const SceneObject& o = cut.object(0);
  EXPECT_FLOAT_EQ(o.lowest.z, 0.5f);
  EXPECT_NEAR(o.highest.z, 1, 1e-4);
  const SceneFace& cap = cut.face(0, o.faceCount - 1);
  EXPECT_TRUE(Near(cap.normal, {0, 0, -1}));
  // Compared exactly, not within a tolerance: cut corners must sit on the truncation plane itself,
  // or the cap would not be flat.
  for (uint32_t k = 0; k < cap.indexCount; ++k)
    EXPECT_EQ(cut.store().vertices[cut.store().indices[cap.firstIndex + k]].z, 0.5f);

  // The fourth value scales the depth of the lower half alone: the bottom pole goes from -1 to
  // -0.25 while the top stays at 1.
  World squashed;
  ASSERT_EQ(squashed.Run("SPHERE -1, 0, 1, 0.25").error, 0);
  EXPECT_NEAR(squashed.object(0).lowest.z, -0.25f, 1e-4);
  EXPECT_NEAR(squashed.object(0).highest.z, 1, 1e-4);
}

TEST(Geometry, SphereVerticesLieOnTheUnitSphereWithRadialNormals) {
  World world;
  // The move separates positions from directions: vertices shift by 10 in x, normals must not. The
  // sphere is also the scene's sole object, which lets the loop walk the whole store.
  ASSERT_EQ(world.Run("MOVE 10, 0, 0: SPHERE -1, 0, 3").error, 0);
  const SceneStore& s = world.store();
  ASSERT_EQ(s.objects[0].faceCount, 512u);
  for (size_t v = 0; v < s.vertices.size(); ++v) {
    Vec3 local = s.vertices[v] - Vec3{10, 0, 0};
    EXPECT_NEAR(Length(local), 1, 2e-4);
    EXPECT_TRUE(Near(s.normals[v], Normalise(local), 1e-5f));
  }
}

// The last argument is a set of bits. Bit 1 pushes the corners out until the sides touch the unit
// circle, so they lie at 1 / cos 45 = 1.4142 from the axis, which is (1, 1, 0). Bit 2 starts the
// ring at angle 0, which lies on +y. With 3 both apply and the first corner is (0, 1.4142, 0).
TEST(Geometry, CylinderCornersAndNormals) {
  struct Case {
    const char* scene;
    Vec3 firstBottom;  // corner 0 of the bottom ring
  } cases[] = {
      {"CYLINDER 4, 1, 1, 1", {kS, kS, 0}},
      {"CYLINDER 4, 1, 1, 1, 1", {1, 1, 0}},  // sides touch the unit circle
      {"CYLINDER 4, 1, 1, 1, 2", {0, 1, 0}},  // first corner at angle 0
      {"CYLINDER 4, 1, 1, 1, 3", {0, 1.41421356f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    ASSERT_EQ(world.Run(c.scene).error, 0);
    // Sides are stored first, so with four sides the bottom is face 4 and the top face 5.
    const SceneFace& bottom = world.face(0, 4);
    const SceneStore& s = world.store();
    EXPECT_TRUE(Near(s.vertices[s.indices[bottom.firstIndex]], c.firstBottom));
    EXPECT_TRUE(Near(bottom.normal, {0, 0, -1}));
    EXPECT_TRUE(Near(world.face(0, 5).normal, {0, 0, 1}));
    for (int f = 0; f < 4; ++f) EXPECT_NEAR(world.face(0, f).normal.z, 0, 1e-6) << f;
    EXPECT_TRUE(Outward(world, 0));
    // Side vertex normals of a straight prism are horizontal and point out through the corner.
    for (uint32_t v = 0; v < world.object(0).vertexCount; ++v) {
      // The caps reuse the eight vertices of the sides, so the vertex normals are those of the
      // sides. A cap's own direction is found in its face normal.
      Vec3 p = world.vertex(0, v), n = s.normals[world.object(0).firstVertex + v];
      EXPECT_TRUE(Near(n, Normalise(Vec3{p.x, p.y, 0}))) << v;
    }
  }
}

// The prism is open at both ends, so each of its faces is a slanted side and the loop needs no
// exception for caps.
TEST(Geometry, TaperedPrismNormalsAreAtRightAnglesToTheSides) {
  World world;
  ASSERT_EQ(world.Run("PRISM 8, 0.5, 0, 0").error, 0);
  const SceneStore& s = world.store();
  const SceneObject& o = world.object(0);
  for (uint32_t f = 0; f < o.faceCount; ++f) {
    const SceneFace& face = s.faces[o.firstFace + f];
    // Each corner's normal is perpendicular to the slanted edge through it.
    for (uint32_t k = 0; k < face.indexCount; ++k) {
      uint32_t v = s.indices[face.firstIndex + k];
      Vec3 p = s.vertices[v];
      Vec3 radial = Normalise(Vec3{p.x, p.y, 0});
      // Finds the bottom corner below any vertex. The top ring has half the radius, so a vertex at
      // z = 1 with radius 0.5 is scaled by 2 and one at z = 0 by 1; both give radius 1. The edge
      // is then (-0.5, 1) in radius and height, and a normal in the ratio (1, 0.5) gives -0.5 +
      // 0.5 = 0.
      Vec3 bottom = radial * Length(Vec3{p.x, p.y, 0}) * (p.z == 0 ? 1.0f : 2.0f);
      bottom.z = 0;
      Vec3 edge = (bottom * 0.5f + Vec3{0, 0, 1}) - bottom;
      EXPECT_NEAR(Dot(s.normals[v], edge), 0, 1e-5) << f << " " << k;
    }
  }
}

TEST(Geometry, ConeApexNormals) {
  World world;
  ASSERT_EQ(world.Run("CONE 4, 0").error, 0);
  const SceneStore& s = world.store();
  // Side 0 runs from the corner at 315 degrees to the one at 45: its apex normal leans to +y.
  const SceneFace& side = world.face(0, 0);
  // A side lists its two base corners first and the apex third.
  uint32_t apex = s.indices[side.firstIndex + 2];
  EXPECT_TRUE(Near(s.vertices[apex], {0, 0, 1}));
  // This is the middle of the side's base edge, negated. The corners (kS, kS) and (-kS, kS) have
  // the middle (0, kS, 0), so centre is (0, -kS, 0). The apex less that is (0, kS, 1), or about
  // (0, 0.577, 0.816) at unit length.
  Vec3 centre{-(kS + -kS) / 2, -(kS + kS) / 2, 0};
  EXPECT_TRUE(Near(s.normals[apex], Normalise(Vec3{0, 0, 1} - centre)));

  World shared;
  ASSERT_EQ(shared.Run("CONE 4, 0, 4").error, 0);
  EXPECT_EQ(shared.store().vertices.size(), 5u);
  // With one apex for all four sides the leanings cancel out and the normal is vertical. The apex
  // is vertex 2, following the two base corners of the first side.
  EXPECT_TRUE(Near(shared.store().normals[2], {0, 0, 1}));
}

// The corners run anticlockwise seen from +z, which is what makes the face look up. The first one
// lies half a step from +y, 30 degrees for six sides. The option 3 has the same two bits as for
// cylinders.
TEST(Geometry, PolygonFacesUp) {
  World world;
  ASSERT_EQ(world.Run("POLYGON 6").error, 0);
  EXPECT_TRUE(Near(world.face(0, 0).normal, {0, 0, 1}));
  EXPECT_TRUE(Near(world.vertex(0, 0), {0.5f, 0.8660254f, 0}));
  EXPECT_TRUE(Near(world.vertex(0, 1), {-0.5f, 0.8660254f, 0}));
  World flat;
  ASSERT_EQ(flat.Run("POLYGON 4, 3").error, 0);
  EXPECT_TRUE(Near(flat.vertex(0, 0), {0, 1.41421356f, 0}));
  EXPECT_TRUE(Near(flat.vertex(0, 1), {-1.41421356f, 0, 0}));
}

TEST(Geometry, MeshIsOneSmoothGroupFacingUp) {
  World world;
  // Two by three cells centred on the origin, so x runs from -1 to 1 and y from -1.5 to 1.5. The
  // last two values are the texture coordinates reached at the far edges: u = (1 + 1) * 2 = 4 and
  // v = (1.5 + 1.5) * 2 = 6.
  ASSERT_EQ(world.Run("SET TEXTURE ON: MOVE 0, 0, 2: MESH 2, 3, 4, 6").error, 0);
  const SceneObject& o = world.object(0);
  EXPECT_TRUE(Near(o.lowest, {-1, -1.5f, 2}));
  EXPECT_TRUE(Near(o.highest, {1, 1.5f, 2}));
  // The first face carries the totals of its smooth group, here the whole mesh: 12 triangles with
  // 36 indices.
  EXPECT_EQ(world.face(0, 0).groupFaceCount, 12u);
  EXPECT_EQ(world.face(0, 0).groupIndexCount, 36u);
  EXPECT_EQ(world.face(0, 0).smooth, 1);
  const SceneStore& s = world.store();
  for (uint32_t f = 0; f < 12; ++f) EXPECT_TRUE(Near(world.face(0, f).normal, {0, 0, 1}));
  for (uint32_t v = 0; v < o.vertexCount; ++v) {
    Vec3 p = world.vertex(0, v);
    TexCoord t = s.texCoords[o.firstVertex + v];
    EXPECT_TRUE(Near(s.normals[o.firstVertex + v], {0, 0, 1}));
    EXPECT_NEAR(t.u, (p.x + 1) * 2, 1e-6);
    EXPECT_NEAR(t.v, (p.y + 1.5f) * 2, 1e-6);
  }
}

TEST(Geometry, LinesAndMirroredLines) {
  World world;
  ASSERT_EQ(world.Run("LINE 0,0,0, 1,0,0, 2,0,0: REFLECTX: LINE 0,0,0, 1,0,0, 2,0,0").error, 0);
  EXPECT_EQ(world.object(0).flags & 0x24u, 0x24u);
  // A line has no side to face, so its normal is the zero vector and not the outcome of
  // normalising a zero length.
  EXPECT_TRUE(Near(world.face(0, 0).normal, {0, 0, 0}));
  const SceneStore& s = world.store();
  const SceneFace& plain = world.face(0, 0);
  const SceneFace& mirrored = world.face(1, 0);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(Near(s.vertices[s.indices[plain.firstIndex + k]], {static_cast<float>(k), 0, 0}));
    // Mirrored, the points lie at x = 0, -1 and -2 but are read back as -2, -1, 0: the index order
    // is reversed for lines too.
    EXPECT_TRUE(Near(s.vertices[s.indices[mirrored.firstIndex + k]], {-2.0f + k, 0, 0}));
  }
}

TEST(Geometry, NewObjectsTakeTheDrawingState) {
  World world;
  // "POP" comes before the face, so the face shows which settings the saved state holds. Colour
  // and view return to their earlier values; the translucency set in between stays.
  ASSERT_EQ(world.Run("RGB 1,2,3 AS 7: PUSH: TRANSLUCENT 0.5: COLOUR 7: VIEW 2: POP: FACE 0,0,0, 1,0,0, 0,1,0").error,
            0);
  const SceneObject& o = world.object(0);
  EXPECT_EQ(o.colour, 1u);         // restored by "POP"
  EXPECT_EQ(o.translucency, 127);  // not part of the saved state
  EXPECT_EQ(o.flags, 0x951u);      // view mode 1 and the starting properties
  EXPECT_EQ(o.modelInstance, -1);
  EXPECT_EQ(o.objectNumber, 0u);
  EXPECT_EQ(o.texture, 0u);
}

TEST(Geometry, FollowingTheSun) {
  World world;
  ASSERT_EQ(world.Run("PUSH: MOVE LIGHT: FACE 0,0,0, 1,0,0, 0,1,0: POP: FACE 0,0,0, 1,0,0, 0,1,0").error, 0);
  // Light at azimuth 0 and elevation 0, raised to its lowest height of 16 minutes of arc.
  const float e = 0.0046542115f;
  // The face is moved a million units towards the light. At this angle that is about y = 999989
  // and z = 4654. The tolerance is wide because neighbouring floats near a million are already
  // 0.0625 apart.
  EXPECT_TRUE(Near(world.vertex(0, 0), {0, 1e6f * std::cos(e), 1e6f * std::sin(e)}, 1.0f));
  EXPECT_TRUE(world.object(0).flags & kPropSunFollowing);
  // "POP" ends the following of the sun along with the placement, so the second face is back at
  // the origin.
  EXPECT_TRUE(Near(world.vertex(1, 0), {0, 0, 0}));
}

TEST(Geometry, StatementFaults) {
  struct Case {
    const char* scene;
    uint16_t error;
  } cases[] = {
      {"LINE 0,0,0", kErrLineVertices},
      {"FACE 0,0,0, 1,0,0", kErrFaceVertices},
      {"LINE 0,0", kErrExpectingXYZ},
      {"MOVE 1, 2", kErrExpectingXYZ},
      {"MOVE 1", kErrExpectingXYZ},
      {"SCALE 2, 3", kErrExpectingXYZ},
      {"CUBE 1", kErrExpectingDelimiter},
      {"REFLECTX 1", kErrExpectingDelimiter},
      {"SPHERE 1, 0, 0", kErrSphereTruncation},
      {"SPHERE -1.5, 0, 0", kErrSphereTruncation},
      {"SPHERE 0, 0, 6", kErrSphereDetail},
      {"SPHERE 0, 0", kErrExpectingComma},
      {"CYLINDER 2, 1, 1, 1", kErrInvalidSides},
      {"CYLINDER 6, -1, 1, 1", kErrCylinderTaper},
      {"CYLINDER 6, 1, 1", kErrExpectingComma},
      {"CONE 2, 1", kErrInvalidSides},
      {"POLYGON 2", kErrInvalidSides},
      {"POLYGON 6 AS", kErrExpectingComma},
      {"MESH 0, 1", kErrMeshSize},
      {"MESH 1, 0", kErrMeshSize},
      {"MESH 1, 1, 2", kErrExpectingComma},
      {"POP", kErrTransformationUnderflow},
      {"DISCARD", kErrTransformationUnderflow},
      {"RESTORE B", kErrUndefinedState},
      {"APPLY B", kErrUndefinedState},
      {"SAVE 5", kErrExpectingStateName},
      {"STATE A = 1", kErrAssignmentToState},
      {"STATE A B", kErrExpectingComma},
      {"{ STATE S: SAVE S }: RESTORE S", kErrUndefinedState},
      {"MOVE LIGHT: MOVE 1, 0, 0", kErrTransformAfterMoveLight},
      {"MOVE LIGHT: ROTZ 5", kErrTransformAfterMoveLight},
      {"MOVE LIGHT: REFLECTX", kErrTransformAfterMoveLight},
      {"MOVE LIGHT: MOVE LIGHT", kErrMoveLightTwice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    EXPECT_EQ(world.Run(c.scene).error, c.error);
    EXPECT_TRUE(world.store().objects.empty());
    EXPECT_TRUE(world.store().vertices.empty());
  }
  // "MOVE LIGHT" bars further transformations in the current drawing state. Restoring the state
  // saved before it lifts the bar.
  World world;
  EXPECT_EQ(world.Run("PUSH: MOVE LIGHT: POP: MOVE 1, 0, 0").error, 0);
}

TEST(Geometry, FullStoreFailsCleanly) {
  World world;
  // The limit covers the whole store, not one object: two cubes take 16 of the 100 vertices, and
  // the mesh would need 21 * 21 = 441 more.
  world.w().limits.vertices = 100;
  ASSERT_EQ(world.Run("CUBE").error, 0);
  RunResult r = world.Run("CUBE: MESH 20, 20");
  EXPECT_EQ(r.error, kErrInsufficientMemory);
  EXPECT_EQ(world.store().objects.size(), 2u);  // what was built before the error stays
  EXPECT_EQ(world.store().vertices.size(), 16u);
  EXPECT_EQ(world.store().faces.size(), 12u);
  // A further run adds to the store without clearing it, and a shape that does not fit adds no
  // part of itself: the indices stay at 2 * 36 = 72.
  EXPECT_EQ(world.Run("SPHERE -1, 0, 5").error, kErrInsufficientMemory);
  EXPECT_EQ(world.store().vertices.size(), 16u);
  EXPECT_EQ(world.store().indices.size(), 72u);
}

}  // namespace
}  // namespace vk::engine::testing
