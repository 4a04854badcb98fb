// Scene fonts and 3D text: FONT's description of the logical font, its errors, text objects, and
// the glyph lists the renderer builds from them (on the recording GL).
#include <algorithm>
#include <cstring>

#include "render_fixture.h"

namespace vk::engine::testing {
namespace {

class Fonts : public RenderTest {
 protected:
  const SceneFont& Font(size_t n) { return engine.world.fonts.at(n); }
};

TEST_F(Fonts, StyleLettersDescribeTheLogicalFont) {
  struct Case {
    const char* statement;
    int32_t weight;
    uint8_t italic, charSet, pitchAndFamily, outline, extrusion;
  };
  const Case cases[] = {
      {"FONT \"Tahoma\", \"\" AS 1", 400, 0, 0, 0x00, 0, 1},
      {"FONT \"\", \"\" AS 1", 400, 0, 0, 0x22, 0, 1},  // no face: variable pitch, sans-serif
      {"FONT \"Tahoma\", \"B\" AS 1", 700, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"EB\" AS 1", 800, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"E B\" AS 1", 800, 0, 0, 0x00, 0, 1},  // a space is no letter
      {"FONT \"Tahoma\", \"EIB\" AS 1", 700, 1, 0, 0x00, 0, 1},  // extra only right after E
      {"FONT \"Tahoma\", \"L\" AS 1", 300, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"EL\" AS 1", 200, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"H\" AS 1", 900, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"T\" AS 1", 100, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"BN\" AS 1", 400, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"I\" AS 1", 400, 1, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"X\" AS 1", 400, 0, 2, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"XA\" AS 1", 400, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"MR\" AS 1", 400, 0, 0, 0x11, 0, 1},
      {"FONT \"Tahoma\", \"PS\" AS 1", 400, 0, 0, 0x22, 0, 1},
      {"FONT \"Tahoma\", \"ZC\" AS 1", 400, 0, 0, 0x40, 0, 1},
      {"FONT \"\", \"F\" AS 1", 400, 0, 0, 0x52, 0, 1},  // the family replaced, the pitch kept
      {"FONT \"\", \"M\" AS 1", 400, 0, 0, 0x21, 0, 1},  // the pitch replaced, the family kept
      {"FONT \"Tahoma\", \"O2\" AS 1", 400, 0, 0, 0x00, 1, 0},
      {"FONT \"Tahoma\", \"23\" AS 1", 400, 0, 0, 0x00, 0, 1},
      {"FONT \"Tahoma\", \"bi\" AS 1", 400, 0, 0, 0x00, 0, 1},  // lower case letters are not style letters
      {"FONT \"Symbol\", \"\" AS 1", 400, 0, 2, 0x00, 0, 1},    // a face with only a symbol set
  };
  files.symbolOnly.insert("Symbol");
  for (const Case& c : cases) {
    ASSERT_EQ(Scene(c.statement), 0) << c.statement;
    const SceneFont& f = Font(1);
    EXPECT_EQ(f.description.weight, c.weight) << c.statement;
    EXPECT_EQ(f.description.italic, c.italic) << c.statement;
    EXPECT_EQ(f.description.charSet, c.charSet) << c.statement;
    EXPECT_EQ(f.description.pitchAndFamily, c.pitchAndFamily) << c.statement;
    EXPECT_EQ(f.outline, c.outline) << c.statement;
    EXPECT_EQ(f.extrusion, c.extrusion) << c.statement;
    EXPECT_EQ(f.description.height, -100);
    EXPECT_EQ(f.description.outPrecision, 7);
    EXPECT_EQ(f.defined, 1);
  }
  EXPECT_STREQ(Font(1).description.faceName, "Symbol");
  EXPECT_GE(engine.world.fonts.size(), 5u);  // the table grows to the number plus 4
}

TEST_F(Fonts, PrecisionGivesTheChordDeviation) {
  struct Case {
    const char* precision;
    float deviation;
  };
  const Case cases[] = {{"", (10 - 7.9432823f) * 0.02f / 9}, {", 0", 0.02f}, {", 1", 0.0f}, {", 0.5", 0.015195f}};
  for (const Case& c : cases) {
    ASSERT_EQ(Scene(std::string("FONT \"Tahoma\", \"\"") + c.precision + " AS 3"), 0) << c.precision;
    EXPECT_NEAR(Font(3).deviation, c.deviation, 1e-6) << c.precision;
  }
}

TEST_F(Fonts, Errors) {
  struct Case {
    const char* text;
    uint16_t error;
  };
  const Case cases[] = {
      {"FONT \"Tahoma\" AS 1", 41},
      {"FONT \"Tahoma\", \"\" AS 0", 110},
      {"FONT \"Tahoma\", \"\" AS 65536", 110},
      {"FONT 0", 110},
      {"FONT 5", 111},
      {"FONT \"0123456789012345678901234567890\", \"\" AS 1", 0},  // 31 characters
      {"FONT \"01234567890123456789012345678901\", \"\" AS 1", 112},
      {"FONT \"Tahoma\", \"\"", 113},
      {"FONT \"Tahoma\", \"\", 0.5, 1", 113},
      {"FONT \"Tahoma\", \"\", 2 AS 1", 114},
      {"FONT \"Tahoma\", \"\", -0.1 AS 1", 114},
      {"TEXT \"abc\"", 115},
      {"FONT \"Tahoma\", \"\" AS 2\nTEXT \"\"", 0},  // an empty text places nothing, so needs no font
      {"FONT \"Tahoma\", \"\" AS 2\nFONT 2\nTEXT \"abc\"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Scene(c.text), c.error) << c.text;
}

TEST_F(Fonts, TextObjectsKeepTheirMatrixAndBytes) {
  ASSERT_EQ(Scene("FONT \"Tahoma\", \"\" AS 2\nFONT 2\nMOVE 1, 2, 3\nTEXT \"Left\"\nCENTRE \"Mid\"\nTEXTRIGHT "
                  "\"Right\"\nTEXT \"\""),
            0);
  const auto& objects = engine.world.store.objects;
  ASSERT_EQ(objects.size(), 3u);
  const uint8_t alignments[] = {0, 1, 2};
  const char* texts[] = {"Left", "Mid", "Right"};
  for (size_t i = 0; i < 3; ++i) {
    const SceneObject& o = objects[i];
    EXPECT_TRUE(o.flags & kObjectText);
    EXPECT_EQ(o.font, 2);
    EXPECT_EQ(o.alignment, alignments[i]);
    ASSERT_EQ(o.textLength, std::strlen(texts[i]));
    const uint8_t* data = &engine.world.textData[o.textOffset];
    float m[16];
    std::memcpy(m, data, sizeof m);
    EXPECT_EQ(m[12], 1);
    EXPECT_EQ(m[13], 2);
    EXPECT_EQ(m[14], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data + 64), o.textLength), texts[i]);
  }
  EXPECT_EQ(Font(2).lowest, 'L');
  EXPECT_EQ(Font(2).highest, 't');
  EXPECT_EQ(Font(2).rebuild, 1);
  // Text objects count in no extent.
  SceneExtent extent{};
  ASSERT_EQ(GetSceneExtent(engine, &extent), 0);
  EXPECT_EQ(extent.highX, 0);
}

TEST_F(Fonts, GlyphListsAreBuiltForTheTextAndKeptForAnIdenticalFont) {
  ASSERT_EQ(Scene("FONT \"Tahoma\", \"\" AS 2\nFONT 2\nTEXT \"ab\"\nTEXTRIGHT \"ba\"\nCENTRE \"bb\""), 0);
  SetupGlState(engine, nullptr);
  ASSERT_EQ(windows.outlineGlyphs.size(), 1u);
  EXPECT_EQ(windows.outlineGlyphs[0].first, uint32_t{'a'});
  EXPECT_EQ(windows.outlineGlyphs[0].count, 2u);
  const SceneFont& f = Font(2);
  ASSERT_NE(f.listBase, 0u);
  EXPECT_EQ(f.listCount, 2);
  EXPECT_EQ(f.rebuild, 0);
  // The fake's advances: 0.5 for each character.
  const auto& objects = engine.world.store.objects;
  EXPECT_FLOAT_EQ(objects[1].alignmentOffset, -1.0f);
  EXPECT_FLOAT_EQ(objects[2].alignmentOffset, -0.5f);

  // Drawn through the lists, the string at once with the list base set.
  engine.setup.glListBase = 1;
  std::vector<GlCall> calls;
  gl.calls.clear();
  DrawScenePasses(engine, current(), 1);
  std::vector<GlCall> opaque = gl.lists[r().listBase + kOpaqueList];
  auto base = std::find_if(opaque.begin(), opaque.end(),
                           [](const GlCall& c) { return c.name == "ListBase" && c.args[0] != 0; });
  ASSERT_NE(base, opaque.end());
  EXPECT_EQ(base->args[0], f.listBase - 'a');
  EXPECT_EQ(RecordingGl::Count(opaque, "CallLists"), 3u);
  EXPECT_EQ(RecordingGl::Count(opaque, "MultMatrix"), 3u);
  EXPECT_EQ(RecordingGl::Count(opaque, "Translate"), 2u);  // the two aligned texts
  // Without the list base: one list a character.
  engine.setup.glListBase = 0;
  engine.world.store.pending = 3;
  DrawScenePasses(engine, current(), 1);
  opaque = gl.lists[r().listBase + kOpaqueList];
  EXPECT_EQ(RecordingGl::Count(opaque, "CallLists"), 0u);
  EXPECT_EQ(RecordingGl::Count(opaque, "CallList"), 6u);

  // The same font again: nothing is deleted or built.
  const uint32_t lists = f.listBase;
  gl.deletedLists.clear();
  ASSERT_EQ(Run("FONT \"Tahoma\", \"\" AS 2"), 0);
  DrawScenePasses(engine, current(), 1);
  EXPECT_TRUE(gl.deletedLists.empty());
  EXPECT_EQ(windows.outlineGlyphs.size(), 1u);
  EXPECT_EQ(f.listBase, lists);
  // Bold: built again.
  ASSERT_EQ(Run("FONT \"Tahoma\", \"B\" AS 2"), 0);
  EXPECT_EQ(f.rebuild, 1);
  DrawScenePasses(engine, current(), 1);
  EXPECT_TRUE(gl.deletedLists.count(lists));
  ASSERT_EQ(windows.outlineGlyphs.size(), 2u);
  EXPECT_EQ(windows.outlineGlyphs[1].weight, 700);
  EXPECT_EQ(f.rebuild, 0);
  // New characters widen the range and build again.
  ASSERT_EQ(Run("FONT 2\nTEXT \"z\""), 0);
  DrawScenePasses(engine, current(), 1);
  ASSERT_EQ(windows.outlineGlyphs.size(), 3u);
  EXPECT_EQ(windows.outlineGlyphs[2].count, uint32_t{'z' - 'a' + 1});
  // Released with the resources.
  ReleaseGlResources(engine, false);
  EXPECT_EQ(f.listBase, 0u);
}

}  // namespace
}  // namespace vk::engine::testing
