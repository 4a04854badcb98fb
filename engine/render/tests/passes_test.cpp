// The drawing passes on the recording GL: which lists are compiled when, what each holds, the
// order in which a frame calls them, and the state caches.
#include <algorithm>

#include "render_fixture.h"

namespace vk::engine::testing {
namespace {

// A background cube, a red cube that casts a shadow (object 1), a translucent one (object 2) and
// a green one (object 3), all in front of the eye.
constexpr const char* kScene =
    "RGB 200, 0, 0 AS 5\n"
    "RGB 0, 200, 0 AS 6\n"
    "RGB 100, 50, 20 AS 7\n"
    "SHADOW 7\n"
    "PUSH\n"
    "SET BACKGROUND ON, SHADOW OFF\n"
    "COLOUR 6\n"
    "SCALE 100\n"
    "CUBE\n"
    "POP\n"
    "COLOUR 5\n"
    "OBJECT 1 {\n MOVE 0, 10, 1\n CUBE\n}\n"
    "OBJECT 2 {\n PUSH\n TRANSLUCENT 0.5\n SET TRANSLUCENT ON, SHADOW OFF\n MOVE 3, 10, 1\n CUBE\n POP\n}\n"
    "OBJECT 3 {\n COLOUR 6\n SET SHADOW OFF\n MOVE -3, 10, 1\n CUBE\n}\n";

// Each test calls DrawScenePasses straight on the recording GL, without a window or RenderFrame,
// then inspects two things: the calls the frame made and the contents of the display lists it
// compiled. A test that calls Scene again replaces the scene loaded here, so its draw counts cover
// its own objects alone.
class Passes : public RenderTest {
 protected:
  // The eye stands at height 2, above the ground, because the frame leaves the shadows out for an
  // eye at or below z = 0. SetupGlState also gives the renderer its list base, on which List and
  // Base rely.
  void SetUp() override {
    ASSERT_EQ(Scene(kScene), 0);
    LookAt(engine, {0, 0, 2}, {0, 10, 1});
    SetupGlState(engine, nullptr);
  }
  // One frame's drawing for the window bit; the calls it made.
  std::vector<GlCall> Frame(uint32_t bit = 1) {
    // The log is cleared but the compiled lists are not: a frame that recompiles nothing returns
    // few calls, while List still finds what an earlier frame recorded.
    gl.calls.clear();
    DrawScenePasses(engine, current(), bit);
    return gl.calls;
  }
  // The index is the position in the store, not the number in the scene text. For kScene the two
  // agree because the background cube takes position 0 and pushes OBJECT 1 to position 1.
  const SceneObject& Object(size_t i) { return engine.world.store.objects.at(i); }
  // Whether the object's geometry is drawn in the calls.
  bool Draws(const std::vector<GlCall>& calls, const SceneObject& o) {
    // An object is recognised by the address of its first face's first index, the pointer given to
    // DrawElements. It works for recorded and immediate calls alike, but the object must have at
    // least one face.
    const void* first = &engine.world.store.indices[engine.world.store.faces[o.firstFace].firstIndex];
    return std::any_of(calls.begin(), calls.end(),
                       [&](const GlCall& c) { return c.name == "DrawElements" && c.pointer == first; });
  }
  std::vector<GlCall> List(uint32_t offset) { return gl.lists[r().listBase + offset]; }
  uint32_t Base() { return r().listBase; }
};

TEST_F(Passes, FrameCallsTheListsInTheirOrder) {
  std::vector<GlCall> calls = Frame();
  std::vector<std::string> order;
  std::vector<double> called;
  for (const GlCall& c : calls) {
    // Calls with a list number were recorded while a list was being compiled. This first frame
    // compiles and draws, so they must be skipped to leave just what the frame itself issued.
    if (c.list != 0) continue;
    if (c.name == "CallList" || c.name == "PopMatrix" || c.name == "LoadMatrix") order.push_back(c.name);
    if (c.name == "CallList") called.push_back(c.args[0] - Base());
  }
  // The modelview, the background range, the shadows (popped), the main range.
  const std::vector<std::string> expected = {"LoadMatrix", "LoadMatrix", "CallList", "CallList",
                                             "PopMatrix",  "LoadMatrix", "CallList", "CallList"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(called, (std::vector<double>{0, 1, 2, 3}));

  // The two depth ranges of the projection.
  std::vector<const GlCall*> projections;
  for (const GlCall& c : calls)
    if (c.list == 0 && c.name == "LoadMatrix") projections.push_back(&c);
  // Index 0 is the modelview, 1 the projection for the background range and 2 the projection for
  // the main range.
  ASSERT_EQ(projections.size(), 3u);
  // Near and far for the background (bn, bf) and the main range (n, f). For the main range,
  // element 10 is 1000.1 / -999.9, about -1.0002, and element 14 is 200 / -999.9, about -0.2. The
  // background's element 14 is about -0.02.
  const double bn = 0.01, bf = 1e7, n = 0.1, f = 1000;
  EXPECT_NEAR(projections[1]->args[10], float((bf + bn) / (bn - bf)), 1e-6);
  EXPECT_NEAR(projections[1]->args[14], float(2 * bf * bn / (bn - bf)), 1e-4);
  // In OpenGL's column order this element makes w the negated eye-space z, which gives the
  // perspective divide.
  EXPECT_EQ(projections[1]->args[11], -1);
  EXPECT_NEAR(projections[2]->args[10], float((f + n) / (n - f)), 1e-6);
  EXPECT_NEAR(projections[2]->args[14], float(2 * f * n / (n - f)), 1e-6);
  // The modelview's rows are the view's.
  EXPECT_NEAR(projections[0]->args[0], current().right.x, 1e-6);
  EXPECT_NEAR(projections[0]->args[14], current().translation[0], 1e-6);

  // What each list holds.
  EXPECT_TRUE(Draws(List(kBackgroundList), Object(0)));
  EXPECT_FALSE(Draws(List(kBackgroundList), Object(1)));
  EXPECT_TRUE(Draws(List(kShadowList), Object(1)));
  EXPECT_FALSE(Draws(List(kShadowList), Object(3)));  // casts no shadow
  EXPECT_TRUE(Draws(List(kOpaqueList), Object(1)));
  EXPECT_TRUE(Draws(List(kOpaqueList), Object(3)));
  EXPECT_FALSE(Draws(List(kOpaqueList), Object(0)));
  EXPECT_FALSE(Draws(List(kOpaqueList), Object(2)));
  EXPECT_TRUE(Draws(List(kTranslucentList), Object(2)));
  EXPECT_EQ(RecordingGl::Count(List(kTranslucentList), "DrawElements"), 6u);  // one cube, six faces
}

TEST_F(Passes, BackgroundListLightsAndClears) {
  Frame();
  std::vector<GlCall> bg = List(kBackgroundList);
  // The checks below index the first calls directly, so a short list has to stop the test here.
  ASSERT_GE(bg.size(), 8u);
  EXPECT_EQ(bg[0].name, "Disable");
  EXPECT_EQ(bg[0].args[0], gl::kBlend);
  // OpenGL leaves the depth buffer untouched by a clear while the depth mask is off, and the
  // translucent list of the frame before switches it off. The mask therefore has to come back on
  // ahead of the clear.
  EXPECT_EQ(bg[1].name, "DepthMask");
  EXPECT_EQ(bg[1].args[0], 1);
  auto clear = std::find_if(bg.begin(), bg.end(), [](const GlCall& c) { return c.name == "ClearColor"; });
  ASSERT_NE(clear, bg.end());
  // Background colour entry 0 (0, 0, 76) times the sky level 1.
  EXPECT_NEAR(clear->args[2], 76 / 255.0, 1e-6);
  EXPECT_EQ(RecordingGl::Count(bg, "Clear"), 1u);
  const float sky = engine.world.light.sky;
  auto ambient = std::find_if(bg.begin(), bg.end(), [](const GlCall& c) {
    return c.name == "Lightfv" && c.args[0] == gl::kLight1 && c.args[1] == gl::kAmbient;
  });
  ASSERT_NE(ambient, bg.end());
  // Arguments 0 and 1 are the light and the parameter name, so argument 2 is the first colour
  // component.
  EXPECT_FLOAT_EQ(ambient->args[2], sky);
}

// Below a sky level of 1 the background is cleared darker: its colour times the level.
TEST_F(Passes, TheBackgroundColourTakesTheSkyLevel) {
  ASSERT_EQ(Run("LIGHT 45, 30, 100, 0.4, 0.8, 0.2, 0.5, 0.1, 0.25"), 0);
  const float sky = engine.world.light.sky;
  // These bounds keep the test meaningful: at a sky level of 1 a clear colour that ignored the
  // level would pass as well.
  ASSERT_GT(sky, 0.2f);
  ASSERT_LT(sky, 0.9f);
  Frame();
  const std::vector<GlCall> bg = List(kBackgroundList);
  auto clear = std::find_if(bg.begin(), bg.end(), [](const GlCall& c) { return c.name == "ClearColor"; });
  ASSERT_NE(clear, bg.end());
  // Blue is compared with itself here, so this line fixes red, green and alpha exactly and leaves
  // blue to the tolerance below. At a level of 0.5, for example, blue would be 38 / 255, about
  // 0.149.
  EXPECT_EQ(clear->args, (std::vector<double>{0, 0, clear->args[2], 1}));
  EXPECT_NEAR(clear->args[2], 76 * sky / 255.0, 1e-6);
}

TEST_F(Passes, TranslucentListSetsItsOwnBlendFunction) {
  Frame();
  std::vector<GlCall> t = List(kTranslucentList);
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0].name, "Enable");
  EXPECT_EQ(t[0].args[0], gl::kBlend);
  EXPECT_EQ(t[1].name, "BlendFunc");
  // The factors are the reverse of the usual pair, so alpha means how much of the background shows
  // through. TRANSLUCENT 0.5 becomes 0.5 * 255 = 127.5, truncated to 127 in the colour below.
  EXPECT_EQ(t[1].args, (std::vector<double>{gl::kOneMinusSrcAlpha, gl::kSrcAlpha}));
  EXPECT_EQ(t[2].name, "DepthMask");
  // Glass leaves the depth buffer alone, so one translucent face does not hide another drawn after
  // it.
  EXPECT_EQ(t[2].args[0], 0);
  auto colour = std::find_if(t.begin(), t.end(), [](const GlCall& c) { return c.name == "Color4ub"; });
  ASSERT_NE(colour, t.end());
  EXPECT_EQ(colour->args, (std::vector<double>{200, 0, 0, 127}));
  // An overlay that leaves the usual blend function does not turn the next frame's glass inside out.
  gl.blendSource = gl::kSrcAlpha;
  gl.blendDestination = gl::kOneMinusSrcAlpha;
  // Nothing is pending, so this frame replays the list as it stands. The blend function has to be
  // part of the recorded list for the state to be put right.
  Frame();
  EXPECT_EQ(gl.blendSource, static_cast<int32_t>(gl::kOneMinusSrcAlpha));
  EXPECT_EQ(gl.blendDestination, static_cast<int32_t>(gl::kSrcAlpha));
}

TEST_F(Passes, ListsAreRecompiledOnlyForPendingWork) {
  Frame();
  EXPECT_EQ(RecordingGl::Count(Frame(), "NewList"), 0u);  // nothing changed
  // Pending work is a set of bits, and drawing a frame clears them once the lists are rebuilt.
  engine.world.store.pending = 1;                         // lights: background and shadows
  std::vector<GlCall> calls = Frame();
  EXPECT_EQ(RecordingGl::Count(calls, "NewList"), 2u);
  EXPECT_EQ(engine.world.store.pending, 0u);
  engine.world.store.pending = 2;  // objects: all four
  EXPECT_EQ(RecordingGl::Count(Frame(), "NewList"), 4u);
  // No bit is set by hand here: ShowObject itself has to bring about the recompilation.
  ASSERT_EQ(ShowObject(engine, nullptr, 3, 0, 1), 0);  // visibility: all four again
  EXPECT_EQ(RecordingGl::Count(Frame(), "NewList"), 4u);
}

TEST_F(Passes, HiddenObjectIsDrawnInNoPass) {
  engine.world.store.objects[1].flags |= 0x4000;
  // The flag is written directly into the object, so the test also has to request the
  // recompilation; both bits are set.
  engine.world.store.pending = 3;
  Frame();
  std::vector<GlCall> all = gl.Executed();
  EXPECT_FALSE(Draws(all, Object(1)));
  EXPECT_TRUE(Draws(all, Object(3)));
  // The lists are searched as well as the executed calls, since a list can hold an object without
  // being called in this frame.
  for (uint32_t list : {kBackgroundList, kShadowList, kOpaqueList, kTranslucentList})
    EXPECT_FALSE(Draws(List(list), Object(1))) << list;
}

TEST_F(Passes, ObjectShownInOneWindowIsDrawnOnlyThere) {
  RenderWindow* one = nullptr;
  RenderWindow* two = nullptr;
  ASSERT_EQ(WindowRecord(engine, Window(1), &one), 0);
  ASSERT_EQ(WindowRecord(engine, Window(2), &two), 0);
  ASSERT_EQ(ShowObject(engine, Window(1), 3, 0, 1), 0);
  Frame(one->bit);
  EXPECT_TRUE(Draws(List(kOpaqueList), Object(3)));
  EXPECT_EQ(r().seenMask, 0x80000001u);
  // Visibility is settled when a list is compiled, not when it is called, so lists built for the
  // first window cannot serve the second. The test requests the rebuild itself before drawing for
  // the other bit.
  engine.world.store.pending = 3;
  Frame(two->bit);
  EXPECT_FALSE(Draws(List(kOpaqueList), Object(3)));
  EXPECT_TRUE(Draws(List(kOpaqueList), Object(1)));
}

TEST_F(Passes, ShadowsNeedDaylightAndAnEyeAboveTheGround) {
  struct Case {
    float daylight;
    float eyeZ;
    bool shadows;
  };
  // An eye at exactly z = 0 counts as not above the ground, and any daylight other than 0, such as
  // 0.5, is enough for shadows.
  for (Case c : {Case{1, 2, true}, Case{0, 2, false}, Case{1, 0, false}, Case{1, -1, false}, Case{0.5f, 2, true}}) {
    SCOPED_TRACE(::testing::Message() << c.daylight << " " << c.eyeZ);
    engine.world.light.daylight = c.daylight;
    engine.world.store.pending = 3;
    SetEye(engine, {0, 0, c.eyeZ});
    std::vector<GlCall> calls = Frame();
    bool called = false;
    for (const GlCall& call : calls)
      called = called || (call.list == 0 && call.name == "CallList" && call.args[0] == Base() + kShadowList);
    EXPECT_EQ(called, c.shadows);
    // The push is recorded in the shadow list while the matching pop is issued by the frame. When
    // the list is not called the pop must be left out too, or the matrix stack would run out of
    // balance.
    EXPECT_EQ(RecordingGl::Count(gl.Immediate(), "PopMatrix"), c.shadows ? 1u : 0u);
    std::vector<GlCall> shadow = List(kShadowList);
    // The list always pushes; it projects only in daylight.
    EXPECT_EQ(RecordingGl::Count(shadow, "PushMatrix"), 1u);
    EXPECT_EQ(RecordingGl::Count(shadow, "MultMatrix"), c.daylight != 0 ? 1u : 0u);
    if (c.daylight != 0) {
      auto colour = std::find_if(shadow.begin(), shadow.end(), [](const GlCall& g) { return g.name == "Color3ub"; });
      ASSERT_NE(colour, shadow.end());
      // Shadow colour (100, 50, 20) times the daylight, each byte truncated.
      EXPECT_EQ(colour->args, (std::vector<double>{std::floor(100 * c.daylight), std::floor(50 * c.daylight),
                                                   std::floor(20 * c.daylight)}));
    }
  }
  // Checked after all five cases, so an imbalance from any of them that was not undone shows up
  // here.
  EXPECT_EQ(gl.matrixDepth[0], 0);
}

TEST_F(Passes, ShadowMatrixProjectsOntoTheGround) {
  float m[16];
  const Vec3 light{3, 4, 10};
  // The light is a point at a finite height, not a direction. The matrix gives homogeneous
  // coordinates, so x and y are meaningful after division by q[3].
  ShadowMatrix(light, m);
  // A point one metre up falls where the line from the light through it meets z = 0.
  const float p[4] = {1, 2, 1, 1};
  float q[4];
  // The matrix is stored by columns, as OpenGL expects, hence the steps of 4 along a row.
  for (int row = 0; row < 4; ++row) q[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row] * p[3];
  EXPECT_NEAR(q[2], 0, 1e-6);
  // The ray drops 9 from the light at height 10 to the point at height 1 and has 1 more to go, so
  // t = 1 / 9. The shadow falls at x = 1 - 2 / 9, about 0.778, and y = 2 - 2 / 9, about 1.778.
  const float t = 1.0f / (10 - 1);  // from the point towards the ground, away from the light
  EXPECT_NEAR(q[0] / q[3], 1 + (1 - 3) * t, 1e-5);
  EXPECT_NEAR(q[1] / q[3], 2 + (2 - 4) * t, 1e-5);
}

TEST_F(Passes, RepeatedStatesAreNotSentAgain) {
  std::string scene = "RGB 200, 0, 0 AS 5\nCOLOUR 5\n";
  for (int i = 0; i < 20; ++i) scene += "MOVE 2, 0, 0\nCUBE\n";
  ASSERT_EQ(Scene(scene), 0);
  Frame();
  std::vector<GlCall> opaque = List(kOpaqueList);
  // Every face is a draw call of its own: 20 cubes of 6 faces make 120.
  EXPECT_EQ(RecordingGl::Count(opaque, "DrawElements"), 20u * 6u);
  EXPECT_EQ(RecordingGl::Count(opaque, "Color3ub"), 1u);
  EXPECT_EQ(RecordingGl::Count(opaque, "Materialfv"), 1u);
  EXPECT_EQ(RecordingGl::Count(opaque, "ShadeModel"), 2u);  // the reset's flat, then smooth once
  const size_t cached = opaque.size();

  r().useCaches = false;
  // The caches act while a list is being compiled, so the list must be rebuilt for the switch to
  // show.
  engine.world.store.pending = 3;
  Frame();
  opaque = List(kOpaqueList);
  // Without the caches the colour is sent once for each cube, not for each of its 120 faces.
  EXPECT_EQ(RecordingGl::Count(opaque, "Color3ub"), 20u);
  // At least 8 further calls per cube, more than 160 in all, are what the caches save here.
  EXPECT_GT(opaque.size(), cached + 20 * 8);
}

TEST_F(Passes, FlagsSetTheirState) {
  ASSERT_EQ(Scene("VIEW 0\nSET LIGHT OFF, DEPTH OFF\nCUBE\nVIEW 2\nSET AMBIENT ON, FOG ON, DEPTH ON\nCUBE"), 0);
  Frame();
  std::vector<GlCall> opaque = List(kOpaqueList);
  // Matches name and exact arguments anywhere in the list; it says nothing about the order in
  // which the states are set.
  auto has = [&](const char* name, std::vector<double> args) {
    return std::any_of(opaque.begin(), opaque.end(), [&](const GlCall& c) { return c.name == name && c.args == args; });
  };
  EXPECT_TRUE(has("PolygonMode", {gl::kFrontAndBack, gl::kLine}));  // outlines
  EXPECT_TRUE(has("Disable", {gl::kCullFace}));
  EXPECT_TRUE(has("Disable", {gl::kLighting}));
  EXPECT_TRUE(has("PolygonMode", {gl::kFrontAndBack, gl::kFill}));  // filled from both sides
  EXPECT_TRUE(has("Enable", {gl::kLighting}));
  EXPECT_TRUE(has("Enable", {gl::kFog}));
  EXPECT_TRUE(has("Enable", {gl::kDepthTest}));
  // Ambient light only: the sun off, light 1 on.
  EXPECT_TRUE(has("Disable", {gl::kLight0}));
  EXPECT_TRUE(has("Enable", {gl::kLight1}));
}

TEST_F(Passes, AnimatedInstanceIsDrawnDirectlyAndNeverRecorded) {
  files.files["SPIN.MDL"] = Spinner().Write();
  ASSERT_EQ(Scene("MODEL 5, \"spin\", 0, 0, 5, 1\nANIMATE 5, 1"), 0);
  ASSERT_TRUE(AnimateModels(engine.world, 1000));  // the animation starts
  ASSERT_EQ(engine.world.instances[5].animating, 1);
  const SceneObject& part = engine.world.store.objects.at(engine.world.instances[5].firstObject);

  std::vector<GlCall> calls = Frame();
  // The instance gets its three consecutive list names even while it moves, although none of them
  // is recorded yet. Recording a pose that changes with the next tick would be wasted work.
  ASSERT_EQ(r().instanceLists.count(5), 1u);
  const uint32_t first = r().instanceLists[5];
  EXPECT_EQ(RecordingGl::Count(calls, "GenLists"), 1u);
  for (const GlCall& c : calls) EXPECT_FALSE(c.name == "NewList" && c.args[0] >= first && c.args[0] < first + 3);
  std::vector<GlCall> immediate = gl.Immediate();
  EXPECT_TRUE(Draws(immediate, part));
  EXPECT_FALSE(Draws(List(kOpaqueList), part));  // never in the static lists

  // Once the animation has ended the pose is fixed, so the next frame records it.
  AnimateModels(engine.world, 2500);  // past its end: it rests
  ASSERT_EQ(engine.world.instances[5].animating, 0);
  calls = Frame();
  auto recorded = std::find_if(calls.begin(), calls.end(),
                               [&](const GlCall& c) { return c.name == "NewList" && c.args[0] == first; });
  ASSERT_NE(recorded, calls.end());
  EXPECT_EQ(recorded->args[1], gl::kCompile);
  EXPECT_TRUE(Draws(gl.lists[first], part));
  // Compiled only, so it is called straight after.
  auto end = std::find_if(recorded, calls.end(), [](const GlCall& c) { return c.name == "EndList"; });
  ASSERT_NE(end, calls.end());
  ASSERT_NE(end + 1, calls.end());
  // With plain compile OpenGL records without drawing, so lacking this call the instance would be
  // missing from the very frame that records it.
  EXPECT_EQ((end + 1)->name, "CallList");
  EXPECT_EQ((end + 1)->args[0], first);

  calls = Frame();
  EXPECT_EQ(RecordingGl::Count(calls, "NewList"), 0u);
  // From now on the resting instance is drawn by calling its lists, with no geometry sent again.
  EXPECT_EQ(RecordingGl::Count(calls, "DrawElements"), 0u);

  // Hidden, it loses its lists.
  engine.world.instances[5].state = kInstanceHidden;
  calls = Frame();
  // The map entry has to go together with the lists; a stale entry would name lists that no longer
  // exist.
  EXPECT_EQ(r().instanceLists.count(5), 0u);
  EXPECT_TRUE(gl.deletedLists.count(first));
}

TEST_F(Passes, InstanceShadowsAreFlatInTheShadowColour) {
  files.files["SPIN.MDL"] = Spinner().Write();
  ASSERT_EQ(Scene("RGB 100, 50, 20 AS 7\nSHADOW 7\nMODEL 5, \"spin\", 0, 0, 5, 1"), 0);
  // Set before the first frame, so the instance's shadow list is compiled with it: (100, 50, 20)
  // at half daylight gives (50, 25, 10).
  engine.world.light.daylight = 0.5f;
  Frame();
  const uint32_t first = r().instanceLists.at(5);
  const std::vector<GlCall> shadow = gl.lists[first + kInstanceShadow];
  ASSERT_FALSE(shadow.empty());
  // The list resets the state (lighting on) and then takes the shadows' own: no lighting, the
  // shadow colour at the daylight.
  auto reset = std::find_if(shadow.begin(), shadow.end(),
                            [](const GlCall& c) { return c.name == "Enable" && c.args[0] == gl::kLighting; });
  auto off = std::find_if(shadow.begin(), shadow.end(),
                          [](const GlCall& c) { return c.name == "Disable" && c.args[0] == gl::kLighting; });
  auto colour = std::find_if(shadow.begin(), shadow.end(), [](const GlCall& c) { return c.name == "Color3ub"; });
  ASSERT_NE(reset, shadow.end());
  ASSERT_NE(off, shadow.end());
  ASSERT_NE(colour, shadow.end());
  // The later call wins when the list runs, so with the order reversed the reset would leave the
  // shadows lit.
  EXPECT_LT(reset - shadow.begin(), off - shadow.begin());
  EXPECT_EQ(colour->args, (std::vector<double>{50, 25, 10}));
  EXPECT_TRUE(Draws(shadow, engine.world.store.objects.at(engine.world.instances[5].firstObject)));
}

TEST_F(Passes, CompileAndExecuteRecordsWhileDrawing) {
  // Must be set before the frame that records the instance, since it selects the mode passed to
  // NewList.
  engine.compileAndExecute = true;
  files.files["SPIN.MDL"] = Spinner().Write();
  ASSERT_EQ(Scene("MODEL 5, \"spin\", 0, 0, 5, 1"), 0);
  std::vector<GlCall> calls = Frame();
  const uint32_t first = r().instanceLists.at(5);
  auto recorded = std::find_if(calls.begin(), calls.end(),
                               [&](const GlCall& c) { return c.name == "NewList" && c.args[0] == first; });
  ASSERT_NE(recorded, calls.end());
  EXPECT_EQ(recorded->args[1], gl::kCompileAndExecute);
  size_t called = 0;
  for (const GlCall& c : calls) called += c.name == "CallList" && c.args[0] == first ? 1 : 0;
  // In this mode OpenGL draws while it records, so calling the list in the same frame would draw
  // the instance twice.
  EXPECT_EQ(called, 0u);
}

TEST_F(Passes, TexturesAreUploadedAndReleased) {
  files.files["BRICK.TEX"] = TextureFile(7, 4, 2);
  ASSERT_EQ(Scene("TEXTURE \"brick\" AS 1\nSET TEXTURE ON\nTEXTURE 1\nCUBE"), 0);
  gl.calls.clear();
  // SetUp prepared the state before this texture existed. Releasing and setting up again takes the
  // new slot through the upload, and the cleared log makes that upload the one found.
  ReleaseGlResources(engine, false);
  SetupGlState(engine, nullptr);
  auto upload = std::find_if(gl.calls.begin(), gl.calls.end(), [](const GlCall& c) { return c.name == "TexImage2D"; });
  ASSERT_NE(upload, gl.calls.end());
  EXPECT_EQ(upload->args, (std::vector<double>{gl::kTexture2D, 0, 3, 4, 2, 0, gl::kRgb, gl::kUnsignedByte}));
  // The scene's texture 1 is kept under index 2. The reference stays in use below, so it also sees
  // the name being reset on release.
  const TextureSlot& slot = engine.world.textures.at(2);
  // The pixels are passed straight from the slot's image, starting 32 bytes in.
  EXPECT_EQ(upload->pointer, slot.image.data() + 32);
  ASSERT_NE(slot.glName, 0u);
  Frame();
  std::vector<GlCall> opaque = List(kOpaqueList);
  auto bind = std::find_if(opaque.begin(), opaque.end(), [](const GlCall& c) { return c.name == "BindTexture"; });
  ASSERT_NE(bind, opaque.end());
  EXPECT_EQ(bind->args[1], slot.glName);

  // Saved first, because releasing sets the renderer's list base to 0 and the old value is needed
  // to look up the deleted lists.
  const uint32_t base = Base();
  ReleaseGlResources(engine, false);
  EXPECT_TRUE(gl.liveTextures.empty());
  EXPECT_EQ(slot.glName, 0u);
  EXPECT_TRUE(gl.deletedLists.count(base));
  EXPECT_EQ(r().listBase, 0u);
}

}  // namespace
}  // namespace vk::engine::testing
