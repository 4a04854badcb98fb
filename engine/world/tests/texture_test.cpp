// Texture files and the "TEXTURE" statement.
#include <string>

#include "textures.h"
#include "world_fixture.h"

namespace vk::engine::testing {
namespace {

// Loads texture files into numbered slots through scene text and checks what the slot holds, which
// texture later faces carry and which statements are refused. A scene's texture n sits in slot 2n,
// so "AS 1" is read back from slot 2 and "AS 3" from slot 6, and slot number 0 on a face means no
// texture. A sound file is a 32-byte header followed by exactly width times height times bytes per
// pixel. The files come from the fixture's TextureFile(), which can also write sizes, kinds and
// versions that do not fit.
TEST(Textures, FileSizeMustMatchItsHeaderExactly) {
  // Three RGB bytes for each of 4 pixels plus the header make 44. With 0 x 0 the size does agree
  // with the header, yet a texture without pixels is refused. Kinds 0 and 9 are written with one
  // byte per pixel, and the kind itself is reported, not the length.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint16_t error;
  } cases[] = {
      {"2 x 2 RGB, 44 bytes", TextureFile(7, 2, 2), 0},
      {"one byte short", TextureFile(7, 2, 2, 0, -1), kErrTextureCorrupt},
      {"one byte long", TextureFile(7, 2, 2, 0, 1), kErrTextureCorrupt},
      {"pixel kind 9", TextureFile(9, 2, 2), kErrTextureVersion},
      {"pixel kind 0", TextureFile(0, 2, 2), kErrTextureVersion},
      {"version 1", TextureFile(7, 2, 2, 1), kErrTextureVersion},
      {"header only", TextureFile(7, 0, 0), kErrTextureCorrupt},
      {"luminance and alpha 3 x 1", TextureFile(6, 3, 1), 0},
      {"RGBA 1 x 1", TextureFile(8, 1, 1), 0},
      {"alpha 4 x 4", TextureFile(4, 4, 4), 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    world.os.files["T.TEX"] = c.file;
    EXPECT_EQ(world.Run("TEXTURE \"T\" AS 1").error, c.error);
    const TextureSlot& slot = world.w().textures.at(2);
    EXPECT_EQ(slot.kind != 0, c.error == 0);
    // The slot keeps the whole file, header included, and nothing of a refused one.
    EXPECT_EQ(slot.image.size(), c.error == 0 ? c.file.size() : 0u);
    // The name is set even when loading fails, so a filled-in name does not prove that a slot is
    // usable; kind does.
    EXPECT_EQ(slot.fullName, "T.TEX");
  }
  World world;
  std::vector<uint8_t> wrong = TextureFile(7, 2, 2);
  wrong[0] = 'X';
  world.os.files["W.TEX"] = wrong;
  EXPECT_EQ(world.Run("TEXTURE \"W\" AS 1").error, kErrTextureCorrupt);
  EXPECT_EQ(world.Run("TEXTURE \"NONE\" AS 1").error, kErrTextureOpen);
  EXPECT_EQ(TextureBytesPerPixel(7), 3u);
}

// A slot is read again only when the name differs, and case does not count as a difference.
// Another name on the same number takes the slot over.
TEST(Textures, SlotsLoadOnceAndReplace) {
  World world;
  world.os.files["C:\\S\\grass.TEX"] = TextureFile(7, 2, 2);
  world.os.files["C:\\S\\sky.TEX"] = TextureFile(5, 4, 1);
  world.os.Put("C:\\S\\A.WDF", "TEXTURE \"grass\" AS 3\r\nTEXTURE \"GRASS\" AS 3\r\n");
  ASSERT_EQ(world.RunFile("C:\\S\\A").error, 0);
  EXPECT_EQ(world.os.reads["C:\\S\\grass.TEX"], 1);
  EXPECT_EQ(world.os.reads.count("C:\\S\\GRASS.TEX"), 0u);  // the same name: not read again
  EXPECT_EQ(world.w().textures[6].kind, 7);
  EXPECT_EQ(world.w().store.pending, 7u);

  world.os.Put("C:\\S\\B.WDF", "TEXTURE \"sky\" AS 3\r\n");
  ASSERT_EQ(world.RunFile("C:\\S\\B").error, 0);
  EXPECT_EQ(world.w().textures[6].kind, 5);
  EXPECT_EQ(world.w().textures[6].fullName, "C:\\S\\sky.TEX");
}

TEST(Textures, SelectingTextures) {
  World world;
  world.os.files["G.TEX"] = TextureFile(7, 2, 2);
  ASSERT_EQ(world.Run("TEXTURE \"G\" AS 3").error, 0);
  // A mode of 0 after the number selects no texture. The other modes shown may be followed by one
  // or three further numbers.
  struct Case {
    const char* scene;
    uint32_t texture;  // of the face that follows
  } cases[] = {
      {"TEXTURE 3", 6},
      {"TEXTURE 3, 0", 0},
      {"TEXTURE 3, 1", 6},
      {"TEXTURE 3, 3, 5", 6},
      {"TEXTURE 3, 1, 5, 6, 7", 6},
      {"TEXTURE 3: TEXTURE OFF", 0},
      {"SET TEXTURE ON: TEXTURE 3: TEXTURE OFF", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_EQ(world.Run(std::string(c.scene) + ": FACE 0,0,0, 1,0,0, 0,1,0").error, 0);
    // The cases share one world and each adds a face, so the newest object is the one to look at.
    EXPECT_EQ(world.store().objects.back().texture, c.texture);
  }
}

// Each face adds three entries, so the second face, drawn with the property on, starts at 3. Its
// first point (1, 2, 3) gives u = 1 and v = 3; taken after the MOVE they would be 10 and 12.
TEST(Textures, CoordinatesComeFromThePointsWhileTheTexturePropertyIsOn) {
  World world;
  ASSERT_EQ(world.Run("MOVE 9, 9, 9: FACE 1,2,3, 4,5,6, 7,8,0: SET TEXTURE ON: FACE 1,2,3, 4,5,6, 7,8,0").error, 0);
  const SceneStore& s = world.store();
  EXPECT_EQ(s.texCoords[0].u, 0);
  EXPECT_EQ(s.texCoords[0].v, 0);
  EXPECT_EQ(s.texCoords[3].u, 1);  // x and z of the point before it is placed
  EXPECT_EQ(s.texCoords[3].v, 3);
  EXPECT_EQ(s.texCoords[5].u, 7);
  EXPECT_EQ(s.texCoords[5].v, 0);
}

TEST(Textures, StatementFaults) {
  // Slot 1 is loaded first, so TEXTURE 3 fails for want of a texture and the rows on 1 fail on
  // their syntax alone. After a mode, two numbers are neither one nor three, so a further comma is
  // expected.
  struct Case {
    const char* scene;
    uint16_t error;
  } cases[] = {
      {"TEXTURE 3", kErrUndefinedTexture},           {"TEXTURE 0", kErrInvalidTextureValue},
      {"TEXTURE 65536", kErrInvalidTextureValue},    {"TEXTURE \"\" AS 1", kErrInvalidTextureName},
      {"TEXTURE \"G\" : 1", kErrExpectingAsTexture}, {"TEXTURE \"G\" AS 0", kErrInvalidTextureValue},
      {"TEXTURE 1, 1, 5, 6", kErrExpectingComma},    {"TEXTURE 1 AS", kErrExpectingDelimiter},
      {"TEXTURE OFF 1", kErrExpectingDelimiter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    World world;
    world.os.files["G.TEX"] = TextureFile(7, 2, 2);
    ASSERT_EQ(world.Run("TEXTURE \"G\" AS 1").error, 0);
    EXPECT_EQ(world.Run(c.scene).error, c.error);
  }
  World world;
  // A name of 257 characters is refused for its length, before any question of whether the file
  // exists.
  EXPECT_EQ(world.Run("TEXTURE \"" + std::string(257, 'a') + "\" AS 1").error, kErrInvalidTextureName);
}

}  // namespace
}  // namespace vk::engine::testing
