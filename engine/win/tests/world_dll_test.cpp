// The scene language's exports of VKGraph.dll, called as the front-end calls them: by name or
// by ordinal, on the shipped scenes beside the program, with the error box answered by the seam.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/ui_recorder.h"
#include "vkgraph.h"

namespace {

// The same function can be fetched by name or by number, so both keys are kept together and the
// first test holds them to one address.
struct Export {
  const char* name;
  WORD ordinal;
};
const Export kExports[] = {
    {"VKLoadWorld", 230}, {"VKLoadWorldFunc", 231}, {"VKAnimate", 232}, {"VKMoveJoints", 233}, {"VKMoveJoint", 234},
};

using LoadWorldFunc = uint32_t(__stdcall*)(void*, const char*, const char*, uint16_t, const float*, uint16_t,
                                           const char*, uint16_t);
using LoadWorld = uint32_t(__stdcall*)(void*, const char*, uint16_t);
using AnimateFn = uint16_t(__stdcall*)(uint16_t*);
using MoveJointsFn = uint16_t(__stdcall*)(uint32_t, uint16_t, const uint16_t*, const float*);
using MoveJointFn = uint16_t(__stdcall*)(uint32_t, uint16_t, float);

// Bits for the last argument of both load functions. kText makes the string argument the scene's
// source itself instead of a file name, and kNoBox leaves the return value as the report of an
// error.
constexpr uint16_t kNoBox = 0x01, kEmptyScene = 0x02, kText = 0x20;

// One load of the library serves the whole suite, so state the DLL keeps can carry over from one
// test to the next.
class WorldLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryA("VKGraph.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  static void TearDownTestSuite() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }
  // Nothing checks F against the export: parameters and __stdcall must match by hand. The step
  // through void* avoids a compiler warning about casting between unrelated function types.
  template <typename F>
  static F Get(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  static HMODULE module_;
};
HMODULE WorldLibrary::module_ = nullptr;

TEST_F(WorldLibrary, EveryExportByNameIsTheOneAtItsOrdinal) {
  for (const Export& e : kExports) {
    FARPROC byName = GetProcAddress(module_, e.name);
    // Asserted first, since two failed lookups would both be null and compare equal.
    ASSERT_NE(byName, nullptr) << e.name;
    // MAKEINTRESOURCEA puts the ordinal where the name pointer goes; GetProcAddress tells the two
    // apart by the zero high word.
    EXPECT_EQ(byName, GetProcAddress(module_, MAKEINTRESOURCEA(e.ordinal))) << e.name;
  }
}

TEST_F(WorldLibrary, ShippedScenesLoadBesideTheProgram) {
  auto load = Get<LoadWorld>("VKLoadWorld");
  auto call = Get<LoadWorldFunc>("VKLoadWorldFunc");
  vk::testing::UiRecorder ui;
  // Starts from an empty scene; the calls after it leave the flag out and so build on the ground.
  ASSERT_EQ(load(nullptr, "Scenes\\Ground", kEmptyScene), 0u);
  // The count passed with each array is its number of floats. The 7 that heads clay is also the
  // number the joint calls below use.
  const float house[] = {0, 15, 0}, stand[] = {0, 0, 180}, clay[] = {7, 0, 15, 1.2f};
  // The extension may be written out, as here, or left off, as in the calls that follow.
  EXPECT_EQ(call(nullptr, "Scenes\\TrapHouse.WDF", "TrapHouse", 3, house, 0, nullptr, 0), 0u);
  EXPECT_EQ(call(nullptr, "Scenes\\Stand", "stand", 3, stand, 0, nullptr, 0), 0u);
  EXPECT_EQ(call(nullptr, "Scenes\\Tree", "Grove", 3, house, 0, nullptr, 0), 0u);
  EXPECT_EQ(call(nullptr, "Scenes\\Clay", "Clay", 4, clay, 0, nullptr, 0), 0u);
  EXPECT_TRUE(ui.boxes().empty());

  // The clay's instance turns; its joint can be set by hand.
  auto animate = Get<AnimateFn>("VKAnimate");
  uint16_t changed = 0;
  EXPECT_EQ(animate(&changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(animate(nullptr), 0);
  auto moveJoints = Get<MoveJointsFn>("VKMoveJoints");
  auto moveJoint = Get<MoveJointFn>("VKMoveJoint");
  // Index 0 is accepted and index 1 refused with 102. Object 0 also gives 102, while 8, which was
  // not loaded, gives 103 even with no joints to set.
  const uint16_t first[] = {0}, beyond[] = {1};
  const float angles[] = {0, 0, 1.5f};
  EXPECT_EQ(moveJoints(7, 1, first, angles), 0);
  EXPECT_EQ(moveJoints(7, 1, beyond, angles), 102);
  EXPECT_EQ(moveJoints(0, 0, nullptr, nullptr), 102);
  EXPECT_EQ(moveJoints(8, 0, nullptr, nullptr), 103);
  EXPECT_EQ(moveJoint(7, 0, 45), 0);
  EXPECT_EQ(moveJoint(7, 1, 45), 102);
}

TEST_F(WorldLibrary, ErrorsAreShownInTheSceneLanguagesBox) {
  auto call = Get<LoadWorldFunc>("VKLoadWorldFunc");
  vk::testing::UiRecorder ui;
  uint32_t r = call(nullptr, "X = 1\r\n\r\nY = 1 / 0\r\n", nullptr, 0, nullptr, 0, nullptr, kText);
  EXPECT_EQ(r, 16u | (3u << 16));
  auto boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"VKGRAPH WDF Error");
  EXPECT_EQ(boxes[0].text, L"Error reading \"\"\n\nDivision by zero in line 3");
  EXPECT_EQ(boxes[0].style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));

  // Without this the first box would still be recorded and the count below would be 2.
  ui.Clear();
  r = Get<LoadWorld>("VKLoadWorld")(nullptr, "Scenes\\Missing", 0);
  // The file could not be opened, so there is no line to report and the high word is 0.
  EXPECT_EQ(r, 118u);
  boxes = ui.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Error reading \"Scenes\\Missing.WDF\"\n\nCan't open source file");

  ui.Clear();
  // F takes one parameter and the call announces two; the error comes back while the recorder
  // stays empty.
  EXPECT_EQ(call(nullptr, "FUNC F A {}", "F", 2, nullptr, 0, nullptr, kText | kNoBox), 64u);
  EXPECT_TRUE(ui.boxes().empty());
}

// The shipped layouts as the 3D view hands them over: the whole text from the install folder's
// "Layouts4", whose '#' lines the engine skips.
TEST_F(WorldLibrary, ShippedLayoutsLoadAsText) {
  auto load = Get<LoadWorld>("VKLoadWorld");
  const char* const layouts[] = {"default",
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
  vk::testing::UiRecorder ui;
  for (const char* name : layouts) {
    std::ifstream f(std::string("Layouts4\\") + name + ".wdf", std::ios::binary);
    ASSERT_TRUE(f.good()) << name;
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // kEmptyScene keeps each layout from depending on the one loaded before it.
    EXPECT_EQ(load(nullptr, text.c_str(), kEmptyScene | kText), 0u) << name;
  }
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
