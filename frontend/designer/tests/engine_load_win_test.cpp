// What the course designer writes, loaded by the real scene engine (VKGraph.dll) as the 3D
// views load a layout: its text in the ANSI code page with the world library after it (the
// layout asks for it with "#Options uselibrary"), from the install folder's "Layouts4".
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "designer/game.h"
#include "designer/scenery_kinds.h"
#include "foundation/app_data.h"
#include "modes/game_context.h"
#include "designer_test_hosts.h"
#include "platform/testing/ui_recorder.h"

namespace designer::testing {
namespace {

using LoadWorldFn = std::uint32_t(__stdcall*)(void*, const char*, std::uint16_t);
constexpr std::uint16_t kEngineEmptyScene = 0x02;
constexpr std::uint16_t kEngineSourceIsText = 0x20;

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string Ansi(const CString& text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), out.data(), size, nullptr, nullptr);
  return out;
}

// The engine's error for the layout's text with the world library after it; boxes none.
std::uint32_t LoadInEngine(std::string text) {
  constexpr std::uint32_t kNotLoaded = 0xFFFFFFFFU;
  const std::wstring layouts = ProgramFolder() + L"Layouts4";
  std::ifstream library((layouts + L"\\general.wlf").c_str(), std::ios::binary);
  if (!library.good()) {
    ADD_FAILURE() << "no world library";
    return kNotLoaded;
  }
  text += std::string((std::istreambuf_iterator<char>(library)), std::istreambuf_iterator<char>());

  HMODULE engine = LoadLibraryW((ProgramFolder() + L"VKGraph.dll").c_str());
  if (engine == nullptr) {
    ADD_FAILURE() << "no engine: " << GetLastError();
    return kNotLoaded;
  }
  auto load = reinterpret_cast<LoadWorldFn>(reinterpret_cast<void*>(GetProcAddress(engine, "VKLoadWorld")));
  if (load == nullptr) {
    FreeLibrary(engine);
    ADD_FAILURE() << "no VKLoadWorld";
    return kNotLoaded;
  }
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  SetCurrentDirectoryW(layouts.c_str());
  vk::testing::UiRecorder ui;
  const std::uint32_t error = load(nullptr, text.c_str(), kEngineEmptyScene | kEngineSourceIsText);
  SetCurrentDirectoryW(before);
  FreeLibrary(engine);
  EXPECT_TRUE(ui.boxes().empty());
  return error;
}

TEST(DesignerEngineLoad, AnEmptyDesignedLayoutLoadsInTheEngineWithTheWorldLibrary) {
  DesignerFixture f;
  World world(f.Services(), L"", L"", World::kOpenEmpty);
  world.SetInfo(L"Practice ground\r\nFor the club\r\n");
  world.SetImagePath(L"C:\\pics\\ground.png");
  world.SetProjectionMode(3);
  const std::string text = Ansi(world.WriteLayout());
  ASSERT_NE(text.find("uselibrary"), std::string::npos);
  EXPECT_EQ(LoadInEngine(text), 0U);
}

// Every scenery kind, as the designer writes it, is a statement the world library draws.
TEST(DesignerEngineLoad, TheSceneryLoadsInTheEngineWithTheWorldLibrary) {
  DesignerFixture f;
  RegisterSceneryKinds();
  World world(f.Services(), L"", L"", World::kOpenEmpty);
  world.ReadLayout(
      L"Stand \"One, first\",1,2,0.5,360: DrawStand 1,2,0.5,360,1:\r\n"
      L"Stand \"Two\",-5,2,0,90: DrawStand -5,2,0,90,0:\r\n"
      L"Tree 10,12,0,9.4\r\nWall 3,-4,0,45,12,1.5,3.2,\"Club, ground\",1.5,0.2,1.5\r\n"
      L"Fence -20,0,0,180,30\r\nHill 0,30,0,360,40,12,4.25\r\n",
      true);
  ASSERT_EQ(world.GetObjectCount(), 6);
  EXPECT_EQ(LoadInEngine(Ansi(world.WriteLayout())), 0U);
}

