// What the course designer writes, loaded by the real scene engine (VKGraph.dll) as the 3D
// views load a layout: its text in the ANSI code page with the world library after it (the
// layout asks for it with "#Options uselibrary"), from the install folder's "Layouts4".
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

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

TEST(DesignerEngineLoad, AnEmptyDesignedLayoutLoadsInTheEngineWithTheWorldLibrary) {
  DesignerFixture f;
  World world(f.Services(), L"", L"", World::kOpenEmpty);
  world.SetInfo(L"Practice ground\r\nFor the club\r\n");
  world.SetImagePath(L"C:\\pics\\ground.png");
  world.SetProjectionMode(3);
  std::string text = Ansi(world.WriteLayout());
  ASSERT_NE(text.find("uselibrary"), std::string::npos);

  const std::wstring layouts = ProgramFolder() + L"Layouts4";
  std::ifstream library((layouts + L"\\general.wlf").c_str(), std::ios::binary);
  ASSERT_TRUE(library.good());
  text += std::string((std::istreambuf_iterator<char>(library)), std::istreambuf_iterator<char>());

  HMODULE engine = LoadLibraryW((ProgramFolder() + L"VKGraph.dll").c_str());
  ASSERT_NE(engine, nullptr) << GetLastError();
  auto load = reinterpret_cast<LoadWorldFn>(reinterpret_cast<void*>(GetProcAddress(engine, "VKLoadWorld")));
  ASSERT_NE(load, nullptr);
  wchar_t before[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  SetCurrentDirectoryW(layouts.c_str());
  vk::testing::UiRecorder ui;
  const std::uint32_t error = load(nullptr, text.c_str(), kEngineEmptyScene | kEngineSourceIsText);
  SetCurrentDirectoryW(before);
  FreeLibrary(engine);
  EXPECT_EQ(error, 0U);
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
}  // namespace designer::testing
