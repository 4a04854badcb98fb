#include <gtest/gtest.h>

#include <vector>

#include "sight.h"
#include "traps.h"

using namespace vk::engine;

namespace {

// A sight line exactly along the diagonal that splits a rectangle into its two triangles meets
// neither triangle strictly inside, so the test rectangles are not centred on it.
// A rectangle in the plane y = at, from x0 to x1 and z0 to z1, facing the shooter (-y) or away.
std::vector<Vec3> Wall(float at, float x0, float x1, float z0, float z1, bool facingShooter = true) {
  std::vector<Vec3> p{{x0, at, z0}, {x1, at, z0}, {x1, at, z1}, {x0, at, z1}};
  if (!facingShooter) std::swap(p[1], p[3]);
  // Wound anticlockwise seen from the side the normal points to: (x1-x0, 0, 0) x (x1-x0, 0, z1-z0) = -y.
  return p;
}

struct SightScene {
  EngineState state;
  TrapState row;
  FaceList scene;
  SightScene() {
    row.view.position = {0, 0, 1.5f};  // the shooter, looking along +y
    row.flags = kRowDefined;
    state.faces = &scene;
  }
};

TEST(LineOfSight, ObjectsBetweenTheShooterAndTheClay) {
  const Vec3 clay{0, 20, 1.5f};
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<Vec3> polygon;
    uint16_t expected;
  } cases[] = {
      {"wall between", 1, Wall(10, -1, 1.3f, 0, 3), 1},
      {"wall behind the shooter", 1, Wall(-5, -1, 1, 0, 3), 0},
      {"wall beyond the clay", 1, Wall(25, -1, 1, 0, 3), 0},
      {"wall beside the line", 1, Wall(10, 0.5f, 2, 0, 3), 0},
      {"wall below the line", 1, Wall(10, -1, 1, 0, 1.4f), 0},
      {"one-sided wall seen from its back", 1, Wall(10, -1, 1.3f, 0, 3, false), 0},
      {"the same wall two-sided", 2, Wall(10, -1, 1.3f, 0, 3, false), 1},
      {"two-sided wall seen from the front", 2, Wall(10, -1, 1.3f, 0, 3), 1},
      {"the line along a triangle's edge", 1, Wall(10, 0, 1, 0, 3), 0},
      {"outline only", 0, Wall(10, -1, 1.3f, 0, 3), 0},
      {"line strip", 1 | 0x4, Wall(10, -1, 1.3f, 0, 3), 0},
      {"background", 1 | 0x400, Wall(10, -1, 1.3f, 0, 3), 0},
      {"translucent", 1 | 0x1000, Wall(10, -1, 1.3f, 0, 3), 0},
      {"hidden", 1 | 0x4000, Wall(10, -1, 1.3f, 0, 3), 0},
      {"3D text", 1 | 0x8000, Wall(10, -1, 1.3f, 0, 3), 0},
      {"model instance", 1 | 0x10000, Wall(10, -1, 1.3f, 0, 3), 0},
      {"NONOBSCURING", 1 | 0x20000, Wall(10, -1, 1.3f, 0, 3), 0},
      {"other property bits still block", 1 | 0x100 | 0x2000, Wall(10, -1, 1.3f, 0, 3), 1},
  };
  for (const Case& c : cases) {
    SightScene s;
    s.scene.AddObject(c.flags, {c.polygon});
    EXPECT_EQ(IsClayObscured(s.state, s.row, clay), c.expected) << c.name;
  }
}

TEST(LineOfSight, SlopedFacesAndManyObjects) {
  SightScene s;
  // A roof rising away from the shooter (its normal towards the shooter and up): it hides a
  // clay high behind it, not one low in front of it, nor one whose line passes beside it.
  s.scene.AddObject(1, {{{-2, 10, 0}, {2, 10, 0}, {2, 14, 6}, {-2, 14, 6}}});
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 20, 6}), 1);
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 9, 1.5f}), 0);
  EXPECT_EQ(IsClayObscured(s.state, s.row, {-10, 40, 1.5f}), 0);
  // A second object, a wall far to the left, hides that one.
  s.scene.AddObject(1, {Wall(30, -8, -7, 0, 5)});
  EXPECT_EQ(IsClayObscured(s.state, s.row, {-10, 40, 1.5f}), 1);
  // A sight line straight up takes its right vector from the x axis instead of the vertical.
  s.scene.AddObject(2, {{{-1, -1, 10}, {1.3f, -1, 10}, {1.3f, 1, 10}, {-1, 1, 10}}});
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 0, 20}), 1);
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 0, 9}), 0);
}

TEST(LineOfSight, PointTargetsAndMissingScenesAreNeverObscured) {
  SightScene s;
  s.scene.AddObject(1, {Wall(10, -1, 1.3f, 0, 3)});
  s.row.flags |= kRowPoint;
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 20, 1.5f}), 0);
  s.row.flags &= static_cast<uint16_t>(~kRowPoint);
  s.state.faces = nullptr;
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 20, 1.5f}), 0);
}

// Faces whose indices leave the object's vertices, or the scene, are passed over.
TEST(LineOfSight, BrokenIndicesAreIgnored) {
  SightScene s;
  s.scene.AddObject(1, {Wall(10, -1, 1.3f, 0, 3)});
  s.scene.AddObject(1, {Wall(12, -1, 1, 0, 3)});
  for (uint32_t i = 0; i < 6; ++i) s.scene.indices[i] = 4 + i % 4;     // the other object's
  for (uint32_t i = 6; i < 12; ++i) s.scene.indices[i] = 1000000 + i;  // beyond the scene
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 20, 1.5f}), 0);
  s.scene.faces[1].indexCount = 600;  // more than the index list holds
  EXPECT_EQ(IsClayObscured(s.state, s.row, {0, 20, 1.5f}), 0);
}

}  // namespace
