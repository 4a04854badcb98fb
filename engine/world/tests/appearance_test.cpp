// Colours, properties, light, fog, clipping, object blocks, deletion, traps and stars.
#include <cmath>
#include <string>

#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

// Each test runs short scene texts through a World and then reads what they left behind: palette
// entries, light state, object flags, the vertex, face and index arrays, traps and stars.
// Statements set current values that later objects and colours take up, so their order within a
// text matters. Several tests run a second text on the same World and rely on what the first one
// left. The fault and property tables build a fresh World for each case instead, so that no case
// can see another's definitions.
TEST(Appearance, PaletteEntries) {
  World world;
  ASSERT_EQ(world.Run("RGB 255, 0, 0 AS 5: COLOUR 5: FACE 0,0,0, 1,0,0, 0,1,0").error, 0);
  EXPECT_EQ(world.object(0).colour, 5u);
  const MaterialEntry& red = world.w().palette[5];
  EXPECT_EQ(red.red, 255);
  EXPECT_EQ(red.green, 0);
  EXPECT_EQ(red.defined, 1);
  EXPECT_FLOAT_EQ(red.specular, 0.5f);     // the current reflectance
  EXPECT_FLOAT_EQ(red.shininess, 100.0f);  // the current shininess

  // Components lose their fraction and keep 8 bits: 256 becomes 0, 257.9 becomes 257 and then 1,
  // and -1 becomes 255. REFLECTANCE and SHININESS change what later RGB statements take up, so
  // entry 8 gets 0.3, while MATERIAL carries its own pair. A shininess of 0.5 is held as 64 either
  // way.
  ASSERT_EQ(world
                .Run("RGB 256, 257.9, -1 AS 7: REFLECTANCE 0.3: SHININESS 0.5: RGB 1, 2, 3 AS 8\r\n"
                     "MATERIAL 10, 20, 30, 0.25, 0.5 AS 100")
                .error,
            0);
  const auto& p = world.w().palette;
  EXPECT_EQ(p[7].red, 0);  // low 8 bits
  EXPECT_EQ(p[7].green, 1);
  EXPECT_EQ(p[7].blue, 255);
  EXPECT_FLOAT_EQ(p[8].specular, 0.3f);
  EXPECT_FLOAT_EQ(p[8].shininess, 64.0f);
  EXPECT_FLOAT_EQ(p[100].specular, 0.25f);
  EXPECT_FLOAT_EQ(p[100].shininess, 64.0f);
  // The palette holds more entries than were defined, so an index within its size does not prove a
  // usable colour; the defined field does. Entries 0 and 1 have colours that this scene never set.
  EXPECT_EQ(p.size(), 150u);
  EXPECT_FALSE(p[99].defined);
  EXPECT_EQ(p[0].blue, 76);
  EXPECT_EQ(p[1].red, 255);
}

TEST(Appearance, ColourChangesAskForNewListsOnlyWhenSomethingChanged) {
  World world;
  ASSERT_EQ(world.Run("RGB 1, 2, 3 AS 9").error, 0);
  EXPECT_EQ(world.store().pending & 3u, 3u);
  // Cleared by hand, so that the next check sees only what the following Run asks for.
  world.store().pending = 0;
  ASSERT_EQ(world.Run("RGB 1, 2, 3 AS 9").error, 0);
  EXPECT_EQ(world.store().pending, 0u);
  // A single changed component, blue from 3 to 4, is enough to set both low bits again.
  ASSERT_EQ(world.Run("RGB 1, 2, 4 AS 9").error, 0);
  EXPECT_EQ(world.store().pending & 3u, 3u);
}

