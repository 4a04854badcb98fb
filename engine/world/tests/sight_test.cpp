// The line of sight reads the faces the scene language builds.
#include "sight.h"
#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

TEST(SceneForLineOfSight, FacesBuiltByAScenePartTheView) {
  struct Case {
    const char* scene;
    uint16_t obscured;
  } cases[] = {
      {"", 0},
      // A wall across the line at y = 10 facing the shooter; the clay stands at y = 20.
      {"ROTX 90: SCALE 10: MOVE -5, 10, -5: FACE 0,0,0, 1,0,0, 1,1,0, 0,1,0", 1},
      {"ROTX 90: SCALE 10: MOVE -5, 30, -5: FACE 0,0,0, 1,0,0, 1,1,0, 0,1,0", 0},  // beyond the clay
      {"ROTX -90: SCALE 10: MOVE -5, 10, 5: FACE 0,0,0, 1,0,0, 1,1,0, 0,1,0", 0},  // seen from behind
      {"VIEW 2: ROTX -90: SCALE 10: MOVE -5, 10, 5: FACE 0,0,0, 1,0,0, 1,1,0, 0,1,0", 1},
      {"SET NONOBSCURING ON: SCALE 10: MOVE -5, 10, -5: CUBE", 0},
      {"SCALE 10: MOVE -5, 10, -5: CUBE", 1},
      {"OBJECT 4 { SCALE 10: MOVE -5, 10, -5: CUBE }: DELETE 4", 0},
      {"SCALE 3: MOVE 0.1, 10, 0.2: SPHERE -1, 0, 2", 1},
      {"SCALE 3: MOVE 20, 10, 0: SPHERE -1, 0, 2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    ASSERT_EQ(world.Run(c.scene).error, 0);
    TrapState row;
    row.view.position = {0, 0, 0};
    // Off the faces' diagonals: a line through an edge does not count as blocked.
    EXPECT_EQ(IsClayObscured(world.engine, row, {0.3f, 20, 0.1f}), c.obscured);
  }
}

}  // namespace
}  // namespace vk::engine::testing