// Traps in the three flight modes, with a clay line: the engine defines each "Trap" line as its
// trap statement and the world library draws it with "DrawTrap".
TEST(DesignerEngineLoad, TrapsOfEveryModeLoadInTheEngineWithTheWorldLibrary) {
  DesignerFixture f;
  TestTrapEngines engines;
  World world(f.Services(), L"", L"", World::kOpenEmpty);
  world.ReadLayout(
      L"Trap 1,\"Apex, left\",0,0,0,-5,20,0,5,3,3,3,10,0: DrawTrap 0,0,0,90:\r\n"
      L"Trap 2,\"Speed\",4,0,1.5,4,25,1.5,0,12,10,14,30,25,180: DrawTrap 4,0,1.5,90:\r\n"
      L"Trap 3,\"Rabbit\",8,0,0,20,0,0: DrawTrap 8,0,0,0:\r\n#Clay 3, Rabbit,ff8000\r\n",
      true);
  ASSERT_EQ(world.ObjectsOfKind(kKindTrap).size(), 3U);
  const std::string text = Ansi(world.WriteLayout());
  ASSERT_NE(text.find("DrawTrap"), std::string::npos);
  ASSERT_NE(text.find("#Clay 3"), std::string::npos);
  EXPECT_EQ(LoadInEngine(text), 0U);
}

class EngineGameReporter : public GameFlightReporter {
 public:
  void Warn(const CString& text) override { ADD_FAILURE() << "flight warning"; }
};
class NoEnginePictures : public GamePictures {
 public:
  std::unique_ptr<GamePicture> Load(const CString&) override { return nullptr; }
};

// Game points, one with a flight and one with the lollipop's hit zone, with a stand and targets:
// the engine takes "#Hitzone", "#Game" and "#Flight" and each game point's "Trap" line.
TEST(DesignerEngineLoad, GamePointsWithTargetsLoadInTheEngineWithTheWorldLibrary) {
  EngineGameReporter reporter;
  NoEnginePictures pictures;
  GameModeContext context(TheAppData, reporter, pictures);
  DesignerFixture f;
  RegisterSceneryKinds();
  RegisterGameKind(context);
  World world(f.Services(), L"", L"", World::kOpenEmpty);
  world.ReadLayout(
      L"Stand \"Peg\",0,-10,0,360: DrawStand 0,-10,0,360,1:\r\n"
      L"#Game 0,1, ,1.00,0.05/0.05/nato11a,\"lollipop\",1,0.65,0.32,0.81, , , , , , , , , ,\r\n"
      L"Trap 1,\"\",5.00,20.00,0.01: DrawTrap 5.00,20.00,0.00,90.00:\r\n"
      L"#Game 0,2,\"Trap 2\", ,0.06,\"pheasantlr\",8,0.35,0.17,0.14, , , , , , , , , ,\r\n"
      L"#Flight \"Trap 2\",{pos -5, 20, 2:vel 0.3},{pos 5, 25, 3:abstime 2}\r\n"
      L"Trap 2,\"\",-5.00,20.00,2.00: DrawTrap -5.00,20.00,2.00,90.00:\r\n"
      L"#Target \"One\",1,1,0,0,0,90.00\r\n#Target \"Two\",1,1,2,0,0,45.00\r\n",
      true);
  Game::SetModeContext(nullptr);
  ASSERT_EQ(world.ObjectsOfKind(kKindGame).size(), 2U);
  ASSERT_EQ(world.GetTargetCount(), 2);
  const std::string text = Ansi(world.WriteLayout());
  ASSERT_NE(text.find("#Hitzone nato11a"), std::string::npos);
  ASSERT_NE(text.find("#Flight \"Trap 2\""), std::string::npos);
  EXPECT_EQ(LoadInEngine(text), 0U);
}

}  // namespace
}  // namespace designer::testing