TEST(Appearance, SetProperties) {
  struct Case {
    const char* set;
    // The expected flags without their two lowest bits. 0x20 is ambient and 0x400 background; fog
    // and texture add 0x80 and 0x200, and SMOOTH 0 takes away 0x800. EFFECTS ON also sets 0x80,
    // which turns 0x950 into 0x9D0. A switch can be an expression: 1 + 1 counts as on.
    uint32_t properties;
  } cases[] = {
      {"SET AMBIENT ON: SET BACKGROUND ON: SET EFFECTS OFF", 0x420},  // ambient and background stay
      {"SET LIGHT OFF: SET AMBIENT ON", 0x970},                       // ambient brings the light
      {"SET AMBIENT ON: SET LIGHT ON", 0x950},                        // the light drops ambient
      {"SET EFFECTS OFF: SET EFFECTS ON", 0x9D0},
      {"SET FOG 1 + 1, TEXTURE ON, SMOOTH 0", (0x950 | 0x80 | 0x200) & ~0x800u},
      {"SET TRANSLUCENT ON, NON-OBSCURING ON", 0x950 | 0x1000 | 0x20000},
      {"SET NONOBSCURING 1: SET TRANSLUCENCE ON: SET EFFECTS OFF", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    World world;
    // Properties are read from an object, so each case ends by building a face that takes up the
    // current ones.
    ASSERT_EQ(world.Run(std::string(c.set) + ": FACE 0,0,0, 1,0,0, 0,1,0").error, 0);
    // The two lowest bits hold the VIEW mode and are masked out here.
    EXPECT_EQ(world.object(0).flags & ~3u, c.properties);
  }
}

TEST(Appearance, ViewModeTranslucencyAndClipping) {
  World world;
  // Each object keeps the mode and translucency current when it was built, so the later statements
  // leave the face alone. Translucency is scaled to 0..255 and cut to a whole number: 0.25 * 255 =
  // 63.75 gives 63.
  ASSERT_EQ(world.Run("VIEW 2: TRANSLUCENT 1: FACE 0,0,0, 1,0,0, 0,1,0: VIEW 0: TRANSLUCENCE 0.25: CUBE").error, 0);
  EXPECT_EQ(world.object(0).flags & 3u, 2u);
  EXPECT_EQ(world.object(0).translucency, 255);
  EXPECT_EQ(world.object(1).flags & 3u, 0u);
  EXPECT_EQ(world.object(1).translucency, 63);

  ASSERT_EQ(world.Run("CLIP 1, 500").error, 0);
  const LightState& l = world.w().light;
  EXPECT_EQ(l.nearDefault, 1);
  EXPECT_EQ(l.nearCurrent, 1);
  EXPECT_EQ(l.farDefault, 500);
  EXPECT_EQ(l.farCurrent, 500);
  // The second pair of distances goes to the background. The short form above sets both the
  // default and the current distances.
  ASSERT_EQ(world.Run("CLIP 2, 600, 3, 9000").error, 0);
  EXPECT_EQ(l.backgroundNear, 3);
  EXPECT_EQ(l.backgroundFar, 9000);
}

TEST(Appearance, LightPositionFollowsAzimuthElevationAndNorth) {
  World world;
  // Angles are given in degrees and kept in radians. The horizontal part is 1000 * cos 30 = 866.03
  // and the height 1000 * sin 30 = 500.
  ASSERT_EQ(world.Run("LIGHT 90, 30, 1000").error, 0);
  const LightState& l = world.w().light;
  EXPECT_NEAR(l.sunAzimuth, 3.14159265f / 2, 1e-6);
  EXPECT_NEAR(l.sunElevation, 3.14159265f / 6, 1e-6);
  // North turned a quarter clockwise is +x; raised by 30 degrees.
  EXPECT_TRUE(Near(l.position, {1000 * std::cos(0.52359878f), 0, 500}, 1e-2f));

  ASSERT_EQ(world.Run("NORTH 90: LIGHT 0, 30, 1000").error, 0);
  EXPECT_TRUE(Near(l.north, {1, 0, 0}));
  EXPECT_TRUE(Near(l.position, {866.0254f, 0, 500}, 1e-2f));
  // NORTH alone moves the light again, from the azimuth, elevation and distance kept from the
  // previous run. Half a turn puts north, and so azimuth 0, on -y.
  ASSERT_EQ(world.Run("NORTH 180").error, 0);
  EXPECT_TRUE(Near(l.position, {0, -866.0254f, 500}, 1e-2f));
}

TEST(Appearance, LightLevels) {
  World world;
  // After azimuth, elevation and distance come six levels, the day's first and the night sky's
  // last.
  ASSERT_EQ(world.Run("LIGHT 0, 45, 100, 0.6, 0.9, 0.4, 0.8, 0.2, 0.3").error, 0);
  const LightState& l = world.w().light;
  EXPECT_FLOAT_EQ(l.dayAmbient, 0.6f);
  EXPECT_FLOAT_EQ(l.nightSky, 0.3f);
  // By day (daylight factor 1) the current levels are the day levels.
  EXPECT_FLOAT_EQ(l.ambient, 0.6f);
  EXPECT_FLOAT_EQ(l.diffuse, 0.9f);
  EXPECT_FLOAT_EQ(l.specular, 0.4f);
  EXPECT_FLOAT_EQ(l.sky, 0.8f);
  EXPECT_FLOAT_EQ(l.distance, 100);
}

TEST(Appearance, FogShadowAndBackground) {
  World world;
  // Cleared so that the exact comparison with 7 at the end counts only requests made by this
  // scene.
  world.store().pending = 0;
  // Colour 3 has to be defined before FOG and SHADOW name it; an undefined number is refused.
  ASSERT_EQ(world.Run("RGB 9, 9, 9 AS 3: FOG 1, 3, 5, 500, 0.01: SHADOW 3: BACKGROUND 1").error, 0);
  const LightState& l = world.w().light;
  EXPECT_EQ(l.fogKind, 1);
  EXPECT_EQ(l.fogColour, 3);
  EXPECT_FLOAT_EQ(l.fogStart, 5);
  EXPECT_FLOAT_EQ(l.fogEnd, 500);
  EXPECT_FLOAT_EQ(l.fogDensity, 0.01f);
  EXPECT_EQ(l.shadowColour, 3);
  EXPECT_EQ(l.backgroundColour, 1);
  EXPECT_EQ(world.store().pending, 7u);
}

TEST(Appearance, ObjectBlocksNumberTheirObjects) {
  World world;
  // The inner block's number lasts only to its closing brace, after which 7 applies again. Outside
  // every block the number is 0.
  ASSERT_EQ(world.Run("OBJECT 7\r\n{\r\n CUBE\r\n OBJECT 3 { CUBE }\r\n CUBE\r\n}\r\nCUBE").error, 0);
  ASSERT_EQ(world.store().objects.size(), 4u);
  EXPECT_EQ(world.object(0).objectNumber, 7u);
  EXPECT_EQ(world.object(1).objectNumber, 3u);
  EXPECT_EQ(world.object(2).objectNumber, 7u);
  EXPECT_EQ(world.object(3).objectNumber, 0u);
}

TEST(Appearance, DeleteClosesUpTheStore) {
  World world;
  // Two objects share number 1, one at the front and one between the others, so deleting them
  // leaves a gap at the start and another in the middle. RESET drops the earlier MOVE; without it
  // the last cube would not stand at (0, 0, 7).
  ASSERT_EQ(world
                .Run("OBJECT 1 { CUBE }: OBJECT 2 { MOVE 5, 0, 0: SPHERE 0, 1, 1 }\r\n"
                     "OBJECT 1 { RESET: MOVE 0, 9, 0: CUBE }: OBJECT 3 { RESET: MOVE 0, 0, 7: CUBE }")
                .error,
            0);
  ASSERT_EQ(world.Run("DELETE 1").error, 0);
  const SceneStore& s = world.store();
  ASSERT_EQ(s.objects.size(), 2u);
  EXPECT_EQ(world.object(0).objectNumber, 2u);
  EXPECT_EQ(world.object(1).objectNumber, 3u);
  // Every remaining index names a vertex of its own object, at the place it was built.
  size_t vertices = 0, faces = 0, indices = 0;
  // The running totals show that the ranges follow each other in object order without gaps or
  // overlaps.
  for (size_t i = 0; i < s.objects.size(); ++i) {
    const SceneObject& o = s.objects[i];
    EXPECT_EQ(o.firstVertex, vertices);
    EXPECT_EQ(o.firstFace, faces);
    EXPECT_EQ(o.firstIndex, indices);
    for (uint32_t k = 0; k < o.indexCount; ++k) {
      // Indices count from the start of the whole vertex array, not from the object's first
      // vertex, so a deletion must lower them by the number of vertices removed ahead of them.
      uint32_t v = s.indices[o.firstIndex + k];
      EXPECT_GE(v, o.firstVertex);
      EXPECT_LT(v, o.firstVertex + o.vertexCount);
    }
    vertices += o.vertexCount, faces += o.faceCount, indices += o.indexCount;
  }
  EXPECT_EQ(vertices, s.vertices.size());
  EXPECT_EQ(faces, s.faces.size());
  EXPECT_EQ(indices, s.indices.size());
  EXPECT_TRUE(Near(world.object(1).lowest, {0, 0, 7}));
  // Follows face to index to vertex, which catches an index that is in range but names the wrong
  // corner.
  EXPECT_TRUE(Near(s.vertices[s.indices[s.faces[world.object(1).firstFace].firstIndex]], {0, 0, 7}));

  // A number that no object has is reported, whereas 0 means every object and succeeds even on an
  // empty store.
  EXPECT_EQ(DeleteSceneObject(world.w(), 9, 0), kNothingDeleted);
  ASSERT_EQ(world.Run("DELETE 0").error, 0);
  EXPECT_TRUE(s.objects.empty());
  EXPECT_TRUE(s.vertices.empty());
  EXPECT_EQ(DeleteSceneObject(world.w(), 0, 0), 0);
}

TEST(Appearance, TrapsDefinedByStatements) {
  World world;
  ASSERT_EQ(world
                .Run("TRAP 1, \"point\", 0, 0, 1\r\n"
                     "TRAP 2, \"rabbit\", 0, 0, 0, 10, 0, 0\r\n"
                     "TRAP 3, \"angle\", 0, 0, 1, 0, 50, 1, 0, 10, 0, 0, 5, 25, 2, 1, 0, 3\r\n"
                     "TRAP 4, \"measured\", 0, 0, 1, 0, 50, 1, 40, 3, 2, 4, 10, 7\r\n")
                .error,
            0);
  // Traps are indexed by their statement's number, so trap 4 needs at least five entries.
  const auto& traps = world.engine.traps;
  ASSERT_GE(traps.size(), 5u);
  EXPECT_TRUE(traps[1].flags & kRowPoint);
  EXPECT_TRUE(traps[2].flags & kRowRolling);
  EXPECT_TRUE(traps[3].flags & kRowAngle);
  EXPECT_FLOAT_EQ(traps[3].launchSpeed, 25);
  EXPECT_TRUE(traps[4].flags & kRowDefined);
  // A trap given by measurements has none of the three kind bits and is recognised by their
  // absence. Its seventh value, 40, is the measuring distance; trap 3 has 0 there.
  EXPECT_FALSE(traps[4].flags & (kRowAngle | kRowRolling | kRowPoint));
  EXPECT_FLOAT_EQ(traps[4].measuringDistance, 40);
}

TEST(Appearance, StarTargets) {
  World world;
  // The direction (0, 10) is scaled to unit length, and across is that direction turned a quarter
  // anticlockwise seen from above. 45 degrees become pi/4, and the ring width 2.7 is cut to 2.
  ASSERT_EQ(world.Run("STAR 2, \"star\", 0, 0, 1, 0, 10, 5, 8, 45, 3, 2.7").error, 0);
  ASSERT_GE(world.w().stars.size(), 12u);
  const StarTarget& s = world.w().stars[2];
  EXPECT_EQ(s.defined, 1);
  EXPECT_TRUE(Near(s.centre, {0, 0, 1}));
  EXPECT_TRUE(Near(s.normal, {0, 1, 0}));
  EXPECT_TRUE(Near(s.across, {-1, 0, 0}));
  EXPECT_EQ(s.sectors, 8);
  EXPECT_EQ(s.rings, 3);
  EXPECT_NEAR(s.sectorAngle, 0.78539816f, 1e-6);
  EXPECT_EQ(s.ringWidth, 2);
}

TEST(Appearance, StatementFaults) {
  struct Case {
    const char* scene;
    // Optional values come in whole groups: CLIP takes two or four, and LIGHT levels cannot stop
    // after three or four. Stars need a direction, a sector and a ring width of at least 1, since
    // 0.5 would be cut to 0. A huge star number gives a memory error.
    uint16_t error;
  } cases[] = {
      {"COLOUR 6", kErrUndefinedColour},
      {"COLOUR 70000", kErrInvalidColour},
      {"COLOUR -1", kErrInvalidColour},
      {"RGB 1, 2 AS 3", kErrExpectingRGB},
      {"RGB 1, 2, 3 : 5", kErrExpectingAsColour},
      {"RGB 1, 2, 3 AS 65536", kErrInvalidColour},
      {"MATERIAL 1, 2, 3, 4 AS 5", kErrExpectingComma},
      {"SET FOO ON", kErrExpectingSetProperty},
      {"SET LIGHT ON FOG", kErrExpectingDelimiter},
      {"VIEW 3", kErrInvalidViewMode},
      {"CLIP 1", kErrExpectingComma},
      {"CLIP 1, 500, 2", kErrExpectingComma},
      {"LIGHT 0, 45", kErrExpectingComma},
      {"LIGHT 0, 45, 100, 1, 2, 3", kErrExpectingComma},
      {"LIGHT 0, 45, 100, 1, 2, 3, 4 AS", kErrExpectingComma},
      {"FOG 1, 9, 5, 500, 0.01", kErrUndefinedColour},
      {"FOG 1, 0, 5", kErrExpectingComma},
      {"BACKGROUND 99", kErrUndefinedColour},
      {"SHADOW 70000", kErrInvalidColour},
      {"TRAP 1, \"x\", 0, 0", kErrExpectingComma},
      {"TRAP 1, \"x\", 0, 0, 0 AS", kErrExpectingComma},
      {"TRAP 2, \"r\", 0, 0, 0, 0, 0, 0", kErrInvalidTrap},
      {"TRAP 3, \"a\", 0, 0, 1, 0, 50, 1, 0, 10, 0, 0, 5", kErrExpectingComma},
      {"STAR 3, \"s\", 0, 0, 1, 0, 0, 5, 8, 45, 3, 2", kErrInvalidStar},
      {"STAR 3, \"s\", 0, 0, 1, 0, 9, 5, 0, 45, 3, 2", kErrInvalidStar},
      {"STAR 3, \"s\", 0, 0, 1, 0, 9, 5, 8, 45, 3, 0.5", kErrInvalidStar},
      {"STAR 3, \"s\", 0, 0, 1, 0, 9, 5, 8, 45, 3", kErrExpectingComma},
      {"STAR 4000000000, \"s\", 0, 0, 1, 0, 9, 5, 8, 45, 3, 2", kErrInsufficientMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    // A new World each time, so a colour defined by one case cannot hide an undefined one in the
    // next.
    World world;
    EXPECT_EQ(world.Run(c.scene).error, c.error);
  }
}

}  // namespace
}  // namespace vk::engine::testing
